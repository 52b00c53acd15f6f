/*
 * Turns the byte chunks read from a listened-to RTU line into monitor transactions.
 * TRtuLineReader's ReadChunk collects bytes until the line has been silent for SilenceUs. Chunk
 * then has Split cut each chunk into pieces by the length each function code implies and by the
 * CRC, and routes every piece to Request, Answer or the onStray callback. FPending carries the
 * request awaiting its answer across chunks; a matching answer, the next request (recorded as a
 * timeout) or AnswerTimeout ends it. A broadcast to unit 0 is recorded together with its outcome
 * at once.
 */
#include "modbus/ModbusSniffer.h"

#include "modbus/ModbusCRC.h"
#include "modbus/ModbusFrames.h"
#include "modbus/SerialBaudLinux.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Modbus RTU carries the CRC low byte first in the last two bytes, and a frame needs at least
// unit, function and those two CRC bytes.
bool CrcOk(const uint8_t *AData, size_t ALen)
{
    if (ALen < 4)
        return false;
    const uint16_t crc = ModbusCRC16(AData, ALen - 2);
    return AData[ALen - 2] == (crc & 0xFF) && AData[ALen - 1] == (crc >> 8);
}

} // namespace

// The lengths follow the Modbus request layouts: function codes 1 to 6 are a fixed 8 bytes (unit,
// function, two 16-bit fields, CRC); the others have a byte count at a fixed offset, plus header
// and CRC. 0 means that count has not arrived yet.
size_t TRtuSniffer::RequestLength(const uint8_t *AData, size_t ALen)
{
    if (ALen < 2)
        return 0;
    switch (AData[1]) {
    case 1: case 2: case 3: case 4: case 5: case 6:
        return 8;
    case 15: case 16:
        // Example: FC 16 writing 2 registers carries byte count 4 at index 6, giving 9 + 4 = 13
        // bytes.
        return ALen >= 7 ? 9 + size_t(AData[6]) : 0;
    case 20:
        return ALen >= 3 ? 5 + size_t(AData[2]) : 0;
    case 23:
        return ALen >= 11 ? 13 + size_t(AData[10]) : 0;
    default:
        return 0;
    }
}

size_t TRtuSniffer::AnswerLength(const uint8_t *AData, size_t ALen)
{
    if (ALen < 2)
        return 0;
    // An exception answer is always unit, function with the high bit set, exception code and CRC.
    if (AData[1] & 0x80)
        return 5;
    switch (AData[1]) {
    // Reading answers put their byte count at index 2, so an FC 3 answer with 4 data bytes is 5 +
    // 4 = 9 bytes; write answers are a fixed 8-byte echo.
    case 1: case 2: case 3: case 4: case 20: case 23:
        return ALen >= 3 ? 5 + size_t(AData[2]) : 0;
    case 5: case 6: case 15: case 16:
        return 8;
    default:
        return 0;
    }
}

std::vector<TRtuSniffer::TPiece> TRtuSniffer::Split(const uint8_t *AData, size_t ALen,
                                                    std::optional<TExpect> AAnswerTo)
{
    std::vector<TPiece> out;
    bool waiting = AAnswerTo.has_value();
    TExpect expect = AAnswerTo.value_or(TExpect{});
    size_t pos = 0;
    while (pos < ALen) {
        const uint8_t *p = AData + pos;
        const size_t left = ALen - pos;
        // A request and its answer share unit and function, and an answer's first bytes can also
        // fit a request length. While a request waits, the answer reading is therefore tried
        // first; otherwise the request reading wins.
        const bool answerFirst = waiting && left >= 2 && p[0] == expect.Unit && (p[1] & 0x7F) == expect.Func;
        const size_t req = RequestLength(p, left);
        const size_t ans = AnswerLength(p, left);
        // fits rejects 0 (length not known yet) and any length longer than the chunk before it
        // checks the CRC.
        const auto fits = [&](size_t ALength) { return ALength >= 4 && ALength <= left && CrcOk(p, ALength); };
        TPiece piece;
        piece.Offset = pos;
        // Example: an 8-byte FC 3 request to unit 5 followed without a pause by its 9-byte answer.
        // At offset 0 nothing waits, so the request length 8 fits. Waiting then holds unit 5, FC
        // 3, so at offset 8 the answer length 9 is tried first and fits.
        if (answerFirst && fits(ans)) {
            piece.Length = ans;
            piece.Request = false;
        } else if (fits(req)) {
            piece.Length = req;
            piece.Request = true;
        } else if (!answerFirst && fits(ans)) {
            piece.Length = ans;
            piece.Request = false;
        } else {
            piece.Length = left; // nothing fits: the rest is one broken frame
            // If the chunk starts like the awaited answer, the remainder goes on as a broken
            // answer, so the pending request ends with a CRC error; otherwise it counts as
            // garbage.
            piece.Request = !answerFirst;
            piece.CrcOk = false;
        }
        out.push_back(piece);
        pos += piece.Length;
        // A request waits for its answer; anything else ends the wait.
        waiting = piece.Request && piece.CrcOk && p[0] != 0;
        // expect is only read while waiting is true, so overwriting it after an answer or a broken
        // piece has no effect.
        expect = TExpect{p[0], p[1]};
    }
    return out;
}

