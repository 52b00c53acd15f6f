#pragma once
// Geometry of the live page's phasor diagram and the sizes its charts and
// table take on resize. Pure functions, so the drawing code only paints.

#include "meter/DUR207Records.h"

#include <QString>

#include <array>
#include <functional>

// Angle in radians, 0..2π, of a phasor at AAngle degrees relative to a base
// that is itself at ABase degrees against U1 (ABase 0 = U1).
double PhasorAngle(double ABase, double AAngle);

struct TPhasor
{
    static constexpr double kMinDrawn = 0.025;   // shorter phasors are not drawn
    static constexpr double kMinLabelled = 0.05; // shorter arrows get no label

    QString Label; // "U1".."U3", "I1".."I3"
    bool IsCurrent = false;
    double Length = 0; // 0..1 of the outer circle
    double Angle = 0;  // radians

    bool Drawn() const { return Length >= kMinDrawn; }
    bool Labelled() const { return Drawn() && Length >= kMinLabelled && !Label.trimmed().isEmpty(); }
    double X() const;
    double Y() const;
};

// U1, U2, U3, I1, I2, I3 of one record: voltages scaled to 0,9 and currents
// to 0,75 of the largest phase value.
std::array<TPhasor, 6> ComputePhasors(const TDUR207_measurement_values &AData);

// Rounding of the chart sizes: to the nearest integer, halves to even.
int RoundHalfEven(double AValue);

// Pen width of the chart lines and arrows for a time chart of AHeight pixels.
int ChartPenWidth(int ATimeChartHeight);
// Width of the limit stripes at the edges of the bar chart's plot area.
int BarStripeWidth(int ABarChartWidth);

// Top table: 0,27 of the page height shared equally by its 5 rows, columns
// by fixed percentages.
struct TVAWTableLayout
{
    static constexpr int kRows = 5;
    static constexpr int kColumns = 11;
    static constexpr std::array<int, kColumns> kColumnPercent = {5, 9, 9, 12, 13, 12, 9, 8, 8, 7, 8};

    int TableHeight = 0;
    int RowHeight = 0;
};
TVAWTableLayout VAWTableLayout(int APageClientHeight);

// Largest font size 2..50 at which the sample text "999 kVArh" is narrower
// than AClientWidth / 11 and its height (ascent less internal leading) is
// below AClientHeight · 0,8 / 5; 2 when none fits. AMeasure gives width and
// height of the sample at a size.
struct TTextExtent
{
    int Width = 0;
    int Height = 0;
};
int FitTableFontSize(int AClientWidth, int AClientHeight, const std::function<TTextExtent(int ASize)> &AMeasure);
