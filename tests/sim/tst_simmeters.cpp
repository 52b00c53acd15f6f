// Several simulated meters in one process: each reached at its own port or
// unit id answers with its own serial number and measurements, a unit id
// that no meter has stays silent, and a card is written per meter.

#include "DUR207Simulator.h"
#include "SimCard.h"
#include "common/PtyPair.h"
#include "meter/DUR207Client.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The three ways the meters are reached: layPorts gives each meter its own TCP port, layGateway
// puts all of them behind one TCP port by unit id, and layRtu shares one serial line by unit id.
enum TLayout { layPorts, layGateway, layRtu };

// The result of one serial-number read. Done stays false only if no callback came within the
// 20-second wait.
struct TAnswer
{
    bool Done = false;
    TMBCBError Code = cbeNoError;
    uint8_t Unit = 0;
    uint32_t Serial = 0;
};

// Binds a handler to the factory-config answer, sends the read, then pumps the event loop in 20 ms
// slices until the handler has filled `a` or 20 s have passed. The binding is kept in a local for
// the whole wait, because the handler writes through a reference to `a`.
TAnswer ReadSerial(TDUR207Client &AClient, uint8_t AUnit)
{
    TAnswer a;
    const TBinding binding = AClient.Bind(AClient.on_zur_read_config_factory,
                                          [&](uint8_t AID, TMBCBError ACode, const QString &,
                                              const TDUR207_config_factory &AData, bool) {
                                              a = {true, ACode, AID, AData.serial_number};
                                          });
    AClient.zur_read_config_factory(AUnit);
    QElapsedTimer t;
    t.start();
    // A silent unit still ends the loop early: with SetOperationTimeout(400) the client reports
    // Done with cbeTimeout long before the 20-second bound, as the check after the no-meter read
    // expects.
    while (!a.Done && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return a;
}

} // namespace

class TstSimMeters : public QObject
{
    Q_OBJECT
private slots:
    void derivedMeters()
    {
        TSimOptions o;
        o.Meters = 3;
        o.Meter.Seed = 42;
        o.Meter.SerialNumber = 2070001;
        o.Meter.Unit = 5;
        // SimMeterOptionsOf(o, i) derives meter i from the base options. Index 0 keeps the seed
        // and serial, and serials count up, so index 2 gets 2070001 + 2 = 2070003. Each meter gets
        // its own seed.
        const TSimMeterOptions first = SimMeterOptionsOf(o, 0);
        const TSimMeterOptions third = SimMeterOptionsOf(o, 2);
        // The first meter is the one the options describe.
        QCOMPARE(first.Seed, uint64_t(42));
        QCOMPARE(first.SerialNumber, uint32_t(2070001));
        QCOMPARE(third.SerialNumber, uint32_t(2070003));
        QVERIFY(third.Seed != first.Seed && third.Seed != SimMeterOptionsOf(o, 1).Seed);
        // Own ports: every meter keeps the unit id; a shared port counts up.
        QCOMPARE(third.Unit, uint8_t(5));
        // Behind one gateway port, unit ids count up from the base: 5 + 2 = 7 for the third meter.
        o.Gateway = true;
        QCOMPARE(SimMeterOptionsOf(o, 2).Unit, uint8_t(7));
        o.Meter.Unit = 246;
        // Three gateway meters from unit 246 would need ids 246, 247 and 248, and parsing rejects
        // this. The same options without --unit are accepted.
        QVERIFY_THROWS_EXCEPTION(ESimOptions,
                                 ParseSimOptions({"--meters", "3", "--gateway", "--unit", "246", "--tcp", ":0"}));
        QCOMPARE(ParseSimOptions({"--meters", "3", "--gateway", "--tcp", ":0"}).Meters, 3);
    }

