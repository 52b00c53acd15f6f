/*
 * Turns command-line connection options into a TCliConnection and runs one meter request over it.
 * TakeConnectionOptions takes out exactly one port option (--tcp, --udp or --rtu) together with
 * the optional unit, timeout and monitor file, and leaves every other argument in place.
 * RunMeterRequest then opens the port through OpenClientPort, starts the request and blocks in a
 * local event loop until the finish callback gives the JSON line to print. Both waits check a flag
 * before entering the loop, because a callback fired during the call itself would otherwise quit a
 * loop that is not yet running.
 */
#include "CliConnection.h"

#include "CliMonitor.h"
#include "CliVerbs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

namespace cli {

bool ParseUInt(const QString &AText, quint64 AMin, quint64 AMax, quint64 &AOut)
{
    // Only plain digits are accepted, so signs, spaces and an empty string are refused before
    // conversion; leading zeros pass, e.g. "0247" gives 247.
    if (AText.isEmpty() || !std::all_of(AText.begin(), AText.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    bool ok = false;
    // A value too large for 64 bits makes ok false, so it is refused instead of wrapping.
    const quint64 v = AText.toULongLong(&ok, 10);
    if (!ok || v < AMin || v > AMax)
        return false;
    AOut = v;
    return true;
}

namespace {

// "HOST:PORT"; the host may itself hold colons only as a bracketed IPv6 address.
bool ParseHostPort(const QString &AText, QString &AHost, uint16_t &APort)
{
    // Splits at the last colon, so "[::1]:502" gives host "::1" and port 502; port 0 is refused by
    // the 1..65535 range.
    const qsizetype colon = AText.lastIndexOf(u':');
    quint64 port = 0;
    if (colon <= 0 || !ParseUInt(AText.mid(colon + 1), 1, 65535, port))
        return false;
    AHost = AText.left(colon);
    if (AHost.startsWith(u'[') && AHost.endsWith(u']'))
        AHost = AHost.mid(1, AHost.size() - 2);
    APort = static_cast<uint16_t>(port);
    return !AHost.isEmpty();
}

bool ParseRtu(const QString &AText, TCliConnection &AOut)
{
    const QStringList parts = AText.split(u':');
    // An empty text splits into one empty part and is refused; the device name itself cannot
    // contain a colon.
    if (parts.size() > 3 || parts[0].isEmpty())
        return false;
    AOut.device = parts[0];
    if (parts.size() > 1) {
        // BaudRateFromText falls back to its default, so check the text itself.
        QStringList rates;
        FillBaudRateList(rates);
        if (!rates.contains(parts[1]))
            return false;
        AOut.baud = BaudRateFromText(parts[1], br115200);
    }
    if (parts.size() > 2) {
        QStringList parities;
        FillParityList(parities);
        // Parity is matched case-insensitively against the list, so "even" and "EVEN" are both
        // accepted.
        if (!parities.contains(parts[2].toUpper()))
            return false;
        AOut.parity = ParityFromText(parts[2], ptNONE);
    }
    return true;
}

} // namespace

QString TakeConnectionOptions(QStringList &AArgs, TCliConnection &AOut)
{
    static const QStringList options{"--tcp", "--udp", "--rtu", "--unit", "--timeout", "--monitor"};
    int ports = 0;
    QStringList rest;
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        QString name = AArgs[i];
        QString value;
        bool hasValue = false;
        // Only arguments starting with "--" are split at "=", and an "=" at index 0 never counts,
        // so "--tcp=host:1" carries its value inline.
        if (const qsizetype eq = name.indexOf(u'='); name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        // Unknown arguments, and values of options not listed here, pass through to rest in their
        // original order.
        if (!options.contains(name)) {
            rest << AArgs[i];
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= AArgs.size())
                return QCoreApplication::translate("CliConnection", "%1 vyžaduje hodnotu").arg(name);
            // The separate-value form takes the next argument whatever it is, even one starting
            // with "--".
            value = AArgs[++i];
        }
        if (name == QLatin1String("--tcp") || name == QLatin1String("--udp")) {
            AOut.type = name == QLatin1String("--tcp") ? mbpTCP : mbpUDP;
            if (!ParseHostPort(value, AOut.host, AOut.port))
                return QCoreApplication::translate("CliConnection", "%1 očekává HOST:PORT, ne \"%2\"")
                    .arg(name, value);
            // Every port option counts, so giving --tcp twice is refused just like --tcp with
            // --rtu; for --unit and --timeout the last one given wins.
            ++ports;
        } else if (name == QLatin1String("--rtu")) {
            AOut.type = mbpSerial;
            if (!ParseRtu(value, AOut))
                return QCoreApplication::translate("CliConnection",
                                                   "--rtu očekává ZAŘÍZENÍ[:RYCHLOST[:PARITA]], ne \"%1\"")
                    .arg(value);
            ++ports;
        } else if (name == QLatin1String("--monitor")) {
            if (value.isEmpty())
                return QCoreApplication::translate("CliConnection", "--monitor vyžaduje jméno souboru");
            AOut.monitorFile = value;
        } else if (name == QLatin1String("--unit")) {
            quint64 unit = 0;
            if (!ParseUInt(value, 1, 247, unit))
                return QCoreApplication::translate("CliConnection", "--unit očekává 1..247, ne \"%1\"")
                    .arg(value);
            AOut.unit = static_cast<uint8_t>(unit);
        } else {
            quint64 ms = 0;
            if (!ParseUInt(value, 1, 3600000, ms))
                return QCoreApplication::translate("CliConnection",
                                                   "--timeout očekává milisekundy 1..3600000, ne \"%1\"")
                    .arg(value);
            AOut.timeout = static_cast<uint32_t>(ms);
        }
    }
    if (ports != 1)
        return ports == 0 ? QCoreApplication::translate("CliConnection",
                                                        "je nutná jedna z voleb --tcp, --udp, --rtu")
                          : QCoreApplication::translate(
                                "CliConnection", "smí být zadána jen jedna z voleb --tcp, --udp, --rtu");
    // AArgs is replaced only on success; on any error it keeps all its original arguments.
    AArgs = rest;
    return {};
}

QString OpenClientPort(TDUR207Client &AClient, const TCliConnection &AConn)
{
    // A monitor file is attached only when the client has no monitor yet.
    if (!AConn.monitorFile.isEmpty() && !AClient.Monitor())
        if (QString error = AttachMonitorFile(AClient, AConn.monitorFile); !error.isEmpty())
            return error;
    QEventLoop loop;
    bool announced = false;
    bool opened = false;
    QString error;
    auto done = [&](bool AOpened, const QString &AErrorText) {
        announced = true;
        opened = AOpened;
        error = AErrorText;
        loop.quit();
    };
    switch (AConn.type) {
    case mbpSerial: AClient.OpenPortSerial(AConn.device, AConn.baud, AConn.parity, done); break;
    case mbpTCP: AClient.OpenPortTCP(AConn.host, AConn.port, done); break;
    case mbpUDP: AClient.OpenPortUDP(AConn.host, AConn.port, done); break;
    }
    // The open callback may run before the call returns; quit on a loop that is not running yet
    // would be lost and exec would then block, hence the announced flag.
    if (!announced)
        loop.exec();
    if (opened)
        return {};
    // A failed open with no message from the client still returns a non-empty error text.
    return error.isEmpty() ? QCoreApplication::translate("CliConnection", "port nebyl otevřen") : error;
}

int RunMeterRequest(const TCliConnection &AConn, const TCliStart &AStart)
{
    TDUR207Client client;
    client.SetOperationTimeout(AConn.timeout);
    if (const QString error = OpenClientPort(client, AConn); !error.isEmpty()) {
        QTextStream(stderr) << "rovav-cli: " << error << "\n";
        return kExitFailed;
    }
    QEventLoop loop;
    bool finished = false;
    QString line;
    bool failed = false;
    const TCliFinish finish = [&](const QString &AJson, bool AError) {
        // Any later call to finish is ignored, so only the first result is kept and printed.
        if (finished)
            return;
        finished = true;
        line = AJson;
        failed = AError;
        loop.quit();
    };
    TBinding answer;
    try {
        answer = AStart(client, AConn.unit, finish);
    } catch (const EModbusError &e) {
        // An EModbusError thrown while starting the request counts as a usage error, not as a
        // failed request.
        return UsageError(e.Message());
    }
    // Every request completes exactly once, so the loop always ends.
    if (!finished)
        loop.exec();
    QTextStream(stdout) << line << "\n";
    // The JSON line is printed even for a failed request; only the exit code differs.
    return failed ? kExitFailed : kExitOk;
}

} // namespace cli
