/*
 * Implements the profile ring files, the per-interval aggregate and the P1 stream packer.
 * TSimProfile keeps fixed-size record images in one byte vector that grows until it holds its
 * capacity, after which each append overwrites the oldest slot. FileInfo and Search read the
 * packed date-time from each record's header. TSimAggregate gathers weighted sums, extremes, event
 * counts and quarter-hour power peaks between Reset and Make. TSimStreamWriter fills a current P1
 * record group by group and hands it back whole when the next group does not fit.
 */
#include "SimProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The P1 fid gets the stream record size and every other fid the aggregated size; capacity is
// raised to at least 1 so the modulo in Append never divides by zero.
TSimProfile::TSimProfile(uint16_t AFid, uint32_t ACapacity)
    : FFid(AFid),
      FRecSize(AFid == kDUR207FidP1 ? sizeof(TDUR207_filerec_mstream) : sizeof(TDUR207_filerec_aggregated)),
      FCapacity(std::max<uint32_t>(1, ACapacity))
{
}

void TSimProfile::Append(const void *ARecord)
{
    // The first record goes to slot 0, later ones to the slot after the newest, wrapping: with
    // capacity 3 the slots run 0, 1, 2, then 0 again, which replaces the oldest.
    const uint32_t index = FCount == 0 ? 0 : (FLast + 1) % FCapacity;
    // The buffer only grows while the ring is not full; afterwards its size stays at capacity
    // times record size.
    if (FCount < FCapacity) {
        ++FCount;
        FData.resize(static_cast<size_t>(FCount) * FRecSize);
    }
    std::memcpy(FData.data() + static_cast<size_t>(index) * FRecSize, ARecord, FRecSize);
    FLast = index;
}

void TSimProfile::Clear()
{
    FCount = 0;
    FLast = 0;
    FData.clear();
}

uint32_t TSimProfile::DateTime(uint32_t AIndex) const
{
    // The header is copied out of the byte image rather than cast in place, so the record bytes
    // need no particular alignment.
    TDUR207_filerec_header h;
    std::memcpy(&h, Record(AIndex), sizeof h);
    return h.datetime;
}

TDUR207_file_info TSimProfile::FileInfo() const
{
    TDUR207_file_info fi{};
    fi.fid = FFid;
    fi.version = 1;
    fi.rec_size = FRecSize;
    fi.rec_count = FCount;
    fi.last_index = LastIndex();
    // With no records the date fields stay zero; dt_rec_0 and dt_rec_n1 are physical slots 0 and
    // Count-1, not the oldest and newest.
    if (FCount) {
        fi.dt_first = DateTime(OldestIndex());
        fi.dt_last = DateTime(FLast);
        fi.dt_rec_0 = DateTime(0);
        fi.dt_rec_n1 = DateTime(FCount - 1);
    }
    return fi;
}

TSimProfile::TSearchResult TSimProfile::Search(uint32_t APacked) const
{
    TSearchResult r;
    if (FCount == 0) {
        r.Code = 3;
        return r;
    }
    // Binary search over the time order; the stamps rise along the ring
    // unless the clock was set back.
    const uint32_t oldest = OldestIndex();
    // lo and hi are positions in time order, mapped to slots by (oldest + pos) % FCount; this
    // matches the ring because oldest is 0 until the ring is full and FCount equals FCapacity
    // afterwards. Full ring of 4 with FLast 1: positions 0..3 map to slots 2, 3, 0, 1.
    uint32_t lo = 0, hi = FCount;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (DateTime((oldest + mid) % FCount) < APacked)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo equal to FCount means every stamp is older than APacked, so the newest record is
    // returned; Code stays 0 on success.
    r.Index = lo < FCount ? (oldest + lo) % FCount : FLast;
    r.DateTime = DateTime(r.Index);
    return r;
}

// ---------------------------------------------------------------------------

void TSimAggregate::Reset()
{
    *this = TSimAggregate();
}

