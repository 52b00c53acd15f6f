/*
 * Paints three vertical bars with value marks, axis labels, optional minimum and maximum limit
 * lines and coloured limit stripes at the plot edges, and maps right-clicks to a bar or limit
 * line. Each setter stores its value and schedules a repaint. paintEvent and PartAt both rebuild
 * the plot rectangle and value range through PlotRect and ValueRange, so a hit test matches the
 * last painting while size and values stay the same. A right-click on a part emits
 * PartColorRequested, anywhere else MenuRequested.
 */
#include "pages/FormVAWCharts.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 6;

// Formats with a decimal comma and clamps negative decimals to zero, so 230.456 with 2 decimals
// gives "230,46".
QString FixedComma(double AValue, int ADecimals)
{
    QString s = QString::number(AValue, 'f', std::max(0, ADecimals));
    s.replace(u'.', u',');
    return s;
}

} // namespace

TVAWBarChart::TVAWBarChart(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("ChartBar"));
}

void TVAWBarChart::SetTitle(const QString &ATitle)
{
    FTitle = ATitle;
    update();
}

void TVAWBarChart::SetTextColor(const QColor &AColor)
{
    FTextColor = AColor;
    update();
}

void TVAWBarChart::SetBackground(const QColor &AColor)
{
    FBackground = AColor;
    update();
}

void TVAWBarChart::SetPenWidth(int AWidth)
{
    FPenWidth = std::max(1, AWidth);
    update();
}

void TVAWBarChart::SetFonts(const TVAWChartFonts &AFonts)
{
    FFonts = AFonts;
    update();
}

void TVAWBarChart::SetDecimals(int ADecimals)
{
    FDecimals = ADecimals;
    update();
}

void TVAWBarChart::SetBars(const std::array<double, 3> &AValues, const std::array<QString, 3> &ALabels,
                           const std::array<QColor, 3> &AColors)
{
    FValues = AValues;
    FLabels = ALabels;
    FColors = AColors;
    update();
}

void TVAWBarChart::SetValues(const std::array<double, 3> &AValues)
{
    // Equal arrays skip the repaint; an array holding NaN never compares equal, so it always
    // repaints.
    if (AValues == FValues)
        return;
    FValues = AValues;
    update();
}

void TVAWBarChart::SetLimits(double AMinimal, double AMaximal, bool ADecorate)
{
    FLimitMinimal = AMinimal;
    FLimitMaximal = AMaximal;
    FDecorate = ADecorate;
    update();
}

void TVAWBarChart::SetLimitColors(const QColor &AMin, const QColor &AMax)
{
    FMinColor = AMin;
    FMaxColor = AMax;
    update();
}

void TVAWBarChart::SetLimitLinesVisible(bool AMin, bool AMax)
{
    FShowMin = AMin;
    FShowMax = AMax;
    update();
}

void TVAWBarChart::Clear()
{
    // Labels, colours and the stripe flag survive a clear.
    FValues = {};
    FLimitMinimal = FLimitMaximal = 0;
    FTitle.clear();
    update();
}

void TVAWBarChart::ValueRange(double &AMin, double &AMax) const
{
    // The range always contains zero, skips non-finite values and is lifted by both limits. With
    // values 229, 230, 231 and limits 207 and 253: lo 0, hi 253, pad 30.36, so hi becomes 283.36
    // and lo stays 0.
    AMin = 0;
    AMax = 0;
    for (double v : FValues)
        if (std::isfinite(v)) {
            AMin = std::min(AMin, v);
            AMax = std::max(AMax, v);
        }
    AMax = std::max({AMax, FLimitMaximal, FLimitMinimal});
    // A flat range, such as all zeros, becomes one unit tall so mapY never divides by zero.
    if (AMax - AMin < 1e-9)
        AMax = AMin + 1;
    const double pad = (AMax - AMin) * 0.12; // room for the value marks
    AMax += pad;
    if (AMin < 0)
        AMin -= pad;
}

