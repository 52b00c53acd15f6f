/*
 * Implements the update check's user-interface callbacks over the widgets and dialog provider the
 * main window hands in. TUpdateCheck calls back into this object for each of these widget, dialog,
 * shell and close actions, while a click on the link is forwarded to the check. Close confirmation
 * and closing go through the two callbacks. A missing widget pointer or callback makes the
 * matching callback do nothing.
 */
#include "app/FormUpdateLink.h"

#include "app/FormDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTabWidget>
#include <QUrl>

namespace {

const char *const kTextLink = QT_TRANSLATE_NOOP("TFormUpdateLink", "aktualizovat...");
const char *const kTextDownloading = QT_TRANSLATE_NOOP("TFormUpdateLink", "Stahuje se...");

} // namespace

// FCheck is declared last, so the widgets, dialogs and callbacks are initialised before the check
// receives *this as its UI.
TFormUpdateLink::TFormUpdateLink(const TWidgets &AWidgets, TDialogProvider &ADialogs,
                                 std::function<bool()> AConfirmClose, std::function<void()> AClose, bool APackaged,
                                 QObject *AParent)
    : QObject(AParent),
      FWidgets(AWidgets),
      FDialogs(ADialogs),
      FConfirmClose(std::move(AConfirmClose)),
      FClose(std::move(AClose)),
      FCheck(*this, APackaged, this)
{
    if (FWidgets.Link)
        connect(FWidgets.Link, &QLabel::linkActivated, this, [this] { FCheck.LinkClicked(); });
}

void TFormUpdateLink::ShowWebVersion(const QString &AVersion)
{
    if (FWidgets.WebVersion)
        FWidgets.WebVersion->setText(AVersion);
}

void TFormUpdateLink::MarkProgramTab()
{
    if (!FWidgets.Tabs || !FWidgets.ProgramSheet)
        return;
    const int i = FWidgets.Tabs->indexOf(FWidgets.ProgramSheet);
    // Adds " (!)" only once: a tab text that already contains it is left alone, so repeated calls
    // do not stack marks.
    if (i >= 0 && !FWidgets.Tabs->tabText(i).contains(QStringLiteral("(!)")))
        FWidgets.Tabs->setTabText(i, FWidgets.Tabs->tabText(i) + QStringLiteral(" (!)"));
}

void TFormUpdateLink::SetUpdateLink(TUpdateLinkState AState)
{
    QLabel *link = FWidgets.Link;
    if (!link)
        return;
    switch (AState) {
    case TUpdateLinkState::Hidden:
        link->hide();
        return;
    // The href value is never read: the linkActivated handler ignores the URL and only calls the
    // check's LinkClicked.
    case TUpdateLinkState::Offered:
        link->setTextFormat(Qt::RichText);
        // The theme's link colour, as the window's other links have it.
        link->setText(QStringLiteral("<a href=\"update:\" style=\"text-decoration:underline;\">%1</a>")
                          .arg(QCoreApplication::translate("TFormUpdateLink", kTextLink)));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        link->setCursor(Qt::PointingHandCursor);
        break;
    case TUpdateLinkState::Downloading:
    case TUpdateLinkState::Empty:
        // Plain text: no underline and nothing to click.
        link->setTextFormat(Qt::PlainText);
        link->setText(AState == TUpdateLinkState::Downloading
                          ? QCoreApplication::translate("TFormUpdateLink", kTextDownloading)
                          : QString());
        link->setTextInteractionFlags(Qt::NoTextInteraction);
        link->setCursor(Qt::ArrowCursor);
        break;
    }
    // Every state except Hidden ends here, so the label is shown again after an earlier Hidden.
    link->show();
}

// Passes no owner widget, unlike TZurListDialogs, which passes its FOwner.
bool TFormUpdateLink::AskOkCancel(const QString &AText)
{
    return FDialogs.AskOkCancel(nullptr, AText);
}

void TFormUpdateLink::ShowErrorMessage(const QString &AText)
{
    FDialogs.ShowErrorMessage(nullptr, AText);
}

// Without a callback, closing is allowed; otherwise a false result keeps the program open.
bool TFormUpdateLink::ConfirmClose()
{
    return !FConfirmClose || FConfirmClose();
}

// Returns empty on success, otherwise a translated message for the check to show.
QString TFormUpdateLink::OpenWithShell(const QString &AFileName)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName)))
        return {};
    return tr("Soubor \"%1\" nelze spustit!").arg(AFileName);
}

QString TFormUpdateLink::OpenWebPage(const QString &AUrl)
{
    if (QDesktopServices::openUrl(QUrl(AUrl)))
        return {};
    return tr("Stránku \"%1\" nelze otevřít!").arg(AUrl);
}

void TFormUpdateLink::CloseMainWindow()
{
    if (FClose)
        FClose();
}
