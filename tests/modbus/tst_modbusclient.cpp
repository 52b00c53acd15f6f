// Queue, break, open/close announcements and destruction of TModBusClient,
// with no peer or with an in-process listener on 127.0.0.1.

#include "modbus/ModbusCRC.h"
#include "modbus/ModbusClient.h"

#include <QTcpServer>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <QThread>

#include <future>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Snapshot of one read completion. Done becomes true only when a callback has filled the struct,
// so QTRY_VERIFY(Done) waits for the call before the other fields are read.
struct TCompletion
{
    bool Done = false;
    uint8_t ID = 0;
    TMBCBError Code = cbeNoError;
    QString Text;
    std::vector<uint16_t> Values;
};

// Builds a read completion that copies its arguments into AOut. The lambda holds AOut by
// reference, so AOut must outlive the request. The two uint16_t arguments are not kept.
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
    // One line per event in arrival order, e.g. "error 1 Port closed" for a read made with no port
    // open.
    QStringList Lines;
    // Keeps the tokens alive as long as the log. When the log is destroyed the handlers are
    // released, in whichever order log and client go.
    std::vector<TBinding> Bindings;
    void Attach(TModBusClient &AClient)
    {
        Bindings.push_back(AClient.Bind(AClient.onError, [this](TMBCBError ACode, const QString &AText) {
            Lines << QStringLiteral("error %1 %2").arg(int(ACode)).arg(AText);
        }));
        Bindings.push_back(AClient.Bind(AClient.onPortOpenClose, [this](bool AOpened, const QString &AText) {
            // trimmed() drops the trailing space when the text is empty, so a plain open logs
            // exactly "port open".
            Lines << QStringLiteral("port %1 %2").arg(AOpened ? "open" : "closed", AText).trimmed();
        }));
    }
};

// A pseudo-terminal whose slave side a client can open as a serial port.
class TPty
{
public:
    // If posix_openpt, grantpt or unlockpt fails, the slave path stays empty, and callers check
    // for that before using it.
    TPty()
    {
        FMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0)
            FSlavePath = QString::fromLocal8Bit(ptsname(FMaster));
    }
    // Closing the master ends the pseudo-terminal, so a client must be done with the slave side
    // before the TPty goes.
    ~TPty()
    {
        if (FMaster >= 0) ::close(FMaster);
    }
    QString SlavePath() const { return FSlavePath; }

private:
    int FMaster = -1;
    QString FSlavePath;
};

