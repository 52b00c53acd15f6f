#pragma once
// The value line of the live time chart: a line of thousands of points
// reduced to pixel columns and painted with a wide pen as one-pixel copies,
// fast enough for a 250 ms tick. The time chart and every small chart that
// should look like it (the overview's sparklines, the printed reports' lines)
// paint through this class. On a PDF writer or printer the line is drawn
// with the pen as given, broken at gaps like on screen.
//
// User-interface thread only; one painter per chart keeps its buffers so a
// repaint allocates nothing.

#include "pages/VAWChartColumns.h"

#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QRect>

#include <vector>

class QPainter;
class TChartSeriesData;

class TChartLinePainter
{
public:
    // Draws points [AFirst, ALast) of ALine into APlot, which shows x from
    // AX0 to AX1 and y from AYMin to AYMax, with AP's pen (colour, width).
    // ALayer, when given, is an opaque image of the plot at ALayerOrigin
    // that the line may be written into directly.
    void Draw(QPainter &AP, const QRect &APlot, double AX0, double AX1, double AYMin, double AYMax,
              const TChartSeriesData &ALine, int AFirst, int ALast, QImage *ALayer = nullptr,
              QPoint ALayerOrigin = {});

private:
    TChartColumns FColumns;
    std::vector<QRect> FColumnRects;
    std::vector<QLineF> FJoinLines;
};
