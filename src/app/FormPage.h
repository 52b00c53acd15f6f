#pragma once
// TPageForm: base of every page of the main window's tab control. A page is
// a borderless widget that fills its tab sheet; the tab is bound to the page
// simply by being its parent, so the main window finds a tab's page through
// the tab. Lives on the user-interface thread as long as the main window.

#include <QWidget>

class QTabWidget;
class TDialogProvider;

class TPageForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPageForm(QWidget *AParent = nullptr);

    // Creates a page of class T in ATabSheet (a tab of a QTabWidget), which
    // then owns it and shows it without a border and with its background,
    // and returns it (the caller keeps it as the page's handle).
    template <class T, class... TArgs>
    static T *CreatePageDockForm(QWidget *ATabSheet, TArgs &&...AArgs)
    {
        auto *page = new T(std::forward<TArgs>(AArgs)..., ATabSheet); // owned by the tab sheet
        page->DockInto(ATabSheet);
        return page;
    }
    // The page bound to a tab sheet, or null.
    static TPageForm *PageOfTab(QWidget *ATabSheet);

    QWidget *TabSheet() const { return FTabSheet; }
    bool PageIsActive() const { return FPageIsActive; }

    virtual void ShowPage();
    virtual void onPageEnter();
    virtual void onPageExit();

    // The owning tab's caption; set only when it differs.
    void SetPageCaption(const QString &AText);
    QString PageCaption() const;
    // Marks a warning on the tab with " (!)", or takes the mark away.
    void SetPageAlert(bool AFlag);

    // The provider of this page's modal questions: the one set here, else
    // the main window's (TPageZurForm), else the real dialogs.
    void SetDialogProvider(TDialogProvider *AProvider) { FDialogs = AProvider; }
    virtual TDialogProvider &Dialogs();

    void ShowErrorMessage(const QString &AText);
    void ShowInfoMessage(const QString &AText);
    bool AskOkCancel(const QString &AText);
    int AskYesNoCancel(const QString &AText); // a TAskResult

protected:
    // Runs once the page is docked and bound (virtual calls are complete
    // then, unlike in the constructor).
    virtual void Created() {}

    bool FPageIsActive = false;

private:
    void DockInto(QWidget *ATabSheet);
    QTabWidget *TabWidget() const;

    QWidget *FTabSheet = nullptr;
    TDialogProvider *FDialogs = nullptr;
};
