/*
 * Reads and writes firmware package files: an INI text in code page 1250, bzip2-compressed,
 * checked with PackageCRC32 and enciphered with TBlowfish behind a 12-byte header. Pack and Unpack
 * handle that envelope, while TFWPData maps the INI sections INFO, FW, HW, API and BOOT to its
 * fields and to two TIntelHex images. Loading runs Unpack, drops the final byte, cuts at the first
 * NUL, decodes and calls ReadIni. Saving runs IniText, ensures a CR LF ending, encodes and calls
 * Pack. FChange is set by the setters and cleared after each load and each successful save.
 */
#include "service/FWPTools.h"

#include "base/CodePage1250.h"
#include "base/IniFileLS.h"

#include "service/Blowfish.h"
#include "service/CRC.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>

#include <bzlib.h>

#include <algorithm>
#include <cmath>

namespace {

// The first four header bytes; Unpack rejects any file that does not start with them.
constexpr char kMagic[4] = {'F', 'W', 'P', '\0'};
// Unpack refuses files whose version field is above this.
constexpr uint32_t kMaxVersion = 1;
// Header layout: magic at offset 0, body CRC at 4, version at 8, both numbers little-endian; the
// enciphered body starts at 12.
constexpr int kHeaderSize = 12;
// Package key stored in the program.
const QByteArray kPackageKey = QByteArrayLiteral("quvbzmwhodsyfa");
// Packages hold a few hundred kilobytes of text; anything far beyond is a
// damaged or hostile body, not a package.
constexpr qsizetype kMaxTextSize = 64 * 1024 * 1024;

// The caller must keep AOfs + 4 within AB, as Unpack does by requiring the whole header before
// reading at offsets 4 and 8.
uint32_t GetLE32(const QByteArray &AB, int AOfs)
{
    const auto *p = reinterpret_cast<const uint8_t *>(AB.constData()) + AOfs;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendLE32(QByteArray &AB, uint32_t AV)
{
    // The low byte goes first, so 0x01020304 gives bytes 04 03 02 01, the order GetLE32 reads
    // back.
    for (int i = 0; i < 4; ++i)
        AB.append(char(uint8_t(AV >> (8 * i))));
}

// Never returns, which lets Unpack's catch block end without a return statement.
[[noreturn]] void Fail(const char *AMessage)
{
    throw ExceptionFWP(QString::fromLatin1(AMessage));
}

} // namespace

// ---------------------------------------------------------------- envelope

QByteArray fwp::BZCompress(const QByteArray &AData)
{
    // bzip2's documented worst case: 1 % more than the input plus 600 bytes.
    QByteArray out(AData.size() + AData.size() / 100 + 601, '\0');
    // destLen goes in as the buffer's capacity and comes back as the compressed length used for
    // the truncation below.
    auto destLen = unsigned(out.size());
    // Block size 9, no verbosity output and the library's default work factor.
    const int rc = BZ2_bzBuffToBuffCompress(out.data(), &destLen, const_cast<char *>(AData.constData()),
                                            unsigned(AData.size()), 9, 0, 0);
    if (rc != BZ_OK)
        throw ExceptionFWP(QStringLiteral("Compression Error %1").arg(rc));
    out.truncate(qsizetype(destLen));
    return out;
}

QByteArray fwp::BZDecompress(const QByteArray &AData)
{
    // The output grows in steps of the input size rounded up to 256 bytes; the
    // step is at least 256 so an empty input cannot stall the loop.
    const qsizetype step = std::max<qsizetype>(256, (AData.size() + 255) / 256 * 256);
    bz_stream strm{};
    int rc = BZ2_bzDecompressInit(&strm, 0, 0);
    if (rc != BZ_OK)
        throw EBZDecompressionError(rc);
    // Ends the stream on every way out of this function, including each throw below.
    struct TEnd
    {
        bz_stream *s;
        ~TEnd() { BZ2_bzDecompressEnd(s); }
    } end{&strm};

    // For a 1000-byte input the step is 1024 bytes; for an empty input it is 256.
    QByteArray out(step, '\0');
    qsizetype produced = 0;
    strm.next_in = const_cast<char *>(AData.constData());
    strm.avail_in = unsigned(AData.size());
    for (;;) {
        strm.next_out = out.data() + produced;
        strm.avail_out = unsigned(out.size() - produced);
        rc = BZ2_bzDecompress(&strm);
        // produced counts the bytes written so far, so each pass continues where the previous one
        // stopped.
        produced = out.size() - qsizetype(strm.avail_out);
        if (rc == BZ_STREAM_END)
            break;
        if (rc != BZ_OK)
            throw EBZDecompressionError(rc);
        // A full buffer means more output may follow, so it grows by one step, which is refused
        // once the total would pass kMaxTextSize.
        if (strm.avail_out == 0) {
            if (out.size() + step > kMaxTextSize)
                throw EBZDecompressionError(BZ_MEM_ERROR);
            out.resize(out.size() + step);
        } else if (strm.avail_in == 0) {
            // Space is left but no input is left and the stream has not ended, so the compressed
            // data stops short.
            throw EBZDecompressionError(BZ_UNEXPECTED_EOF);
        }
    }
    out.truncate(produced);
    return out;
}

QByteArray fwp::Pack(const QByteArray &AText, uint32_t AVersion)
{
    QByteArray body = BZCompress(AText);
    // The CRC covers the compressed body before enciphering, so Unpack must decipher before
    // checking it.
    const uint32_t crc = PackageCRC32(body.constData(), size_t(body.size()));
    TBlowfish(kPackageKey).EncipherLE(body);
    QByteArray file(kMagic, 4);
    AppendLE32(file, crc);
    AppendLE32(file, AVersion);
    return file + body;
}

QByteArray fwp::Unpack(const QByteArray &AFile)
{
    // The size is checked first so the magic test and both GetLE32 reads stay within the file.
    if (AFile.size() < kHeaderSize || !AFile.startsWith(QByteArray(kMagic, 4)))
        Fail("This is not FirmWare Package File!");
    if (GetLE32(AFile, 8) > kMaxVersion)
        Fail("FirmWare Package File version number is unsupported!");
    QByteArray body = AFile.mid(kHeaderSize);
    // Reverses Pack's EncipherLE with the same key, giving back the compressed body the CRC was
    // taken over.
    TBlowfish(kPackageKey).DecipherLE(body);
    if (PackageCRC32(body.constData(), size_t(body.size())) != GetLE32(AFile, 4))
        Fail("Bad data CRC in FirmWare Package File!");
    // Any decompression error is reported with the package's own message.
    try {
        return BZDecompress(body);
    } catch (const EBZDecompressionError &) {
        Fail("Error in decompression FirmWare Package File!");
    }
}

// ---------------------------------------------------------------- TFWPData

namespace {

const QDate kDayZero(1899, 12, 30);

// Dates are day counts from kDayZero; floor drops the time-of-day fraction, so 2.75 gives two days
// after kDayZero and -0.5 the day before it.
QDate DayCountToDate(double ADays)
{
    return kDayZero.addDays(qint64(std::floor(ADays)));
}

// Integers are stored as signed 32-bit decimals, so CRC-32 values of 2^31 and
// above appear negative; both spellings, and "0x" hexadecimal, give the same
// 32 bits. Anything else gives the default.
uint32_t ParseInt32(const QString &AText, uint32_t ADefault)
{
    const QString s = AText.trimmed();
    bool ok = false;
    // Hexadecimal text that does not parse, or that exceeds 32 bits, gives ADefault.
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const qulonglong v = s.mid(2).toULongLong(&ok, 16);
        return (ok && v <= 0xFFFFFFFFull) ? uint32_t(v) : ADefault;
    }
    // Decimals from INT32_MIN to UINT32_MAX are accepted and the cast keeps the low 32 bits, so
    // "-1" and "4294967295" both give 0xFFFFFFFF.
    const qlonglong v = s.toLongLong(&ok, 10);
    if (!ok || v < qlonglong(INT32_MIN) || v > qlonglong(UINT32_MAX))
        return ADefault;
    return uint32_t(v);
}

} // namespace

