// fwp-pack OUT --api API.hex [--boot BOOT.hex] [field options]: writes a
// firmware package. Checksums and the bootloader entry default to the values
// of the images, the device name to "DUR207".

#include "CliVerbs.h"

#include "service/FWPTools.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

#include <optional>

namespace cli {

// Defined in CliHexInfo.cpp; it throws when the file cannot be opened.
QStringList ReadHexFile(const QString &AFileName); // CliHexInfo.cpp

namespace {

// One numeric option: its long name and its help text. Each of these takes the value name N.
struct TNumOption
{
    const char *name;
    const char *help;
};

// Order only affects the help listing; the values are read by name through num.
const TNumOption kNumOptions[] = {
    {"fw-vernum", "firmware version number"},
    {"fw-modif", "firmware modification number"},
    {"hw-vernum", "hardware version number"},
    {"hw-modif", "hardware modification number"},
    {"hw-serial", "hardware serial number"},
    {"hw-upid", "processor id"},
    {"api-crc16", "application CRC-16 (default: of the image)"},
    {"api-crc32", "application CRC-32 (default: of the image)"},
    {"boot-entry", "bootloader entry (default: start of the image)"},
    {"boot-crc16", "bootloader CRC-16 (default: of the image)"},
    {"boot-crc32", "bootloader CRC-32 (default: of the image)"},
};

// Unsigned 32-bit number, decimal or "0x" hexadecimal.
std::optional<uint32_t> ParseNumber(const QString &AText)
{
    bool ok = false;
    // A "0x" or "0X" prefix selects base 16 for the rest, otherwise base 10: "0x1F" gives 31, and
    // a bare "0x" leaves an empty string that fails to parse.
    const qulonglong v = AText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? AText.mid(2).toULongLong(&ok, 16)
                                                                                     : AText.toULongLong(&ok, 10);
    // Values beyond 32 bits are rejected: 4294967296 gives nullopt.
    if (!ok || v > 0xFFFFFFFFull)
        return std::nullopt;
    return uint32_t(v);
}

std::optional<double> ParseDate(const QString &AText)
{
    // An unset option reads as empty, which stores 0.0, the value fwp-info's DateText prints as an
    // empty date.
    if (AText.isEmpty())
        return 0.0;
    const QDate d = QDate::fromString(AText, QStringLiteral("d.M.yyyy"));
    if (!d.isValid())
        return std::nullopt;
    // Stored as a day count from the same day zero fwp-info's DateText uses, so a packed date
    // prints back unchanged.
    return double(QDate(1899, 12, 30).daysTo(d));
}

} // namespace

int RunFwpPack(const QStringList &AArgs)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("package file to write"));
    p.addOption({QStringLiteral("api"), QStringLiteral("application image"), QStringLiteral("HEX")});
    p.addOption({QStringLiteral("boot"), QStringLiteral("bootloader image"), QStringLiteral("HEX")});
    p.addOption({QStringLiteral("api-name"), QStringLiteral("device name"), QStringLiteral("TEXT"), QStringLiteral("DUR207")});
    p.addOption({QStringLiteral("fw-date"), QStringLiteral("firmware date d.M.yyyy"), QStringLiteral("DATE")});
    p.addOption({QStringLiteral("fw-modiftxt"), QStringLiteral("modification text (32 characters)"), QStringLiteral("TEXT")});
    p.addOption({QStringLiteral("hw-date"), QStringLiteral("hardware date d.M.yyyy"), QStringLiteral("DATE")});
    for (const auto &o : kNumOptions)
        p.addOption({QString::fromLatin1(o.name), QString::fromLatin1(o.help), QStringLiteral("N")});
    // parse treats the first element as the program name, hence the verb is prepended. Unknown
    // options or missing values make it fail with errorText.
    if (!p.parse(QStringList{QStringLiteral("fwp-pack")} + AArgs))
        return UsageError(p.errorText());
    if (p.positionalArguments().size() != 1)
        return UsageError(
            QCoreApplication::translate("CliFwpPack", "fwp-pack vyžaduje právě jeden VÝSTUPní soubor"));
    if (!p.isSet(QStringLiteral("api")))
        return UsageError(QCoreApplication::translate("CliFwpPack", "fwp-pack vyžaduje --api HEX"));

    // An unset option yields ADefault; a set but unparsable one yields nullopt, which is checked
    // after all values are read.
    auto num = [&](const char *AName, uint32_t ADefault) -> std::optional<uint32_t> {
        const QString name = QString::fromLatin1(AName);
        return p.isSet(name) ? ParseNumber(p.value(name)) : std::optional<uint32_t>(ADefault);
    };
    // Dates are validated before any image file is read.
    const auto fwDate = ParseDate(p.value(QStringLiteral("fw-date")));
    const auto hwDate = ParseDate(p.value(QStringLiteral("hw-date")));
    if (!fwDate || !hwDate)
        return UsageError(QCoreApplication::translate("CliFwpPack", "data se zapisují ve tvaru d.M.yyyy"));

    try {
        TFWPData fwp;
        // Images are loaded before the numbers because the CRC and entry defaults come from them.
        // Without --boot, the BOOT defaults come from the image as it was left untouched.
        fwp.API().SetIntelhex(ReadHexFile(p.value(QStringLiteral("api"))));
        if (p.isSet(QStringLiteral("boot")))
            fwp.BOOT().SetIntelhex(ReadHexFile(p.value(QStringLiteral("boot"))));

        const auto fwVer = num("fw-vernum", 0), fwModif = num("fw-modif", 0);
        const auto hwVer = num("hw-vernum", 0), hwModif = num("hw-modif", 0);
        const auto serial = num("hw-serial", 0), upid = num("hw-upid", 0);
        const auto apiCrc16 = num("api-crc16", fwp.API().CRC16()), apiCrc32 = num("api-crc32", fwp.API().CRC32());
        const auto entry = num("boot-entry", fwp.BOOT().StartAddr());
        const auto bootCrc16 = num("boot-crc16", fwp.BOOT().CRC16()), bootCrc32 = num("boot-crc32", fwp.BOOT().CRC32());
        // The CRC-16 values are left out here because the next check covers both their nullopt
        // case and their range.
        for (const auto *v : {&fwVer, &fwModif, &hwVer, &hwModif, &serial, &upid, &apiCrc32, &entry, &bootCrc32})
            if (!*v)
                return UsageError(QCoreApplication::translate(
                    "CliFwpPack", "čísla jsou 32bitová bez znaménka, desítková nebo šestnáctková s 0x"));
        // The range check keeps the narrowing casts below lossless: 0x10000 is rejected instead of
        // being truncated to 0.
        if (!apiCrc16 || *apiCrc16 > 0xFFFF || !bootCrc16 || *bootCrc16 > 0xFFFF)
            return UsageError(
                QCoreApplication::translate("CliFwpPack", "hodnoty CRC-16 jsou nejvýše 0xFFFF"));

        fwp.SetAPI_Name(p.value(QStringLiteral("api-name")));
        fwp.SetFW(TFWInfo{{*fwVer, *fwDate, *fwModif}, p.value(QStringLiteral("fw-modiftxt"))});
        fwp.SetHW(THWInfo{{*hwVer, *hwDate, *hwModif}, *serial, *upid});
        fwp.SetAPI_CRC16(uint16_t(*apiCrc16));
        fwp.SetAPI_CRC32(*apiCrc32);
        fwp.SetBOOT_entry(*entry);
        fwp.SetBOOT_CRC16(uint16_t(*bootCrc16));
        fwp.SetBOOT_CRC32(*bootCrc32);
        // SaveToFile may throw; the message goes to stderr with kExitFailed.
        fwp.SaveToFile(p.positionalArguments().at(0));
        return kExitOk;
    } catch (const std::exception &e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << "\n";
        return kExitFailed;
    }
}

} // namespace cli