// A Modbus TCP slave driven step by step from the test thread with plain
// blocking sockets, so it answers while the owner thread is held in a
// callback and can tell exactly when a request arrived.
class TStepSlave
{
public:
    TStepSlave()
    {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves sin_port at 0, so the kernel picks a free port, which
        // getsockname then reads back into FPort.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // FPort stays 0 if any step fails, and handOverWaitsForCallback checks for 0 before going
        // on.
        if (FListen >= 0 && ::bind(FListen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
            ::listen(FListen, 1) == 0 && ::getsockname(FListen, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            FPort = ntohs(addr.sin_port);
    }
    ~TStepSlave()
    {
        if (FConn >= 0) ::close(FConn);
        if (FListen >= 0) ::close(FListen);
    }
    uint16_t Port() const { return FPort; }

    // Waits up to 5 s for the client's connect. Returns false on timeout or accept error, with
    // FConn then not a usable socket.
    bool Accept()
    {
        pollfd p{FListen, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return false;
        FConn = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        return FConn >= 0;
    }
    // True when a request (or part of one) is waiting to be read.
    bool RequestWaiting() const
    {
        uint8_t b;
        // MSG_PEEK leaves the byte in the socket for ReadRequest, and MSG_DONTWAIT makes recv
        // return -1 at once when nothing is there, so the check never blocks.
        return ::recv(FConn, &b, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
    }
    // Reads one function-3 request; returns its transaction id and address.
    bool ReadRequest(uint16_t &ATid, uint16_t &AAddr, uint16_t &ACount)
    {
        // Twelve bytes: a 7-byte MBAP header, the function byte, a 2-byte start address and a
        // 2-byte count.
        uint8_t req[12];
        size_t got = 0;
        // TCP may deliver the request in pieces, so reading goes on until all 12 bytes have
        // arrived. Each wait is bounded by 5 s, and a closed or failed socket ends it with false.
        while (got < sizeof req) {
            pollfd p{FConn, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1) return false;
            const ssize_t n = ::recv(FConn, req + got, sizeof req - got, 0);
            if (n <= 0) return false;
            got += size_t(n);
        }
        ATid = uint16_t(req[0] << 8 | req[1]);
        AAddr = uint16_t(req[8] << 8 | req[9]);
        ACount = uint16_t(req[10] << 8 | req[11]);
        // Index 7 is the function byte. The out fields are filled even when it is not 3.
        return req[7] == 3;
    }
    // The answer to a function-3 request: register i holds AAddr + i.
    static QByteArray Answer(uint16_t ATid, uint16_t AAddr, uint16_t ACount)
    {
        QByteArray a;
        // The MBAP length counts unit id, function, byte count and data: for 3 registers, 3 + 6 =
        // 9.
        const uint16_t len = uint16_t(3 + 2 * ACount);
        // The transaction id is echoed, then protocol id 0, then the length, all high byte first.
        a.append(char(ATid >> 8)).append(char(ATid)).append(2, '\0').append(char(len >> 8)).append(char(len));
        a.append(char(1)).append(char(3)).append(char(2 * ACount));
        for (uint16_t i = 0; i < ACount; ++i)
            a.append(char((AAddr + i) >> 8)).append(char(AAddr + i));
        return a;
    }
    bool Send(const QByteArray &ABytes)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE. A
        // short send counts as failure.
        return ::send(FConn, ABytes.constData(), size_t(ABytes.size()), MSG_NOSIGNAL) == ABytes.size();
    }
    // Answers one read request with the values Answer derives from its start address. Fails if the
    // request does not arrive or is not function 3.
    bool Serve()
    {
        uint16_t tid = 0, addr = 0, count = 0;
        return ReadRequest(tid, addr, count) && Send(Answer(tid, addr, count));
    }
    // Ends the connection: an orderly close, or a reset (RST) with AReset.
    void Drop(bool AReset)
    {
        if (AReset) {
            // Linger on with a zero timeout makes close() discard unsent data and send a reset
            // instead of an orderly FIN.
            const linger hard{1, 0};
            ::setsockopt(FConn, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        ::close(FConn);
        // Marks the connection gone, so the destructor does not close the descriptor a second
        // time.
        FConn = -1;
    }

private:
    int FListen = -1;
    int FConn = -1;
    uint16_t FPort = 0;
};

// Pins the calling thread to the CPU it runs on for the guard's lifetime,
// so a worker started meanwhile shares that one CPU with it.
class TPinToCurrentCpu
{
public:
    explicit TPinToCurrentCpu(bool AEnabled)
    {
        // The old mask is saved first so the destructor can restore it. When disabled, or when the
        // query fails, nothing is pinned.
        if (!AEnabled || pthread_getaffinity_np(pthread_self(), sizeof FSaved, &FSaved) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        // FPinned records success, so the destructor restores the mask only when it was changed.
        FPinned = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
    }
    ~TPinToCurrentCpu()
    {
        if (FPinned) pthread_setaffinity_np(pthread_self(), sizeof FSaved, &FSaved);
    }

private:
    cpu_set_t FSaved{};
    bool FPinned = false;
};

// Opens a TCP link to the slave and waits until the client announces it open. The accept runs
// first on the test thread, since the kernel completes the connect without the event loop. Then
// events are processed until the open callback fires or 5 s pass. Returns false on accept timeout
// or when no open is announced.
bool OpenTcp(TModBusClient &AClient, TStepSlave &ASlave)
{
    bool opened = false;
    AClient.OpenPortTCP("127.0.0.1", ASlave.Port(), [&](bool AOpened, const QString &) { opened = AOpened; });
    if (!ASlave.Accept()) return false;
    QElapsedTimer t;
    t.start();
    while (!opened && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return opened;
}

} // namespace

class TestModbusClient : public QObject
{
    Q_OBJECT
private slots:
    // With no port open the read still completes, through the event loop, with cbePortClosed, the
    // request's ID and as many zeros as registers asked. The queue is empty afterwards.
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
                                           // Only a close announced with empty text counts, so the
                                           // wait also checks that the close carries no error
                                           // text.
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
        // The first read fails for lack of a port (code 1), each queued read is broken (code 2),
        // and the close is logged after all of them.
        QStringList expected{"error 1 Port closed"};
        for (int i = 0; i < 10; ++i)
            expected << "error 2 Breaked";
        expected << "port closed";
        QCOMPARE(log.Lines, expected);
    }

    // A break with nothing queued leaves no mark. The next read runs and fails only because no
    // port is open, not with cbeBreaked.
    void readAfterBreakRunsNormally()
    {
        TModBusClient client;
        client.BreakRequests();
        TCompletion done;
        client.ReadHoldingRegister(1, 0, Into(done));
        QTRY_VERIFY(done.Done);
        QCOMPARE(int(done.Code), int(cbePortClosed));
    }

    // An exception thrown by a completion reaches onError as code 3 with its what() text, after
    // the request's own error. The client then goes on to serve the next request.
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

    // The hand-over is tried with the worker free to run beside the owner
    // thread (it spins briefly for the callback) and sharing the owner's one
    // CPU (it gives way); in both the callback runs on the owner thread and
    // the worker sends nothing before the callback has returned.
    void handOverWaitsForCallback_data()
    {
        QTest::addColumn<bool>("sameCpu");
        QTest::newRow("worker beside owner") << false;
        QTest::newRow("worker on owner's CPU") << true;
    }
    void handOverWaitsForCallback()
    {
        QFETCH(bool, sameCpu);
        // With sameCpu the owner thread and any worker it starts share one CPU for the whole test.
        TPinToCurrentCpu pin(sameCpu);
        TStepSlave slave;
        // Port 0 means the listening socket could not be set up.
        QVERIFY(slave.Port() != 0);
        TModBusClient client;
        QVERIFY(OpenTcp(client, slave));

        QThread *const owner = QThread::currentThread();
        bool firstOnOwner = false;
        // Starts true so that the check fails if the callback never ran.
        bool secondSentDuringFirst = true;
        TCompletion first, second;
        client.ReadHoldingRegisters(1, 10, 2,
                                    [&](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t,
                                        uint16_t, const std::vector<uint16_t> &AValues) {
                                        firstOnOwner = QThread::currentThread() == owner;
                                        // Long past the worker's spin: it must be asleep, not sending.
                                        QThread::msleep(30);
                                        // The slave has served only the first request, so a
                                        // waiting byte here means the worker sent the second
                                        // request while the callback was still running.
                                        secondSentDuringFirst = slave.RequestWaiting();
                                        first = {true, AID, ACode, AText, AValues};
                                    });
        client.ReadHoldingRegisters(1, 20, 1, Into(second));
        // Served from the test thread before the event loop turns, so the first answer is already
        // waiting when QTRY_VERIFY processes events.
        QVERIFY(slave.Serve());
        QTRY_VERIFY(first.Done);
        QVERIFY(firstOnOwner);
        QVERIFY(!secondSentDuringFirst);
        QCOMPARE(int(first.Code), int(cbeNoError));
        // Answer derives values from the address: start 10 with two registers gives 10 and 11.
        QCOMPARE(first.Values, std::vector<uint16_t>({10, 11}));
        QVERIFY(slave.Serve());
        QTRY_VERIFY(second.Done);
        QCOMPARE(int(second.Code), int(cbeNoError));
        QCOMPARE(second.Values, std::vector<uint16_t>{20});

        // Many short hand-overs in a row, each request queued by the previous
        // callback: every one completes once, in order, on the owner thread.
        int done = 0;
        bool allOnOwner = true;
        // Declared before onDone so that each completion can queue the next request through it.
        std::function<void()> next;
        const auto onDone = [&](uint8_t, TMBCBError ACode, const QString &, uint16_t AAddr, uint16_t,
                                const std::vector<uint16_t> &) {
            // With the port closed each read fails at once. AAddr == done checks that they
            // complete in the order queued, addresses 0 to 299.
            allOnOwner = allOnOwner && QThread::currentThread() == owner && ACode == cbePortClosed &&
                         AAddr == done;
            if (++done < 300) next();
        };
        next = [&] { client.ReadHoldingRegisters(1, uint16_t(done), 1, onDone); };
        // Closing first makes each of the 300 requests complete without a peer.
        client.ClosePort();
        next();
        QTRY_COMPARE(done, 300);
        QVERIFY(allOnOwner);
    }

    // An answer that came too late for the previous request and ours arrive
    // in one segment: the late one is dropped, ours is taken.
    void tcpLateAnswerGluedToOurs()
    {
        TStepSlave slave;
        TModBusClient client;
        QVERIFY(OpenTcp(client, slave));
        TCompletion done;
        client.ReadHoldingRegisters(1, 40, 3, Into(done));
        uint16_t tid = 0, addr = 0, count = 0;
        QVERIFY(slave.ReadRequest(tid, addr, count));
        // The stale answer carries transaction id tid - 1 and values 7, 8, 9, so taking it would
        // show as a wrong id and as wrong values.
        QVERIFY(slave.Send(TStepSlave::Answer(uint16_t(tid - 1), 7, 3) + TStepSlave::Answer(tid, addr, count)));
        QTRY_VERIFY(done.Done);
        QCOMPARE(int(done.Code), int(cbeNoError));
        QCOMPARE(done.Values, std::vector<uint16_t>({40, 41, 42}));
    }

    // A peer that goes away while the master waits ends the request with
    // "Port closed", and the socket's own reason tells a reset from a close;
    // the next request finds the link lost for the same reason.
    void tcpLinkLostNamesTheReason_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("reason");
        QTest::newRow("peer closes while the master waits") << false << "Connection closed by peer";
        QTest::newRow("peer resets while the master waits") << true << QString::fromLocal8Bit(std::strerror(ECONNRESET));
    }
    void tcpLinkLostNamesTheReason()
    {
        QFETCH(bool, reset);
        QFETCH(QString, reason);
        TStepSlave slave;
        TEventLog log;
        TModBusClient client;
        QVERIFY(OpenTcp(client, slave));
        // Attached after the open, so the open announcement is not in the log.
        log.Attach(client);
        TCompletion done;
        client.ReadHoldingRegisters(1, 40, 3, Into(done));
        uint16_t tid = 0, addr = 0, count = 0;
        QVERIFY(slave.ReadRequest(tid, addr, count));
        // The request was read but never answered, so the master is waiting when the link goes.
        slave.Drop(reset);
        QTRY_VERIFY(done.Done);
        QCOMPARE(int(done.Code), int(cbePortClosed));
        QCOMPARE(done.Text, QStringLiteral("Port closed (%1)").arg(reason));
        TCompletion next;
        client.ReadHoldingRegisters(1, 40, 3, Into(next));
        QTRY_VERIFY(next.Done);
        QCOMPARE(int(next.Code), int(cbePortClosed));
        QCOMPARE(next.Text, done.Text);
        // Both failures reach onError with the same text, and no port-closed announcement is
        // logged.
        QCOMPARE(log.Lines, QStringList({"error 1 " + done.Text, "error 1 " + done.Text}));
    }

    // The largest register read, 125 registers, is 255 bytes on the line.
    void rtuLargestRegisterRead()
    {
        // The slave's answers are written by hand through the master side of a pseudo-terminal.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
        const QString slavePath = QString::fromLocal8Bit(ptsname(master));
        TModBusClient client;
        bool opened = false;
        client.OpenPortSerial(slavePath, br115200, ptNONE, [&](bool AOpened, const QString &) { opened = AOpened; });
        QTRY_VERIFY(opened);
        TCompletion done;
        // 125 is the largest count a register read allows; the timeout is 1000 ms.
        client.ReadHoldingRegisters(1, 0, 125, Into(done), 1000);
        uint8_t req[8];
        size_t got = 0;
        while (got < sizeof req) {
            pollfd p{master, POLLIN, 0};
            QVERIFY(::poll(&p, 1, 2000) == 1);
            const ssize_t n = ::read(master, req + got, sizeof req - got);
            QVERIFY(n > 0);
            got += size_t(n);
        }
        // Only the first six bytes are compared: unit 1, function 3, address 0 and count 0x7D
        // (125). The last two bytes are the CRC.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(req), 6).toHex(), QByteArray("0103000000" "7d"));
        QByteArray answer = QByteArray::fromHex("0103FA");
        std::vector<uint16_t> expected;
        for (uint16_t i = 0; i < 125; ++i) {
            expected.push_back(uint16_t(0x100 + i));
            // Register i is sent as bytes 0x01 and i, so it reads back as 0x100 + i.
            answer.append(char(0x01)).append(char(i));
        }
        const uint16_t crc = ModbusCRC16(reinterpret_cast<const uint8_t *>(answer.constData()), size_t(answer.size()));
        // The CRC is appended low byte first.
        answer.append(char(crc & 0xFF)).append(char(crc >> 8));
        // 3 header bytes + 250 data bytes + 2 CRC bytes = 255.
        QCOMPARE(answer.size(), 255);
        QCOMPARE(::write(master, answer.constData(), size_t(answer.size())), ssize_t(255));
        QTRY_VERIFY(done.Done);
        ::close(master);
        QCOMPARE(int(done.Code), int(cbeNoError));
        QCOMPARE(done.Values, expected);
    }

    void enqueueLimitQueuesNothing()
    {
        TModBusClient client;
        bool called = false;
        const std::vector<uint16_t> values(200, 1);
        try {
            // Read count 0 fails the limit check before anything is queued, so the call itself
            // throws.
            client.ReadWriteRegisters(1, 0, 0, 0, 200, values,
                                      [&](uint8_t, TMBCBError, const QString &, uint16_t, uint16_t,
                                          const std::vector<uint16_t> &) { called = true; });
            QFAIL("no exception");
        } catch (const EModbusError &e) {
            QCOMPARE(e.Message(), QString("ReadWriteRegisters: read_count=0, required <1..125>!"));
        }
        QVERIFY(client.RequestQueueIsEmpty());
        TCompletion marker;
        // The marker read completes after any earlier request, so called still being false shows
        // the rejected read was never queued.
        client.ReadHoldingRegister(1, 0, Into(marker));
        QTRY_VERIFY(marker.Done);
        QVERIFY(!called);
    }

    void serialOpenErrors()
    {
        TEventLog log;
        TModBusClient client;
        log.Attach(client);
        // A path that does not exist fails with code 3, and the close announcement repeats the
        // same text.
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
        // A second client on the same slave path is refused while the first one holds it.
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
        // Reopening with the same host and port announces open again but keeps the connection: no
        // new one reaches the server within 100 ms.
        client.OpenPortTCP("127.0.0.1", server.serverPort());
        QTRY_COMPARE(log.Lines, QStringList({"port open", "port open"}));
        QTest::qWait(100);
        QVERIFY(!server.hasPendingConnections());
        QCOMPARE(client.Host(), QString("127.0.0.1"));
        QCOMPARE(client.Port(), QString::number(server.serverPort()));
        QCOMPARE(int(client.PortType()), int(mbpTCP));

        // A UDP open to the same host and port is a different port.
        client.OpenPortUDP("127.0.0.1", server.serverPort());
        // Waits for the third announcement before reading the port type.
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
            // The probe only finds a free port and closes at the end of the block, so nothing
            // listens there when the client connects.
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

    // Headless mode: the completions run on the worker with no event loop
    // turning on the owner thread, and a callback may enqueue the next
    // request; onError still comes first.
    void workerCompletionsNeedNoEventLoop()
    {
        // mbcWorkerThread runs completions on the worker, so no processEvents is needed. The test
        // blocks on a future instead.
        TModBusClient client(mbcWorkerThread);
        QCOMPARE(client.Completion(), mbcWorkerThread);
        std::vector<std::thread::id> threads; // written by the worker only
        int errors = 0;
        const TBinding onError = client.Bind(client.onError, [&](TMBCBError, const QString &) { ++errors; });
        std::promise<TMBCBError> last;
        // Each completion queues the next read until three have run, and the third fulfils the
        // promise with its code.
        std::function<void()> issue = [&] {
            client.ReadHoldingRegisters(1, 0, 1, [&](uint8_t, TMBCBError ACode, const QString &, uint16_t, uint16_t,
                                                     const std::vector<uint16_t> &) {
                threads.push_back(std::this_thread::get_id());
                if (threads.size() < 3)
                    issue();
                else
                    last.set_value(ACode);
            });
        };
        issue();
        auto result = last.get_future();
        QCOMPARE(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QCOMPARE(int(result.get()), int(cbePortClosed));
        // onError fired once for each of the three failed reads.
        QCOMPARE(errors, 3);
        QCOMPARE(threads.size(), size_t(3));
        for (std::thread::id t : threads)
            QVERIFY(t != std::this_thread::get_id());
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
        // The handler uses the raw pointer because unique_ptr::reset stores null before deleting.
        // client-> would be null inside the close announcement.
        TModBusClient *raw = client.get();
        const TBinding binding = client->Bind(client->onPortOpenClose, [&, raw](bool AOpened, const QString &) {
            announcements << (AOpened ? "open" : "closed");
            if (!AOpened)
                raw->ReadHoldingRegister(1, 0,
                                         [&](uint8_t, TMBCBError, const QString &, uint16_t, uint16_t,
                                             const std::vector<uint16_t> &) { lateCallback = true; });
        });
        client->OpenPortTCP("127.0.0.1", server.serverPort());
        QTRY_COMPARE(announcements, QStringList{"open"});
        // The close announcement runs during destruction, so it is already recorded when reset
        // returns.
        client.reset();
        QCOMPARE(announcements, QStringList({"open", "closed"}));
        // Gives any late completion time to arrive; the read queued from the announcement must
        // never run.
        QTest::qWait(50);
        QVERIFY(!lateCallback);
    }
};

QTEST_GUILESS_MAIN(TestModbusClient)
#include "tst_modbusclient.moc"
