/*
 * Computes the energy and voltage-quality report figures for one meter from its quarter-hour P2
 * records and, for the per-phase figures, from the P1 measurement stream. Both report paths first
 * index the records in a map keyed by whole-second stamp (MapRecords) and query it by range.
 * ReportRows splits the period into calendar days or months. ReportEnergy takes counter
 * differences at row boundaries through EnergyOf. ReportVoltage tallies band shares, extremes and
 * event counters through AddVoltage, then adds the phase figures and a verdict; each call works
 * only on its arguments.
 */
#include "report/ReportCalc.h"

#include "storage/ProfileSeries.h"

#include <QCoreApplication>
#include <QDate>

#include <array>
#include <cmath>
#include <map>

int64_t ReportSecs(TDateTime AValue)
{
    // Rounding to the nearest second, not truncating, keeps a stamp that floating-point error puts
    // just below a whole second, e.g. 43199.9999, at 43200.
    return std::llround(AValue * 86400.0);
}

TDateTime ReportDateTime(int64_t ASecs)
{
    return double(ASecs) / 86400.0;
}

int64_t ReportRecordSecs(const TDUR207_filerec_aggregated &ARecord)
{
    return ReportSecs(UnpackDateTime(ARecord.header.datetime));
}

TReportStep ReportStepFor(const TReportPeriod &APeriod)
{
    // 62 days is 5 356 800 s; a period of exactly 62 days still gets day rows, since the test is
    // strictly greater.
    return APeriod.To - APeriod.From > 62 * 86400 ? rstMonth : rstDay;
}

std::vector<TReportPeriod> ReportRows(const TReportPeriod &APeriod, TReportStep AStep)
{
    std::vector<TReportPeriod> rows;
    int64_t start = APeriod.From;
    while (start < APeriod.To) {
        int64_t next = 0;
        if (AStep == rstDay) {
            // Integer division gives the next midnight even when start is already one; e.g. start
            // 90000 (day 1, 01:00) gives 172800.
            next = (start / 86400 + 1) * 86400;
        } else {
            // Going through QDate to the first of the next month lets the calendar supply month
            // lengths and leap years; a row starting mid-month ends at that first.
            const QDate d = DateOfDateTime(ReportDateTime(start));
            next = ReportSecs(DateFromQt(QDate(d.year(), d.month(), 1).addMonths(1)));
        }
        // Cutting the last row to To makes the rows tile the period exactly; a period with From >=
        // To yields no rows.
        rows.push_back({start, std::min(next, APeriod.To)});
        start = next;
    }
    return rows;
}

