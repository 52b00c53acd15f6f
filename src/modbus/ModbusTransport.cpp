/*
 * Provides the byte transports under the Modbus client: a raw serial line (TSerialLink) and a TCP
 * or UDP socket (TNetLink), both on non-blocking POSIX descriptors waited on with poll.
 * TSerialLink keeps the RTU timing itself. FTick marks the last byte on the wire; Write waits 20
 * ms past it before sending and resets it once the driver has drained the frame, so answer
 * timeouts count from the real end of transmission. TNetLink tracks whether the peer is still
 * there: Send, Receive and DiscardPending call Lost on a fatal TCP error, and after that they
 * refuse work until Open runs again. Open failures throw EModbusError with a user-facing text. The
 * I/O calls report through their return values, except a fatal serial write error, which throws.
 */
#include "modbus/ModbusTransport.h"

#include "modbus/ModbusTypes.h"
#include "modbus/SerialBaudLinux.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

QString ErrnoText(int AErrno)
{
    return QString::fromLocal8Bit(std::strerror(AErrno));
}

// Rounds up by one millisecond so a poll on the result does not wake just before the deadline, and
// caps the wait at 1000 s; 0 means the deadline has passed. Example: 3.4 ms left truncates to 3
// and returns 4.
int MsUntil(TModbusClock::time_point ADeadline)
{
    const auto left = duration_cast<milliseconds>(ADeadline - TModbusClock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left + 1, 1000000));
}

// B0 marks a rate that termios has no constant for; Open then sets that rate through
// SetSerialSpeedOther instead.
speed_t StandardSpeed(uint32_t ABits)
{
    switch (ABits) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

// Resetting the descriptor to -1 makes a second call do nothing, which Close and the error paths
// of Open rely on.
void CloseFd(int &AFd)
{
    if (AFd >= 0) {
        ::close(AFd);
        AFd = -1;
    }
}

} // namespace

// ---- serial line ---------------------------------------------------------

TSerialLink::~TSerialLink()
{
    Close();
}

void TSerialLink::Open(const QString &APort, TComPortBaudRate ABaud, TComPortParity AParity)
{
    // Reopening closes the previous descriptor first, which also releases its flock.
    Close();
    const QString path = APort.contains(QLatin1Char('/')) ? APort : QStringLiteral("/dev/") + APort;
    const QByteArray native = path.toLocal8Bit();
    int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // An empty port name is reported as a missing port, whatever errno says.
        if (err == ENOENT || err == ENODEV || err == ENXIO || APort.isEmpty())
            throw EModbusError(QStringLiteral("Serial port \"%1\" doesn't exist on this PC!").arg(APort));
        if (err == EACCES || err == EBUSY || err == EPERM)
            throw EModbusError(
                QStringLiteral("Can't open port \"%1\": Access denied (opened already)!").arg(APort));
        throw EModbusError(QStringLiteral("Can't open port \"%1\": %2").arg(APort, ErrnoText(err)));
    }
    // The advisory lock catches a second user that the exclusive tty mode
    // lets through (it does not bind privileged processes).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        CloseFd(fd);
        throw EModbusError(
            QStringLiteral("Can't open port \"%1\": Access denied (opened already)!").arg(APort));
    }
    ::ioctl(fd, TIOCEXCL);

    struct termios tio
    {
    };
    if (::tcgetattr(fd, &tio) != 0) {
        const int err = errno;
        CloseFd(fd);
        throw EModbusError(QStringLiteral("Can't open port \"%1\": %2").arg(APort, ErrnoText(err)));
    }
    ::cfmakeraw(&tio);
    // Clears character size, stop bits, parity and hardware flow control so the line starts as 8N1
    // before parity is added. Software flow control is cleared so bytes inside a binary frame are
    // not taken as XON/XOFF.
    tio.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    if (AParity == ptODD || AParity == ptEVEN) {
        tio.c_cflag |= PARENB;
        if (AParity == ptODD) tio.c_cflag |= PARODD;
        // Bytes with parity errors are dropped, as a Windows driver drops
        // line errors the master never reports.
        tio.c_iflag |= INPCK | IGNPAR;
    }
    // With VMIN and VTIME at 0, read returns at once with whatever is buffered, and all waiting
    // happens in poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // A baud setting without a known rate falls back to 9600 bit/s.
    const uint32_t bits = BaudRateBitsPerSecond(ABaud) ? BaudRateBitsPerSecond(ABaud) : 9600;
    const speed_t speed = StandardSpeed(bits);
    if (speed != B0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    // Only a nonstandard rate goes through SetSerialSpeedOther, and errno then describes whichever
    // call failed.
    if (::tcsetattr(fd, TCSANOW, &tio) != 0 || (speed == B0 && !SetSerialSpeedOther(fd, bits))) {
        const int err = errno;
        CloseFd(fd);
        throw EModbusError(QStringLiteral("Can't open port \"%1\": %2").arg(APort, ErrnoText(err)));
    }
    // Pseudo-terminals have no modem lines; their refusal is harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    ::tcflush(fd, TCIOFLUSH);
    FFd = fd;
    FBitsPerSecond = bits;
    // Starting FTick 20 ms in the past lets the first Write go out without the inter-frame wait.
    FTick = TModbusClock::now() - milliseconds(20);
}

