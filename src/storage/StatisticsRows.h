#pragma once
// The "Statistika" page without a widget: its rows (caption, value fields of
// the three phases, their format, the date-time links, the threshold and
// unit, and the measurement group that a link opens on the Data page), the
// thresholds computed from the meter's configuration, and the reading back
// of a link's text.
//
// Plain functions over constant tables; callable from any thread.

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"
#include "storage/ProfileView.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Which threshold a row shows in its "Limit" column.
enum TStatLimit : uint8_t {
    slNone = 0,
    slCurrent,  // current threshold (A)
    slLoss,     // voltage loss threshold (V)
    slSag,      // undervoltage threshold (V)
    slOver,     // overvoltage threshold (V)
    slTHDU,     // THD_voltage_Th (%)
    slTHDI,     // THD_current_Th (%)
};

struct TStatRow
{
    QString Caption;      // source text; shown through translate("StatisticsRows", …)
    int Phases = 3;       // 3, or 1 when only the phase 1 column is used
    bool Float = false;   // "%.0f" of an f32; otherwise a decimal counter
    TStatLimit Limit = slNone;
    QString Unit;         // label after the limit field; may be empty
    TPSGroup LinkGroup = psgVoltage;
};

// The thirteen rows in page order.
const std::vector<TStatRow> &StatisticsRows();

// The value texts of row ARow (Phases entries).
QStringList StatisticsValueTexts(int ARow, const TDUR207_statistics &AStats);
// The link texts of row ARow: "d.m.yyyy hh:mm:ss", empty for 0.
QStringList StatisticsLinkTexts(int ARow, const TDUR207_statistics_dt &ADT);

// The threshold fields' texts from the user and factory configuration.
struct TStatLimits
{
    QString Loss, Sag, Over, Current, THDU, THDI;
    QString Text(TStatLimit ALimit) const;
};
TStatLimits StatisticsLimits(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory);

// A link's text read back as a date-time; none when it is empty, cannot be
// read or lies before 1 January 2020.
std::optional<TDateTime> StatisticsLinkDateTime(const QString &AText);