namespace {

using TRecordMap = std::map<int64_t, const TDUR207_filerec_aggregated *>;
using TCounters = std::array<int64_t, 6>; // Wh / VArh

TRecordMap MapRecords(const std::vector<TDUR207_filerec_aggregated> &ARecords, const TReportPeriod &APeriod)
{
    TRecordMap map;
    for (const auto &r : ARecords) {
        // Records with a zero packed stamp are skipped, so they never enter the map or count as
        // present.
        if (r.header.datetime == 0)
            continue;
        const int64_t t = ReportRecordSecs(r);
        // The window starts one quarter early because the record stamped From - 15 min holds the
        // counters at From, the start value EnergyOf needs; emplace leaves an existing key
        // untouched.
        if (t >= APeriod.From - kReportQuarterSecs && t < APeriod.To)
            map.emplace(t, &r); // the first of equal stamps wins
    }
    return map;
}

TCounters Counters(const TDUR207_filerec_aggregated &R)
{
    const TDUR207_energy &e = R.energy;
    // Whole kWh and the Wh remainder are combined into integer Wh, e.g. 12 kWh and 345 Wh give
    // 12345, so reset detection compares exact integers.
    auto wh = [](uint32_t AWhole, uint16_t ARest) { return int64_t(AWhole) * 1000 + ARest; };
    return {wh(e.AP_energy_kWh, e.AP_energy_Wh),         wh(e.AP_RP_energy_kVArh, e.AP_RP_energy_VArh),
            wh(e.AP_RN_energy_kVArh, e.AP_RN_energy_VArh), wh(e.AN_energy_kWh, e.AN_energy_Wh),
            wh(e.AN_RP_energy_kVArh, e.AN_RP_energy_VArh), wh(e.AN_RN_energy_kVArh, e.AN_RN_energy_VArh)};
}

int QuartersIn(const TReportPeriod &AP)
{
    // Counts quarter starts inside [From, To) by rounding both ends up; e.g. From 00:05 (300 s),
    // To 01:00 (3600 s): first 1, last 4, so 3 quarters (00:15, 00:30, 00:45).
    const int64_t first = (AP.From + kReportQuarterSecs - 1) / kReportQuarterSecs;
    const int64_t last = (AP.To + kReportQuarterSecs - 1) / kReportQuarterSecs;
    return int(std::max<int64_t>(0, last - first));
}

int PresentIn(const TRecordMap &AMap, const TReportPeriod &AP)
{
    int n = 0;
    // Starting at From leaves out the boundary record stamped before From that the map also holds.
    for (auto it = AMap.lower_bound(AP.From); it != AMap.end() && it->first < AP.To; ++it)
        ++n;
    return n;
}

TReportEnergyRow EnergyOf(const TRecordMap &AMap, const TReportPeriod &AP)
{
    TReportEnergyRow row;
    row.Period = AP;
    row.Expected = QuartersIn(AP);
    row.Present = PresentIn(AMap, AP);
    row.Complete = true;

    // The record stamped From - 15 min carries the counters at From; without it the first record
    // inside the row is used, and the energy before it is not in the figure.
    auto first = AMap.find(AP.From - kReportQuarterSecs);
    if (first == AMap.end()) {
        row.Complete = false;
        row.Note = QCoreApplication::translate("ReportCalc", "chybí stav čítačů na začátku");
        first = AMap.lower_bound(AP.From);
        // No record at or after From inside the row means nothing can be differenced; this note
        // replaces the boundary note.
        if (first == AMap.end() || first->first >= AP.To) {
            row.Note = QCoreApplication::translate("ReportCalc", "žádný záznam");
            return row;
        }
    }
    // The record stamped To - 15 min carries the counters at To; if absent, the last record
    // stamped before it is taken, and it must lie at or after From.
    auto last = AMap.find(AP.To - kReportQuarterSecs);
    if (last == AMap.end()) {
        const QString note = QCoreApplication::translate("ReportCalc", "chybí stav čítačů na konci");
        // When both boundaries are missing the two notes are joined rather than the first being
        // lost.
        row.Note = row.Complete ? note : row.Note + QStringLiteral(", ") + note;
        row.Complete = false;
        last = AMap.lower_bound(AP.To - kReportQuarterSecs);
        if (last == AMap.begin() || std::prev(last)->first < AP.From) {
            row.Note = QCoreApplication::translate("ReportCalc", "žádný záznam");
            return row;
        }
        --last;
    }
    // Both fallbacks can land on the same record, e.g. a row holding a single quarter hour; one
    // reading gives no difference.
    if (last->first <= first->first) {
        row.Note = QCoreApplication::translate("ReportCalc", "jediný záznam, spotřebu nelze určit");
        return row;
    }
    TCounters prev = Counters(*first->second);
    // Every consecutive pair from first to last is compared on all six counters, since one
    // decrease makes end minus start meaningless; the loop ends because the check above puts last
    // after first in map order.
    for (auto it = std::next(first);; ++it) {
        const TCounters c = Counters(*it->second);
        for (std::size_t k = 0; k < c.size(); ++k)
            if (c[k] < prev[k]) {
                row.Note =
                    QCoreApplication::translate("ReportCalc", "čítač energie klesl (vynulování) %1")
                        .arg(FormatDateTime(QStringLiteral("d.m.yyyy hh:nn"), ReportDateTime(it->first)));
                return row;
            }
        prev = c;
        if (it == last)
            break;
    }
    const TCounters a = Counters(*first->second), b = Counters(*last->second);
    TReportEnergy e;
    // The Wh difference divided by 1000 gives kWh or kVArh.
    e.AP = (b[0] - a[0]) / 1000.0;
    e.AP_RP = (b[1] - a[1]) / 1000.0;
    e.AP_RN = (b[2] - a[2]) / 1000.0;
    e.AN = (b[3] - a[3]) / 1000.0;
    e.AN_RP = (b[4] - a[4]) / 1000.0;
    e.AN_RN = (b[5] - a[5]) / 1000.0;
    row.Energy = e;
    return row;
}

std::vector<TReportMissing> MissingQuarters(const TRecordMap &AMap, const TReportPeriod &AP)
{
    std::vector<TReportMissing> runs;
    const int64_t first = (AP.From + kReportQuarterSecs - 1) / kReportQuarterSecs * kReportQuarterSecs;
    for (int64_t t = first; t < AP.To; t += kReportQuarterSecs) {
        if (AMap.count(t))
            continue;
        if (!runs.empty() && runs.back().To == t) {
            runs.back().To = t + kReportQuarterSecs;
            ++runs.back().Quarters;
        } else {
            runs.push_back({t, t + kReportQuarterSecs, 1});
        }
    }
    return runs;
}

} // namespace

