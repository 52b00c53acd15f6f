#pragma once
// TDUR207Client: the DUR207 register map turned into operations on top of
// the Modbus master. Every operation enqueues one or two requests and
// returns at once. Reads deliver a typed record through one of the
// seventeen on_zur_* events; writes, clears and service operations hand the
// raw Modbus completion to the caller's callback.
//
// Threading: as TModBusClient. Operations are called on the owner thread;
// events and callbacks run where the client's completions run (the owner
// thread by default). A record delivered
// with an error is all zero. The only exceptions are the caller errors
// found when a request is queued (EDUR207Error "Invalid FID(%u)!" and the
// master's count limits); nothing is sent then.

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"
#include "modbus/ModbusClient.h"

#include <functional>
#include <span>

class EDUR207Error : public EModbusError
{
public:
    using EModbusError::EModbusError;
};

class TDUR207Client : public TModBusClient
{
    Q_OBJECT
public:
    // Register addresses of the commands (the blocks carry their own).
    static constexpr uint16_t kPinAddr = 240;
    static constexpr uint16_t kChangeUnitIdAddr = 244;
    static constexpr uint16_t kClearCodeAddr = 255;
    static constexpr uint16_t kEchoAddr = 1792;
    static constexpr uint16_t kFactoryAccessAddr = 0xFFFD;
    static constexpr uint16_t kRestartAddr = 0xFFFF;
    static constexpr uint16_t kRestartCode1 = 0x8920;
    static constexpr uint16_t kRestartCode2 = 0x5658;
    static constexpr uint16_t kMFileNo = 0xE000;

    static constexpr uint16_t kClearAll = 0xCFFF;
    static constexpr uint16_t kClearStatisticsMB = 0xC001;
    static constexpr uint16_t kClearStatistics = 0xC002;
    static constexpr uint16_t kClearEnergy = 0xC004;
    static constexpr uint16_t kClearFiles = 0xC000;

    static constexpr uint32_t kSearchTimeout = 10000;
    static constexpr uint32_t kClearTimeout = 10000;
    static constexpr uint32_t kCalibrationTimeout = 10000;
    static constexpr uint32_t kCalibrationLongTimeout = 60000; // steps 5 and 6

    template <class TRecord>
    using TReadEvent = std::function<void(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                          const TRecord &Adata)>;

    using Ton_zur_read_config_factory =
        std::function<void(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                           const TDUR207_config_factory &Adata, bool ACompatibleVersion)>;
    using Ton_zur_read_config_user = TReadEvent<TDUR207_config_user>;
    using Ton_zur_read_rtc = TReadEvent<TDUR207_RTC>;
    using Ton_zur_read_measurement_values = TReadEvent<TDUR207_measurement_values>;
    using Ton_zur_read_status = TReadEvent<TDUR207_status>;
    using Ton_zur_read_energy = TReadEvent<TDUR207_energy>;
    using Ton_zur_read_statistics = TReadEvent<TDUR207_statistics>;
    using Ton_zur_read_statistics_dt = TReadEvent<TDUR207_statistics_dt>;
    using Ton_zur_read_statistics_MB = TReadEvent<TDUR207_statistics_MB>;
    using Ton_zur_read_storage_info = TReadEvent<TDUR207_storage_info>;
    using Ton_zur_search_file_record =
        std::function<void(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                           const TDUR207_filerec_search_info &Adata, uint16_t Afid, uint32_t ARecNo)>;
    using Ton_zur_read_fw_update_info = TReadEvent<TDUR207_fw_update_info>;
    using Ton_zur_read_filerec_mstream = TReadEvent<TDUR207_filerec_mstream>;
    using Ton_zur_read_filerec_aggregated = TReadEvent<TDUR207_filerec_aggregated>;
    using Ton_zur_read_filerec_mfile = TReadEvent<TDUR207_measurement_values>;
    using Ton_zur_read_dft_hr_i = TReadEvent<TDUR207_DFT_HR_I>;
    using Ton_zur_read_dft_hr_u = TReadEvent<TDUR207_DFT_HR_U>;

    // Events; an unbound event is skipped. Filled through Bind (see
    // TModBusClient), raised where completions run.
    TClientEvent<Ton_zur_read_config_factory> on_zur_read_config_factory;
    TClientEvent<Ton_zur_read_config_user> on_zur_read_config_user;
    TClientEvent<Ton_zur_read_rtc> on_zur_read_rtc;
    TClientEvent<Ton_zur_read_measurement_values> on_zur_read_measurement_values;
    TClientEvent<Ton_zur_read_status> on_zur_read_status;
    TClientEvent<Ton_zur_read_energy> on_zur_read_energy;
    TClientEvent<Ton_zur_read_statistics> on_zur_read_statistics;
    TClientEvent<Ton_zur_read_statistics_dt> on_zur_read_statistics_dt;
    TClientEvent<Ton_zur_read_statistics_MB> on_zur_read_statistics_MB;
    TClientEvent<Ton_zur_read_storage_info> on_zur_read_storage_info;
    TClientEvent<Ton_zur_search_file_record> on_zur_search_file_record;
    TClientEvent<Ton_zur_read_fw_update_info> on_zur_read_fw_update_info;
    TClientEvent<Ton_zur_read_filerec_mstream> on_zur_read_filerec_mstream;
    TClientEvent<Ton_zur_read_filerec_aggregated> on_zur_read_filerec_aggregated;
    TClientEvent<Ton_zur_read_filerec_mfile> on_zur_read_filerec_mfile;
    TClientEvent<Ton_zur_read_dft_hr_i> on_zur_read_dft_hr_i;
    TClientEvent<Ton_zur_read_dft_hr_u> on_zur_read_dft_hr_u;

