#pragma once
// Checksums of firmware images and packages. Both are table-driven and return
// 0 for an empty range (not the preset), which is what packages store for an
// empty image.

#include <cstddef>
#include <cstdint>

// Reflected CRC-32 (polynomial 0xEDB88320), preset 0xFFFFFFFF and no final
// inversion, i.e. the JAMCRC variant. Used for package bodies and images.
uint32_t PackageCRC32(const void *AData, size_t ASize);

// CRC-16 over polynomial 0x1021, preset 0xFFFF, no final inversion. The byte
// enters after the table step, so it differs from the usual CCITT CRC-16; the
// meter's bootloader computes it this way.
uint16_t ImageCRC16(const void *AData, size_t ASize);
