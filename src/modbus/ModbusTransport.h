#pragma once
// Port primitives of the Modbus worker, written on POSIX termios and
// sockets. Used only on the worker thread; every wait is bounded (serial
// reads by their read timeouts, socket waits by the caller's slice of at
// most 250 ms) so break and terminate requests are seen quickly.

#include "modbus/SerialPortTypes.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

using TModbusClock = std::chrono::steady_clock;

// RTU line. Open throws EModbusError with the fixed texts for a missing or
// busy device. Timing follows a serial driver with a 20 ms read interval,
// read total of 1 ms per byte + 20 ms and write total of 1 ms per byte +
// 500 ms; the 20 ms of line silence before each send is kept by Write.
class TSerialLink
{
public:
    TSerialLink() = default;
    ~TSerialLink();
    TSerialLink(const TSerialLink &) = delete;
    TSerialLink &operator=(const TSerialLink &) = delete;

    // A name without '/' means /dev/<name>; messages quote APort as given.
    void Open(const QString &APort, TComPortBaudRate ABaud, TComPortParity AParity);
    void Close();
    bool IsOpen() const { return FFd >= 0; }

    // Drops everything pending in both directions.
    void Purge();
    // True when every byte went out within the write timeout. Throws on an
    // immediate write failure.
    bool Write(const uint8_t *ABuffer, size_t ACount);
    // Reads up to ACount bytes; returns after ACount bytes, 20 ms of silence
    // after the first byte, or ACount + 20 ms in all (never later than
    // AMaxWaitMs when that is not negative). Line errors read 0.
    size_t Read(uint8_t *ABuffer, size_t ACount, int AMaxWaitMs = -1);

private:
    int FFd = -1;
    uint32_t FBitsPerSecond = 9600;
    TModbusClock::time_point FTick{}; // last byte written or read
};

// TCP stream or connected UDP socket to one peer.
class TNetLink
{
public:
    enum class TKind
    {
        Tcp,
        Udp
    };

    TNetLink() = default;
    ~TNetLink();
    TNetLink(const TNetLink &) = delete;
    TNetLink &operator=(const TNetLink &) = delete;

    // Resolves AHost and connects (TCP: at most AConnectTimeoutMs, polled in
    // 250 ms slices; ACancelled aborts). Throws EModbusError with a text that
    // names host and port.
    void Open(TKind AKind, const QString &AHost, uint16_t APort, int AConnectTimeoutMs,
              const std::function<bool()> &ACancelled);
    void Close();
    bool IsOpen() const { return FFd >= 0; }
    // False once the peer closed the stream or the socket failed.
    bool Connected() const { return FFd >= 0 && FConnected; }

    // Reads and drops whatever is already waiting (answers that came too
    // late). Returns Connected().
    bool DiscardPending();
    // Sends all bytes (one datagram on UDP). False when the link failed.
    bool Send(const uint8_t *ABuffer, size_t ACount);
    // Waits up to AWaitMs (at most kReceiveSliceMs) for data. TCP: reads
    // what is buffered (up to ACount); UDP: one datagram, cut to ACount.
    // Returns the byte count, 0 when nothing arrived in time, -1 when the
    // stream ended or the socket reported an error.
    int Receive(uint8_t *ABuffer, size_t ACount, int AWaitMs);

    static constexpr int kReceiveSliceMs = 250;
    // Why the stream ended: the socket's own message ("Connection reset by
    // peer", ...) or that the peer closed it; empty while it is connected.
    QString Error() const { return FError; }

private:
    void Lost(const QString &AReason);

    int FFd = -1;
    QString FError;
    TKind FKind = TKind::Tcp;
    bool FConnected = false;
    bool FTimedReceive = false; // blocking socket with a kReceiveSliceMs receive timeout
};
