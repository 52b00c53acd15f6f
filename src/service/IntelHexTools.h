#pragma once
// One firmware image: its Intel HEX text and the decoded bytes in a fixed
// 128 KiB buffer indexed by address, with the used range and its checksums.
// Only record types 00, 01 and 02 exist in the meter's images. A plain value;
// the buffer lives on the heap so images can sit on the stack.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

constexpr uint32_t kIntelHexBufferSize = 131072;
using TIntelHexBuffer = std::array<uint8_t, kIntelHexBufferSize>;

class IntelHexException : public std::runtime_error
{
public:
    explicit IntelHexException(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString())
    {}
    QString message() const { return QString::fromUtf8(what()); }
};

class TIntelHex
{
public:
    TIntelHex();
    TIntelHex(const TIntelHex &AOther);
    TIntelHex &operator=(const TIntelHex &AOther);
    TIntelHex(TIntelHex &&) noexcept = default;
    TIntelHex &operator=(TIntelHex &&) noexcept = default;
    ~TIntelHex() = default;

    void Clear();
    // Copies the lines and decodes them; on any error the image is cleared and
    // IntelHexException is thrown.
    void SetIntelhex(const QStringList &AList);

    const QStringList &List() const { return FList; }
    const TIntelHexBuffer &Data() const { return *FData; }
    uint8_t InitByte() const { return FInitByte; }
    void SetInitByte(uint8_t AValue) { FInitByte = AValue; }
    uint32_t StartAddr() const { return FStartAddr; }
    uint32_t EndAddr() const { return FEndAddr; }
    uint16_t CRC16() const { return FCRC16; }
    uint32_t CRC32() const { return FCRC32; }
    // 0 unless the end lies above the start, so an image of one byte counts as
    // empty; packages carry checksums computed this way.
    uint32_t Size() const;

    // Intel HEX text of AData placed at AStartAddr: data records of at most 16
    // bytes, a type 02 record wherever the 64 KiB segment changes, and the end
    // record. Throws IntelHexException when the range leaves the buffer.
    static QStringList MakeIntelhex(uint32_t AStartAddr, const QByteArray &AData);

private:
    void Decode();

    QStringList FList;
    uint32_t FStartAddr = 0;
    uint32_t FEndAddr = 0;
    uint16_t FCRC16 = 0;
    uint32_t FCRC32 = 0;
    std::unique_ptr<TIntelHexBuffer> FData;
    uint8_t FInitByte = 255;
};
