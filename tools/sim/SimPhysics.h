#pragma once
// What the simulated meter measures at a given moment. Every quantity is a
// pure function of the seed, the meter's wall-clock time and its settings,
// so the generated history, the live values and a rerun with the same seed
// agree. Events (sags, losses, over-voltages, overloads) come from a
// deterministic schedule of a few per day.

#include <array>
#include <cstdint>
#include <vector>

// Meter wall-clock time: milliseconds since 2000-01-01 00:00:00 of the
// meter's own local time (no time zones, no daylight saving).
using TSimWallMs = int64_t;

enum TSimEventKind : uint8_t {
    sekSag = 0,  // voltage below the sag threshold
    sekLoss,     // voltage below the loss threshold
    sekOverU,    // voltage above the over-voltage threshold
    sekOverI,    // current above the over-current threshold
    sekTHDU,     // voltage THD above its threshold
    sekTHDI,     // current THD above its threshold
};
constexpr int kSimEventKindCount = 6;

struct TSimEvent
{
    TSimEventKind Kind;
    int Phase;        // 0..2 (0 for the THD events, which are not per phase)
    TSimWallMs Start;
    int DurationMs;
};

// Settings that shape the measurement (from the factory and user blocks).
struct TSimPhysicsSettings
{
    uint64_t Seed = 1;
    double NominalVoltage = 230.0;   // phase voltage, V (57.7 for the 57 V class)
    double NominalCurrent = 5.0;     // A, secondary
    double VTR = 1.0;
    double CTR = 1.0;
    int SagTh = 90;                  // % of nominal
    int LossTh = 10;
    int OverUTh = 110;
    int OverITh = 120;
    int THDUTh = 8;                  // %
    int THDITh = 40;
};

// One measurement, primary values (ratios applied), units as the meter
// reports them: kW, kVAr, kVA, V, A, %, degrees, Hz, degrees Celsius.
struct TSimInstant
{
    std::array<double, 3> P{}, Q{}, S{}, PF{}, U{}, I{}, THDU{}, THDI{}, PAngle{};
    double PT = 0, QT = 0, ST = 0, PFT = 0, IN = 0, UAngleB = 120, UAngleC = 240, Freq = 50, Temp = 25;
    uint16_t Warnings = 0;     // status_warnings bits
    uint16_t InfoFlags = 0;    // status_info bits
    // Harmonics 2..32 per phase in % of the fundamental.
    std::array<std::array<double, 31>, 3> HarmU{}, HarmI{};
};

class TSimPhysics
{
public:
    explicit TSimPhysics(const TSimPhysicsSettings &ASettings = {}) : FSettings(ASettings) {}
    void SetSettings(const TSimPhysicsSettings &ASettings) { FSettings = ASettings; }
    const TSimPhysicsSettings &Settings() const { return FSettings; }

    TSimInstant Sample(TSimWallMs AT) const;
    // Events whose start lies in (AFrom, ATo], in time order.
    std::vector<TSimEvent> EventsStarting(TSimWallMs AFrom, TSimWallMs ATo) const;
    // Events in progress at AT.
    std::vector<TSimEvent> ActiveEvents(TSimWallMs AT) const;

    // Uniform noise in [-1, 1] from the seed and a key; the same key always
    // gives the same value.
    static double Noise(uint64_t ASeed, uint64_t AKey);

private:
    std::vector<TSimEvent> EventsOfHour(int64_t AHour) const;
    double Smooth(uint64_t AChannel, TSimWallMs AT, int64_t APeriodMs) const;
    double Load(TSimWallMs AT) const;

    TSimPhysicsSettings FSettings;
};

// Wall-clock helpers for TSimWallMs.
struct TSimCivil
{
    int Year, Month, Day, Hour, Minute, Second, Msec;
};
TSimCivil SimToCivil(TSimWallMs AT);
TSimWallMs SimFromCivil(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0);
// Packed date-time of the meter (0 for times before 2020).
uint32_t SimPackDateTime(TSimWallMs AT);
// Start of the wall-clock day / month containing AT.
TSimWallMs SimDayStart(TSimWallMs AT);
TSimWallMs SimMonthStart(TSimWallMs AT);
TSimWallMs SimNextMonthStart(TSimWallMs AT);
constexpr int64_t kSimMsPerDay = 86400000;
