#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

// A Windows enhanced metafile that holds one picture: EMR_HEADER, one
// EMR_STRETCHDIBITS with the picture as a 24-bit bottom-up DIB, EMR_EOF.
// Qt has no metafile writer off Windows, and a bitmap record is what other
// programs import most reliably. The picture comes as AWidth x AHeight
// pixels 0xAARRGGBB, row by row from the top (QImage::Format_RGB32 /
// ARGB32 scan lines); alpha is dropped. ADpi sets the physical frame size.
// Caller errors (pixel count too small) throw std::invalid_argument.
QByteArray EmfFromPixels(int AWidth, int AHeight, std::span<const uint32_t> APixels, int ADpi = 96);

// Writes the metafile; throws std::runtime_error with a fixed message naming
// the file when it cannot be written.
void SaveEmfFile(const QByteArray &AEmf, const QString &AFileName);
