#pragma once
// Command line of dur207-sim, parsed into plain settings so tests can build
// the same settings without a command line.

#include "SimMeter.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class ESimOptions : public std::invalid_argument
{
public:
    explicit ESimOptions(const QString &AMessage) : std::invalid_argument(AMessage.toStdString()) {}
};

// Baud rate and parity ('N', 'E', 'O') of one meter on an RTU line.
struct TSimLine
{
    int Baud = 115200;
    char Parity = 'N';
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
    // With RtuDevice "pty": the simulator makes the pseudo-terminal itself,
    // sees the rate and parity the master set on it, and meter k answers
    // only when they equal MeterLines[k] (meters beyond the list: the --rtu
    // setting), as meters set to several speeds on one bus would.
    std::vector<TSimLine> MeterLines;
    TSimMeterOptions Meter;
    // Several meters in one process: TCP/UDP on consecutive ports, or with
    // Gateway one port answering unit ids Unit..Unit+Meters-1; RTU always
    // one line with those unit ids.
    int Meters = 1;
    bool Gateway = false;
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
// The settings of meter AIndex (0..Meters-1): serial number and seed count
// up from the first meter's, unit ids too when the meters share a port.
TSimMeterOptions SimMeterOptionsOf(const TSimOptions &AOptions, int AIndex);
// True when the meters share one port and are told apart by unit id.
bool SimSharedPort(const TSimOptions &AOptions);
// "YYYY-MM-DD HH:MM:SS"; false when it is not a real date-time.
bool ParseSimDateTime(const QString &AText, TSimWallMs &AResult);
