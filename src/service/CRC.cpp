/*
 * Builds both CRC lookup tables at compile time and runs byte-wise table loops over the range. An
 * empty range returns 0 at once.
 */
#include "service/CRC.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeCRC32Table()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int b = 0; b < 8; ++b)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint16_t, 256> MakeCRC16Table()
{
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        // Non-reflected form: the byte starts in the top 8 of the 16 bits, shifts left, and XORs
        // 0x1021 when bit 15 was set. The uint16_t cast drops the bits above 15.
        uint32_t c = i << 8;
        for (int b = 0; b < 8; ++b)
            c = (c & 0x8000) ? (c << 1) ^ 0x1021u : c << 1;
        t[i] = uint16_t(c);
    }
    return t;
}

constexpr auto kCRC32Table = MakeCRC32Table();
constexpr auto kCRC16Table = MakeCRC16Table();
// Compile-time check of the table: entry 1 must equal the polynomial itself.
static_assert(kCRC16Table[1] == 0x1021 && kCRC16Table[128] == 0x9188);

} // namespace

uint32_t PackageCRC32(const void *AData, size_t ASize)
{
    if (ASize == 0)
        return 0;
    const auto *p = static_cast<const uint8_t *>(AData);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < ASize; ++i)
        crc = kCRC32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint16_t ImageCRC16(const void *AData, size_t ASize)
{
    if (ASize == 0)
        return 0;
    const auto *p = static_cast<const uint8_t *>(AData);
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < ASize; ++i)
        crc = uint16_t(kCRC16Table[crc >> 8] ^ uint16_t(crc << 8) ^ p[i]);
    return crc;
}
