#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Texts and flag-tree data of the Status page, kept free of widgets so the
// rules are tested directly.

// "%u %.2u:%.2u:%.2u": days since the restart and the time within the day.
QString UptimeText(uint16_t ASystemDays, uint32_t ASystemTimeMs);

// Icon numbers of a flag node: none, info, upozornění, porucha.
enum TStatusFlagIcon : int
{
    sfiNone = 0,
    sfiInfo = 1,
    sfiWarning = 2,
    sfiError = 3
};

// One top-level group of the flag tree with its flag texts
// ("<text> (0x%04X)") in list order, and the icon its signalled flags show
// (which also selects the status word the group reads).
struct TStatusFlagGroup
{
    QString Caption;
    QStringList Flags;
    TStatusFlagIcon Icon = sfiNone;
};
// The four groups in the order the page lists them.
std::vector<TStatusFlagGroup> StatusFlagGroups();

// The icon a flag node of a group with AGroupIcon shows: the group selects
// the status word (errors, warnings, status flags) and the node's own mask is
// read back from its "(0x…)" suffix.
TStatusFlagIcon StatusFlagIcon(TStatusFlagIcon AGroupIcon, const QString &ANodeText,
                               uint16_t AInfo, uint16_t AWarnings, uint16_t AErrors);
// The same with the group named by its parent's caption: one of the captions
// StatusFlagGroups() gives in the installed language, or a Czech caption
// ("Poruch" errors, "Varov" warnings, "Stav" status flags).
TStatusFlagIcon StatusFlagIcon(const QString &AParentText, const QString &ANodeText,
                               uint16_t AInfo, uint16_t AWarnings, uint16_t AErrors);
