/*
 * Keeps the time chart's point series in step with the measurement history and answers the chart's
 * paging and scaling queries. Each TChartSeriesData is a vector with a moving head index:
 * DropBefore advances the head as the history forgets entries, and Append adds at the back. The
 * series' first sequence number ties index 0 to a history entry, so NextSequence names the first
 * entry the series still lacks. TVAWChartData::Update drives this on each tick: it trims the lines
 * and events to the history's oldest entry, then appends to each line the entries from its
 * NextSequence up to the history's stored total. Pages use the first line's indices and X values.
 */
#include "pages/VAWChartData.h"

#include "pages/MeasurementHistory.h"
#include "pages/VAWSeries.h"

#include <algorithm>
#include <cmath>

void TChartSeriesData::Clear(uint64_t AFirstSequence)
{
    FPoints.clear();
    FHead = 0;
    FFirstSeq = AFirstSequence;
}

void TChartSeriesData::DropBefore(uint64_t AOldestSequence)
{
    // A sequence at or before the first held point drops nothing. drop is clamped to Count, so an
    // oldest sequence past the last point empties the series and leaves its next sequence at
    // AOldestSequence: first 100, 5 points, oldest 110 gives drop 5, Count 0, next sequence 110.
    if (AOldestSequence <= FFirstSeq)
        return;
    const uint64_t drop = std::min<uint64_t>(AOldestSequence - FFirstSeq, uint64_t(Count()));
    FHead += drop;
    FFirstSeq = AOldestSequence;
    // Compact now and then so the front gap stays below the live points.
    if (FHead > 4096 && FHead > FPoints.size() / 2) {
        FPoints.erase(FPoints.begin(), FPoints.begin() + static_cast<std::ptrdiff_t>(FHead));
        FHead = 0;
    }
}

int TChartSeriesData::LowerBound(double AX) const
{
    // The search covers only the live part from the head, so the result is an index usable with
    // At; it is Count() when every point lies below AX.
    const auto first = FPoints.begin() + static_cast<std::ptrdiff_t>(FHead);
    const auto it = std::lower_bound(first, FPoints.end(), AX,
                                     [](const TChartPoint &P, double X) { return P.X < X; });
    return static_cast<int>(it - first);
}

void TVAWChartData::ClearLines()
{
    for (auto &l : Lines)
        l.Clear();
}

void TVAWChartData::Clear()
{
    ClearLines();
    Events.clear();
    Bars = {};
    LimitMinimal = LimitMaximal = 0;
    LimitX0 = LimitX1 = 0;
}

void TVAWChartData::AddEvent(double AX, const QString &AText) { Events.push_back({AX, AText}); }

int TVAWChartData::Update(const TMeasurementHistory &AHistory, const TVAWScale &AScale, int AGroup,
                          double ALimitMinimal, double ALimitMaximal)
{
    const int count = AHistory.ValuesCount();
    // An empty history clears everything except LimitX0 and LimitX1, which keep their last values.
    if (count == 0) {
        ClearLines();
        Events.clear();
        Bars = {};
        LimitMinimal = LimitMaximal = 0;
        return 0;
    }
    const TMeasurementValues &newest = AHistory.At(count - 1);
    for (int s = 0; s < 3; ++s)
        Bars[s] = GetSeriesValue(AGroup, AScale, newest.data, s);

    const uint64_t oldestSeq = AHistory.OldestSequence();
    const double oldestDT = AHistory.At(0).dt;
    for (auto &l : Lines) {
        l.DropBefore(oldestSeq);
        // A line left empty restarts at the oldest held entry and releases the vector's old
        // storage, so the append loop begins reading at history position 0.
        if (l.Count() == 0)
            l.Clear(oldestSeq); // start at the oldest entry held
    }
    // Only the leading run of events is removed: the scan stops at the first event at or after the
    // oldest entry's time.
    const auto firstEvent = std::find_if(Events.begin(), Events.end(),
                                         [oldestDT](const TChartEvent &E) { return E.X >= oldestDT; });
    Events.erase(Events.begin(), firstEvent);

    const bool withTotal = GroupHasTotal(AGroup);
    int added = 0;
    for (int s = 0; s < kLineCount; ++s) {
        if (s == 3 && !withTotal)
            continue;
        TChartSeriesData &line = Lines[s];
        const uint64_t total = AHistory.StoredTotal();
        for (uint64_t seq = line.NextSequence(); seq < total; ++seq) {
            // seq - oldestSeq turns a sequence into a history position: oldest 1000 and seq 1003
            // read At(3). A null-point entry becomes a gap point with Y 0.
            const TMeasurementValues &e = AHistory.At(static_cast<int>(seq - oldestSeq));
            if (e.NullPoint)
                line.Append({e.dt, 0, true});
            else
                line.Append({e.dt, GetSeriesValue(AGroup, AScale, e.data, s), false});
            if (s == 0)
                ++added;
        }
    }

    // Limit lines need two entries to span an X range; with one entry the earlier limits and span
    // stay. A limit not above 0 becomes 0, meaning no line.
    if (count > 1) {
        LimitMinimal = ALimitMinimal > 0 ? ALimitMinimal : 0;
        LimitMaximal = ALimitMaximal > 0 ? ALimitMaximal : 0;
        LimitX0 = oldestDT;
        LimitX1 = newest.dt;
    }
    return added;
}

int TVAWChartData::PageCount() const
{
    const int n = Lines[0].Count();
    // Ceiling division: 5001 points give 3 pages; an empty line still reports one page.
    return std::max(1, (n + kPointsPerPage - 1) / kPointsPerPage);
}

std::pair<int, int> TVAWChartData::PageRange(int APage) const
{
    const int n = Lines[0].Count();
    // The page is clamped to 1..PageCount and both ends to n, so the last page of 5001 points is
    // [5000, 5001) and an empty line gives [0, 0).
    const int page = std::clamp(APage, 1, PageCount());
    const int first = (page - 1) * kPointsPerPage;
    return {std::min(first, n), std::min(first + kPointsPerPage, n)};
}

std::pair<double, double> TVAWChartData::PageXRange(int APage) const
{
    const auto [first, last] = PageRange(APage);
    if (last - first < 1)
        return {0, 0};
    return {Lines[0].At(first).X, Lines[0].At(last - 1).X};
}

// Each shown line is scanned from the first point at or after AX0 through the first point at or
// after AX1, so one point past AX1 counts too. With nothing taken the result stays {HUGE_VAL,
// -HUGE_VAL}.
std::pair<double, double> TVAWChartData::ValueRange(double AX0, double AX1, const TShown &AShown) const
{
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    auto take = [&](double AValue) {
        lo = std::min(lo, AValue);
        hi = std::max(hi, AValue);
    };
    for (int s = 0; s < kLineCount; ++s) {
        if (!AShown.Lines[s])
            continue;
        const TChartSeriesData &line = Lines[s];
        const int first = std::max(0, line.LowerBound(AX0));
        const int last = std::min(line.Count(), line.LowerBound(AX1) + 1);
        for (int i = first; i < last; ++i) {
            const TChartPoint &p = line.At(i);
            if (!p.Gap && std::isfinite(p.Y))
                take(p.Y);
        }
    }
    if (AShown.LimitMaximal && LimitMaximal > 0)
        take(LimitMaximal);
    if (AShown.LimitMinimal && LimitMinimal > 0)
        take(LimitMinimal);
    return {lo, hi};
}
