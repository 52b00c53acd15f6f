#pragma once
// Baud rates and parities of a serial Modbus line with their fixed texts, as
// the connection dialog and the device-list file use them, and the list of
// this computer's serial ports. Called on the user-interface thread; none of
// these touch a port.

#include <QString>
#include <QStringList>

#include <cstdint>

enum TComPortBaudRate : uint8_t
{
    br110 = 0,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
};
constexpr int kComPortBaudRateCount = 13;

// The value is also the parity code of the line (none 0, odd 1, even 2).
enum TComPortParity : uint8_t
{
    ptNONE = 0,
    ptODD = 1,
    ptEVEN = 2,
};
constexpr int kComPortParityCount = 3;

// "110" ... "115200"; an out-of-range value gives "".
QString BaudRateText(TComPortBaudRate ABaud);
// 110 ... 115200; an out-of-range value gives 0.
uint32_t BaudRateBitsPerSecond(TComPortBaudRate ABaud);
// "NP", "OP", "EP"; an out-of-range value gives "".
QString ParityText(TComPortParity AParity);

// Clear the list and add the 13 baud-rate texts in ascending order.
void FillBaudRateList(QStringList &AList);
// Clear the list and add "NP", "OP", "EP".
void FillParityList(QStringList &AList);

// The member whose text equals AText ignoring case, else ADefault.
TComPortBaudRate BaudRateFromText(const QString &AText, TComPortBaudRate ADefault);
TComPortParity ParityFromText(const QString &AText, TComPortParity ADefault);

// Replace the list with the names of this computer's serial ports (bare
// names such as "ttyUSB0", which the master opens as /dev/ttyUSB0), sorted
// case-insensitively. When the system's device list cannot be read the list
// is left as it was.
void EnumSerialPorts(QStringList &AList);
