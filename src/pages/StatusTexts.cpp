/*
 * Texts and flag-tree icons for the Status page. UptimeText formats the uptime counters.
 * StatusFlagGroups builds the four groups from the meter's caption and flag text tables, and each
 * group carries the icon that also selects its status word. StatusFlagIcon resolves a node's
 * group, either from that icon or from the parent's caption text. It then tests the mask read from
 * the node's text against the chosen word, so the tree needs no stored masks.
 */
#include "pages/StatusTexts.h"

#include "meter/DUR207Texts.h"

QString UptimeText(uint16_t ASystemDays, uint32_t ASystemTimeMs)
{
    const auto two = [](uint32_t AValue) { return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0')); };
    // The hours wrap at 24 because whole days come separately; 3723000 ms gives "01:02:03".
    return QStringLiteral("%1 %2:%3:%4")
        .arg(ASystemDays)
        .arg(two((ASystemTimeMs / 3600000u) % 24u))
        .arg(two((ASystemTimeMs / 60000u) % 60u))
        .arg(two((ASystemTimeMs / 1000u) % 60u));
}

std::vector<TStatusFlagGroup> StatusFlagGroups()
{
    // Turns each entry of a flag table into its list text, keeping the table order.
    const auto group = [](const QString &ACaption, std::span<const TDUR207FlagText> AFlags,
                          TStatusFlagIcon AIcon) {
        TStatusFlagGroup g{ACaption, {}, AIcon};
        for (const TDUR207FlagText &flag : AFlags)
            g.Flags << DUR207FlagListText(flag);
        return g;
    };
    // Both warning groups carry sfiWarning, so both are tested against the same AWarnings word.
    return {
        group(DUR207ErrorFlagsCaption(), DUR207ErrorFlags(), sfiError),
        group(DUR207CurrentWarningFlagsCaption(), DUR207CurrentWarningFlags(), sfiWarning),
        group(DUR207VoltageWarningFlagsCaption(), DUR207VoltageWarningFlags(), sfiWarning),
        group(DUR207StatusFlagsCaption(), DUR207StatusFlags(), sfiInfo),
    };
}

TStatusFlagIcon StatusFlagIcon(TStatusFlagIcon AGroupIcon, const QString &ANodeText,
                               uint16_t AInfo, uint16_t AWarnings, uint16_t AErrors)
{
    uint16_t flags = 0;
    switch (AGroupIcon) {
    case sfiError:
        flags = AErrors;
        break;
    case sfiWarning:
        flags = AWarnings;
        break;
    case sfiInfo:
        flags = AInfo;
        break;
    // No group leaves flags at 0, so the node always gets sfiNone.
    case sfiNone:
        break;
    }
    // A node with mask 0x0004 in a word of 0x0006 shows the group icon; in 0x0003 it shows none.
    return (DUR207FlagMaskFromText(ANodeText) & flags) != 0 ? AGroupIcon : sfiNone;
}

TStatusFlagIcon StatusFlagIcon(const QString &AParentText, const QString &ANodeText,
                               uint16_t AInfo, uint16_t AWarnings, uint16_t AErrors)
{
    // The captions are translated, so a substring of the Czech one names the
    // group only in Czech.
    TStatusFlagIcon group = sfiNone;
    // Checked in order errors, warnings, status; a caption matching none gives sfiNone.
    if (AParentText == DUR207ErrorFlagsCaption() || AParentText.contains(QStringLiteral("Poruch")))
        group = sfiError;
    else if (AParentText == DUR207CurrentWarningFlagsCaption()
             || AParentText == DUR207VoltageWarningFlagsCaption()
             || AParentText.contains(QStringLiteral("Varov")))
        group = sfiWarning;
    else if (AParentText == DUR207StatusFlagsCaption() || AParentText.contains(QStringLiteral("Stav")))
        group = sfiInfo;
    return StatusFlagIcon(group, ANodeText, AInfo, AWarnings, AErrors);
}