void TSimAggregate::Add(const TSimInstant &AM, double AWeight, double AAvgTauSec)
{
    // Phase averages feed the sums; the extremes use hi and lo, copies of the same values with
    // Urms set to the phase maximum or minimum and Irms to the phase maximum.
    const double u = (AM.U[0] + AM.U[1] + AM.U[2]) / 3.0;
    const double i = (AM.I[0] + AM.I[1] + AM.I[2]) / 3.0;
    const double thdu = (AM.THDU[0] + AM.THDU[1] + AM.THDU[2]) / 3.0;
    const double thdi = (AM.THDI[0] + AM.THDI[1] + AM.THDI[2]) / 3.0;
    const double umax = std::max({AM.U[0], AM.U[1], AM.U[2]});
    const double umin = std::min({AM.U[0], AM.U[1], AM.U[2]});
    const double imax = std::max({AM.I[0], AM.I[1], AM.I[2]});
    const TDUR207_metering_agg_msr s{static_cast<float>(AM.PT),   static_cast<float>(AM.QT),
                                     static_cast<float>(AM.ST),   static_cast<float>(u),
                                     static_cast<float>(i),       static_cast<float>(thdu),
                                     static_cast<float>(thdi),    static_cast<float>(AM.Temp)};
    TDUR207_metering_agg_msr hi = s, lo = s;
    hi.Urms = static_cast<float>(umax);
    hi.Irms = static_cast<float>(imax);
    lo.Urms = static_cast<float>(umin);
    // Moving average of the current over the overload duration; its maximum
    // is what the meter keeps as the interval's load current.
    const double alpha = AAvgTauSec > 0.0 ? 1.0 - std::exp(-AWeight / AAvgTauSec) : 1.0;
    // IsEmpty is tested here before FWeight is increased further down, so the first sample seeds
    // the average and the extremes; moving the FWeight update up would skip the seeding.
    FAvgCurrent = IsEmpty() ? i : FAvgCurrent + (i - FAvgCurrent) * alpha;
    FMaxAvgCurrent = IsEmpty() ? FAvgCurrent : std::max(FMaxAvgCurrent, FAvgCurrent);
    if (IsEmpty()) {
        FMax = hi;
        FMin = lo;
    } else {
        auto fold = [](float &AAcc, float AV, bool AMax) { AAcc = AMax ? std::max(AAcc, AV) : std::min(AAcc, AV); };
        fold(FMax.PmeanT, hi.PmeanT, true), fold(FMax.QmeanT, hi.QmeanT, true), fold(FMax.SAmeanT, hi.SAmeanT, true);
        fold(FMax.Urms, hi.Urms, true), fold(FMax.Irms, hi.Irms, true), fold(FMax.THDU, hi.THDU, true);
        fold(FMax.THDI, hi.THDI, true), fold(FMax.Temp, hi.Temp, true);
        fold(FMin.PmeanT, lo.PmeanT, false), fold(FMin.QmeanT, lo.QmeanT, false);
        fold(FMin.SAmeanT, lo.SAmeanT, false), fold(FMin.Urms, lo.Urms, false);
        fold(FMin.THDU, lo.THDU, false), fold(FMin.THDI, lo.THDI, false), fold(FMin.Temp, lo.Temp, false);
    }
    // FMin.Irms carries the peak of the moving current average, not a minimum current; the min
    // fold above leaves Irms out, so this value is written after every sample.
    FMin.Irms = static_cast<float>(FMaxAvgCurrent);
    // Sums are weighted by seconds, so Make's division by the total weight gives time-weighted
    // means.
    FSum.PmeanT += static_cast<float>(AM.PT * AWeight);
    FSum.QmeanT += static_cast<float>(AM.QT * AWeight);
    FSum.SAmeanT += static_cast<float>(AM.ST * AWeight);
    FSum.Urms += static_cast<float>(u * AWeight);
    FSum.Irms += static_cast<float>(i * AWeight);
    FSum.THDU += static_cast<float>(thdu * AWeight);
    FSum.THDI += static_cast<float>(thdi * AWeight);
    FSum.Temp += static_cast<float>(AM.Temp * AWeight);
    for (int p = 0; p < 3; ++p)
        FSumI[p] += AM.I[p] * AWeight;
    FWeight += AWeight;
    FWarnings |= AM.Warnings;
}

void TSimAggregate::AddEvent(TSimEventKind AKind)
{
    switch (AKind) {
    case sekSag: ++FCnt.voltage_sag; break;
    case sekLoss: ++FCnt.phase_loss; break;
    case sekOverU: ++FCnt.overvoltage; break;
    case sekOverI: ++FCnt.overloadc; break;
    case sekTHDU: ++FCnt.THDU; break;
    case sekTHDI: ++FCnt.THDI; break;
    }
}

