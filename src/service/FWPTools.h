#pragma once
// A firmware package (.fwp): INI text carrying two Intel HEX images and version
// information, compressed with bzip2, enciphered with Blowfish and preceded by
// a 12-byte header (magic "FWP\0", CRC-32 of the compressed body, version).
// TFWPData reads packages from a file, a stream or the built-in resource and
// writes them back. A plain value on the caller's thread; errors are
// exceptions with fixed messages (ExceptionFWP, IntelHexException).

#include "service/IntelHexTools.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QIODevice;

class ExceptionFWP : public std::runtime_error
{
public:
    explicit ExceptionFWP(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString())
    {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A negative result of the bzip2 decompressor ("error %d"); the package reader
// reports it as a decompression failure of the package.
class EBZDecompressionError : public std::runtime_error
{
public:
    explicit EBZDecompressionError(int ACode)
        : std::runtime_error("error " + std::to_string(ACode))
        , FCode(ACode)
    {}
    int code() const { return FCode; }

private:
    int FCode;
};

struct TFWPVerInfo
{
    uint32_t VerNum = 0;
    double VerDate = 0; // day count since 30 December 1899; 0 = not set
    uint32_t Modif = 0;
};

struct THWInfo
{
    TFWPVerInfo VerInfo;
    uint32_t serial = 0;
    uint32_t uPID = 0;
};

struct TFWInfo
{
    TFWPVerInfo VerInfo;
    QString ModifTxt; // at most kModifTxtMax characters
};

class TFWPData
{
public:
    static constexpr qsizetype kModifTxtMax = 32;
    // Name of the package built into the program (a Qt resource).
    static inline const QString kDefaultPackage = QStringLiteral("DUR207");

    TFWPData();
    TFWPData(const TFWPData &AOther);
    TFWPData &operator=(const TFWPData &AOther);
    ~TFWPData();

    void Clear();
    void LoadFromStream(QIODevice &AStream);
    void LoadFromBytes(const QByteArray &ABytes);
    void LoadFromFile(const QString &AFileName);
    // A package built into the program; a missing one raises "File ... not found!".
    void LoadFromResource(const QString &AName = kDefaultPackage);

    // The whole package file; the inverse of LoadFromBytes.
    QByteArray SaveToBytes() const;
    void SaveToFile(const QString &AFileName);

    const QString &API_Name() const { return FAPI_Name; }
    void SetAPI_Name(const QString &AValue);
    const TIntelHex &API() const { return *FAPI; }
    TIntelHex &API() { return *FAPI; }
    uint16_t API_CRC16() const { return FAPI_CRC16; }
    void SetAPI_CRC16(uint16_t AValue) { FAPI_CRC16 = AValue; }
    uint32_t API_CRC32() const { return FAPI_CRC32; }
    void SetAPI_CRC32(uint32_t AValue) { FAPI_CRC32 = AValue; }
    const TIntelHex &BOOT() const { return *FBOOT; }
    TIntelHex &BOOT() { return *FBOOT; }
    uint32_t BOOT_entry() const { return FBOOT_entry; }
    void SetBOOT_entry(uint32_t AValue);
    uint16_t BOOT_CRC16() const { return FBOOT_CRC16; }
    void SetBOOT_CRC16(uint16_t AValue) { FBOOT_CRC16 = AValue; }
    uint32_t BOOT_CRC32() const { return FBOOT_CRC32; }
    void SetBOOT_CRC32(uint32_t AValue) { FBOOT_CRC32 = AValue; }
    const TFWInfo &FW() const { return FFW; }
    void SetFW(const TFWInfo &AValue);
    const THWInfo &HW() const { return FHW; }
    void SetHW(const THWInfo &AValue);
    const QString &FileName() const { return FFileName; }
    bool Change() const { return FChange; }

    // "%u%.2u%.2u%.2u" of the firmware number and its date's two-digit year,
    // month and day: the number the meter reports as its firmware revision.
    QString VersionNumber() const;

private:
    QString IniText() const;
    void ReadIni(const QString &AText);

    QString FAPI_Name;
    std::unique_ptr<TIntelHex> FAPI;
    uint16_t FAPI_CRC16 = 0;
    uint32_t FAPI_CRC32 = 0;
    std::unique_ptr<TIntelHex> FBOOT;
    uint32_t FBOOT_entry = 0;
    uint16_t FBOOT_CRC16 = 0;
    uint32_t FBOOT_CRC32 = 0;
    TFWInfo FFW;
    THWInfo FHW;
    bool FChange = false;
    QString FFileName;
};

// The envelope of a package body, exposed for tests and tools.
namespace fwp {
// Text bytes (8-bit code page) -> complete package file, with AVersion in the header.
QByteArray Pack(const QByteArray &AText, uint32_t AVersion = 1);
// Complete package file -> decompressed text bytes (last byte not yet dropped).
QByteArray Unpack(const QByteArray &AFile);
// bzip2, one stream, block size 9.
QByteArray BZCompress(const QByteArray &AData);
QByteArray BZDecompress(const QByteArray &AData);
} // namespace fwp
