/*
 * Simulates a Modbus power meter whose registers and record files are served from in-memory state,
 * with time advanced by the caller. The constructor builds the configuration, starts the clock at
 * a random uptime and replays history so the ring, profiles and statistics are already full.
 * AdvanceTo drives Tick at each tick boundary, and a pending restart takes priority when it is
 * due. Each sample goes to the live ring, the stream profile and Feed; Feed closes quarter, day
 * and month aggregates into profiles 1–3, integrates energy and records events and extremes.
 * ReadRegisters and WriteRegisters dispatch through the FBlocks table that BuildBlocks fills, and
 * every session is checked against FGeneration first.
 */
#include "SimMeter.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcSimMeter, "rovav.sim.meter", QtWarningMsg)

namespace {

// Quarter-hour length: 15 × 60000 = 900000 ms.
constexpr int64_t kQuarterMs = 15 * 60000;
// Period over which TicksAtWall folds times that fall before the current boot.
constexpr int64_t kPrevBootSpacing = 10 * kSimMsPerDay;
constexpr uint16_t kErrNoCalibration = 0x1000;
constexpr uint32_t kFwImageSize = 131072;
constexpr uint16_t kRestartFirst = 0x8920;
constexpr uint16_t kRestartSecond = 0x5658;
constexpr int kBootMs = 1500;
constexpr int kFwCheckMs = 4000;
// Reported card size; StorageInfo subtracts profile usage from it.
constexpr uint32_t kCardSizeKB = 3858432; // a 4 GB card

// Rounds down toward minus infinity, not toward zero. Example: FloorTo(-1, 900000) =
// (-900000)/900000 × 900000 = -900000, and FloorTo(899999, 900000) = 0.
int64_t FloorTo(int64_t AValue, int64_t AStep)
{
    return (AValue >= 0 ? AValue / AStep : (AValue - AStep + 1) / AStep) * AStep;
}

// Packed struct fields reached by offset (a phase's field follows the
// previous phase's).
template <class T>
void AddU16(T &ARec, size_t AOffset)
{
    // Copies through memcpy rather than a typed pointer, so unaligned offsets inside the record
    // need no aligned access. The counter wraps from 65535 to 0.
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<uint8_t *>(&ARec) + AOffset, 2);
    ++v;
    std::memcpy(reinterpret_cast<uint8_t *>(&ARec) + AOffset, &v, 2);
}

template <class T, class V>
void Put(T &ARec, size_t AOffset, V AValue)
{
    // Writes sizeof(V) bytes, so the type of AValue decides the field width (float or uint32_t at
    // a 4-byte stride).
    std::memcpy(reinterpret_cast<uint8_t *>(&ARec) + AOffset, &AValue, sizeof(V));
}

template <class V, class T>
V Get(const T &ARec, size_t AOffset)
{
    V v;
    std::memcpy(&v, reinterpret_cast<const uint8_t *>(&ARec) + AOffset, sizeof(V));
    return v;
}

bool ValidPacked(uint32_t AV)
{
    // Unpacks the packed date-time: 6 bits of year from bit 26 (added to 2020), month at 22, day
    // at 17, hour at 12, minute at 6 and seconds at 0.
    const uint32_t mo = (AV >> 22) & 0xF, d = (AV >> 17) & 0x1F, h = (AV >> 12) & 0x1F, mi = (AV >> 6) & 0x3F,
                   s = AV & 0x3F;
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59)
        return false;
    // Round-trips the date through the civil conversion. A day that the month lacks, such as
    // February 30, comes back as another day and is rejected.
    const int year = 2020 + static_cast<int>(AV >> 26);
    const TSimCivil c = SimToCivil(SimFromCivil(year, static_cast<int>(mo), static_cast<int>(d)));
    return c.Day == static_cast<int>(d);
}

} // namespace

// One contiguous register range in the map. A block with no Read cannot be read, and a block with
// no Write rejects writes with kExIllegalDataAddress.
struct TSimMeter::TBlock
{
    uint16_t Addr;
    uint16_t Count;
    std::function<std::vector<uint16_t>()> Read; // empty: write-only
    // AOffset: first register written, relative to Addr.
    std::function<uint8_t(uint16_t AOffset, const std::vector<uint16_t> &AValues, TSimSession &ASession)> Write;
};

