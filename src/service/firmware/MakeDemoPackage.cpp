// Build-time tool: writes the firmware package built into the program. The
// images are demo firmware of our own for the simulated meter (an application
// at address 0 and a small bootloader at the top of the buffer), generated
// deterministically so every build embeds the same bytes.
//
// usage: rovav-fwp-demo OUTPUT.fwp

#include "service/FWPTools.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

namespace {

constexpr uint32_t kApiSize = 16 * 1024;
constexpr uint32_t kBootAddr = 0x1F000;
constexpr uint32_t kBootSize = 2 * 1024;

QByteArray DemoImage(const char *ABanner, uint32_t ASize, uint32_t ASeed)
{
    QByteArray bytes(ABanner);
    bytes.append('\0');
    uint32_t x = ASeed;
    while (uint32_t(bytes.size()) < ASize) {
        x = x * 1664525u + 1013904223u;
        bytes.append(char(x >> 24));
    }
    return bytes;
}

double DayCount(const QDate &ADate)
{
    return double(QDate(1899, 12, 30).daysTo(ADate));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: rovav-fwp-demo OUTPUT.fwp\n";
        return 2;
    }
    try {
        TFWPData fwp;
        fwp.SetAPI_Name(QStringLiteral("DUR207"));
        fwp.API().SetIntelhex(TIntelHex::MakeIntelhex(
            0, DemoImage("ROVAV demo application for the simulated DUR207 meter", kApiSize, 207)));
        fwp.BOOT().SetIntelhex(TIntelHex::MakeIntelhex(
            kBootAddr, DemoImage("ROVAV demo bootloader", kBootSize, 1)));
        fwp.SetAPI_CRC16(fwp.API().CRC16());
        fwp.SetAPI_CRC32(fwp.API().CRC32());
        fwp.SetBOOT_entry(kBootAddr);
        fwp.SetBOOT_CRC16(fwp.BOOT().CRC16());
        fwp.SetBOOT_CRC32(fwp.BOOT().CRC32());
        const double date = DayCount(QDate(2026, 12, 1));
        fwp.SetFW(TFWInfo{{1, date, 0}, QStringLiteral("Demo firmware")});
        fwp.SetHW(THWInfo{{1, date, 0}, 0, 0});
        fwp.SaveToFile(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception &e) {
        err << "rovav-fwp-demo: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    return 0;
}
