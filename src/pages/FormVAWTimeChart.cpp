/*
 * Paints the time chart and sizes chart fonts. Layout derives the plot and legend rectangles, the
 * visible X range (zoom, else page) and the value axis from the active series. It is recomputed on
 * each paint, click and wheel step, so hit tests match what was painted from the same data. A
 * paint fills the background, writes the title and axis labels, and draws grid dots, frame and
 * value lines, in an off-screen image when the background is opaque. It then adds limit lines,
 * event marks and the legend. The paging buttons only emit signals; UnZoom clears the zoom itself.
 */
#include "pages/FormVAWCharts.h"

#include "meter/DUR207DateTime.h"
#include "pages/ChartAxis.h"

#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMargin = 6;
constexpr int kCheckSize = 11;
constexpr double kEventAxisY = TVAWChartData::kEventY; // on the fixed right axis 0..1
// Each wheel notch scales the visible span by 0.8 going in and by 1.25 coming out.
constexpr double kZoomStep = 0.8;

// A series titled "NaN" is not used by the current group (the total of
// voltages, say): it keeps its title but gets no legend entry.
bool InLegend(const TVAWSeriesStyle &ASeries)
{
    return !ASeries.Title.isEmpty() && ASeries.Title != QLatin1String("NaN");
}

QString TimeLabel(double AX)
{
    // X is a day-based time, so the hour is unpadded and minutes and seconds take two digits:
    // 9:05:07.
    const TDateTimeParts t = DecodeDateTime(AX);
    return QStringLiteral("%1:%2:%3")
        .arg(t.hour)
        .arg(t.minute, 2, 10, QLatin1Char('0'))
        .arg(t.second, 2, 10, QLatin1Char('0'));
}

// A grid line of one dot in three, as a cosmetic dotted pen draws it. The
// dots are collected and filled as one-pixel rectangles in one call: the
// dash stroker blends pixel by pixel and a tiled fill hands each tall line
// to worker threads, either costing more than a millisecond per paint.
void AddDots(std::vector<QRect> &ADots, QPoint AFrom, int ALength, Qt::Orientation AOrientation)
{
    // A length of 10 gives dots at offsets 0, 3, 6 and 9.
    for (int i = 0; i < ALength; i += 3)
        ADots.emplace_back(AOrientation == Qt::Horizontal ? AFrom + QPoint(i, 0) : AFrom + QPoint(0, i), QSize(1, 1));
}

} // namespace

// For 400×300, s = round(346.41) = 346, giving Title 14, SubTitle 10 and Labels 7. A non-positive
// size keeps the defaults 12, 9 and 8.
TVAWChartFonts TVAWChartFonts::ForSize(int AWidth, int AHeight)
{
    TVAWChartFonts f;
    if (AWidth <= 0 || AHeight <= 0)
        return f;
    const double s = std::round(std::sqrt(double(AWidth) * AHeight));
    f.Title = std::max(6, int(std::lround(s * 0.04)));
    f.SubTitle = std::max(6, int(std::lround(s * 0.03)));
    f.Labels = std::max(6, int(std::lround(s * 0.02)));
    return f;
}

TVAWTimeChart::TVAWTimeChart(const TVAWChartData &AData, QWidget *AParent)
    : QWidget(AParent),
      FData(AData),
      FBtnPrev(new QPushButton(QStringLiteral("<<"), this)),
      FBtnNext(new QPushButton(QStringLiteral(">>"), this)),
      FBtnUnZoom(new QPushButton(QStringLiteral("UnZoom"), this))
{
    setObjectName(QStringLiteral("ChartLine"));
    // The widget starts opaque to match the default white background; SetBackground revisits this.
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FBtnPrev->setObjectName(QStringLiteral("BtnPrevPage"));
    FBtnNext->setObjectName(QStringLiteral("BtnNextPage"));
    FBtnUnZoom->setObjectName(QStringLiteral("BtnUnZoom"));
    for (QPushButton *b : {FBtnPrev, FBtnNext, FBtnUnZoom}) {
        b->setFocusPolicy(Qt::NoFocus);
        // Buttons stay hidden until UpdateButtons finds them useful.
        b->hide();
    }
    // Paging only emits; the page decides and calls SetPage or DataChanged.
    connect(FBtnPrev, &QPushButton::clicked, this, &TVAWTimeChart::PrevPageClicked);
    connect(FBtnNext, &QPushButton::clicked, this, &TVAWTimeChart::NextPageClicked);
    connect(FBtnUnZoom, &QPushButton::clicked, this, &TVAWTimeChart::UnZoom);

    // Default titles and colours. The page can change them through Series().
    FSeries[tsLine1] = {QStringLiteral("L1"), QColor(241, 76, 20), true};
    FSeries[tsLine2] = {QStringLiteral("L2"), QColor(32, 112, 200), true};
    FSeries[tsLine3] = {QStringLiteral("L3"), QColor(120, 120, 120), true};
    FSeries[tsTotal] = {QStringLiteral("Total"), QColor(0, 160, 0), true};
    FSeries[tsMax] = {QStringLiteral("Limit/Max"), QColor(Qt::red), true};
    FSeries[tsMin] = {QStringLiteral("Limit/Min"), QColor(Qt::yellow), true};
    FSeries[tsEvents] = {tr("Události"), QColor(255, 128, 64), true};
}

