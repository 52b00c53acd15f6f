#pragma once
// The figures of the energy and voltage-quality reports, computed from the
// P2 records (quarter hours) of one meter. Plain functions, no state; any
// thread.
//
// Time: a P2 record stamped t covers the quarter hour [t, t + 15 min); its
// energy registers are the meter's cumulative counters read when that
// quarter hour closed, i.e. the counters at t + 15 min. Periods and rows are
// half-open [From, To) in the meter's wall-clock time.
//
// Energy rule: the energy of a span [A, B) is the counter of the record
// stamped B - 15 min minus the counter of the record stamped A - 15 min (the
// counters at B and at A). Holes inside the span do not change this
// difference, since the counters keep counting while no record is written.
// When a boundary record is absent the nearest record inside the span is
// used instead and the row is marked incomplete (the energy before the
// first or after the last record present is not in the figure). When no
// record lies in the span, or a counter goes down within it (energy reset),
// the row has no value; nothing is interpolated.
//
// Missing data: every quarter hour of the period without a record is
// listed (as runs of consecutive quarter hours), together with the gap rows
// the source knows of; averages and shares count only the quarter hours
// present and say how many that are.

#include "report/ReportSource.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

constexpr int64_t kReportQuarterSecs = 15 * 60;

// Seconds since the program's date-time epoch (30.12.1899), whole seconds.
int64_t ReportSecs(TDateTime AValue);
TDateTime ReportDateTime(int64_t ASecs);
int64_t ReportRecordSecs(const TDUR207_filerec_aggregated &ARecord);

struct TReportPeriod
{
    int64_t From = 0; // seconds, half-open
    int64_t To = 0;
};

// Day rows for periods up to 62 days, month rows beyond.
enum TReportStep : uint8_t { rstDay, rstMonth };
TReportStep ReportStepFor(const TReportPeriod &APeriod);
// The calendar days or months of the period, cut to it.
std::vector<TReportPeriod> ReportRows(const TReportPeriod &APeriod, TReportStep AStep);

// Runs of quarter hours without a record.
struct TReportMissing
{
    int64_t From = 0; // first missing quarter hour's start
    int64_t To = 0;   // end of the last missing quarter hour
    int Quarters = 0;
};

struct TReportEnergy
{
    double AP = 0, AP_RP = 0, AP_RN = 0; // import: kWh, kVArh (Q+), kVArh (Q-)
    double AN = 0, AN_RP = 0, AN_RN = 0; // export
};

struct TReportEnergyRow
{
    TReportPeriod Period;
    std::optional<TReportEnergy> Energy; // none: no record or a counter reset
    bool Complete = false;               // both boundary counters present
    int Expected = 0;                    // quarter hours in the row
    int Present = 0;
    QString Note;                        // why the row is incomplete or empty
};

struct TReportEnergyResult
{
    TReportPeriod Period;
    TReportStep Step = rstDay;
    std::vector<TReportEnergyRow> Rows;
    TReportEnergyRow Total;
    std::optional<double> PeakKW; // highest max_APP15m ...
    int64_t PeakAt = 0;           // ... and the quarter hour it belongs to
    std::optional<double> PowerFactor; // from the import totals AP and AP_RP
    std::vector<std::pair<int64_t, double>> LoadCurve; // avg.PmeanT per quarter hour present
    std::vector<TReportMissing> Missing;
    std::vector<TReportGapRow> GapRows;
};

struct TReportVoltageRow
{
    TReportPeriod Period;
    int Expected = 0, Present = 0, InBand = 0;
    std::optional<double> MinU, MaxU; // lowest min.Urms, highest max.Urms
    uint64_t Sags = 0, Interruptions = 0, Overvoltages = 0, THDEvents = 0;
};

// The voltage of one phase from P1 (MIDs 16..18, UrmsA..C): single
// measurements, grouped into the quarter hours of the period; the mean of a
// quarter hour's measurements is judged like the P2 means (in band, above
// the floor), the extremes are those of the single measurements.
struct TReportPhaseVoltage
{
    int Phase = 1;                 // 1..3 (L1..L3)
    int Samples = 0;
    int Quarters = 0;              // quarter hours with at least one measurement
    int InBand = 0;                // of those, means within the band
    int BelowFloor = 0;            // means under 0.85 x nominal
    std::optional<double> SharePct; // InBand / Quarters
    std::optional<double> MinU, MaxU;
    int64_t MinAt = 0, MaxAt = 0;
    bool Judged = false, InLimits = false; // the P2 rule on these means
};

// Quarter-hour means within [0.9, 1.1] x nominal count as in band; the
// verdict "v mezích" needs at least 95 % of the present means in band,
// none below 0.85 x nominal, and (with a THD limit set) at least 95 % of
// the avg.THDU values at or under the limit.
struct TReportVoltageResult
{
    TReportPeriod Period;
    double NominalU = 0, Lower = 0, Upper = 0, Floor = 0;
    double THDLimit = 0;
    std::vector<TReportVoltageRow> Rows;
    TReportVoltageRow Total;
    std::optional<double> SharePct;    // InBand / Present
    int64_t MinAt = 0, MaxAt = 0;
    int BelowFloor = 0;                // means under 0.85 x nominal
    int THDPresent = 0, THDWithin = 0;
    std::optional<double> THDSharePct;
    std::optional<double> THDMax;
    int64_t THDMaxAt = 0;
    bool Judged = false;               // false: no data or no nominal voltage
    bool InLimits = false;
    QString Verdict;                   // "v mezích", "mimo meze" or why it cannot be judged
    // Voltage band per quarter hour present: time, min, avg, max.
    struct TBand { int64_t At; double Min, Avg, Max; };
    std::vector<TBand> Band;
    // The phases P1 holds measurements of in the period (none: empty).
    std::vector<TReportPhaseVoltage> Phases;
    std::vector<TReportMissing> Missing;
    std::vector<TReportGapRow> GapRows;
};

// ARecords in any order; duplicates (equal time stamps) count once, records
// outside [From - 15 min, To) are ignored.
TReportEnergyResult ReportEnergy(const std::vector<TDUR207_filerec_aggregated> &ARecords,
                                 const TReportPeriod &APeriod, const std::vector<TReportGapRow> &AGapRows = {});
// AStream: P1 records of the period (any may be outside it), for Phases.
TReportVoltageResult ReportVoltage(const std::vector<TDUR207_filerec_aggregated> &ARecords,
                                   const TReportPeriod &APeriod, double ANominalU, double ATHDLimit,
                                   const std::vector<TReportGapRow> &AGapRows = {},
                                   const std::vector<TDUR207_filerec_mstream> &AStream = {});
// The phase figures alone; the band is [0.9, 1.1] x ANominalU.
std::vector<TReportPhaseVoltage> ReportPhaseVoltages(const std::vector<TDUR207_filerec_mstream> &AStream,
                                                     const TReportPeriod &APeriod, double ANominalU);

inline constexpr const char *kReportInLimits = QT_TRANSLATE_NOOP("ReportCalc", "v mezích");
inline constexpr const char *kReportOutOfLimits = QT_TRANSLATE_NOOP("ReportCalc", "mimo meze");
