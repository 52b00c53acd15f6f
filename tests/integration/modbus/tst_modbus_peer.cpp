// TModBusClient end to end against independent slaves on 127.0.0.1: pymodbus
// over TCP, UDP and RTU (through a socat pseudo-terminal pair), and a raw
// scripted slave for split, late, cut, slow and missing answers.

#include "modbus/ModbusClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Interpreter that runs the peer scripts; the path is fixed, so the tests need Python 3 there.
const QString kPython = QStringLiteral("/usr/bin/python3");

// ROVAV_MODBUS_PEER_DIR is a string literal the build supplies; the script name is appended after
// a slash.
QString Script(const char *AName)
{
    return QStringLiteral(ROVAV_MODBUS_PEER_DIR "/") + QLatin1String(AName);
}

// Listening on port 0 lets the system choose; the probe closes when it leaves scope, so the
// returned port is free for the peer to bind.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A helper process, stopped by its own process id when the test ends.
class TChild
{
public:
    // Kills a helper that is still running and waits up to 3 s, so no peer or socat outlives its
    // test.
    ~TChild()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(3000);
        }
    }
    // Starts the peer and waits for its READY line.
    bool StartPeer(const QString &AScript, const QStringList &AArgs)
    {
        // Peer stderr goes straight to the test's stderr; stdout stays readable for the READY
        // line.
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(kPython, QStringList{AScript} + AArgs);
        QElapsedTimer timer;
        timer.start();
        // Gives the peer 15 s to announce itself, stopping early if it exits; lines other than
        // READY are read and dropped.
        while (timer.elapsed() < 15000 && FProcess.state() != QProcess::NotRunning) {
            // canReadLine is tried first, since an earlier wait may already have buffered more
            // than one line.
            if (FProcess.canReadLine() || FProcess.waitForReadyRead(200)) {
                while (FProcess.canReadLine())
                    if (FProcess.readLine().trimmed() == "READY") return true;
            }
        }
        return false;
    }
    // socat pty pair: fills the two slave paths from its diagnostics.
    bool StartPtyPair(QString &AMasterSide, QString &ASlaveSide)
    {
        // With -d -d socat logs a "PTY is <path>" line on stderr for each end; raw with echo off
        // passes bytes between the two ends unchanged.
        FProcess.start(QStringLiteral("socat"), {"-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
        QStringList paths;
        QByteArray err;
        QElapsedTimer timer;
        timer.start();
        static const QRegularExpression re(QStringLiteral("PTY is (\\S+)"));
        // The whole collected stderr is matched again on each pass with paths cleared first, so a
        // line read in two pieces is still found and no path is counted twice.
        while (paths.size() < 2 && timer.elapsed() < 5000 && FProcess.state() != QProcess::NotRunning) {
            FProcess.waitForReadyRead(100);
            err += FProcess.readAllStandardError();
            paths.clear();
            for (auto it = re.globalMatch(QString::fromLocal8Bit(err)); it.hasNext();)
                paths << it.next().captured(1);
        }
        if (paths.size() < 2) return false;
        // The first path goes to the client and the second to the peer; socat links the two ends
        // both ways.
        AMasterSide = paths[0];
        ASlaveSide = paths[1];
        return true;
    }

private:
    QProcess FProcess;
};

// One completion as the helpers below record it; Done is set only by a callback, and Values holds
// whatever each callback shape reports.
struct TResult
{
    bool Done = false;
    uint8_t ID = 0;
    TMBCBError Code = cbeNoError;
    QString Text;
    QList<int> Values;
};

// The callback keeps a reference to AOut, so the TResult must live until the request completes.
TMBCBReadRegisters Regs(TResult &AOut)
{
    return [&AOut](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t, uint16_t,
                   const std::vector<uint16_t> &AValues) {
        // The whole result is replaced, which also clears Values left by an earlier request before
        // copying.
        AOut = {true, AID, ACode, AText, {}};
        for (uint16_t v : AValues)
            AOut.Values << v;
    };
}

TMBCBReadBools Bools(TResult &AOut)
{
    return [&AOut](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t, uint16_t,
                   const std::vector<bool> &AValues) {
        AOut = {true, AID, ACode, AText, {}};
        for (bool v : AValues)
            AOut.Values << (v ? 1 : 0);
    };
}

// Values becomes {address, value} here and {address, count} in WriteMore, so tests compare the
// echo as one list.
TMBCBWriteOne WriteOne(TResult &AOut)
{
    return [&AOut](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t AAddr, uint16_t AValue) {
        AOut = {true, AID, ACode, AText, {AAddr, AValue}};
    };
}

TMBCBWriteMore WriteMore(TResult &AOut)
{
    return [&AOut](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t AAddr, uint16_t ACount) {
        AOut = {true, AID, ACode, AText, {AAddr, ACount}};
    };
}

// Values starts with response_len, ref_rec_len and ref, then ABytes data bytes; reading 4
// registers gives 8 bytes, and tcpFileRecord expects 10, 9, 6 ahead of them.
TMBCBReadFileRecord FileRec(TResult &AOut, int ABytes)
{
    return [&AOut, ABytes](uint8_t AID, TMBCBError ACode, const QString &AText,
                           const TModbusReadFileRecResponseData &ARec) {
        AOut = {true, AID, ACode, AText, {ARec.response_len, ARec.ref_rec_len, ARec.ref}};
        for (int i = 0; i < ABytes; ++i)
            AOut.Values << ARec.rec_data[i];
    };
}

// Runs one request and waits for its completion.
template <typename Enqueue> TResult Run(Enqueue &&AEnqueue, int AWaitMs = 15000)
{
    // If no callback comes within AWaitMs, Done stays false, Code keeps cbeNoError and Text says
    // "no completion", so the value comparisons that follow fail.
    TResult result;
    AEnqueue(result);
    if (!QTest::qWaitFor([&] { return result.Done; }, AWaitMs)) result.Text = QStringLiteral("no completion");
    return result;
}

// Returns the opened flag from the open callback, or false when none arrives within 15 s; for
// serial the port number is unused and the line runs at 115200 baud without parity.
bool OpenAndWait(TModBusClient &AClient, const QString &AKind, const QString &AWhere, quint16 APort)
{
    bool announced = false;
    bool opened = false;
    auto done = [&](bool AOpened, const QString &) {
        announced = true;
        opened = AOpened;
    };
    if (AKind == "tcp")
        AClient.OpenPortTCP(AWhere, APort, done);
    else if (AKind == "udp")
        AClient.OpenPortUDP(AWhere, APort, done);
    else
        AClient.OpenPortSerial(AWhere, br115200, ptNONE, done);
    QElapsedTimer timer;
    timer.start();
    // qWait keeps the event loop turning so the open callback can arrive.
    while (!announced && timer.elapsed() < 15000)
        QTest::qWait(10);
    return opened;
}

// Range(1010, 5) gives 1010, 1011, 1012, 1013, 1014.
QList<int> Range(int AFrom, int ACount)
{
    QList<int> out;
    for (int i = 0; i < ACount; ++i)
        out << AFrom + i;
    return out;
}

} // namespace

