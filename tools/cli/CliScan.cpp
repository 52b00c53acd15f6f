// scan: find the DUR207 meters on one line or behind one gateway.
//   rovav-cli scan --rtu DEVICE --baud 9600,19200,115200 --parity N,E
//                  [--units 1-247] [--timeout-margin MS] [--stop-at-first]
//   rovav-cli scan --tcp HOST:PORT | --udp HOST:PORT [--units ...] [--timeout-margin MS]
// One JSON line per meter found, as it is found, then one summary line.

#include "CliConnection.h"
#include "CliJson.h"
#include "CliVerbs.h"

#include "service/BusScanner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

namespace cli {

namespace {

// Even maps to "E" and odd to "O"; every other value, none included, comes out as "N".
QString ParityLetter(TComPortParity AParity)
{
    return AParity == ptEVEN ? QStringLiteral("E") : AParity == ptODD ? QStringLiteral("O") : QStringLiteral("N");
}

// Takes "--name VALUE" / "--name=VALUE" out of AArgs; false when absent.
bool TakeOption(QStringList &AArgs, const QString &AName, QString &AValue, QString &AError)
{
    // Only the first occurrence is taken. A repeated option stays in AArgs for later checks to
    // see.
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        if (AArgs[i] == AName) {
            // A trailing name with no value sets AError but returns false like an absent option,
            // so the caller must check AError separately.
            if (i + 1 >= AArgs.size()) {
                AError = QCoreApplication::translate("CliScan", "%1 vyžaduje hodnotu").arg(AName);
                return false;
            }
            AValue = AArgs[i + 1];
            AArgs.remove(i, 2);
            return true;
        }
        // In the "=" form the value is everything after the '='. For example "--units=1-10" gives
        // "1-10", and "--units=" gives an empty value.
        if (AArgs[i].startsWith(AName + QLatin1Char('='))) {
            AValue = AArgs[i].mid(AName.size() + 1);
            AArgs.removeAt(i);
            return true;
        }
    }
    return false;
}

// AArgs is taken by value, so removing options here leaves the caller's list intact. Returns an
// empty string on success, otherwise the message to report; AOut is filled as parsing goes.
QString ParseScanOptions(QStringList AArgs, TBusScanOptions &AOut)
{
    // All TakeOption calls share one error, so an option missing its value is reported only at the
    // check after the flag, and only if no range error returned first.
    QString error, value;
    QStringList bauds, parities;
    if (TakeOption(AArgs, QStringLiteral("--baud"), value, error))
        bauds = value.split(u',');
    if (TakeOption(AArgs, QStringLiteral("--parity"), value, error))
        parities = value.split(u',');
    if (TakeOption(AArgs, QStringLiteral("--units"), value, error)) {
        // "5" gives units 5..5 and "1-247" gives 1..247. "10-5" fails the first > last test, and
        // "1-2-3" fails because it has more than two parts.
        const QStringList range = value.split(u'-');
        quint64 first = 0, last = 0;
        if (range.size() > 2 || !ParseUInt(range[0], 1, 247, first) ||
            !ParseUInt(range.size() == 2 ? range[1] : range[0], 1, 247, last) || first > last)
            return QCoreApplication::translate("CliScan",
                                               "--units očekává PRVNÍ-POSLEDNÍ v rozsahu 1..247, ne \"%1\"")
                .arg(value);
        // ParseUInt has already bounded both ends to 1..247, so the narrowing to uint8_t keeps the
        // value.
        AOut.FirstUnit = uint8_t(first);
        AOut.LastUnit = uint8_t(last);
    }
    if (TakeOption(AArgs, QStringLiteral("--timeout-margin"), value, error)) {
        quint64 ms = 0;
        if (!ParseUInt(value, 0, 60000, ms))
            return QCoreApplication::translate("CliScan",
                                               "--timeout-margin očekává milisekundy 0..60000, ne \"%1\"")
                .arg(value);
        AOut.MarginMs = int(ms);
    }
    // The flag takes no value; it is removed so that the leftover-argument check does not reject
    // it.
    if (const qsizetype i = AArgs.indexOf(QStringLiteral("--stop-at-first")); i >= 0) {
        AOut.StopAtFirst = true;
        AArgs.removeAt(i);
    }
    if (!error.isEmpty())
        return error;
    // Connection options are taken only after every scan option is gone, so anything left after
    // this is an unexpected argument.
    TCliConnection conn;
    if (QString e = TakeConnectionOptions(AArgs, conn); !e.isEmpty())
        return e;
    if (!AArgs.isEmpty())
        return QCoreApplication::translate("CliScan", "scan: nečekaný argument \"%1\"").arg(AArgs.first());
    AOut.PortType = conn.type;
    AOut.Host = conn.host;
    AOut.Port = conn.port;
    AOut.Device = conn.device;
    // TCP and UDP scans get no serial settings, and baud or parity lists are rejected for them.
    if (conn.type != mbpSerial) {
        if (!bauds.isEmpty() || !parities.isEmpty())
            return QCoreApplication::translate("CliScan", "--baud a --parity platí jen pro --rtu");
        return {};
    }
    // Without lists, the setting of --rtu DEVICE[:BAUD[:PARITY]].
    std::vector<TComPortBaudRate> baudList;
    std::vector<TComPortParity> parityList;
    QStringList rates;
    // Each listed rate is trimmed and must match, as text, an entry in the list FillBaudRateList
    // fills.
    FillBaudRateList(rates);
    for (const QString &b : bauds) {
        if (!rates.contains(b.trimmed()))
            return QCoreApplication::translate("CliScan",
                                               "--baud očekává rychlosti jako 9600,19200,115200, ne \"%1\"")
                .arg(b);
        baudList.push_back(BaudRateFromText(b.trimmed(), br115200));
    }
    for (const QString &p : parities) {
        const QString t = p.trimmed().toUpper();
        // Parity is case-insensitive and accepts the bare letter or the letter followed by P, so
        // "e" and "EP" both mean even.
        if (t == QLatin1String("N") || t == QLatin1String("NP"))
            parityList.push_back(ptNONE);
        else if (t == QLatin1String("E") || t == QLatin1String("EP"))
            parityList.push_back(ptEVEN);
        else if (t == QLatin1String("O") || t == QLatin1String("OP"))
            parityList.push_back(ptODD);
        else
            return QCoreApplication::translate("CliScan", "--parity očekává N, E, O, ne \"%1\"").arg(p);
    }
    // An empty list falls back to the rate or parity of the --rtu connection, so Settings always
    // gets at least one entry.
    if (baudList.empty())
        baudList.push_back(conn.baud);
    if (parityList.empty())
        parityList.push_back(conn.parity);
    // Settings holds every pairing with baud as the outer loop. For example "--baud 9600,19200
    // --parity N,E" gives 9600 N, 9600 E, 19200 N, 19200 E, in that order.
    for (TComPortBaudRate b : baudList)
        for (TComPortParity p : parityList)
            AOut.Settings.push_back({b, p});
    return {};
}

// Baud and parity appear only for serial scans; TCP and UDP hits carry the unit and the identity
// fields.
QString HitJson(const TBusScanOptions &AOptions, const TBusScanHit &AHit)
{
    TJsonObject o;
    o.Add(QStringLiteral("unit"), AHit.UnitID);
    if (AOptions.PortType == mbpSerial) {
        o.Add(QStringLiteral("baud"), BaudRateBitsPerSecond(AHit.Setting.Baud));
        o.Add(QStringLiteral("parity"), ParityLetter(AHit.Setting.Parity));
    }
    o.Add(QStringLiteral("serial_number"), AHit.SerialNumber);
    o.Add(QStringLiteral("product"), AHit.Product);
    o.Add(QStringLiteral("vendor"), AHit.Vendor);
    o.Add(QStringLiteral("revision_fw"), AHit.FirmwareRevision);
    o.Add(QStringLiteral("revision_proto"), AHit.ProtocolRevision);
    // The round trip is rounded to one decimal. For example 12.345 ms gives qRound(123.45) = 123,
    // so 12.3 is printed.
    o.Add(QStringLiteral("round_trip_ms"), qRound(AHit.RoundTripMs * 10) / 10.0);
    return o.Text();
}

} // namespace

