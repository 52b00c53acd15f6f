// The Intel HEX decoder: lines of any content either decode into the image
// buffer or are refused with the decoder's own error and a cleared image.
#include "service/IntelHexTools.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray bytes(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    const QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    TIntelHex hex;
    try {
        hex.SetIntelhex(lines);
    } catch (const IntelHexException &) {
        if (!hex.List().isEmpty() || hex.Size() != 0) __builtin_trap();
        return 0;
    }
    if (hex.StartAddr() >= kIntelHexBufferSize && hex.Size() != 0) __builtin_trap();
    if (hex.EndAddr() > kIntelHexBufferSize) __builtin_trap();
    return 0;
}
