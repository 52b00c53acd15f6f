// The firmware package reader. The first byte picks the layer the rest of
// the input is fed to: the whole package file (header, decipher, checksum),
// a bzip2 body, or the package text wrapped into a valid envelope so the
// fuzzer reaches the INI and Intel HEX parts past the checksum.
#include "service/FWPTools.h"

#include <QByteArray>

namespace {

QString Written(QString AText)
{
    return AText.replace(u'\r', u' ').replace(u'\n', u' ').trimmed();
}

QStringList Written(const QStringList &AList)
{
    QStringList out;
    for (const QString &s : AList) out << Written(s);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    if (ASize < 1) return 0;
    const uint8_t mode = AData[0] % 3;
    const QByteArray bytes(reinterpret_cast<const char *>(AData + 1), qsizetype(ASize - 1));
    try {
        TFWPData fwp;
        switch (mode) {
        case 0:
            fwp.LoadFromBytes(bytes);
            break;
        case 1:
            (void)fwp::BZDecompress(bytes);
            return 0;
        default:
            fwp.LoadFromBytes(fwp::Pack(bytes));
            break;
        }
        (void)fwp.VersionNumber();
        // A package that loaded is written and read back the same; line
        // breaks inside a value are written as spaces by the INI writer.
        TFWPData again;
        again.LoadFromBytes(fwp.SaveToBytes());
        if (Written(again.API().List()) != Written(fwp.API().List()) ||
            Written(again.BOOT().List()) != Written(fwp.BOOT().List()) ||
            Written(again.API_Name()) != Written(fwp.API_Name()))
            __builtin_trap();
    } catch (const ExceptionFWP &) {
    } catch (const IntelHexException &) {
    } catch (const EBZDecompressionError &) {
    }
    return 0;
}
