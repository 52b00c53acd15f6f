#pragma once
// The answers and file requests of the program's questions. Core classes
// that ask (through an interface of their own) and the dialog layer that
// answers share these plain values, so the core needs no widget header.

#include <QString>

#include <cstdint>

enum TAskResult : uint8_t {
    arYes = 0,
    arNo,
    arCancel,
};

struct TFileDialogRequest
{
    QString Title;
    QString Filter;        // Qt syntax: "Popis (*.ext);;Všechny soubory (*.*)"
    QString DefaultSuffix; // without the dot
    QString Folder;        // initial folder, may be empty
    QString FileName;      // initial file name, may be empty
    bool PromptOverwrite = false; // save dialogs
};
