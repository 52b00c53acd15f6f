#include "pages/MeasurementHistory.h"

#include <algorithm>

TMeasurementHistory::TMeasurementHistory(int AMaxValues) : FMaxValues(std::max(1, AMaxValues)) {}

void TMeasurementHistory::Clear()
{
    FValues.clear();
    FValues.shrink_to_fit();
    FValuesLastIndex = 0;
    FValuesStartTicks = kNoStartTicks;
    FValuesStartDT = 0;
    FEventTag = 0;
    FStoredTotal = 0;
    FHaveLastTicks = false;
    FLastTicks = 0;
}

int TMeasurementHistory::Physical(int AIndex) const
{
    const int count = ValuesCount();
    if (count == FValuesLastIndex + 1)
        return AIndex; // not wrapped yet
    return (AIndex + (FValuesLastIndex + 1) % count) % count;
}

TMeasurementValues TMeasurementHistory::GetValues(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ValuesCount())
        return {};
    return FValues[Physical(AIndex)];
}

const TMeasurementValues &TMeasurementHistory::At(int AIndex) const { return FValues[Physical(AIndex)]; }

TDateTime TMeasurementHistory::NewestDT() const { return FValues.empty() ? 0.0 : FValues[FValuesLastIndex].dt; }

TDateTime TMeasurementHistory::OldestDT() const { return FValues.empty() ? 0.0 : At(0).dt; }

TMeasurementHistory::TStoreResult TMeasurementHistory::StoreValues(const TDUR207_measurement_values &ARecord,
                                                                   bool ANullPoint, uint16_t APreviousWarnings,
                                                                   TDateTime ANow)
{
    TStoreResult r;
    const uint32_t ticks = ARecord.system_time_ms;

    // Re-anchor on the first record and on a meter restart, seen as an
    // uptime that falls by more than kRestartDropMs below the previous
    // record or below the anchor (the counter also wraps that way). A record
    // only a little older than the anchor is no restart: the meter wrote a
    // new record into the slot the reading chain started from, so the chain
    // met its newest record first; the older ones are dropped below instead
    // of moving the time axis.
    const bool restarted = FHaveLastTicks && FLastTicks > ticks && FLastTicks - ticks > kRestartDropMs;
    const bool belowAnchor = FValuesStartTicks != kNoStartTicks && ticks < FValuesStartTicks &&
                             FValuesStartTicks - ticks > kRestartDropMs;
    FHaveLastTicks = true;
    FLastTicks = ticks;
    if (FValuesStartTicks == kNoStartTicks || belowAnchor || restarted) {
        FValuesStartTicks = ticks;
        FValuesStartDT = ANow - kAnchorLeadMs / kMSecsPerDay;
    }
    r.dt = FValuesStartDT + (double(ticks) - double(FValuesStartTicks)) / kMSecsPerDay;
    if (!FValues.empty()) {
        const TMeasurementValues &newest = FValues[FValuesLastIndex];
        if (r.dt < newest.dt)
            return r;
        // The same sample read twice would be a duplicate row in the chart
        // and the recording; only a gap entry shares its record.
        if (!ANullPoint && !newest.NullPoint && r.dt == newest.dt && newest.data.system_time_ms == ticks)
            return r;
    }

    const TMeasurementValues entry{r.dt, ARecord, ANullPoint};
    if (ValuesCount() < FMaxValues) {
        if (FValues.empty())
            FValues.reserve(std::min(FMaxValues, 1024));
        else if (FValues.size() == FValues.capacity())
            FValues.reserve(std::min<std::size_t>(FMaxValues, FValues.capacity() * 2));
        FValues.push_back(entry);
        FValuesLastIndex = ValuesCount() - 1;
    } else {
        FValuesLastIndex = (FValuesLastIndex + 1) % ValuesCount();
        FValues[FValuesLastIndex] = entry;
    }
    ++FStoredTotal;
    r.Stored = true;

    if (!ANullPoint) {
        r.NewWarnings = ARecord.status_warnings & ~APreviousWarnings;
        r.Restart = FEventTag > ticks && FEventTag - ticks > kRestartDropMs;
        FEventTag = ticks;
    }
    return r;
}
