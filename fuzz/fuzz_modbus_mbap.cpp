// MBAP answer checks over a TCP stream and UDP datagrams. The stream is cut
// into receive chunks by the input itself; collection follows the worker:
// six header bytes, then as many as the length field announces.
#include "FuzzRequest.h"

#include <algorithm>
#include <cstring>

namespace {

void Stream(const TModbusRequestParams &AParams, const uint8_t *AData, size_t ASize)
{
    const uint16_t tid = 1;
    uint8_t buf[kMbapMaxFrame];
    size_t got = 0;
    size_t pos = 0;
    for (int rounds = 0; rounds < 64; ++rounds) {
        const size_t need = got < 6 ? 6 : std::min(MbapAnnouncedLength(buf), kMbapMaxFrame);
        if (need < got) __builtin_trap(); // would read before the buffer's start
        if (got >= 6 && got >= need) {
            uint8_t id = 1;
            bool other = false;
            TModbusPdu pdu;
            const TMBCBError code = ParseMbapFrame(buf, got, tid, id, pdu, other);
            if (other) {
                got = 0;
                continue;
            }
            if (code == cbeNoError) FuzzUseAnswer(AParams, pdu);
            return;
        }
        if (pos >= ASize) return;
        // One receive: the next input byte says how many bytes arrived.
        const size_t chunk = std::min({size_t(AData[pos]) + 1, need - got, ASize - pos - 1});
        ++pos;
        std::memcpy(buf + got, AData + pos, chunk);
        pos += chunk;
        got += chunk;
    }
}

void Datagram(const TModbusRequestParams &AParams, const uint8_t *AData, size_t ASize)
{
    uint8_t buf[512];
    const size_t n = std::min(ASize, sizeof buf);
    std::memcpy(buf, AData, n);
    uint8_t id = 1;
    bool other = false;
    TModbusPdu pdu;
    if (ParseMbapFrame(buf, n, 1, id, pdu, other) == cbeNoError) FuzzUseAnswer(AParams, pdu);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const auto params = FuzzRequest(AData, ASize);
    if (!params) return 0;
    Stream(*params, AData, ASize);
    Datagram(*params, AData, ASize);
    return 0;
}
