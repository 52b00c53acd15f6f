/*
 * Draws a profile chart widget from a TPSChartData given to SetData: title and subtitle, left and
 * time axes, half-transparent stair areas, decimated lines, event marks, archive gap bands, a
 * clickable legend, and foot texts. The visible time window FXFrom..FXTo, the Y range FY and the
 * per-series colours and visibility are shared by painting, hover hints and hit tests. Every one
 * of these recomputes the layout from the current size through ComputeLayout, so what is drawn and
 * what the mouse hits stay aligned. Paint serves the screen (paintEvent), an image (Picture) and
 * any painter (Render), and the wheel zooms the time window until UnZoom resets it.
 */
#include "storage/FormProfileChart.h"

#include "app/FormColor.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One second in TDateTime day units; the narrowest window the wheel may zoom to.
constexpr double kSecond = 1.0 / 86400.0;
// Pixel radius within which PointAt and HintAt accept a line point under the mouse.
constexpr int kClickTolerance = 5;

// The time a stair of an aggregated record covers.
double IntervalOf(uint32_t AFileID)
{
    // Width in days of a stair after the last valid point of an area series: 1 day for profile 3,
    // 30 days for profile 4, 15/1440 ≈ 0.0104 day (15 minutes) by default, and 0 for profile 1,
    // where that final stair has no width, so it is neither filled nor hit.
    switch (AFileID) {
    case 3:
        return 1.0;
    case 4:
        return 30.0;
    case 1:
        return 0;
    default:
        return 15.0 / 1440.0;
    }
}

} // namespace

// The UnZoom button sits in the top-left corner, hidden until the wheel zooms. The hint label
// ignores the mouse, so it never catches the moves that position it. Mouse tracking lets
// mouseMoveEvent run with no button held.
TProfileChart::TProfileChart(QWidget *AParent)
    : QWidget(AParent),
      FUnZoom(new QPushButton(QStringLiteral("UnZoom"), this)),
      FHint(new QLabel(this))
{
    setObjectName(QStringLiteral("ChartData"));
    setMouseTracking(true);
    setMinimumSize(320, 200);
    FVisible = PSInitiallyShown();
    for (int s = 0; s < kPSSeriesCount; ++s)
        FColors[s] = ColorFromBGR(PSDefaultColor(static_cast<TPSSeries>(s)));
    FUnZoom->setObjectName(QStringLiteral("BtnUnZoom"));
    FUnZoom->hide();
    FUnZoom->move(4, 4);
    connect(FUnZoom, &QPushButton::clicked, this, &TProfileChart::UnZoom);
    FHint->setObjectName(QStringLiteral("LblHint"));
    FHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    FHint->hide();
}

// Copies the data, rescales Y for it, drops any shown hint, and UnZoom resets the window to the
// data's axis and repaints, so each new data set starts unzoomed.
void TProfileChart::SetData(const TPSChartData &AData, uint32_t AFileID, TPSGroup AGroup)
{
    FData = AData;
    FFileID = AFileID;
    FGroup = AGroup;
    Rescale();
    FHint->clear();
    FHint->hide();
    UnZoom();
}

void TProfileChart::SetSeriesColor(TPSSeries ASeries, const QColor &AColor)
{
    FColors[ASeries] = AColor;
    update();
}

// Hiding or showing a series rescales the left axis, so the range fits only the series still
// shown.
void TProfileChart::SetSeriesVisible(TPSSeries ASeries, bool AVisible)
{
    FVisible[ASeries] = AVisible;
    Rescale();
    update();
}

// FY and FCeiling depend on both the data and the visibility flags, so this must run after either
// of them changes.
void TProfileChart::Rescale()
{
    FY = PSLeftAxisRange(FData, FVisible);
    FCeiling = PSCeilingVisible(FData, FVisible);
}

void TProfileChart::SetChartColors(const QColor &ABackground, const QColor &AText)
{
    FBackground = ABackground;
    FText = AText;
    update();
}

// When AxisTo is not after AxisFrom, the window becomes one day wide. For example, From = To =
// 45000 gives 45000..45001, so XPix never divides by zero.
void TProfileChart::UnZoom()
{
    FXFrom = FData.AxisFrom;
    FXTo = FData.AxisTo > FData.AxisFrom ? FData.AxisTo : FData.AxisFrom + 1;
    FZoomed = false;
    FUnZoom->hide();
    update();
}