void TSerialLink::Close()
{
    if (FFd >= 0) {
        ::tcflush(FFd, TCIOFLUSH);
        ::flock(FFd, LOCK_UN);
        CloseFd(FFd);
    }
}

void TSerialLink::Purge()
{
    if (FFd >= 0) ::tcflush(FFd, TCIOFLUSH);
}

bool TSerialLink::Write(const uint8_t *ABuffer, size_t ACount)
{
    if (FFd < 0) return false;
    // Line silence between frames. Bytes that arrived meanwhile are the
    // tail of an earlier answer and must not be taken for the next one.
    std::this_thread::sleep_until(FTick + milliseconds(20));
    ::tcflush(FFd, TCIFLUSH);

    // The send deadline allows 1 ms per byte plus 500 ms, e.g. 508 ms for an 8-byte request. When
    // it passes, the loop ends with written short and Write returns false.
    const auto deadline = TModbusClock::now() + milliseconds(ACount + 500);
    size_t written = 0;
    while (written < ACount) {
        const ssize_t n = ::write(FFd, ABuffer + written, ACount - written);
        if (n > 0) {
            written += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            const int err = errno;
            ::tcflush(FFd, TCOFLUSH);
            throw EModbusError(QStringLiteral("TModBusClient.SerialWrite: %1").arg(ErrnoText(err)));
        }
        const int wait = MsUntil(deadline);
        if (wait == 0) break;
        pollfd p{FFd, POLLOUT, 0};
        ::poll(&p, 1, wait);
    }
    // The answer timeout and the line silence count from the last byte on
    // the wire, so wait for the driver to send it, allowing for slow lines.
    const auto drainDeadline =
        TModbusClock::now() +
        milliseconds(ACount + 500 + ACount * 10 * 1000 / std::max<uint32_t>(FBitsPerSecond, 1));
    // Example: 8 bytes at 9600 bit/s allow 8 + 500 + 8 × 10 × 1000 / 9600 = 516 ms for the output
    // queue to empty. If it is still not empty then, written is zeroed so Write returns false. A
    // failing TIOCOUTQ query counts as drained.
    while (written == ACount) {
        int pending = 0;
        if (::ioctl(FFd, TIOCOUTQ, &pending) != 0 || pending <= 0) break;
        if (TModbusClock::now() >= drainDeadline) {
            written = 0;
            break;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    // FTick now marks the end of transmission, and the next Write keeps its 20 ms of silence from
    // here.
    FTick = TModbusClock::now();
    return written == ACount;
}

size_t TSerialLink::Read(uint8_t *ABuffer, size_t ACount, int AMaxWaitMs)
{
    if (ACount == 0 || FFd < 0) return 0;
    // The budget is 1 ms per wanted byte plus 20 ms, and AMaxWaitMs can only shorten it: reading 8
    // bytes with AMaxWaitMs 1000 waits at most 28 ms.
    const int total = AMaxWaitMs >= 0 ? std::min<int>(int(ACount) + 20, AMaxWaitMs) : int(ACount) + 20;
    const auto totalDeadline = TModbusClock::now() + milliseconds(total);
    auto lastByte = TModbusClock::time_point{};
    size_t got = 0;
    while (got < ACount) {
        // Before the first byte the whole budget applies; after it, a 20 ms gap since the last
        // byte ends the read with what has come.
        const auto until = got == 0 ? totalDeadline : std::min(totalDeadline, lastByte + milliseconds(20));
        const int wait = MsUntil(until);
        if (wait == 0) break;
        pollfd p{FFd, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        // A poll timeout or error loops back, and once the deadline has passed the recomputed wait
        // is 0, which ends the loop.
        if (r <= 0) continue;
        if (p.revents & POLLIN) {
            const ssize_t n = ::read(FFd, ABuffer + got, ACount - got);
            if (n > 0) {
                got += size_t(n);
                lastByte = TModbusClock::now();
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        }
        // Hang-up or error without data: nothing more can come within this
        // read, but keep its timing so callers do not spin.
        std::this_thread::sleep_until(until);
        break;
    }
    // Received bytes also move FTick, so the next Write keeps 20 ms of silence after the last
    // answer byte.
    if (got > 0) FTick = TModbusClock::now();
    return got;
}

// ---- TCP and UDP ---------------------------------------------------------

TNetLink::~TNetLink()
{
    Close();
}

void TNetLink::Open(TKind AKind, const QString &AHost, uint16_t APort, int AConnectTimeoutMs,
                    const std::function<bool()> &ACancelled)
{
    // Open always starts from a closed link, so a failed Open leaves the link closed.
    Close();
    FKind = AKind;
    const QString where = QStringLiteral("%1:%2").arg(AHost).arg(APort);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = AKind == TKind::Tcp ? SOCK_STREAM : SOCK_DGRAM;
    addrinfo *list = nullptr;
    const QByteArray host = AHost.toLocal8Bit();
    const QByteArray port = QByteArray::number(APort);
    const int gai = ::getaddrinfo(host.constData(), port.constData(), &hints, &list);
    if (gai != 0 || list == nullptr)
        throw EModbusError(QStringLiteral("Can't resolve host \"%1\": %2")
                               .arg(AHost, QString::fromLocal8Bit(::gai_strerror(gai))));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(list, &::freeaddrinfo);

    // One deadline covers all resolved addresses together, not each one separately.
    const auto deadline = TModbusClock::now() + milliseconds(AConnectTimeoutMs);
    int lastErr = 0;
    bool timedOut = false;
    for (addrinfo *ai = list; ai != nullptr; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastErr = errno;
            continue;
        }
        // A non-blocking TCP connect normally reports EINPROGRESS and is finished below. A UDP
        // connect only fixes the peer address and returns at once.
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                lastErr = errno;
                CloseFd(fd);
                continue;
            }
            int err = 0;
            for (;;) {
                if (ACancelled && ACancelled()) {
                    CloseFd(fd);
                    throw EModbusError(MBErrorText(cbeBreaked));
                }
                // Waiting in slices of at most 250 ms lets ACancelled abort a pending connect
                // within about a quarter second.
                const int wait = std::min(MsUntil(deadline), 250);
                if (wait == 0) {
                    timedOut = true;
                    break;
                }
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, wait) > 0) {
                    socklen_t len = sizeof err;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                    break;
                }
            }
            if (timedOut) {
                CloseFd(fd);
                // A timeout ends the search and the remaining addresses are not tried, since the
                // shared deadline has passed.
                break;
            }
            if (err != 0) {
                lastErr = err;
                CloseFd(fd);
                continue;
            }
        }
        if (AKind == TKind::Tcp) {
            // TCP_NODELAY sends each short frame at once instead of holding it back to combine
            // with later data.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        FFd = fd;
        FConnected = true;
        // A blocking socket whose receive and send give up after one slice
        // waits for an answer in one call, where poll and a read take two;
        // on this path the calls, not the bytes, are the cost. Without the
        // timeouts the socket stays non-blocking and is polled.
        const timeval slice{0, kReceiveSliceMs * 1000};
        const int flags = ::fcntl(fd, F_GETFL);
        // FTimedReceive is true only when both timeouts are set and the socket has been made
        // blocking. A failure partway leaves it false, and Receive then keeps to the poll path.
        FTimedReceive = flags >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) == 0 &&
                        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice) == 0 &&
                        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
        return;
    }
    // The seconds in the message are truncated, so a 2500 ms timeout reads as 2 s.
    if (timedOut)
        throw EModbusError(QStringLiteral("Can't connect to %1: no answer within %2 s (timeout)!")
                               .arg(where)
                               .arg(AConnectTimeoutMs / 1000));
    throw EModbusError(QStringLiteral("Can't connect to %1: %2").arg(where, ErrnoText(lastErr)));
}

