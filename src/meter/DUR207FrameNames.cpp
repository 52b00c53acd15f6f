/*
 * Turns a Modbus request (function code, address, count) into the name of the DUR207 client
 * operation that sends it, or into a block-and-offset description when no operation matches
 * exactly. A fixed table maps each record or command block to its register range. DUR207BlockAt
 * searches that table, and DUR207RequestMeaning picks a helper by function code: ReadMeaning,
 * WriteMoreMeaning or ClearName. DUR207MonitorDecoder wraps DUR207RequestMeaning in a lambda for a
 * monitor. All functions are stateless and only read the constant table.
 */
#include "meter/DUR207FrameNames.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207Records.h"

#include <iterator>

namespace {

using C = TDUR207Client;

// Takes the first register and the register count from the record type's kAddr and kRegCount
// constants, so the table follows the record definitions instead of repeating their numbers.
template <class R>
constexpr TDUR207Block Block(const char *AName, bool AReadable = true)
{
    return {AName, R::kAddr, R::kRegCount, AReadable};
}

// Order matters: DUR207BlockAt returns the first entry whose range holds an address, so if two
// ranges overlapped, the earlier entry would win. Entries written out by hand are command or raw
// areas that have no record type.
const TDUR207Block kBlocks[] = {
    Block<TDUR207_config_factory>("config_factory"),
    {"pin", C::kPinAddr, 4, false},
    {"change_unit_id", C::kChangeUnitIdAddr, 3, false},
    {"clear_code", C::kClearCodeAddr, 1, false},
    Block<TDUR207_config_user>("config_user"),
    Block<TDUR207_RTC>("rtc"),
    Block<TDUR207_measurement_values>("measurement_values"),
    Block<TDUR207_status>("status"),
    Block<TDUR207_energy>("energy"),
    Block<TDUR207_statistics>("statistics"),
    Block<TDUR207_statistics_dt>("statistics_dt"),
    Block<TDUR207_statistics_MB>("statistics_MB"),
    Block<TDUR207_storage_info>("storage_info"),
    Block<TDUR207_filerec_search_info>("filerec_search_info"),
    Block<TDUR207_DFT_HR_I>("dft_hr_i"),
    Block<TDUR207_DFT_HR_U>("dft_hr_u"),
    {"echo", C::kEchoAddr, 125, true},
    Block<TDUR207_calibration_parameters>("calibration_parameters", false),
    {"calibration_result", TDUR207_calibration_parameters::kResultAddr, 1, true},
    Block<TDUR207_fw_update_info>("fw_update_info"),
    Block<TDUR207_fw_update_rec>("fw_update_rec", false),
    {"factory_access_code", C::kFactoryAccessAddr, 2, false},
    {"restart", C::kRestartAddr, 1, false},
};

// ACode is the value written to the clear-code register. The named codes are matched first. Any
// other code whose bits outside 4..7 equal kClearFiles is a file clear, and bits 4..7 are printed
// as one hex digit: a code with 0x3 in those bits prints "zur_clear_files 0x3". Everything else is
// shown as the raw four-digit hex value.
QString ClearName(uint16_t ACode)
{
    switch (ACode) {
    case C::kClearAll: return QStringLiteral("zur_clear_all");
    case C::kClearStatisticsMB: return QStringLiteral("zur_clear_statistics_MB");
    case C::kClearStatistics: return QStringLiteral("zur_clear_statistics");
    case C::kClearEnergy: return QStringLiteral("zur_clear_energy");
    default:
        if ((ACode & 0xFF0F) == C::kClearFiles)
            return QStringLiteral("zur_clear_files 0x%1").arg(ACode >> 4 & 0xF, 0, 16);
        return QStringLiteral("zur_write_clear_code 0x%1").arg(ACode, 4, 16, QLatin1Char('0'));
    }
}

// The operation name is used only when the read starts at the block's first register, covers the
// whole block and the block is readable. A full read of the write-only PIN block gives "pin, 4
// reg". A read that starts inside a block gives the offset, e.g. 2 registers at block start + 4
// give "measurement_values+4, 2 reg".
QString ReadMeaning(uint16_t AAddr, uint16_t ACount)
{
    const TDUR207Block *b = DUR207BlockAt(AAddr);
    if (!b)
        return {};
    if (b->Addr == AAddr && b->RegCount == ACount && b->Readable)
        return QStringLiteral("zur_read_%1").arg(QLatin1String(b->Name));
    if (b->Addr == AAddr)
        return QStringLiteral("%1, %2 reg").arg(QLatin1String(b->Name)).arg(ACount);
    return QStringLiteral("%1+%2, %3 reg").arg(QLatin1String(b->Name)).arg(AAddr - b->Addr).arg(ACount);
}

// PIN, unit-id change and factory-access addresses are named before the block lookup, so their
// names do not need the full block count; only the PIN name depends on the count (4 registers
// means a new PIN). Readable is not checked here, because write-only blocks are exactly the ones
// written.
QString WriteMoreMeaning(uint16_t AAddr, uint16_t ACount)
{
    switch (AAddr) {
    case C::kPinAddr: return ACount == 4 ? QStringLiteral("zur_write_pin_new") : QStringLiteral("zur_write_pin");
    case C::kChangeUnitIdAddr: return QStringLiteral("zur_change_unit_id");
    case C::kFactoryAccessAddr: return QStringLiteral("zur_write_factory_access_code");
    default: break;
    }
    const TDUR207Block *b = DUR207BlockAt(AAddr);
    if (!b)
        return {};
    if (b->Addr == AAddr && b->RegCount == ACount)
        return QStringLiteral("zur_write_%1").arg(QLatin1String(b->Name));
    return QStringLiteral("write %1+%2, %3 reg").arg(QLatin1String(b->Name)).arg(AAddr - b->Addr).arg(ACount);
}

} // namespace