// Both images exist before Clear runs, because Clear empties them too.
TFWPData::TFWPData()
    : FAPI(std::make_unique<TIntelHex>())
    , FBOOT(std::make_unique<TIntelHex>())
{
    Clear();
}

// The copy gets its own TIntelHex objects built from the source's, so later changes to one
// object's images do not reach the other's.
TFWPData::TFWPData(const TFWPData &AOther)
    : FAPI_Name(AOther.FAPI_Name)
    , FAPI(std::make_unique<TIntelHex>(*AOther.FAPI))
    , FAPI_CRC16(AOther.FAPI_CRC16)
    , FAPI_CRC32(AOther.FAPI_CRC32)
    , FBOOT(std::make_unique<TIntelHex>(*AOther.FBOOT))
    , FBOOT_entry(AOther.FBOOT_entry)
    , FBOOT_CRC16(AOther.FBOOT_CRC16)
    , FBOOT_CRC32(AOther.FBOOT_CRC32)
    , FFW(AOther.FFW)
    , FHW(AOther.FHW)
    , FChange(AOther.FChange)
    , FFileName(AOther.FFileName)
{}

// Copies into the existing images, so FAPI and FBOOT keep pointing at the objects they already
// had.
TFWPData &TFWPData::operator=(const TFWPData &AOther)
{
    if (this != &AOther) {
        FAPI_Name = AOther.FAPI_Name;
        *FAPI = *AOther.FAPI;
        FAPI_CRC16 = AOther.FAPI_CRC16;
        FAPI_CRC32 = AOther.FAPI_CRC32;
        *FBOOT = *AOther.FBOOT;
        FBOOT_entry = AOther.FBOOT_entry;
        FBOOT_CRC16 = AOther.FBOOT_CRC16;
        FBOOT_CRC32 = AOther.FBOOT_CRC32;
        FFW = AOther.FFW;
        FHW = AOther.FHW;
        FChange = AOther.FChange;
        FFileName = AOther.FFileName;
    }
    return *this;
}

