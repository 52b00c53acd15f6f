/*
 * Turns the meter's statistics record into the text of a 13-row table. StatisticsRows describes
 * each row: its caption, phase count, whether it is a float, its limit kind, its unit and its
 * group. The Fields table, matched to it by index, holds the member pointers to read.
 * StatisticsValueTexts and StatisticsLinkTexts walk both tables for one row, giving a value or a
 * last-event date per phase. StatisticsLimits formats the configured thresholds that
 * TStatLimits::Text hands out per limit kind. StatisticsLinkDateTime parses such a date text back
 * into a day count.
 */
#include "storage/StatisticsRows.h"

#include "storage/ProfileSeries.h"

#include <cstring>
#include <QCoreApplication>
#include <QRegularExpression>

namespace {

using TStats = TDUR207_statistics;
using TStatsDT = TDUR207_statistics_dt;

// Value fields per row: f32 fields or u16 counters (three or one).
struct TRowFields
{
    // Members read for each phase when the row is a float row; unused slots stay null.
    std::array<float TStats::*, 3> F{};
    // Counter members for rows that count events; these are read when the row is not a float row.
    std::array<uint16_t TStats::*, 3> N{};
    // For each phase, the member holding the packed date-time of that row's last event.
    std::array<uint32_t TStatsDT::*, 3> DT{};
};

// Entry i must describe the same row as StatisticsRows()[i], and must have at least as many filled
// slots as that row's phase count, in the array its float flag selects.
const std::array<TRowFields, 13> &Fields()
{
    static const std::array<TRowFields, 13> kFields = {{
        {{&TStats::max_IrmsA, &TStats::max_IrmsB, &TStats::max_IrmsC},
         {},
         {&TStatsDT::dt_last_max_IrmsA, &TStatsDT::dt_last_max_IrmsB, &TStatsDT::dt_last_max_IrmsC}},
        {{&TStats::max_avg_IrmsA, &TStats::max_avg_IrmsB, &TStats::max_avg_IrmsC},
         {},
         {&TStatsDT::dt_last_max_avg_IrmsA, &TStatsDT::dt_last_max_avg_IrmsB, &TStatsDT::dt_last_max_avg_IrmsC}},
        {{},
         {&TStats::ThI_over_count_A, &TStats::ThI_over_count_B, &TStats::ThI_over_count_C},
         {&TStatsDT::dt_last_over_IA, &TStatsDT::dt_last_over_IB, &TStatsDT::dt_last_over_IC}},
        {{&TStats::max_UrmsA, &TStats::max_UrmsB, &TStats::max_UrmsC},
         {},
         {&TStatsDT::dt_last_max_UrmsA, &TStatsDT::dt_last_max_UrmsB, &TStatsDT::dt_last_max_UrmsC}},
        {{},
         {&TStats::ThU_loss_count_A, &TStats::ThU_loss_count_B, &TStats::ThU_loss_count_C},
         {&TStatsDT::dt_last_loss_A, &TStatsDT::dt_last_loss_B, &TStatsDT::dt_last_loss_C}},
        {{},
         {&TStats::ThU_sag_count_A, &TStats::ThU_sag_count_B, &TStats::ThU_sag_count_C},
         {&TStatsDT::dt_last_sag_A, &TStatsDT::dt_last_sag_B, &TStatsDT::dt_last_sag_C}},
        {{},
         {&TStats::ThU_over_count_A, &TStats::ThU_over_count_B, &TStats::ThU_over_count_C},
         {&TStatsDT::dt_last_over_VA, &TStatsDT::dt_last_over_VB, &TStatsDT::dt_last_over_VC}},
        {{}, {&TStats::ThU_THD_count}, {&TStatsDT::dt_last_over_THDU}},
        {{}, {&TStats::ThI_THD_count}, {&TStatsDT::dt_last_over_THDI}},
        {{&TStats::max_Temp}, {}, {&TStatsDT::dt_last_max_Temp}},
        {{&TStats::min_Temp}, {}, {&TStatsDT::dt_last_min_Temp}},
        {{}, {&TStats::restart_count}, {&TStatsDT::dt_last_restart}},
        {{}, {&TStats::energy_clear_count}, {&TStatsDT::dt_last_energy_clear}},
    }};
    // The table is a function-local static, built once on first call; C++ makes that
    // initialisation thread-safe.
    return kFields;
}

} // namespace