// Linear scan with an exclusive end, computed in 32 bits: a block at 100 with 4 registers holds
// 100..103.
const TDUR207Block *DUR207BlockAt(uint16_t AAddr)
{
    for (const TDUR207Block &b : kBlocks)
        if (AAddr >= b.Addr && uint32_t(AAddr) < uint32_t(b.Addr) + b.RegCount)
            return &b;
    return nullptr;
}

// Carries the meaning of AAddr/ACount for each code: FC 3/4 read, FC 6 carries the written value
// in ACount, FC 16 writes several registers, FC 20 reads a file record, FC 23 reads and writes in
// one request. Other codes return an empty text.
QString DUR207RequestMeaning(uint8_t AFunc, uint16_t AAddr, uint16_t ACount)
{
    switch (AFunc) {
    case 3:
    case 4:
        return ReadMeaning(AAddr, ACount);
    case 6:
        if (AAddr == C::kClearCodeAddr)
            return ClearName(ACount);
        if (AAddr == C::kRestartAddr)
            return ACount == C::kRestartCode1   ? QStringLiteral("zur_restart (1)")
                   : ACount == C::kRestartCode2 ? QStringLiteral("zur_restart (2)")
                                                : QStringLiteral("restart (wrong code)");
        if (const TDUR207Block *b = DUR207BlockAt(AAddr))
            return QStringLiteral("write %1+%2").arg(QLatin1String(b->Name)).arg(AAddr - b->Addr);
        return {};
    case 16:
        return WriteMoreMeaning(AAddr, ACount);
    // AAddr splits into a 3-bit file id (bits 13..15) and a 13-bit high part of the record number.
    // For AAddr 0x2003 and ACount 42: fid = 1 and recNo = 3 * 10000 + 42 = 30042. kMFileNo is
    // checked before the file-id cases.
    case 20: {
        const uint16_t fid = AAddr >> 13;
        const uint32_t recNo = uint32_t(AAddr & 0x1FFF) * 10000 + ACount;
        if (AAddr == C::kMFileNo)
            return QStringLiteral("zur_read_filerec_mfile %1").arg(ACount);
        if (fid == 1)
            return QStringLiteral("zur_read_filerec_mstream %1").arg(recNo);
        if (fid >= 2 && fid <= 4)
            return QStringLiteral("zur_read_filerec_aggregated P%1 %2").arg(fid).arg(recNo);
        return QStringLiteral("file 0x%1 record %2").arg(AAddr, 4, 16, QLatin1Char('0')).arg(ACount);
    }
    // The three special addresses name FC 23 operations; any other address is described like a
    // plain read.
    case 23:
        if (AAddr == TDUR207_filerec_search_info::kAddr)
            return QStringLiteral("zur_search_file_record");
        if (AAddr == C::kEchoAddr)
            return QStringLiteral("zur_test_echo");
        if (AAddr == TDUR207_calibration_parameters::kResultAddr)
            return QStringLiteral("zur_do_calibration");
        return ReadMeaning(AAddr, ACount);
    default:
        return {};
    }
}

// The lambda only forwards its arguments, so a monitor can hold the decoder as a value.
TModbusMonitor::TDecoder DUR207MonitorDecoder()
{
    return [](uint8_t AFunc, uint16_t AAddr, uint16_t ACount) { return DUR207RequestMeaning(AFunc, AAddr, ACount); };
}