    explicit TDUR207Client(QObject *AParent = nullptr);
    explicit TDUR207Client(TMBCompletion ACompletion, QObject *AParent = nullptr);
    ~TDUR207Client() override;

    // When not 0, replaces every operation's own timeout (the default as
    // well as the longer search, clear and calibration timeouts).
    uint32_t OperationTimeout() const { return FOperationTimeout; }
    void SetOperationTimeout(uint32_t AValue) { FOperationTimeout = AValue; }

    // Reads (function 3 unless stated).
    void zur_read_config_factory(uint8_t AUnitID);
    void zur_read_config_user(uint8_t AUnitID);
    void zur_read_rtc(uint8_t AUnitID);
    void zur_read_measurement_values(uint8_t AUnitID);
    void zur_read_status(uint8_t AUnitID);
    void zur_read_energy(uint8_t AUnitID);
    void zur_read_statistics(uint8_t AUnitID);
    void zur_read_statistics_dt(uint8_t AUnitID);
    void zur_read_statistics_MB(uint8_t AUnitID);
    void zur_read_storage_info(uint8_t AUnitID);
    void zur_read_dft_hr_i(uint8_t AUnitID);
    void zur_read_dft_hr_u(uint8_t AUnitID);
    void zur_read_fw_update_info(uint8_t AUnitID);
    // Function 20. Afid 1..7 (it fills the top three bits of the file
    // number), else EDUR207Error "Invalid FID(%u)!".
    void zur_read_filerec_aggregated(uint8_t AUnitID, uint16_t Afid, uint32_t ARecNo);
    void zur_read_filerec_mstream(uint8_t AUnitID, uint32_t ARecNo);
    void zur_read_filerec_mfile(uint8_t AUnitID, uint16_t ARecNo);
    // Function 23: writes fid and the packed date-time at 1152, reads the
    // 10-register search block back.
    void zur_search_file_record(uint8_t AUnitID, uint16_t fid, TDateTime dt);

    // Writes (function 16 unless stated).
    void zur_write_config_factory(uint8_t AUnitID, const TDUR207_config_factory &value, TMBCBWriteMore ACallback);
    void zur_write_config_user(uint8_t AUnitID, const TDUR207_config_user &value, TMBCBWriteMore ACallback);
    void zur_write_rtc(uint8_t AUnitID, const TDUR207_RTC &value, TMBCBWriteMore ACallback);
    void zur_write_pin(uint8_t AUnitID, uint32_t Apin, TMBCBWriteMore ACallback);
    void zur_write_pin_new(uint8_t AUnitID, uint32_t Apin, uint32_t Apin_new, TMBCBWriteMore ACallback);
    // Broadcast (unit 0): completes without an answer; the meter with
    // ASerialNumber takes ANewUnitID.
    void zur_change_unit_id(uint8_t ANewUnitID, uint32_t ASerialNumber, TMBCBWriteMore ACallback);
    void zur_write_factory_access_code(uint8_t AUnitID, uint32_t Acode, TMBCBWriteMore ACallback);
    void zur_write_fw_update_info(uint8_t AUnitID, const TDUR207_fw_update_info &value, TMBCBWriteMore ACallback);
    void zur_write_fw_update_rec(uint8_t AUnitID, const TDUR207_fw_update_rec &value, TMBCBWriteMore ACallback);

    // Clear codes: function 6 to register 255.
    void zur_write_clear_code(uint8_t AUnitID, uint16_t Acode, TMBCBWriteOne ACallback);
    void zur_clear_all(uint8_t AUnitID, TMBCBWriteOne ACallback);
    void zur_clear_statistics_MB(uint8_t AUnitID, TMBCBWriteOne ACallback);
    void zur_clear_statistics(uint8_t AUnitID, TMBCBWriteOne ACallback);
    void zur_clear_energy(uint8_t AUnitID, TMBCBWriteOne ACallback);
    // fid 1..4, else EDUR207Error "Invalid FID(%u)!".
    void zur_clear_file(uint8_t AUnitID, uint16_t fid, TMBCBWriteOne ACallback);
    // Bit k of mask (k = 0..3) clears profile k + 1; higher bits are ignored.
    void zur_clear_files(uint8_t AUnitID, uint16_t mask, TMBCBWriteOne ACallback);

    // Two requests; ACallback runs once for each. The second completion
    // confirms the restart.
    void zur_restart(uint8_t AUnitID, TMBCBWriteOne ACallback);
    // Function 23: writes the first ACount values at 1792 and reads ACount back.
    void zur_test_echo(uint8_t AUnitID, std::span<const uint16_t> AValues, uint16_t ACount,
                       TMBCBReadWrite ACallback);
    void zur_do_calibration(uint8_t AUnitID, const TDUR207_calibration_parameters &AParams,
                            TMBCBReadWrite ACallback);

private:
    template <class TRecord, class TEvent>
    void ReadBlock(uint8_t AUnitID, TEvent TDUR207Client::*AEvent);
    template <class TRecord, class TEvent>
    void ReadFileRec(uint8_t AUnitID, uint16_t AFileNo, uint16_t ARecNo, TEvent TDUR207Client::*AEvent);
    template <class TRecord>
    void WriteBlock(uint8_t AUnitID, const TRecord &AValue, TMBCBWriteMore ACallback);
    void WriteU32s(uint8_t AUnitID, uint16_t AAddr, std::initializer_list<uint32_t> AValues,
                   TMBCBWriteMore ACallback);
    uint32_t OpTimeout(uint32_t AOwn) const { return FOperationTimeout ? FOperationTimeout : AOwn; }

    uint32_t FOperationTimeout = 0;
};