// Font size follows the geometric mean of the widget's sides. For 800×450, sqrt(360000) = 600, and
// factor 0.04 gives 600 × 0.04 × 0.8 = 19.2, which rounds to 19 px. It is never below 7 px.
QFont TProfileChart::ScaledFont(double AFactor, bool ABold) const
{
    // A character height includes the font's internal leading; the pixel
    // size of a Qt font is its em, about four fifths of it.
    const double s = std::round(std::sqrt(double(width()) * height()));
    QFont f = font();
    f.setPixelSize(std::max(7, int(std::lround(s * AFactor * 0.8))));
    f.setBold(ABold);
    return f;
}

// A series is drawn only if the data lists it and it is visible; the top limit also needs FCeiling
// from Rescale.
bool TProfileChart::Drawn(TPSSeries ASeries) const
{
    if (!FData.Listed(ASeries) || !FVisible[ASeries])
        return false;
    return ASeries != pssLimitTop || FCeiling;
}

int TProfileChart::LineWidth(TPSSeries ASeries) const
{
    const int h = height();
    const int w2 = std::max(1, int(std::lround(h * 0.004)));
    const int w1 = std::max(1, int(std::lround(h * 0.002)));
    if (ASeries == pssTotal || ASeries >= pssLimitTop)
        return w2;
    if (FFileID == 1)
        return w1;
    if (FGroup >= psgPowerPQS && FGroup <= psgPF)
        return w2;
    return ASeries == pssLine2 ? w2 : w1;
}

// Builds the plot rectangle from the font metrics of the title (0.04), subtitle and foot (0.03)
// and labels (0.02). The top holds the title and subtitle, and the left holds the widest value
// label plus one digit. The right holds the legend.
TProfileChart::TLayout TProfileChart::ComputeLayout(const QRect &ARect) const
{
    TLayout l;
    const QFontMetrics title(ScaledFont(0.04, true)), sub(ScaledFont(0.03)), label(ScaledFont(0.02));
    l.LabelPx = label.height();
    int top = ARect.top() + 4 + title.height() + sub.height() + 6;
    l.TitleH = top - ARect.top();
    // Below the plot are reserved the foot, the time-axis labels and the sub-foot, plus margins.
    int bottom = ARect.bottom() - 4 - sub.height() - label.height() - label.height() - 6;
    // Legend on the right.
    int legendW = 0;
    for (int s = 0; s < pssEvents; ++s)
        if (FData.Listed(static_cast<TPSSeries>(s)))
            legendW = std::max(legendW, label.horizontalAdvance(FData.Captions[s]));
    // Room for the check box and colour swatch (two label heights) plus 24 px of padding; zero
    // when no series is listed, so the plot reaches the right margin.
    legendW = legendW ? legendW + 2 * label.height() + 24 : 0;
    // The widest of the Max, Min and Max − Step labels, compared by character count, sets the left
    // margin.
    QString widest = FormatFloatShort(FY.Max);
    for (double v : {FY.Min, FY.Max - FY.Step})
        if (FormatFloatShort(v).size() > widest.size())
            widest = FormatFloatShort(v);
    const int left = ARect.left() + 10 + label.horizontalAdvance(widest + QStringLiteral("0"));
    const int right = ARect.right() - 10 - legendW;
    // The plot keeps at least 10 px each way, so a tiny widget still yields a valid rectangle.
    l.Plot = QRect(QPoint(left, top), QPoint(std::max(left + 10, right), std::max(top + 10, bottom)));
    int y = l.Plot.top();
    for (int s = 0; s < pssEvents; ++s) {
        if (!FData.Listed(static_cast<TPSSeries>(s)))
            continue;
        // Only listed series get a legend row. The others keep an empty rectangle, which
        // PaintLegend and mousePressEvent skip through isNull.
        l.LegendBoxes[s] = QRect(right + 12, y, legendW - 12, label.height() + 4);
        y += label.height() + 6;
    }
    return l;
}

// Linear map of the window to the plot width. With window 0..1, plot left 50 and width 400, X =
// 0.25 maps to 150.
double TProfileChart::XPix(const QRect &APlot, TDateTime AX) const
{
    return APlot.left() + (AX - FXFrom) / (FXTo - FXFrom) * APlot.width();
}

