// The simulator embedded in the test, on 127.0.0.1: our own Modbus master
// on all three transports, raw sockets for every fault mode, and the
// meter's line statistics counting real traffic.

#include "common/PtyPair.h"
#include "DUR207Simulator.h"
#include "modbus/ModbusClient.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Every test builds its meter from these values. The fixed Seed and Start time are what the RTC
// date checks below rely on. AFaults is passed through to the simulator as its fault spec string.
TSimOptions SimOptions(const QString &AFaults = {})
{
    TSimOptions o;
    o.Meter.Seed = 9;
    ParseSimDateTime(QStringLiteral("2024-04-04 10:00:00"), o.Meter.Start);
    o.Meter.HistoryDays = 1;
    o.Meter.Capacity = {30, 40, 10, 5};
    o.Faults = AFaults;
    return o;
}

// Result slot filled by one callback. Done turns true only when the whole struct is assigned
// inside the callback, which is what Wait polls. Values is set only by register reads, and File
// only by file-record reads.
struct TDone
{
    bool Done = false;
    uint8_t ID = 0;
    TMBCBError Code = cbeNoError;
    std::vector<uint16_t> Values;
    QByteArray File;
};

// The returned callback captures AOut by reference, so the TDone must outlive the request. The
// address and count arguments of the answer are ignored.
TMBCBReadRegisters Regs(TDone &AOut)
{
    return [&AOut](uint8_t AID, TMBCBError ACode, const QString &, uint16_t, uint16_t,
                   const std::vector<uint16_t> &AValues) { AOut = {true, AID, ACode, AValues, {}}; };
}

// Same pattern for writes; Values and File stay empty.
TMBCBWriteMore Written(TDone &AOut)
{
    return [&AOut](uint8_t AID, TMBCBError ACode, const QString &, uint16_t, uint16_t) {
        AOut = {true, AID, ACode, {}, {}};
    };
}

// Spins the event loop for up to 15 s. False means no callback fired at all, not that the answer
// carried an error code.
bool Wait(TDone &ADone)
{
    return QTest::qWaitFor([&] { return ADone.Done; }, 15000);
}

// True only if the open callback fired within 15 s and reported success. APort is ignored for
// serial, which always opens at 19200 baud, even parity, matching the RTU options set in
// ownClient.
bool Open(TModBusClient &AClient, const QString &AKind, const QString &AWhere, uint16_t APort)
{
    bool announced = false, opened = false;
    auto done = [&](bool AOpened, const QString &) {
        announced = true;
        opened = AOpened;
    };
    if (AKind == QLatin1String("tcp"))
        AClient.OpenPortTCP(AWhere, APort, done);
    else if (AKind == QLatin1String("udp"))
        AClient.OpenPortUDP(AWhere, APort, done);
    else
        AClient.OpenPortSerial(AWhere, br19200, ptEVEN, done);
    return QTest::qWaitFor([&] { return announced; }, 15000) && opened;
}

// Turns spaced hex text such as "01 03 02B0" into raw bytes; the spaces are only for reading.
QByteArray Hex(const char *AText)
{
    return QByteArray::fromHex(QByteArray(AText).replace(' ', ""));
}

// Bytes that arrive on a socket within AMs, with the time of each chunk.
struct TArrival
{
    QByteArray Data;
    QList<qint64> Times;
};