TFWPData::~TFWPData() = default;

// The images are emptied in place rather than replaced, so FAPI and FBOOT keep their objects.
void TFWPData::Clear()
{
    FAPI_Name.clear();
    FAPI_CRC16 = 0;
    FAPI_CRC32 = 0;
    FBOOT_entry = 0;
    FBOOT_CRC16 = 0;
    FBOOT_CRC32 = 0;
    FFW = TFWInfo{};
    FHW = THWInfo{};
    FChange = false;
    FFileName.clear();
    FAPI->Clear();
    FBOOT->Clear();
}

// FChange is set only when the name actually differs.
void TFWPData::SetAPI_Name(const QString &AValue)
{
    if (AValue != FAPI_Name) {
        FAPI_Name = AValue;
        FChange = true;
    }
}

void TFWPData::SetBOOT_entry(uint32_t AValue)
{
    if (AValue != FBOOT_entry) {
        FBOOT_entry = AValue;
        FChange = true;
    }
}

// Unlike SetAPI_Name this always marks a change; ModifTxt is cut to kModifTxtMax characters, as
// ReadIni and IniText also do.
void TFWPData::SetFW(const TFWInfo &AValue)
{
    FFW = AValue;
    FFW.ModifTxt.truncate(kModifTxtMax);
    FChange = true;
}

void TFWPData::SetHW(const THWInfo &AValue)
{
    FHW = AValue;
    FChange = true;
}

// VerNum followed by the two-digit year, month and day of VerDate; VerNum 12 with a year ending in
// 05, month 3 and day 9 gives "12050309".
QString TFWPData::VersionNumber() const
{
    const QDate d = DayCountToDate(FFW.VerInfo.VerDate);
    return QString::asprintf("%u%.2u%.2u%.2u", unsigned(FFW.VerInfo.VerNum), unsigned(d.year() % 100),
                             unsigned(d.month()), unsigned(d.day()));
}