QRect TVAWBarChart::PlotRect() const
{
    QFont lf = font();
    lf.setPixelSize(FFonts.Labels);
    QFont tf = font();
    tf.setPixelSize(FFonts.Title);
    const QFontMetrics lm(lf), tm(tf);
    double lo, hi;
    ValueRange(lo, hi);
    // The left margin fits the wider of the two end labels, since a negative lower end can be the
    // wider one.
    const int labelWidth = std::max(lm.horizontalAdvance(FixedComma(hi, FDecimals)),
                                    lm.horizontalAdvance(FixedComma(lo, FDecimals)));
    const int top = kMargin + tm.height() + kMargin;
    const int left = kMargin + labelWidth + 6;
    const int bottom = height() - kMargin - lm.height() - 4;
    const int right = width() - kMargin - BarStripeWidth(width()) / 2;
    // The rectangle keeps at least 10 pixels each way so tiny widgets still get a usable plot.
    return QRect(QPoint(left, top), QPoint(std::max(left + 10, right), std::max(top + 10, bottom)));
}

void TVAWBarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FBackground);
    QFont lf = font();
    lf.setPixelSize(FFonts.Labels);
    QFont tf = font();
    tf.setPixelSize(FFonts.Title);
    tf.setBold(true);
    const QFontMetrics lm(lf);

    p.setPen(FTextColor);
    p.setFont(tf);
    p.drawText(QRect(0, kMargin, width(), QFontMetrics(tf).height()), Qt::AlignHCenter | Qt::AlignTop, FTitle);
    p.setFont(lf);

    const QRect r = PlotRect();
    double lo, hi;
    ValueRange(lo, hi);
    // Linear map with lo at the bottom edge: with lo 0, hi 283.36 and a 200 pixel plot, 230 lands
    // about 162 pixels above the bottom.
    auto mapY = [&](double V) { return r.bottom() - (V - lo) / (hi - lo) * r.height(); };

    // Axis labels at the ends and at zero.
    for (double v : {lo, 0.0, hi}) {
        const double py = mapY(v);
        p.drawText(QRectF(0, py - lm.height() / 2.0, r.left() - 6, lm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   FixedComma(v, FDecimals));
    }
    p.setPen(QPen(FTextColor, 1));
    p.drawRect(r);
    p.drawLine(QPointF(r.left(), mapY(0)), QPointF(r.right(), mapY(0)));

    // The plot is split into three equal slots, and each bar fills the middle 60 % of its slot.
    const double slot = r.width() / 3.0;
    auto barCenter = [&](int AIndex) { return r.left() + slot * (AIndex + 0.5); };
    for (int i = 0; i < 3; ++i) {
        // Non-finite values are drawn as an empty bar marked with zero.
        const double v = std::isfinite(FValues[i]) ? FValues[i] : 0;
        const double x = barCenter(i) - slot * 0.3;
        // The bar spans from the zero line to the value, so negative values hang downwards.
        const QRectF bar(QPointF(x, std::min(mapY(v), mapY(0))), QPointF(x + slot * 0.6, std::max(mapY(v), mapY(0))));
        p.fillRect(bar, FColors[i].isValid() ? FColors[i] : QColor(Qt::gray));
        p.setPen(FTextColor);
        p.drawText(QRectF(barCenter(i) - slot / 2, r.bottom() + 2, slot, lm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   FLabels[i]);
        // The value mark sits above a positive bar and below a negative one.
        const double markY = v >= 0 ? bar.top() - lm.height() - 1 : bar.bottom() + 1;
        p.drawText(QRectF(barCenter(i) - slot / 2, markY, slot, lm.height()), Qt::AlignCenter,
                   FixedComma(v, FDecimals));
    }

    // Limit lines from the first bar to the last.
    auto limitLine = [&](double AValue, const QColor &AColor, bool AVisible) {
        // A limit of zero or less counts as unset and draws no line.
        if (AValue <= 0 || !AVisible)
            return;
        p.setPen(QPen(AColor, FPenWidth));
        p.drawLine(QPointF(barCenter(0), mapY(AValue)), QPointF(barCenter(2), mapY(AValue)));
    };
    limitLine(FLimitMinimal, FMinColor, FShowMin);
    limitLine(FLimitMaximal, FMaxColor, FShowMax);

    // Limit stripes at both edges, half inside the plot, from zero upwards.
    if (FDecorate) {
        const int w = BarStripeWidth(width());
        const double inset = w / 2.0;
        // Stripe bands are clamped to the plot shrunk by half a stripe width, so the stripe never
        // overruns the frame.
        const double top = r.top() + inset, bottom = r.bottom() - inset;
        auto clampY = [&](double Y) { return std::clamp(Y, top, bottom); };
        struct TBand
        {
            double From, To;
            QColor Color;
        };
        std::vector<TBand> bands;
        double from = 0;
        // For limits 207 and 253 the bands are yellow 0 to 207, green 207 to 253 and red 253 to
        // the top of the range.
        if (FLimitMinimal > 0) {
            bands.push_back({0, FLimitMinimal, QColor(Qt::yellow)});
            from = FLimitMinimal;
        }
        if (FLimitMaximal > 0) {
            bands.push_back({from, FLimitMaximal, QColor(Qt::green)});
            bands.push_back({FLimitMaximal, hi, QColor(Qt::red)});
        } else {
            bands.push_back({from, hi, QColor(Qt::green)}); // no upper limit: nothing is too high
        }
        for (double x : {double(r.left()), double(r.right())}) {
            for (const TBand &b : bands) {
                const double y0 = clampY(mapY(b.From)), y1 = clampY(mapY(b.To));
                // Higher values map to smaller y, so a band that clamps to nothing gives a
                // difference of zero or less and is skipped.
                if (y0 - y1 > 0)
                    p.fillRect(QRectF(x - inset, y1, w, y0 - y1), b.Color);
            }
        }
    }
}

int TVAWBarChart::PartAt(const QPoint &APos) const
{
    const QRect r = PlotRect();
    if (!r.contains(APos))
        return bpNone;
    double lo, hi;
    ValueRange(lo, hi);
    auto mapY = [&](double V) { return r.bottom() - (V - lo) / (hi - lo) * r.height(); };
    // The maximum line is tested before the minimum, within 4 pixels plus the pen width, so a pen
    // width of 2 gives 6 pixels.
    const double tolerance = 4 + FPenWidth;
    if (FLimitMaximal > 0 && FShowMax && std::fabs(mapY(FLimitMaximal) - APos.y()) < tolerance)
        return bpMax;
    if (FLimitMinimal > 0 && FShowMin && std::fabs(mapY(FLimitMinimal) - APos.y()) < tolerance)
        return bpMin;
    const double slot = r.width() / 3.0;
    // The clamp catches a click on the right edge, which would otherwise yield column 3.
    const int i = std::clamp(int((APos.x() - r.left()) / slot), 0, 2);
    // The raw value is used here, so a NaN bar makes both comparisons false and is never hit.
    const double y0 = mapY(0), y1 = mapY(FValues[i]);
    // A 2 pixel slack lets a zero-height bar still be clicked on the zero line.
    if (APos.y() >= std::min(y0, y1) - 2 && APos.y() <= std::max(y0, y1) + 2)
        return bpBar1 + i;
    return bpNone;
}

void TVAWBarChart::mousePressEvent(QMouseEvent *AEvent)
{
    // Any button other than the right one goes to the base handler.
    if (AEvent->button() != Qt::RightButton)
        return QWidget::mousePressEvent(AEvent);
    const int part = PartAt(AEvent->position().toPoint());
    if (part != bpNone)
        emit PartColorRequested(part);
    else
        emit MenuRequested(AEvent->globalPosition().toPoint());
}
