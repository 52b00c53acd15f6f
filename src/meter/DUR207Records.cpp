#include "meter/DUR207Records.h"

namespace {

std::size_t ZeroTerminatedLength(const char *AField, std::size_t ASize)
{
    const void *zero = std::memchr(AField, 0, ASize);
    return zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - AField) : ASize;
}

} // namespace

QString DUR207Latin1Field(const char *AField, std::size_t ASize)
{
    return QString::fromLatin1(AField, static_cast<qsizetype>(ZeroTerminatedLength(AField, ASize)));
}

QString DUR207Utf8Field(const char *AField, std::size_t ASize)
{
    return QString::fromUtf8(AField, static_cast<qsizetype>(ZeroTerminatedLength(AField, ASize)));
}

void DUR207SetUtf8Field(char *AField, std::size_t ASize, const QString &AText)
{
    std::memset(AField, 0, ASize);
    QByteArray utf8 = AText.toUtf8();
    // A zero inside the text would end it early on reading; stop there.
    if (const qsizetype zero = utf8.indexOf('\0'); zero >= 0)
        utf8.truncate(zero);
    auto len = static_cast<std::size_t>(utf8.size());
    if (len > ASize) {
        len = ASize;
        // Never leave half a multi-byte sequence at the end.
        while (len > 0 && (static_cast<uint8_t>(utf8[static_cast<qsizetype>(len)]) & 0xC0) == 0x80)
            --len;
    }
    std::memcpy(AField, utf8.constData(), len);
}
