/*
 * Pure geometry for the live page: six phasors from one record, plus pen, stripe, table and font
 * sizes for a given window size. PhasorAngle combines a base and a relative angle in degrees,
 * brings the result into one turn and returns radians. ComputePhasors uses it with U1 fixed at
 * angle 0. The size helpers all round with ties to even.
 */
#include "pages/PhasorGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double PhasorAngle(double ABase, double AAngle)
{
    double a = AAngle;
    if (ABase != 0) {
        // Only a nonzero base is added and folded to -180..180; the angle then moves to 0..360, so
        // -30° becomes 330°, about 5.76 rad.
        a = ABase + a;
        if (a > 180)
            a -= 360;
        else if (a < -180)
            a += 360;
    }
    if (a < 0)
        a += 360;
    return a * std::numbers::pi / 180.0;
}

double TPhasor::X() const { return Length * std::cos(Angle); }
double TPhasor::Y() const { return Length * std::sin(Angle); }

std::array<TPhasor, 6> ComputePhasors(const TDUR207_measurement_values &AData)
{
    // Only the three phase values set the scale; IrmsN takes no part.
    const double umax = std::max({AData.UrmsA, AData.UrmsB, AData.UrmsC});
    const double imax = std::max({AData.IrmsA, AData.IrmsB, AData.IrmsC});
    // With umax 230 V, 230 V gives 0.9 and 115 V gives 0.45; a zero maximum gives length 0 instead
    // of dividing by zero.
    auto ulen = [umax](double AU) { return umax > 0 ? AU * 0.9 / umax : 0.0; };
    auto ilen = [imax](double AI) { return imax > 0 ? AI * 0.75 / imax : 0.0; };

    std::array<TPhasor, 6> p;
    p[0] = {QStringLiteral("U1"), false, ulen(AData.UrmsA), 0.0};
    p[1] = {QStringLiteral("U2"), false, ulen(AData.UrmsB), PhasorAngle(0, AData.UAngleB)};
    p[2] = {QStringLiteral("U3"), false, ulen(AData.UrmsC), PhasorAngle(0, AData.UAngleC)};
    // I1 is measured against U1; I2 and I3 against their own phase voltage, so that voltage's
    // angle is the base.
    p[3] = {QStringLiteral("I1"), true, ilen(AData.IrmsA), PhasorAngle(0, AData.PAngleA)};
    p[4] = {QStringLiteral("I2"), true, ilen(AData.IrmsB), PhasorAngle(AData.UAngleB, AData.PAngleB)};
    p[5] = {QStringLiteral("I3"), true, ilen(AData.IrmsC), PhasorAngle(AData.UAngleC, AData.PAngleC)};
    // Length 0 makes Drawn() false, so the phasor is skipped.
    for (auto &ph : p)
        if (!std::isfinite(ph.Length) || !std::isfinite(ph.Angle))
            ph.Length = 0; // a NaN from the meter must not reach the painter
    return p;
}

int RoundHalfEven(double AValue)
{
    // 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(AValue)); // default rounding mode: to nearest, ties to even
}

// A 400 px chart gives 1.6, so 2; a 100 px chart gives 0.4, so 0, raised to 1.
int ChartPenWidth(int ATimeChartHeight) { return std::max(1, RoundHalfEven(ATimeChartHeight * 0.004)); }

int BarStripeWidth(int ABarChartWidth) { return std::max(4, RoundHalfEven(ABarChartWidth * 0.03)); }

TVAWTableLayout VAWTableLayout(int APageClientHeight)
{
    TVAWTableLayout l;
    // Truncates: a page height of 1000 gives a table 270 high with rows of 54.
    l.TableHeight = static_cast<int>(APageClientHeight * 0.27);
    l.RowHeight = l.TableHeight / TVAWTableLayout::kRows;
    return l;
}

int FitTableFontSize(int AClientWidth, int AClientHeight, const std::function<TTextExtent(int ASize)> &AMeasure)
{
    const int maxWidth = AClientWidth / TVAWTableLayout::kColumns;
    const int maxHeight = static_cast<int>(AClientHeight * 0.8 / TVAWTableLayout::kRows);
    // Returns the first size, counting down from 50, where both extents are strictly below the
    // limits; 1100 × 1000 allows widths up to 99 and heights up to 159.
    for (int size = 50; size >= 2; --size) {
        const TTextExtent e = AMeasure(size);
        if (e.Width < maxWidth && e.Height < maxHeight)
            return size;
    }
    return 2;
}
