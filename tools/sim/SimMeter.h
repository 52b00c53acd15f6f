#pragma once
// TSimMeter: the simulated DUR207 meter behind the Modbus slave. It keeps
// the register blocks, the measurement ring, the four profiles, energy,
// statistics and line statistics, and carries out the meter's commands
// (PIN, clear codes, restart, address change, factory access and set-up,
// calibration, firmware update, search, echo).
//
// Time: the owner feeds the monotonic milliseconds since the simulator
// started (AdvanceTo); the meter's clock is the start date-time plus that,
// plus any clock setting. Everything the meter measures is a function of
// the seed and that clock (TSimPhysics), so runs with equal seed, start and
// request timing give equal answers. Not thread-safe; lives on the
// simulator's thread.

#include "SimPhysics.h"
#include "SimProfiles.h"
#include "SimSlave.h"

#include "meter/DUR207Records.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

struct TSimMeterOptions
{
    uint8_t Unit = 1;
    uint32_t SerialNumber = 2070001;
    uint16_t Voltage = 230;      // 230 or 57
    uint16_t CurrentmA = 5000;   // 5000, 1000 or 25000
    uint32_t Pin = 0;
    uint32_t AccessCode = 20700;
    uint64_t Seed = 1;
    TSimWallMs Start = 0;        // meter clock at elapsed 0
    int RingSize = 8;
    int HistoryDays = 35;
    std::array<uint32_t, 4> Capacity{2000, 2976, 400, 120};
    uint16_t BaudIndex = 4;      // 115200 Bd
};

enum TSimLineCounter : uint8_t {
    slcFragment = 0,
    slcLength,
    slcCRC,
    slcUnsupported,
    slcParity,
    slcCharOverrun,
    slcBufferOverrun,
};

class TSimMeter : public TSimDevice
{
public:
    static constexpr int kTickMs = 320;
    static constexpr uint16_t kEchoAddr = 1792;
    static constexpr uint16_t kEchoCount = 125;

    explicit TSimMeter(const TSimMeterOptions &AOptions);
    ~TSimMeter() override;

    // Runs the meter's 320 ms cycles up to this moment.
    void AdvanceTo(int64_t AElapsedMs);
    int64_t Elapsed() const { return FElapsed; }
    TSimWallMs Now() const { return FWallAtStart + FElapsed + FClockOffset; }

    // TSimDevice
    uint8_t ReadRegisters(uint8_t AFunction, uint16_t AAddr, uint16_t ACount, std::vector<uint16_t> &AValues,
                          TSimSession &ASession) override;
    uint8_t WriteRegisters(uint16_t AAddr, const std::vector<uint16_t> &AValues, TSimSession &ASession,
                           bool ABroadcast) override;
    uint8_t ReadFileRecord(uint16_t AFile, uint16_t ARecord, uint16_t ALength, QByteArray &AData,
                           TSimSession &ASession) override;

    // Extra time the last request took inside the meter (calibration steps).
    int TakeProcessingDelay();
    // True while the meter is restarting and does not answer.
    bool IsBooting() const { return FBootingUntil >= 0 && FElapsed < FBootingUntil; }

    // Line statistics of real traffic.
    void CountAnswer(bool AException);
    void CountLineError(TSimLineCounter ACounter);

    uint8_t UnitId() const { return static_cast<uint8_t>(FConfigUser.modbus_address); }
    // Called with the new baud rate in Bd after the baud-rate index changed.
    std::function<void(int)> OnBaudChanged;

    // Current record images (for the card writer and for tests).
    const TDUR207_config_factory &ConfigFactory() const { return FConfigFactory; }
    const TDUR207_config_user &ConfigUser() const { return FConfigUser; }
    TDUR207_energy Energy() const;
    const TDUR207_statistics &Statistics() const { return FStats; }
    const TDUR207_statistics_dt &StatisticsDT() const { return FStatsDT; }
    const TDUR207_statistics_MB &StatisticsMB() const { return FStatsMB; }
    TDUR207_status Status() const;
    TDUR207_storage_info StorageInfo() const;
    const TDUR207_measurement_values &Measurement() const { return FLast; }
    const TSimProfile &Profile(int AFid) const { return *FProfiles[AFid - 1]; }
    const TDUR207_fw_update_info &FwUpdateInfo() const { return FFwInfo; }
    uint32_t Pin() const { return FPin; }

