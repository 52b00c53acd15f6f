#include "modbus/ModbusCRC.h"

#include <array>

namespace {

// The two tables are generated at compile time from the polynomial, so they
// cannot drift from it: high byte table and low byte table of the standard's
// "table-driven" form.
struct TCRCTables
{
    std::array<uint8_t, 256> hi{};
    std::array<uint8_t, 256> lo{};
};

constexpr TCRCTables MakeTables()
{
    TCRCTables t;
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        t.lo[i] = static_cast<uint8_t>(crc & 0xFF);
        t.hi[i] = static_cast<uint8_t>(crc >> 8);
    }
    return t;
}

constexpr TCRCTables kTables = MakeTables();

} // namespace

uint16_t ModbusCRC16(const uint8_t *AData, size_t ALen)
{
    if (AData == nullptr || ALen == 0)
        return 0;
    uint8_t lo = 0xFF;
    uint8_t hi = 0xFF;
    for (size_t i = 0; i < ALen; ++i) {
        const uint8_t idx = lo ^ AData[i];
        lo = static_cast<uint8_t>(hi ^ kTables.lo[idx]);
        hi = kTables.hi[idx];
    }
    return static_cast<uint16_t>((hi << 8) | lo);
}
