// Queue, break, open/close announcements and destruction of TModBusClient,
// with no peer or with an in-process listener on 127.0.0.1.

#include "modbus/ModbusClient.h"

#include <QTcpServer>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

struct TCompletion
{
    bool Done = false;
    uint8_t ID = 0;
    TMBCBError Code = cbeNoError;
    QString Text;
    std::vector<uint16_t> Values;
};

TMBCBReadRegisters Into(TCompletion &AOut)
{
    return [&AOut](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t, uint16_t,
                   const std::vector<uint16_t> &AValues) {
        AOut = {true, AID, ACode, AText, AValues};
    };
}

// Records the events of one client in arrival order.
struct TEventLog
{
    QStringList Lines;
    void Attach(TModBusClient &AClient)
    {
        AClient.SetOnError([this](TMBCBError ACode, const QString &AText) {
            Lines << QStringLiteral("error %1 %2").arg(int(ACode)).arg(AText);
        });
        AClient.SetOnPortOpenClose([this](bool AOpened, const QString &AText) {
            Lines << QStringLiteral("port %1 %2").arg(AOpened ? "open" : "closed", AText).trimmed();
        });
    }
};

// A pseudo-terminal whose slave side a client can open as a serial port.
class TPty
{
public:
    TPty()
    {
        FMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0)
            FSlavePath = QString::fromLocal8Bit(ptsname(FMaster));
    }
    ~TPty()
    {
        if (FMaster >= 0) ::close(FMaster);
    }
    QString SlavePath() const { return FSlavePath; }

private:
    int FMaster = -1;
    QString FSlavePath;
};

} // namespace

class TestModbusClient : public QObject
{
    Q_OBJECT
private slots:
    void readWithoutPort()
    {
        TEventLog log;
        TModBusClient client;
        log.Attach(client);
        TCompletion done;
        client.ReadHoldingRegisters(7, 10, 3, Into(done), 50);
        QTRY_VERIFY(done.Done);
        QCOMPARE(int(done.Code), int(cbePortClosed));
        QCOMPARE(done.Text, QString("Port closed"));
        QCOMPARE(int(done.ID), 7);
        QCOMPARE(done.Values, std::vector<uint16_t>(3, 0));
        QCOMPARE(log.Lines, QStringList{"error 1 Port closed"});
        QVERIFY(client.RequestQueueIsEmpty());
    }

    // While the worker waits for the first completion to be handled, the
    // callback queues ten reads and a close: all ten are broken, then the
    // close is announced once.
    void closePortBreaksQueuedReads()
    {
        TEventLog log;
        TModBusClient client;
        log.Attach(client);
        std::vector<TCompletion> reads(10);
        TCompletion first;
        bool closeCallback = false;
        client.ReadHoldingRegister(1, 0,
                                   [&](uint8_t, TMBCBError ACode, const QString &, uint16_t, uint16_t,
                                       const std::vector<uint16_t> &) {
                                       first.Done = true;
                                       first.Code = ACode;
                                       for (auto &read : reads)
                                           client.ReadHoldingRegisters(1, 0, 2, Into(read));
                                       QVERIFY(!client.RequestQueueIsEmpty());
                                       client.ClosePort([&](bool AOpened, const QString &AText) {
                                           closeCallback = !AOpened && AText.isEmpty();
                                       });
                                   });
        QTRY_VERIFY(closeCallback);
        QCOMPARE(int(first.Code), int(cbePortClosed));
        for (const auto &read : reads) {
            QVERIFY(read.Done);
            QCOMPARE(int(read.Code), int(cbeBreaked));
            QCOMPARE(read.Text, QString("Breaked"));
        }
        QStringList expected{"error 1 Port closed"};
        for (int i = 0; i < 10; ++i)
            expected << "error 2 Breaked";
        expected << "port closed";
        QCOMPARE(log.Lines, expected);
    }

    void readAfterBreakRunsNormally()
    {
        TModBusClient client;
        client.BreakRequests();
        TCompletion done;
        client.ReadHoldingRegister(1, 0, Into(done));
        QTRY_VERIFY(done.Done);
        QCOMPARE(int(done.Code), int(cbePortClosed));
    }

    void callbackExceptionGoesToOnError()
    {
        TEventLog log;
        TModBusClient client;
        log.Attach(client);
        client.ReadHoldingRegister(1, 0,
                                   [](uint8_t, TMBCBError, const QString &, uint16_t, uint16_t,
                                      const std::vector<uint16_t> &) { throw std::runtime_error("boom"); });
        TCompletion next;
        client.ReadHoldingRegister(2, 0, Into(next));
        QTRY_VERIFY(next.Done);
        QCOMPARE(log.Lines, QStringList({"error 1 Port closed", "error 3 boom", "error 1 Port closed"}));
    }

