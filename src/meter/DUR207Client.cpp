/*
 * Turns each DUR207 operation into one or two queued Modbus requests on the inherited master and
 * returns without waiting. Block reads go through ReadBlock and file-record reads through
 * ReadFileRec. Each installs a completion that converts the answer into a typed record and raises
 * the on_zur_* event named by a member pointer. Writes build register vectors from records or
 * 32-bit values and pass the caller's completion straight through. Every request takes its timeout
 * from OpTimeout, so a non-zero operation timeout set on the client overrides each per-operation
 * default.
 */
#include "meter/DUR207Client.h"

#include <algorithm>

namespace {

// Low word first: 0x12345678 appends 0x5678 and then 0x1234.
void PutU32(std::vector<uint16_t> &ARegs, uint32_t AValue)
{
    ARegs.push_back(static_cast<uint16_t>(AValue & 0xFFFF));
    ARegs.push_back(static_cast<uint16_t>(AValue >> 16));
}

// Marked noreturn, so callers can check a range with a bare if. The throw happens before anything
// is queued.
[[noreturn]] void ThrowInvalidFid(unsigned AFid)
{
    throw EDUR207Error(QStringLiteral("Invalid FID(%1)!").arg(AFid));
}

} // namespace

TDUR207Client::TDUR207Client(QObject *AParent) : TModBusClient(AParent) {}

TDUR207Client::TDUR207Client(TMBCompletion ACompletion, QObject *AParent) : TModBusClient(ACompletion, AParent) {}

TDUR207Client::~TDUR207Client()
{
    // Completions capture this object; none may run once its members go.
    StopWorker();
}

template <class TRecord, class TEvent>
void TDUR207Client::ReadBlock(uint8_t AUnitID, TEvent TDUR207Client::*AEvent)
{
    ReadHoldingRegisters(
        AUnitID, TRecord::kAddr, TRecord::kRegCount,
        [this, AEvent](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, uint16_t, uint16_t,
                       const std::vector<uint16_t> &AValues) {
            // On any error, the event still fires, with a value-initialised (all-zero) record and
            // the error code and text.
            const TRecord rec = AErrorCode == cbeNoError ? DUR207RecordFromRegisters<TRecord>(AValues) : TRecord{};
            // The event is fetched through the member pointer only when the completion runs, so a
            // handler bound after the request was queued is still used. An unbound event is
            // skipped.
            if (const auto &event = this->*AEvent) {
                // Chosen at compile time: only the factory-config event takes a fifth argument,
                // the record's compatibility verdict.
                if constexpr (std::is_same_v<TRecord, TDUR207_config_factory>)
                    event(AID, AErrorCode, AErrorText, rec, DUR207IsCompatible(rec));
                else
                    event(AID, AErrorCode, AErrorText, rec);
            }
        },
        OpTimeout(0));
}

template <class TRecord, class TEvent>
void TDUR207Client::ReadFileRec(uint8_t AUnitID, uint16_t AFileNo, uint16_t ARecNo, TEvent TDUR207Client::*AEvent)
{
    // Whole registers: the stream record has 242 bytes = 121 registers,
    // the aggregated 170 = 85, the history 156 = 78.
    constexpr uint16_t recLen = static_cast<uint16_t>((sizeof(TRecord) + 1) / 2);
    // The record length in registers is derived from the record type, so one template serves the
    // stream, aggregated, history and measurement file records.
    ReadFileRecord(
        AUnitID, AFileNo, ARecNo, recLen,
        [this, AEvent](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                       const TModbusReadFileRecResponseData &AFileRec) {
            // The master accepts only answers that carry the whole record.
            const TRecord rec = AErrorCode == cbeNoError
                                    ? DUR207RecordFromBytes<TRecord>(std::span<const uint8_t>(AFileRec.rec_data))
                                    : TRecord{};
            if (const auto &event = this->*AEvent)
                event(AID, AErrorCode, AErrorText, rec);
        },
        OpTimeout(0));
}

template <class TRecord>
void TDUR207Client::WriteBlock(uint8_t AUnitID, const TRecord &AValue, TMBCBWriteMore ACallback)
{
    // The record is serialised first, and the write is always sized by the record's kRegCount.
    const std::vector<uint16_t> regs = DUR207RecordToRegisters(AValue);
    WriteHoldingRegisters(AUnitID, TRecord::kAddr, regs, TRecord::kRegCount, std::move(ACallback), OpTimeout(0));
}

