#pragma once
// The simulated meter's load profiles: ring files of fixed-size records with
// the search by date, the aggregation of measurements into P2..P4 records,
// and the packing of single measurements into P1 stream records.

#include "SimPhysics.h"

#include "meter/DUR207Records.h"

#include <cstdint>
#include <vector>

// One profile file: a ring of records, appended until full, then the
// newest replaces the oldest.
class TSimProfile
{
public:
    TSimProfile(uint16_t AFid, uint32_t ACapacity);

    uint16_t Fid() const { return FFid; }
    uint16_t RecSize() const { return FRecSize; }
    uint32_t Capacity() const { return FCapacity; }
    uint32_t Count() const { return FCount; }
    // Index of the newest record; TDUR207_file_info::kNoRecord when empty.
    uint32_t LastIndex() const { return FCount ? FLast : TDUR207_file_info::kNoRecord; }
    uint32_t OldestIndex() const { return FCount < FCapacity ? 0 : (FLast + 1) % FCapacity; }

    void Append(const void *ARecord);
    void Clear();
    // The record image at a physical index (< Count()).
    const uint8_t *Record(uint32_t AIndex) const { return FData.data() + static_cast<size_t>(AIndex) * FRecSize; }
    uint32_t DateTime(uint32_t AIndex) const;

    TDUR207_file_info FileInfo() const;

    struct TSearchResult
    {
        uint16_t Code = 0; // storage result code
        uint32_t Index = 0;
        uint32_t DateTime = 0;
    };
    // First record at or after APacked in time order; the newest record when
    // every record is older; code 3 (no data) for an empty file.
    TSearchResult Search(uint32_t APacked) const;

private:
    uint16_t FFid;
    uint16_t FRecSize;
    uint32_t FCapacity;
    uint32_t FCount = 0;
    uint32_t FLast = 0;
    std::vector<uint8_t> FData;
};

// Accumulates measurements over one interval of an aggregated profile.
class TSimAggregate
{
public:
    void Reset();
    bool IsEmpty() const { return FWeight <= 0.0; }
    // AWeight: seconds the sample stands for; AAvgTauSec: time constant of
    // the moving current average (the overload duration).
    void Add(const TSimInstant &AM, double AWeight, double AAvgTauSec);
    void AddEvent(TSimEventKind AKind);
    // Greatest quarter-hour mean active power of import / export (P3, P4).
    void NoteQuarter(double AMeanPowerKW);
    double MeanPower() const { return FWeight > 0.0 ? FSum.PmeanT / FWeight : 0.0; }
    double MeanCurrent(int APhase) const { return FWeight > 0.0 ? FSumI[APhase] / FWeight : 0.0; }

    TDUR207_filerec_aggregated Make(uint32_t ADateTime, uint32_t ATicks, const TDUR207_energy &AEnergy,
                                    bool AQuarter) const;

private:
    double FWeight = 0.0;
    TDUR207_metering_agg_msr FSum{}, FMax{}, FMin{};
    double FSumI[3] = {0, 0, 0};
    double FAvgCurrent = 0.0, FMaxAvgCurrent = 0.0;
    double FMaxImport = 0.0, FMaxExport = 0.0;
    TDUR207_metering_agg_cnt FCnt{};
    uint16_t FWarnings = 0;
};

// Packs measurement groups into P1 stream records: a "%" tick item, an
// event item when warnings appeared, then the enabled quantities.
class TSimStreamWriter
{
public:
    // True when the group did not fit and the record so far was closed into
    // AClosed; the group then starts the next record.
    bool Add(TSimWallMs AT, uint32_t ATicks, const TDUR207_measurement_values &AM, uint16_t ANewWarnings,
             const uint16_t AEnabled[3], TDUR207_filerec_mstream &AClosed);
    void Reset() { FCurrent = {}; }

private:
    TDUR207_filerec_mstream FCurrent{};
};
