/*
 * Turns a technician's typed words into one checked Modbus request, sends it through the meter
 * client and renders the answer. Parse checks the words for each function code and fills
 * TZurRawRequest, where FC 20 reuses Addr, Count and Values for the file, the record number and
 * the record length. SendZurRawRequest maps the function to the matching client call and turns
 * every kind of callback into one TZurRawAnswer for ADone. The three line builders then format the
 * request, the registers and, where one matches, the decoded record. Parse is meant to succeed
 * before sending, since FC 6 and FC 20 read Values.at(0).
 */
#include "session/ZurRawRequest.h"

#include "app/InputChecks.h"
#include "meter/DUR207FrameNames.h"
#include "meter/DUR207Json.h"
#include "session/ZurRecordTable.h"

#include <algorithm>
#include <cstring>
#include <memory>

std::optional<uint16_t> TZurRawRequest::ParseU16(const QString &AText)
{
    // The program's integer syntax keeps values modulo 2^32; a register takes 16 bits.
    const QString t = AText.trimmed();
    const std::optional<uint32_t> v = ParseIntegerText(t);
    // Under the modulo rule, "-4294967295" would come back as 1 and pass the range test, so a
    // leading minus is refused on its own; "-1" wraps to 4294967295 and fails the range test
    // anyway.
    if (!v || *v > 0xFFFF || t.startsWith(u'-'))
        return std::nullopt;
    return uint16_t(*v);
}

QString TZurRawRequest::Parse(const QStringList &AWords, const QString &AReadAddr, TZurRawRequest &AOut)
{
    // Reset first so nothing from an earlier parse survives; on error AOut may still hold the
    // fields set before the failing check, so callers go by the returned text only.
    AOut = TZurRawRequest{};
    if (AWords.size() < 3)
        return QStringLiteral("raw needs FC ADDR and COUNT or VALUES");
    std::vector<uint16_t> nums;
    for (const QString &p : AWords) {
        const auto v = ParseU16(p);
        if (!v)
            return QStringLiteral("\"%1\" is not a number 0..65535 (decimal, 0x.. or $..)").arg(p);
        nums.push_back(*v);
    }
    // Func keeps only the low byte, but the switch below tests the full nums[0], so a typed 259 is
    // refused rather than treated as 3.
    AOut.Func = uint8_t(nums[0]);
    AOut.Addr = nums[1];
    AOut.ReadAddr = AOut.Addr;
    const auto rest = std::vector<uint16_t>(nums.begin() + 2, nums.end());
    switch (nums[0]) {
    case 3:
    case 4:
        if (rest.size() != 1 || rest[0] < 1 || rest[0] > 125)
            return QStringLiteral("FC %1 takes ADDR COUNT with COUNT 1..125").arg(nums[0]);
        AOut.Count = rest[0];
        break;
    case 6:
        if (rest.size() != 1)
            return QStringLiteral("FC 6 takes ADDR VALUE");
        AOut.Values = rest;
        AOut.Count = 1;
        break;
    case 16:
        if (rest.empty() || rest.size() > 123)
            return QStringLiteral("FC 16 takes ADDR and 1..123 values");
        AOut.Values = rest;
        AOut.Count = uint16_t(rest.size());
        break;
    case 20:
        if (rest.size() != 2 || rest[1] < 1 || rest[1] > 123)
            return QStringLiteral("FC 20 takes FILE RECORD LENGTH with LENGTH 1..123");
        AOut.Count = rest[0];    // record number
        AOut.Values = {rest[1]}; // record length
        break;
    case 23:
        // Example "23 100 10 1 2": Addr 100, Count 10 registers to read, Values {1, 2} to write,
        // and ReadAddr stays 100 unless --read-addr is given.
        if (rest.size() < 2 || rest[0] < 1 || rest[0] > 125 || rest.size() - 1 > 121)
            return QStringLiteral("FC 23 takes ADDR COUNT (1..125) and 1..121 values");
        AOut.Count = rest[0];
        AOut.Values.assign(rest.begin() + 1, rest.end());
        break;
    default:
        return QStringLiteral("function %1 is not one of 3, 4, 6, 16, 20, 23").arg(nums[0]);
    }
    // Checked after the switch, so an error in the function's own words is reported before a
    // misplaced --read-addr.
    if (!AReadAddr.isEmpty()) {
        const auto a = ParseU16(AReadAddr);
        if (AOut.Func != 23 || !a)
            return QStringLiteral("--read-addr takes an address and goes with FC 23 only");
        AOut.ReadAddr = *a;
    }
    return {};
}