void TDUR207Client::WriteU32s(uint8_t AUnitID, uint16_t AAddr, std::initializer_list<uint32_t> AValues,
                              TMBCBWriteMore ACallback)
{
    // Each value takes two registers, so {Apin, Apin_new} writes 4 registers starting at AAddr.
    std::vector<uint16_t> regs;
    for (uint32_t v : AValues)
        PutU32(regs, v);
    WriteHoldingRegisters(AUnitID, AAddr, regs, static_cast<uint16_t>(regs.size()), std::move(ACallback),
                          OpTimeout(0));
}

// ---- Reads ----

void TDUR207Client::zur_read_config_factory(uint8_t AUnitID)
{
    ReadBlock<TDUR207_config_factory>(AUnitID, &TDUR207Client::on_zur_read_config_factory);
}
void TDUR207Client::zur_read_config_user(uint8_t AUnitID)
{
    ReadBlock<TDUR207_config_user>(AUnitID, &TDUR207Client::on_zur_read_config_user);
}
void TDUR207Client::zur_read_rtc(uint8_t AUnitID)
{
    ReadBlock<TDUR207_RTC>(AUnitID, &TDUR207Client::on_zur_read_rtc);
}
void TDUR207Client::zur_read_measurement_values(uint8_t AUnitID)
{
    ReadBlock<TDUR207_measurement_values>(AUnitID, &TDUR207Client::on_zur_read_measurement_values);
}
void TDUR207Client::zur_read_status(uint8_t AUnitID)
{
    ReadBlock<TDUR207_status>(AUnitID, &TDUR207Client::on_zur_read_status);
}
void TDUR207Client::zur_read_energy(uint8_t AUnitID)
{
    ReadBlock<TDUR207_energy>(AUnitID, &TDUR207Client::on_zur_read_energy);
}
void TDUR207Client::zur_read_statistics(uint8_t AUnitID)
{
    ReadBlock<TDUR207_statistics>(AUnitID, &TDUR207Client::on_zur_read_statistics);
}
void TDUR207Client::zur_read_statistics_dt(uint8_t AUnitID)
{
    ReadBlock<TDUR207_statistics_dt>(AUnitID, &TDUR207Client::on_zur_read_statistics_dt);
}
void TDUR207Client::zur_read_statistics_MB(uint8_t AUnitID)
{
    ReadBlock<TDUR207_statistics_MB>(AUnitID, &TDUR207Client::on_zur_read_statistics_MB);
}
void TDUR207Client::zur_read_storage_info(uint8_t AUnitID)
{
    ReadBlock<TDUR207_storage_info>(AUnitID, &TDUR207Client::on_zur_read_storage_info);
}
void TDUR207Client::zur_read_dft_hr_i(uint8_t AUnitID)
{
    ReadBlock<TDUR207_DFT_HR_I>(AUnitID, &TDUR207Client::on_zur_read_dft_hr_i);
}
void TDUR207Client::zur_read_dft_hr_u(uint8_t AUnitID)
{
    ReadBlock<TDUR207_DFT_HR_U>(AUnitID, &TDUR207Client::on_zur_read_dft_hr_u);
}
void TDUR207Client::zur_read_fw_update_info(uint8_t AUnitID)
{
    ReadBlock<TDUR207_fw_update_info>(AUnitID, &TDUR207Client::on_zur_read_fw_update_info);
}

void TDUR207Client::zur_read_filerec_aggregated(uint8_t AUnitID, uint16_t Afid, uint32_t ARecNo)
{
    // The profile fills the top three bits of the file number; a larger
    // value would spill out of the 16-bit file number.
    if (Afid < 1 || Afid > 7)
        ThrowInvalidFid(Afid);
    // The file number and the record number within it are both derived from ARecNo, and the file
    // number also carries Afid.
    ReadFileRec<TDUR207_filerec_aggregated>(AUnitID, DUR207FileNo(Afid, ARecNo), DUR207FileRecNo(ARecNo),
                                            &TDUR207Client::on_zur_read_filerec_aggregated);
}

