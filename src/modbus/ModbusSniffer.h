#pragma once
// Passive listening on an RTU line where another master polls: the bytes
// are cut into frames at the 3.5-character silence and, where a master's
// request and the meter's answer follow each other without such a pause,
// by the length the function code fixes and the CRC. A request waits for
// the next frame of the same unit id and function (or its exception); that
// pair goes into a TModbusMonitor as one transaction, so the listener gets
// the same lines, filters and statistics as the master's own monitor.
//
// TRtuSniffer is pure logic over byte chunks (tested with byte vectors);
// TRtuLineReader opens the line read-only and hands over the chunks.
// Both are used on one thread.

#include "modbus/ModbusMonitor.h"
#include "modbus/SerialPortTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TRtuSniffer
{
public:
    // A piece of a chunk: where it lies, whether it reads as a request or an
    // answer, and whether its CRC holds (false: the rest of the chunk,
    // which fits no frame).
    struct TPiece
    {
        size_t Offset = 0;
        size_t Length = 0;
        bool Request = true;
        bool CrcOk = true;
    };
    struct TExpect
    {
        uint8_t Unit = 0;
        uint8_t Func = 0;
    };

    // Cuts one silence-delimited chunk. AAnswerTo: the request still waiting
    // for its answer (its answer is tried first at the chunk's start).
    static std::vector<TPiece> Split(const uint8_t *AData, size_t ALen, std::optional<TExpect> AAnswerTo);
    // Total length of a request / an answer whose first bytes are AData
    // (ALen of them); 0 when not yet known or the function is unknown.
    static size_t RequestLength(const uint8_t *AData, size_t ALen);
    static size_t AnswerLength(const uint8_t *AData, size_t ALen);

    explicit TRtuSniffer(TModbusMonitor &AMonitor) : FMonitor(AMonitor) {}

    // One chunk as it came off the line.
    void Chunk(const uint8_t *AData, size_t ALen);
    // The line stayed silent for the answer timeout: a waiting request ends unanswered.
    void AnswerTimeout();
    bool Waiting() const { return FPending.has_value(); }

    // Bytes that belong to no transaction (an answer without its request,
    // garbage between transactions), as a text line.
    std::function<void(const QString &ALine)> onStray;

private:
    void Request(const uint8_t *AData, size_t ALen);
    void Answer(const uint8_t *AData, size_t ALen, bool ACrcOk);

    TModbusMonitor &FMonitor;
    std::optional<TModbusMonitor::TPending> FPending;
};

// The serial line opened for reading only (raw, 8 data bits, the given
// parity, 1 stop bit). Read waits at most AWaitMs for the first byte and
// returns at the first silence of ASilenceUs after it.
class TRtuLineReader
{
public:
    TRtuLineReader() = default;
    ~TRtuLineReader();
    TRtuLineReader(const TRtuLineReader &) = delete;
    TRtuLineReader &operator=(const TRtuLineReader &) = delete;

    // Returns the error text, empty on success.
    QString Open(const QString &ADevice, uint32_t ABitsPerSecond, TComPortParity AParity);
    // One chunk (empty after AWaitMs without a byte); false when the line failed.
    bool ReadChunk(std::vector<uint8_t> &AOut, int AWaitMs, int64_t ASilenceUs);

    // 3.5 characters of 11 bits (start, 8 data, parity or a second stop,
    // stop), at least 1750 µs as on fast lines.
    static int64_t SilenceUs(uint32_t ABitsPerSecond);

private:
    int FFd = -1;
};
