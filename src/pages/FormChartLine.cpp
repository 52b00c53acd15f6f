#include "pages/FormChartLine.h"

#include "pages/VAWChartData.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Offsets of the one-pixel copies that make up a line AWidth pixels wide: a
// disc, shifted half a pixel right and down for even widths as Qt's own
// wide pens are.
std::vector<QPoint> PenFootprint(int AWidth)
{
    const int lo = -((AWidth - 1) / 2), hi = AWidth / 2;
    const double centre = (lo + hi) / 2.0, radius = (AWidth - 1) / 2.0;
    std::vector<QPoint> offsets;
    for (int dx = lo; dx <= hi; ++dx)
        for (int dy = lo; dy <= hi; ++dy)
            if ((dx - centre) * (dx - centre) + (dy - centre) * (dy - centre) <= radius * radius + 0.25)
                offsets.emplace_back(dx, dy);
    return offsets;
}

// The pen footprint as vertical runs: column offset and the rows it covers.
struct TFootprintColumn
{
    int Dx = 0, DyMin = 0, DyMax = 0;
};

std::vector<TFootprintColumn> FootprintColumns(const std::vector<QPoint> &AFootprint)
{
    std::vector<TFootprintColumn> columns;
    for (const QPoint &o : AFootprint) {
        auto it = std::find_if(columns.begin(), columns.end(), [&](const auto &C) { return C.Dx == o.x(); });
        if (it == columns.end())
            columns.push_back({o.x(), o.y(), o.y()});
        else
            *it = {o.x(), std::min(it->DyMin, o.y()), std::max(it->DyMax, o.y())};
    }
    return columns;
}

// Column spans drawn with the pen footprint straight into an opaque image
// whose top left pixel is AOrigin: a few stores per pixel row, where a fill
// per rectangle costs a call per row.
void WriteSpans(QImage &AImage, QPoint AOrigin, const std::vector<TChartColumnSpan> &ASpans,
                const std::vector<TFootprintColumn> &AFootprint, QRgb AColor)
{
    const int w = AImage.width(), h = AImage.height();
    const qsizetype stride = AImage.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb *bits = reinterpret_cast<QRgb *>(AImage.bits());
    for (const TChartColumnSpan &c : ASpans)
        for (const TFootprintColumn &f : AFootprint) {
            const int x = c.Column + f.Dx - AOrigin.x();
            if (x < 0 || x >= w)
                continue;
            const int y0 = std::max(0, c.Top + f.DyMin - AOrigin.y());
            const int y1 = std::min(h - 1, c.Bottom + f.DyMax - AOrigin.y());
            for (int y = y0; y <= y1; ++y)
                bits[y * stride + x] = AColor;
        }
}

} // namespace

void TChartLinePainter::Draw(QPainter &AP, const QRect &APlot, double AX0, double AX1, double AYMin, double AYMax,
                             const TChartSeriesData &ALine, int AFirst, int ALast, QImage *ALayer,
                             QPoint ALayerOrigin)
{
    if (ALast <= AFirst)
        return;
    const QRectF r = APlot;
    TChartPixelMap map;
    map.X0 = AX0;
    map.Kx = r.width() / (AX1 - AX0);
    map.Left = r.left();
    map.Y0 = AYMin;
    map.Ky = r.height() / (AYMax - AYMin);
    map.Bottom = r.bottom();

    // A wide pen sends a polyline of thousands of points through the
    // stroker (about 30 ms per line here); the same line drawn as a few
    // one-pixel polylines side by side costs well under a millisecond.
    const QPen wide = AP.pen();
    const int width = std::max(1, int(wide.widthF()));
    // A PDF writer or printer takes the line as it is: the pixel shortcuts
    // below would multiply the strokes on a page of 1200 dots per inch.
    const bool vector = AP.paintEngine() && AP.paintEngine()->type() == QPaintEngine::Pdf;
    QPen thin = wide;
    if (!vector) {
        thin.setWidth(1);
        thin.setCosmetic(true);
    }
    const std::vector<QPoint> footprint = vector ? std::vector<QPoint>{QPoint(0, 0)} : PenFootprint(width);

    if (!vector && ALast - AFirst > r.width()) {
        // More points than pixel columns: one rectangle per column covers
        // everything the polyline would, at a fraction of its cost.
        FColumns.Build(ALine, AFirst, ALast, map, APlot.left() - 1, APlot.right() + 1);
        const std::vector<TFootprintColumn> runs = FootprintColumns(footprint);
        if (ALayer && wide.color().alpha() == 255) {
            WriteSpans(*ALayer, ALayerOrigin, FColumns.Spans(), runs, wide.color().rgb());
        } else {
            FColumnRects.clear();
            for (const TChartColumnSpan &c : FColumns.Spans())
                for (const TFootprintColumn &f : runs)
                    FColumnRects.emplace_back(QPoint(c.Column + f.Dx, c.Top + f.DyMin),
                                              QPoint(c.Column + f.Dx, c.Bottom + f.DyMax));
            const QBrush brush = AP.brush();
            AP.setPen(Qt::NoPen);
            AP.setBrush(wide.color());
            AP.drawRects(FColumnRects.data(), int(FColumnRects.size()));
            AP.setBrush(brush);
        }
        if (!FColumns.Joins().empty()) {
            AP.setPen(thin);
            for (const QPoint &o : footprint) {
                FJoinLines.clear();
                for (const QLineF &l : FColumns.Joins())
                    FJoinLines.push_back(l.translated(o));
                AP.drawLines(FJoinLines.data(), int(FJoinLines.size()));
            }
        }
        AP.setPen(wide);
        return;
    }

    // Thick antialiased polylines of thousands of points cost the raster
    // engine far more than the rest of the chart together.
    AP.setRenderHint(QPainter::Antialiasing, vector || width <= 1);
    QPolygonF poly;
    auto flushLine = [&] {
        if (poly.size() > 1) {
            AP.setPen(thin);
            for (const QPoint &o : footprint)
                AP.drawPolyline(poly.translated(o));
            AP.setPen(wide);
        } else if (poly.size() == 1) {
            AP.drawPoint(poly.front());
        }
        poly.clear();
    };
    for (int i = AFirst; i < ALast; ++i) {
        const TChartPoint &p = ALine.At(i);
        if (p.Gap || !std::isfinite(p.Y)) {
            flushLine();
            continue;
        }
        poly << QPointF(map.MapX(p.X), map.MapY(p.Y));
    }
    flushLine();
    AP.setRenderHint(QPainter::Antialiasing, false);
}
