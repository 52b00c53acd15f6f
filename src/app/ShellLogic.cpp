/*
 * Turns the main window's state into texts and menu states without touching widgets; each function
 * reads only its arguments, except TErrorCounter, which keeps the last text between calls.
 */
#include "app/ShellLogic.h"

#include <QCoreApplication>

QString ShellText::AppTitle()
{
    return QCoreApplication::translate("ShellText", "ROVAV - Prohlížeč DUR207");
}

QString ShellText::Caption()
{
    return QCoreApplication::translate("ShellText", "ROVAV - prohlížeč dat elektroměru DUR207 od REZODIZ");
}

// The first matching state wins, so archive mode hides offline mode and an opened port hides a
// pending one.
QString PortStatusText(const TShellPortState &AState)
{
    if (!AState.Archive.isEmpty())
        return QCoreApplication::translate("ShellLogic", "ARCHIV (%1)").arg(AState.Archive);
    if (AState.OfflineMode)
        return QCoreApplication::translate("ShellLogic", "OFFLINE (%1)").arg(AState.DataFolder);
    if (AState.PortOpened)
        return QCoreApplication::translate("ShellLogic", "PORT (%1) - OTEVŘEN").arg(AState.PortDesc);
    if (AState.Pending)
        return QCoreApplication::translate("ShellLogic", "PORT (%1) - OTEVÍRÁNÍ...").arg(AState.PortDesc);
    return QCoreApplication::translate("ShellLogic", "PORT UZAVŘEN");
}

QString WindowCaption(const TShellPortState &AState, const QString &ADescription)
{
    if (ADescription.isEmpty())
        return ShellText::Caption();
    QString state;
    // Uses the same precedence as the panel text, but the caption reports the meter's Connected
    // state where the panel reports the opened port.
    if (!AState.Archive.isEmpty())
        state = QCoreApplication::translate("ShellLogic", "%1 (%2 - ARCHIV)");
    else if (AState.OfflineMode)
        state = QCoreApplication::translate("ShellLogic", "%1 (%2 - OFFLINE)");
    else if (AState.Connected)
        state = QCoreApplication::translate("ShellLogic", "%1 (%2 - PŘIPOJENO)");
    else if (AState.Pending)
        state = QCoreApplication::translate("ShellLogic", "%1 (%2 - PŘIPOJOVÁNÍ...)");
    else
        state = QCoreApplication::translate("ShellLogic", "%1 (%2 - NEPŘIPOJENO)");
    // Two-step fill: a description holding "%1" must stay as typed.
    return state.arg(ShellText::Caption(), ADescription);
}

QString StatusBarText(const QString &AText)
{
    QString s = AText;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return s;
}

QString TErrorCounter::Next(const QString &AText)
{
    // An empty text always restarts the count, so blank texts never show as repeats; "Timeout"
    // three times in a row gives "Timeout", "Timeout (2x)", "Timeout (3x)".
    if (AText.isEmpty() || AText != FLastText) {
        FLastText = AText;
        FCount = 1;
        return AText;
    }
    ++FCount;
    return QStringLiteral("%1 (%2x)").arg(FLastText).arg(FCount);
}

TMenuStates MenuStates(const TMenuInputs &AIn)
{
    TMenuStates s;
    s.Save = AIn.Changed;
    // Connecting and disconnecting are both disabled while an open or close is pending.
    s.Connect = AIn.Selected && !AIn.Pending;
    s.Disconnect = AIn.PortOpened && !AIn.Pending;
    s.Edit = AIn.Selected;
    s.Remove = AIn.Selected;
    s.ArchiveChecked = AIn.ArchiveMode;
    // Both mode checks exclude archive mode, so offline plus archive checks only the archive item.
    s.OnlineChecked = !AIn.OfflineMode && !AIn.ArchiveMode;
    s.OfflineChecked = AIn.OfflineMode && !AIn.ArchiveMode;
    return s;
}