void TFWPData::LoadFromBytes(const QByteArray &ABytes)
{
    QByteArray text = fwp::Unpack(ABytes);
    // Package texts end with CR LF; the last byte (LF) is not part of the INI.
    text.chop(1);
    // Everything from the first NUL byte on is dropped before decoding.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    ReadIni(DecodeCP1250(text));
    // Freshly loaded data counts as unchanged, even though ReadIni assigned every field.
    FChange = false;
}

void TFWPData::LoadFromStream(QIODevice &AStream)
{
    LoadFromBytes(AStream.readAll());
}

void TFWPData::LoadFromFile(const QString &AFileName)
{
    // A missing path or a directory is reported before any open is tried.
    if (!QFileInfo(AFileName).isFile())
        throw ExceptionFWP(QStringLiteral("File \"%1\" not found!").arg(AFileName));
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ExceptionFWP(QStringLiteral("Cannot open file \"%1\"!").arg(AFileName));
    LoadFromStream(f);
    // The name is stored only after the load succeeded; an exception leaves the previous one in
    // place.
    FFileName = AFileName;
}

void TFWPData::LoadFromResource(const QString &AName)
{
    // Resources are looked up under the firmware prefix, and the resource name is not stored in
    // FFileName.
    QFile f(QStringLiteral(":/firmware/") + AName);
    if (!f.open(QIODevice::ReadOnly))
        throw ExceptionFWP(QStringLiteral("File \"%1\" not found!").arg(AName));
    LoadFromStream(f);
}

QByteArray TFWPData::SaveToBytes() const
{
    QString text = IniText();
    // LoadFromBytes drops the last byte, so a CR LF ending makes it remove only the LF.
    if (!text.endsWith(QLatin1String("\r\n")))
        text += QLatin1String("\r\n");
    return fwp::Pack(EncodeCP1250(text));
}

void TFWPData::SaveToFile(const QString &AFileName)
{
    const QByteArray bytes = SaveToBytes();
    QFile f(AFileName);
    // Fails on open, on a short write or on a failed flush; FFileName and FChange change only
    // after all three succeed.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw ExceptionFWP(QStringLiteral("Cannot write file \"%1\"!").arg(AFileName));
    FFileName = AFileName;
    FChange = false;
}

