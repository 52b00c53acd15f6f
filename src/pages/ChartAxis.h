#pragma once
// Axis maths shared by the live time chart and the profile chart: value
// steps of 1, 2 or 5 times a power of ten, the ranges built on them, the
// value ticks and their texts, and the time ticks of a bottom axis (second
// steps up to a week, whole months beyond). The widgets only paint what
// these functions return.
//
// Plain functions without state; callable from any thread.

#include "meter/DUR207DateTime.h"

#include <QString>

#include <vector>

struct TChartAxisRange
{
    double Min = 0, Max = 1, Step = 0.2;
};

// 1, 2 or 5 times a power of ten, so that about ATicks steps cover ASpan.
// A span of 0, negative or not finite gives 1.
double ChartNiceStep(double ASpan, int ATicks);

// AMin..AMax rounded out to whole steps of about a fifth of the span; an
// empty span is widened by a tenth of its value (by 1 around 0) first. A
// range that is not finite or runs backwards gives the default 0..1.
TChartAxisRange ChartNiceRange(double AMin, double AMax);

// AMin..AMax widened by 5 % on both sides, with a step for about six ticks;
// an empty span is widened by 5 % of its value (at least 0.001) first, no
// value at all (AMin > AMax) gives 0..1. The range is not rounded to steps.
TChartAxisRange ChartPaddedRange(double AMin, double AMax);

// The multiples of ARange.Step that lie in ARange (ends included); a value
// within a millionth of a step of 0 is exactly 0. At most 1000 ticks.
std::vector<double> ChartValueTicks(const TChartAxisRange &ARange);

// A tick value as text: as many decimals as the step needs (0..6), decimal
// comma.
QString ChartAxisNumber(double AValue, double AStep);

// Bottom axis steps in seconds, for time spans up to a few weeks.
inline constexpr double kChartTimeSteps[] = {1,    2,    5,    10,    15,    30,    60,    120,   300,    600,
                                             900,  1800, 3600, 7200,  10800, 21600, 43200, 86400, 172800, 604800};

// The ticks of a time axis from AFrom to ATo (days) whose step is at least
// AMinStep days: the smallest second step from kChartTimeSteps (the largest
// when none is enough), counted from the start of AFrom's day; above 20 days
// whole months instead, from the first of a month, every
// ceil(AMinStep / 31) months. At most 500 ticks.
struct TChartTimeTicks
{
    double Step = 0;  // days; 0 for month steps
    int Months = 0;   // month steps; 0 for steps in seconds
    std::vector<TDateTime> Ticks;
};
TChartTimeTicks ChartTimeTicks(TDateTime AFrom, TDateTime ATo, double AMinStep);
