/*
 * Converts between QColor and the packed 0x00BBGGRR integer the settings keep, red lowest.
 */
#include "app/FormColor.h"

QColor ColorFromBGR(uint32_t AValue)
{
    return QColor(int(AValue & 0xFF), int((AValue >> 8) & 0xFF), int((AValue >> 16) & 0xFF));
}

int ColorToBGR(const QColor &AColor)
{
    return AColor.red() | (AColor.green() << 8) | (AColor.blue() << 16);
}