TReportEnergyResult ReportEnergy(const std::vector<TDUR207_filerec_aggregated> &ARecords,
                                 const TReportPeriod &APeriod, const std::vector<TReportGapRow> &AGapRows)
{
    TReportEnergyResult res;
    res.Period = APeriod;
    res.Step = ReportStepFor(APeriod);
    res.GapRows = AGapRows;
    const TRecordMap map = MapRecords(ARecords, APeriod);
    for (const TReportPeriod &p : ReportRows(APeriod, res.Step))
        res.Rows.push_back(EnergyOf(map, p));
    res.Total = EnergyOf(map, APeriod);
    // The map holds nothing at or after To, so this covers only in-period records; the record
    // before From is not reached.
    for (auto it = map.lower_bound(APeriod.From); it != map.end(); ++it) {
        const TDUR207_filerec_aggregated &r = *it->second;
        // Non-finite values are skipped; strict greater-than keeps the earliest quarter on ties.
        if (std::isfinite(r.max_APP15m) && (!res.PeakKW || r.max_APP15m > *res.PeakKW)) {
            res.PeakKW = float(r.max_APP15m); // packed field: copied, never bound
            res.PeakAt = it->first;
        }
        if (std::isfinite(r.avg.PmeanT))
            res.LoadCurve.emplace_back(it->first, float(r.avg.PmeanT));
    }
    if (res.Total.Energy && res.Total.Energy->AP > 0)
        res.PowerFactor = res.Total.Energy->AP / std::hypot(res.Total.Energy->AP, res.Total.Energy->AP_RP);
    res.Missing = MissingQuarters(map, APeriod);
    return res;
}

namespace {

void AddVoltage(TReportVoltageRow &ARow, const TDUR207_filerec_aggregated &R, double ALower, double AUpper)
{
    ++ARow.Present;
    // Both band ends are inclusive; a record counts as present even when its mean is not finite.
    if (std::isfinite(R.avg.Urms) && R.avg.Urms >= ALower && R.avg.Urms <= AUpper)
        ++ARow.InBand;
    if (std::isfinite(R.min.Urms) && (!ARow.MinU || R.min.Urms < *ARow.MinU))
        ARow.MinU = float(R.min.Urms); // packed fields: copied, never bound
    if (std::isfinite(R.max.Urms) && (!ARow.MaxU || R.max.Urms > *ARow.MaxU))
        ARow.MaxU = float(R.max.Urms);
    ARow.Sags += R.cnt.voltage_sag;
    ARow.Interruptions += R.cnt.phase_loss;
    ARow.Overvoltages += R.cnt.overvoltage;
    ARow.THDEvents += R.cnt.THDU;
}

} // namespace