    void enqueueLimitQueuesNothing()
    {
        TModBusClient client;
        bool called = false;
        const std::vector<uint16_t> values(200, 1);
        try {
            client.ReadWriteRegisters(1, 0, 0, 0, 200, values,
                                      [&](uint8_t, TMBCBError, const QString &, uint16_t, uint16_t,
                                          const std::vector<uint16_t> &) { called = true; });
            QFAIL("no exception");
        } catch (const EModbusError &e) {
            QCOMPARE(e.Message(), QString("ReadWriteRegisters: read_count=0, required <1..125>!"));
        }
        QVERIFY(client.RequestQueueIsEmpty());
        TCompletion marker;
        client.ReadHoldingRegister(1, 0, Into(marker));
        QTRY_VERIFY(marker.Done);
        QVERIFY(!called);
    }

    void serialOpenErrors()
    {
        TEventLog log;
        TModBusClient client;
        log.Attach(client);
        client.OpenPortSerial("ttyROVAV_NONE", br9600, ptNONE);
        QTRY_COMPARE(log.Lines.size(), 2);
        const QString missing = R"(Serial port "ttyROVAV_NONE" doesn't exist on this PC!)";
        QCOMPARE(log.Lines, QStringList({"error 3 " + missing, "port closed " + missing}));

        TPty pty;
        QVERIFY(!pty.SlavePath().isEmpty());
        log.Lines.clear();
        client.OpenPortSerial(pty.SlavePath(), br14400, ptEVEN);
        QTRY_COMPARE(log.Lines, QStringList{"port open"});
        QCOMPARE(client.Port(), pty.SlavePath());
        QCOMPARE(int(client.SerialBaudrate()), int(br14400));
        QCOMPARE(int(client.SerialParity()), int(ptEVEN));
        QCOMPARE(int(client.PortType()), int(mbpSerial));

        TEventLog otherLog;
        TModBusClient other;
        otherLog.Attach(other);
        other.OpenPortSerial(pty.SlavePath(), br9600, ptNONE);
        const QString busy =
            QStringLiteral("Can't open port \"%1\": Access denied (opened already)!").arg(pty.SlavePath());
        QTRY_COMPARE(otherLog.Lines, QStringList({"error 3 " + busy, "port closed " + busy}));
        QVERIFY(!other.PortOpened());
    }

    void tcpReopenSameHostPortKeepsConnection()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TEventLog log;
        TModBusClient client;
        log.Attach(client);
        client.OpenPortTCP("127.0.0.1", server.serverPort());
        QTRY_COMPARE(log.Lines, QStringList{"port open"});
        QTRY_VERIFY(server.hasPendingConnections());
        QVERIFY(server.nextPendingConnection() != nullptr);
        client.OpenPortTCP("127.0.0.1", server.serverPort());
        QTRY_COMPARE(log.Lines, QStringList({"port open", "port open"}));
        QTest::qWait(100);
        QVERIFY(!server.hasPendingConnections());
        QCOMPARE(client.Host(), QString("127.0.0.1"));
        QCOMPARE(client.Port(), QString::number(server.serverPort()));
        QCOMPARE(int(client.PortType()), int(mbpTCP));

        // A UDP open to the same host and port is a different port.
        client.OpenPortUDP("127.0.0.1", server.serverPort());
        QTRY_COMPARE(log.Lines.size(), 3);
        QCOMPARE(int(client.PortType()), int(mbpUDP));
        client.ClosePort();
        QTRY_COMPARE(log.Lines, QStringList({"port open", "port open", "port open", "port closed"}));
        QVERIFY(!client.PortOpened());
    }

    void tcpConnectRefused()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        TEventLog log;
        TModBusClient client;
        log.Attach(client);
        client.OpenPortTCP("127.0.0.1", port);
        QTRY_COMPARE(log.Lines.size(), 2);
        const QString text = QStringLiteral("Can't connect to 127.0.0.1:%1: Connection refused").arg(port);
        QCOMPARE(log.Lines, QStringList({"error 3 " + text, "port closed " + text}));
    }

    // The worker closes the port on its way out and announces it while the
    // destructor waits; a request queued from that announcement is dropped.
    void destructionAnnouncesCloseAndDropsNewRequests()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QStringList announcements;
        bool lateCallback = false;
        auto client = std::make_unique<TModBusClient>();
        TModBusClient *raw = client.get();
        client->SetOnPortOpenClose([&, raw](bool AOpened, const QString &) {
            announcements << (AOpened ? "open" : "closed");
            if (!AOpened)
                raw->ReadHoldingRegister(1, 0,
                                         [&](uint8_t, TMBCBError, const QString &, uint16_t, uint16_t,
                                             const std::vector<uint16_t> &) { lateCallback = true; });
        });
        client->OpenPortTCP("127.0.0.1", server.serverPort());
        QTRY_COMPARE(announcements, QStringList{"open"});
        client.reset();
        QCOMPARE(announcements, QStringList({"open", "closed"}));
        QTest::qWait(50);
        QVERIFY(!lateCallback);
    }
};

QTEST_GUILESS_MAIN(TestModbusClient)
#include "tst_modbusclient.moc"
