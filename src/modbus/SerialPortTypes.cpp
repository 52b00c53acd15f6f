/*
 * Holds the fixed baud-rate and parity tables behind the serial settings. The enum ordinals index
 * the tables directly, so each rate's text, its bits per second and its place in the list come
 * from one row. The FromText functions search the same rows in reverse, and EnumSerialPorts reads
 * the system's port list through Qt.
 */
#include "modbus/SerialPortTypes.h"

#include <QDir>
#include <QSerialPortInfo>

#include <algorithm>
#include <array>

namespace {

struct TBaudRow
{
    uint32_t Bits;
    const char *Text;
};

// Row i belongs to TComPortBaudRate i, so the rows must stay in enum order; for example, br14400
// is row 7.
constexpr std::array<TBaudRow, kComPortBaudRateCount> kBaudRows{{
    {110, "110"},
    {300, "300"},
    {600, "600"},
    {1200, "1200"},
    {2400, "2400"},
    {4800, "4800"},
    {9600, "9600"},
    {14400, "14400"},
    {19200, "19200"},
    {38400, "38400"},
    {56000, "56000"},
    {57600, "57600"},
    {115200, "115200"},
}};

// Indexed by the parity code: 0 none, 1 odd, 2 even.
constexpr std::array<const char *, kComPortParityCount> kParityTexts{"NP", "OP", "EP"};

} // namespace

QString BaudRateText(TComPortBaudRate ABaud)
{
    return ABaud < kComPortBaudRateCount ? QString::fromLatin1(kBaudRows[ABaud].Text) : QString();
}

uint32_t BaudRateBitsPerSecond(TComPortBaudRate ABaud)
{
    return ABaud < kComPortBaudRateCount ? kBaudRows[ABaud].Bits : 0;
}

QString ParityText(TComPortParity AParity)
{
    return AParity < kComPortParityCount ? QString::fromLatin1(kParityTexts[AParity]) : QString();
}

void FillBaudRateList(QStringList &AList)
{
    AList.clear();
    for (const auto &row : kBaudRows)
        AList.append(QString::fromLatin1(row.Text));
}

void FillParityList(QStringList &AList)
{
    AList.clear();
    for (const char *text : kParityTexts)
        AList.append(QString::fromLatin1(text));
}

TComPortBaudRate BaudRateFromText(const QString &AText, TComPortBaudRate ADefault)
{
    // Matches whole texts ignoring case, with no number parsing: "9600" finds br9600, while "
    // 9600" or "9600.0" give ADefault.
    for (int i = 0; i < kComPortBaudRateCount; ++i)
        if (AText.compare(QLatin1String(kBaudRows[i].Text), Qt::CaseInsensitive) == 0)
            return TComPortBaudRate(i);
    return ADefault;
}

TComPortParity ParityFromText(const QString &AText, TComPortParity ADefault)
{
    for (int i = 0; i < kComPortParityCount; ++i)
        if (AText.compare(QLatin1String(kParityTexts[i]), Qt::CaseInsensitive) == 0) return TComPortParity(i);
    return ADefault;
}

void EnumSerialPorts(QStringList &AList)
{
    // Without the kernel's tty class directory there is no device list to
    // trust; keep what the caller had.
    if (!QDir(QStringLiteral("/sys/class/tty")).exists()) return;
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    // The names are put in case-insensitive order for display. removeDuplicates then drops any
    // name the enumeration reported more than once.
    std::sort(names.begin(), names.end(),
              [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    names.removeDuplicates();
    AList = names;
}
