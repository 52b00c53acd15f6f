#pragma once
// TSoakDialogs: the dialog provider of the soak run. The scenario expects
// two kinds of box: the recording's file name, armed just before the
// recording is started, and the error box of a profile download that ended
// with a message (a search is not repeated, so an injected fault may end a
// download). Every other box is unexpected, is printed and counted as an
// error, and is answered with "Cancel" so nothing blocks.

#include "SoakMonitor.h"

#include "app/FormDialogs.h"

#include <QStringList>

#include <cstdio>
#include <utility>

class TSoakDialogs : public TDialogProvider
{
public:
    explicit TSoakDialogs(TSoakMonitor &AMonitor) : FMonitor(AMonitor) {}

    // The answer to the next save dialog.
    void ArmSaveFile(const QString &AFileName) { FSaveFile = AFileName; }
    // One error box with this text is expected.
    void ExpectError(const QString &AText) { FErrors << AText; }

    void ShowErrorMessage(QWidget *, const QString &AText) override
    {
        if (!AText.trimmed().isEmpty() && !FErrors.removeOne(AText))
            Unexpected("error", AText);
    }
    void ShowInfoMessage(QWidget *, const QString &AText) override { Unexpected("info", AText); }
    bool AskOkCancel(QWidget *, const QString &AText) override { return Unexpected("okcancel", AText), false; }
    TAskResult AskYesNoCancel(QWidget *, const QString &AText) override
    {
        return Unexpected("yesnocancel", AText), arCancel;
    }
    QString OpenFileName(QWidget *, const TFileDialogRequest &ARequest) override
    {
        return Unexpected("open", ARequest.Title), QString();
    }
    QString SaveFileName(QWidget *, const TFileDialogRequest &ARequest) override
    {
        if (FSaveFile.isEmpty())
            Unexpected("save", ARequest.Title);
        return std::exchange(FSaveFile, QString());
    }
    bool AskPIN(QWidget *, uint32_t &) override { return Unexpected("pin", QString()), false; }
    bool AskNewPIN(QWidget *, uint32_t &, uint32_t &) override { return Unexpected("newpin", QString()), false; }
    bool EditZURObj(QWidget *, TQALObj &) override { return Unexpected("edit", QString()), false; }
    bool PickColor(QWidget *, QColor &) override { return Unexpected("color", QString()), false; }

private:
    void Unexpected(const char *AKind, const QString &AText)
    {
        std::printf("unexpected dialog %s: %s\n", AKind, qPrintable(AText));
        std::fflush(stdout);
        FMonitor.NoteDialog(QString::fromLatin1(AKind), AText);
    }

    TSoakMonitor &FMonitor;
    QString FSaveFile;
    QStringList FErrors;
};