void TSimAggregate::NoteQuarter(double AMeanPowerKW)
{
    FMaxImport = std::max(FMaxImport, AMeanPowerKW);
    // Export is negative power and is kept as a positive magnitude; both peaks start at 0, so a
    // direction never seen stays 0.
    FMaxExport = std::max(FMaxExport, -AMeanPowerKW);
}

TDUR207_filerec_aggregated TSimAggregate::Make(uint32_t ADateTime, uint32_t ATicks, const TDUR207_energy &AEnergy,
                                               bool AQuarter) const
{
    TDUR207_filerec_aggregated r{};
    r.header.status = 0;
    r.header.datetime = ADateTime;
    r.system_time_ms = ATicks;
    r.status_warnings = FWarnings;
    r.status_errors = 0;
    r.energy = AEnergy;
    // An empty aggregate divides by 1 instead of 0, which yields zero averages.
    const double w = FWeight > 0.0 ? FWeight : 1.0;
    const double meanP = FSum.PmeanT / w;
    // A quarter record takes its own mean power split by sign (mean -3.2 kW gives import 0 and
    // export 3.2); longer intervals use the peaks collected by NoteQuarter.
    r.max_APP15m = static_cast<float>(AQuarter ? std::max(meanP, 0.0) : FMaxImport);
    r.max_APN15m = static_cast<float>(AQuarter ? std::max(-meanP, 0.0) : FMaxExport);
    r.avg = {static_cast<float>(FSum.PmeanT / w), static_cast<float>(FSum.QmeanT / w),
             static_cast<float>(FSum.SAmeanT / w), static_cast<float>(FSum.Urms / w),
             static_cast<float>(FSum.Irms / w),   static_cast<float>(FSum.THDU / w),
             static_cast<float>(FSum.THDI / w),   static_cast<float>(FSum.Temp / w)};
    r.max = FMax;
    r.min = FMin;
    r.cnt = FCnt;
    // The seconds counter is the accumulated weight, rounded.
    r.cnt.seconds = static_cast<uint32_t>(std::lround(FWeight));
    return r;
}

// ---------------------------------------------------------------------------

bool TSimStreamWriter::Add(TSimWallMs AT, uint32_t ATicks, const TDUR207_measurement_values &AM,
                           uint16_t ANewWarnings, const uint16_t AEnabled[3], TDUR207_filerec_mstream &AClosed)
{
    // The group is built apart first so its size is known before deciding whether the current
    // record must be closed.
    TDUR207_mstream_item group[TDUR207_filerec_mstream::kItemCount];
    int n = 0;
    auto put = [&](uint8_t AId, const void *AValue) {
        group[n].id = AId;
        std::memcpy(group[n].value, AValue, 4);
        ++n;
    };
    // Each group starts with the tick item, followed by the event item only when new warnings are
    // set.
    put(TDUR207_mstream_item::kIdTicks, &ATicks);
    if (ANewWarnings) {
        const uint32_t events = ANewWarnings;
        put(TDUR207_mstream_item::kIdEvents, &events);
    }
    for (int mid = 0; mid < TDUR207_measurement_values::kMidCount; ++mid) {
        // AEnabled is a bit mask spread over three 16-bit words: mid 20 is bit 4 of word 1.
        if ((AEnabled[mid / 16] >> (mid % 16)) & 1u) {
            const float v = DUR207MeasurementByMid(AM, mid);
            put(static_cast<uint8_t>(mid), &v);
        }
    }
    bool closed = false;
    // An empty record is never closed, so a group always lands in the current record.
    if (FCurrent.count > 0 && FCurrent.count + n > TDUR207_filerec_mstream::kItemCount) {
        AClosed = FCurrent;
        FCurrent = {};
        closed = true;
    }
    // A record's date-time is that of the first group it received.
    if (FCurrent.count == 0)
        FCurrent.header.datetime = SimPackDateTime(AT);
    std::memcpy(&FCurrent.items[FCurrent.count], group, sizeof(TDUR207_mstream_item) * n);
    FCurrent.count = static_cast<uint8_t>(FCurrent.count + n);
    return closed;
}