class TestModbusPeer : public QObject
{
    Q_OBJECT
private:
    // Starts the given slave script on a fresh endpoint and opens the client.
    bool Connect(TChild &APeer, TChild &APty, TModBusClient &AClient, const QString &AKind,
                 const char *AScript)
    {
        // RTU: the socat pair comes first, then the peer on one pty and the client on the other,
        // with port 0 unused.
        if (AKind == "rtu") {
            QString masterSide, slaveSide;
            if (!APty.StartPtyPair(masterSide, slaveSide)) return false;
            if (!APeer.StartPeer(Script(AScript), {"rtu", slaveSide})) return false;
            return OpenAndWait(AClient, AKind, masterSide, 0);
        }
        // TCP and UDP: the peer script gets the protocol and a free port, and the client opens it
        // on 127.0.0.1.
        const quint16 port = FreePort();
        if (!APeer.StartPeer(Script(AScript), {AKind, QString::number(port)})) return false;
        return OpenAndWait(AClient, AKind, "127.0.0.1", port);
    }

private slots:
    void normalPaths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("udp") << "udp";
        QTest::newRow("rtu") << "rtu";
    }
    void normalPaths()
    {
        QFETCH(QString, kind);
        TChild pty, peer;
        QStringList errors;
        TModBusClient client;
        // The binding is kept as a local so the handler stays attached for the whole test; only
        // the out-of-range read below is expected to land here.
        const TBinding onErrorBinding = client.Bind(client.onError, [&](TMBCBError ACode, const QString &AText) {
            errors << QStringLiteral("%1 %2").arg(int(ACode)).arg(AText);
        });
        QVERIFY(Connect(peer, pty, client, kind, "modbus_peer.py"));
        QVERIFY(client.PortOpened());

        // The expected values assume the peer answers an unwritten holding register a with 1000+a
        // and input register a with 2000+a: address 10, count 5 gives 1010 to 1014.
        TResult r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 10, 5, Regs(o), 1000); });
        QCOMPARE(int(r.Code), int(cbeNoError));
        QCOMPARE(int(r.ID), 1);
        QCOMPARE(r.Values, Range(1010, 5));
        r = Run([&](TResult &o) { client.ReadInputRegister(1, 3, Regs(o), 1000); });
        QCOMPARE(r.Values, QList<int>{2003});
        r = Run([&](TResult &o) { client.ReadBoolOutputs(1, 0, 10, Bools(o), 1000); });
        QCOMPARE(r.Values, QList<int>({1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
        r = Run([&](TResult &o) { client.ReadBoolInputs(1, 100, 10, Bools(o), 1000); });
        QCOMPARE(r.Values, QList<int>({1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
        r = Run([&](TResult &o) { client.ReadBoolOutput(1, 3, Bools(o), 1000); });
        QCOMPARE(r.Values, QList<int>{1});
        r = Run([&](TResult &o) { client.ReadBoolInput(1, 1, Bools(o), 1000); });
        QCOMPARE(r.Values, QList<int>{0});

        r = Run([&](TResult &o) { client.WriteHoldingRegister(1, 20, 0xBEEF, WriteOne(o), 1000); });
        QCOMPARE(int(r.Code), int(cbeNoError));
        QCOMPARE(r.Values, QList<int>({20, 0xBEEF}));
        const std::vector<uint16_t> values{11, 12, 13, 99};
        // Only the first 3 of the 4 values are written, so register 33 keeps its 1033 in the
        // read-back.
        r = Run([&](TResult &o) { client.WriteHoldingRegisters(1, 30, values, 3, WriteMore(o), 1000); });
        QCOMPARE(r.Values, QList<int>({30, 3}));
        r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 30, 4, Regs(o), 1000); });
        QCOMPARE(r.Values, QList<int>({11, 12, 13, 1033}));
        r = Run([&](TResult &o) { client.ReadHoldingRegister(1, 20, Regs(o), 1000); });
        QCOMPARE(r.Values, QList<int>{0xBEEF});

        r = Run([&](TResult &o) { client.WriteBoolOutput(1, 1, true, WriteOne(o), 1000); });
        QCOMPARE(r.Values, QList<int>({1, 1}));
        const std::vector<bool> bits{true, true, false, true, false, false, false, false, true, true};
        r = Run([&](TResult &o) { client.WriteBoolOutputs(1, 40, bits, 10, WriteMore(o), 1000); });
        QCOMPARE(int(r.Code), int(cbeNoError));
        r = Run([&](TResult &o) { client.ReadBoolOutputs(1, 40, 10, Bools(o), 1000); });
        QCOMPARE(r.Values, QList<int>({1, 1, 0, 1, 0, 0, 0, 0, 1, 1}));
        r = Run([&](TResult &o) { client.ReadBoolOutput(1, 1, Bools(o), 1000); });
        QCOMPARE(r.Values, QList<int>{1});

        const std::vector<uint16_t> rw{7, 8};
        // Reads registers 50 and 51 and writes 7 and 8 to 60 and 61 in one request; the next read
        // checks the write.
        r = Run([&](TResult &o) { client.ReadWriteRegisters(1, 50, 2, 60, 2, rw, Regs(o), 1000); });
        QCOMPARE(int(r.Code), int(cbeNoError));
        QCOMPARE(r.Values, QList<int>({1050, 1051}));
        r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 60, 2, Regs(o), 1000); });
        QCOMPARE(r.Values, QList<int>({7, 8}));

        // Address 600 draws an exception answer; the callback still gets one value, 0.
        r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 600, 1, Regs(o), 1000); });
        QCOMPARE(int(r.Code), int(cbe_ILLEGAL_DATA_ADDRESS));
        QCOMPARE(r.Text, QString("Device error: ILLEGAL_DATA_ADDRESS"));
        QCOMPARE(r.Values, QList<int>{0});

        // Broadcast: completes at once without an answer; every unit takes it.
        r = Run([&](TResult &o) { client.WriteHoldingRegister(0, 70, 5, WriteOne(o), 1000); });
        QCOMPARE(int(r.Code), int(cbeNoError));
        QCOMPARE(int(r.ID), 0);
        r = Run([&](TResult &o) { client.ReadHoldingRegister(1, 70, Regs(o), 1000); });
        QCOMPARE(r.Values, QList<int>{5});

        // 9 is int(cbe_ILLEGAL_DATA_ADDRESS) here, and it is the only error of the whole test.
        QCOMPARE(errors, QStringList{"9 Device error: ILLEGAL_DATA_ADDRESS"});
    }

    // Each address makes the scripted slave answer in the way the row name says; the row that gets
    // no answer uses a 1 ms timeout.
    void tcpAnswerFaults_data()
    {
        QTest::addColumn<int>("addr");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("answer split in two segments") << 900 << 1000 << int(cbeNoError) << QList<int>{1900};
        QTest::newRow("late answer of the previous request first")
            << 901 << 1000 << int(cbeNoError) << QList<int>{1901};
        QTest::newRow("protocol id 1") << 903 << 1000 << int(cbeResponseMismatch) << QList<int>{0};
        QTest::newRow("3 bytes, then the peer closes") << 904 << 1000 << int(cbeIncomplete) << QList<int>{0};
        QTest::newRow("no answer: timeout + 5000 ms") << 902 << 1 << int(cbeTimeout) << QList<int>{0};
    }
    void tcpAnswerFaults()
    {
        QFETCH(int, addr);
        QFETCH(int, timeout);
        QFETCH(int, code);
        QFETCH(QList<int>, values);
        TChild pty, peer;
        TModBusClient client;
        QVERIFY(Connect(peer, pty, client, "tcp", "fake_slave.py"));
        TResult r =
            Run([&](TResult &o) { client.ReadHoldingRegisters(1, uint16_t(addr), 1, Regs(o), timeout); });
        QCOMPARE(int(r.Code), code);
        QCOMPARE(r.Values, values);
        // The link stays usable unless the peer closed it.
        r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 5, 2, Regs(o), 1000); });
        // After the peer closed the link, the next request ends with cbePortClosed while
        // PortOpened still reports true.
        if (addr == 904) {
            QCOMPARE(int(r.Code), int(cbePortClosed));
            QVERIFY(client.PortOpened());
        } else {
            QCOMPARE(int(r.Code), int(cbeNoError));
            QCOMPARE(r.Values, QList<int>({1005, 1006}));
        }
    }

    // The invalid column is the hex of the bytes handed to onInvalidData, empty when that callback
    // must not fire.
    void rtuAnswerFaults_data()
    {
        QTest::addColumn<int>("addr");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("invalid");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("cut after 2 bytes") << 910 << int(cbeIncomplete) << "0103" << QList<int>{0};
        QTest::newRow("30 ms gaps are one frame") << 911 << int(cbeNoError) << QString() << QList<int>{1911};
        QTest::newRow("100 ms gap ends the frame")
            << 912 << int(cbeIncomplete) << "0103020778" << QList<int>{0};
        QTest::newRow("wrong CRC") << 913 << int(cbeCRC) << "01030207797b69" << QList<int>{0};
        QTest::newRow("no answer") << 902 << int(cbeTimeout) << QString() << QList<int>{0};
    }
    void rtuAnswerFaults()
    {
        QFETCH(int, addr);
        QFETCH(int, code);
        QFETCH(QString, invalid);
        QFETCH(QList<int>, values);
        TChild pty, peer;
        QStringList invalidFrames;
        TModBusClient client;
        const TBinding onInvalidDataBinding = client.Bind(client.onInvalidData, [&](const uint8_t *ABuf, int32_t ASize, TMBCBError ACode) {
            invalidFrames << QString::number(ACode) + ":" +
                                 QByteArray(reinterpret_cast<const char *>(ABuf), ASize).toHex();
        });
        QVERIFY(Connect(peer, pty, client, "rtu", "fake_slave.py"));
        // A 300 ms timeout keeps the no-answer row short.
        TResult r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, uint16_t(addr), 1, Regs(o), 300); });
        QCOMPARE(int(r.Code), code);
        QCOMPARE(r.Values, values);
        if (invalid.isEmpty()) {
            QVERIFY(invalidFrames.isEmpty());
        } else {
            // Exactly one invalid frame, tagged with the same code the request ended with.
            QCOMPARE(invalidFrames, QStringList{QString::number(code) + ":" + invalid});
        }
        // Once the tail of a broken answer has passed, the line works again.
        QTest::qWait(150);
        r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 5, 2, Regs(o), 1000); });
        QCOMPARE(r.Values, QList<int>({1005, 1006}));
    }

    void rtuLineSilenceAndLargestFrame()
    {
        TChild pty, peer;
        TModBusClient client;
        QVERIFY(Connect(peer, pty, client, "rtu", "fake_slave.py"));
        TResult r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 1, 1, Regs(o), 1000); });
        QCOMPARE(int(r.Code), int(cbeNoError));
        r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 950, 1, Regs(o), 1000); });
        QCOMPARE(int(r.Code), int(cbeNoError));
        QVERIFY2(r.Values.value(0) >= 19, qPrintable(QString::number(r.Values.value(0))));

        // 123 registers of a file record: a 253-byte answer.
        r = Run([&](TResult &o) { client.ReadFileRecord(1, 3, 7, 123, FileRec(o, 246), 1000); });
        QCOMPARE(int(r.Code), int(cbeNoError));
        // 123 registers are 246 data bytes; the header is response_len 248, ref_rec_len 247 and
        // ref 6, and data byte k is (7 + k) & 0xFF, running from 7 up to 252.
        QList<int> expected{248, 247, 6};
        for (int k = 0; k < 246; ++k)
            expected << ((7 + k) & 0xFF);
        QCOMPARE(r.Values, expected);
    }

    void tcpFileRecord()
    {
        TChild pty, peer;
        TModBusClient client;
        QVERIFY(Connect(peer, pty, client, "tcp", "fake_slave.py"));
        const TResult r = Run([&](TResult &o) { client.ReadFileRecord(1, 2, 40, 4, FileRec(o, 8), 1000); });
        QCOMPARE(int(r.Code), int(cbeNoError));
        // Record 40, 4 registers: data bytes 40 to 47 after the header 10, 9, 6.
        QCOMPARE(r.Values, QList<int>({10, 9, 6, 40, 41, 42, 43, 44, 45, 46, 47}));
    }

    // One counter per master, starting at 1 and kept across a reconnect.
    void tcpTransactionCounter()
    {
        TChild pty, peer;
        const quint16 port = FreePort();
        QVERIFY(peer.StartPeer(Script("fake_slave.py"), {"tcp", QString::number(port)}));
        TModBusClient client;
        QVERIFY(OpenAndWait(client, "tcp", "127.0.0.1", port));
        // Address 960 answers with the transaction counter, 1 for the first request.
        TResult r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 960, 1, Regs(o), 1000); });
        QCOMPARE(r.Values, QList<int>{1});
        bool closed = false;
        // The close callback reports AOpened false; the counter must survive the reopen, so the
        // next read gives 2.
        client.ClosePort([&](bool AOpened, const QString &) { closed = !AOpened; });
        QTRY_VERIFY(closed);
        QVERIFY(OpenAndWait(client, "tcp", "127.0.0.1", port));
        r = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 960, 1, Regs(o), 1000); });
        QCOMPARE(r.Values, QList<int>{2});
    }

    // A break reaches a transaction that is waiting for its answer, on the
    // serial line and on a socket, without waiting for its timeout.
    void breakInFlight_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("rtu") << "rtu";
        QTest::newRow("tcp") << "tcp";
    }
    void breakInFlight()
    {
        QFETCH(QString, kind);
        TChild pty, peer;
        TModBusClient client;
        QVERIFY(Connect(peer, pty, client, kind, "fake_slave.py"));
        TResult first;
        TResult second;
        // Address 902 is never answered and the second request queues behind it; both 20 s
        // timeouts lie far beyond the 3 s wait.
        client.ReadHoldingRegisters(1, 902, 1, Regs(first), 20000);
        client.ReadHoldingRegisters(1, 1, 1, Regs(second), 20000);
        // With client as context the timer is dropped if the client goes first.
        QTimer::singleShot(100, &client, [&] { client.BreakRequests(); });
        QTRY_VERIFY_WITH_TIMEOUT(first.Done && second.Done, 3000);
        QCOMPARE(int(first.Code), int(cbeBreaked));
        QCOMPARE(int(second.Code), int(cbeBreaked));
        // After the break the link still carries a normal request.
        const TResult after = Run([&](TResult &o) { client.ReadHoldingRegisters(1, 2, 1, Regs(o), 1000); });
        QCOMPARE(after.Values, QList<int>{1002});
    }

    // Destroying the client while it waits for an answer ends the wait, hands
    // the broken completion over and announces the closed port.
    void destroyWhileWaiting()
    {
        TChild pty, peer;
        TResult pending;
        QStringList announcements;
        auto client = std::make_unique<TModBusClient>();
        QVERIFY(Connect(peer, pty, *client, "tcp", "fake_slave.py"));
        // Bound after the port is open, so only the closing is recorded.
        const TBinding announced = client->Bind(
            client->onPortOpenClose, [&](bool AOpened, const QString &) { announcements << (AOpened ? "open" : "closed"); });
        client->ReadHoldingRegisters(1, 902, 1, Regs(pending), 20000);
        QTest::qWait(100);
        QVERIFY(!pending.Done);
        // The destructor runs the pending callback before it returns, so Done is checked right
        // after it without waiting.
        client.reset();
        QVERIFY(pending.Done);
        QCOMPARE(int(pending.Code), int(cbeBreaked));
        QCOMPARE(announcements, QStringList{"closed"});
    }
};

// No widgets here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestModbusPeer)
#include "tst_modbus_peer.moc"
