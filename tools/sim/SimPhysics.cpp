/*
 * Produces the simulated supply and load as pure functions of a seed and a wall time in
 * milliseconds since 2000-01-01, with no stored state beyond the settings. Noise hashes a seed and
 * a key into a value in [-1, 1). Smooth eases between such values at fixed period boundaries to
 * give continuous wobble on numbered channels. Load builds a daily and weekly demand curve on top
 * of that. EventsOfHour rolls the disturbances of each hour, EventsStarting and ActiveEvents
 * select from them, and Sample combines all of this into one reading of three phases. The calendar
 * helpers at the end convert between wall milliseconds, civil dates and the packed date-time.
 */
#include "SimPhysics.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

// A bit mixer made of one add followed by alternating xor-shift and multiply steps. Nearby inputs,
// such as consecutive period indices, come out as unrelated 64-bit values.
uint64_t SplitMix(uint64_t AX)
{
    AX += 0x9E3779B97F4A7C15ull;
    AX = (AX ^ (AX >> 30)) * 0xBF58476D1CE4E5B9ull;
    AX = (AX ^ (AX >> 27)) * 0x94D049BB133111EBull;
    return AX ^ (AX >> 31);
}

int64_t FloorDiv(int64_t A, int64_t B)
{
    // Rounds toward minus infinity, not toward zero like '/'. For example, FloorDiv(-7, 2): -7/2
    // is -3 with remainder -1, and the signs differ, so the result is -4. This makes times before
    // 2000 fall into the previous day or period.
    return A / B - ((A % B != 0) && ((A < 0) != (B < 0)) ? 1 : 0);
}

// Days since 2000-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int AY, int AM, int AD)
{
    // January and February are counted as months 11 and 12 of the previous year, so the leap day
    // falls at the end of the counting year. The 400-year era has a fixed length of 146097 days.
    AY -= AM <= 2;
    const int64_t era = FloorDiv(AY, 400);
    const int64_t yoe = AY - era * 400;
    const int64_t doy = (153 * (AM + (AM > 2 ? -3 : 9)) + 2) / 5 + AD - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The two subtracted offsets move the origin to 2000-01-01. Tracing (2000,1,1): AY becomes
    // 1999, era is 4, yoe is 399, doy is 306 and doe is 146037. Then 584388 + 146037 - 719468 -
    // 10957 gives 0.
    return era * 146097 + doe - 719468 - 10957;
}

void CivilFromDays(int64_t ADays, int &AY, int &AM, int &AD)
{
    // Inverse of DaysFromCivil: it adds the same two offsets back, splits the day count into era,
    // year of era and day of the March-based year, and then maps that back to a January-based
    // month and year.
    const int64_t z = ADays + 10957 + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    AD = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    AM = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    AY = static_cast<int>(yoe + era * 400 + (AM <= 2));
}

constexpr int64_t kHourMs = 3600000;

struct TEventRule
{
    TSimEventKind Kind;
    double PerHour;
    int MinMs, MaxMs;
    bool PerPhase;
};

// A handful of disturbances a day, as on an ordinary low-voltage supply.
constexpr TEventRule kRules[] = {
    {sekSag, 0.04, 200, 8000, true},     {sekLoss, 0.008, 1000, 60000, true},
    {sekOverU, 0.01, 1000, 30000, true}, {sekOverI, 0.03, 5000, 120000, true},
    {sekTHDU, 0.005, 10000, 300000, false}, {sekTHDI, 0.01, 10000, 300000, false},
};

// Harmonic spectra (relative weights of orders 2..32) of the supply voltage
// and of a mixed, partly electronic load.
double VoltageWeight(int AOrder)
{
    switch (AOrder) {
    case 3: return 0.5;
    case 5: return 0.8;
    case 7: return 0.5;
    case 9: return 0.2;
    case 11: return 0.3;
    case 13: return 0.2;
    default: return AOrder % 2 ? 0.6 / AOrder : 0.04;
    }
}

double CurrentWeight(int AOrder)
{
    switch (AOrder) {
    case 3: return 0.8;
    case 5: return 0.6;
    case 7: return 0.4;
    case 9: return 0.25;
    case 11: return 0.2;
    case 13: return 0.15;
    default: return AOrder % 2 ? 1.0 / AOrder : 0.05;
    }
}

} // namespace

