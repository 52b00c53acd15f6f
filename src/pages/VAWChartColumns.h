#pragma once
// A chart line reduced to what a screen can show of it: per pixel column
// the vertical span its points cover, joined to the neighbouring columns,
// so a page of thousands of points paints as one rectangle per column and
// a one-sample spike still reaches its full height. Points of neighbouring
// columns share the join between them half and half, as a one-pixel line
// from one to the other would; points further apart, or outside the
// visible columns, are joined by a line segment (cut at the visible edge).
// A gap point or a value that is not finite breaks the line.
//
// Plain data, no painting; the time chart keeps one and rebuilds it per
// line and paint, reusing its buffers.

#include <QLineF>

#include <vector>

class TChartSeriesData;

// Linear map from chart values to pixel coordinates.
struct TChartPixelMap
{
    double X0 = 0, Kx = 1, Left = 0;   // x = Left + (X - X0) * Kx
    double Y0 = 0, Ky = 1, Bottom = 0; // y = Bottom - (Y - Y0) * Ky
    double MapX(double AX) const { return Left + (AX - X0) * Kx; }
    double MapY(double AY) const { return Bottom - (AY - Y0) * Ky; }
};

// Pixel rows Top..Bottom (inclusive) of pixel column Column.
struct TChartColumnSpan
{
    int Column = 0;
    int Top = 0;
    int Bottom = 0;
    bool operator==(const TChartColumnSpan &) const = default;
};

class TChartColumns
{
public:
    // Reduces the points [AFirst, ALast) of ALine to the pixel columns
    // AColumnFirst..AColumnLast; whatever lies beyond them is left out.
    void Build(const TChartSeriesData &ALine, int AFirst, int ALast, const TChartPixelMap &AMap, int AColumnFirst,
               int AColumnLast);

    // Spans in the order of the points, at most one per column and run.
    const std::vector<TChartColumnSpan> &Spans() const { return FSpans; }
    // Segments between points that are not in neighbouring visible columns.
    const std::vector<QLineF> &Joins() const { return FJoins; }

private:
    void OpenSpan(int AColumn, double AY);
    void Extend(double AY);
    void AddJoin(QPointF AFrom, QPointF ATo);

    std::vector<TChartColumnSpan> FSpans;
    std::vector<QLineF> FJoins;
    double FLeftEdge = 0;  // visible columns cover x in [FLeftEdge, FRightEdge)
    double FRightEdge = 0;
};
