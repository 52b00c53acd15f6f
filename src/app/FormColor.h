#pragma once
// Colours as the settings file and the chart defaults keep them: one integer
// 0x00BBGGRR (red in the low byte). Bits above the blue byte are ignored.

#include <QColor>

#include <cstdint>

QColor ColorFromBGR(uint32_t AValue);
int ColorToBGR(const QColor &AColor);
