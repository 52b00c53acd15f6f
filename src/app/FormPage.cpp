/*
 * Docks pages into tab sheets and gives them tab and dialog helpers. DockInto makes the page a
 * child of its sheet, adds it to the sheet's vertical layout (creating one when the sheet has
 * none), shows it and only then calls Created. The tab widget is found later by walking up from
 * the sheet, so the caption, alert and ShowPage helpers do nothing until the page is docked in a
 * sheet that lies inside a QTabWidget. Message boxes are parented to the page's top-level window.
 */
#include "app/FormPage.h"

#include "app/FormDialogs.h"

#include <QTabWidget>
#include <QVBoxLayout>

TPageForm::TPageForm(QWidget *AParent)
    : QWidget(AParent)
{
}

void TPageForm::DockInto(QWidget *ATabSheet)
{
    FTabSheet = ATabSheet;
    setParent(ATabSheet);
    auto *layout = qobject_cast<QVBoxLayout *>(ATabSheet->layout());
    if (!layout) {
        layout = new QVBoxLayout(ATabSheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(this);
    setAutoFillBackground(false); // the tab's background shows through
    show();
    // Created runs last, after show, so an override already finds the page docked and bound to its
    // sheet.
    Created();
}

TPageForm *TPageForm::PageOfTab(QWidget *ATabSheet)
{
    // Only direct children of the sheet count, so a page nested deeper inside the sheet is not
    // found.
    return ATabSheet ? ATabSheet->findChild<TPageForm *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QTabWidget *TPageForm::TabWidget() const
{
    // A tab sheet sits in the tab widget's internal stack.
    for (QWidget *w = FTabSheet ? FTabSheet->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            return tabs;
    return nullptr;
}

void TPageForm::ShowPage()
{
    if (QTabWidget *tabs = TabWidget())
        tabs->setCurrentWidget(FTabSheet);
}

void TPageForm::onPageEnter()
{
    FPageIsActive = true;
}

void TPageForm::onPageExit()
{
    FPageIsActive = false;
}

QString TPageForm::PageCaption() const
{
    QTabWidget *tabs = TabWidget();
    return tabs ? tabs->tabText(tabs->indexOf(FTabSheet)) : QString();
}

void TPageForm::SetPageCaption(const QString &AText)
{
    QTabWidget *tabs = TabWidget();
    if (!tabs)
        return;
    const int i = tabs->indexOf(FTabSheet);
    if (i >= 0 && tabs->tabText(i) != AText)
        tabs->setTabText(i, AText);
}

void TPageForm::SetPageAlert(bool AFlag)
{
    QString caption = PageCaption();
    // Everything from the mark onward is cut, so repeated calls never stack marks. For example,
    // "Stav (!)" becomes "Stav", and then "Stav (!)" again when AFlag is true.
    const int mark = caption.indexOf(QStringLiteral("(!)"));
    if (mark >= 0)
        caption.truncate(mark);
    caption = caption.trimmed();
    if (AFlag)
        caption += QStringLiteral(" (!)");
    SetPageCaption(caption);
}

TDialogProvider &TPageForm::Dialogs()
{
    return FDialogs ? *FDialogs : DefaultDialogProvider();
}

void TPageForm::ShowErrorMessage(const QString &AText)
{
    Dialogs().ShowErrorMessage(window(), AText);
}

void TPageForm::ShowInfoMessage(const QString &AText)
{
    Dialogs().ShowInfoMessage(window(), AText);
}

bool TPageForm::AskOkCancel(const QString &AText)
{
    return Dialogs().AskOkCancel(window(), AText);
}

int TPageForm::AskYesNoCancel(const QString &AText)
{
    return Dialogs().AskYesNoCancel(window(), AText);
}
