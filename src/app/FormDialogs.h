#pragma once
// TDialogProvider: every modal question the program asks (message boxes,
// file dialogs, the PIN and connection dialogs, the colour choice) goes
// through one of these. The program uses TWidgetDialogProvider; tests give
// the main window and the pages a scripted one, so an unexpected box fails
// the test instead of blocking it. Used on the user-interface thread only.

#include "base/DialogRequests.h"

#include <QColor>
#include <QString>

#include <cstdint>

class QWidget;
class TQALObj;

// A save dialog's answer where the chosen filter matters (picture export):
// the name as typed and the filter the user left selected.
struct TSaveFileChoice
{
    QString FileName; // empty when cancelled
    QString Filter;
};

class TDialogProvider
{
public:
    virtual ~TDialogProvider() = default;

    // Message boxes carry the application title. AOwner may be null (the
    // active window is used then).
    virtual void ShowErrorMessage(QWidget *AOwner, const QString &AText) = 0; // nothing for a blank text
    virtual void ShowInfoMessage(QWidget *AOwner, const QString &AText) = 0;
    virtual bool AskOkCancel(QWidget *AOwner, const QString &AText) = 0;
    virtual TAskResult AskYesNoCancel(QWidget *AOwner, const QString &AText) = 0;

    // The chosen file name, empty when cancelled.
    virtual QString OpenFileName(QWidget *AOwner, const TFileDialogRequest &ARequest) = 0;
    virtual QString SaveFileName(QWidget *AOwner, const TFileDialogRequest &ARequest) = 0;
    // The save dialog opened with ASelectedFilter chosen, answering with the
    // filter the user left chosen. A provider without a filter choice
    // answers with ASelectedFilter.
    virtual TSaveFileChoice SaveFileChoice(QWidget *AOwner, const TFileDialogRequest &ARequest,
                                           const QString &ASelectedFilter)
    {
        return {SaveFileName(AOwner, ARequest), ASelectedFilter};
    }

    // The PIN dialog in its two forms; true for OK, the values set then only.
    virtual bool AskPIN(QWidget *AOwner, uint32_t &APIN) = 0;
    virtual bool AskNewPIN(QWidget *AOwner, uint32_t &APIN, uint32_t &ANewPIN) = 0;
    // The connection dialog on AObj; the entry changes only on OK.
    virtual bool EditZURObj(QWidget *AOwner, TQALObj &AObj) = 0;
    // The shared colour choice; true with AColor set when a colour was chosen.
    virtual bool PickColor(QWidget *AOwner, QColor &AColor) = 0;
};

// The real dialogs. Stateless, so one instance serves the whole program.
class TWidgetDialogProvider : public TDialogProvider
{
public:
    void ShowErrorMessage(QWidget *AOwner, const QString &AText) override;
    void ShowInfoMessage(QWidget *AOwner, const QString &AText) override;
    bool AskOkCancel(QWidget *AOwner, const QString &AText) override;
    TAskResult AskYesNoCancel(QWidget *AOwner, const QString &AText) override;
    QString OpenFileName(QWidget *AOwner, const TFileDialogRequest &ARequest) override;
    QString SaveFileName(QWidget *AOwner, const TFileDialogRequest &ARequest) override;
    TSaveFileChoice SaveFileChoice(QWidget *AOwner, const TFileDialogRequest &ARequest,
                                   const QString &ASelectedFilter) override;
    bool AskPIN(QWidget *AOwner, uint32_t &APIN) override;
    bool AskNewPIN(QWidget *AOwner, uint32_t &APIN, uint32_t &ANewPIN) override;
    bool EditZURObj(QWidget *AOwner, TQALObj &AObj) override;
    bool PickColor(QWidget *AOwner, QColor &AColor) override;
};

// The program's provider when nobody set another one.
TDialogProvider &DefaultDialogProvider();
