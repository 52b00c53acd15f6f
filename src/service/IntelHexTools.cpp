/*
 * Converts one firmware image between Intel HEX text and a flat byte buffer indexed by absolute
 * address. Decode walks the stored lines through ParseRecord, writes each data byte into the
 * buffer, tracks the lowest and highest address written, and checksums the span between them.
 * MakeIntelhex goes the other way with FormatRecord, emitting the segment and end records that
 * Decode understands, so its output decodes back to the same bytes at the same addresses.
 * SetIntelhex is the public entry point, and a failed decode leaves the object cleared.
 */
#include "service/IntelHexTools.h"

#include "service/CRC.h"

#include <optional>
#include <vector>

namespace {

struct THexRecord
{
    uint8_t type = 0;
    uint16_t address = 0;
    std::vector<uint8_t> data;
};

// Value of one hexadecimal digit in either case, or -1 for any other character.
int HexDigit(QChar AC)
{
    const char16_t c = AC.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Two hexadecimal digits at 0-based APos, or -1.
int HexByte(const QString &AS, qsizetype APos)
{
    // A line cut short reads as a bad byte, so ParseRecord rejects it instead of reading past the
    // end.
    if (APos + 2 > AS.size())
        return -1;
    const int hi = HexDigit(AS[APos]), lo = HexDigit(AS[APos + 1]);
    return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
}

// Leading whitespace and control characters are skipped, and anything after the checksum is
// ignored. Records with more than 16 data bytes are refused.
std::optional<THexRecord> ParseRecord(const QString &ALine)
{
    qsizetype first = 0;
    while (first < ALine.size() && ALine[first].unicode() <= u' ')
        ++first;
    const QString s = ALine.mid(first);
    if (!s.startsWith(u':'))
        return std::nullopt;
    const int count = HexByte(s, 1);
    const int addrHi = HexByte(s, 3);
    const int addrLo = HexByte(s, 5);
    const int type = HexByte(s, 7);
    if (count < 0 || count > 16 || addrHi < 0 || addrLo < 0 || type < 0)
        return std::nullopt;
    THexRecord rec;
    rec.type = uint8_t(type);
    rec.address = uint16_t(addrHi << 8 | addrLo);
    unsigned sum = unsigned(count + addrHi + addrLo + type);
    for (int j = 0; j < count; ++j) {
        const int b = HexByte(s, 9 + 2 * j);
        if (b < 0)
            return std::nullopt;
        rec.data.push_back(uint8_t(b));
        sum += unsigned(b);
    }
    const int checksum = HexByte(s, 9 + 2 * count);
    // Every byte from the count through the checksum must sum to 0 modulo 256. For ":0100000041BE"
    // that is 01+00+00+00+41 = 42, and 42+BE = 100.
    if (checksum < 0 || ((sum + unsigned(checksum)) & 0xFF) != 0)
        return std::nullopt;
    return rec;
}

QString FormatRecord(uint8_t AType, uint16_t AAddress, const uint8_t *AData, int ACount)
{
    QString line = QStringLiteral(":%1%2%3")
                       .arg(ACount, 2, 16, QChar(u'0'))
                       .arg(AAddress, 4, 16, QChar(u'0'))
                       .arg(AType, 2, 16, QChar(u'0'));
    unsigned sum = unsigned(ACount) + (AAddress >> 8) + (AAddress & 0xFF) + AType;
    for (int j = 0; j < ACount; ++j) {
        line += QStringLiteral("%1").arg(AData[j], 2, 16, QChar(u'0'));
        sum += AData[j];
    }
    // Two's-complement checksum, so ParseRecord's sum check comes out to 0. The whole line is
    // upper-cased at the end, including the hex digits produced by arg.
    line += QStringLiteral("%1").arg((0x100 - (sum & 0xFF)) & 0xFF, 2, 16, QChar(u'0'));
    return line.toUpper();
}

} // namespace

TIntelHex::TIntelHex()
    : FData(std::make_unique<TIntelHexBuffer>())
{
    // Fills the new buffer with FInitByte, so addresses that no record touches read as that byte.
    Clear();
}

TIntelHex::TIntelHex(const TIntelHex &AOther)
    : FList(AOther.FList)
    , FStartAddr(AOther.FStartAddr)
    , FEndAddr(AOther.FEndAddr)
    , FCRC16(AOther.FCRC16)
    , FCRC32(AOther.FCRC32)
    , FData(std::make_unique<TIntelHexBuffer>(*AOther.FData))
    , FInitByte(AOther.FInitByte)
{}

TIntelHex &TIntelHex::operator=(const TIntelHex &AOther)
{
    if (this != &AOther) {
        // Copies first and then moves in, so if copying the buffer throws, this object is left
        // unchanged.
        TIntelHex copy(AOther);
        *this = std::move(copy);
    }
    return *this;
}

void TIntelHex::Clear()
{
    FStartAddr = FEndAddr = 0;
    FCRC16 = 0;
    FCRC32 = 0;
    // An object emptied by a move has no buffer, and Clear gives it a fresh one.
    if (!FData)
        FData = std::make_unique<TIntelHexBuffer>();
    FData->fill(FInitByte);
    FList.clear();
}

uint32_t TIntelHex::Size() const
{
    return (FEndAddr > 0 && FEndAddr > FStartAddr) ? FEndAddr - FStartAddr + 1 : 0;
}

void TIntelHex::SetIntelhex(const QStringList &AList)
{
    FList = AList;
    try {
        Decode();
    } catch (...) {
        // Clear also drops the lines just copied into FList, so List() and Data() always agree.
        Clear();
        throw;
    }
}

void TIntelHex::Decode()
{
    FStartAddr = FEndAddr = 0;
    FCRC16 = 0;
    FCRC32 = 0;
    FData->fill(FInitByte);
    // A flag rather than a sentinel address: data only at the last buffer
    // address must still give that address as the start.
    bool any = false;
    uint32_t lowest = kIntelHexBufferSize - 1;
    uint32_t segmentBase = 0;
    for (const QString &line : std::as_const(FList)) {
        if (line.trimmed().isEmpty())
            continue;
        const auto rec = ParseRecord(line);
        if (!rec)
            throw IntelHexException(QStringLiteral("Error in intelhex record ") + line);
        // The end record stops decoding, and any lines after it are not read.
        if (rec->type == 0x01)
            break;
        if (rec->type == 0x02 && rec->data.size() == 2) {
            // Data 10 00 gives a base of 0x1000 × 16 = 0x10000. A type 02 record with any other
            // length falls through to the unsupported-format error.
            segmentBase = (uint32_t(rec->data[0]) * 256 + rec->data[1]) * 16;
            continue;
        }
        if (rec->type != 0x00)
            throw IntelHexException(QStringLiteral("Unsupported intelhex format!"));
        for (size_t j = 0; j < rec->data.size(); ++j) {
            // The record's 16-bit offset wraps within its segment before the base is added.
            const uint32_t address = segmentBase + ((rec->address + uint32_t(j)) & 0xFFFF);
            lowest = std::min(lowest, address);
            any = true;
            FEndAddr = std::max(FEndAddr, address);
            if (address >= kIntelHexBufferSize)
                throw IntelHexException(
                    QStringLiteral("Intelhex address range exceed internal buffer size (%1)").arg(kIntelHexBufferSize));
            (*FData)[address] = rec->data[j];
        }
    }
    if (any)
        FStartAddr = lowest;
    // With no data, Size() is 0 and both checksums cover zero bytes from offset 0.
    FCRC16 = ImageCRC16(FData->data() + FStartAddr, Size());
    FCRC32 = PackageCRC32(FData->data() + FStartAddr, Size());
}

QStringList TIntelHex::MakeIntelhex(uint32_t AStartAddr, const QByteArray &AData)
{
    // The sum is done in 64 bits so that a start near 2^32 cannot wrap past the check.
    if (uint64_t(AStartAddr) + uint64_t(AData.size()) > kIntelHexBufferSize)
        throw IntelHexException(
            QStringLiteral("Intelhex address range exceed internal buffer size (%1)").arg(kIntelHexBufferSize));
    QStringList lines;
    const auto *p = reinterpret_cast<const uint8_t *>(AData.constData());
    uint32_t segment = 0;
    qsizetype i = 0;
    while (i < AData.size()) {
        const uint32_t address = AStartAddr + uint32_t(i);
        const uint32_t wanted = address & 0xF0000;
        if (wanted != segment) {
            segment = wanted;
            // Segment 0x10000 is written as data 10 00, which Decode turns back into 0x1000 × 16.
            // Data below 64 KiB gets no type 02 record, because segment starts at 0.
            const uint8_t seg[2] = {uint8_t(segment >> 12), 0};
            lines << FormatRecord(0x02, 0, seg, 2);
        }
        // A record never crosses a 64 KiB boundary, where the segment changes.
        const qsizetype toBoundary = qsizetype(0x10000 - (address & 0xFFFF));
        // From 0xFFF8 with 20 bytes, this gives 8 bytes up to the boundary, then a segment record,
        // then 12 bytes at offset 0000. Empty data yields only the end record.
        const int n = int(std::min<qsizetype>({16, AData.size() - i, toBoundary}));
        lines << FormatRecord(0x00, uint16_t(address & 0xFFFF), p + i, n);
        i += n;
    }
    lines << FormatRecord(0x01, 0, nullptr, 0);
    return lines;
}