void TDUR207Client::zur_read_filerec_mstream(uint8_t AUnitID, uint32_t ARecNo)
{
    // Uses the fixed kDUR207FidP1 profile, so there is no fid to validate here.
    ReadFileRec<TDUR207_filerec_mstream>(AUnitID, DUR207FileNo(kDUR207FidP1, ARecNo), DUR207FileRecNo(ARecNo),
                                         &TDUR207Client::on_zur_read_filerec_mstream);
}

void TDUR207Client::zur_read_filerec_mfile(uint8_t AUnitID, uint16_t ARecNo)
{
    // A fixed file number is read, but the payload has the same layout as the measurement-values
    // block.
    ReadFileRec<TDUR207_measurement_values>(AUnitID, kMFileNo, DUR207FileRecNo(ARecNo),
                                            &TDUR207Client::on_zur_read_filerec_mfile);
}

void TDUR207Client::zur_search_file_record(uint8_t AUnitID, uint16_t fid, TDateTime dt)
{
    // Write payload: fid, then the packed date-time low word first, three registers in all.
    std::vector<uint16_t> regs{fid};
    PutU32(regs, PackDateTime(dt));
    // Uses the long search timeout unless the client-wide operation timeout overrides it.
    ReadWriteRegisters(
        AUnitID, TDUR207_filerec_search_info::kAddr, TDUR207_filerec_search_info::kRegCount,
        TDUR207_filerec_search_info::kAddr, TDUR207_filerec_search_info::kWriteRegCount, regs,
        [this](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, uint16_t, uint16_t,
               const std::vector<uint16_t> &AValues) {
            // On error, rec stays zero and recNo stays 0.
            TDUR207_filerec_search_info rec{};
            uint32_t recNo = 0;
            if (AErrorCode == cbeNoError) {
                rec = DUR207RecordFromRegisters<TDUR207_filerec_search_info>(AValues);
                // The record number is rebuilt from the file and record numbers the meter reports.
                // The event gets the fid from the reply, not the one requested.
                recNo = DUR207RecNoFromFile(rec.result_file_no, rec.result_rec_no);
            }
            if (on_zur_search_file_record)
                on_zur_search_file_record(AID, AErrorCode, AErrorText, rec, rec.fid, recNo);
        },
        OpTimeout(kSearchTimeout));
}

// ---- Writes ----

void TDUR207Client::zur_write_config_factory(uint8_t AUnitID, const TDUR207_config_factory &value,
                                             TMBCBWriteMore ACallback)
{
    WriteBlock(AUnitID, value, std::move(ACallback));
}
void TDUR207Client::zur_write_config_user(uint8_t AUnitID, const TDUR207_config_user &value,
                                          TMBCBWriteMore ACallback)
{
    WriteBlock(AUnitID, value, std::move(ACallback));
}
void TDUR207Client::zur_write_rtc(uint8_t AUnitID, const TDUR207_RTC &value, TMBCBWriteMore ACallback)
{
    WriteBlock(AUnitID, value, std::move(ACallback));
}
void TDUR207Client::zur_write_fw_update_info(uint8_t AUnitID, const TDUR207_fw_update_info &value,
                                             TMBCBWriteMore ACallback)
{
    WriteBlock(AUnitID, value, std::move(ACallback));
}
void TDUR207Client::zur_write_fw_update_rec(uint8_t AUnitID, const TDUR207_fw_update_rec &value,
                                            TMBCBWriteMore ACallback)
{
    WriteBlock(AUnitID, value, std::move(ACallback));
}

void TDUR207Client::zur_write_pin(uint8_t AUnitID, uint32_t Apin, TMBCBWriteMore ACallback)
{
    WriteU32s(AUnitID, kPinAddr, {Apin}, std::move(ACallback));
}

void TDUR207Client::zur_write_pin_new(uint8_t AUnitID, uint32_t Apin, uint32_t Apin_new, TMBCBWriteMore ACallback)
{
    WriteU32s(AUnitID, kPinAddr, {Apin, Apin_new}, std::move(ACallback));
}

void TDUR207Client::zur_write_factory_access_code(uint8_t AUnitID, uint32_t Acode, TMBCBWriteMore ACallback)
{
    WriteU32s(AUnitID, kFactoryAccessAddr, {Acode}, std::move(ACallback));
}

