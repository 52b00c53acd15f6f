#include "pages/EmfWriter.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr uint32_t EMR_HEADER = 1;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMR_STRETCHDIBITS = 81;
constexpr uint32_t ENHMETA_SIGNATURE = 0x464D4520; // " EMF"
constexpr uint32_t EMF_VERSION = 0x00010000;
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t DIB_RGB_COLORS = 0;

constexpr uint32_t kHeaderSize = 108;        // with both header extensions
constexpr uint32_t kStretchDIBitsSize = 80;  // fixed part of EMR_STRETCHDIBITS
constexpr uint32_t kBitmapInfoSize = 40;     // BITMAPINFOHEADER, no colour table
constexpr uint32_t kEofSize = 20;

class TLittleEndianWriter
{
public:
    explicit TLittleEndianWriter(QByteArray &AOut) : FOut(AOut) {}
    void U16(uint16_t AValue)
    {
        FOut.append(static_cast<char>(AValue & 0xFF));
        FOut.append(static_cast<char>(AValue >> 8));
    }
    void U32(uint32_t AValue)
    {
        U16(static_cast<uint16_t>(AValue & 0xFFFF));
        U16(static_cast<uint16_t>(AValue >> 16));
    }
    void I32(int32_t AValue) { U32(static_cast<uint32_t>(AValue)); }
    void Rect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom)
    {
        I32(ALeft);
        I32(ATop);
        I32(ARight);
        I32(ABottom);
    }

private:
    QByteArray &FOut;
};

} // namespace

QByteArray EmfFromPixels(int AWidth, int AHeight, std::span<const uint32_t> APixels, int ADpi)
{
    if (AWidth < 0 || AHeight < 0 || APixels.size() < size_t(AWidth) * size_t(AHeight))
        throw std::invalid_argument("EmfFromPixels: pixel data smaller than the picture");
    // An empty picture still makes a valid one-pixel metafile.
    const int32_t w = std::max(1, AWidth);
    const int32_t h = std::max(1, AHeight);
    const int dpi = ADpi > 0 ? ADpi : 96;
    const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t bitsSize = rowBytes * static_cast<uint32_t>(h);
    const uint32_t stretchSize = kStretchDIBitsSize + kBitmapInfoSize + bitsSize;
    const uint32_t fileSize = kHeaderSize + stretchSize + kEofSize;
    // Physical size of the picture in micrometres, from the resolution.
    const auto um = [dpi](int32_t ACount) { return static_cast<int32_t>(std::lround(ACount * 25400.0 / dpi)); };

    QByteArray out;
    out.reserve(static_cast<qsizetype>(fileSize));
    TLittleEndianWriter wr(out);

    // EMR_HEADER: bounds in device pixels and frame in 0.01 mm, both inclusive.
    wr.U32(EMR_HEADER);
    wr.U32(kHeaderSize);
    wr.Rect(0, 0, w - 1, h - 1);
    wr.Rect(0, 0, um(w) / 10 - 1, um(h) / 10 - 1);
    wr.U32(ENHMETA_SIGNATURE);
    wr.U32(EMF_VERSION);
    wr.U32(fileSize);
    wr.U32(3);  // nRecords
    wr.U16(1);  // nHandles: index 0 is reserved
    wr.U16(0);  // sReserved
    wr.U32(0);  // nDescription
    wr.U32(0);  // offDescription
    wr.U32(0);  // nPalEntries
    wr.I32(w);  // szlDevice: the reference device is the picture itself
    wr.I32(h);
    wr.I32(std::max(1, um(w) / 1000)); // szlMillimeters
    wr.I32(std::max(1, um(h) / 1000));
    wr.U32(0);  // cbPixelFormat
    wr.U32(0);  // offPixelFormat
    wr.U32(0);  // bOpenGL
    wr.I32(um(w)); // szlMicrometers
    wr.I32(um(h));

    // EMR_STRETCHDIBITS: the whole DIB onto the same rectangle, 1:1.
    wr.U32(EMR_STRETCHDIBITS);
    wr.U32(stretchSize);
    wr.Rect(0, 0, w - 1, h - 1);
    wr.I32(0); // xDest
    wr.I32(0); // yDest
    wr.I32(0); // xSrc
    wr.I32(0); // ySrc
    wr.I32(w); // cxSrc
    wr.I32(h); // cySrc
    wr.U32(kStretchDIBitsSize); // offBmiSrc
    wr.U32(kBitmapInfoSize);    // cbBmiSrc
    wr.U32(kStretchDIBitsSize + kBitmapInfoSize); // offBitsSrc
    wr.U32(bitsSize);           // cbBitsSrc
    wr.U32(DIB_RGB_COLORS);
    wr.U32(SRCCOPY);
    wr.I32(w); // cxDest
    wr.I32(h); // cyDest
    // BITMAPINFOHEADER
    const int32_t pelsPerMeter = static_cast<int32_t>(std::lround(dpi / 0.0254));
    wr.U32(kBitmapInfoSize);
    wr.I32(w);
    wr.I32(h); // positive: rows bottom-up
    wr.U16(1);  // planes
    wr.U16(24); // bits per pixel
    wr.U32(0);  // BI_RGB
    wr.U32(bitsSize);
    wr.I32(pelsPerMeter);
    wr.I32(pelsPerMeter);
    wr.U32(0); // colours used
    wr.U32(0); // colours important
    // Pixel rows, bottom row first, blue-green-red, padded to 4 bytes.
    for (int32_t y = h - 1; y >= 0; --y) {
        const qsizetype rowStart = out.size();
        if (y < AHeight) {
            for (int32_t x = 0; x < AWidth; ++x) {
                const uint32_t argb = APixels[size_t(y) * size_t(AWidth) + size_t(x)];
                out.append(static_cast<char>(argb & 0xFF));
                out.append(static_cast<char>((argb >> 8) & 0xFF));
                out.append(static_cast<char>((argb >> 16) & 0xFF));
            }
        }
        out.append(QByteArray(static_cast<qsizetype>(rowBytes) - (out.size() - rowStart), '\0'));
    }

    // EMR_EOF without a palette.
    wr.U32(EMR_EOF);
    wr.U32(kEofSize);
    wr.U32(0);  // nPalEntries
    wr.U32(16); // offPalEntries
    wr.U32(kEofSize); // nSizeLast
    return out;
}

void SaveEmfFile(const QByteArray &AEmf, const QString &AFileName)
{
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(AEmf) != AEmf.size() || !file.commit())
        throw std::runtime_error(QCoreApplication::translate("ChartExport", "Soubor \"%1\" nelze uložit!")
                                     .arg(AFileName)
                                     .toStdString());
}