// Screen y grows downward, so larger values sit higher. With a zero span every value lands at
// mid-height.
double TProfileChart::YPix(const QRect &APlot, double AY) const
{
    const double span = FY.Max - FY.Min;
    return APlot.bottom() - (span > 0 ? (AY - FY.Min) / span : 0.5) * APlot.height();
}

void TProfileChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Paint(p, rect());
}

// Same drawing as on screen, into an RGB32 image of the widget's size filled with the background
// first.
QImage TProfileChart::Picture()
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(FBackground);
    QPainter p(&image);
    Paint(p, rect());
    return image;
}

// Draws at the widget's own size, so fonts and layout match the screen, then scales into ARect. An
// 800 px wide widget rendered into 1600 px is scaled by 2. The max(1, …) guards a zero-size
// widget.
void TProfileChart::Render(QPainter &APainter, const QRect &ARect)
{
    APainter.save();
    // Drawn at the widget's size and scaled into the target.
    APainter.translate(ARect.topLeft());
    APainter.scale(double(ARect.width()) / std::max(1, width()), double(ARect.height()) / std::max(1, height()));
    Paint(APainter, rect());
    APainter.restore();
}

// Order matters: background and titles, then axes, then gap bands, areas, lines and events under a
// clip, then the legend and feet outside it.
void TProfileChart::Paint(QPainter &APainter, const QRect &ARect) const
{
    APainter.fillRect(ARect, FBackground);
    const TLayout l = ComputeLayout(ARect);
    APainter.setPen(FText);
    APainter.setFont(ScaledFont(0.04, true));
    const QFontMetrics tm(APainter.font());
    APainter.drawText(QRect(ARect.left(), ARect.top() + 4, ARect.width(), tm.height()), Qt::AlignCenter,
                      FData.Title);
    APainter.setFont(ScaledFont(0.03));
    const QFontMetrics sm(APainter.font());
    APainter.drawText(QRect(ARect.left(), ARect.top() + 4 + tm.height(), ARect.width(), sm.height()),
                      Qt::AlignCenter, FData.SubTitle);
    PaintAxes(APainter, l);
    APainter.save();
    // The clip is the plot widened by a pixel or two, so strokes lying on its border still show.
    APainter.setClipRect(l.Plot.adjusted(0, -2, 1, 1));
    PaintGapBands(APainter, l);
    APainter.setRenderHint(QPainter::Antialiasing, true);
    PaintSeries(APainter, l);
    PaintEvents(APainter, l);
    APainter.restore();
    PaintLegend(APainter, l);
    // Foot and sub-foot below the bottom axis labels.
    APainter.setPen(FText);
    APainter.setFont(ScaledFont(0.03));
    // The foot sits under the time-axis labels: plot bottom plus one label height plus 8 px.
    const int footTop = l.Plot.bottom() + l.LabelPx + 8;
    APainter.drawText(QRect(l.Plot.left(), footTop, l.Plot.width(), sm.height()), Qt::AlignCenter, FData.Foot);
    APainter.setFont(ScaledFont(0.02));
    APainter.drawText(QRect(l.Plot.left(), footTop + sm.height(), l.Plot.width(), l.LabelPx), Qt::AlignCenter,
                      FData.SubFoot);
}

void TProfileChart::PaintAxes(QPainter &APainter, const TLayout &AL) const
{
    const QRect &plot = AL.Plot;
    QColor grid = FText;
    grid.setAlpha(40);
    APainter.setFont(ScaledFont(0.02));
    const QFontMetrics fm(APainter.font());
    // Left axis.
    for (double v : ChartValueTicks(FY)) {
        const int y = int(std::lround(YPix(plot, v)));
        APainter.setPen(grid);
        APainter.drawLine(plot.left(), y, plot.right(), y);
        APainter.setPen(FText);
        APainter.drawText(QRect(0, y - fm.height() / 2, plot.left() - 6, fm.height()),
                          Qt::AlignRight | Qt::AlignVCenter, FormatFloatShort(v));
    }
    // Bottom axis: the smallest step (at least the profile's increment) whose labels do not collide.
    const QString format = FZoomed && FFileID == 1 ? QStringLiteral("h:mm:ss") : FData.AxisFormat;
    // The space one label needs: a formatted sample time plus two digits of gap.
    const int labelW = fm.horizontalAdvance(FormatDateTime(format, FXFrom)) + fm.horizontalAdvance(QStringLiteral("00"));
    const double span = FXTo - FXFrom;
    const int maxLabels = std::max(2, plot.width() / std::max(1, labelW));
    // For example, a 600 px plot with 60 px labels allows 10 labels, so a one-day span needs a
    // step of at least 0.1 day, or AxisStep if that is larger. ChartTimeTicks picks the ticks from
    // this minimum.
    const double minStep = std::max(FData.AxisStep, span / maxLabels);
    const std::vector<TDateTime> ticks = ChartTimeTicks(FXFrom, FXTo, minStep).Ticks;
    for (TDateTime t : ticks) {
        const int x = int(std::lround(XPix(plot, t)));
        APainter.setPen(grid);
        APainter.drawLine(x, plot.top(), x, plot.bottom());
        APainter.setPen(FText);
        APainter.drawText(QRect(x - labelW, plot.bottom() + 4, 2 * labelW, fm.height()), Qt::AlignHCenter,
                          FormatDateTime(format, t));
    }
    APainter.setPen(FText);
    APainter.drawRect(plot);
}

