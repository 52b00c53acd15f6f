#pragma once
// Transports of the simulated meter: Modbus TCP (several clients), Modbus
// over UDP and Modbus RTU on a serial device or pseudo-terminal. They frame
// and unframe, keep one TSimSession per connection, and hand every request
// to a TSimRequestSink. All of them live on one thread with an event loop
// (Qt sockets, a socket notifier on the serial descriptor, timers); nothing
// blocks.

#include "SimFaults.h"
#include "SimSlave.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// What a transport does with one request.
struct TSimAnswer
{
    bool Send = false;   // false: stay silent
    bool Drop = false;   // TCP: close the connection instead
    uint8_t Unit = 0;
    QByteArray Pdu;
    bool BadCRC = false;
    int DelayMs = 0;
    int SplitDelayMs = -1; // TCP: two segments with this pause between
};

enum TSimLineError : uint8_t {
    sleCRC = 0,      // RTU frame with a CRC error
    sleLength,       // frame of wrong length (RTU too short, MBAP length wrong)
    sleFragment,     // RTU frame cut off by silence before its end
    sleParity,       // framing or parity error reported by the line
    sleCharOverrun,  // character overrun reported by the line
    sleBufferOverrun // more bytes than a frame can hold
};

class TSimRequestSink
{
public:
    virtual ~TSimRequestSink() = default;
    virtual TSimAnswer HandleRequest(TSimTransport ATransport, uint8_t AUnit, const QByteArray &APdu,
                                     TSimSession &ASession) = 0;
    virtual void HandleLineError(TSimTransport ATransport, TSimLineError AError) = 0;
};

// Runs actions in order, each not before its due time; keeps answers of one
// endpoint in request order even when some of them are delayed.
class TSimOutQueue : public QObject
{
    Q_OBJECT
public:
    explicit TSimOutQueue(QObject *AParent = nullptr);
    void Push(int ADelayMs, std::function<void()> AAction);
    void Clear();

private:
    void RunDue();

    struct TItem
    {
        qint64 Due;
        std::function<void()> Action;
    };
    std::deque<TItem> FItems;
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLastDue = 0;
};

class TSimTcpTransport : public QObject
{
    Q_OBJECT
public:
    TSimTcpTransport(TSimRequestSink &ASink, QObject *AParent = nullptr);
    ~TSimTcpTransport() override;
    // Throws std::runtime_error with the listen error.
    void Listen(const QHostAddress &AHost, uint16_t APort);
    uint16_t Port() const;
    int ConnectionCount() const { return static_cast<int>(FConnections.size()); }

private:
    struct TConnection;
    void OnNewConnection();
    void OnReadyRead(QTcpSocket *ASocket);
    void Send(TConnection &AConn, uint16_t ATransaction, const TSimAnswer &AAnswer);

    TSimRequestSink &FSink;
    std::unique_ptr<QTcpServer> FServer;
    std::map<QTcpSocket *, std::unique_ptr<TConnection>> FConnections;
};

class TSimUdpTransport : public QObject
{
    Q_OBJECT
public:
    TSimUdpTransport(TSimRequestSink &ASink, QObject *AParent = nullptr);
    ~TSimUdpTransport() override;
    void Listen(const QHostAddress &AHost, uint16_t APort);
    uint16_t Port() const;

private:
    void OnReadyRead();

    TSimRequestSink &FSink;
    std::unique_ptr<QUdpSocket> FSocket;
    std::map<QString, TSimSession> FSessions; // per peer address and port
    TSimOutQueue FOut;
};

class TSimRtuTransport : public QObject
{
    Q_OBJECT
public:
    TSimRtuTransport(TSimRequestSink &ASink, QObject *AParent = nullptr);
    ~TSimRtuTransport() override;
    // AParity 'N', 'E' or 'O'. Throws std::runtime_error when the device
    // cannot be opened or configured.
    void Open(const QString &ADevice, int ABaud, char AParity);
    // Takes effect after the answers already queued have been written.
    void ChangeBaud(int ABaud);
    int Baud() const { return FBaud; }
    // The path of the pseudo-terminal made for ADevice "pty" (the side the
    // master opens), else empty.
    QString PtyPath() const { return FPtyPath; }
    // On its own pseudo-terminal the transport sees the rate and parity the
    // master set; a unit id listed here then hears only requests sent at its
    // own setting (baud, 'N'/'E'/'O'), as on a bus of meters set to
    // several speeds. Elsewhere the list has no effect.
    void SetUnitLines(std::map<uint8_t, std::pair<int, char>> ALines) { FUnitLines = std::move(ALines); }

private:
    void Configure();
    void OnReadable();
    void OnSilence();
    void TakeFrame(const QByteArray &AFrame);
    void Write(const QByteArray &AFrame);

    void OpenPty();
    bool MasterHears(uint8_t AUnit) const;

    TSimRequestSink &FSink;
    int FFd = -1;
    int FPtySlave = -1; // held open so the master side never reads EIO
    QString FPtyPath;
    std::map<uint8_t, std::pair<int, char>> FUnitLines;
    int FBaud = 115200;
    char FParity = 'N';
    std::unique_ptr<QSocketNotifier> FNotifier;
    QTimer FSilence;
    QTimer FReopen; // a pty whose other side went away reads EIO; look again later
    QByteArray FBuffer;
    int FEmptyWakeups = 0; // wake-ups in a row that found nothing to read
    TSimSession FSession; // one line, one session
    TSimOutQueue FOut;
};
