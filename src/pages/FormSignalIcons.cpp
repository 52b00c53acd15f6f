/*
 * Paints the info, warning and error marks with QPainter into transparent square pixmaps and
 * gathers several sizes of one mark into an icon. SignalPixmap draws every kind on a fixed 32 by
 * 32 grid scaled to the requested device pixels, so the shapes keep their proportions at any size,
 * and SignalIcon asks it for three sizes.
 */
#include "pages/FormSignalIcons.h"

#include <QPainter>
#include <QPainterPath>

QPixmap SignalPixmap(TSignalIconKind AKind, int ASize, qreal ADevicePixelRatio)
{
    // Device pixels are the logical size times the ratio, truncated and at least 1: size 16 at
    // ratio 1.5 gives 24, and a size of zero still gives a 1 by 1 pixmap.
    const int px = std::max(1, int(ASize * ADevicePixelRatio));
    QPixmap pixmap(px, px);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At 24 device pixels one grid unit is 0.75 pixels.
    p.scale(px / 32.0, px / 32.0); // drawn on a 32 x 32 grid
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(22);
    p.setFont(font);
    switch (AKind) {
    case sikInfo:
        p.setPen(QPen(QColor(0x1F, 0x4E, 0x9E), 1.5));
        p.setBrush(QColor(0x3A, 0x7B, 0xD5));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 3, 28, 28), Qt::AlignCenter, QStringLiteral("i"));
        break;
    case sikWarning: {
        QPainterPath triangle;
        triangle.moveTo(16, 2);
        triangle.lineTo(30.5, 28.5);
        triangle.lineTo(1.5, 28.5);
        triangle.closeSubpath();
        p.setPen(QPen(QColor(0x8A, 0x6D, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xF5, 0xC2, 0x11));
        p.drawPath(triangle);
        p.setPen(Qt::black);
        // The exclamation mark uses a smaller glyph than the info letter so it fits inside the
        // triangle.
        font.setPixelSize(18);
        p.setFont(font);
        p.drawText(QRectF(1.5, 9, 29, 20), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    case sikError:
        p.setPen(QPen(QColor(0x8B, 0x10, 0x10), 1.5));
        p.setBrush(QColor(0xD9, 0x2B, 0x2B));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
        p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
        break;
    }
    p.end();
    // Setting the ratio after painting makes the pixmap report ASize logical pixels; a kind
    // outside the three cases leaves it fully transparent.
    pixmap.setDevicePixelRatio(ADevicePixelRatio);
    return pixmap;
}

QIcon SignalIcon(TSignalIconKind AKind)
{
    QIcon icon;
    // With the default ratio of 1 the icon holds 16, 24 and 32 pixel versions and QIcon picks the
    // closest one.
    for (int size : {16, 24, 32})
        icon.addPixmap(SignalPixmap(AKind, size));
    return icon;
}
