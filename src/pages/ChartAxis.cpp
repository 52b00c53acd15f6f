/*
 * Computes chart axes from plain numbers. ChartNiceStep picks the 1-2-5 step that both range
 * builders use, ChartValueTicks walks a range in those steps, and ChartAxisNumber prints each
 * tick. Time axes work in TDateTime days: kSecond converts the second steps, and month steps are
 * built through QDate.
 */
#include "pages/ChartAxis.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr int kMaxValueTicks = 1000;
constexpr std::size_t kMaxTimeTicks = 500;

TDateTime MonthStartOf(TDateTime AValue)
{
    const TDateTimeParts p = DecodeDateTime(AValue);
    return DateFromQt(QDate(p.year, p.month, 1));
}

TDateTime MonthsLater(TDateTime AMonthStart, int AMonths)
{
    return DateFromQt(DateOfDateTime(AMonthStart).addMonths(AMonths));
}

} // namespace

double ChartNiceStep(double ASpan, int ATicks)
{
    // Example: a span of 7 over 5 ticks gives raw 1.4, mag 1 and f 1.4, so the step is 2.
    const double raw = ASpan / std::max(1, ATicks);
    if (!std::isfinite(raw) || raw <= 0)
        return 1;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    return (f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0) * mag;
}

TChartAxisRange ChartNiceRange(double AMin, double AMax)
{
    if (!std::isfinite(AMin) || !std::isfinite(AMax) || AMin > AMax)
        return {};
    if (AMax - AMin < 1e-12) {
        const double pad = std::abs(AMax) > 1e-12 ? std::abs(AMax) * 0.1 : 1.0;
        AMin -= pad;
        AMax += pad;
    }
    const double step = ChartNiceStep(AMax - AMin, 5);
    // For 3..17 the step is 5 (raw 2.8), giving 0..20. The 1e-9 nudges keep a bound that already
    // sits on a step, apart from rounding noise, from moving a whole step outward.
    return {std::floor(AMin / step + 1e-9) * step, std::ceil(AMax / step - 1e-9) * step, step};
}

TChartAxisRange ChartPaddedRange(double AMin, double AMax)
{
    if (!std::isfinite(AMin) || !std::isfinite(AMax) || AMin > AMax) {
        AMin = 0;
        AMax = 1;
    }
    if (AMax - AMin < 1e-9) {
        const double pad = std::max(1e-3, std::fabs(AMax) * 0.05);
        AMin -= pad;
        AMax += pad;
    }
    const double pad = (AMax - AMin) * 0.05;
    // Example: 0..10 becomes -0.5..10.5 with step 2, since 11 / 6 = 1.83.
    TChartAxisRange r{AMin - pad, AMax + pad, 0};
    r.Step = ChartNiceStep(r.Max - r.Min, 6);
    return r;
}

std::vector<double> ChartValueTicks(const TChartAxisRange &ARange)
{
    std::vector<double> ticks;
    if (!(ARange.Step > 0) || !(ARange.Max >= ARange.Min) || !std::isfinite(ARange.Max - ARange.Min))
        return ticks;
    // This is the index of the first step at or above Min. For -0.5..10.5 with step 2 it is 0,
    // giving ticks 0, 2, ... 10.
    const double first = std::ceil(ARange.Min / ARange.Step - 1e-9);
    for (int i = 0; i < kMaxValueTicks; ++i) {
        const double v = (first + i) * ARange.Step;
        if (v > ARange.Max + ARange.Step * 1e-6)
            break;
        ticks.push_back(std::fabs(v) < ARange.Step * 1e-6 ? 0.0 : v);
    }
    return ticks;
}

QString ChartAxisNumber(double AValue, double AStep)
{
    // Step 0.05 needs ceil(1.30) = 2 decimals; step 2 needs 0.
    const int decimals = AStep > 0 ? std::clamp(int(std::ceil(-std::log10(AStep))), 0, 6) : 0;
    QString s = QString::number(AValue, 'f', decimals);
    s.replace(u'.', u',');
    return s;
}

TChartTimeTicks ChartTimeTicks(TDateTime AFrom, TDateTime ATo, double AMinStep)
{
    TChartTimeTicks t;
    if (!std::isfinite(AFrom) || !std::isfinite(ATo) || ATo < AFrom)
        return t;
    if (AMinStep > 20.0) {
        // Month steps replace day steps. AMinStep of 45 days gives a tick every 2 months from the
        // first of AFrom's month, and ticks before AFrom are skipped.
        t.Months = std::max(1, int(std::ceil(AMinStep / 31.0)));
        const TDateTime start = MonthStartOf(AFrom);
        for (int i = 0; t.Ticks.size() < kMaxTimeTicks; ++i) {
            const TDateTime tick = MonthsLater(start, i * t.Months);
            if (tick > ATo + 1e-9)
                break;
            if (tick >= AFrom - 1e-9)
                t.Ticks.push_back(tick);
        }
        return t;
    }
    t.Step = kChartTimeSteps[std::size(kChartTimeSteps) - 1] * kSecond;
    for (double s : kChartTimeSteps)
        if (s * kSecond >= AMinStep - 1e-12) {
            t.Step = s * kSecond;
            break;
        }
    const TDateTime day = DateFromQt(DateOfDateTime(AFrom));
    // Ticks fall on whole steps counted from midnight, not from AFrom. With 900 s steps and AFrom
    // at 10:07, 607 minutes / 15 = 40.47 rounds up to 41, so the first tick is 10:15.
    const double first = std::ceil((AFrom - day) / t.Step - 1e-6);
    for (std::size_t i = 0; i < kMaxTimeTicks; ++i) {
        const TDateTime tick = day + (first + double(i)) * t.Step;
        if (tick > ATo + std::max(1e-9, t.Step * 1e-6))
            break;
        t.Ticks.push_back(tick);
    }
    return t;
}
