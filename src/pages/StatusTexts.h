#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Texts and flag-tree data of the Status page, kept free of widgets so the
// rules are tested directly.

// "%u %.2u:%.2u:%.2u": days since the restart and the time within the day.
QString UptimeText(uint16_t ASystemDays, uint32_t ASystemTimeMs);

// One top-level group of the flag tree with its flag texts
// ("<text> (0x%04X)") in list order.
struct TStatusFlagGroup
{
    QString Caption;
    QStringList Flags;
};
// The four groups in the order the page lists them.
std::vector<TStatusFlagGroup> StatusFlagGroups();

// Icon numbers of a flag node: none, info, upozornění, porucha.
enum TStatusFlagIcon : int
{
    sfiNone = 0,
    sfiInfo = 1,
    sfiWarning = 2,
    sfiError = 3
};

// The icon a flag node shows: its parent's caption selects the mask ("Poruch"
// errors, "Varov" warnings, "Stav" status flags) and the node's own mask is
// read back from its "(0x…)" suffix.
TStatusFlagIcon StatusFlagIcon(const QString &AParentText, const QString &ANodeText,
                               uint16_t AInfo, uint16_t AWarnings, uint16_t AErrors);
