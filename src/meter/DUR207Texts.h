#pragma once
// The meter's code tables and the texts the program shows for them: line
// speeds, error / warning / status flag texts in the order the Status page
// lists them, file-system and storage result codes, the short event list of
// warning bits, profile names and the designations of profile P1 items.
// Plain functions over constant tables; callable from any thread.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

struct TDUR207FlagText
{
    uint16_t mask;
    // Czech source text (UTF-8), the same in every language: peers that
    // label data with it use it as is; DUR207FlagListText shows it
    // translated.
    const char *text;
};

// Group captions.
QString DUR207ErrorFlagsCaption();          // "Poruchy elektroměru"
QString DUR207CurrentWarningFlagsCaption(); // "Proud - Varovné upozornění"
QString DUR207VoltageWarningFlagsCaption(); // "Napětí - Varovné upozornění"
QString DUR207StatusFlagsCaption();         // "Stavové příznaky"

// The flags of each group in list order: errors 0x1000 down to 0x0001,
// current warnings 0x8000 down to 0x0800, voltage warnings 0x0400 down to
// 0x0001, status flags 0x8000 down to 0x0100.
std::span<const TDUR207FlagText> DUR207ErrorFlags();
std::span<const TDUR207FlagText> DUR207CurrentWarningFlags();
std::span<const TDUR207FlagText> DUR207VoltageWarningFlags();
std::span<const TDUR207FlagText> DUR207StatusFlags();

// "<text> (0x%04X)", the form in which every flag is shown.
QString DUR207FlagListText(const TDUR207FlagText &AFlag);
// The mask read back from the "(0x%04X)" suffix of a shown flag text;
// 0 when the text carries none.
uint16_t DUR207FlagMaskFromText(const QString &AText);

// Meter line speeds, index 0..4 of modbus_baudrate: clears AList first.
void FillMeterBaudList(QStringList &AList);

// File-system result code of a profile file; "Unknown" outside 0..19.
QString FsResultText(unsigned ACode);
// Storage result code (per-file result, record status, search result);
// "Unknown" outside 0..9.
QString StorageStatusText(unsigned ACode);
// storage_status of the storage description: "OK", "NEPŘIPRAVENO",
// "VYSUNUTO", otherwise "?".
QString StorageCardStatusText(unsigned ACode);

// The warning bits of AMask as a short event list, e.g.
// "Výpadek-L1, Podpětí-L2-L3"; empty for 0.
QString EventFlagsText(uint16_t AMask);

// Profile names for fid 1..4 (empty otherwise): the long name
// ("P1 - Detailní profil bez agregace") and the short column caption
// ("P1 (bez agregace)").
QString DUR207ProfileName(unsigned AFid);
QString DUR207ProfileCaption(unsigned AFid);

// Designation of a P1 item id: "PmeanT [kW]" .. "Temp [°C]" for 0..35,
// "Events" for 36, "TICKS" for 37, empty otherwise.
QString DUR207MStreamItemDesignation(unsigned AId);
// Marker character of the special P1 items: "$" for 36, "%" for 37, else empty.
QString DUR207MStreamItemMarker(unsigned AId);
