/*
 * Turns bytes from TCP connections, UDP datagrams and a serial descriptor into a unit id and PDU,
 * hands them to the sink's HandleRequest with the TSimSession of that endpoint, and frames the
 * TSimAnswer it returns. Answers never go out directly: each is pushed to a TSimOutQueue (one per
 * TCP connection, one for UDP, one for RTU), so a delayed answer does not let a later one overtake
 * it. TCP splits its byte stream on the MBAP length field, UDP takes exactly one MBAP frame per
 * datagram and keeps a session per peer, and RTU ends a frame either by its known length plus a
 * good CRC or by the silence timer. Bad framing goes to HandleLineError and gets no answer.
 */
#include "SimTransports.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSimLink, "rovav.sim.link", QtWarningMsg)

namespace {

// Big-endian word, as Modbus sends it: bytes 0x12 0x34 give 0x1234. The caller must have checked
// that AOffset + 1 is inside AData.
uint16_t Word(const QByteArray &AData, int AOffset)
{
    return static_cast<uint16_t>((static_cast<uint8_t>(AData[AOffset]) << 8) | static_cast<uint8_t>(AData[AOffset + 1]));
}

// An MBAP frame holds at most a 253-byte PDU behind the unit id.
constexpr int kMaxMbapLength = 254;
// RTU frames are at most 256 bytes; more than that in the buffer is an overrun.
constexpr int kMaxRtuFrame = 256;

} // namespace

// ---------------------------------------------------------------------------

TSimOutQueue::TSimOutQueue(QObject *AParent) : QObject(AParent)
{
    // Due times are milliseconds on this clock; FLastDue starts at 0, so the first push is never
    // held back.
    FClock.start();
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TSimOutQueue::RunDue);
}

// The due time is the later of now plus the delay and the previous item's due time, so nothing
// runs before an item pushed earlier. Example: at t=0 a push with 500 ms is due at 500; at t=10 a
// push with 0 ms is due at max(10, 500) = 500 and runs right after it. A negative delay counts as
// 0.
void TSimOutQueue::Push(int ADelayMs, std::function<void()> AAction)
{
    const qint64 now = FClock.elapsed();
    const qint64 due = std::max(now + std::max(ADelayMs, 0), FLastDue);
    FLastDue = due;
    // Runs at once, inside the caller, only when nothing is waiting; otherwise it would overtake
    // queued items.
    if (FItems.empty() && due <= now) {
        AAction();
        return;
    }
    FItems.push_back({due, std::move(AAction)});
    // Due times never decrease, so a running timer already aims at the earliest item and need not
    // be restarted.
    if (!FTimer.isActive())
        FTimer.start(static_cast<int>(std::max<qint64>(0, FItems.front().Due - now)));
}

void TSimOutQueue::Clear()
{
    // Drops pending actions without running them. FLastDue is kept, so later pushes still wait for
    // the due time of the dropped items.
    FItems.clear();
    FTimer.stop();
}

void TSimOutQueue::RunDue()
{
    while (!FItems.empty() && FItems.front().Due <= FClock.elapsed()) {
        // Moved out and popped before it runs, so an action that calls Push or Clear sees a queue
        // without itself.
        auto action = std::move(FItems.front().Action);
        FItems.pop_front();
        action();
    }
    // Rearms for the next item that is not yet due.
    if (!FItems.empty())
        FTimer.start(static_cast<int>(std::max<qint64>(0, FItems.front().Due - FClock.elapsed())));
}

// ---------------------------------------------------------------------------

struct TSimTcpTransport::TConnection
{
    // Detached from the server and deleted by the transport itself, either in the destructor or
    // after the disconnected signal.
    QTcpSocket *Socket = nullptr;
    // Bytes received that do not yet make a whole MBAP frame.
    QByteArray Buffer;
    TSimSession Session;
    // Per connection, so one client's delays never hold back another client's answers; its actions
    // capture the raw socket, and the queue dies with the connection before the socket is deleted.
    TSimOutQueue Out;
};