void TRtuSniffer::Chunk(const uint8_t *AData, size_t ALen)
{
    // The request left over from an earlier chunk steers Split, so an answer that arrives in a
    // chunk of its own still pairs with its request.
    std::optional<TExpect> expect;
    if (FPending)
        expect = TExpect{FPending->Unit, FPending->Func};
    for (const TPiece &piece : Split(AData, ALen, expect)) {
        const uint8_t *p = AData + piece.Offset;
        // Request-shaped pieces reach the monitor only with a valid CRC, and broken ones go to
        // onStray. Every answer-shaped piece, broken or not, goes to Answer.
        if (piece.Request && piece.CrcOk)
            Request(p, piece.Length);
        else if (!piece.Request)
            Answer(p, piece.Length, piece.CrcOk);
        else if (onStray)
            onStray(QStringLiteral("garbled %1 B | %2")
                        .arg(piece.Length)
                        .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(p), qsizetype(piece.Length)).toHex(' '))));
    }
}

void TRtuSniffer::Request(const uint8_t *AData, size_t ALen)
{
    if (FPending) // the previous request got no answer before the next one came
        FMonitor.RecordOutcome(*FPending, cbeTimeout, nullptr, 0);
    // The pending record returned here is what RecordOutcome needs later; it is kept even while
    // the monitor is paused, since the statistics keep counting.
    FPending = FMonitor.RecordRequest(mbpSerial, AData, ALen);
    if (AData[0] == 0) { // a broadcast is not answered
        FMonitor.RecordOutcome(*FPending, cbeNoError, nullptr, 0);
        FPending.reset();
    }
}

void TRtuSniffer::Answer(const uint8_t *AData, size_t ALen, bool ACrcOk)
{
    // An answer with nothing pending is not counted by the monitor; it is only reported as text.
    if (!FPending) {
        if (onStray)
            onStray(QStringLiteral("unit %1 fc %2 answer without its request %3 B | %4")
                        .arg(AData[0])
                        .arg(AData[1] & 0x7F)
                        .arg(ALen)
                        .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(AData), qsizetype(ALen)).toHex(' '))));
        return;
    }
    TMBCBError code = cbeNoError;
    // A CRC failure takes precedence, because the function and exception bytes of a broken frame
    // cannot be relied on; only a valid exception frame has its code byte at index 2 mapped.
    if (!ACrcOk)
        code = cbeCRC;
    else if (AData[1] & 0x80)
        code = ExceptionCodeToError(AData[2]);
    FMonitor.RecordOutcome(*FPending, code, AData, ALen);
    FPending.reset();
}

void TRtuSniffer::AnswerTimeout()
{
    // With nothing pending this does nothing, so it may be called after any silent period.
    if (!FPending)
        return;
    FMonitor.RecordOutcome(*FPending, cbeTimeout, nullptr, 0);
    FPending.reset();
}

// ---- the line ----

TRtuLineReader::~TRtuLineReader()
{
    if (FFd >= 0)
        ::close(FFd);
}

int64_t TRtuLineReader::SilenceUs(uint32_t ABitsPerSecond)
{
    // Example: 9600 bit/s gives 3.5 × 11 × 1e6 / 9600 = 4010 µs, and 38400 bit/s gives 1002 µs,
    // which is raised to 1750 µs. 0 bit/s takes the floor directly.
    const int64_t us = ABitsPerSecond ? int64_t(3.5 * 11 * 1e6 / ABitsPerSecond) : 1750;
    return std::max<int64_t>(us, 1750);
}

QString TRtuLineReader::Open(const QString &ADevice, uint32_t ABitsPerSecond, TComPortParity AParity)
{
    // A bare name such as ttyUSB0 is taken relative to /dev.
    const QString path = ADevice.contains(u'/') ? ADevice : QStringLiteral("/dev/") + ADevice;
    // The line is opened read-only and non-blocking: the listener never drives it, and ReadChunk
    // does its waiting with poll.
    FFd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FFd < 0)
        return QStringLiteral("cannot open %1: %2").arg(ADevice, QString::fromLocal8Bit(std::strerror(errno)));
    // On the failure returns below FFd stays open, and the destructor closes it.
    termios t{};
    if (::tcgetattr(FFd, &t) != 0)
        return QStringLiteral("%1 is not a serial line: %2").arg(ADevice, QString::fromLocal8Bit(std::strerror(errno)));
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(PARENB | PARODD | CSTOPB);
    if (AParity == ptEVEN)
        t.c_cflag |= PARENB;
    else if (AParity == ptODD)
        t.c_cflag |= PARENB | PARODD;
    // Every rate, standard or not, is set through SetSerialSpeedOther after the other attributes.
    if (::tcsetattr(FFd, TCSANOW, &t) != 0 || !SetSerialSpeedOther(FFd, ABitsPerSecond))
        return QStringLiteral("cannot set %1 to %2 Bd: %3")
            .arg(ADevice)
            .arg(ABitsPerSecond)
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

bool TRtuLineReader::ReadChunk(std::vector<uint8_t> &AOut, int AWaitMs, int64_t ASilenceUs)
{
    AOut.clear();
    int waitMs = AWaitMs;
    for (;;) {
        pollfd p{FFd, POLLIN, 0};
        // After the first byte, wait in silence-sized steps (rounded up to whole ms).
        const int r = ::poll(&p, 1, AOut.empty() ? waitMs : int((ASilenceUs + 999) / 1000));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            return true; // the wait ended, or silence after the bytes: the chunk is complete
        if (p.revents & (POLLERR | POLLNVAL))
            return false;
        uint8_t buf[512];
        const ssize_t n = ::read(FFd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        // A 0-byte read after a hang-up ends the chunk: true if bytes were collected, false if the
        // line gave nothing.
        if (n == 0) {
            if (p.revents & POLLHUP)
                return !AOut.empty();
            continue;
        }
        AOut.insert(AOut.end(), buf, buf + n);
        if (AOut.size() > 4096) // a line that never falls silent: hand over what came
            return true;
    }
}