double TSimPhysics::Noise(uint64_t ASeed, uint64_t AKey)
{
    const uint64_t h = SplitMix(ASeed ^ SplitMix(AKey));
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

double TSimPhysics::Smooth(uint64_t AChannel, TSimWallMs AT, int64_t APeriodMs) const
{
    const int64_t k = FloorDiv(AT, APeriodMs);
    const double f = static_cast<double>(AT - k * APeriodMs) / static_cast<double>(APeriodMs);
    const uint64_t base = AChannel << 44;
    const double a = Noise(FSettings.Seed, base ^ static_cast<uint64_t>(k));
    const double b = Noise(FSettings.Seed, base ^ static_cast<uint64_t>(k + 1));
    const double w = (1.0 - std::cos(f * std::numbers::pi)) / 2.0;
    return a + (b - a) * w;
}

double TSimPhysics::Load(TSimWallMs AT) const
{
    const int64_t day = FloorDiv(AT, kSimMsPerDay);
    const double h = static_cast<double>(AT - day * kSimMsPerDay) / kHourMs;
    // 2000-01-01 was a Saturday.
    const int weekday = static_cast<int>(((day % 7) + 7) % 7); // 0 Sat, 1 Sun
    // Saturdays and Sundays draw 70% of the weekday load.
    const double week = weekday <= 1 ? 0.7 : 1.0;
    // The demand curve is a base of 0.22 plus Gaussian bumps centred near 08:30, 19:00 and 13:00.
    // At 19:00 on a weekday it is about 0.22 + 0.5 + 0.003, roughly 0.72. The result is never
    // below 0.02.
    const double curve = 0.22 + 0.38 * std::exp(-std::pow((h - 8.5) / 2.2, 2.0))
                         + 0.5 * std::exp(-std::pow((h - 19.0) / 2.5, 2.0))
                         + 0.15 * std::exp(-std::pow((h - 13.0) / 3.0, 2.0));
    return std::max(0.02, curve * week * (1.0 + 0.1 * Smooth(7, AT, 600000)));
}

std::vector<TSimEvent> TSimPhysics::EventsOfHour(int64_t AHour) const
{
    std::vector<TSimEvent> out;
    for (const auto &r : kRules) {
        // The hour and the event kind make the key, so each hour rolls each rule once. That allows
        // at most one event of each kind per hour, and PerHour acts as the chance of it occurring.
        const uint64_t key = (static_cast<uint64_t>(AHour) << 8) ^ (0xE0ull + r.Kind);
        const double roll = (Noise(FSettings.Seed, key) + 1.0) / 2.0;
        if (roll >= r.PerHour)
            continue;
        // Separate keys for position, length and phase keep these three draws independent of the
        // occurrence roll.
        const double where = (Noise(FSettings.Seed, key ^ 0x1000000000ull) + 1.0) / 2.0;
        const double len = (Noise(FSettings.Seed, key ^ 0x2000000000ull) + 1.0) / 2.0;
        const double ph = (Noise(FSettings.Seed, key ^ 0x3000000000ull) + 1.0) / 2.0;
        TSimEvent e;
        e.Kind = r.Kind;
        // A draw close to 1 would give phase 3; the min keeps it at 2. Events that affect all
        // phases always carry phase 0.
        e.Phase = r.PerPhase ? std::min(2, static_cast<int>(ph * 3.0)) : 0;
        e.Start = AHour * kHourMs + static_cast<int64_t>(where * (kHourMs - 1));
        e.DurationMs = r.MinMs + static_cast<int>(len * (r.MaxMs - r.MinMs));
        out.push_back(e);
    }
    std::sort(out.begin(), out.end(), [](const TSimEvent &A, const TSimEvent &B) { return A.Start < B.Start; });
    return out;
}

std::vector<TSimEvent> TSimPhysics::EventsStarting(TSimWallMs AFrom, TSimWallMs ATo) const
{
    std::vector<TSimEvent> out;
    if (ATo <= AFrom)
        return out;
    // The window is open at AFrom and closed at ATo. Every hour the window touches is rolled,
    // including the hour that contains ATo, so back-to-back calls neither repeat nor skip an
    // event.
    for (int64_t h = FloorDiv(AFrom, kHourMs); h <= FloorDiv(ATo, kHourMs); ++h)
        for (const auto &e : EventsOfHour(h))
            if (e.Start > AFrom && e.Start <= ATo)
                out.push_back(e);
    return out;
}

std::vector<TSimEvent> TSimPhysics::ActiveEvents(TSimWallMs AT) const
{
    std::vector<TSimEvent> out;
    const int64_t h = FloorDiv(AT, kHourMs);
    // Only the current hour and the one before are scanned. This is enough because the longest
    // rule lasts 300000 ms, so an event from two hours back has always ended.
    for (int64_t k = h - 1; k <= h; ++k)
        for (const auto &e : EventsOfHour(k))
            if (e.Start <= AT && AT < e.Start + e.DurationMs)
                out.push_back(e);
    return out;
}

TSimInstant TSimPhysics::Sample(TSimWallMs AT) const
{
    const auto &s = FSettings;
    TSimInstant m;
    const double un = s.NominalVoltage;
    const double in = s.NominalCurrent;
    const double load = Load(AT);
    constexpr double phaseShare[3] = {1.0, 0.88, 1.1};
    std::array<bool, 3> sag{}, loss{}, overU{}, overI{};
    bool thdu = false, thdi = false;
    for (const auto &e : ActiveEvents(AT)) {
        switch (e.Kind) {
        case sekSag: sag[e.Phase] = true; break;
        case sekLoss: loss[e.Phase] = true; break;
        case sekOverU: overU[e.Phase] = true; break;
        case sekOverI: overI[e.Phase] = true; break;
        case sekTHDU: thdu = true; break;
        case sekTHDI: thdi = true; break;
        }
    }
    std::complex<double> neutral;
    const double deg = std::numbers::pi / 180.0;
    m.UAngleB = 120.0 + 0.2 * Smooth(70, AT, 7000);
    m.UAngleC = 240.0 + 0.2 * Smooth(71, AT, 7000);
    const double uAngle[3] = {0.0, m.UAngleB, m.UAngleC};
    for (int p = 0; p < 3; ++p) {
        // Voltage is nominal with a slow ±1.2% drift over 90 s and a fast ±0.3% ripple over 3 s.
        // Loss, then sag, then overvoltage replace it, in that order of precedence, with a level
        // set relative to the configured thresholds.
        double u = un * (1.0 + 0.012 * Smooth(1 + p, AT, 90000) + 0.003 * Smooth(10 + p, AT, 3000));
        if (loss[p])
            u = un * 0.004 * (1.0 + Smooth(13 + p, AT, 500));
        else if (sag[p])
            u = un * (s.SagTh - 6 + Smooth(16 + p, AT, 1000)) / 100.0;
        else if (overU[p])
            u = un * (s.OverUTh + 3 + Smooth(16 + p, AT, 1000)) / 100.0;
        double i = in * load * phaseShare[p]
                   * (1.0 + 0.05 * Smooth(20 + p, AT, 20000) + 0.01 * Smooth(23 + p, AT, 1000));
        if (overI[p])
            i = in * (s.OverITh + 8 + 2 * Smooth(26 + p, AT, 2000)) / 100.0;
        if (loss[p])
            i = 0.0;
        const double pf = std::clamp(0.935 + 0.035 * Smooth(40 + p, AT, 300000) + 0.01 * Smooth(43 + p, AT, 5000),
                                     0.85, 0.99);
        const double phi = std::acos(pf);
        // The transformer ratios are applied after the event levels, so thresholds act on
        // primary-side values and the readings come out scaled.
        u *= s.VTR;
        i *= s.CTR;
        m.U[p] = u;
        m.I[p] = i;
        // With no current, power factor and angle read 0 and not the drawn value. S divides u·i by
        // 1000, and P and Q split it by the power factor.
        m.PF[p] = i > 0.0 ? pf : 0.0;
        m.PAngle[p] = i > 0.0 ? phi / deg : 0.0;
        m.S[p] = u * i / 1000.0;
        m.P[p] = m.S[p] * pf;
        m.Q[p] = m.S[p] * std::sin(phi);
        // The neutral current is the phasor sum of the phase currents, each rotated by its voltage
        // angle plus its power-factor angle. Balanced phases largely cancel, and phase imbalance
        // shows up as the magnitude read below.
        neutral += std::polar(i, -(uAngle[p] * deg) - phi);
        m.THDU[p] = (thdu ? s.THDUTh + 1.5 : 2.1) + 0.6 * Smooth(30 + p, AT, 60000);
        m.THDI[p] = (thdi ? s.THDITh + 5.0 : 9.0) + 3.0 * Smooth(33 + p, AT, 45000);
        if (i <= 0.0)
            m.THDI[p] = 0.0;
        // Spectra normalised so their root sum of squares is the THD.
        double su = 0.0, si = 0.0;
        std::array<double, 31> wu{}, wi{};
        for (int k = 0; k < 31; ++k) {
            const int order = k + 2;
            // The key changes once per second, per phase and per order, so the spectra stay
            // constant within each second.
            const uint64_t key = (static_cast<uint64_t>(FloorDiv(AT, 1000)) << 12) ^ (p << 6) ^ order;
            wu[k] = VoltageWeight(order) * (1.0 + 0.1 * Noise(s.Seed, key));
            wi[k] = CurrentWeight(order) * (1.0 + 0.1 * Noise(s.Seed, key ^ 0x800));
            su += wu[k] * wu[k];
            si += wi[k] * wi[k];
        }
        for (int k = 0; k < 31; ++k) {
            // Scaling each weight by THD divided by the root sum of squares of all weights makes
            // the 31 components combine back to exactly THDU or THDI.
            m.HarmU[p][k] = m.THDU[p] * wu[k] / std::sqrt(su);
            m.HarmI[p][k] = m.THDI[p] * wi[k] / std::sqrt(si);
        }
        if (loss[p]) {
            // Shifting right by the phase index gives each phase its own bit: phase 0 gets 0x0004,
            // phase 2 gets 0x0001. Only one of loss, sag or overvoltage is flagged for a phase, in
            // the same precedence as the voltage above.
            m.Warnings |= static_cast<uint16_t>(0x0004 >> p);
        } else if (sag[p]) {
            m.Warnings |= static_cast<uint16_t>(0x0020 >> p);
        } else if (overU[p]) {
            m.Warnings |= static_cast<uint16_t>(0x0400 >> p);
        }
        if (overI[p])
            m.Warnings |= static_cast<uint16_t>(0x2000 >> p);
        // Marks a phase whose current is below 0.5% of the scaled nominal current.
        if (i < in * s.CTR * 0.005)
            m.InfoFlags |= static_cast<uint16_t>(0x0400 >> p);
    }
    if (thdu)
        m.Warnings |= 0x0040;
    if (thdi)
        m.Warnings |= 0x4000;
    m.PT = m.P[0] + m.P[1] + m.P[2];
    m.QT = m.Q[0] + m.Q[1] + m.Q[2];
    m.ST = m.S[0] + m.S[1] + m.S[2];
    // Total power factor is 0 when there is no apparent power, which avoids dividing by zero.
    m.PFT = m.ST > 0.0 ? m.PT / m.ST : 0.0;
    m.IN = std::abs(neutral);
    m.Freq = 50.0 + 0.03 * Smooth(60, AT, 30000) + 0.004 * Smooth(61, AT, 1000);
    const int64_t day = FloorDiv(AT, kSimMsPerDay);
    const double h = static_cast<double>(AT - day * kSimMsPerDay) / kHourMs;
    // Temperature follows a daily cosine with its peak at 15:00 and rises with load by up to 4
    // degrees at full load.
    m.Temp = 27.0 + 6.0 * std::cos((h - 15.0) / 24.0 * 2.0 * std::numbers::pi) + 0.4 * Smooth(62, AT, 120000)
             + 4.0 * load;
    return m;
}

TSimCivil SimToCivil(TSimWallMs AT)
{
    TSimCivil c{};
    // Flooring the day keeps the remainder in 0..day length even for negative times, so hours,
    // minutes and seconds never come out negative.
    const int64_t day = FloorDiv(AT, kSimMsPerDay);
    int64_t rest = AT - day * kSimMsPerDay;
    CivilFromDays(day, c.Year, c.Month, c.Day);
    c.Hour = static_cast<int>(rest / kHourMs);
    rest %= kHourMs;
    c.Minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    c.Second = static_cast<int>(rest / 1000);
    c.Msec = static_cast<int>(rest % 1000);
    return c;
}

TSimWallMs SimFromCivil(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond)
{
    return DaysFromCivil(AYear, AMonth, ADay) * kSimMsPerDay + AHour * kHourMs + AMinute * 60000LL + ASecond * 1000LL;
}

uint32_t SimPackDateTime(TSimWallMs AT)
{
    const TSimCivil c = SimToCivil(AT);
    // Six bits of year offset hold only 2020..2083; outside that range the result is 0. Month,
    // day, hour, minute and second take 4, 5, 5, 6 and 6 bits.
    if (c.Year < 2020 || c.Year > 2083)
        return 0;
    return (static_cast<uint32_t>(c.Year - 2020) << 26) | (static_cast<uint32_t>(c.Month) << 22)
           | (static_cast<uint32_t>(c.Day) << 17) | (static_cast<uint32_t>(c.Hour) << 12)
           | (static_cast<uint32_t>(c.Minute) << 6) | static_cast<uint32_t>(c.Second);
}

TSimWallMs SimDayStart(TSimWallMs AT)
{
    return FloorDiv(AT, kSimMsPerDay) * kSimMsPerDay;
}

TSimWallMs SimMonthStart(TSimWallMs AT)
{
    const TSimCivil c = SimToCivil(AT);
    return SimFromCivil(c.Year, c.Month, 1);
}

TSimWallMs SimNextMonthStart(TSimWallMs AT)
{
    const TSimCivil c = SimToCivil(AT);
    // December rolls over to January 1 of the next year.
    return c.Month == 12 ? SimFromCivil(c.Year + 1, 1, 1) : SimFromCivil(c.Year, c.Month + 1, 1);
}
