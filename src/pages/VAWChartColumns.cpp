/*
 * Reduces a chart line to what the painter needs: one vertical span per pixel column, plus
 * straight joins. Build walks the points in the given index range and maps them to pixels. Runs of
 * points inside the visible columns merge into spans. A step to the next column splits at the
 * midpoint, and any larger step or a step past the edge becomes a join cut just outside the
 * visible range. FSpans and FJoins are rebuilt on each Build.
 */
#include "pages/VAWChartColumns.h"

#include "pages/VAWChartData.h"

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any screen, but safe to turn into an int.
constexpr double kRowLimit = 1e6;

// Clamping before floor keeps the int conversion in range; 3.7 gives row 3 and -0.5 gives -1.
int Row(double AY) { return static_cast<int>(std::floor(std::clamp(AY, -kRowLimit, kRowLimit))); }

} // namespace

void TChartColumns::OpenSpan(int AColumn, double AY)
{
    const int row = Row(AY);
    FSpans.push_back({AColumn, row, row});
}

void TChartColumns::Extend(double AY)
{
    // Needs an open span; Build calls this only after the previous inside point has opened or
    // extended one.
    TChartColumnSpan &s = FSpans.back();
    const int row = Row(AY);
    s.Top = std::min(s.Top, row);
    s.Bottom = std::max(s.Bottom, row);
}

void TChartColumns::AddJoin(QPointF AFrom, QPointF ATo)
{
    // Cut a column beyond the visible ones, so the painter's clip decides
    // the last pixel and a point hours off screen costs nothing.
    const double lo = FLeftEdge - 1, hi = FRightEdge + 1;
    const double x0 = AFrom.x(), x1 = ATo.x();
    // A join lying wholly beyond one side is dropped.
    if (std::max(x0, x1) < lo || std::min(x0, x1) > hi)
        return;
    // Linear interpolation along the join; it is reached only when the ends differ in x.
    auto at = [&](double AX) { return QPointF(AX, AFrom.y() + (AX - x0) / (x1 - x0) * (ATo.y() - AFrom.y())); };
    const QPointF a = x0 < lo ? at(lo) : x0 > hi ? at(hi) : AFrom;
    const QPointF b = x1 < lo ? at(lo) : x1 > hi ? at(hi) : ATo;
    FJoins.emplace_back(a, b);
}

void TChartColumns::Build(const TChartSeriesData &ALine, int AFirst, int ALast, const TChartPixelMap &AMap,
                          int AColumnFirst, int AColumnLast)
{
    FSpans.clear();
    FJoins.clear();
    FLeftEdge = AColumnFirst;
    // The right edge is exclusive, one past AColumnLast.
    FRightEdge = double(AColumnLast) + 1;
    bool have = false; // the previous point belongs to the same run
    QPointF prev;
    bool prevInside = false;
    int prevColumn = 0;
    // ALast is exclusive, and the range is clamped to the points the line holds.
    for (int i = std::max(0, AFirst); i < std::min(ALast, ALine.Count()); ++i) {
        const TChartPoint &p = ALine.At(i);
        const QPointF pt(AMap.MapX(p.X), AMap.MapY(p.Y));
        // A gap or an unmappable point ends the run, so the next point starts with no join to it.
        if (p.Gap || !std::isfinite(pt.x()) || !std::isfinite(pt.y())) {
            have = false;
            continue;
        }
        const bool inside = pt.x() >= FLeftEdge && pt.x() < FRightEdge;
        const int column = inside ? static_cast<int>(std::floor(pt.x())) : 0;
        const bool neighbours = have && inside && prevInside;
        if (neighbours && column == prevColumn) {
            Extend(pt.y());
        } else if (neighbours && column == prevColumn + 1) {
            // Previous point in column 10 at y 20, this one in column 11 at y 30: column 10
            // reaches 25, column 11 spans 25..30, and the two touch without a join.
            const double mid = (prev.y() + pt.y()) / 2;
            Extend(mid);
            OpenSpan(column, mid);
            Extend(pt.y());
        } else {
            // Columns further apart, or a step to or from outside, are drawn as a line.
            if (have)
                AddJoin(prev, pt);
            if (inside)
                OpenSpan(column, pt.y());
        }
        have = true;
        prev = pt;
        prevInside = inside;
        prevColumn = column;
    }
}
