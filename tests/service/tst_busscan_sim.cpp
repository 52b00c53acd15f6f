// The bus scan against dur207-sim: five meters on one pseudo-terminal line
// at two settings (the simulator sees the rate and parity the master set and
// each meter answers only at its own), five meters behind one TCP gateway,
// the same through rovav-cli, and Stop in the middle of a silent range.

#include "../common/SimProcess.h"
#include "service/BusScanner.h"

#include <QSignalSpy>
#include <QtTest>

#include <map>

namespace {

QString RtuPath(const TSimProcess &ASim)
{
    static const QRegularExpression re(QStringLiteral("dur207-sim: RTU (\\S+)"));
    return re.match(ASim.Output()).captured(1);
}

// Runs a scan to its end; false when it did not end within ATimeoutMs.
bool RunScan(TBusScanner &AScanner, const TBusScanOptions &AOptions, int ATimeoutMs)
{
    QSignalSpy done(&AScanner, &TBusScanner::finished);
    AScanner.Start(AOptions);
    return done.wait(ATimeoutMs) && !done.first().at(0).toBool() && done.first().at(1).toString().isEmpty();
}

} // namespace

class TestBusScanSim : public QObject
{
    Q_OBJECT
private slots:
    void rtuLineAtTwoSettings();
    void tcpGateway();
    void cliScan();
    void stopWithinOneTimeout();
};

void TestBusScanSim::rtuLineAtTwoSettings()
{
    TSimProcess sim;
    QVERIFY2(sim.StartMeters({"--rtu", "pty", "--meters", "5", "--meter-lines",
                              "19200:E,19200:E,19200:E,115200:N,115200:N", "--history-days", "0", "--seed", "1"},
                             5),
             qPrintable(sim.Output()));
    TBusScanOptions o;
    o.PortType = mbpSerial;
    o.Device = RtuPath(sim);
    o.Settings = {{br9600, ptNONE}, {br19200, ptEVEN}, {br115200, ptNONE}};
    o.FirstUnit = 1;
    o.LastUnit = 8;
    o.MarginMs = 300; // a loaded test machine answers late; the margin is the user's to set
    TBusScanner scanner;
    QVERIFY(RunScan(scanner, o, 30000));
    QCOMPARE(scanner.RequestsSent(), 3 * 8);

    const std::map<uint8_t, TBusScanSetting> expected{{1, {br19200, ptEVEN}}, {2, {br19200, ptEVEN}},
                                                      {3, {br19200, ptEVEN}}, {4, {br115200, ptNONE}},
                                                      {5, {br115200, ptNONE}}};
    QCOMPARE(scanner.Hits().size(), expected.size());
    std::map<uint8_t, TBusScanHit> byUnit;
    for (const TBusScanHit &h : scanner.Hits())
        QVERIFY2(byUnit.emplace(h.UnitID, h).second, "a meter found twice");
    for (const auto &[unit, setting] : expected) {
        QVERIFY2(byUnit.count(unit), qPrintable(QStringLiteral("unit %1 not found").arg(unit)));
        const TBusScanHit &h = byUnit[unit];
        QCOMPARE(h.SerialNumber, 2070000u + unit);
        QVERIFY(h.Setting == setting);
        QCOMPARE(h.Product, QStringLiteral("ZUR207-230V5A"));
        QVERIFY(h.FirmwareRevision != 0);
        QVERIFY(h.RoundTripMs > 0);
    }

    // Stop at first: the 115200 Bd meters answer on the first setting tried,
    // the other settings are skipped.
    o.StopAtFirst = true;
    QVERIFY(RunScan(scanner, o, 30000));
    QCOMPARE(scanner.RequestsSent(), 8);
    QCOMPARE(scanner.Hits().size(), size_t(2));
}