TSimTcpTransport::TSimTcpTransport(TSimRequestSink &ASink, QObject *AParent)
    : QObject(AParent), FSink(ASink), FServer(std::make_unique<QTcpServer>())
{
    connect(FServer.get(), &QTcpServer::newConnection, this, &TSimTcpTransport::OnNewConnection);
}

TSimTcpTransport::~TSimTcpTransport()
{
    // Sockets may signal while they die; cut them loose first.
    for (auto &[socket, conn] : FConnections) {
        // Without this, abort would emit disconnected and queue a cleanup for a socket deleted two
        // lines later; clearing Out keeps pending writes from touching it.
        QObject::disconnect(socket, nullptr, this, nullptr);
        conn->Out.Clear();
        socket->abort();
        delete socket;
    }
    FConnections.clear();
}

void TSimTcpTransport::Listen(const QHostAddress &AHost, uint16_t APort)
{
    // Port 0 binds a free port; Port reports the one actually bound.
    if (!FServer->listen(AHost, APort))
        throw std::runtime_error(QStringLiteral("TCP %1:%2: %3")
                                     .arg(AHost.toString())
                                     .arg(APort)
                                     .arg(FServer->errorString())
                                     .toStdString());
}

uint16_t TSimTcpTransport::Port() const
{
    return FServer->serverPort();
}

void TSimTcpTransport::OnNewConnection()
{
    // One newConnection signal can stand for several pending connections, so all of them are
    // taken.
    while (QTcpSocket *socket = FServer->nextPendingConnection()) {
        // The socket's lifetime follows FConnections, not the server object.
        socket->setParent(nullptr);
        // Turns off write coalescing, so small answers and the two halves of a split answer leave
        // as they are written.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto conn = std::make_unique<TConnection>();
        conn->Socket = socket;
        FConnections.emplace(socket, std::move(conn));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Deferred: the socket may be disconnecting from inside one of
            // our own callbacks (drop fault).
            QMetaObject::invokeMethod(
                this,
                [this, socket] {
                    // The connection may already be gone (a second disconnected signal, or the
                    // transport tore it down); then nothing is left to do.
                    auto it = FConnections.find(socket);
                    if (it == FConnections.end())
                        return;
                    qCDebug(lcSimLink) << "TCP client gone";
                    QObject::disconnect(socket, nullptr, this, nullptr);
                    // Erasing destroys the connection's Out queue, dropping answers still pending;
                    // the socket itself is deleted later because this may run inside one of its
                    // own signals.
                    FConnections.erase(it);
                    socket->deleteLater();
                },
                Qt::QueuedConnection);
        });
        qCDebug(lcSimLink) << "TCP client from" << socket->peerAddress().toString() << socket->peerPort();
    }
}

void TSimTcpTransport::OnReadyRead(QTcpSocket *ASocket)
{
    auto it = FConnections.find(ASocket);
    if (it == FConnections.end())
        return;
    TConnection &conn = *it->second;
    conn.Buffer.append(ASocket->readAll());
    // MBAP header: transaction, protocol, length, unit id. The length counts unit id plus PDU, so
    // a whole frame is 6 + length bytes: length 6 gives a 12-byte frame with a 5-byte PDU at
    // offset 7.
    while (conn.Buffer.size() >= 7) {
        const uint16_t transaction = Word(conn.Buffer, 0);
        const uint16_t protocol = Word(conn.Buffer, 2);
        const uint16_t length = Word(conn.Buffer, 4);
        // A length below 2 leaves no room for a function code; above 254 exceeds the largest PDU.
        if (protocol != 0 || length < 2 || length > kMaxMbapLength) {
            // No way to find the next frame boundary in a byte stream.
            FSink.HandleLineError(stTCP, sleLength);
            conn.Buffer.clear();
            return;
        }
        // The header stays in the buffer until the rest of the frame arrives.
        if (conn.Buffer.size() < 6 + length)
            return;
        const auto unit = static_cast<uint8_t>(conn.Buffer[6]);
        const QByteArray pdu = conn.Buffer.mid(7, length - 1);
        conn.Buffer.remove(0, 6 + length);
        // Several frames from one read are answered one by one, each through the connection's
        // queue in request order.
        Send(conn, transaction, FSink.HandleRequest(stTCP, unit, pdu, conn.Session));
    }
}

