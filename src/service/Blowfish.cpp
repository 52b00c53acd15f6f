/*
 * Implements the Blowfish cipher over a key-expanded state. The constructor loads the initial
 * P-array and S-boxes, mixes the key into the P-array, and then replaces every P and S word pair
 * by enciphering a running block. During construction, EncryptBlock therefore runs on a partly
 * expanded state. EncipherLE and DecipherLE walk the whole 8-byte blocks and turn each one into
 * two little-endian words around the block call.
 */
#include "service/Blowfish.h"

#include <utility>

namespace {

// Layout: the 18 P-array words come first, then the four S-boxes of 256 words each; the
// constructor copies by these offsets.
constexpr uint32_t kPiWords[18 + 4 * 256] = {
#include "service/BlowfishPi.inc"
};

uint32_t GetLE32(const char *AP)
{
    const auto *p = reinterpret_cast<const uint8_t *>(AP);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLE32(char *AP, uint32_t AV)
{
    for (int i = 0; i < 4; ++i)
        AP[i] = char(uint8_t(AV >> (8 * i)));
}

} // namespace

TBlowfish::TBlowfish(const QByteArray &AKey)
{
    for (int i = 0; i < 18; ++i)
        FP[i] = kPiWords[i];
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 256; ++i)
            FS[b][i] = kPiWords[18 + b * 256 + i];

    // Key bytes past the 56th are ignored. An empty key skips the XOR step, but the expansion
    // below still runs.
    const QByteArray key = AKey.left(56);
    if (!key.isEmpty()) {
        // Key bytes cycle over the P-array, most significant byte first.
        qsizetype k = 0;
        for (auto &p : FP) {
            uint32_t w = 0;
            for (int i = 0; i < 4; ++i) {
                // k wraps modulo the key length, so a 3-byte key repeats as bytes 0,1,2,0,1,...
                // across all 72 bytes of the P-array.
                w = (w << 8) | uint8_t(key[k]);
                k = (k + 1) % key.size();
            }
            p ^= w;
        }
    }

    // The expansion is chained: each EncryptBlock starts from the previous output, beginning with
    // an all-zero block, and uses the words already replaced. The P-array comes first (9 blocks),
    // then each S-box (128 blocks each), 521 encryptions in all.
    uint32_t l = 0, r = 0;
    for (size_t i = 0; i < FP.size(); i += 2) {
        EncryptBlock(l, r);
        FP[i] = l;
        FP[i + 1] = r;
    }
    for (auto &box : FS) {
        for (size_t i = 0; i < box.size(); i += 2) {
            EncryptBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

uint32_t TBlowfish::F(uint32_t AX) const
{
    return ((FS[0][AX >> 24] + FS[1][(AX >> 16) & 0xFF]) ^ FS[2][(AX >> 8) & 0xFF]) + FS[3][AX & 0xFF];
}

void TBlowfish::EncryptBlock(uint32_t &AL, uint32_t &AR) const
{
    uint32_t l = AL, r = AR;
    for (int i = 0; i < 16; ++i) {
        l ^= FP[i];
        r ^= F(l);
        std::swap(l, r);
    }
    // Undoes the last round's swap; the last two P words then whiten the halves.
    std::swap(l, r);
    r ^= FP[16];
    l ^= FP[17];
    AL = l;
    AR = r;
}

void TBlowfish::DecryptBlock(uint32_t &AL, uint32_t &AR) const
{
    uint32_t l = AL, r = AR;
    // Decryption uses the same Feistel steps with the P-array reversed: the rounds use FP[17] down
    // to FP[2], and FP[1] and FP[0] whiten.
    for (int i = 17; i > 1; --i) {
        l ^= FP[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= FP[1];
    l ^= FP[0];
    AL = l;
    AR = r;
}

void TBlowfish::EncipherLE(QByteArray &AData) const
{
    char *d = AData.data();
    // The test i + 8 <= size stops before a partial block, so a 13-byte array changes bytes 0..7
    // and leaves 8..12 as they are.
    for (qsizetype i = 0; i + 8 <= AData.size(); i += 8) {
        uint32_t l = GetLE32(d + i), r = GetLE32(d + i + 4);
        EncryptBlock(l, r);
        PutLE32(d + i, l);
        PutLE32(d + i + 4, r);
    }
}

void TBlowfish::DecipherLE(QByteArray &AData) const
{
    char *d = AData.data();
    for (qsizetype i = 0; i + 8 <= AData.size(); i += 8) {
        uint32_t l = GetLE32(d + i), r = GetLE32(d + i + 4);
        DecryptBlock(l, r);
        PutLE32(d + i, l);
        PutLE32(d + i + 4, r);
    }
}