TReportVoltageResult ReportVoltage(const std::vector<TDUR207_filerec_aggregated> &ARecords,
                                   const TReportPeriod &APeriod, double ANominalU, double ATHDLimit,
                                   const std::vector<TReportGapRow> &AGapRows,
                                   const std::vector<TDUR207_filerec_mstream> &AStream)
{
    TReportVoltageResult res;
    res.Period = APeriod;
    res.NominalU = ANominalU;
    // With nominal 230 V: band 207–253 V, floor 195.5 V.
    res.Lower = 0.9 * ANominalU;
    res.Upper = 1.1 * ANominalU;
    res.Floor = 0.85 * ANominalU;
    res.THDLimit = ATHDLimit;
    res.GapRows = AGapRows;
    const TRecordMap map = MapRecords(ARecords, APeriod);
    for (const TReportPeriod &p : ReportRows(APeriod, ReportStepFor(APeriod))) {
        TReportVoltageRow row;
        row.Period = p;
        row.Expected = QuartersIn(p);
        for (auto it = map.lower_bound(p.From); it != map.end() && it->first < p.To; ++it)
            AddVoltage(row, *it->second, res.Lower, res.Upper);
        res.Rows.push_back(row);
    }
    res.Total.Period = APeriod;
    res.Total.Expected = QuartersIn(APeriod);
    for (auto it = map.lower_bound(APeriod.From); it != map.end(); ++it) {
        const TDUR207_filerec_aggregated &r = *it->second;
        // Comparing the optionals before and after detects a new extreme so its time can be
        // recorded; the strict comparisons in AddVoltage keep the earliest time on ties.
        const auto minBefore = res.Total.MinU, maxBefore = res.Total.MaxU;
        AddVoltage(res.Total, r, res.Lower, res.Upper);
        if (res.Total.MinU != minBefore)
            res.MinAt = it->first;
        if (res.Total.MaxU != maxBefore)
            res.MaxAt = it->first;
        if (std::isfinite(r.avg.Urms) && r.avg.Urms < res.Floor)
            ++res.BelowFloor;
        if (std::isfinite(r.avg.THDU)) {
            ++res.THDPresent;
            if (r.avg.THDU <= ATHDLimit)
                ++res.THDWithin;
            if (!res.THDMax || r.avg.THDU > *res.THDMax) {
                res.THDMax = float(r.avg.THDU);
                res.THDMaxAt = it->first;
            }
        }
        // The band keeps the raw values, non-finite ones included.
        res.Band.push_back({it->first, r.min.Urms, r.avg.Urms, r.max.Urms});
    }
    if (res.Total.Present > 0)
        res.SharePct = 100.0 * res.Total.InBand / res.Total.Present;
    if (res.THDPresent > 0)
        res.THDSharePct = 100.0 * res.THDWithin / res.THDPresent;
    res.Missing = MissingQuarters(map, APeriod);
    res.Phases = ReportPhaseVoltages(AStream, APeriod, ANominalU);

    // Nominal voltage is checked before data, so a period with data but no nominal is still
    // reported as not judgeable.
    if (ANominalU <= 0) {
        res.Verdict =
            QCoreApplication::translate("ReportCalc", "nelze posoudit: není známo jmenovité napětí");
    } else if (res.Total.Present == 0) {
        res.Verdict = QCoreApplication::translate("ReportCalc", "nelze posoudit: v období nejsou data");
    } else {
        res.Judged = true;
        // A limit of 0 or less leaves THD out of the verdict; with a limit but no finite THD value
        // the THD condition fails.
        const bool thdOk = ATHDLimit <= 0 || (res.THDSharePct && *res.THDSharePct >= 95.0);
        // SharePct is set in this branch because Present > 0 here.
        res.InLimits = *res.SharePct >= 95.0 && res.BelowFloor == 0 && thdOk;
        res.Verdict =
            QCoreApplication::translate("ReportCalc", res.InLimits ? kReportInLimits : kReportOutOfLimits);
    }
    return res;
}

std::vector<TReportPhaseVoltage> ReportPhaseVoltages(const std::vector<TDUR207_filerec_mstream> &AStream,
                                                     const TReportPeriod &APeriod, double ANominalU)
{
    constexpr uint8_t kFirstMid = 16; // UrmsA; UrmsB, UrmsC follow
    struct TQuarter
    {
        double Sum = 0;
        int Count = 0;
    };
    std::array<TReportPhaseVoltage, 3> phases;
    std::array<std::map<int64_t, TQuarter>, 3> quarters;
    for (const TPSStreamItem &item : PSWalkStream(AStream)) {
        if (item.Id < kFirstMid || item.Id > kFirstMid + 2 || !std::isfinite(item.Value))
            continue;
        // P1 times carry milliseconds: a measurement belongs to the second it was taken in.
        const int64_t t = int64_t(std::floor(item.Time * 86400.0 + 1e-4));
        if (t < APeriod.From || t >= APeriod.To)
            continue;
        const int k = item.Id - kFirstMid;
        TReportPhaseVoltage &p = phases[k];
        const double v = item.Value;
        ++p.Samples;
        if (!p.MinU || v < *p.MinU)
            p.MinU = v, p.MinAt = t;
        if (!p.MaxU || v > *p.MaxU)
            p.MaxU = v, p.MaxAt = t;
        // Keys are quarter starts, e.g. t 1000 goes to 900; each entry is created with a sample,
        // so Count is at least 1.
        TQuarter &q = quarters[k][t - (t % kReportQuarterSecs)];
        q.Sum += v;
        ++q.Count;
    }
    std::vector<TReportPhaseVoltage> result;
    for (int k = 0; k < 3; ++k) {
        TReportPhaseVoltage &p = phases[k];
        if (p.Samples == 0)
            continue;
        p.Phase = k + 1;
        for (const auto &[start, q] : quarters[k]) {
            const double mean = q.Sum / q.Count;
            ++p.Quarters;
            if (mean >= 0.9 * ANominalU && mean <= 1.1 * ANominalU)
                ++p.InBand;
            if (mean < 0.85 * ANominalU)
                ++p.BelowFloor;
        }
        // Quarters is at least 1 here because Samples > 0.
        p.SharePct = 100.0 * p.InBand / p.Quarters;
        // Judged is false when the nominal is 0 or less, and then InLimits is false too.
        p.Judged = ANominalU > 0;
        p.InLimits = p.Judged && *p.SharePct >= 95.0 && p.BelowFloor == 0;
        result.push_back(p);
    }
    return result;
}