void TDUR207Client::zur_change_unit_id(uint8_t ANewUnitID, uint32_t ASerialNumber, TMBCBWriteMore ACallback)
{
    // Layout is serial low word, serial high word, new unit ID: three registers sent to unit 0.
    std::vector<uint16_t> regs;
    PutU32(regs, ASerialNumber);
    regs.push_back(ANewUnitID);
    WriteHoldingRegisters(0, kChangeUnitIdAddr, regs, static_cast<uint16_t>(regs.size()), std::move(ACallback),
                          OpTimeout(0));
}

// ---- Clear codes and service ----

void TDUR207Client::zur_write_clear_code(uint8_t AUnitID, uint16_t Acode, TMBCBWriteOne ACallback)
{
    // Every clear code shares this path and its longer timeout.
    WriteHoldingRegister(AUnitID, kClearCodeAddr, Acode, std::move(ACallback), OpTimeout(kClearTimeout));
}
void TDUR207Client::zur_clear_all(uint8_t AUnitID, TMBCBWriteOne ACallback)
{
    zur_write_clear_code(AUnitID, kClearAll, std::move(ACallback));
}
void TDUR207Client::zur_clear_statistics_MB(uint8_t AUnitID, TMBCBWriteOne ACallback)
{
    zur_write_clear_code(AUnitID, kClearStatisticsMB, std::move(ACallback));
}
void TDUR207Client::zur_clear_statistics(uint8_t AUnitID, TMBCBWriteOne ACallback)
{
    zur_write_clear_code(AUnitID, kClearStatistics, std::move(ACallback));
}
void TDUR207Client::zur_clear_energy(uint8_t AUnitID, TMBCBWriteOne ACallback)
{
    zur_write_clear_code(AUnitID, kClearEnergy, std::move(ACallback));
}

void TDUR207Client::zur_clear_file(uint8_t AUnitID, uint16_t fid, TMBCBWriteOne ACallback)
{
    if (fid < 1 || fid > 4)
        ThrowInvalidFid(fid);
    // Maps fid to one mask bit, for example fid 3 → 1 << 2 = 4.
    zur_clear_files(AUnitID, static_cast<uint16_t>(1u << (fid - 1)), std::move(ACallback));
}

void TDUR207Client::zur_clear_files(uint8_t AUnitID, uint16_t mask, TMBCBWriteOne ACallback)
{
    // Mask bits 0..3 move to bits 4..7 of the code. For example, mask 0b0101 gives 0xC000 | 0x50 =
    // 0xC050. Bits above 3 are dropped by & 0xF.
    zur_write_clear_code(AUnitID, static_cast<uint16_t>(kClearFiles | ((mask & 0xF) << 4)), std::move(ACallback));
}

void TDUR207Client::zur_restart(uint8_t AUnitID, TMBCBWriteOne ACallback)
{
    // The first request gets a copy of ACallback so that it is still valid to move into the
    // second. The two codes are queued in this order.
    WriteHoldingRegister(AUnitID, kRestartAddr, kRestartCode1, ACallback, OpTimeout(0));
    WriteHoldingRegister(AUnitID, kRestartAddr, kRestartCode2, std::move(ACallback), OpTimeout(0));
}

void TDUR207Client::zur_test_echo(uint8_t AUnitID, std::span<const uint16_t> AValues, uint16_t ACount,
                                  TMBCBReadWrite ACallback)
{
    // Writing and reading back the same count at the same address lets the caller compare the echo
    // with AValues.
    ReadWriteRegisters(AUnitID, kEchoAddr, ACount, kEchoAddr, ACount, AValues, std::move(ACallback), OpTimeout(0));
}

void TDUR207Client::zur_do_calibration(uint8_t AUnitID, const TDUR207_calibration_parameters &AParams,
                                       TMBCBReadWrite ACallback)
{
    const std::vector<uint16_t> regs = DUR207RecordToRegisters(AParams);
    // Parameter ids 5 and 6 get the long calibration timeout; all others get the normal one.
    const uint32_t timeout = AParams.id == 5 || AParams.id == 6 ? kCalibrationLongTimeout : kCalibrationTimeout;
    // The whole parameter block is written, and only the single result register is read back in
    // the same transaction.
    ReadWriteRegisters(AUnitID, TDUR207_calibration_parameters::kResultAddr, 1, TDUR207_calibration_parameters::kAddr,
                       TDUR207_calibration_parameters::kRegCount, regs, std::move(ACallback), OpTimeout(timeout));
}