// Stops when AMs have passed, when AWant bytes are in, or when the peer closes. Each non-empty
// read appends one time stamp, so a response written in several pieces shows up as several Times
// entries.
TArrival Collect(QTcpSocket &ASocket, int AMs, int AWant)
{
    TArrival a;
    QElapsedTimer t;
    t.start();
    // The simulator runs on this thread: keep the event loop turning.
    while (t.elapsed() < AMs && a.Data.size() < AWant) {
        QTest::qWait(2);
        if (ASocket.bytesAvailable()) {
            const QByteArray chunk = ASocket.readAll();
            if (!chunk.isEmpty()) {
                a.Data += chunk;
                a.Times << t.elapsed();
            }
        }
        // A closed socket ends the wait at once, which is how the drop fault is seen without
        // sitting out the whole window.
        if (ASocket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    return a;
}

} // namespace

class TstSimClient : public QObject
{
    Q_OBJECT
private slots:
    void ownClient_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("udp") << "udp";
        QTest::newRow("rtu") << "rtu";
    }
    // Port 0 lets the simulator pick a free port, read back through TcpPort or UdpPort. For RTU
    // the simulator takes one end of the pty pair and the client the other.
    void ownClient()
    {
        QFETCH(QString, kind);
        TPtyPair pty;
        TSimOptions o = SimOptions();
        if (kind == "tcp")
            o.TcpPort = 0;
        else if (kind == "udp")
            o.UdpPort = 0;
        else {
            QVERIFY(pty.Start());
            o.RtuDevice = pty.Paths[0];
            o.RtuBaud = 19200;
            o.RtuParity = 'E';
        }
        TDUR207Simulator sim(o);
        sim.Start();
        TModBusClient client;
        // The UDP port is passed for the rtu row too, where Open ignores it.
        QVERIFY(Open(client, kind, kind == "rtu" ? pty.Paths[1] : QStringLiteral("127.0.0.1"),
                     kind == "tcp" ? sim.TcpPort() : sim.UdpPort()));

        TDone r;
        client.ReadHoldingRegisters(1, TDUR207_status::kAddr, TDUR207_status::kRegCount, Regs(r));
        QVERIFY(Wait(r));
        QCOMPARE(int(r.Code), int(cbeNoError));
        const auto status = DUR207RecordFromRegisters<TDUR207_status>(r.Values);
        QCOMPARE(status.mfile_rec_count, uint16_t(8));
        // rtc_as_uint keeps year, month and day at bits 26, 22 and 17, the layout the mbpoll test
        // also reads. Shifting by 17 leaves year<<9 | month<<5 | day, so year field 4, April and
        // the 4th give 4*512 + 4*32 + 4 = 2180.
        QCOMPARE(status.rtc_as_uint >> 17, (4u << 9) | (4u << 5) | 4u); // 2024-04-04

        r = {};
        // The 28 registers from address 0 are decoded as the factory configuration block.
        client.ReadHoldingRegisters(1, 0, 28, Regs(r));
        QVERIFY(Wait(r));
        QCOMPARE(DUR207ProductName(DUR207RecordFromRegisters<TDUR207_config_factory>(r.Values)),
                 QStringLiteral("ZUR207-230V5A"));

        // The newest ring record as a file record.
        TDone f;
        // 78 registers are 156 bytes, the size copied out of rec_data and handed to the
        // measurement decoder.
        client.ReadFileRecord(1, 0xE000, status.mfile_last_index, 78,
                              [&f](uint8_t AID, TMBCBError ACode, const QString &,
                                   const TModbusReadFileRecResponseData &AData) {
                                  f = {true, AID, ACode, {}, QByteArray(reinterpret_cast<const char *>(AData.rec_data), 156)};
                              });
        QVERIFY(Wait(f));
        QCOMPARE(int(f.Code), int(cbeNoError));
        const auto m = DUR207RecordFromBytes<TDUR207_measurement_values>(
            std::span(reinterpret_cast<const uint8_t *>(f.File.constData()), 156));
        QVERIFY(m.UrmsA > 200.0f && m.system_time_ms > 0);

        // Wrong PIN, then the right one; the echo area.
        const std::vector<uint16_t> wrongPin{1, 0}, pin{0, 0};
        TDone w;
        // The PIN takes two registers at 240. {1,0} must draw an exception. SimOptions sets no
        // Pin, and the test expects {0,0} to be accepted.
        client.WriteHoldingRegisters(1, 240, wrongPin, 2, Written(w));
        QVERIFY(Wait(w));
        QCOMPARE(int(w.Code), int(cbe_ILLEGAL_DATA_VALUE));
        w = {};
        client.WriteHoldingRegisters(1, 240, pin, 2, Written(w));
        QVERIFY(Wait(w));
        QCOMPARE(int(w.Code), int(cbeNoError));
        const std::vector<uint16_t> echo{0xA5A5, 0x5A5A, 7};
        r = {};
        // Writes the three echo words at 1792 and reads the same three back in one request. Modbus
        // performs the write before the read, so the read returns what was just written.
        client.ReadWriteRegisters(1, 1792, 3, 1792, 3, echo, Regs(r));
        QVERIFY(Wait(r));
        QCOMPARE(r.Values, echo);

        // Address by serial number, broadcast: no answer, the meter moves.
        const std::vector<uint16_t> change{uint16_t(2070001 & 0xFFFF), uint16_t(2070001 >> 16), 9};
        w = {};
        // Unit 0 is the Modbus broadcast address, so the write completes without a reply. The move
        // is therefore checked by polling the meter and then reading from unit 9.
        client.WriteHoldingRegisters(0, 244, change, 3, Written(w));
        QVERIFY(Wait(w));
        QCOMPARE(int(w.Code), int(cbeNoError));
        QTRY_COMPARE(sim.Meter().UnitId(), uint8_t(9));
        r = {};
        client.ReadHoldingRegisters(9, 688, 1, Regs(r));
        QVERIFY(Wait(r));
        QCOMPARE(int(r.Code), int(cbeNoError));
        QCOMPARE(int(r.ID), 9);

        // By function code: 3 covers the status, config and unit-9 reads; 16 covers both PIN
        // writes and the broadcast; 20 the file record; 23 the echo.
        QCOMPARE(sim.RequestCount(3), 3);
        QCOMPARE(sim.RequestCount(16), 3);
        QCOMPARE(sim.RequestCount(20), 1);
        QCOMPARE(sim.RequestCount(23), 1);
        // Seven answers went out (the broadcast got none), one of them an exception.
        const auto mb = sim.Meter().StatisticsMB();
        QCOMPARE(mb.tx_packets_count, uint16_t(7));
        // The exception is the wrong PIN.
        QCOMPARE(mb.err_count_result, uint16_t(1));
    }

    void faultsOnTcp_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::newRow("no answer") << "noanswer:n=1";
        QTest::newRow("answer on retry") << "retry:n=1";
        QTest::newRow("exception") << "exception:6:fc=3";
        QTest::newRow("split") << "split:150";
        QTest::newRow("wrong unit") << "wrongunit";
        QTest::newRow("delay") << "delay:250";
        QTest::newRow("drop") << "drop:n=1";
    }
    // Talks raw Modbus TCP so each fault is seen on the wire. A normal answer to a one-register
    // read is 11 bytes: the 7-byte MBAP header, function code, byte count and 2 data bytes.
    void faultsOnTcp()
    {
        QFETCH(QString, faults);
        TSimOptions o = SimOptions(faults);
        o.TcpPort = 0;
        TDUR207Simulator sim(o);
        sim.Start();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, sim.TcpPort());
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray request = Hex("0001 0000 0006 01 03 02B0 0001"); // register 688
        const QString kind = faults.section(':', 0, 0);
        socket.write(request);
        QElapsedTimer t;
        t.start();
        // Delay and split need a longer window than the 400 ms that proves silence for the other
        // faults.
        TArrival a = Collect(socket, kind == "delay" || kind == "split" ? 2000 : 400, 11);
        // The first request must get nothing. The resend must get a full answer, and the simulator
        // must have counted both requests.
        if (kind == "noanswer" || kind == "retry") {
            QVERIFY(a.Data.isEmpty());
            socket.write(request);
            a = Collect(socket, 2000, 11);
            QCOMPARE(a.Data.size(), 11);
            QCOMPARE(sim.RequestCount(3), 2);
        } else if (kind == "exception") {
            // The exception reply is 9 bytes: MBAP length 3, function code 0x83 (0x03 with the
            // high bit set) and exception code 6.
            QCOMPARE(a.Data.toHex(' '), Hex("0001 0000 0003 01 83 06").toHex(' '));
        } else if (kind == "split") {
            QCOMPARE(a.Data.size(), 11);
            QVERIFY(a.Times.size() >= 2);
            // The pieces must span at least 120 ms, below the configured 150, to leave timer
            // slack.
            QVERIFY2(a.Times.last() - a.Times.first() >= 120, qPrintable(QString::number(a.Times.last())));
        } else if (kind == "wrongunit") {
            QCOMPARE(a.Data.size(), 11);
            // Byte 6 is the MBAP unit id; the answer carries 2 instead of the requested 1.
            QCOMPARE(int(uint8_t(a.Data[6])), 2);
        } else if (kind == "delay") {
            QCOMPARE(a.Data.size(), 11);
            // A 230 ms lower bound for the 250 ms delay, again leaving slack.
            QVERIFY2(a.Times.first() >= 230, qPrintable(QString::number(a.Times.first())));
        } else if (kind == "drop") {
            QVERIFY(a.Data.isEmpty());
            QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        }
        // Parses the same spec to get its fault kind, so every row checks that its own fault fired
        // exactly once.
        const TSimFaultKind fired = TSimFaultPlan::Parse(faults).Faults()[0].Kind;
        QCOMPARE(sim.Faults().Fired(fired), 1);
    }

    void faultsOnRtu_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<int>("first");
        QTest::newRow("bad CRC") << "badcrc:n=1" << int(cbeCRC);
        QTest::newRow("no answer") << "noanswer:n=1" << int(cbeTimeout);
        QTest::newRow("exception 4") << "exception:n=1" << int(cbe_SERVER_DEVICE_FAILURE);
    }
    // Each read carries a 400 ms timeout as its last argument. The first read must report the
    // row's error code. Every row carries n=1, and the second identical read must then succeed.
    void faultsOnRtu()
    {
        QFETCH(QString, faults);
        QFETCH(int, first);
        TPtyPair pty;
        QVERIFY(pty.Start());
        TSimOptions o = SimOptions(faults);
        o.RtuDevice = pty.Paths[0];
        TDUR207Simulator sim(o);
        sim.Start();
        TModBusClient client;
        QVERIFY(Open(client, "rtu", pty.Paths[1], 0));
        TDone r;
        client.ReadHoldingRegisters(1, 688, 13, Regs(r), 400);
        QVERIFY(Wait(r));
        QCOMPARE(int(r.Code), first);
        r = {};
        client.ReadHoldingRegisters(1, 688, 13, Regs(r), 400);
        QVERIFY(Wait(r));
        QCOMPARE(int(r.Code), int(cbeNoError));
    }

    // Writes malformed frames straight into the pty, bypassing the client. Each kind must land in
    // its own line counter, and none may count as a request.
    void rtuLineErrorsAreCounted()
    {
        TPtyPair pty;
        QVERIFY(pty.Start());
        TSimOptions o = SimOptions();
        o.RtuDevice = pty.Paths[0];
        TDUR207Simulator sim(o);
        sim.Start();
        // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
        const int fd = ::open(pty.Paths[1].toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        // A read of 13 registers at 688, followed by a zero CRC.
        const QByteArray badCrc = Hex("01 03 02B0 000D 0000");
        QCOMPARE(::write(fd, badCrc.constData(), badCrc.size()), ssize_t(badCrc.size()));
        QTRY_COMPARE(sim.Meter().StatisticsMB().err_count_packet_crc, uint16_t(1));
        // A write-multiple function code, cut off after the address.
        const QByteArray cut = Hex("01 10 0000");
        QCOMPARE(::write(fd, cut.constData(), cut.size()), ssize_t(cut.size()));
        QTRY_COMPARE(sim.Meter().StatisticsMB().err_count_packet_fragment, uint16_t(1));
        // Two bytes, too short for any frame.
        const QByteArray tiny = Hex("01 03");
        QCOMPARE(::write(fd, tiny.constData(), tiny.size()), ssize_t(tiny.size()));
        QTRY_COMPARE(sim.Meter().StatisticsMB().err_count_packet_length, uint16_t(1));
        ::close(fd);
        QCOMPARE(sim.TotalRequests(), 0);
    }

    // Two clients on their own ephemeral ports. The first request is delayed 100 ms by the fault,
    // yet each answer must reach its own sender with its own transaction id (7 and 8).
    void udpAnswersEachPeer()
    {
        TSimOptions o = SimOptions("delay:100:n=1");
        o.UdpPort = 0;
        TDUR207Simulator sim(o);
        sim.Start();
        QUdpSocket a, b;
        QVERIFY(a.bind(QHostAddress::LocalHost, 0) && b.bind(QHostAddress::LocalHost, 0));
        a.writeDatagram(Hex("0007 0000 0006 01 03 0000 0001"), QHostAddress::LocalHost, sim.UdpPort());
        b.writeDatagram(Hex("0008 0000 0006 01 03 0019 0001"), QHostAddress::LocalHost, sim.UdpPort());
        // Waits until both have an answer, in whatever order they come.
        QTRY_VERIFY(a.hasPendingDatagrams() && b.hasPendingDatagrams());
        QCOMPARE(a.receiveDatagram().data(), Hex("0007 0000 0005 01 03 02 5349"));
        QCOMPARE(b.receiveDatagram().data(), Hex("0008 0000 0005 01 03 02 00E6")); // 230 V
    }
};

QTEST_GUILESS_MAIN(TstSimClient)
#include "tst_sim_client.moc"
