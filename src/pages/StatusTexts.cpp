#include "pages/StatusTexts.h"

#include "meter/DUR207Texts.h"

QString UptimeText(uint16_t ASystemDays, uint32_t ASystemTimeMs)
{
    const auto two = [](uint32_t AValue) { return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1 %2:%3:%4")
        .arg(ASystemDays)
        .arg(two((ASystemTimeMs / 3600000u) % 24u))
        .arg(two((ASystemTimeMs / 60000u) % 60u))
        .arg(two((ASystemTimeMs / 1000u) % 60u));
}

std::vector<TStatusFlagGroup> StatusFlagGroups()
{
    const auto group = [](const QString &ACaption, std::span<const TDUR207FlagText> AFlags) {
        TStatusFlagGroup g{ACaption, {}};
        for (const TDUR207FlagText &flag : AFlags)
            g.Flags << DUR207FlagListText(flag);
        return g;
    };
    return {
        group(DUR207ErrorFlagsCaption(), DUR207ErrorFlags()),
        group(DUR207CurrentWarningFlagsCaption(), DUR207CurrentWarningFlags()),
        group(DUR207VoltageWarningFlagsCaption(), DUR207VoltageWarningFlags()),
        group(DUR207StatusFlagsCaption(), DUR207StatusFlags()),
    };
}

TStatusFlagIcon StatusFlagIcon(const QString &AParentText, const QString &ANodeText,
                               uint16_t AInfo, uint16_t AWarnings, uint16_t AErrors)
{
    uint16_t flags = 0;
    TStatusFlagIcon icon = sfiNone;
    if (AParentText.contains(QStringLiteral("Poruch"))) {
        flags = AErrors;
        icon = sfiError;
    } else if (AParentText.contains(QStringLiteral("Varov"))) {
        flags = AWarnings;
        icon = sfiWarning;
    } else if (AParentText.contains(QStringLiteral("Stav"))) {
        flags = AInfo;
        icon = sfiInfo;
    }
    return (DUR207FlagMaskFromText(ANodeText) & flags) != 0 ? icon : sfiNone;
}
