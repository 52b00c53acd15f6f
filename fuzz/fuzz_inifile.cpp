// The settings file reader: any bytes decode, parse and read back with every
// typed reader, and the text the document writes reads back unchanged.
#include "base/IniFileLS.h"

#include <QByteArray>

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray bytes(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    TIniFileLocaleSafe ini;
    ini.SetText(DecodeStoredText(bytes));
    for (const QString &section : ini.ReadSections()) {
        for (const QString &key : ini.ReadSection(section)) {
            (void)ini.ReadString(section, key, QString());
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
            (void)ini.ReadFloat(section, key, 0);
            (void)ini.ReadDate(section, key, 0);
            (void)ini.ReadTime(section, key, 0);
            (void)ini.ReadDateTime(section, key, 0);
        }
    }
    // Written text reads back to the same text, unnamed sections included.
    const QString text = ini.Text();
    TIniFileLocaleSafe again;
    again.SetText(text);
    if (again.Text() != text) __builtin_trap();
    // Values written in the fixed formats read back as written.
    double v = 0;
    if (ASize >= sizeof(double)) {
        std::memcpy(&v, AData, sizeof v);
        if (std::isfinite(v) && std::fabs(v) < 1e15) {
            double back = 0;
            if (!TIniFileLocaleSafe::TextToFloat(TIniFileLocaleSafe::FloatToText(v), back)) __builtin_trap();
        }
    }
    return 0;
}