void TestBusScanSim::tcpGateway()
{
    TSimProcess sim;
    QVERIFY2(sim.StartMeters({"--tcp", "127.0.0.1:0", "--meters", "5", "--gateway", "--unit", "3", "--history-days",
                              "0", "--seed", "2"},
                             5),
             qPrintable(sim.Output()));
    TBusScanOptions o;
    o.PortType = mbpTCP;
    o.Host = QStringLiteral("127.0.0.1");
    o.Port = sim.Port();
    o.FirstUnit = 1;
    o.LastUnit = 10;
    o.MarginMs = 300;
    TBusScanner scanner;
    QVERIFY(RunScan(scanner, o, 30000));
    QCOMPARE(scanner.RequestsSent(), 10);
    std::vector<uint8_t> units;
    for (const TBusScanHit &h : scanner.Hits()) {
        units.push_back(h.UnitID);
        QCOMPARE(h.SerialNumber, 2070001u + (h.UnitID - 3));
    }
    QCOMPARE(units, (std::vector<uint8_t>{3, 4, 5, 6, 7}));
}

void TestBusScanSim::cliScan()
{
    TSimProcess sim;
    QVERIFY2(sim.StartMeters({"--tcp", "127.0.0.1:0", "--meters", "3", "--gateway", "--history-days", "0", "--seed",
                              "3"},
                             3),
             qPrintable(sim.Output()));
    const TProgramRun run = RunProgram(
        CliProgram(), {"scan", "--tcp", sim.Address(), "--units", "1-5", "--timeout-margin", "300"}, 30000);
    QCOMPARE(run.Exit, 0);
    const QList<QByteArray> lines = run.Out.trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject hit = QJsonDocument::fromJson(lines[i]).object();
        QCOMPARE(hit.value("unit").toInt(), i + 1);
        QCOMPARE(hit.value("serial_number").toInteger(), 2070001 + i);
        QCOMPARE(hit.value("product").toString(), QStringLiteral("ZUR207-230V5A"));
        QVERIFY(hit.contains("revision_fw") && hit.contains("round_trip_ms"));
    }
    const QJsonObject summary = QJsonDocument::fromJson(lines[3]).object();
    QCOMPARE(summary.value("found").toInt(), 3);
    QCOMPARE(summary.value("requests").toInt(), 5);
    QCOMPARE(summary.value("stopped").toBool(), false);

    const TProgramRun bad = RunProgram(CliProgram(), {"scan", "--tcp", sim.Address(), "--units", "9-2"});
    QCOMPARE(bad.Exit, 2);
    QVERIFY(bad.ErrText().contains("--units"));
}

void TestBusScanSim::stopWithinOneTimeout()
{
    TSimProcess sim;
    QVERIFY2(sim.StartMeters({"--rtu", "pty", "--meters", "2", "--meter-lines", "115200:N,115200:N",
                              "--history-days", "0"},
                             2),
             qPrintable(sim.Output()));
    TBusScanOptions o;
    o.PortType = mbpSerial;
    o.Device = RtuPath(sim);
    o.Settings = {{br9600, ptEVEN}}; // nobody answers: every address waits its full timeout
    TBusScanner scanner;
    QSignalSpy progress(&scanner, &TBusScanner::progress);
    QSignalSpy done(&scanner, &TBusScanner::finished);
    scanner.Start(o);
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 4, 10000);
    const int sentAtStop = scanner.RequestsSent();
    QElapsedTimer sinceStop;
    sinceStop.start();
    scanner.Stop();
    QVERIFY(done.wait(5000));
    const qint64 stopMs = sinceStop.elapsed();
    QCOMPARE(done.first().at(0).toBool(), true);
    QCOMPARE(scanner.RequestsSent(), sentAtStop); // nothing sent after Stop
    QVERIFY(!scanner.Running());
    // One address costs 133 ms at 9600 Bd E; the bound is loose on purpose
    // (a loaded machine), but far below the 28 s the rest of the range takes.
    QVERIFY2(stopMs < 1500, qPrintable(QString::number(stopMs)));
    const TBusScanProgress last = qvariant_cast<TBusScanProgress>(progress.last().at(0));
    QVERIFY(last.Done < 247);
}

QTEST_GUILESS_MAIN(TestBusScanSim)
#include "tst_busscan_sim.moc"
