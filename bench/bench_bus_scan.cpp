// Scan time of the bus scan on a paced serial wire (wirepace): five
// dur207-sim meters at units 1..5 on one line, every unit id of 1..247
// asked once, against the time the line itself needs:
//   247 x (request on the wire + per-address timeout + 20 ms line silence).
// usage: bench_bus_scan [BAUD ...]   (default: 115200 9600)

#include "modbus/SerialPortTypes.h"
#include "service/BusScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

// Maps a bit rate to its TComPortBaudRate by scanning every enum value. A rate with no match falls
// back to br115200.
TComPortBaudRate BaudOf(int ABits)
{
    for (int b = 0; b < kComPortBaudRateCount; ++b)
        if (int(BaudRateBitsPerSecond(TComPortBaudRate(b))) == ABits)
            return TComPortBaudRate(b);
    return br115200;
}

// Reads stdout into AOut until AText appears, AMs pass or the process stops. AOut keeps everything
// read, so the caller can parse it afterwards.
bool WaitFor(QProcess &AProcess, QByteArray &AOut, const QByteArray &AText, int AMs)
{
    AProcess.waitForStarted(5000);
    QElapsedTimer t;
    t.start();
    while (!AOut.contains(AText) && t.elapsed() < AMs && AProcess.state() == QProcess::Running) {
        AProcess.waitForReadyRead(100);
        AOut += AProcess.readAllStandardOutput();
    }
    return AOut.contains(AText);
}

int RunOne(int ABaud)
{
    QProcess wire;
    wire.start(QStringLiteral(ROVAV_BENCH_WIREPACE), {QString::number(ABaud), "10", "600"});
    QByteArray wireOut;
    if (!WaitFor(wire, wireOut, "\n", 5000)) {
        std::fprintf(stderr, "wirepace did not start\n");
        return 1;
    }
    // wirepace's first line names two pseudo-terminals separated by a space. The first goes to the
    // scanner and the second to the simulator.
    const QList<QByteArray> ptys = wireOut.trimmed().split(' ');
    QProcess sim;
    sim.start(QStringLiteral(ROVAV_BENCH_SIM),
              {"--rtu", QString::fromLocal8Bit(ptys.value(1)) + QStringLiteral(":%1:N").arg(ABaud), "--meters", "5",
               "--history-days", "0", "--seed", "1"});
    QByteArray simOut;
    // The simulator counts as ready once it reports unit 5, the last of its five meters.
    if (!WaitFor(sim, simOut, "unit 5,", 20000)) {
        std::fprintf(stderr, "dur207-sim did not start\n");
        return 1;
    }

    TBusScanOptions o;
    o.PortType = mbpSerial;
    o.Device = QString::fromLocal8Bit(ptys.value(0));
    o.Settings = {{BaudOf(ABaud), ptNONE}};
    TBusScanner scanner;
    QEventLoop loop;
    QString error;
    // The scan runs on the event loop; finished stores its error text and ends the local loop.
    QObject::connect(&scanner, &TBusScanner::finished, [&](bool, const QString &AError) {
        error = AError;
        loop.quit();
    });
    scanner.Start(o);
    loop.exec();
    const double ms = double(scanner.ElapsedMs());
    sim.kill();
    sim.waitForFinished(3000);
    wire.kill();
    wire.waitForFinished(3000);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "scan failed: %s\n", qPrintable(error));
        return 1;
    }
    const TBusScanSetting s = o.Settings.front();
    const uint32_t timeout = TBusScanner::AddressTimeoutMs(s, TBusScanner::kDefaultSerialMarginMs);
    const double request = TBusScanner::WireMs(s, TBusScanner::kRequestChars);
    // For every address, the floor adds the request's wire time, the per-address timeout and the
    // line silence. The printed ratio of scan time to floor shows how close the scan comes to it.
    const double floor = 247 * (request + timeout + TBusScanner::kLineSilenceMs);
    std::printf("%6d Bd 8N1: 247 addresses, %zu meters found, scan %.0f ms; formula 247 x (%.2f + %u + %d) = %.0f ms; "
                "ratio %.3f\n",
                ABaud, scanner.Hits().size(), ms, request, timeout, TBusScanner::kLineSilenceMs, floor, ms / floor);
    // The run succeeds only when exactly the five simulated meters were found.
    return scanner.Hits().size() == 5 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<int> bauds;
    for (const QString &a : app.arguments().mid(1))
        bauds << a.toInt();
    if (bauds.isEmpty())
        bauds = {115200, 9600};
    int rc = 0;
    // The results are ORed together, so any failing rate makes the exit code 1.
    for (int b : bauds)
        rc |= RunOne(b);
    return rc;
}