void TNetLink::Close()
{
    // shutdown before close tells the TCP peer the connection is over. Close also resets the error
    // text and the receive mode for the next Open.
    if (FFd >= 0 && FKind == TKind::Tcp) ::shutdown(FFd, SHUT_RDWR);
    CloseFd(FFd);
    FConnected = false;
    FError.clear();
    FTimedReceive = false;
}

bool TNetLink::DiscardPending()
{
    // Empties the receive buffer so stale bytes are not taken as the next answer, and returns
    // whether the link is still usable afterwards.
    uint8_t scrap[512];
    while (Connected()) {
        const ssize_t n = ::recv(FFd, scrap, sizeof scrap, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (FKind == TKind::Udp) {
            // A refused earlier datagram leaves an error on the socket; it
            // says nothing about the request about to be sent.
            if (n < 0) continue;
            break;
        }
        // For TCP, 0 bytes means the peer closed and any other error is fatal. Lost clears
        // FConnected, which ends the loop.
        Lost(n == 0 ? QString() : ErrnoText(errno)); // end of stream or reset
    }
    return Connected();
}

void TNetLink::Lost(const QString &AReason)
{
    FConnected = false;
    // An empty reason stands for an orderly close by the peer.
    FError = AReason.isEmpty() ? QStringLiteral("Connection closed by peer") : AReason;
}

bool TNetLink::Send(const uint8_t *ABuffer, size_t ACount)
{
    if (!Connected()) return false;
    size_t sent = 0;
    // The whole send gets at most 5 s, waiting in polls of up to 250 ms while the socket buffer is
    // full.
    const auto deadline = TModbusClock::now() + milliseconds(5000);
    while (sent < ACount) {
        // MSG_NOSIGNAL makes a send on a closed TCP connection fail with an error instead of
        // raising SIGPIPE.
        const ssize_t n = ::send(FFd, ABuffer + sent, ACount - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && MsUntil(deadline) > 0) {
            pollfd p{FFd, POLLOUT, 0};
            ::poll(&p, 1, std::min(MsUntil(deadline), 250));
            continue;
        }
        // On UDP a failed send returns false but leaves the link marked connected.
        if (FKind == TKind::Tcp) Lost(ErrnoText(errno));
        return false;
    }
    return true;
}

int TNetLink::Receive(uint8_t *ABuffer, size_t ACount, int AWaitMs)
{
    // Returns the bytes received, 0 when nothing came within this call, and -1 when the link is
    // gone. One call waits at most kReceiveSliceMs.
    if (!Connected()) return -1;
    // With MSG_TRUNC, a UDP recv reports the datagram's full length even when it was longer than
    // ABuffer; hence the clamp below. A 300-byte datagram into 260 bytes returns 260, and the rest
    // is dropped.
    const int trunc = FKind == TKind::Udp ? MSG_TRUNC : 0;
    ssize_t n;
    // The blocking recv is used only when the caller can wait a whole slice, since its timeout is
    // fixed at that slice.
    if (FTimedReceive && AWaitMs >= kReceiveSliceMs) {
        n = ::recv(FFd, ABuffer, ACount, trunc);
    } else {
        pollfd p{FFd, POLLIN, 0};
        const int r = ::poll(&p, 1, std::min(AWaitMs, kReceiveSliceMs));
        if (r <= 0) return 0;
        n = ::recv(FFd, ABuffer, ACount, MSG_DONTWAIT | trunc);
    }
    if (n > 0) return int(std::min<size_t>(size_t(n), ACount));
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    if (FKind == TKind::Tcp) Lost(n == 0 ? QString() : ErrnoText(errno));
    return -1;
}
