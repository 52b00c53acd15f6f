#pragma once
// Command line of dur207-sim, parsed into plain settings so tests can build
// the same settings without a command line.

#include "SimMeter.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class ESimOptions : public std::invalid_argument
{
public:
    explicit ESimOptions(const QString &AMessage) : std::invalid_argument(AMessage.toStdString()) {}
};

struct TSimOptions
{
    // Port -1: transport off; 0: any free port.
    QString TcpHost = QStringLiteral("127.0.0.1");
    int TcpPort = -1;
    QString UdpHost = QStringLiteral("127.0.0.1");
    int UdpPort = -1;
    QString RtuDevice;
    int RtuBaud = 115200;
    char RtuParity = 'N';
    TSimMeterOptions Meter;
    QString CardDir;
    QString Faults;
    bool Verbose = false;
    bool Help = false;
};

// Throws ESimOptions with a message naming the bad option. Without --seed
// the seed comes from the clock; without --start the meter clock starts at
// the computer's local time.
TSimOptions ParseSimOptions(const QStringList &AArgs);
QString SimUsage();
// "YYYY-MM-DD HH:MM:SS"; false when it is not a real date-time.
bool ParseSimDateTime(const QString &AText, TSimWallMs &AResult);