void TSimTcpTransport::Send(TConnection &AConn, uint16_t ATransaction, const TSimAnswer &AAnswer)
{
    QTcpSocket *socket = AConn.Socket;
    // Closing goes through the queue too, so earlier answers are written before the connection is
    // cut.
    if (AAnswer.Drop) {
        AConn.Out.Push(AAnswer.DelayMs, [socket] { socket->abort(); });
        return;
    }
    if (!AAnswer.Send)
        return;
    const QByteArray frame = SimMbapFrame(ATransaction, AAnswer.Unit, AAnswer.Pdu);
    // The frame is cut in two halves written as two queued actions, each flushed on its own; an
    // 11-byte frame gives 5 and 6 bytes.
    if (AAnswer.SplitDelayMs >= 0 && frame.size() > 1) {
        const QByteArray first = frame.left(frame.size() / 2);
        const QByteArray rest = frame.mid(frame.size() / 2);
        AConn.Out.Push(AAnswer.DelayMs, [socket, first] {
            socket->write(first);
            socket->flush();
        });
        AConn.Out.Push(AAnswer.SplitDelayMs, [socket, rest] {
            socket->write(rest);
            socket->flush();
        });
        return;
    }
    AConn.Out.Push(AAnswer.DelayMs, [socket, frame] {
        socket->write(frame);
        socket->flush();
    });
}

// ---------------------------------------------------------------------------

TSimUdpTransport::TSimUdpTransport(TSimRequestSink &ASink, QObject *AParent)
    : QObject(AParent), FSink(ASink), FSocket(std::make_unique<QUdpSocket>())
{
    // Drains every pending datagram in one call; see the loop in OnReadyRead.
    connect(FSocket.get(), &QUdpSocket::readyRead, this, &TSimUdpTransport::OnReadyRead);
}

TSimUdpTransport::~TSimUdpTransport()
{
    // Stops queued datagram writes from running while the socket is torn down.
    FOut.Clear();
    QObject::disconnect(FSocket.get(), nullptr, this, nullptr);
}

void TSimUdpTransport::Listen(const QHostAddress &AHost, uint16_t APort)
{
    if (!FSocket->bind(AHost, APort))
        throw std::runtime_error(QStringLiteral("UDP %1:%2: %3")
                                     .arg(AHost.toString())
                                     .arg(APort)
                                     .arg(FSocket->errorString())
                                     .toStdString());
}

uint16_t TSimUdpTransport::Port() const
{
    // Reports the bound port, which matters when Listen was given port 0.
    return FSocket->localPort();
}

void TSimUdpTransport::OnReadyRead()
{
    while (FSocket->hasPendingDatagrams()) {
        const QNetworkDatagram dgram = FSocket->receiveDatagram();
        const QByteArray data = dgram.data();
        // At least the 7-byte header plus a function code, protocol 0, and a length field that
        // accounts for the datagram exactly: a 12-byte datagram needs length 6. A bad datagram is
        // dropped alone; the next one is its own frame.
        if (data.size() < 8 || Word(data, 2) != 0 || Word(data, 4) + 6 != data.size()) {
            FSink.HandleLineError(stUDP, sleLength);
            continue;
        }
        // Keyed by address and port, so two masters on one host with different source ports keep
        // separate grants.
        const QString peer = dgram.senderAddress().toString() + QLatin1Char('/') + QString::number(dgram.senderPort());
        // A peer's grants live as long as the simulator; bound the table so a
        // master that changes its source port on every request cannot grow it.
        if (FSessions.size() >= 1024 && !FSessions.count(peer))
            FSessions.clear();
        const uint16_t transaction = Word(data, 0);
        const auto unit = static_cast<uint8_t>(data[6]);
        // operator[] gives a new peer a fresh session.
        const TSimAnswer answer = FSink.HandleRequest(stUDP, unit, data.mid(7), FSessions[peer]);
        // Only Send, Unit, Pdu and DelayMs are used here; Drop, BadCRC and SplitDelayMs have no
        // effect on UDP.
        if (!answer.Send)
            continue;
        const QByteArray frame = SimMbapFrame(transaction, answer.Unit, answer.Pdu);
        const QHostAddress addr = dgram.senderAddress();
        const quint16 port = dgram.senderPort();
        QUdpSocket *socket = FSocket.get();
        // One queue serves all peers, so a delayed answer to one peer also holds back later
        // answers to every other peer.
        FOut.Push(answer.DelayMs, [socket, frame, addr, port] { socket->writeDatagram(frame, addr, port); });
    }
}