const std::vector<TStatRow> &StatisticsRows()
{
    // Each row gives its caption, phase count (3 or 1), float flag, limit kind, unit and group.
    // The order is fixed because Fields() and callers index both tables by row number.
    static const std::vector<TStatRow> kRows = {
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Špičkový proud (A)")), 3, true, slNone,
         QStringLiteral("A"), psgCurrent},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Nejvyšší zatížení (A)")), 3, true, slNone,
         QStringLiteral("A"), psgCurrent},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Počet přetížení")), 3, false, slCurrent,
         QStringLiteral("A"), psgCurrent},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Špičkové napětí (V)")), 3, true, slNone,
         QStringLiteral("V"), psgVoltage},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Počet výpadků")), 3, false, slLoss,
         QStringLiteral("V"), psgVoltage},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Počet podpětí")), 3, false, slSag,
         QStringLiteral("V"), psgVoltage},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Počet přepětí")), 3, false, slOver,
         QStringLiteral("V"), psgVoltage},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Počet překročení THD/U")), 1, false, slTHDU,
         QStringLiteral("%"), psgTHDU},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Počet překročení THD/I")), 1, false, slTHDI,
         QStringLiteral("%"), psgTHDI},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Max. Teplota (°C)")), 1, true, slNone,
         QString(), psgTemp},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Min. Teplota (°C)")), 1, true, slNone,
         QString(), psgTemp},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Počet restartů")), 1, false, slNone,
         QString(), psgVoltage},
        {QString::fromUtf8(QT_TRANSLATE_NOOP("StatisticsRows", "Počet nulování registrů energie")), 1, false,
         slNone, QString(), psgVoltage},
    };
    return kRows;
}

QStringList StatisticsValueTexts(int ARow, const TDUR207_statistics &AStats)
{
    QStringList out;
    // Out-of-range rows give an empty list. The bound is checked on Fields(), whose 13 entries
    // match the 13 rows.
    if (ARow < 0 || ARow >= int(Fields().size()))
        return out;
    const TStatRow &row = StatisticsRows()[ARow];
    const TRowFields &f = Fields()[ARow];
    // The record is packed: read its members from an aligned copy.
    TDUR207_statistics stats;
    std::memcpy(&stats, &AStats, sizeof stats);
    for (int k = 0; k < row.Phases; ++k)
        out << (row.Float ? FormatFixed(stats.*(f.F[k]), 0) : QString::number(stats.*(f.N[k])));
    return out;
}

QStringList StatisticsLinkTexts(int ARow, const TDUR207_statistics_dt &ADT)
{
    QStringList out;
    if (ARow < 0 || ARow >= int(Fields().size()))
        return out;
    const TStatRow &row = StatisticsRows()[ARow];
    // The date-time record is copied for the same alignment reason as the statistics record above.
    TDUR207_statistics_dt dts;
    std::memcpy(&dts, &ADT, sizeof dts);
    for (int k = 0; k < row.Phases; ++k)
        out << FormatPackedDateTime(dts.*(Fields()[ARow].DT[k]));
    return out;
}

// Returns the threshold text prepared for a limit kind; slNone gives an empty string.
QString TStatLimits::Text(TStatLimit ALimit) const
{
    switch (ALimit) {
    case slCurrent:
        return Current;
    case slLoss:
        return Loss;
    case slSag:
        return Sag;
    case slOver:
        return Over;
    case slTHDU:
        return THDU;
    case slTHDI:
        return THDI;
    case slNone:
        break;
    }
    return {};
}

TStatLimits StatisticsLimits(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory)
{
    const double u = PSNominalCircuitVoltage(AUser, AFactory);
    TStatLimits l;
    // Voltage limits are percentages of the nominal circuit voltage, rounded to whole volts. For
    // example, 230 V with a sag threshold of 90 gives 207.
    l.Loss = FormatFixed(u * AUser.voltage_loss_Th / 100.0, 0);
    l.Sag = FormatFixed(u * AUser.voltage_sag_Th / 100.0, 0);
    l.Over = FormatFixed(u * AUser.voltage_over_Th / 100.0, 0);
    // The current limit is the nominal current in mA scaled by the threshold percentage and by
    // CTR, then converted to amps. For example, 5000 mA at 120 % with CTR 40 gives 5000 × 48 /
    // 1000 = 240.
    l.Current = FormatFixed(AFactory.nominal_current_mA * (AUser.current_over_Th / 100.0 * AUser.CTR) / 1000.0, 0);
    // THD thresholds are shown as stored, without scaling.
    l.THDU = QString::number(AUser.THD_voltage_Th);
    l.THDI = QString::number(AUser.THD_current_Th);
    return l;
}

std::optional<TDateTime> StatisticsLinkDateTime(const QString &AText)
{
    // The default format "d.m.yyyy hh:mm:ss"; a missing time reads as midnight.
    static const QRegularExpression kPattern(
        QStringLiteral(R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    // Captures day, month and year, then an optional hour and minute with optional seconds. Absent
    // groups capture as empty, and toInt turns that into 0. For example, 3.5.2024 7:05 reads as
    // 07:05:00.
    const QRegularExpressionMatch m = kPattern.match(AText);
    if (!m.hasMatch())
        return std::nullopt;
    TDateTime d = 0, t = 0;
    // An impossible calendar date such as 31.2.2024 fails here and yields no value.
    if (!TryEncodeDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt(), d))
        return std::nullopt;
    if (!TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), 0, t))
        return std::nullopt;
    const TDateTime value = CombineDateTime(d, t);
    // Dates before 1 January 2020 are refused as well.
    if (value < PSView::MakeDateTime(2020, 1, 1))
        return std::nullopt;
    return value;
}
