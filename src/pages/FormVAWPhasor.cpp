/*
 * Paints the phasor diagram: the background, an outer circle with three dashed inner rings, both
 * axes, and dashed diagonals every 30°. It then draws an arrow from the centre for each phasor
 * that is drawn, and writes the labels in a second pass. Unit coordinates are mapped onto a circle
 * sized from the widget, with Y pointing up. Each setter stores its value and schedules a repaint.
 * A right click asks the page for its menu.
 */
#include "pages/FormVAWCharts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

TVAWPhasorChart::TVAWPhasorChart(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("ChartPolar"));
}

void TVAWPhasorChart::SetPhasors(const std::array<TPhasor, 6> &APhasors)
{
    FPhasors = APhasors;
    update();
}

void TVAWPhasorChart::Clear()
{
    FPhasors = {};
    update();
}

void TVAWPhasorChart::SetTextColor(const QColor &AColor)
{
    FTextColor = AColor;
    update();
}

void TVAWPhasorChart::SetBackground(const QColor &AColor)
{
    FBackground = AColor;
    update();
}

void TVAWPhasorChart::SetPenWidth(int AWidth)
{
    FPenWidth = std::max(1, AWidth);
    update();
}

void TVAWPhasorChart::SetMarkPixels(int APixels)
{
    // The mark size is both the label font size and the margin kept around the circle, so it never
    // drops below 6 pixels.
    FMarkPixels = std::max(6, APixels);
    update();
}

void TVAWPhasorChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FBackground);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Room around the circle for the labels of arrows that reach it.
    const double side = std::min(width(), height()) - 8 - 2 * FMarkPixels;
    // A widget this small shows only its background. For example, a 60×60 widget with the default
    // 8-pixel marks still gets side 36 and radius 18.
    if (side <= 10)
        return;
    const QPointF c(width() / 2.0, height() / 2.0);
    const double radius = side / 2.0;
    // Screen y grows downward, so Y is subtracted: unit point (0, 1) lands on the top of the
    // circle.
    auto map = [&](double AX, double AY) { return QPointF(c.x() + AX * radius, c.y() - AY * radius); };

    const QPen silverDash(QColor(192, 192, 192), 1, Qt::DashLine);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(FTextColor, 2));
    p.drawEllipse(c, radius, radius);
    p.setPen(silverDash);
    for (double rr : {0.75, 0.5, 0.25})
        p.drawEllipse(c, radius * rr, radius * rr);
    p.setPen(QPen(FTextColor, 1));
    p.drawLine(map(-1, 0), map(1, 0));
    p.drawLine(map(0, -1), map(0, 1));
    p.setPen(silverDash);
    for (double deg : {30.0, 60.0, 120.0, 150.0}) {
        const double a = deg * std::numbers::pi / 180;
        // Each diagonal runs through the centre, so these four give, with the axes, a line every
        // 30° all round.
        p.drawLine(map(-std::cos(a), -std::sin(a)), map(std::cos(a), std::sin(a)));
    }

    // Arrows, then their labels on top.
    const double head = 3.0 * FPenWidth;
    for (const TPhasor &ph : FPhasors) {
        if (!ph.Drawn())
            continue;
        const QColor color = ph.IsCurrent ? kCurrentColor : TVAWPhasorChart::kVoltageColor;
        const QPointF end = map(ph.X(), ph.Y());
        const QPointF dir = (end - c) / std::hypot(end.x() - c.x(), end.y() - c.y());
        const QPointF normal(-dir.y(), dir.x());
        // The shaft stops where the head begins, so its flat cap stays under the tip. With pen
        // width 2 the head is 6 px long and 6 px wide at its base.
        const QPointF base = end - dir * head;
        p.setPen(QPen(color, FPenWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c, base);
        QPainterPath arrow;
        arrow.moveTo(end);
        arrow.lineTo(base + normal * (head / 2));
        arrow.lineTo(base - normal * (head / 2));
        arrow.closeSubpath();
        p.fillPath(arrow, color);
    }
    QFont f = font();
    f.setPixelSize(FMarkPixels);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    // Labels get a loop of their own so no later arrow paints over them.
    for (const TPhasor &ph : FPhasors) {
        if (!ph.Labelled())
            continue;
        QPointF at = map(ph.X(), ph.Y());
        const double tw = fm.horizontalAdvance(ph.Label) + 2;
        // In the upper-left quadrant the text box is moved up and left by its own size, so it ends
        // at the arrow tip.
        if (ph.X() < 0 && ph.Y() > 0)
            at -= QPointF(tw, fm.height());
        // The clamps keep the label inside the widget, and std::max keeps the clamp bounds in
        // order when the label is wider or taller than the widget.
        at.setX(std::clamp(at.x(), 0.0, std::max(0.0, width() - tw)));
        at.setY(std::clamp(at.y(), 0.0, std::max(0.0, double(height() - fm.height()))));
        p.setPen(ph.IsCurrent ? kCurrentColor : kVoltageColor);
        p.drawText(QRectF(at, QSizeF(tw, fm.height())), Qt::AlignLeft | Qt::AlignTop,
                   ph.Label);
    }
}

void TVAWPhasorChart::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::RightButton)
        emit MenuRequested(AEvent->globalPosition().toPoint());
    else
        QWidget::mousePressEvent(AEvent);
}
