#pragma once
// The live page's history of measurement records: up to 50000 entries read
// from the meter's measurement ring, kept in time order and used as a ring
// once full. Sample times come from the meter's uptime counter anchored to
// the wall clock, so the history shows the meter's unbroken series although
// the page polls far less often than the meter measures.
//
// Not thread-safe; owned by the page (or rovav-cli) on one thread.

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct TMeasurementValues
{
    TDateTime dt = 0;                     // local time of the sample, ms resolution
    TDUR207_measurement_values data{};    // the record exactly as read
    bool NullPoint = false;               // gap marker: drawn as a break in the lines
};

class TMeasurementHistory
{
public:
    static constexpr int kMaxValues = 50000;
    static constexpr uint32_t kNoStartTicks = 0xFFFFFFFFu;
    // An uptime that falls by more than this is a meter restart.
    static constexpr uint32_t kRestartDropMs = 10000;
    // A new anchor puts the sample this long before the moment of storing,
    // about the age of a record when the page reads it.
    static constexpr double kAnchorLeadMs = 2000;

    explicit TMeasurementHistory(int AMaxValues = kMaxValues);

    void Clear();

    int ValuesCount() const { return static_cast<int>(FValues.size()); }
    int MaxValues() const { return FMaxValues; }
    // The AIndex-th oldest entry; an all-zero entry outside 0..count-1.
    TMeasurementValues GetValues(int AIndex) const;
    // Reference form of GetValues for loops; AIndex must be in range.
    const TMeasurementValues &At(int AIndex) const;
    // dt of the newest entry, 0 when empty.
    TDateTime NewestDT() const;
    TDateTime OldestDT() const;

    // Sequence number of every entry ever stored since Clear: the oldest
    // held entry has OldestSequence(), the newest StoredTotal() - 1. Charts
    // use it to tell which entries they already have even after the ring
    // has overwritten old ones or two entries share a time.
    uint64_t StoredTotal() const { return FStoredTotal; }
    uint64_t OldestSequence() const { return FStoredTotal - FValues.size(); }

    struct TStoreResult
    {
        bool Stored = false;       // false: dropped, as it lies before the newest entry or repeats it
        TDateTime dt = 0;
        bool Restart = false;      // the meter restarted since the previous sample
        uint16_t NewWarnings = 0;  // warnings set now and not in APreviousWarnings
        bool HasEvent() const { return Restart || NewWarnings != 0; }
    };
    // Stores one record read from the meter's ring. APreviousWarnings are
    // the warnings of the previous record; ANow is the moment of storing.
    // Gap entries carry no events: the same record follows as a normal
    // entry at the same time and reports them once.
    TStoreResult StoreValues(const TDUR207_measurement_values &ARecord, bool ANullPoint, uint16_t APreviousWarnings,
                             TDateTime ANow);

    // Heap bytes held by the entries.
    std::size_t MemoryBytes() const { return FValues.capacity() * sizeof(TMeasurementValues); }

    uint32_t FValuesStartTicks = kNoStartTicks;
    TDateTime FValuesStartDT = 0;
    int FValuesLastIndex = 0;
    // system_time_ms of the previous normal entry (the event series' tag).
    uint32_t FEventTag = 0;

private:
    int Physical(int AIndex) const;

    int FMaxValues;
    std::vector<TMeasurementValues> FValues;
    uint64_t FStoredTotal = 0;
    bool FHaveLastTicks = false;
    uint32_t FLastTicks = 0;
};
