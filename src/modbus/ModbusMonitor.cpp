/*
 * Records every Modbus request and its outcome in a ring of frame entries with consecutive
 * sequence numbers, and keeps per-unit counters and round-trip times. All of it sits under one
 * mutex, so the worker can record while other threads read. RecordRequest must come first: the
 * TPending it returns carries the unit, function, address, transaction, ring sequence and send
 * time that RecordOutcome needs to finish the request entry and add the answer entry. Readers get
 * copies through Frames, Stats and the text and CSV renderings, and an optional decoder adds
 * meaning text. Pausing stops only the storing of frames; counters keep counting.
 */
#include "modbus/ModbusMonitor.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

int64_t WallUs()
{
    using namespace std::chrono;
    // Wall time is used only for the shown timestamps; round trips use SteadyUs, which clock
    // changes do not shift.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SteadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The PDU inside a whole frame: RTU after the unit id, MBAP after the header.
size_t PduOffset(TModbusPortType APort)
{
    // Serial ports use RTU framing, with the unit id at 0 and the function at 1. Other ports use
    // MBAP, whose 7-byte header ends with the unit id, so the function is at 7.
    return APort == mbpSerial ? 1 : 7;
}

uint16_t Be16(const uint8_t *AP)
{
    return uint16_t((AP[0] << 8) | AP[1]);
}

QString Hex(const uint8_t *ABytes, size_t ALen)
{
    // Space-separated hex, such as "01 03 00".
    return QByteArray(reinterpret_cast<const char *>(ABytes), qsizetype(ALen)).toHex(' ');
}

QString CsvField(QString AText)
{
    if (AText.contains(u',') || AText.contains(u'"') || AText.contains(u'\n'))
        return u'"' + AText.replace(u'"', QLatin1String("\"\"")) + u'"';
    return AText;
}

} // namespace

bool TModbusMonitorFilter::Matches(const TModbusFrame &AFrame) const
{
    // A negative Unit or Func matches any value.
    if (Unit >= 0 && AFrame.Unit != Unit)
        return false;
    if (Func >= 0 && AFrame.Func != Func)
        return false;
    return !ErrorsOnly || AFrame.IsError();
}

TModbusMonitor::TModbusMonitor(size_t ACapacity)
{
    // The ring holds at least 2 entries, even for a requested capacity of 0 or 1.
    FRing.resize(std::max<size_t>(ACapacity, 2));
    for (size_t i = 0; i < FUnits.size(); ++i)
        FUnits[i].S.Unit = uint8_t(i);
}

// The caller must hold FMutex; StoreFrame, the only caller, runs under it. When the ring is full
// the oldest entry is overwritten and FCount stays at the ring size. Sequence numbers start at 1,
// so 0 never names an entry.
TModbusFrame &TModbusMonitor::NextSlot()
{
    TModbusFrame &slot = FRing[FHead];
    FHead = (FHead + 1) % FRing.size();
    FCount = std::min(FCount + 1, FRing.size());
    slot.Seq = ++FSeq;
    return slot;
}

TModbusFrame *TModbusMonitor::FindSeq(uint64_t ASeq)
{
    // Entries hold consecutive numbers, so the position follows from the distance to the newest.
    if (ASeq == 0 || ASeq > FSeq || FSeq - ASeq >= FCount)
        return nullptr;
    // The newest entry sits just before FHead. With FSeq 10, FCount 4 and ASeq 8, back is 3,
    // giving the slot three places behind FHead.
    const size_t back = size_t(FSeq - ASeq) + 1;
    TModbusFrame &f = FRing[(FHead + FRing.size() - back) % FRing.size()];
    // The stored number is compared as well, so a slot that no longer holds that entry yields
    // null.
    return f.Seq == ASeq ? &f : nullptr;
}