void TVAWTimeChart::SetTitle(const QString &ATitle)
{
    FTitle = ATitle;
    update();
}

void TVAWTimeChart::SetTextColor(const QColor &AColor)
{
    FTextColor = AColor;
    update();
}

void TVAWTimeChart::SetBackground(const QColor &AColor)
{
    FBackground = AColor;
    // Every paint covers the whole widget; an opaque one spares the parent
    // painting a background underneath on each tick.
    setAttribute(Qt::WA_OpaquePaintEvent, FBackground.alpha() == 255);
    update();
}

void TVAWTimeChart::SetPenWidth(int AWidth)
{
    FPenWidth = std::max(1, AWidth);
    update();
}

void TVAWTimeChart::SetFonts(const TVAWChartFonts &AFonts)
{
    FFonts = AFonts;
    // The button sizes follow the label font, so they are laid out again.
    LayoutButtons();
    update();
}

void TVAWTimeChart::SetPage(int APage)
{
    // Clamped into 1..PageCount: page 5 of 3 becomes 3. While zoomed, the zoom range and first
    // index 0 still decide what is drawn, so the page shows only after UnZoom.
    FPage = std::clamp(APage, 1, PageCount());
    UpdateButtons();
    update();
}

void TVAWTimeChart::UnZoom()
{
    // Returning early keeps ZoomChanged(false) to real transitions.
    if (!FZoom)
        return;
    FZoom.reset();
    FBtnUnZoom->hide();
    emit ZoomChanged(false);
    update();
}

void TVAWTimeChart::DataChanged()
{
    // The current page stays where it is while data grows, and is pulled back when the page count
    // shrinks.
    FPage = std::clamp(FPage, 1, PageCount());
    UpdateButtons();
    update();
}

void TVAWTimeChart::UpdateButtons()
{
    FBtnPrev->setVisible(FPage > 1);
    FBtnNext->setVisible(FPage < PageCount());
    FBtnUnZoom->setVisible(IsZoomed());
}

void TVAWTimeChart::LayoutButtons()
{
    QFont f = font();
    f.setPixelSize(std::max(9, FFonts.Labels + 2));
    const QFontMetrics fm(f);
    const int h = fm.height() + 6;
    int x = kMargin;
    for (QPushButton *b : {FBtnPrev, FBtnNext, FBtnUnZoom}) {
        b->setFont(f);
        const int w = fm.horizontalAdvance(b->text()) + 14;
        b->setGeometry(x, kMargin, w, h);
        x += w + 4;
    }
}

void TVAWTimeChart::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    LayoutButtons();
}

std::pair<double, double> TVAWTimeChart::VisibleXRange() const
{
    if (FZoom)
        return *FZoom;
    auto r = FData.PageXRange(FPage);
    // A page of one point or none has an empty range. It becomes the minute around its start (30 s
    // each side in day units), so the X mapping never divides by zero.
    if (r.second <= r.first) {
        const double mid = r.first;
        r = {mid - 30.0 / 86400, mid + 30.0 / 86400};
    }
    return r;
}

