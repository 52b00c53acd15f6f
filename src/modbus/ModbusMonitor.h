#pragma once
// TModbusMonitor: what the master put on the wire and what came back, for
// the technician who has to tell a bad termination from a slow gateway.
// Every transaction leaves two entries in a bounded ring: the request as
// sent (direction tx) and its outcome (direction rx: the answer's bytes, an
// exception, a timeout, or the raw bytes of a frame that failed its CRC or
// length check). Per unit id it counts requests, answers, exceptions,
// timeouts and CRC errors and keeps recent round-trip times for the mean
// and the 99th percentile.
//
// Cost: the ring is allocated once; recording copies at most one frame's
// bytes under a short lock and decodes nothing. Meanings ("which record")
// are looked up only when entries are shown or exported, through a decoder
// the layer that knows the register map installs (SetDecoder).
//
// Threading: Record* run on the client's worker; everything else on any
// thread. One mutex guards ring and statistics; no callback runs under it.

#include "modbus/ModbusTypes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

enum TModbusFrameDir : uint8_t
{
    mfdTx = 0, // master to meter
    mfdRx = 1, // meter to master, or the outcome when nothing valid came
};

// One entry of the ring. An rx entry carries the outcome of the
// transaction; a tx entry is updated with the same outcome once it is known.
struct TModbusFrame
{
    static constexpr size_t kMaxBytes = 260; // the largest MBAP frame

    uint64_t Seq = 0;         // 1, 2, ... over the monitor's life
    uint64_t Transaction = 0; // tx and rx of one request share it
    int64_t TimeUs = 0;       // wall clock, µs since 1970-01-01 UTC
    uint32_t RoundTripUs = 0; // rx: from the end of sending to the outcome
    TModbusFrameDir Dir = mfdTx;
    TModbusPortType Port = mbpSerial;
    uint8_t Unit = 0;
    uint8_t Func = 0;       // the request's function code
    uint16_t Addr = 0;      // request's register address (FC 20: file number)
    uint16_t Count = 0;     // request's register count (FC 6: value; FC 20: record number)
    TMBCBError Code = cbeNoError;
    bool Done = false;      // outcome known
    uint8_t ExceptionCode = 0;
    uint16_t Length = 0;    // bytes on the wire
    uint16_t Stored = 0;    // bytes kept in Bytes (Length cut to kMaxBytes)
    std::array<uint8_t, kMaxBytes> Bytes{};

    bool IsError() const { return Done && Code != cbeNoError; }
};

// Which entries a view or an export wants. -1: any.
struct TModbusMonitorFilter
{
    int Unit = -1;
    int Func = -1;
    bool ErrorsOnly = false; // both entries of failed transactions

    bool Matches(const TModbusFrame &AFrame) const;
};

struct TModbusUnitStats
{
    uint8_t Unit = 0;
    uint64_t Requests = 0;
    uint64_t Answers = 0; // valid answers, exceptions included
    uint64_t Exceptions = 0;
    uint64_t Timeouts = 0;
    uint64_t CRCErrors = 0;
    uint64_t OtherErrors = 0; // cut short, mismatched, broken link
    double MeanRoundTripMs = 0; // over every answer
    double P99RoundTripMs = 0;  // over the last kRoundTripWindow answers
};

class TModbusMonitor
{
public:
    static constexpr size_t kDefaultCapacity = 10000;
    static constexpr size_t kRoundTripWindow = 4096;

    // Names what a request asks for ("measurement_values", "write PIN", ...);
    // empty when unknown. Called outside the lock.
    using TDecoder = std::function<QString(uint8_t AFunc, uint16_t AAddr, uint16_t ACount)>;

    explicit TModbusMonitor(size_t ACapacity = kDefaultCapacity);

    TModbusMonitor(const TModbusMonitor &) = delete;
    TModbusMonitor &operator=(const TModbusMonitor &) = delete;

    // What the recorder keeps of a request until its outcome is known.
    struct TPending
    {
        uint64_t Transaction = 0;
        uint64_t TxSeq = 0; // 0: the request did not enter the ring (paused)
        int64_t SentSteadyUs = 0;
        uint8_t Unit = 0, Func = 0;
        uint16_t Addr = 0, Count = 0;
        TModbusPortType Port = mbpSerial;
    };

    // ---- recording (the worker) ----
    // The request as sent (a whole RTU or MBAP frame).
    TPending RecordRequest(TModbusPortType APort, const uint8_t *AFrame, size_t ALen);
    // The transaction's end: the bytes received (may be none) and the result.
    void RecordOutcome(const TPending &ARequest, TMBCBError ACode, const uint8_t *AFrame, size_t ALen);

    // ---- control and reading (any thread) ----
    // The ring keeps the last ACapacity entries (at least 2); shrinking drops the oldest.
    void SetCapacity(size_t ACapacity);
    size_t Capacity() const;
    // While paused nothing enters the ring; the statistics keep counting.
    void SetPaused(bool APaused);
    bool Paused() const;
    void Clear(); // ring and statistics
    void SetDecoder(TDecoder ADecoder);

    // Entries in ring order (oldest first) with Seq > AAfterSeq that match.
    std::vector<TModbusFrame> Frames(const TModbusMonitorFilter &AFilter = {}, uint64_t AAfterSeq = 0) const;
    size_t Size() const;
    uint64_t LastSeq() const;
    // Units that sent at least one request, ascending.
    std::vector<TModbusUnitStats> Stats() const;

    QString Meaning(const TModbusFrame &AFrame) const;
    // One line per entry, the same in the viewer's export and the command line's --monitor file.
    QString TextLine(const TModbusFrame &AFrame) const;
    static QString CsvHeader();
    QString CsvLine(const TModbusFrame &AFrame) const;
    QStringList StatsLines() const;

private:
    struct TUnit
    {
        TModbusUnitStats S;
        double RoundTripSumMs = 0;
        std::vector<uint32_t> Recent; // ring of kRoundTripWindow µs values, allocated on first use
        size_t RecentNext = 0;
    };

    TModbusFrame &NextSlot();
    // The next ring slot filled with ARequest's frame in direction ADir (under FMutex).
    TModbusFrame &StoreFrame(const TPending &ARequest, TModbusFrameDir ADir, int64_t AWallUs, uint32_t ARoundTripUs,
                             TMBCBError ACode, uint8_t AException, const uint8_t *AFrame, size_t ALen);
    TModbusFrame *FindSeq(uint64_t ASeq);

    mutable std::mutex FMutex;
    std::vector<TModbusFrame> FRing;
    size_t FHead = 0;  // next slot to write
    size_t FCount = 0; // valid entries
    uint64_t FSeq = 0;
    uint64_t FTransactions = 0;
    bool FPaused = false;
    std::array<TUnit, 256> FUnits;
    TDecoder FDecoder;
};

// Text of an outcome: "answer", "exception 2 (...)", "timeout", "CRC error", ...
QString MonitorOutcomeText(const TModbusFrame &AFrame);