namespace {

const QString kSecInfo = QStringLiteral("INFO");
const QString kSecFW = QStringLiteral("FW");
const QString kSecHW = QStringLiteral("HW");
const QString kSecAPI = QStringLiteral("API");
const QString kSecBOOT = QStringLiteral("BOOT");

// A missing key reads as an empty string, which ParseInt32 turns into ADefault.
uint32_t ReadU32(const TIniFileLocaleSafe &AIni, const QString &ASection, const QString &AKey, uint32_t ADefault = 0)
{
    return ParseInt32(AIni.ReadString(ASection, AKey, QString()), ADefault);
}

void WriteU32(TIniFileLocaleSafe &AIni, const QString &ASection, const QString &AKey, uint32_t AValue)
{
    // Stored as signed, so 0xFFFFFFFF is written as -1, which ReadU32 reads back to the same 32
    // bits.
    AIni.WriteInteger(ASection, AKey, int32_t(AValue));
}

TFWPVerInfo ReadVerInfo(const TIniFileLocaleSafe &AIni, const QString &ASection)
{
    TFWPVerInfo v;
    v.VerNum = ReadU32(AIni, ASection, QStringLiteral("VerNum"));
    v.VerDate = AIni.ReadDate(ASection, QStringLiteral("VerDate"), 0);
    v.Modif = ReadU32(AIni, ASection, QStringLiteral("Modif"));
    return v;
}

void WriteVerInfo(TIniFileLocaleSafe &AIni, const QString &ASection, const TFWPVerInfo &AV)
{
    WriteU32(AIni, ASection, QStringLiteral("VerNum"), AV.VerNum);
    AIni.WriteDate(ASection, QStringLiteral("VerDate"), AV.VerDate);
    WriteU32(AIni, ASection, QStringLiteral("Modif"), AV.Modif);
}

// "Intelhex" holds the image's lines, each followed by ";". Empty pieces are
// kept as empty lines, a non-empty remainder after the last ";" is a line too.
QStringList SplitHexLines(const QString &AValue)
{
    // split always yields at least one piece, so last() is valid; "a;b;" gives a and b, while an
    // empty value gives an empty list.
    QStringList lines = AValue.split(u';');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Every field except FChange and FFileName is overwritten; missing keys give 0, and a missing
// APIName gives "?".
void TFWPData::ReadIni(const QString &AText)
{
    TIniFileLocaleSafe ini;
    ini.SetText(AText);
    FAPI_Name = ini.ReadString(kSecInfo, QStringLiteral("APIName"), QStringLiteral("?"));
    FFW.VerInfo = ReadVerInfo(ini, kSecFW);
    FFW.ModifTxt = ini.ReadString(kSecFW, QStringLiteral("ModifTxt"), QString()).left(kModifTxtMax);
    FHW.VerInfo = ReadVerInfo(ini, kSecHW);
    FHW.serial = ReadU32(ini, kSecHW, QStringLiteral("SerialNum"));
    FHW.uPID = ReadU32(ini, kSecHW, QStringLiteral("uPID"));
    // Only the low 16 bits are kept, so 0x12345 becomes 0x2345.
    FAPI_CRC16 = uint16_t(ReadU32(ini, kSecAPI, QStringLiteral("CRC16")));
    FAPI_CRC32 = ReadU32(ini, kSecAPI, QStringLiteral("CRC32"));
    FAPI->SetIntelhex(SplitHexLines(ini.ReadString(kSecAPI, QStringLiteral("Intelhex"), QString())));
    FBOOT_entry = ReadU32(ini, kSecBOOT, QStringLiteral("Entry"));
    FBOOT_CRC16 = uint16_t(ReadU32(ini, kSecBOOT, QStringLiteral("CRC16")));
    FBOOT_CRC32 = ReadU32(ini, kSecBOOT, QStringLiteral("CRC32"));
    FBOOT->SetIntelhex(SplitHexLines(ini.ReadString(kSecBOOT, QStringLiteral("Intelhex"), QString())));
}

QString TFWPData::IniText() const
{
    TIniFileLocaleSafe ini;
    ini.WriteString(kSecInfo, QStringLiteral("APIName"), FAPI_Name);
    WriteVerInfo(ini, kSecFW, FFW.VerInfo);
    ini.WriteString(kSecFW, QStringLiteral("ModifTxt"), FFW.ModifTxt.left(kModifTxtMax));
    WriteVerInfo(ini, kSecHW, FHW.VerInfo);
    WriteU32(ini, kSecHW, QStringLiteral("SerialNum"), FHW.serial);
    WriteU32(ini, kSecHW, QStringLiteral("uPID"), FHW.uPID);
    WriteU32(ini, kSecAPI, QStringLiteral("CRC16"), FAPI_CRC16);
    WriteU32(ini, kSecAPI, QStringLiteral("CRC32"), FAPI_CRC32);
    // Each line is followed by ";" to match SplitHexLines, so lines a and b are written as "a;b;"
    // and an empty image as an empty value.
    ini.WriteString(kSecAPI, QStringLiteral("Intelhex"), FAPI->List().join(u';') + (FAPI->List().isEmpty() ? "" : ";"));
    WriteU32(ini, kSecBOOT, QStringLiteral("Entry"), FBOOT_entry);
    WriteU32(ini, kSecBOOT, QStringLiteral("CRC16"), FBOOT_CRC16);
    WriteU32(ini, kSecBOOT, QStringLiteral("CRC32"), FBOOT_CRC32);
    ini.WriteString(kSecBOOT, QStringLiteral("Intelhex"), FBOOT->List().join(u';') + (FBOOT->List().isEmpty() ? "" : ";"));
    return ini.Text();
}