TModbusMonitor::TPending TModbusMonitor::RecordRequest(TModbusPortType APort, const uint8_t *AFrame, size_t ALen)
{
    TPending p;
    p.Port = APort;
    // The frame is parsed before the lock is taken, which keeps the locked section short.
    const size_t off = PduOffset(APort);
    if (ALen > off - 1)
        p.Unit = AFrame[off - 1];
    if (ALen > off)
        p.Func = AFrame[off];
    // Address and count are read only when the two data words that follow the function code are
    // present.
    if (ALen >= off + 5) {
        const uint8_t *d = AFrame + off + 1;
        // A file-record request begins with a byte count and the reference type, so the file and
        // record numbers are the words at offsets 2 and 4.
        if (p.Func == 20 && ALen >= off + 8) {
            p.Addr = Be16(d + 2); // file number
            p.Count = Be16(d + 4); // record number
        } else {
            p.Addr = Be16(d);
            p.Count = Be16(d + 2);
        }
    }
    const int64_t wall = WallUs();
    std::lock_guard lock(FMutex);
    // The transaction number and the request counter advance even while paused.
    p.Transaction = ++FTransactions;
    ++FUnits[p.Unit].S.Requests;
    if (!FPaused) {
        // RecordOutcome adds an answer entry only when TxSeq is nonzero, so a request sent while
        // paused gets none.
        p.TxSeq = StoreFrame(p, mfdTx, wall, 0, cbeNoError, 0, AFrame, ALen).Seq;
    }
    p.SentSteadyUs = SteadyUs(); // after the copy: the round trip starts when the bytes are out
    return p;
}

void TModbusMonitor::RecordOutcome(const TPending &ARequest, TMBCBError ACode, const uint8_t *AFrame, size_t ALen)
{
    const int64_t now = SteadyUs();
    const int64_t wall = WallUs();
    // The round trip in µs is clamped to 0..INT32_MAX, so an out-of-order clock reading gives 0
    // instead of a wrapped value.
    const uint32_t rtt = uint32_t(std::clamp<int64_t>(now - ARequest.SentSteadyUs, 0, INT32_MAX));
    const size_t off = PduOffset(ARequest.Port);
    uint8_t exception = 0;
    // An exception code is read only for a result in the cbe_ILLEGAL_FUNCTION..cbe_Unknown enum
    // range when the answer's function byte has the high bit set. The RTU answer 01 83 02 gives
    // exception 2.
    if (ACode >= cbe_ILLEGAL_FUNCTION && ACode <= cbe_Unknown && ALen > off + 1 && (AFrame[off] & 0x80))
        exception = AFrame[off + 1];

    std::lock_guard lock(FMutex);
    TUnit &u = FUnits[ARequest.Unit];
    // An exception reply counts as an answer, and its time enters the round-trip figures.
    const bool answered = ACode == cbeNoError || exception != 0;
    // A success with no answer bytes is a broadcast; it counts as neither an answer nor an error.
    if (ACode == cbeNoError && ALen == 0) {
        // broadcast: nothing to wait for
    } else if (answered && ALen > 0) {
        ++u.S.Answers;
        if (ACode != cbeNoError)
            ++u.S.Exceptions;
        const double ms = rtt / 1000.0;
        u.RoundTripSumMs += ms;
        if (u.Recent.empty())
            u.Recent.resize(kRoundTripWindow, 0);
        // Recent is a ring of the last kRoundTripWindow round trips in µs, allocated on a unit's
        // first answer. RoundTripSumMs covers every answer since the last Clear.
        u.Recent[u.RecentNext % kRoundTripWindow] = rtt;
        ++u.RecentNext;
    } else if (ACode == cbeTimeout) {
        ++u.S.Timeouts;
    } else if (ACode == cbeCRC) {
        ++u.S.CRCErrors;
    } else if (ACode != cbeBreaked) {
        ++u.S.OtherErrors;
    }

    // The request entry is finished even while paused, provided it is still in the ring; an
    // overwritten entry gives null here.
    if (TModbusFrame *tx = FindSeq(ARequest.TxSeq)) {
        tx->Code = ACode;
        tx->Done = true;
        tx->ExceptionCode = exception;
    }
    if (FPaused || ARequest.TxSeq == 0)
        return;
    StoreFrame(ARequest, mfdRx, wall, rtt, ACode, exception, AFrame, ALen);
}

TModbusFrame &TModbusMonitor::StoreFrame(const TPending &ARequest, TModbusFrameDir ADir, int64_t AWallUs,
                                         uint32_t ARoundTripUs, TMBCBError ACode, uint8_t AException,
                                         const uint8_t *AFrame, size_t ALen)
{
    TModbusFrame &f = NextSlot();
    f.Transaction = ARequest.Transaction;
    f.TimeUs = AWallUs;
    f.RoundTripUs = ARoundTripUs;
    f.Dir = ADir;
    f.Port = ARequest.Port;
    f.Unit = ARequest.Unit;
    f.Func = ARequest.Func;
    f.Addr = ARequest.Addr;
    f.Count = ARequest.Count;
    f.Code = ACode;
    f.Done = ADir == mfdRx; // a request is done when its outcome comes
    f.ExceptionCode = AException;
    // Length keeps the full frame length, capped at 0xFFFF, while Stored is the number of bytes
    // actually copied, capped at kMaxBytes.
    f.Length = uint16_t(std::min<size_t>(ALen, 0xFFFF));
    f.Stored = uint16_t(std::min(ALen, TModbusFrame::kMaxBytes));
    if (f.Stored)
        std::memcpy(f.Bytes.data(), AFrame, f.Stored);
    return f;
}