void TProfileChart::PaintSeries(QPainter &APainter, const TLayout &AL) const
{
    const QRect &plot = AL.Plot;
    // Areas grow from the zero line, clamped into the axis range. For a range of 10..20 the base
    // is the bottom edge at 10.
    const double base = YPix(plot, std::clamp(0.0, FY.Min, FY.Max));
    const double stair = IntervalOf(FFileID);
    // Areas: stairs, half transparent, no outline.
    for (TPSSeries s : {pssArea1, pssArea2, pssArea3}) {
        if (!Drawn(s))
            continue;
        QColor c = FColors[s];
        c.setAlpha(128);
        const auto &pts = FData.Points[s];
        QPainterPath path;
        for (size_t i = 0; i < pts.size(); ++i) {
            if (std::isnan(pts[i].Y))
                continue;
            const bool nextValid = i + 1 < pts.size() && !std::isnan(pts[i + 1].Y);
            // A stair runs to the next point when that point is valid; otherwise it runs one
            // IntervalOf width, and a NaN point leaves a gap.
            const TDateTime end = nextValid ? pts[i + 1].X : pts[i].X + stair;
            const double x0 = XPix(plot, pts[i].X), x1 = XPix(plot, end);
            const double y = YPix(plot, pts[i].Y);
            // min/max keep the rectangle normal, so values below the base fill downward from it.
            path.addRect(QRectF(QPointF(x0, std::min(y, base)), QPointF(x1, std::max(y, base))));
        }
        APainter.fillPath(path, c);
    }
    // Lines, reduced to the first, lowest, highest and last point of each pixel column.
    for (TPSSeries s : {pssLine1, pssLine2, pssLine3, pssTotal, pssLimitTop, pssLimitMax, pssLimitMin}) {
        if (!Drawn(s))
            continue;
        APainter.setPen(QPen(FColors[s], LineWidth(s), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygonF segment;
        int column = INT_MIN;
        double first = 0, lo = 0, hi = 0, last = 0;
        // Adds the column's points in the order first, lo, hi, last, skipping lo, hi and last
        // where they equal first or last.
        auto flushColumn = [&] {
            if (column == INT_MIN)
                return;
            segment << QPointF(column, first);
            if (lo != first && lo != last)
                segment << QPointF(column, lo);
            if (hi != first && hi != last)
                segment << QPointF(column, hi);
            if (last != first)
                segment << QPointF(column, last);
            column = INT_MIN;
        };
        // A segment with one point is drawn as a dot, so an isolated sample between gaps stays
        // visible.
        auto flushSegment = [&] {
            flushColumn();
            if (segment.size() == 1)
                APainter.drawPoint(segment.first());
            else if (segment.size() > 1)
                APainter.drawPolyline(segment);
            segment.clear();
        };
        for (const TPSPoint &p : FData.Points[s]) {
            // A NaN sample ends the current polyline, so the line breaks across missing data.
            if (std::isnan(p.Y)) {
                flushSegment();
                continue;
            }
            const double x = XPix(plot, p.X), y = YPix(plot, p.Y);
            const int c = int(std::floor(x));
            if (c != column) {
                flushColumn();
                column = c;
                first = lo = hi = last = y;
            } else {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
                last = y;
            }
        }
        flushSegment();
    }
}

// Event Y values are fractions 0..1 of the plot height, not left-axis values. Each mark is a
// downward triangle with a 20 px connector above it. The text runs upward from the connector's
// top, in a font 80 % of the label font and at least 6 px.
void TProfileChart::PaintEvents(QPainter &APainter, const TLayout &AL) const
{
    const QRect &plot = AL.Plot;
    const auto &pts = FData.Points[pssEvents];
    if (pts.empty())
        return;
    QFont f = ScaledFont(0.02);
    f.setPixelSize(std::max(6, int(std::lround(f.pixelSize() * 0.8))));
    APainter.setFont(f);
    const QFontMetrics fm(f);
    const QColor mark = ColorFromBGR(PSDefaultColor(pssEvents));
    for (size_t i = 0; i < pts.size(); ++i) {
        const double x = XPix(plot, pts[i].X);
        const double y = plot.bottom() - pts[i].Y * plot.height(); // hidden right axis 0..1
        QPolygonF tri;
        tri << QPointF(x - 5, y - 10) << QPointF(x + 5, y - 10) << QPointF(x, y);
        APainter.setPen(Qt::NoPen);
        APainter.setBrush(mark);
        APainter.drawPolygon(tri);
        // When EventTexts is shorter than the points, the mark gets no text.
        const QString text = i < FData.EventTexts.size() ? FData.EventTexts[i] : QString();
        const int connector = 20; // the text starts above the mark, reading upwards
        APainter.setPen(QPen(mark, 1));
        APainter.drawLine(QPointF(x, y - 10), QPointF(x, y - 10 - connector));
        APainter.save();
        APainter.translate(x + fm.ascent() / 2.0 - 1, y - 10 - connector);
        APainter.rotate(-90);
        APainter.setPen(FText);
        APainter.drawText(QPointF(0, 0), text);
        APainter.restore();
    }
    APainter.setBrush(Qt::NoBrush);
}

// Each listed series gets a row with a check box (ticked when visible), a colour swatch and its
// caption. Clicks count anywhere in the row's LegendBoxes rectangle.
void TProfileChart::PaintLegend(QPainter &APainter, const TLayout &AL) const
{
    APainter.setFont(ScaledFont(0.02));
    const QFontMetrics fm(APainter.font());
    for (int s = 0; s < pssEvents; ++s) {
        const QRect &r = AL.LegendBoxes[s];
        if (r.isNull())
            continue;
        const int box = fm.height() - 4;
        const QRect check(r.left(), r.top() + 2, box, box);
        APainter.setPen(FText);
        APainter.setBrush(Qt::NoBrush);
        APainter.drawRect(check);
        if (FVisible[s]) {
            APainter.drawLine(check.left() + 2, check.center().y(), check.center().x(), check.bottom() - 2);
            APainter.drawLine(check.center().x(), check.bottom() - 2, check.right() - 2, check.top() + 2);
        }
        const QRect swatch(check.right() + 4, check.center().y() - 2, box, 5);
        APainter.fillRect(swatch, FColors[s]);
        APainter.drawText(QRect(swatch.right() + 4, r.top(), r.width(), fm.height() + 4), Qt::AlignVCenter,
                          FData.Captions[s]);
    }
}

// Lines come first: the first line point within the tolerance square wins. Areas are tested in
// reverse drawing order, so the area painted on top is found first. Limit series are never hit.
bool TProfileChart::PointAt(const QPoint &APos, TPSSeries &ASeries, TDateTime &ATime) const
{
    const TLayout l = ComputeLayout(rect());
    if (!l.Plot.contains(APos))
        return false;
    for (TPSSeries s : {pssLine1, pssLine2, pssLine3, pssTotal}) {
        if (!Drawn(s))
            continue;
        for (const TPSPoint &p : FData.Points[s]) {
            if (std::isnan(p.Y))
                continue;
            if (std::abs(XPix(l.Plot, p.X) - APos.x()) <= kClickTolerance
                && std::abs(YPix(l.Plot, p.Y) - APos.y()) <= kClickTolerance) {
                ASeries = s;
                ATime = p.X;
                return true;
            }
        }
    }
    // Uses the same base and stair widths as PaintSeries, so a hit matches the filled shape.
    const double base = YPix(l.Plot, std::clamp(0.0, FY.Min, FY.Max));
    const double stair = IntervalOf(FFileID);
    for (TPSSeries s : {pssArea3, pssArea2, pssArea1}) {
        if (!Drawn(s))
            continue;
        const auto &pts = FData.Points[s];
        for (size_t i = 0; i < pts.size(); ++i) {
            if (std::isnan(pts[i].Y))
                continue;
            const bool nextValid = i + 1 < pts.size() && !std::isnan(pts[i + 1].Y);
            const double x0 = XPix(l.Plot, pts[i].X);
            const double x1 = XPix(l.Plot, nextValid ? pts[i + 1].X : pts[i].X + stair);
            const double y = YPix(l.Plot, pts[i].Y);
            if (APos.x() >= x0 && APos.x() < x1 && APos.y() >= std::min(y, base) && APos.y() <= std::max(y, base)) {
                ASeries = s;
                ATime = pts[i].X;
                return true;
            }
        }
    }
    return false;
}

// For each drawn line, a binary search starts at the time of the pointer minus the tolerance,
// which relies on points sorted by X. It takes the first point within tolerance in both axes.
QString TProfileChart::HintAt(const QPoint &APos) const
{
    const TLayout l = ComputeLayout(rect());
    if (!l.Plot.contains(APos))
        return {};
    QStringList parts;
    TDateTime time = 0;
    for (TPSSeries s : {pssLine1, pssLine2, pssLine3}) {
        if (!Drawn(s))
            continue;
        const auto &pts = FData.Points[s];
        // Pointer x minus the tolerance converted back to time. For window 0..1, plot left 50,
        // width 400 and x 155, it is (155 − 5 − 50)/400 = 0.25.
        const TDateTime lo = FXFrom + (APos.x() - kClickTolerance - l.Plot.left()) * (FXTo - FXFrom) / l.Plot.width();
        auto it = std::lower_bound(pts.begin(), pts.end(), lo, [](const TPSPoint &P, TDateTime X) { return P.X < X; });
        for (; it != pts.end() && XPix(l.Plot, it->X) <= APos.x() + kClickTolerance; ++it) {
            if (std::isnan(it->Y) || std::abs(YPix(l.Plot, it->Y) - APos.y()) > kClickTolerance)
                continue;
            parts << QStringLiteral("%1 = %2").arg(FData.Captions[s], FormatFixed(it->Y, 2));
            time = it->X;
            break;
        }
    }
    QString text = parts.join(QStringLiteral(", "));
    const double base = YPix(l.Plot, std::clamp(0.0, FY.Min, FY.Max));
    for (TPSSeries s : {pssArea1, pssArea2, pssArea3}) {
        if (!Drawn(s))
            continue;
        const auto &pts = FData.Points[s];
        for (size_t i = 0; i < pts.size(); ++i) {
            if (std::isnan(pts[i].Y))
                continue;
            const bool nextValid = i + 1 < pts.size() && !std::isnan(pts[i + 1].Y);
            const double x0 = XPix(l.Plot, pts[i].X);
            const double x1 = XPix(l.Plot, nextValid ? pts[i + 1].X : pts[i].X + IntervalOf(FFileID));
            const double y = YPix(l.Plot, pts[i].Y);
            if (APos.x() >= x0 && APos.x() < x1 && APos.y() >= std::min(y, base) && APos.y() <= std::max(y, base)) {
                // An area under the pointer replaces the whole text, line values included. The
                // last matching area in the order 1, 2, 3 wins.
                text = QStringLiteral("%1 = %2").arg(FData.Captions[s], FormatFixed(pts[i].Y, 2));
                time = pts[i].X;
            }
        }
    }
    // The time shown is that of the last match, in the profile's hover format.
    if (text.isEmpty())
        return {};
    return text + QStringLiteral(" (%1)").arg(FormatDateTime(PSHoverTimeFormat(FFileID), time));
}

// Replaces the archive gap bands and repaints; SetData does not clear them.
void TProfileChart::SetGapBands(const std::vector<TGapBand> &ABands)
{
    FGapBands = ABands;
    update();
}

// Each band is clamped to the plot and kept at least 2 px wide, so a short gap stays visible. It
// gets a faint fill and a diagonal hatch in the text colour.
void TProfileChart::PaintGapBands(QPainter &APainter, const TLayout &AL) const
{
    if (FGapBands.empty())
        return;
    // Hatched in the text colour, so it reads on a light and a dark background.
    QColor hatch = FText;
    hatch.setAlpha(110);
    QColor fill = FText;
    fill.setAlpha(28);
    for (const TGapBand &b : FGapBands) {
        const double x0 = std::max(XPix(AL.Plot, b.From), double(AL.Plot.left()));
        const double x1 = std::min(XPix(AL.Plot, b.To), double(AL.Plot.right()));
        if (x1 <= x0)
            continue;
        const QRectF band(x0, AL.Plot.top(), std::max(2.0, x1 - x0), AL.Plot.height());
        APainter.fillRect(band, fill);
        APainter.fillRect(band, QBrush(hatch, Qt::BDiagPattern));
    }
}

// Uses the same 2 px minimum width as the drawing, and the first band containing the pointer's x
// gives the message.
QString TProfileChart::GapHintAt(const QPoint &APos) const
{
    const TLayout l = ComputeLayout(rect());
    if (!l.Plot.contains(APos))
        return {};
    const QString format = QString::fromLatin1(DUR207Format::kDefaultDateTimeFormat);
    for (const TGapBand &b : FGapBands) {
        const double x0 = XPix(l.Plot, b.From), x1 = std::max(XPix(l.Plot, b.To), x0 + 2);
        if (APos.x() >= x0 && APos.x() <= x1)
            return tr("Archiv nemá údaje od %1 do %2")
                .arg(FormatDateTime(format, b.From), FormatDateTime(format, b.To));
    }
    return {};
}

void TProfileChart::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    // The hint font follows the widget size like the chart's labels.
    FHint->setFont(ScaledFont(0.02));
}

// Zooms about the time under the cursor, by 0.8 in or 1.25 out. A window of 0..1 with the cursor
// at 0.5 becomes 0.1..0.9 on zooming in.
void TProfileChart::wheelEvent(QWheelEvent *AEvent)
{
    const TLayout l = ComputeLayout(rect());
    const double delta = AEvent->angleDelta().y();
    if (delta == 0 || !l.Plot.contains(AEvent->position().toPoint()))
        return;
    const double at = FXFrom + (AEvent->position().x() - l.Plot.left()) * (FXTo - FXFrom) / l.Plot.width();
    const double factor = delta > 0 ? 0.8 : 1.25;
    double from = at - (at - FXFrom) * factor, to = at + (FXTo - at) * factor;
    // A window reaching the full data axis returns to UnZoom; one narrower than a second is
    // ignored, and the window stays as it was.
    if (to - from >= FData.AxisTo - FData.AxisFrom || to - from < kSecond) {
        if (to - from >= FData.AxisTo - FData.AxisFrom)
            UnZoom();
        return;
    }
    FXFrom = from;
    FXTo = to;
    FZoomed = true;
    FUnZoom->show();
    FUnZoom->raise();
    update();
}

void TProfileChart::mouseMoveEvent(QMouseEvent *AEvent)
{
    // The hint shows only while no button or modifier is held. A value hint takes precedence over
    // a gap hint, and the label is centred 10 px below the cursor.
    if (AEvent->buttons() != Qt::NoButton || AEvent->modifiers() != Qt::NoModifier) {
        FHint->hide();
        return;
    }
    QString text = HintAt(AEvent->position().toPoint());
    if (text.isEmpty())
        text = GapHintAt(AEvent->position().toPoint());
    FHint->setText(text);
    if (text.isEmpty()) {
        FHint->hide();
        return;
    }
    FHint->adjustSize();
    FHint->move(int(AEvent->position().x()) - FHint->width() / 2, int(AEvent->position().y()) + 10);
    FHint->show();
    FHint->raise();
}

void TProfileChart::leaveEvent(QEvent *AEvent)
{
    FHint->hide();
    QWidget::leaveEvent(AEvent);
}

void TProfileChart::mousePressEvent(QMouseEvent *AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    const TLayout l = ComputeLayout(rect());
    // The legend is tested first: the left button toggles the series, any other button asks for a
    // colour.
    for (int s = 0; s < pssEvents; ++s) {
        if (!l.LegendBoxes[s].isNull() && l.LegendBoxes[s].contains(pos)) {
            if (AEvent->button() == Qt::LeftButton)
                SetSeriesVisible(static_cast<TPSSeries>(s), !FVisible[s]);
            else
                emit ColorRequested(static_cast<TPSSeries>(s));
            return;
        }
    }
    TPSSeries series = pssLine1;
    TDateTime time = 0;
    if (!PointAt(pos, series, time))
        return;
    // On a data hit, the left button reports the series and time, and any other button asks for
    // that series' colour.
    if (AEvent->button() == Qt::LeftButton)
        emit PointClicked(series, time);
    else
        emit ColorRequested(series);
}
