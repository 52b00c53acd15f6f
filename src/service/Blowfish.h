#pragma once
// Blowfish block cipher (16 rounds, pi-derived initial boxes, the published key
// schedule). Firmware packages encipher their body with it in ECB mode, taking
// each 8-byte block as two little-endian words; a tail of 1..7 bytes is left as
// it is. A TBlowfish holds the expanded key (about 4 KiB); it is a plain value
// with no shared state.

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

class TBlowfish
{
public:
    // AKey: 1..56 bytes; longer keys use their first 56 bytes, an empty key
    // leaves the initial boxes unchanged.
    explicit TBlowfish(const QByteArray &AKey);

    void EncryptBlock(uint32_t &AL, uint32_t &AR) const;
    void DecryptBlock(uint32_t &AL, uint32_t &AR) const;

    // ECB over every complete 8-byte block, in place; bytes 0-3 of a block are
    // the left word, 4-7 the right word, both little-endian.
    void EncipherLE(QByteArray &AData) const;
    void DecipherLE(QByteArray &AData) const;

private:
    uint32_t F(uint32_t AX) const;

    std::array<uint32_t, 18> FP;
    std::array<std::array<uint32_t, 256>, 4> FS;
};