    static int BaudOfIndex(uint16_t AIndex);
    // The bootloader's image check: reflected CRC-32, polynomial 0xEDB88320,
    // preset 0xFFFFFFFF, no final inversion (what firmware packages carry).
    static uint32_t ImageCRC32(const uint8_t *AData, size_t ASize);

private:
    struct TBlock;
    void BuildBlocks();
    void Boot(bool AInitial);
    void GenerateHistory();
    void Tick();
    void Feed(TSimWallMs AT, const TSimInstant &AM, double AWeightSec, uint32_t ATicks, bool ALive);
    void CloseIntervals(TSimWallMs AT, uint32_t ATicks);
    void IntegrateEnergy(const TSimInstant &AM, double AWeightSec);
    void NoteEvent(TSimEventKind AKind, int APhase, TSimWallMs AT);
    void NoteExtremes(const TSimInstant &AM, TSimWallMs AT);
    TDUR207_measurement_values MakeMeasurement(const TSimInstant &AM, TSimWallMs AT, uint32_t ATicks) const;
    TSimInstant BenchSample(TSimWallMs AT) const;
    uint32_t TicksAt(int64_t AElapsed) const { return static_cast<uint32_t>(AElapsed - FBootElapsed); }
    void UpdatePhysicsSettings();

    uint8_t WriteFactory(const TDUR207_config_factory &ARec, TSimSession &ASession);
    uint8_t WriteUser(const TDUR207_config_user &ARec);
    uint8_t WriteRtc(const TDUR207_RTC &ARec);
    uint8_t ClearCode(uint16_t ACode);
    uint8_t Search(const std::vector<uint16_t> &AValues);
    uint8_t Calibrate(const TDUR207_calibration_parameters &AParams);
    uint8_t FwRecord(const TDUR207_fw_update_rec &ARec);
    uint8_t FwInfo(const TDUR207_fw_update_info &ARec);
    void Restart();
    void SyncSession(TSimSession &ASession) const;
    uint32_t TicksAtWall(TSimWallMs AT) const;

    TSimMeterOptions FOptions;
    TSimPhysics FPhysics;
    std::vector<TBlock> FBlocks;

    int64_t FElapsed = 0;
    TSimWallMs FWallAtStart = 0;
    int64_t FClockOffset = 0;
    int64_t FBootElapsed = 0;    // elapsed ms of the last (re)start; negative before the simulator start
    int64_t FNextTick = 0;       // elapsed ms of the next cycle
    int64_t FRestartAt = -1;     // pending restart, elapsed ms
    uint32_t FMeasures = 0;

    TDUR207_config_factory FConfigFactory{};
    TDUR207_config_user FConfigUser{};
    uint32_t FPin = 0;
    TDUR207_measurement_values FLast{};
    TSimInstant FLastInstant{};
    uint16_t FLastWarnings = 0;
    uint16_t FErrors = 0;

    std::vector<TDUR207_measurement_values> FRing;
    uint32_t FRingLast = 0;

    std::array<double, 6> FEnergyWh{}; // AP, AP_RP, AP_RN, AN, AN_RP, AN_RN
    double FRefPulses = 0.0;
    TDUR207_statistics FStats{};
    TDUR207_statistics_dt FStatsDT{};
    TDUR207_statistics_MB FStatsMB{};

    std::array<std::unique_ptr<TSimProfile>, 4> FProfiles;
    TSimAggregate FAggQuarter, FAggDay, FAggMonth;
    TSimWallMs FQuarterStart = 0, FDayStart = 0, FMonthStart = 0;
    TSimStreamWriter FStream;
    TSimWallMs FLastEventScan = 0;

    TDUR207_filerec_search_info FSearch{};
    std::array<uint16_t, kEchoCount> FEcho{};

    // Calibration: the simulated test bench applies the conditions of the
    // step it expects next while factory access is open.
    bool FBench = false;
    int FBenchStep = 0, FBenchPhase = 1;
    uint16_t FCalResult = 0;
    int FProcessingDelay = 0;

    // Firmware update: the bootloader's copy of the image.
    TDUR207_fw_update_info FFwInfo{};
    std::vector<uint8_t> FFwImage;
    bool FFwActivate = false;
    int64_t FFwDoneAt = -1; // elapsed ms when the new image reports its result
    uint16_t FFwResult = 0;
    int64_t FBootingUntil = -1; // no answers while the meter restarts
    uint32_t FGeneration = 1;
};