// Bitwise reflected CRC-32 with polynomial 0xEDB88320. The register starts at all ones and is
// returned without a final inversion, and an empty input gives 0. Restart compares the result with
// the CRC the client supplied.
uint32_t TSimMeter::ImageCRC32(const uint8_t *AData, size_t ASize)
{
    if (ASize == 0)
        return 0;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < ASize; ++i) {
        crc ^= AData[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

int TSimMeter::BaudOfIndex(uint16_t AIndex)
{
    // Index 2 gives 38400. An index of 5 or more gives 0.
    constexpr int bauds[] = {9600, 19200, 38400, 57600, 115200};
    return AIndex < 5 ? bauds[AIndex] : 0;
}

// The firmware image starts filled with 0xFF, and FwRecord overwrites it block by block.
TSimMeter::TSimMeter(const TSimMeterOptions &AOptions) : FOptions(AOptions), FFwImage(kFwImageSize, 0xFF)
{
    FWallAtStart = AOptions.Start;
    const uint64_t seed = AOptions.Seed;

    auto &f = FConfigFactory;
    std::memcpy(f.vendor_name, "SIMULATOR", 9);
    // Example: Voltage 230 and CurrentmA 5000 give "ZUR207-230V5A". The name is cut to 21
    // characters and copied without a terminator.
    const QByteArray product = QStringLiteral("ZUR%1-%2V%3A")
                                   .arg(207)
                                   .arg(AOptions.Voltage)
                                   .arg(QString::number(AOptions.CurrentmA / 1000.0, 'f', 0))
                                   .toLatin1()
                                   .left(21);
    std::memcpy(f.product_name, product.constData(), product.size());
    f.revision_fw = 1240315;
    f.revision_proto = TDUR207_config_factory::kMaxCompatibleProto;
    f.revision_hw = 1200423;
    f.product_spec = 207;
    f.serial_number = AOptions.SerialNumber;
    f.nominal_voltage_V = AOptions.Voltage;
    f.nominal_current_mA = AOptions.CurrentmA;
    f.didtEn = 1;

    auto &u = FConfigUser;
    u.modbus_address = AOptions.Unit;
    u.modbus_baudrate = AOptions.BaudIndex;
    // Only 57 V meters get a voltage ratio (100). CTR is 1 for 25 A, 100 for 1 A and 40 otherwise.
    u.VTR = AOptions.Voltage == 57 ? 100 : 1;
    u.CTR = AOptions.CurrentmA == 25000 ? 1 : (AOptions.CurrentmA == 1000 ? 100 : 40);
    u.meter_constant = 10000;
    u.mode_3p3w = 0;
    u.voltage_sag_Th = 90;
    u.voltage_loss_Th = 10;
    u.voltage_over_Th = 110;
    u.current_over_Th = 120;
    u.overload_duration = 9;
    u.THD_voltage_Th = 8;
    u.THD_current_Th = 40;
    // P power total, voltages and currents of the three phases.
    u.mstream_enabled[0] = 0x0001;
    u.mstream_enabled[1] = 0x003F;
    u.mstream_enabled[2] = 0x0000;
    DUR207SetUtf8Field(u.description, sizeof u.description, QStringLiteral("Simulovaný elektroměr"));
    // Primary three-phase power in kW. Example: 230 V, 5000 mA, CTR 40 gives 3·230·5000/1e6·40 =
    // 138 kW, and 80 % of that rounds to 110.
    const double nominalKW = 3.0 * AOptions.Voltage * (AOptions.Voltage == 57 ? 100 : 1) * AOptions.CurrentmA / 1e6
                             * u.CTR;
    u.max_power_kW = static_cast<uint16_t>(std::clamp(std::round(nominalKW * 0.8), 1.0, 65535.0));

    FPin = AOptions.Pin;
    FFwInfo.bldr_ver = 1;
    for (int i = 0; i < 4; ++i)
        FProfiles[i] = std::make_unique<TSimProfile>(static_cast<uint16_t>(i + 1), AOptions.Capacity[i]);
    // At least one slot is kept, because Tick takes the slot index modulo the ring size.
    FRing.resize(std::max(1, AOptions.RingSize));

    // Physics settings must exist before GenerateHistory samples, and the blocks capture this, so
    // the meter must not be copied or moved.
    UpdatePhysicsSettings();
    BuildBlocks();

    // The meter has been running for a while when the simulator starts.
    const double r = (TSimPhysics::Noise(seed, 0xB007) + 1.0) / 2.0;
    // Uptime is one day plus up to eight days scaled by the seeded noise. It is capped by
    // HistoryDays when that is set and is never below one hour.
    int64_t uptime = kSimMsPerDay + static_cast<int64_t>(r * 8 * kSimMsPerDay);
    if (AOptions.HistoryDays > 0)
        uptime = std::min<int64_t>(uptime, AOptions.HistoryDays * kSimMsPerDay);
    uptime = std::max<int64_t>(uptime, 3600000);
    // Boot lies in the past, so elapsed time 0 is "now". FNextTick is the first tick boundary,
    // counted from boot, at or after elapsed 0.
    FBootElapsed = -uptime;
    FNextTick = FBootElapsed + ((-FBootElapsed + kTickMs - 1) / kTickMs) * kTickMs;

    FEnergyWh = {10000000.0 + 2000000.0 * (TSimPhysics::Noise(seed, 0xE1) + 1.0), 3000000.0, 120000.0, 0, 0, 0};
    FStats.restart_count = static_cast<uint16_t>(4 + 3 * (TSimPhysics::Noise(seed, 0xE2) + 1.0));
    FStats.energy_clear_count = 1;
    FStatsDT.dt_last_restart = SimPackDateTime(FWallAtStart + FBootElapsed);
    // The last energy clear is placed at 10:00 on the day that lies HistoryDays + 200 days before
    // start.
    FStatsDT.dt_last_energy_clear =
        SimPackDateTime(SimDayStart(FWallAtStart - (AOptions.HistoryDays + 200) * kSimMsPerDay) + 10 * 3600000);

    // Must run last, because it feeds through the aggregators, profiles and statistics that were
    // set up above.
    GenerateHistory();
}

TSimMeter::~TSimMeter() = default;

void TSimMeter::UpdatePhysicsSettings()
{
    // Rebuilt from scratch whenever the factory or user configuration changes. For 57 V meters the
    // per-phase nominal is 100/√3 V instead.
    TSimPhysicsSettings s;
    s.Seed = FOptions.Seed;
    s.NominalVoltage = FConfigFactory.nominal_voltage_V == 57 ? 100.0 / std::sqrt(3.0) : FConfigFactory.nominal_voltage_V;
    s.NominalCurrent = FConfigFactory.nominal_current_mA / 1000.0;
    s.VTR = FConfigUser.VTR;
    s.CTR = FConfigUser.CTR;
    s.SagTh = FConfigUser.voltage_sag_Th;
    s.LossTh = FConfigUser.voltage_loss_Th;
    s.OverUTh = FConfigUser.voltage_over_Th;
    s.OverITh = FConfigUser.current_over_Th;
    s.THDUTh = FConfigUser.THD_voltage_Th;
    s.THDITh = FConfigUser.THD_current_Th;
    FPhysics.SetSettings(s);
}

uint32_t TSimMeter::TicksAtWall(TSimWallMs AT) const
{
    // FClockOffset is subtracted, so setting the RTC does not move the tick counter. Example: e =
    // -1 day folds to 9 days within the 10-day spacing.
    int64_t e = AT - FWallAtStart - FClockOffset - FBootElapsed;
    if (e < 0) // an earlier run of the meter
        e = ((e % kPrevBootSpacing) + kPrevBootSpacing) % kPrevBootSpacing;
    return static_cast<uint32_t>(e);
}

void TSimMeter::GenerateHistory()
{
    // Items per stream group: one plus each enabled measurement. groupsPerRecord is how many
    // groups fit in one stream record, never less than 1.
    const int groupItems = 1 + [this] {
        int n = 0;
        for (int mid = 0; mid < TDUR207_measurement_values::kMidCount; ++mid)
            n += DUR207MStreamEnabled(FConfigUser, mid);
        return n;
    }();
    const int64_t groupsPerRecord = std::max(1, TDUR207_filerec_mstream::kItemCount / groupItems);
    // Enough ticks to fill profile 0 once over and the ring. The count is clamped to the ticks
    // that fit between boot and FNextTick.
    int64_t ticks = std::max<int64_t>(FProfiles[0]->Capacity() * groupsPerRecord + 1, FRing.size());
    ticks = std::min<int64_t>(ticks, (FNextTick - FBootElapsed) / kTickMs - 1);
    const int64_t firstHistoryTick = FNextTick - ticks * kTickMs;
    const TSimWallMs minuteEnd = FWallAtStart + firstHistoryTick;
    // Minute-resolution backfill starts at HistoryDays before start, or at the first replayed tick
    // when that is earlier or no history is asked for.
    const TSimWallMs h0 =
        FOptions.HistoryDays > 0 ? std::min(minuteEnd, SimDayStart(FWallAtStart - FOptions.HistoryDays * kSimMsPerDay))
                                 : minuteEnd;
    FQuarterStart = FloorTo(h0, kQuarterMs);
    FDayStart = SimDayStart(h0);
    FMonthStart = SimMonthStart(h0);
    FLastEventScan = h0;
    // Coarse history: one-minute samples, each weighted 60 s. These reach only the aggregates,
    // energy and statistics, never the ring or profile 0.
    for (TSimWallMs t = h0 + 60000; t <= minuteEnd; t += 60000)
        Feed(t, FPhysics.Sample(t), 60.0, TicksAtWall(t), false);
    // Fine history: real ticks at negative elapsed times up to FNextTick. FElapsed returns to 0
    // afterwards, and FNextTick is left for AdvanceTo.
    for (int64_t e = firstHistoryTick; e < FNextTick; e += kTickMs) {
        FElapsed = e;
        Tick();
    }
    FElapsed = 0;
}

void TSimMeter::AdvanceTo(int64_t AElapsedMs)
{
    // After a long stall (a suspended host) the meter does not replay
    // every cycle; it resumes as if it had been switched off meanwhile.
    if (AElapsedMs - FNextTick > kSimMsPerDay)
        FNextTick = AElapsedMs - ((AElapsedMs - FNextTick) % kTickMs);
    while (true) {
        // A restart scheduled at or before the next tick runs first. Restart resets FNextTick, so
        // the loop re-evaluates from the new boot.
        const bool restartDue = FRestartAt >= 0 && FRestartAt <= AElapsedMs && FRestartAt <= FNextTick;
        if (restartDue) {
            FElapsed = FRestartAt;
            Restart();
            continue;
        }
        if (FNextTick > AElapsedMs)
            break;
        FElapsed = FNextTick;
        Tick();
        FNextTick += kTickMs;
    }
    // FElapsed never moves backwards, even when AElapsedMs precedes a processed tick.
    FElapsed = std::max(FElapsed, AElapsedMs);
}

TSimInstant TSimMeter::BenchSample(TSimWallMs AT) const
{
    // On the bench the meter sees secondary values: ratios 1.
    TSimPhysicsSettings s = FPhysics.Settings();
    s.VTR = 1.0;
    s.CTR = 1.0;
    TSimInstant m = TSimPhysics(s).Sample(AT);
    // Steps match the calibration ids. Step 1 applies 0.2 V and 2 mA on the active phase; step 2
    // applies 2 mA at nominal voltage; step 3 is voltage only; steps 4 and 5 apply nominal current
    // at PF 1; step 6 applies nominal current at PF 0.5 (60°).
    const int p = std::clamp(FBenchPhase, 1, 3) - 1;
    const double un = s.NominalVoltage, in = s.NominalCurrent;
    std::array<double, 3> u{un, un, un}, i{0, 0, 0}, pf{1, 1, 1};
    switch (FBenchStep) {
    case 1: u[p] = 0.2; i[p] = 0.002; break;
    case 2: i[p] = 0.002; break;
    case 3: break;
    case 4: i[p] = in; pf[p] = 1.0; break;
    case 5: i[p] = in; pf[p] = 1.0; break;
    case 6: i[p] = in; pf[p] = 0.5; break;
    default: return m;
    }
    m.Warnings = 0;
    m.PT = m.QT = m.ST = 0;
    for (int k = 0; k < 3; ++k) {
        // The noise is seeded by tick index and phase, so repeated reads within one tick give
        // identical values. It is ±0.05 % scaled by Noise.
        const double noise = 1.0 + 0.0005 * TSimPhysics::Noise(s.Seed, static_cast<uint64_t>(AT / kTickMs) * 8 + k);
        m.U[k] = u[k] * noise;
        m.I[k] = i[k] * noise;
        // At 1 mA or less the phase counts as unloaded, so PF and angle are 0 and P and Q are 0.
        m.PF[k] = i[k] > 0.001 ? pf[k] : 0.0;
        m.PAngle[k] = i[k] > 0.001 ? std::acos(pf[k]) * 180.0 / M_PI : 0.0;
        m.S[k] = m.U[k] * m.I[k] / 1000.0;
        m.P[k] = m.S[k] * m.PF[k];
        m.Q[k] = m.S[k] * std::sin(m.PAngle[k] * M_PI / 180.0);
        m.PT += m.P[k];
        m.QT += m.Q[k];
        m.ST += m.S[k];
    }
    m.PFT = m.ST > 0 ? m.PT / m.ST : 0.0;
    // The neutral current shows the active phase only.
    m.IN = m.I[p];
    return m;
}

TDUR207_measurement_values TSimMeter::MakeMeasurement(const TSimInstant &AM, TSimWallMs AT, uint32_t ATicks) const
{
    TDUR207_measurement_values r{};
    // Float k is written at byte offset 4k, so this order must follow the record layout exactly.
    const double f[36] = {AM.PT,      AM.P[0],      AM.P[1],      AM.P[2],    AM.QT,      AM.Q[0],
                          AM.Q[1],    AM.Q[2],      AM.ST,        AM.S[0],    AM.S[1],    AM.S[2],
                          AM.PFT,     AM.PF[0],     AM.PF[1],     AM.PF[2],   AM.U[0],    AM.U[1],
                          AM.U[2],    AM.I[0],      AM.I[1],      AM.I[2],    AM.IN,      AM.THDU[0],
                          AM.THDU[1], AM.THDU[2],   AM.THDI[0],   AM.THDI[1], AM.THDI[2], AM.PAngle[0],
                          AM.PAngle[1], AM.PAngle[2], AM.UAngleB, AM.UAngleC, AM.Freq,    AM.Temp};
    for (int k = 0; k < 36; ++k)
        Put(r, 4 * k, static_cast<float>(f[k]));
    r.status_warnings = AM.Warnings;
    r.status_errors = FErrors;
    r.system_time_ms = ATicks;
    r.rtc_as_uint = SimPackDateTime(AT);
    return r;
}

void TSimMeter::Tick()
{
    const TSimWallMs t = Now();
    // Tick counts come from boot-relative elapsed time, while the timestamp comes from the wall
    // clock including any RTC offset.
    const uint32_t ticks = TicksAt(FElapsed);
    const TSimInstant m = FBench ? BenchSample(t) : FPhysics.Sample(t);
    const TDUR207_measurement_values mv = MakeMeasurement(m, t, ticks);
    // FRingLast points at the newest entry, and Status reports it as mfile_last_index.
    FRingLast = (FRingLast + 1) % FRing.size();
    FRing[FRingLast] = mv;
    FLast = mv;
    FLastInstant = m;
    ++FMeasures;
    TDUR207_filerec_mstream closed{};
    // Only warnings that rose since the previous tick are passed on. Add fills `closed` and
    // returns true when a stream record completes, and that record goes to profile 0.
    if (FStream.Add(t, ticks, mv, static_cast<uint16_t>(m.Warnings & ~FLastWarnings), FConfigUser.mstream_enabled,
                    closed))
        FProfiles[0]->Append(&closed);
    FLastWarnings = m.Warnings;
    // Weight is one tick in seconds, for energy and the aggregates.
    Feed(t, m, kTickMs / 1000.0, ticks, true);
    // A firmware check started by Restart publishes its result on the first tick at or after
    // FFwDoneAt.
    if (FFwDoneAt >= 0 && FElapsed >= FFwDoneAt) {
        FFwDoneAt = -1;
        FFwInfo.status = FFwResult;
    }
}

void TSimMeter::Feed(TSimWallMs AT, const TSimInstant &AM, double AWeightSec, uint32_t ATicks, bool ALive)
{
    (void)ALive;
    // Intervals close before this sample is added, so a sample at 10:15:00 starts the new quarter
    // rather than ending the old one.
    CloseIntervals(AT, ATicks);
    const double tau = DUR207OverloadDurationSec(FConfigUser.overload_duration);
    FAggQuarter.Add(AM, AWeightSec, tau);
    FAggDay.Add(AM, AWeightSec, tau);
    FAggMonth.Add(AM, AWeightSec, tau);
    IntegrateEnergy(AM, AWeightSec);
    // A clock set back, or far forward, restarts the event scan at now.
    if (AT < FLastEventScan || AT - FLastEventScan > 2 * kSimMsPerDay)
        FLastEventScan = AT;
    // Events are skipped on the bench, but the scan point still advances, so they are not replayed
    // later.
    if (!FBench) {
        for (const TSimEvent &e : FPhysics.EventsStarting(FLastEventScan, AT)) {
            FAggQuarter.AddEvent(e.Kind);
            FAggDay.AddEvent(e.Kind);
            FAggMonth.AddEvent(e.Kind);
            NoteEvent(e.Kind, e.Phase, e.Start);
        }
    }
    FLastEventScan = AT;
    NoteExtremes(AM, AT);
}

void TSimMeter::CloseIntervals(TSimWallMs AT, uint32_t ATicks)
{
    // The energy snapshot is taken before this sample's energy is integrated. Closed records
    // therefore carry the totals at the interval boundary.
    const TDUR207_energy energy = Energy();
    const TSimWallMs quarter = FloorTo(AT, kQuarterMs);
    // Example: AT 10:15:00 with FQuarterStart 10:00 closes a record stamped 10:00 into profile 1.
    // Empty intervals are dropped, but the start still advances.
    if (quarter != FQuarterStart) {
        if (!FAggQuarter.IsEmpty()) {
            const TDUR207_filerec_aggregated r = FAggQuarter.Make(SimPackDateTime(FQuarterStart), ATicks, energy, true);
            FProfiles[1]->Append(&r);
            FAggDay.NoteQuarter(FAggQuarter.MeanPower());
            FAggMonth.NoteQuarter(FAggQuarter.MeanPower());
            static constexpr size_t maxAvg = offsetof(TDUR207_statistics, max_avg_IrmsA);
            static constexpr size_t maxAvgDt = offsetof(TDUR207_statistics_dt, dt_last_max_avg_IrmsA);
            for (int p = 0; p < 3; ++p) {
                const float v = static_cast<float>(FAggQuarter.MeanCurrent(p));
                // A zero date means no maximum has been recorded, so the first quarter is always
                // accepted.
                if (Get<uint32_t>(FStatsDT, maxAvgDt + 4 * p) == 0 || v > Get<float>(FStats, maxAvg + 4 * p)) {
                    Put(FStats, maxAvg + 4 * p, v);
                    Put(FStatsDT, maxAvgDt + 4 * p, SimPackDateTime(FQuarterStart));
                }
            }
        }
        FAggQuarter.Reset();
        FQuarterStart = quarter;
    }
    const TSimWallMs day = SimDayStart(AT);
    if (day != FDayStart) {
        if (!FAggDay.IsEmpty()) {
            const TDUR207_filerec_aggregated r = FAggDay.Make(SimPackDateTime(FDayStart), ATicks, energy, false);
            FProfiles[2]->Append(&r);
        }
        FAggDay.Reset();
        FDayStart = day;
    }
    const TSimWallMs month = SimMonthStart(AT);
    if (month != FMonthStart) {
        if (!FAggMonth.IsEmpty()) {
            const TDUR207_filerec_aggregated r = FAggMonth.Make(SimPackDateTime(FMonthStart), ATicks, energy, false);
            FProfiles[3]->Append(&r);
        }
        FAggMonth.Reset();
        FMonthStart = month;
    }
}

void TSimMeter::IntegrateEnergy(const TSimInstant &AM, double AWeightSec)
{
    // PT and QT are in kW and kvar. Example: 2.5 kW for 60 s adds 2500 × 60/3600 ≈ 41.67 Wh.
    const double h = AWeightSec / 3600.0;
    const double p = AM.PT * 1000.0 * h, q = AM.QT * 1000.0 * h;
    // Index 0 holds import active energy, with reactive energy split into 1 (positive) and 2
    // (negative). Indexes 3–5 hold the same for export.
    if (p >= 0.0) {
        FEnergyWh[0] += p;
        FEnergyWh[q >= 0.0 ? 1 : 2] += std::abs(q);
    } else {
        FEnergyWh[3] += -p;
        FEnergyWh[q >= 0.0 ? 4 : 5] += std::abs(q);
    }
    // The reference meter on the bench counts the same energy at the
    // calibration page's default constant of 100000 imp./kWh.
    FRefPulses += std::max(p, 0.0) / 1000.0 * 100000.0;
    if (FRefPulses >= 4294967296.0)
        FRefPulses -= 4294967296.0;
}

void TSimMeter::NoteEvent(TSimEventKind AKind, int APhase, TSimWallMs AT)
{
    using S = TDUR207_statistics;
    using D = TDUR207_statistics_dt;
    const uint32_t when = SimPackDateTime(AT);
    switch (AKind) {
    case sekSag:
        // Per-phase counters sit 2 bytes apart and their dates 4 bytes apart, with APhase 0–2. THD
        // events are counted once for all phases.
        AddU16(FStats, offsetof(S, ThU_sag_count_A) + 2 * APhase);
        Put(FStatsDT, offsetof(D, dt_last_sag_A) + 4 * APhase, when);
        break;
    case sekLoss:
        AddU16(FStats, offsetof(S, ThU_loss_count_A) + 2 * APhase);
        Put(FStatsDT, offsetof(D, dt_last_loss_A) + 4 * APhase, when);
        break;
    case sekOverU:
        AddU16(FStats, offsetof(S, ThU_over_count_A) + 2 * APhase);
        Put(FStatsDT, offsetof(D, dt_last_over_VA) + 4 * APhase, when);
        break;
    case sekOverI:
        AddU16(FStats, offsetof(S, ThI_over_count_A) + 2 * APhase);
        Put(FStatsDT, offsetof(D, dt_last_over_IA) + 4 * APhase, when);
        break;
    case sekTHDU:
        AddU16(FStats, offsetof(S, ThU_THD_count));
        Put(FStatsDT, offsetof(D, dt_last_over_THDU), when);
        break;
    case sekTHDI:
        AddU16(FStats, offsetof(S, ThI_THD_count));
        Put(FStatsDT, offsetof(D, dt_last_over_THDI), when);
        break;
    }
}

void TSimMeter::NoteExtremes(const TSimInstant &AM, TSimWallMs AT)
{
    using S = TDUR207_statistics;
    using D = TDUR207_statistics_dt;
    const uint32_t when = SimPackDateTime(AT);
    // A field whose date is zero is unset and takes any value. Otherwise it keeps the larger
    // (AMax) or smaller value and stamps the time.
    auto fold = [&](size_t AValueOff, size_t ADtOff, double AValue, bool AMax) {
        const float v = static_cast<float>(AValue);
        const bool unset = Get<uint32_t>(FStatsDT, ADtOff) == 0;
        const float cur = Get<float>(FStats, AValueOff);
        if (unset || (AMax ? v > cur : v < cur)) {
            Put(FStats, AValueOff, v);
            Put(FStatsDT, ADtOff, when);
        }
    };
    for (int p = 0; p < 3; ++p) {
        fold(offsetof(S, max_IrmsA) + 4 * p, offsetof(D, dt_last_max_IrmsA) + 4 * p, AM.I[p], true);
        fold(offsetof(S, max_UrmsA) + 4 * p, offsetof(D, dt_last_max_UrmsA) + 4 * p, AM.U[p], true);
    }
    fold(offsetof(S, max_Temp), offsetof(D, dt_last_max_Temp), AM.Temp, true);
    fold(offsetof(S, min_Temp), offsetof(D, dt_last_min_Temp), AM.Temp, false);
}

TDUR207_energy TSimMeter::Energy() const
{
    TDUR207_energy e{};
    // Negative totals clamp to 0. Example: 12,345,678.9 Wh splits into 12345 kWh and 678 Wh.
    auto split = [](double AWh, uint32_t &AWhole, uint16_t &ARest) {
        const auto wh = static_cast<uint64_t>(std::max(AWh, 0.0));
        AWhole = static_cast<uint32_t>(wh / 1000);
        ARest = static_cast<uint16_t>(wh % 1000);
    };
    uint32_t w;
    uint16_t r;
    split(FEnergyWh[0], w, r), e.AP_energy_kWh = w, e.AP_energy_Wh = r;
    split(FEnergyWh[1], w, r), e.AP_RP_energy_kVArh = w, e.AP_RP_energy_VArh = r;
    split(FEnergyWh[2], w, r), e.AP_RN_energy_kVArh = w, e.AP_RN_energy_VArh = r;
    split(FEnergyWh[3], w, r), e.AN_energy_kWh = w, e.AN_energy_Wh = r;
    split(FEnergyWh[4], w, r), e.AN_RP_energy_kVArh = w, e.AN_RP_energy_VArh = r;
    split(FEnergyWh[5], w, r), e.AN_RN_energy_kVArh = w, e.AN_RN_energy_VArh = r;
    return e;
}

TDUR207_status TSimMeter::Status() const
{
    TDUR207_status s{};
    s.system_time_ms = TicksAt(FElapsed);
    // Days since boot, using the same boot-relative ticks as system_time_ms.
    s.system_days = static_cast<uint16_t>(s.system_time_ms / kSimMsPerDay);
    s.rtc_as_uint = SimPackDateTime(Now());
    s.status_info = FLastInstant.InfoFlags;
    s.status_warnings = FLast.status_warnings;
    s.status_errors = FErrors;
    s.mfile_last_index = static_cast<uint16_t>(FRingLast);
    s.mfile_rec_count = static_cast<uint16_t>(FRing.size());
    // The 16-bit register wraps after 65535 measurements.
    s.measures_count = static_cast<uint16_t>(FMeasures);
    s.ref_meter_counter = static_cast<uint32_t>(FRefPulses);
    return s;
}

TDUR207_storage_info TSimMeter::StorageInfo() const
{
    TDUR207_storage_info si{};
    si.storage_status = 0;
    si.storage_size_kB = kCardSizeKB;
    uint64_t used = 0;
    for (const auto &p : FProfiles)
        used += 6 + static_cast<uint64_t>(p->Count()) * (p->RecSize() + 4);
    si.storage_free_kB = static_cast<uint32_t>(kCardSizeKB - 1024 - used / 1024);
    si.files_count = TDUR207_storage_info::kFileCount;
    for (int i = 0; i < 4; ++i)
        si.files[i] = FProfiles[i]->FileInfo();
    return si;
}

// ---------------------------------------------------------------------------
// Register map

namespace {

template <class T>
std::vector<uint16_t> Regs(const T &ARec)
{
    // Yields the record's whole register image, and block Read results are indexed by register
    // offset into it.
    return DUR207RecordToRegisters(ARec);
}

// Merges a partial write into the current registers of a record block.
template <class T>
T Merge(const T &ACurrent, uint16_t AOffset, const std::vector<uint16_t> &AValues)
{
    // The caller must keep AOffset + AValues.size() within the record. WriteRegisters checks this
    // against the block size before any Write runs.
    std::vector<uint16_t> regs = DUR207RecordToRegisters(ACurrent);
    std::copy(AValues.begin(), AValues.end(), regs.begin() + AOffset);
    return DUR207RecordFromRegisters<T>(regs);
}

} // namespace

void TSimMeter::SyncSession(TSimSession &ASession) const
{
    // Grants die with a restart of the meter.
    if (ASession.Generation != FGeneration) {
        // Clears every grant and the armed restart, so after a restart the PIN or access code must
        // be sent again.
        ASession = TSimSession();
        ASession.Generation = FGeneration;
    }
}

void TSimMeter::BuildBlocks()
{
    using F = TDUR207_config_factory;
    using U = TDUR207_config_user;
    // Factory configuration can be read freely. Writes need the factory grant, which WriteFactory
    // checks.
    FBlocks.push_back({F::kAddr, F::kRegCount, [this] { return Regs(FConfigFactory); },
                       [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &ASession) {
                           return WriteFactory(Merge(FConfigFactory, AOff, AV), ASession);
                       }});
    // PIN: 2 registers check it, 4 registers change it.
    FBlocks.push_back({240, 4, {}, [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &ASession) {
                           // The PIN is sent low word first. A wrong PIN also withdraws an earlier
                           // grant for this session.
                           if (AOff != 0 || (AV.size() != 2 && AV.size() != 4))
                               return kExIllegalDataAddress;
                           const uint32_t pin = AV[0] | (static_cast<uint32_t>(AV[1]) << 16);
                           if (pin != FPin) {
                               ASession.PinGranted = false;
                               return kExIllegalDataValue;
                           }
                           if (AV.size() == 4)
                               FPin = AV[2] | (static_cast<uint32_t>(AV[3]) << 16);
                           ASession.PinGranted = true;
                           return uint8_t(0);
                       }});
    // Address by serial number: serial low, high, new unit id.
    FBlocks.push_back({244, 3, {}, [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &) {
                           if (AOff != 0 || AV.size() != 3)
                               return kExIllegalDataAddress;
                           const uint32_t serial = AV[0] | (static_cast<uint32_t>(AV[1]) << 16);
                           if (serial != FConfigFactory.serial_number || AV[2] < 1 || AV[2] > 247)
                               return kExIllegalDataValue;
                           FConfigUser.modbus_address = AV[2];
                           return uint8_t(0);
                       }});
    FBlocks.push_back({255, 1, {}, [this](uint16_t, const std::vector<uint16_t> &AV, TSimSession &ASession) {
                           if (!ASession.PinGranted)
                               return kExIllegalDataValue;
                           return ClearCode(AV[0]);
                       }});
    // User configuration: a partial write is merged with the current values, and the whole record
    // is then checked by WriteUser.
    FBlocks.push_back({U::kAddr, U::kRegCount, [this] { return Regs(FConfigUser); },
                       [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &ASession) {
                           if (!ASession.PinGranted)
                               return kExIllegalDataValue;
                           return WriteUser(Merge(FConfigUser, AOff, AV));
                       }});
    FBlocks.push_back({TDUR207_RTC::kAddr, TDUR207_RTC::kRegCount,
                       [this] {
                           const TSimCivil c = SimToCivil(Now());
                           const TDUR207_RTC rtc{static_cast<uint16_t>(c.Year),   static_cast<uint16_t>(c.Month),
                                                 static_cast<uint16_t>(c.Day),    static_cast<uint16_t>(c.Hour),
                                                 static_cast<uint16_t>(c.Minute), static_cast<uint16_t>(c.Second)};
                           return Regs(rtc);
                       },
                       [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &ASession) {
                           if (!ASession.PinGranted)
                               return kExIllegalDataValue;
                           const TSimCivil c = SimToCivil(Now());
                           const TDUR207_RTC now{static_cast<uint16_t>(c.Year),   static_cast<uint16_t>(c.Month),
                                                 static_cast<uint16_t>(c.Day),    static_cast<uint16_t>(c.Hour),
                                                 static_cast<uint16_t>(c.Minute), static_cast<uint16_t>(c.Second)};
                           return WriteRtc(Merge(now, AOff, AV));
                       }});
    // Read-only blocks generate their content on each read, so a read always reflects the latest
    // tick.
    FBlocks.push_back({TDUR207_measurement_values::kAddr, TDUR207_measurement_values::kRegCount,
                       [this] { return Regs(FLast); }, {}});
    FBlocks.push_back({TDUR207_status::kAddr, TDUR207_status::kRegCount, [this] { return Regs(Status()); }, {}});
    FBlocks.push_back({TDUR207_energy::kAddr, TDUR207_energy::kRegCount, [this] { return Regs(Energy()); }, {}});
    FBlocks.push_back({TDUR207_statistics::kAddr, TDUR207_statistics::kRegCount, [this] { return Regs(FStats); }, {}});
    FBlocks.push_back(
        {TDUR207_statistics_dt::kAddr, TDUR207_statistics_dt::kRegCount, [this] { return Regs(FStatsDT); }, {}});
    FBlocks.push_back(
        {TDUR207_statistics_MB::kAddr, TDUR207_statistics_MB::kRegCount, [this] { return Regs(FStatsMB); }, {}});
    FBlocks.push_back(
        {TDUR207_storage_info::kAddr, TDUR207_storage_info::kRegCount, [this] { return Regs(StorageInfo()); }, {}});
    // A search takes at least kWriteRegCount registers starting at the block base. The outcome is
    // read back from the same block.
    FBlocks.push_back({TDUR207_filerec_search_info::kAddr, TDUR207_filerec_search_info::kRegCount,
                       [this] { return Regs(FSearch); },
                       [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &) {
                           if (AOff != 0 || AV.size() < TDUR207_filerec_search_info::kWriteRegCount)
                               return kExIllegalDataAddress;
                           return Search(AV);
                       }});
    FBlocks.push_back({TDUR207_DFT_HR_I::kAddr, TDUR207_DFT_HR_I::kRegCount,
                       [this] {
                           TDUR207_DFT_HR_I r{};
                           for (int p = 0; p < 3; ++p) {
                               // Currents below 1 mA (scaled by CTR) report zero harmonics and
                               // 10000 in slot 31. Harmonic percentages are stored ×100.
                               const bool small = FLastInstant.I[p] < 0.001 * FPhysics.Settings().CTR;
                               for (int k = 0; k < 31; ++k)
                                   r.HR.phase[p][k] = small ? 0 : static_cast<uint16_t>(std::lround(FLastInstant.HarmI[p][k] * 100));
                               r.HR.phase[p][31] = small ? 10000 : static_cast<uint16_t>(std::lround(FLastInstant.THDI[p] * 100));
                           }
                           return Regs(r);
                       },
                       {}});
    FBlocks.push_back({TDUR207_DFT_HR_U::kAddr, TDUR207_DFT_HR_U::kRegCount,
                       [this] {
                           TDUR207_DFT_HR_U r{};
                           const double unom = FPhysics.Settings().NominalVoltage * FPhysics.Settings().VTR;
                           for (int p = 0; p < 3; ++p) {
                               // Voltages below 5 % of primary nominal are treated as absent.
                               const bool small = FLastInstant.U[p] < 0.05 * unom;
                               for (int k = 0; k < 31; ++k)
                                   r.HR.phase[p][k] = small ? 0 : static_cast<uint16_t>(std::lround(FLastInstant.HarmU[p][k] * 100));
                               r.HR.phase[p][31] = small ? 10000 : static_cast<uint16_t>(std::lround(FLastInstant.THDU[p] * 100));
                               const double ti = FLastInstant.THDI[p] / 100.0, tu = FLastInstant.THDU[p] / 100.0;
                               // The fundamental is the RMS divided by √(1 + THD²). Example: 230 V
                               // at 5 % THD gives 230/√1.0025 ≈ 229.71 V.
                               r.FUND[p].I = static_cast<float>(FLastInstant.I[p] / std::sqrt(1.0 + ti * ti));
                               r.FUND[p].U = static_cast<float>(FLastInstant.U[p] / std::sqrt(1.0 + tu * tu));
                           }
                           return Regs(r);
                       },
                       {}});
    // The echo block stores any in-range write and returns it on read.
    FBlocks.push_back({kEchoAddr, kEchoCount, [this] { return std::vector<uint16_t>(FEcho.begin(), FEcho.end()); },
                       [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &) {
                           std::copy(AV.begin(), AV.end(), FEcho.begin() + AOff);
                           return uint8_t(0);
                       }});
    using C = TDUR207_calibration_parameters;
    FBlocks.push_back({C::kAddr, C::kRegCount, {},
                       [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &ASession) {
                           // Calibration needs the factory grant from the access-code block. Only
                           // complete records are accepted, and the outcome is read from the
                           // result register.
                           if (!ASession.FactoryGranted)
                               return kExIllegalDataAddress;
                           if (AOff != 0 || AV.size() != C::kRegCount)
                               return kExIllegalDataValue;
                           return Calibrate(DUR207RecordFromRegisters<C>(AV));
                       }});
    FBlocks.push_back({C::kResultAddr, 1, [this] { return std::vector<uint16_t>{FCalResult}; }, {}});
    using FI = TDUR207_fw_update_info;
    FBlocks.push_back({FI::kAddr, FI::kRegCount, [this] { return Regs(FFwInfo); },
                       [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &) {
                           // Firmware info writes are merged. Setting status to 1 arms activation
                           // at the next restart.
                           return FwInfo(Merge(FFwInfo, AOff, AV));
                       }});
    using FR = TDUR207_fw_update_rec;
    FBlocks.push_back({FR::kAddr, FR::kRegCount, {},
                       [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &) {
                           if (AOff != 0 || AV.size() != FR::kRegCount)
                               return kExIllegalDataValue;
                           return FwRecord(DUR207RecordFromRegisters<FR>(AV));
                       }});
    // A correct access code grants factory access and enters bench mode at step 0 and phase 1. A
    // session already in bench mode keeps its step and phase.
    FBlocks.push_back({0xFFFD, 2, {}, [this](uint16_t AOff, const std::vector<uint16_t> &AV, TSimSession &ASession) {
                           if (AOff != 0 || AV.size() != 2)
                               return kExIllegalDataAddress;
                           const uint32_t code = AV[0] | (static_cast<uint32_t>(AV[1]) << 16);
                           ASession.FactoryGranted = code == FOptions.AccessCode;
                           if (!ASession.FactoryGranted)
                               return kExIllegalDataValue;
                           if (!FBench) {
                               FBench = true;
                               FBenchStep = 0;
                               FBenchPhase = 1;
                           }
                           return uint8_t(0);
                       }});
    FBlocks.push_back({0xFFFF, 1, {}, [this](uint16_t, const std::vector<uint16_t> &AV, TSimSession &ASession) {
                           // Restart takes two writes in order. The first value arms the session;
                           // any other value disarms it and fails unless it is the second value
                           // following an arm.
                           if (AV[0] == kRestartFirst) {
                               ASession.RestartArmed = true;
                               return uint8_t(0);
                           }
                           const bool armed = ASession.RestartArmed;
                           ASession.RestartArmed = false;
                           if (AV[0] != kRestartSecond || !armed)
                               return kExIllegalDataValue;
                           // The answer leaves before the meter goes down.
                           FRestartAt = FElapsed + 50;
                           return uint8_t(0);
                       }});
}

uint8_t TSimMeter::ReadRegisters(uint8_t AFunction, uint16_t AAddr, uint16_t ACount, std::vector<uint16_t> &AValues,
                                 TSimSession &ASession)
{
    (void)AFunction;
    // Applies before any register check, so the first request after a restart already runs on a
    // fresh session.
    SyncSession(ASession);
    AValues.clear();
    uint32_t addr = AAddr;
    const uint32_t end = static_cast<uint32_t>(AAddr) + ACount;
    while (addr < end) {
        const TBlock *block = nullptr;
        // When blocks overlap, the last matching block in FBlocks wins.
        for (const TBlock &b : FBlocks)
            if (addr >= b.Addr && addr < static_cast<uint32_t>(b.Addr) + b.Count)
                block = &b;
        // A gap or a write-only block anywhere in the range fails the whole read. Values already
        // gathered are not returned as a success.
        if (!block || !block->Read)
            return kExIllegalDataAddress;
        const std::vector<uint16_t> regs = block->Read();
        // A read may span consecutive blocks, and each block contributes only its own registers.
        const uint32_t blockEnd = std::min<uint32_t>(end, block->Addr + block->Count);
        for (uint32_t a = addr; a < blockEnd; ++a)
            AValues.push_back(regs[a - block->Addr]);
        addr = blockEnd;
    }
    return 0;
}

uint8_t TSimMeter::WriteRegisters(uint16_t AAddr, const std::vector<uint16_t> &AValues, TSimSession &ASession,
                                  bool ABroadcast)
{
    (void)ABroadcast;
    SyncSession(ASession);
    // Writes take the first block containing the start address and must end inside that block; a
    // write spanning blocks is rejected.
    for (TBlock &b : FBlocks) {
        if (AAddr < b.Addr || AAddr >= static_cast<uint32_t>(b.Addr) + b.Count)
            continue;
        if (!b.Write || static_cast<uint32_t>(AAddr) + AValues.size() > static_cast<uint32_t>(b.Addr) + b.Count)
            return kExIllegalDataAddress;
        return b.Write(static_cast<uint16_t>(AAddr - b.Addr), AValues, ASession);
    }
    return kExIllegalDataAddress;
}

uint8_t TSimMeter::ReadFileRecord(uint16_t AFile, uint16_t ARecord, uint16_t ALength, QByteArray &AData,
                                  TSimSession &ASession)
{
    SyncSession(ASession);
    // The top 3 bits of the file number select the file.
    const uint16_t fid = AFile >> 13;
    const uint32_t index = DUR207RecNoFromFile(AFile, ARecord);
    if (ARecord >= kDUR207RecordsPerFile)
        return kExIllegalDataAddress;
    if (fid == kDUR207FidMFile) {
        if (index >= FRing.size())
            return kExIllegalDataAddress;
        AData = QByteArray(reinterpret_cast<const char *>(&FRing[index]), sizeof(TDUR207_measurement_values));
    } else if (fid >= kDUR207FidP1 && fid <= kDUR207FidP4) {
        const TSimProfile &p = *FProfiles[fid - 1];
        if (index < p.Count()) {
            AData = QByteArray(reinterpret_cast<const char *>(p.Record(index)), p.RecSize());
        } else {
            // The meter reports a read outside the file in the record's status.
            AData = QByteArray(p.RecSize(), '\0');
            AData[0] = 8;
        }
    } else {
        return kExIllegalDataAddress;
    }
    // The reply length is always 2 × ALength bytes, padded with zeros or cut short.
    AData.resize(2 * ALength, '\0');
    return 0;
}

int TSimMeter::TakeProcessingDelay()
{
    // One-shot: Calibrate sets the delay and the first caller clears it.
    const int d = FProcessingDelay;
    FProcessingDelay = 0;
    return d;
}

void TSimMeter::CountAnswer(bool AException)
{
    ++FStatsMB.tx_packets_count;
    if (AException)
        ++FStatsMB.err_count_result;
}

void TSimMeter::CountLineError(TSimLineCounter ACounter)
{
    switch (ACounter) {
    case slcFragment: ++FStatsMB.err_count_packet_fragment; break;
    case slcLength: ++FStatsMB.err_count_packet_length; break;
    case slcCRC: ++FStatsMB.err_count_packet_crc; break;
    case slcUnsupported: ++FStatsMB.err_count_packet_unsupported; break;
    case slcParity: ++FStatsMB.rx_char_fe_pe_cnt; break;
    case slcCharOverrun: ++FStatsMB.rx_char_overrun_cnt; break;
    case slcBufferOverrun: ++FStatsMB.rx_buff_overrun_cnt; break;
    }
}

// ---------------------------------------------------------------------------
// Commands

uint8_t TSimMeter::WriteFactory(const TDUR207_config_factory &ARec, TSimSession &ASession)
{
    if (!ASession.FactoryGranted)
        return kExIllegalDataAddress;
    // Only 230 V and 57 V meters are accepted. A factory write also recomputes the physics
    // settings.
    if ((ARec.nominal_voltage_V != 230 && ARec.nominal_voltage_V != 57) || ARec.nominal_current_mA == 0)
        return kExIllegalDataValue;
    FConfigFactory = ARec;
    UpdatePhysicsSettings();
    return 0;
}

uint8_t TSimMeter::WriteUser(const TDUR207_config_user &ARec)
{
    const bool lowVoltage = FConfigFactory.nominal_voltage_V == 57;
    // A voltage ratio above 1 and 3p3w mode are allowed only on 57 V meters. Baud index 0–4
    // matches BaudOfIndex.
    const bool ok = ARec.modbus_address >= 1 && ARec.modbus_address <= 247 && ARec.modbus_baudrate <= 4
                    && ARec.VTR >= 1 && ARec.VTR <= 1000 && (lowVoltage || ARec.VTR == 1) && ARec.CTR >= 1
                    && ARec.CTR <= 2000 && ARec.meter_constant >= 500 && ARec.meter_constant <= 50000
                    && ARec.mode_3p3w <= 1 && (lowVoltage || ARec.mode_3p3w == 0) && ARec.voltage_sag_Th <= 99
                    && ARec.voltage_loss_Th <= 99 && ARec.voltage_over_Th <= 200 && ARec.current_over_Th <= 200
                    && ARec.overload_duration <= 9999 && ARec.THD_voltage_Th <= 100 && ARec.THD_current_Th <= 100;
    if (!ok)
        return kExIllegalDataValue;
    const bool baudChanged = ARec.modbus_baudrate != FConfigUser.modbus_baudrate;
    FConfigUser = ARec;
    UpdatePhysicsSettings();
    // Fires after the new configuration is stored, with the new baud rate, and only when the index
    // actually changed.
    if (baudChanged && OnBaudChanged)
        OnBaudChanged(BaudOfIndex(ARec.modbus_baudrate));
    return 0;
}

uint8_t TSimMeter::WriteRtc(const TDUR207_RTC &ARec)
{
    if (ARec.year < 2020 || ARec.year > 2083 || ARec.month < 1 || ARec.month > 12 || ARec.day < 1 || ARec.hour > 23
        || ARec.minute > 59 || ARec.second > 59)
        return kExIllegalDataValue;
    const TSimWallMs t = SimFromCivil(ARec.year, ARec.month, ARec.day, ARec.hour, ARec.minute, ARec.second);
    // Catches days the month lacks, such as April 31, which round-trips to another day.
    if (SimToCivil(t).Day != ARec.day)
        return kExIllegalDataValue;
    // The offset accumulates, so repeated sets stay relative to the current simulated time.
    FClockOffset += t - Now();
    return 0;
}

uint8_t TSimMeter::ClearCode(uint16_t ACode)
{
    // The high nibble must be 0xC, and 0xCFFF clears everything. Otherwise bits 0x0F08 must be
    // zero and at least one of 0x00F7 set. Example: 0xC014 clears energy and profile 1.
    if ((ACode & 0xF000) != 0xC000)
        return kExIllegalDataValue;
    const bool all = ACode == 0xCFFF;
    if (!all && ((ACode & 0x0F08) != 0 || (ACode & 0x00F7) == 0))
        return kExIllegalDataValue;
    if (all || (ACode & 0x0001))
        FStatsMB = {};
    if (all || (ACode & 0x0002)) {
        FStats = {};
        FStatsDT = {};
    }
    if (all || (ACode & 0x0004)) {
        // When bit 2 is also set, the clear count restarts from the just-zeroed statistics, so
        // 0xCFFF leaves it at 1.
        FEnergyWh = {};
        ++FStats.energy_clear_count;
        FStatsDT.dt_last_energy_clear = SimPackDateTime(Now());
    }
    // Bits 0x10, 0x20, 0x40 and 0x80 clear profiles 1–4. Profile 1 also resets the stream builder,
    // so a partial record is not appended later.
    for (int k = 0; k < 4; ++k) {
        if (all || (ACode & (0x0010 << k))) {
            FProfiles[k]->Clear();
            if (k == 0)
                FStream.Reset();
        }
    }
    return 0;
}

uint8_t TSimMeter::Search(const std::vector<uint16_t> &AValues)
{
    FSearch = {};
    FSearch.fid = AValues[0];
    FSearch.search_dt = AValues[1] | (static_cast<uint32_t>(AValues[2]) << 16);
    // A bad file id or date is reported as result code 8 within a normal response.
    if (FSearch.fid < kDUR207FidP1 || FSearch.fid > kDUR207FidP4 || !ValidPacked(FSearch.search_dt)) {
        FSearch.result_code = 8;
        return 0;
    }
    const TSimProfile::TSearchResult r = FProfiles[FSearch.fid - 1]->Search(FSearch.search_dt);
    FSearch.result_code = r.Code;
    if (r.Code == 0) {
        FSearch.result_index = r.Index;
        FSearch.result_dt = r.DateTime;
        FSearch.result_file_no = DUR207FileNo(FSearch.fid, r.Index);
        FSearch.result_rec_no = DUR207FileRecNo(r.Index);
    }
    return 0;
}

uint8_t TSimMeter::Calibrate(const TDUR207_calibration_parameters &AParams)
{
    // Every request, even a rejected one, sets the processing delay: 3000 ms for ids 5 and 6, else
    // 300 ms.
    FProcessingDelay = (AParams.id == 5 || AParams.id == 6) ? 3000 : 300;
    auto result = [this](uint16_t ACode) {
        FCalResult = ACode;
        return uint8_t(0);
    };
    // Outcomes go to FCalResult: 0 means accepted, 1 bad parameters, 2 wrong bench state or
    // measurement. The Modbus answer itself always succeeds.
    if (AParams.id > 7 || AParams.phase > 3)
        return result(1);
    const double un = FPhysics.Settings().NominalVoltage, in = FPhysics.Settings().NominalCurrent;
    switch (AParams.id) {
    // Id 0 starts calibration: it sets the no-calibration error and moves the bench to step 1 on
    // phase 1. Id 7 ends it and clears the error.
    case 0:
        FErrors |= kErrNoCalibration;
        FBenchStep = 1;
        FBenchPhase = 1;
        return result(0);
    case 7:
        FErrors &= static_cast<uint16_t>(~kErrNoCalibration);
        FBenchStep = 0;
        return result(0);
    case 3:
        // The voltage reference must lie within ±20 % of nominal. Example: 230 V nominal accepts
        // 184–276 V, both ends excluded.
        if (!(AParams.ref_value > 0.8 * FConfigFactory.nominal_voltage_V
              && AParams.ref_value < 1.2 * FConfigFactory.nominal_voltage_V))
            return result(1);
        break;
    case 4:
        if (!(AParams.ref_value > 0.0f) || AParams.ref_value > 2.0 * in)
            return result(1);
        break;
    case 5:
    case 6:
        if (AParams.ref_const <= 1000)
            return result(1);
        break;
    default:
        break;
    }
    // Only voltage calibration (id 3) may address all phases at once.
    if (AParams.phase == 0 && AParams.id != 3)
        return result(1);
    // The bench must be applying this step's conditions on this phase.
    const bool allPhases = AParams.id == 3 && AParams.phase == 0;
    // Id 3 ignores the bench phase. Other ids must match both the bench step and the phase.
    if (FBenchStep != AParams.id || (!allPhases && AParams.id != 3 && FBenchPhase != AParams.phase))
        return result(2);
    const TSimInstant m = BenchSample(Now());
    const int p = allPhases ? 0 : AParams.phase - 1;
    bool ok = true;
    // The measurement must lie within 50 % of the reference, checked on all three phases for
    // voltage.
    if (AParams.id == 3)
        for (int k = 0; k < 3; ++k)
            ok = ok && std::abs(m.U[k] - AParams.ref_value) < 0.5 * AParams.ref_value;
    if (AParams.id == 4)
        ok = std::abs(m.I[p] - AParams.ref_value) < 0.5 * AParams.ref_value;
    (void)un;
    if (!ok)
        return result(2);
    // The bench moves on as the operator's automatic next step does.
    if (allPhases || AParams.phase == 3 || (AParams.id == 3 && FBenchPhase == 3)) {
        ++FBenchStep;
        FBenchPhase = 1;
    } else {
        FBenchPhase = AParams.phase + 1;
    }
    return result(0);
}

uint8_t TSimMeter::FwRecord(const TDUR207_fw_update_rec &ARec)
{
    // The block must be full-size and lie wholly inside the image.
    if (ARec.size != TDUR207_fw_update_rec::kBlockSize
        || static_cast<uint32_t>(ARec.index + 1) * TDUR207_fw_update_rec::kBlockSize > kFwImageSize)
        return kExIllegalDataValue;
    uint8_t *dst = FFwImage.data() + static_cast<size_t>(ARec.index) * TDUR207_fw_update_rec::kBlockSize;
    // A verify access compares and leaves the image unchanged.
    if (ARec.access == TDUR207_fw_update_rec::kAccessVerify)
        return std::memcmp(dst, ARec.buf, TDUR207_fw_update_rec::kBlockSize) == 0 ? uint8_t(0) : kExIllegalDataValue;
    std::memcpy(dst, ARec.buf, TDUR207_fw_update_rec::kBlockSize);
    // Any written block resets the status of an earlier update.
    FFwInfo.status = 0;
    return 0;
}

uint8_t TSimMeter::FwInfo(const TDUR207_fw_update_info &ARec)
{
    FFwInfo.size = ARec.size;
    FFwInfo.crc = ARec.crc;
    // Only the size, CRC and activation flag are taken, and other fields of the written record are
    // ignored.
    FFwActivate = ARec.status == 1;
    FFwInfo.status = FFwActivate ? 1 : 0;
    return 0;
}

void TSimMeter::Restart()
{
    FRestartAt = -1;
    // A new boot starts now: ticks count from zero again and the next tick is one period away.
    FBootElapsed = FElapsed;
    FNextTick = FElapsed + kTickMs;
    FBootingUntil = FElapsed + kBootMs;
    // Sessions holding the old generation are reset by SyncSession on their next request.
    ++FGeneration;
    ++FStats.restart_count;
    FStatsDT.dt_last_restart = SimPackDateTime(Now());
    FBench = false;
    FBenchStep = 0;
    FBenchPhase = 1;
    // An armed update reports status 1 for kFwCheckMs. Tick then publishes 5 for a bad size, 2
    // when the image CRC matches and 4 otherwise.
    if (FFwActivate) {
        FFwActivate = false;
        FFwInfo.status = 1;
        FFwDoneAt = FElapsed + kFwCheckMs;
        if (FFwInfo.size == 0 || FFwInfo.size > kFwImageSize)
            FFwResult = 5;
        else
            FFwResult = ImageCRC32(FFwImage.data(), FFwInfo.size) == FFwInfo.crc ? 2 : 4;
    }
    qCDebug(lcSimMeter) << "meter restarted";
}