    void meters_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("consecutive TCP ports") << int(layPorts);
        QTest::newRow("gateway: one TCP port, unit ids 1..N") << int(layGateway);
        QTest::newRow("RTU multi-drop line, unit ids 1..N") << int(layRtu);
    }
    void meters()
    {
        QFETCH(int, layout);
        constexpr int kMeters = 3;
        TSimOptions o;
        o.Meters = kMeters;
        o.Meter.Seed = 7;
        o.Meter.HistoryDays = 0;
        // In the RTU layout the simulator takes one end of the pty pair and every client opens the
        // other end.
        TPtyPair pty;
        if (layout == layRtu) {
            QVERIFY2(pty.Start(), "socat pty pair");
            o.RtuDevice = pty.Paths[0];
        } else {
            // With port 0 the simulator's ports are chosen at start-up; sim.TcpPort(i) reports the
            // port each meter actually got.
            o.TcpPort = 0;
            o.Gateway = layout == layGateway;
        }
        TDUR207Simulator sim(o);
        sim.Start();
        QCOMPARE(sim.MeterCount(), kMeters);

        // Opens a TCP connection to meter AIndex's port, or the client end of the pty. It waits
        // until the done callback has run, then requires that the open succeeded.
        auto open = [&](TDUR207Client &AClient, int AIndex) {
            bool opened = false, announced = false;
            auto done = [&](bool AOpened, const QString &) {
                opened = AOpened;
                announced = true;
            };
            if (layout == layRtu)
                AClient.OpenPortSerial(pty.Paths[1], br115200, ptNONE, done);
            else
                AClient.OpenPortTCP(QStringLiteral("127.0.0.1"), sim.TcpPort(AIndex), done);
            QTRY_VERIFY(announced);
            QVERIFY(opened);
        };
        // The shared connection goes to meter 0's port. In the gateway and RTU layouts it reaches
        // every meter by unit id. In layPorts it reaches meter 0 only and serves the silent-unit
        // check below.
        TDUR207Client client;
        client.SetOperationTimeout(400);
        open(client, 0);
        for (int i = 0; i < kMeters; ++i) {
            // Own ports: one connection per meter, each at unit 1.
            TDUR207Client own;
            own.SetOperationTimeout(400);
            TDUR207Client &c = layout == layPorts ? own : client;
            if (layout == layPorts)
                open(own, i);
            // In layPorts every meter answers at unit 1 on its own port; otherwise meter i is unit
            // i + 1, so the third meter is unit 3.
            const auto unit = static_cast<uint8_t>(layout == layPorts ? 1 : i + 1);
            const TAnswer a = ReadSerial(c, unit);
            QVERIFY(a.Done);
            QCOMPARE(int(a.Code), int(cbeNoError));
            QCOMPARE(a.Unit, unit);
            // SerialNumber is left at its default here, yet serials are expected to run from
            // 2070001 up. The check holds both on the wire and in the simulator's own record.
            QCOMPARE(a.Serial, uint32_t(2070001 + i));
            QCOMPARE(sim.Meter(i).ConfigFactory().serial_number, uint32_t(2070001 + i));
        }
        if (layout == layPorts)
            QVERIFY(sim.TcpPort(1) != sim.TcpPort(0) && sim.TcpPort(2) != sim.TcpPort(1));
        // A unit id that no meter behind the connection has stays unanswered.
        const TAnswer none = ReadSerial(client, layout == layPorts ? 2 : kMeters + 1);
        QVERIFY(none.Done);
        QCOMPARE(int(none.Code), int(cbeTimeout));
        // Distinct seeds: the meters do not measure the same.
        QVERIFY(std::memcmp(&sim.Meter(0).Measurement(), &sim.Meter(1).Measurement(),
                            sizeof(TDUR207_measurement_values)) != 0);
    }

    // SimWriteCards writes one directory per meter, named by its serial number. Each directory
    // holds QCFGF.BIN and file2.qld, and the returned list is in meter order.
    void cardPerMeter()
    {
        QTemporaryDir dir;
        TSimOptions o;
        o.Meters = 2;
        o.Meter.Seed = 3;
        o.Meter.HistoryDays = 1;
        o.CardDir = dir.path();
        const QStringList written = SimWriteCards(o);
        QCOMPARE(written, QStringList({dir.filePath("2070001"), dir.filePath("2070002")}));
        for (const QString &d : written)
            QVERIFY(QFileInfo::exists(d + "/QCFGF.BIN") && QFileInfo::exists(d + "/file2.qld"));
    }
};

QTEST_GUILESS_MAIN(TstSimMeters)
#include "tst_simmeters.moc"