// Keeps the newest entries, oldest first, from index 0, and their sequence numbers stay the same,
// so FindSeq still works. With 5 entries and a new capacity of 3, the 3 newest move to 0..2 and
// FHead becomes 3 % 3 = 0.
void TModbusMonitor::SetCapacity(size_t ACapacity)
{
    ACapacity = std::max<size_t>(ACapacity, 2);
    std::lock_guard lock(FMutex);
    if (ACapacity == FRing.size())
        return;
    std::vector<TModbusFrame> ring(ACapacity);
    const size_t keep = std::min(FCount, ACapacity);
    for (size_t i = 0; i < keep; ++i)
        ring[i] = FRing[(FHead + FRing.size() - keep + i) % FRing.size()];
    FRing.swap(ring);
    FCount = keep;
    FHead = keep % ACapacity;
}

size_t TModbusMonitor::Capacity() const
{
    std::lock_guard lock(FMutex);
    return FRing.size();
}

void TModbusMonitor::SetPaused(bool APaused)
{
    std::lock_guard lock(FMutex);
    FPaused = APaused;
}

bool TModbusMonitor::Paused() const
{
    std::lock_guard lock(FMutex);
    return FPaused;
}

// FSeq and the transaction counter are not reset, so sequence numbers keep rising and a reader
// polling with its last seen number reads nothing twice. Old slots are hidden by FCount 0 rather
// than erased.
void TModbusMonitor::Clear()
{
    std::lock_guard lock(FMutex);
    FHead = 0;
    FCount = 0;
    for (size_t i = 0; i < FUnits.size(); ++i) {
        FUnits[i] = TUnit{};
        FUnits[i].S.Unit = uint8_t(i);
    }
}

void TModbusMonitor::SetDecoder(TDecoder ADecoder)
{
    std::lock_guard lock(FMutex);
    FDecoder = std::move(ADecoder);
}

// Entries are returned oldest first. Passing the last sequence already seen gives only newer
// entries.
std::vector<TModbusFrame> TModbusMonitor::Frames(const TModbusMonitorFilter &AFilter, uint64_t AAfterSeq) const
{
    std::vector<TModbusFrame> out;
    std::lock_guard lock(FMutex);
    const size_t first = (FHead + FRing.size() - FCount) % FRing.size();
    for (size_t i = 0; i < FCount; ++i) {
        const TModbusFrame &f = FRing[(first + i) % FRing.size()];
        if (f.Seq > AAfterSeq && AFilter.Matches(f))
            out.push_back(f);
    }
    return out;
}

size_t TModbusMonitor::Size() const
{
    std::lock_guard lock(FMutex);
    return FCount;
}

uint64_t TModbusMonitor::LastSeq() const
{
    std::lock_guard lock(FMutex);
    return FSeq;
}

std::vector<TModbusUnitStats> TModbusMonitor::Stats() const
{
    std::vector<TModbusUnitStats> out;
    std::vector<uint32_t> recent;
    std::lock_guard lock(FMutex);
    for (const TUnit &u : FUnits) {
        // Units that never sent a request are left out.
        if (u.S.Requests == 0)
            continue;
        TModbusUnitStats s = u.S;
        if (s.Answers > 0)
            s.MeanRoundTripMs = u.RoundTripSumMs / double(s.Answers);
        const size_t n = std::min(u.RecentNext, kRoundTripWindow);
        if (n > 0) {
            recent.assign(u.Recent.begin(), u.Recent.begin() + qsizetype(n));
            // nearest rank: the smallest value with at least 99 % of the values at or below it
            const size_t rank = (n * 99 + 99) / 100;
            std::nth_element(recent.begin(), recent.begin() + qsizetype(rank - 1), recent.end());
            s.P99RoundTripMs = recent[rank - 1] / 1000.0;
        }
        out.push_back(s);
    }
    return out;
}

// The decoder is copied under the lock and called outside it, so a slow decoder does not block
// recording.
QString TModbusMonitor::Meaning(const TModbusFrame &AFrame) const
{
    TDecoder decoder;
    {
        std::lock_guard lock(FMutex);
        decoder = FDecoder;
    }
    return decoder ? decoder(AFrame.Func, AFrame.Addr, AFrame.Count) : QString();
}

