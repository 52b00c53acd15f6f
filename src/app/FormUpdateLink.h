#pragma once
// TFormUpdateLink: the update check's widget side on the "Program" tab: the
// web version label, the "aktualizovat..." link in its states, the " (!)"
// mark on the tab, the questions and the start of the installer through the
// desktop's "open" action (or, in a packaged program, the maker's web page in
// the browser). The main window creates one at start-up, hands it its
// widgets and two callbacks, and calls Start. UI thread only.

#include "app/UpdateCheck.h"

#include <QObject>
#include <functional>

class QLabel;
class QTabWidget;
class QWidget;
class TDialogProvider;

class TFormUpdateLink : public QObject, public TUpdateUi
{
    Q_OBJECT
public:
    struct TWidgets
    {
        QLabel *WebVersion = nullptr;  // after "Verze na webu:"
        QLabel *Link = nullptr;        // "aktualizovat..."
        QTabWidget *Tabs = nullptr;
        QWidget *ProgramSheet = nullptr; // the "Program" tab's page
    };
    // AConfirmClose: the device-list save question (false = stay open).
    // AClose: closes the main window without asking that question again.
    // APackaged: see TUpdateCheck (the program passes PackagedBuild()).
    TFormUpdateLink(const TWidgets &AWidgets, TDialogProvider &ADialogs, std::function<bool()> AConfirmClose,
                    std::function<void()> AClose, bool APackaged, QObject *AParent = nullptr);

    void Start(const QString &AOwnVersion, const QString &AVersionFileURL) { FCheck.Start(AOwnVersion, AVersionFileURL); }
    TUpdateCheck &Check() { return FCheck; }

    // TUpdateUi.
    void ShowWebVersion(const QString &AVersion) override;
    void MarkProgramTab() override;
    void SetUpdateLink(TUpdateLinkState AState) override;
    bool AskOkCancel(const QString &AText) override;
    void ShowErrorMessage(const QString &AText) override;
    bool ConfirmClose() override;
    QString OpenWithShell(const QString &AFileName) override;
    QString OpenWebPage(const QString &AUrl) override;
    void CloseMainWindow() override;

private:
    TWidgets FWidgets;
    TDialogProvider &FDialogs;
    std::function<bool()> FConfirmClose;
    std::function<void()> FClose;
    TUpdateCheck FCheck;
};
