#pragma once
// Widget-side bridge from a rendered picture to the metafile writer; include
// only from code that links Qt Gui.

#include "pages/EmfWriter.h"

#include <QImage>

#include <vector>

inline QByteArray EmfFromImage(const QImage &AImage, int ADpi = 96)
{
    const QImage image = AImage.convertToFormat(QImage::Format_RGB32);
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        pixels.insert(pixels.end(), line, line + image.width());
    }
    return EmfFromPixels(image.width(), image.height(), pixels, ADpi);
}