// ---------------------------------------------------------------------------

namespace {

// B0 marks a rate that is not supported; Open and ChangeBaud test for it.
speed_t BaudConstant(int ABaud)
{
    switch (ABaud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

} // namespace

TSimRtuTransport::TSimRtuTransport(TSimRequestSink &ASink, QObject *AParent) : QObject(AParent), FSink(ASink)
{
    // Restarted on each read that leaves bytes behind, so it fires only after the line has been
    // quiet for the whole interval.
    FSilence.setSingleShot(true);
    FSilence.setTimerType(Qt::PreciseTimer);
    connect(&FSilence, &QTimer::timeout, this, &TSimRtuTransport::OnSilence);
    FReopen.setSingleShot(true);
    FReopen.setInterval(200);
    // After the pause the descriptor is watched again with a fresh count of empty wake-ups.
    connect(&FReopen, &QTimer::timeout, this, [this] {
        FEmptyWakeups = 0;
        if (FNotifier)
            FNotifier->setEnabled(true);
    });
}

TSimRtuTransport::~TSimRtuTransport()
{
    FOut.Clear();
    // The notifier goes before the descriptor it watches is closed.
    FNotifier.reset();
    if (FFd >= 0)
        ::close(FFd);
    if (FPtySlave >= 0)
        ::close(FPtySlave);
}

void TSimRtuTransport::Open(const QString &ADevice, int ABaud, char AParity)
{
    // Checked before anything is opened, so a bad rate leaves no descriptor behind.
    if (BaudConstant(ABaud) == B0)
        throw std::runtime_error(QStringLiteral("Unsupported baud rate: %1").arg(ABaud).toStdString());
    FBaud = ABaud;
    FParity = AParity;
    // For "pty" the descriptor watched and written is the master side of a new pseudo-terminal;
    // Configure is then skipped and FParity is not used.
    if (ADevice == QLatin1String("pty")) {
        OpenPty();
    } else {
        FFd = ::open(ADevice.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (FFd < 0)
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(ADevice, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
        Configure();
    }
    // Created only once FFd is valid; both paths throw before this on failure.
    FNotifier = std::make_unique<QSocketNotifier>(FFd, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TSimRtuTransport::OnReadable);
    // 3.5 characters of 11 bits, but never below what an event loop can time.
    FSilence.setInterval(std::max(2, static_cast<int>(3.5 * 11 * 1000 / FBaud + 1)));
}

void TSimRtuTransport::OpenPty()
{
    auto fail = [](const char *AWhat) {
        throw std::runtime_error(
            QStringLiteral("pty: %1: %2").arg(QLatin1String(AWhat), QString::fromLocal8Bit(std::strerror(errno))).toStdString());
    };
    // Order required by the pseudo-terminal API: open the master, grant and unlock, then look up
    // and open the slave path. On a throw, descriptors already opened stay in FFd or FPtySlave and
    // are closed by the destructor.
    FFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (FFd < 0)
        fail("posix_openpt");
    if (::grantpt(FFd) != 0 || ::unlockpt(FFd) != 0)
        fail("unlockpt");
    const char *name = ::ptsname(FFd);
    if (!name)
        fail("ptsname");
    FPtyPath = QString::fromLocal8Bit(name);
    FPtySlave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (FPtySlave < 0)
        fail("open");
    // Raw from the start, so nothing is echoed or edited before the master
    // has set the line up. Settings go through the slave side: on the
    // master side they would also change what the master chose.
    termios tio{};
    // If the settings cannot be read the pseudo-terminal stays as created; no error is raised.
    if (::tcgetattr(FPtySlave, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, BaudConstant(FBaud));
        ::cfsetospeed(&tio, BaudConstant(FBaud));
        ::tcsetattr(FPtySlave, TCSANOW, &tio);
    }
}

bool TSimRtuTransport::MasterHears(uint8_t AUnit) const
{
    // Broadcasts, units without an entry, and any line other than our own pseudo-terminal always
    // hear.
    if (FPtySlave < 0 || AUnit == 0)
        return true;
    const auto it = FUnitLines.find(AUnit);
    if (it == FUnitLines.end())
        return true;
    // The master's settings of the pseudo-terminal, read on our side. A
    // pseudo-terminal drops PARENB, so the parity shows in INPCK (parity
    // checking, which masters switch on together with the parity) and PARODD.
    termios tio{};
    // If the master's settings cannot be read the request is let through.
    if (::tcgetattr(FFd, &tio) != 0)
        return true;
    int baud = 0;
    // A speed matching none of the listed rates leaves baud 0.
    for (int b : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600})
        if (BaudConstant(b) == ::cfgetospeed(&tio))
            baud = b;
    const char parity = !(tio.c_iflag & INPCK) ? 'N' : (tio.c_cflag & PARODD) ? 'O' : 'E';
    // Example: an entry of 9600 and 'E' hears a master set to 9600 with INPCK on and PARODD off;
    // at 19200 the request is silently ignored, as TakeFrame returns without calling the sink.
    const bool hears = baud == it->second.first && parity == it->second.second;
    if (!hears)
        qCDebug(lcSimLink) << "unit" << AUnit << "set to" << it->second.first << it->second.second
                           << "does not understand a request at" << baud << parity;
    return hears;
}

void TSimRtuTransport::Configure()
{
    if (FPtySlave >= 0)
        return; // the master sets its own pseudo-terminal up
    termios tio{};
    if (tcgetattr(FFd, &tio) != 0)
        throw std::runtime_error(QStringLiteral("tcgetattr: %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
    cfmakeraw(&tio);
    // Eight data bits and one stop bit; a parity character other than 'E' or 'O' leaves parity
    // off.
    tio.c_cflag |= CLOCAL | CREAD | CS8;
    tio.c_cflag &= ~(CSTOPB | PARENB | PARODD);
    if (FParity == 'E')
        tio.c_cflag |= PARENB;
    else if (FParity == 'O')
        tio.c_cflag |= PARENB | PARODD;
    // Reads return at once, with 0 when nothing has arrived; OnReadable relies on this.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, BaudConstant(FBaud));
    cfsetospeed(&tio, BaudConstant(FBaud));
    // TCSADRAIN lets output already written leave at the old settings before the change, which
    // ChangeBaud needs.
    if (tcsetattr(FFd, TCSADRAIN, &tio) != 0)
        throw std::runtime_error(QStringLiteral("tcsetattr: %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
}

void TSimRtuTransport::ChangeBaud(int ABaud)
{
    // An unsupported rate, or a call before Open, is ignored.
    if (BaudConstant(ABaud) == B0 || FFd < 0)
        return;
    // Pushed with delay 0, so it is due no earlier than the last queued answer and runs after
    // those answers are written.
    FOut.Push(0, [this, ABaud] {
        FBaud = ABaud;
        FSilence.setInterval(std::max(2, static_cast<int>(3.5 * 11 * 1000 / FBaud + 1)));
        try {
            // Runs from the queue, where a throw would reach the event loop, so errors are only
            // logged. On a pseudo-terminal Configure returns at once and only FBaud and the
            // silence interval change.
            Configure();
        } catch (const std::exception &e) {
            qCWarning(lcSimLink) << e.what();
        }
    });
}

void TSimRtuTransport::OnReadable()
{
    char buf[512];
    bool gotBytes = false;
    for (;;) {
        // Reads until the descriptor reports EAGAIN, so one wake-up drains everything available.
        const ssize_t n = ::read(FFd, buf, sizeof buf);
        if (n > 0) {
            FBuffer.append(buf, n);
            gotBytes = true;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0 && errno == EINTR)
            continue;
        // With VMIN = VTIME = 0 a tty reads 0 when nothing has arrived yet:
        // on a paced line a frame comes in pieces. Only a line that keeps
        // waking us up with nothing to read is taken as hung up.
        if (n == 0 && (gotBytes || ++FEmptyWakeups < 64))
            break;
        // EIO, or a line that hung up: the other side of a pseudo-terminal is closed.
        FNotifier->setEnabled(false);
        // After 64 empty wake-ups in a row, or a read error such as EIO, the notifier is disabled
        // and FReopen turns it back on after 200 ms.
        FReopen.start();
        break;
    }
    if (gotBytes)
        FEmptyWakeups = 0;
    // A frame whose length is known and whose CRC is right need not wait
    // for the line to fall silent.
    for (;;) {
        // A length of 0 or -1 waits for silence; a known length with a bad CRC also stops here and
        // leaves the bytes for OnSilence to judge.
        const int len = SimRtuRequestLength(FBuffer);
        if (len <= 0 || FBuffer.size() < len)
            break;
        const QByteArray frame = FBuffer.left(len);
        if (!SimRtuCrcOk(frame))
            break;
        FBuffer.remove(0, len);
        TakeFrame(frame);
    }
    // More than 256 bytes still buffered cannot be one frame: reported and discarded.
    if (FBuffer.size() > kMaxRtuFrame) {
        FSink.HandleLineError(stRTU, sleBufferOverrun);
        FBuffer.clear();
    }
    if (FBuffer.isEmpty())
        FSilence.stop();
    else
        FSilence.start();
}

void TSimRtuTransport::OnSilence()
{
    if (FBuffer.isEmpty())
        return;
    // The buffer is taken whole; the checks run in order. Example: 3 bytes give sleLength; 6 bytes
    // of a frame whose rule says 8 give sleFragment; a good CRC over everything is taken, even
    // with no length rule; more bytes than the rule allows with a bad CRC give sleLength; anything
    // else is sleCRC.
    const QByteArray frame = FBuffer;
    FBuffer.clear();
    const int len = SimRtuRequestLength(frame);
    if (frame.size() < 4)
        FSink.HandleLineError(stRTU, sleLength);
    else if (len == 0 || (len > 0 && frame.size() < len))
        FSink.HandleLineError(stRTU, sleFragment);
    else if (SimRtuCrcOk(frame))
        TakeFrame(frame);
    else if (len > 0 && frame.size() > len)
        FSink.HandleLineError(stRTU, sleLength);
    else
        FSink.HandleLineError(stRTU, sleCRC);
}

void TSimRtuTransport::TakeFrame(const QByteArray &AFrame)
{
    const auto unit = static_cast<uint8_t>(AFrame[0]);
    // The PDU lies between the unit id and the two CRC bytes: an 8-byte frame gives a 5-byte PDU.
    const QByteArray pdu = AFrame.mid(1, AFrame.size() - 3);
    if (!MasterHears(unit))
        return;
    // The line has a single session, shared by every unit on it.
    const TSimAnswer answer = FSink.HandleRequest(stRTU, unit, pdu, FSession);
    if (!answer.Send)
        return;
    QByteArray out = SimRtuFrame(answer.Unit, answer.Pdu);
    if (answer.BadCRC)
        out[out.size() - 1] = static_cast<char>(out[out.size() - 1] ^ 0x5A);
    FOut.Push(answer.DelayMs, [this, out] { Write(out); });
}

void TSimRtuTransport::Write(const QByteArray &AFrame)
{
    qsizetype done = 0;
    int spins = 0;
    // The descriptor is non-blocking, so writes can be partial or return EAGAIN. Each round
    // without progress waits up to 10 ms for writability, at most 50 rounds; any other error stops
    // at once.
    while (done < AFrame.size() && spins < 50) {
        const ssize_t n = ::write(FFd, AFrame.constData() + done, AFrame.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
        pollfd p{FFd, POLLOUT, 0};
        ::poll(&p, 1, 10);
        ++spins;
    }
    // Bytes not written by then are dropped.
    if (done < AFrame.size())
        qCWarning(lcSimLink) << "RTU answer cut short:" << done << "of" << AFrame.size() << "bytes written";
}