TVAWTimeChart::TGeometry TVAWTimeChart::Layout() const
{
    TGeometry g;
    QFont lf = font();
    lf.setPixelSize(FFonts.Labels);
    QFont tf = font();
    tf.setPixelSize(FFonts.Title);
    const QFontMetrics lm(lf), tm(tf);

    int legendWidth = 0;
    for (const auto &s : FSeries)
        if (InLegend(s)) legendWidth = std::max(legendWidth, lm.horizontalAdvance(s.Title));
    // The 28 pixels hold the 4-pixel gap after the check box and the 24 pixels of swatch and gap
    // before the title, as the legend painting uses them.
    legendWidth += kCheckSize + 28 + 2 * kMargin;

    const auto [x0, x1] = VisibleXRange();
    g.X0 = x0;
    g.X1 = x1;

    // Value range of what is visible, limit lines included.
    TVAWChartData::TShown shown;
    // Hidden lines and limits are left out of the value range, so they do not stretch the axis.
    for (int s = tsLine1; s <= tsTotal; ++s)
        shown.Lines[s] = FSeries[s].Active;
    shown.LimitMaximal = FSeries[tsMax].Active;
    shown.LimitMinimal = FSeries[tsMin].Active;
    const auto [lo, hi] = FData.ValueRange(x0, x1, shown);
    // The Min, Max and Step of g.Y drive the grid, the axis labels and every Y mapping below.
    g.Y = ChartPaddedRange(lo, hi);

    const int labelWidth = std::max(lm.horizontalAdvance(ChartAxisNumber(g.Y.Min, g.Y.Step)),
                                    lm.horizontalAdvance(ChartAxisNumber(g.Y.Max, g.Y.Step)));
    // The top leaves room for the title line and one label line, where the buttons sit.
    const int top = kMargin + tm.height() + kMargin + lm.height();
    const int left = kMargin + labelWidth + 6;
    const int bottom = height() - kMargin - lm.height() - 6;
    const int right = width() - legendWidth - kMargin;
    // The plot keeps at least 10×10 pixels in a tiny widget, so the mappings keep a positive
    // extent.
    g.Plot = QRect(QPoint(left, top), QPoint(std::max(left + 10, right), std::max(top + 10, bottom)));
    g.Legend = QRect(g.Plot.right() + kMargin, top, legendWidth, g.Plot.height());
    return g;
}

QRect TVAWTimeChart::LegendRow(const TGeometry &AG, int ARow) const
{
    // Rows are numbered only over entries that appear in the legend. Painting and SeriesAt must
    // skip the same series to agree.
    const int h = std::max(kCheckSize, FFonts.Labels) + 6;
    return QRect(AG.Legend.left(), AG.Legend.top() + ARow * h, AG.Legend.width(), h);
}

void TVAWTimeChart::DrawLine(QPainter &AP, const TGeometry &AG, const TChartSeriesData &ALine, int AFirst,
                             int ALast, QImage *ALayer, QPoint ALayerOrigin)
{
    FLinePainter.Draw(AP, AG.Plot, AG.X0, AG.X1, AG.Y.Min, AG.Y.Max, ALine, AFirst, ALast, ALayer, ALayerOrigin);
}

void TVAWTimeChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const TGeometry g = Layout();
    // Grid, frame and value lines of the plot go into an image of their own
    // where the lines' pixels can be written directly; with a translucent
    // background or scaled pixels they are painted here instead.
    const QRect plotArea = g.Plot.adjusted(-1, -1, 1, 1);
    // The layer is an RGB32 image, so it is used only with an opaque background and unscaled
    // pixels. plotArea is one pixel larger on each side so it takes in the frame.
    const bool layered = FBackground.alpha() == 255 && devicePixelRatio() == 1.0;
    // When layered, the background is not filled under plotArea, because the image covers it.
    for (const QRect &band : layered ? QRegion(rect()).subtracted(plotArea) : QRegion(rect()))
        p.fillRect(band, FBackground);
    QFont lf = font();
    lf.setPixelSize(FFonts.Labels);
    QFont tf = font();
    tf.setPixelSize(FFonts.Title);
    tf.setBold(true);
    const QFontMetrics lm(lf);

    // Title, centred above the plot.
    p.setPen(FTextColor);
    p.setFont(tf);
    p.drawText(QRect(0, kMargin, width(), QFontMetrics(tf).height()), Qt::AlignHCenter | Qt::AlignTop, FTitle);

    // Plot frame and grid.
    p.setFont(lf);
    const QRectF r = g.Plot;
    // Grid dots use the text colour at 18% alpha.
    const QColor grid = QColor::fromRgbF(FTextColor.redF(), FTextColor.greenF(), FTextColor.blueF(), 0.18);
    FGridDots.clear();
    for (double y : ChartValueTicks(g.Y)) {
        // Min maps to the bottom and Max to the top. With range 0..100 and a 200-pixel plot, 25
        // lands 50 px above the bottom.
        const double py = r.bottom() - (y - g.Y.Min) / (g.Y.Max - g.Y.Min) * r.height();
        AddDots(FGridDots, QPoint(g.Plot.left(), int(std::floor(py))), g.Plot.width(), Qt::Horizontal);
        p.setPen(FTextColor);
        p.drawText(QRectF(0, py - lm.height() / 2.0, r.left() - 6, lm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   ChartAxisNumber(y, g.Y.Step));
    }
    // This counts how many "00:00:00" labels fit with 16 px between them, at least 2. A 600-pixel
    // plot with 44-pixel labels fits 10.
    const int maxLabels = std::max(2, int(r.width() / (lm.horizontalAdvance(QStringLiteral("00:00:00")) + 16)));
    // An empty chart has no time to label.
    const bool timeless = !FZoom && FData.Lines[0].Count() == 0;
    for (TDateTime x : ChartTimeTicks(g.X0, g.X1, (g.X1 - g.X0) / maxLabels).Ticks) {
        const double px = r.left() + (x - g.X0) / (g.X1 - g.X0) * r.width();
        AddDots(FGridDots, QPoint(int(std::floor(px)), g.Plot.top()), g.Plot.height(), Qt::Vertical);
        if (!timeless) {
            p.setPen(FTextColor);
            p.drawText(QRectF(px - 60, r.bottom() + 3, 120, lm.height()), Qt::AlignHCenter | Qt::AlignTop,
                       TimeLabel(x));
        }
    }

    QPainter layerPainter;
    if (layered) {
        // The image is reallocated only when the plot size changes.
        if (FPlotLayer.size() != plotArea.size())
            FPlotLayer = QImage(plotArea.size(), QImage::Format_RGB32);
        FPlotLayer.fill(FBackground);
        layerPainter.begin(&FPlotLayer);
        // The translation lets the layer be drawn in widget coordinates.
        layerPainter.translate(-plotArea.topLeft());
    }
    QPainter &pp = layered ? layerPainter : p;
    pp.setPen(Qt::NoPen);
    pp.setBrush(grid);
    pp.drawRects(FGridDots.data(), int(FGridDots.size()));
    pp.setBrush(Qt::NoBrush);
    pp.setPen(QPen(FTextColor, 1));
    pp.drawRect(r);

    // Lines, clipped to the plot.
    pp.save();
    pp.setClipRect(plotArea);
    const auto [pageFirst, pageLast] = FData.PageRange(FPage);
    for (int s = tsLine1; s <= tsTotal; ++s) {
        if (!FSeries[s].Active)
            continue;
        const TChartSeriesData &line = FData.Lines[s];
        // Drawing starts one point before the left edge so the line enters from it, but never
        // before the page start unless zoomed. The end goes one past the first point at or after
        // the right edge when zoomed, and to the page end otherwise.
        const int first = std::max(std::max(0, line.LowerBound(g.X0) - 1), FZoom ? 0 : pageFirst);
        const int last = std::min(line.Count(), FZoom ? line.LowerBound(g.X1) + 1 : pageLast);
        pp.setPen(QPen(FSeries[s].Color, FPenWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        DrawLine(pp, g, line, first, last, layered ? &FPlotLayer : nullptr, plotArea.topLeft());
    }
    pp.restore();
    if (layered) {
        layerPainter.end();
        // The finished layer reaches the widget in a single image copy.
        p.drawImage(plotArea.topLeft(), FPlotLayer);
    }
    p.save();
    p.setClipRect(plotArea);
    // Antialiasing is used only for one-pixel pens.
    p.setRenderHint(QPainter::Antialiasing, FPenWidth <= 1);
    auto limitLine = [&](int ASeries, double AValue) {
        // A hidden series or a limit of 0 or below draws no line.
        if (!FSeries[ASeries].Active || AValue <= 0)
            return;
        const double py = r.bottom() - (AValue - g.Y.Min) / (g.Y.Max - g.Y.Min) * r.height();
        // The line covers only the overlap of the visible range with the limit's own span.
        const double xa = std::max(g.X0, FData.LimitX0), xb = std::min(g.X1, FData.LimitX1);
        if (xb <= xa)
            return;
        p.setPen(QPen(FSeries[ASeries].Color, FPenWidth));
        p.drawLine(QPointF(r.left() + (xa - g.X0) / (g.X1 - g.X0) * r.width(), py),
                   QPointF(r.left() + (xb - g.X0) / (g.X1 - g.X0) * r.width(), py));
    };
    limitLine(tsMax, FData.LimitMaximal);
    limitLine(tsMin, FData.LimitMinimal);

    // Event marks: a downward triangle on the right axis at 0,05 and the
    // text written upwards, clear of the point.
    if (FSeries[tsEvents].Active) {
        // Event marks sit at a fixed fraction of the plot height, apart from the value axis.
        const double py = r.bottom() - kEventAxisY * r.height();
        // The half width of the triangle is half the label font plus 2, at least 4: labels of 8
        // give 6.
        const double tri = std::max(4, FFonts.Labels / 2 + 2);
        for (const TChartEvent &e : FData.Events) {
            if (e.X < g.X0 || e.X > g.X1)
                continue;
            const double px = r.left() + (e.X - g.X0) / (g.X1 - g.X0) * r.width();
            QPainterPath path;
            path.moveTo(px - tri, py - tri);
            path.lineTo(px + tri, py - tri);
            path.lineTo(px, py);
            path.closeSubpath();
            p.fillPath(path, FSeries[tsEvents].Color);
            p.setPen(QPen(FTextColor, 1));
            const int tw = lm.horizontalAdvance(e.Text);
            const int callout = 20 + tw / 2; // sine of the 90° mark angle is 1
            // With integer halves, textStart works out to about 20 px above the point whatever the
            // text width. A 40-pixel text gives callout 40 and starts at py − 20.
            const double textStart = py - (callout - tw / 2.0);
            p.drawLine(QPointF(px, py - tri), QPointF(px, textStart));
            p.save();
            p.translate(px, textStart);
            // Turning −90° makes the text read upward from textStart.
            p.rotate(-90);
            const QRectF box(0, -lm.height() / 2.0 - 1, tw + 6, lm.height() + 2);
            QLinearGradient grad(0, box.top(), 0, box.bottom());
            grad.setColorAt(0, QColor(170, 170, 170));
            grad.setColorAt(0.5, Qt::white);
            grad.setColorAt(1, QColor(170, 170, 170));
            p.fillRect(box, grad);
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, e.Text);
            p.restore();
        }
    }
    p.restore();

    // Legend with check boxes.
    p.setFont(lf);
    int row = 0;
    // The same skip rule as SeriesAt and LegendRow keeps rows and hits aligned.
    for (int s = 0; s < kSeriesCount; ++s) {
        if (!InLegend(FSeries[s]))
            continue;
        const QRect rr = LegendRow(g, row++);
        const QRect box(rr.left(), rr.center().y() - kCheckSize / 2, kCheckSize, kCheckSize);
        p.setPen(QPen(FTextColor, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        if (FSeries[s].Active) {
            p.setPen(QPen(FTextColor, 2));
            p.drawLine(box.left() + 2, box.center().y(), box.center().x(), box.bottom() - 2);
            p.drawLine(box.center().x(), box.bottom() - 2, box.right() - 2, box.top() + 2);
        }
        const int sx = box.right() + 4;
        if (s == tsEvents) {
            QPainterPath path;
            path.moveTo(sx + 6, rr.center().y() - 4);
            path.lineTo(sx + 16, rr.center().y() - 4);
            path.lineTo(sx + 11, rr.center().y() + 4);
            path.closeSubpath();
            p.fillPath(path, FSeries[s].Color);
        } else {
            p.setPen(QPen(FSeries[s].Color, 3));
            p.drawLine(sx, rr.center().y(), sx + 20, rr.center().y());
        }
        p.setPen(FTextColor);
        p.drawText(QRect(sx + 24, rr.top(), rr.width() - (sx + 24 - rr.left()), rr.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, FSeries[s].Title);
    }
}

// Finds what is under a point. Legend rows come first. Inside the plot, it picks the active line
// whose neighbouring points lie vertically closest, within 5 + pen width pixels (7 for pen 2). A
// limit line takes over if it is closer. Returns -1 for nothing.
int TVAWTimeChart::SeriesAt(const TGeometry &AG, const QPoint &APos) const
{
    // Legend entries first.
    int row = 0;
    for (int s = 0; s < kSeriesCount; ++s) {
        if (!InLegend(FSeries[s]))
            continue;
        if (LegendRow(AG, row++).contains(APos))
            return s;
    }
    if (!AG.Plot.contains(APos))
        return -1;
    const QRectF r = AG.Plot;
    const double x = AG.X0 + (APos.x() - r.left()) / r.width() * (AG.X1 - AG.X0);
    auto mapY = [&](double Y) { return r.bottom() - (Y - AG.Y.Min) / (AG.Y.Max - AG.Y.Min) * r.height(); };
    const double tolerance = 5 + FPenWidth;
    int best = -1;
    double bestDist = tolerance;
    for (int s = tsLine1; s <= tsTotal; ++s) {
        const TChartSeriesData &line = FData.Lines[s];
        if (!FSeries[s].Active || line.Count() == 0)
            continue;
        // Only the points at and just before the cursor time are checked; gap points are skipped.
        const int i = std::clamp(line.LowerBound(x), 0, line.Count() - 1);
        for (int j : {i - 1, i}) {
            if (j < 0 || line.At(j).Gap)
                continue;
            const double d = std::fabs(mapY(line.At(j).Y) - APos.y());
            if (d < bestDist) {
                bestDist = d;
                best = s;
            }
        }
    }
    // Limit lines are matched by vertical distance alone, across the whole plot width.
    for (auto [s, v] : {std::pair{int(tsMax), FData.LimitMaximal}, std::pair{int(tsMin), FData.LimitMinimal}}) {
        if (FSeries[s].Active && v > 0 && std::fabs(mapY(v) - APos.y()) < bestDist) {
            bestDist = std::fabs(mapY(v) - APos.y());
            best = s;
        }
    }
    return best;
}

void TVAWTimeChart::mousePressEvent(QMouseEvent *AEvent)
{
    const TGeometry g = Layout();
    const QPoint pos = AEvent->position().toPoint();
    const int s = SeriesAt(g, pos);
    // A left click toggles a series only inside the legend area. The toggle is applied before the
    // signal goes out.
    if (AEvent->button() == Qt::LeftButton && s >= 0 && g.Legend.contains(pos)) {
        FSeries[s].Active = !FSeries[s].Active;
        emit SeriesToggled(s, FSeries[s].Active);
        update();
        return;
    }
    if (AEvent->button() == Qt::RightButton) {
        // Events have no colour choice, so a right click on their entry, like one on empty space,
        // opens the menu.
        if (s >= 0 && s != tsEvents)
            emit SeriesColorRequested(s);
        else
            emit MenuRequested(AEvent->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(AEvent);
}

void TVAWTimeChart::wheelEvent(QWheelEvent *AEvent)
{
    const int delta = AEvent->angleDelta().y();
    const TGeometry g = Layout();
    if (delta == 0 || g.Plot.width() <= 0)
        return;
    // The time under the cursor keeps its screen fraction. In seconds, a range of 0..100 with frac
    // 0.25 zooms in to span 80 around 25, giving 5..85, where 25 still sits at 0.25.
    const double frac = std::clamp((AEvent->position().x() - g.Plot.left()) / double(g.Plot.width()), 0.0, 1.0);
    const double center = g.X0 + frac * (g.X1 - g.X0);
    const double factor = delta > 0 ? kZoomStep : 1.0 / kZoomStep;
    // Zooming out has no upper bound and can go past the page.
    const double span = std::max((g.X1 - g.X0) * factor, 0.5 / 86400.0); // not below half a second
    const bool wasZoomed = IsZoomed();
    FZoom = std::make_pair(center - frac * span, center + (1 - frac) * span);
    FBtnUnZoom->show();
    // ZoomChanged(true) is emitted only when first leaving the unzoomed state.
    if (!wasZoomed)
        emit ZoomChanged(true);
    update();
    AEvent->accept();
}

// The header holds all three chart classes; its moc output is built here.
#include "moc_FormVAWCharts.cpp"
