// RTU answer collection and checks: the bytes after the request selector are
// what the line delivered. Collection follows the worker: four header bytes,
// then up to the length those announce (or the largest frame).
#include "FuzzRequest.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const auto params = FuzzRequest(AData, ASize);
    if (!params) return 0;
    uint8_t buf[kRtuMaxFrame];
    if (ASize < 4) return 0;
    std::memcpy(buf, AData, 4);
    const int expected = RtuExpectedLength(buf);
    const size_t limit = (expected > 0 && size_t(expected) <= kRtuMaxFrame) ? size_t(expected) : kRtuMaxFrame;
    const size_t got = std::min(ASize, limit);
    std::memcpy(buf, AData, got);
    uint8_t id = 1;
    TModbusPdu pdu;
    if (ParseRtuFrame(buf, got, expected, id, pdu) != cbeNoError) return 0;
    if (pdu.DataLen + 4u != got) __builtin_trap();
    FuzzUseAnswer(*params, pdu);
    return 0;
}
