#pragma once
// Connection options of rovav-cli and the frame every meter verb runs in:
// open the client's port, wait for the announcement, start one operation,
// run the event loop until its answer came, print it.
//
//   --tcp HOST:PORT | --udp HOST:PORT | --rtu DEVICE[:BAUD[:PARITY]]
//   --unit N (1..247, default 1)   --timeout MS (default: the operation's own)
//   --monitor FILE (every frame on the link written to FILE)
//
// Options are taken as "--opt VALUE" or "--opt=VALUE" anywhere among the
// arguments.

#include "meter/DUR207Client.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace cli {

struct TCliConnection
{
    TModbusPortType type = mbpTCP;
    QString host;
    uint16_t port = 0;
    QString device;
    TComPortBaudRate baud = br115200;
    TComPortParity parity = ptNONE;
    uint8_t unit = 1;
    uint32_t timeout = 0; // 0: each operation's own
    QString monitorFile;  // empty: no frame log
};

// Takes the connection options out of AArgs. Returns the usage error text,
// empty on success; exactly one of --tcp, --udp, --rtu is required.
QString TakeConnectionOptions(QStringList &AArgs, TCliConnection &AOut);

// Opens the port and runs the event loop until the client announces the
// result. Returns the error text, empty when the port is open. Attaches the
// frame log of --monitor first.
QString OpenClientPort(TDUR207Client &AClient, const TCliConnection &AConn);

// Hands one JSON answer line to the frame; AError marks an answer that
// carries an error.
using TCliFinish = std::function<void(const QString &AJson, bool AError)>;
// Sends the request and returns the binding of the event its answer comes
// through (empty when the request has a callback of its own); the frame
// keeps it until the answer is printed.
using TCliStart = std::function<TBinding(TDUR207Client &AClient, uint8_t AUnit, const TCliFinish &AFinish)>;

// The whole run of one meter request: opens the port (failure: message on
// stderr, kExitFailed), calls AStart (a caller error it throws: usage
// error), waits for AFinish, prints the line on stdout. Returns the exit code.
int RunMeterRequest(const TCliConnection &AConn, const TCliStart &AStart);

// Parses a whole decimal number in AMin..AMax.
bool ParseUInt(const QString &AText, quint64 AMin, quint64 AMax, quint64 &AOut);

} // namespace cli