void SendZurRawRequest(TDUR207Client &AClient, uint8_t AUnit, uint32_t ATimeout, const TZurRawRequest &ARequest,
                       std::function<void(const TZurRawAnswer &)> ADone)
{
    // ADone is moved into one shared object that every callback below captures, so the single
    // answer reaches the same callable whichever client call runs.
    const auto done = std::make_shared<std::function<void(const TZurRawAnswer &)>>(std::move(ADone));
    const auto regs = [done](uint8_t, TMBCBError ACode, const QString &AText, uint16_t, uint16_t,
                             const std::vector<uint16_t> &AValues) {
        TZurRawAnswer a;
        a.Code = ACode;
        a.Text = AText;
        a.Registers = AValues;
        (*done)(a);
    };
    const auto written = [done](uint8_t, TMBCBError ACode, const QString &AText, uint16_t, uint16_t) {
        TZurRawAnswer a;
        a.Code = ACode;
        a.Text = AText;
        (*done)(a);
    };
    const TZurRawRequest &r = ARequest;
    switch (r.Func) {
    case 3: AClient.ReadHoldingRegisters(AUnit, r.Addr, r.Count, regs, ATimeout); break;
    case 4: AClient.ReadInputRegisters(AUnit, r.Addr, r.Count, regs, ATimeout); break;
    case 6: AClient.WriteHoldingRegister(AUnit, r.Addr, r.Values.at(0), written, ATimeout); break;
    case 16: AClient.WriteHoldingRegisters(AUnit, r.Addr, r.Values, r.Count, written, ATimeout); break;
    case 20: {
        const uint16_t len = r.Values.at(0);
        AClient.ReadFileRecord(AUnit, r.Addr, r.Count, len,
                               [done, len](uint8_t, TMBCBError ACode, const QString &AText,
                                           const TModbusReadFileRecResponseData &AData) {
                                   TZurRawAnswer a;
                                   a.Code = ACode;
                                   a.Text = AText;
                                   a.FileRec = AData;
                                   // Register k is built from bytes 2k and 2k+1 with the first as
                                   // the high byte: bytes 0x12, 0x34 give 0x1234.
                                   for (int k = 0; k < len; ++k)
                                       a.Registers.push_back(
                                           uint16_t(AData.rec_data[2 * k] << 8 | AData.rec_data[2 * k + 1]));
                                   (*done)(a);
                               },
                               ATimeout);
        break;
    }
    case 23:
        // FC 23 passes the read address and count first, then the write address, Values' size and
        // the values.
        AClient.ReadWriteRegisters(AUnit, r.ReadAddr, r.Count, r.Addr, uint16_t(r.Values.size()), r.Values, regs,
                                   ATimeout);
        break;
    default: {
        // With an unknown function the answer is built here and ADone runs before
        // SendZurRawRequest returns.
        TZurRawAnswer a;
        a.Code = cbe_ILLEGAL_FUNCTION;
        a.Text = QStringLiteral("function %1 is not one of 3, 4, 6, 16, 20, 23").arg(r.Func);
        (*done)(a);
    }
    }
}

QString ZurRawHeadLine(uint8_t AUnit, const TZurRawRequest &ARequest)
{
    const TZurRawRequest &r = ARequest;
    QString head = QStringLiteral("unit %1 fc %2 address %3").arg(AUnit).arg(r.Func).arg(r.Addr);
    // For FC 6 the written value, not the count, is passed as the third argument.
    if (const QString meaning =
            DUR207RequestMeaning(r.Func, r.FirstAnswerAddr(), r.Func == 6 ? r.Values.at(0) : r.Count);
        !meaning.isEmpty())
        head += QStringLiteral(" (%1)").arg(meaning);
    return head;
}

QStringList ZurRawRegisterLines(const TZurRawRequest &ARequest, const TZurRawAnswer &AAnswer)
{
    QStringList lines;
    const uint16_t first = ARequest.FirstAnswerAddr();
    for (size_t k = 0; k < AAnswer.Registers.size(); ++k) {
        const uint16_t v = AAnswer.Registers[k];
        // The sum is done in size_t, so it does not wrap at 65535: first 65534 with three
        // registers prints 65534, 65535, 65536.
        const size_t at = ARequest.Func == 20 ? k : first + k;
        // The hex column is padded to four digits: 10 prints as "10 0x000a 10".
        lines << QStringLiteral("%1 0x%2 %3").arg(at).arg(v, 4, 16, QLatin1Char('0')).arg(v);
    }
    return lines;
}

namespace {

template <class TRecord>
QString FileRecordLine(const char *AName, const TModbusReadFileRecResponseData &AData)
{
    TRecord rec{};
    // rec starts zeroed and takes a raw byte copy of at most the smaller size, so a record longer
    // than rec_data keeps zeros in its tail.
    std::memcpy(&rec, AData.rec_data, std::min(sizeof rec, sizeof AData.rec_data));
    return QStringLiteral("record %1 %2").arg(QLatin1String(AName), RecordJson(rec).Text());
}

} // namespace

QString ZurRawRecordLine(const TZurRawRequest &ARequest, const TZurRawAnswer &AAnswer)
{
    if (AAnswer.Code != cbeNoError)
        return {};
    const TZurRawRequest &r = ARequest;
    QString line;
    if (r.Func == 3 || r.Func == 4 || r.Func == 23) {
        const uint16_t addr = r.FirstAnswerAddr();
        const std::vector<uint16_t> &regs = AAnswer.Registers;
        ForEachZurRecord([&](const auto &AEntry) {
            using TRecord = typename std::remove_cvref_t<decltype(AEntry)>::TRecordType;
            // The isEmpty test keeps the first table entry that starts at addr and fits in the
            // registers read; later matches are ignored.
            if (line.isEmpty() && addr == TRecord::kAddr && regs.size() >= TRecord::kRegCount)
                line = QStringLiteral("record %1 %2").arg(QLatin1String(AEntry.Name),
                                                          RecordJson(DUR207RecordFromRegisters<TRecord>(regs)).Text());
        });
    } else if (r.Func == 20) {
        // The top three bits of the file number: file 0x4000 gives 2, which the branches below
        // decode as an aggregated record.
        const uint16_t fid = r.Addr >> 13;
        // Tested before the file-id ranges, so this file number is decoded as measurement values
        // even when its top bits would match one of them.
        if (r.Addr == TDUR207Client::kMFileNo)
            line = FileRecordLine<TDUR207_measurement_values>("filerec_mfile", AAnswer.FileRec);
        else if (fid == 1)
            line = FileRecordLine<TDUR207_filerec_mstream>("filerec_mstream", AAnswer.FileRec);
        else if (fid >= 2 && fid <= 4)
            line = FileRecordLine<TDUR207_filerec_aggregated>("filerec_aggregated", AAnswer.FileRec);
    }
    return line;
}