int RunScan(const QStringList &AArgs)
{
    TBusScanOptions options;
    // A parse error exits with the usage code before any scanner exists.
    if (const QString error = ParseScanOptions(AArgs, options); !error.isEmpty())
        return UsageError(error);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TBusScanner scanner;
    QEventLoop loop;
    bool stopped = false;
    QString failure;
    // Each hit is printed and flushed at once, so a script reading the pipe sees meters as they
    // are found. It uses the options the scanner holds.
    QObject::connect(&scanner, &TBusScanner::found, [&](const TBusScanHit &AHit) {
        out << HitJson(scanner.Options(), AHit) << "\n";
        out.flush();
    });
    // The end of the scan records the stop flag and any error text, then leaves the event loop.
    QObject::connect(&scanner, &TBusScanner::finished, [&](bool AStopped, const QString &AError) {
        stopped = AStopped;
        failure = AError;
        loop.quit();
    });
    // A start failure counts as a usage error, exit code 2, and no summary is printed.
    try {
        scanner.Start(options);
    } catch (const EBusScanError &e) {
        return UsageError(e.Message());
    }
    // The loop runs only while the scanner is still running after Start; otherwise the summary
    // follows at once with the flags as the handlers left them.
    if (scanner.Running())
        loop.exec();
    // The summary line is always written, even when the scan failed or was stopped.
    TJsonObject summary;
    summary.Add(QStringLiteral("found"), int(scanner.Hits().size()));
    summary.Add(QStringLiteral("requests"), scanner.RequestsSent());
    summary.Add(QStringLiteral("elapsed_ms"), scanner.ElapsedMs());
    summary.Add(QStringLiteral("stopped"), stopped);
    if (!failure.isEmpty())
        summary.Add(QStringLiteral("error_text"), failure);
    out << summary.Text() << "\n";
    out.flush();
    // An error gives exit code 3 plus a stderr line, a stopped scan also gives 3, and a complete
    // scan gives 0.
    if (!failure.isEmpty()) {
        err << "rovav-cli: " << failure << "\n";
        return kExitFailed;
    }
    return stopped ? kExitFailed : kExitOk;
}

} // namespace cli