QString MonitorOutcomeText(const TModbusFrame &AFrame)
{
    // A request entry whose outcome has not come yet is shown as pending.
    if (AFrame.Dir == mfdTx && !AFrame.Done)
        return QStringLiteral("pending");
    if (AFrame.ExceptionCode)
        return QStringLiteral("exception %1 (%2)").arg(AFrame.ExceptionCode).arg(MBErrorText(AFrame.Code));
    switch (AFrame.Code) {
    // A successful answer entry with no bytes comes from a broadcast.
    case cbeNoError: return AFrame.Dir == mfdRx && AFrame.Length == 0 ? QStringLiteral("broadcast") : QStringLiteral("answer");
    case cbeTimeout: return QStringLiteral("timeout");
    case cbeCRC: return QStringLiteral("CRC error");
    case cbeIncomplete: return QStringLiteral("incomplete");
    case cbeResponseMismatch: return QStringLiteral("mismatch");
    default: return QStringLiteral("error (%1)").arg(MBErrorText(AFrame.Code));
    }
}

QString TModbusMonitor::TextLine(const TModbusFrame &AFrame) const
{
    // Milliseconds come from QDateTime in UTC, and the remaining three µs digits are appended, so
    // a TimeUs ending in 123456 shows seconds ending in .123456.
    const QString time = QDateTime::fromMSecsSinceEpoch(AFrame.TimeUs / 1000, Qt::UTC)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                         QStringLiteral("%1").arg(AFrame.TimeUs % 1000, 3, 10, QLatin1Char('0'));
    QString meaning = Meaning(AFrame);
    if (meaning.isEmpty())
        meaning = QStringLiteral("-");
    QString line = QStringLiteral("%1 %2 unit %3 fc %4 %5 %6 B %7")
                       .arg(time, AFrame.Dir == mfdTx ? QStringLiteral("TX") : QStringLiteral("RX"))
                       .arg(AFrame.Unit)
                       .arg(AFrame.Func)
                       .arg(meaning)
                       .arg(AFrame.Length)
                       .arg(MonitorOutcomeText(AFrame));
    // Only answer entries have a round trip to show.
    if (AFrame.Dir == mfdRx)
        line += QStringLiteral(" %1 ms").arg(AFrame.RoundTripUs / 1000.0, 0, 'f', 3);
    if (AFrame.Stored)
        line += QStringLiteral(" | ") + Hex(AFrame.Bytes.data(), AFrame.Stored);
    return line;
}

QString TModbusMonitor::CsvHeader()
{
    // The column order must match the fields CsvLine joins.
    return QStringLiteral("seq,transaction,time_us,direction,unit,function,meaning,length,outcome,round_trip_us,bytes");
}

QString TModbusMonitor::CsvLine(const TModbusFrame &AFrame) const
{
    // Request entries leave round_trip_us empty. The hex bytes contain only spaces, so they need
    // no quoting.
    return QStringList{QString::number(AFrame.Seq),
                       QString::number(AFrame.Transaction),
                       QString::number(AFrame.TimeUs),
                       AFrame.Dir == mfdTx ? QStringLiteral("tx") : QStringLiteral("rx"),
                       QString::number(AFrame.Unit),
                       QString::number(AFrame.Func),
                       CsvField(Meaning(AFrame)),
                       QString::number(AFrame.Length),
                       CsvField(MonitorOutcomeText(AFrame)),
                       AFrame.Dir == mfdRx ? QString::number(AFrame.RoundTripUs) : QString(),
                       Hex(AFrame.Bytes.data(), AFrame.Stored)}
        .join(u',');
}

QStringList TModbusMonitor::StatsLines() const
{
    QStringList lines;
    // One line per unit that has sent requests, in unit order, using the figures from Stats.
    for (const TModbusUnitStats &s : Stats())
        lines << QStringLiteral("unit %1: requests %2, answers %3, exceptions %4, timeouts %5, CRC errors %6, "
                                "other errors %7, round trip mean %8 ms, p99 %9 ms")
                     .arg(s.Unit)
                     .arg(s.Requests)
                     .arg(s.Answers)
                     .arg(s.Exceptions)
                     .arg(s.Timeouts)
                     .arg(s.CRCErrors)
                     .arg(s.OtherErrors)
                     .arg(s.MeanRoundTripMs, 0, 'f', 3)
                     .arg(s.P99RoundTripMs, 0, 'f', 3);
    return lines;
}
