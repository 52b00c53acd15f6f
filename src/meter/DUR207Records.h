/*
 * Describes each DUR207 register block and profile record as a packed byte image whose size and
 * field offsets are fixed by static_asserts, and moves those images to and from holding registers
 * or raw bytes. A block read as registers goes through DUR207RecordFromRegisters, and a write goes
 * back through DUR207RecordToRegisters. Profile records and card files go through
 * DUR207RecordFromBytes instead. Only the factory block is altered on the way, by
 * DUR207SwapFactoryChars. The inline helpers at the end decode text, energy, overload duration,
 * mstream bits and measurement ids, and map profile record numbers to Modbus file and record
 * numbers.
 */
#pragma once
// The DUR207 register blocks and profile records as packed little-endian
// images, and the conversions between a block of holding registers and its
// record image.
//
// A record image of n registers holds 2n bytes; register k supplies byte 2k
// (its low byte) and byte 2k + 1 (its high byte), so 16-bit fields equal
// their register and 32-bit fields span two registers, low half first.
// The one exception is the 16 character registers at the start of
// TDUR207_config_factory, kept in reading order (high byte first); the
// typed conversions below swap them in both directions.
//
// Records delivered as Modbus file records and the copies on the meter's
// card are byte images without any per-register arrangement: use
// DUR207RecordFromBytes for them.
//
// Blocks read as registers carry their address and register count as
// kAddr / kRegCount.

#include <QString>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

// Every conversion copies multi-byte fields with memcpy or plain byte placement and never reorders
// them. A big-endian build therefore stops here instead of silently producing swapped values.
static_assert(std::endian::native == std::endian::little, "record images are little-endian host layouts");

#pragma pack(push, 1)

// 28 registers at 2 bytes each give the 56 bytes asserted below. vendor_name and product_name fill
// the first 32 bytes, which are exactly the 16 character registers reordered by
// DUR207SwapFactoryChars.
struct TDUR207_config_factory
{
    static constexpr uint16_t kAddr = 0;
    static constexpr uint16_t kRegCount = 28;
    static constexpr uint16_t kCharRegCount = 16; // vendor_name + product_name, reading order
    // DUR207IsCompatible treats this as an inclusive upper bound on revision_proto.
    static constexpr uint32_t kMaxCompatibleProto = 1200603;

    char vendor_name[10];
    char product_name[22];
    uint32_t revision_fw;
    uint32_t revision_proto;
    uint32_t revision_hw;
    uint16_t product_spec;
    // Sits at offset 46, which is not a multiple of 4, so only the packing keeps it there. It
    // spans registers 23 and 24, with register 23 as the low half.
    uint32_t serial_number;
    uint16_t nominal_voltage_V;
    uint16_t nominal_current_mA;
    uint16_t didtEn;
};
// Adding, removing or reordering a field breaks one of these checks at compile time instead of
// shifting every later field on the wire.
static_assert(sizeof(TDUR207_config_factory) == 56);
static_assert(offsetof(TDUR207_config_factory, vendor_name) == 0);
static_assert(offsetof(TDUR207_config_factory, product_name) == 10);
static_assert(offsetof(TDUR207_config_factory, revision_fw) == 32);
static_assert(offsetof(TDUR207_config_factory, revision_proto) == 36);
static_assert(offsetof(TDUR207_config_factory, revision_hw) == 40);
static_assert(offsetof(TDUR207_config_factory, product_spec) == 44);
static_assert(offsetof(TDUR207_config_factory, serial_number) == 46);
static_assert(offsetof(TDUR207_config_factory, nominal_voltage_V) == 50);
static_assert(offsetof(TDUR207_config_factory, nominal_current_mA) == 52);
static_assert(offsetof(TDUR207_config_factory, didtEn) == 54);

// 33 registers, 66 bytes. No bytes are swapped here, so description keeps register byte order,
// unlike the factory character registers.
struct TDUR207_config_user
{
    static constexpr uint16_t kAddr = 256;
    static constexpr uint16_t kRegCount = 33;

    uint16_t modbus_address;
    uint16_t modbus_baudrate;
    uint16_t VTR;
    uint16_t CTR;
    uint16_t meter_constant;
    uint16_t mode_3p3w;
    uint16_t voltage_sag_Th;
    uint16_t voltage_loss_Th;
    uint16_t voltage_over_Th;
    uint16_t current_over_Th;
    uint16_t overload_duration;
    uint16_t THD_voltage_Th;
    uint16_t THD_current_Th;
    // Three words give 48 bits, which DUR207MStreamEnabled indexes by measurement id.
    uint16_t mstream_enabled[3];
    // Read through DUR207Description and written through DUR207SetUtf8Field. The writer zero-fills
    // the field and cuts the text at a UTF-8 character boundary, so all 32 bytes can be text with
    // no terminating zero.
    char description[32];
    uint16_t max_power_kW;
};
static_assert(sizeof(TDUR207_config_user) == 66);
static_assert(offsetof(TDUR207_config_user, modbus_address) == 0);
static_assert(offsetof(TDUR207_config_user, modbus_baudrate) == 2);
static_assert(offsetof(TDUR207_config_user, VTR) == 4);
static_assert(offsetof(TDUR207_config_user, CTR) == 6);
static_assert(offsetof(TDUR207_config_user, meter_constant) == 8);
static_assert(offsetof(TDUR207_config_user, mode_3p3w) == 10);
static_assert(offsetof(TDUR207_config_user, voltage_sag_Th) == 12);
static_assert(offsetof(TDUR207_config_user, voltage_loss_Th) == 14);
static_assert(offsetof(TDUR207_config_user, voltage_over_Th) == 16);
static_assert(offsetof(TDUR207_config_user, current_over_Th) == 18);
static_assert(offsetof(TDUR207_config_user, overload_duration) == 20);
static_assert(offsetof(TDUR207_config_user, THD_voltage_Th) == 22);
static_assert(offsetof(TDUR207_config_user, THD_current_Th) == 24);
static_assert(offsetof(TDUR207_config_user, mstream_enabled) == 26);
static_assert(offsetof(TDUR207_config_user, description) == 32);
static_assert(offsetof(TDUR207_config_user, max_power_kW) == 64);

// Six registers, one per field, in the order year to second.
struct TDUR207_RTC
{
    static constexpr uint16_t kAddr = 496;
    static constexpr uint16_t kRegCount = 6;

    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};
static_assert(sizeof(TDUR207_RTC) == 12);
static_assert(offsetof(TDUR207_RTC, year) == 0);
static_assert(offsetof(TDUR207_RTC, month) == 2);
static_assert(offsetof(TDUR207_RTC, day) == 4);
static_assert(offsetof(TDUR207_RTC, hour) == 6);
static_assert(offsetof(TDUR207_RTC, minute) == 8);
static_assert(offsetof(TDUR207_RTC, second) == 10);

// The 36 f32 quantities are numbered by their position (measurement id,
// MID 0..35); profile P1 and mstream_enabled use these ids.
struct TDUR207_measurement_values
{
    // 36 floats take 72 registers, and the four status and time fields take 6 more, giving the 78
    // registers and 156 bytes asserted below.
    static constexpr uint16_t kAddr = 512;
    static constexpr uint16_t kRegCount = 78;
    // DUR207MeasurementByMid reads the float at byte 4 × MID, so the field order below is the id
    // numbering. For example, MID 16 is at offset 64, which is UrmsA.
    static constexpr int kMidCount = 36;

    float PmeanT;
    float PmeanA;
    float PmeanB;
    float PmeanC;
    float QmeanT;
    float QmeanA;
    float QmeanB;
    float QmeanC;
    float SAmeanT;
    float SmeanA;
    float SmeanB;
    float SmeanC;
    float PFmeanT;
    float PFmeanA;
    float PFmeanB;
    float PFmeanC;
    float UrmsA;
    float UrmsB;
    float UrmsC;
    float IrmsA;
    float IrmsB;
    float IrmsC;
    float IrmsN;
    float THDUA;
    float THDUB;
    float THDUC;
    float THDIA;
    float THDIB;
    float THDIC;
    float PAngleA;
    float PAngleB;
    float PAngleC;
    float UAngleB;
    float UAngleC;
    float Freq;
    float Temp;
    // Starts at offset 144 = 36 × 4, directly after the last MID quantity, Temp.
    uint16_t status_warnings;
    uint16_t status_errors;
    uint32_t system_time_ms;
    uint32_t rtc_as_uint;
};
static_assert(sizeof(TDUR207_measurement_values) == 156);
static_assert(offsetof(TDUR207_measurement_values, PmeanT) == 0);
static_assert(offsetof(TDUR207_measurement_values, QmeanT) == 16);
static_assert(offsetof(TDUR207_measurement_values, SAmeanT) == 32);
static_assert(offsetof(TDUR207_measurement_values, PFmeanT) == 48);
static_assert(offsetof(TDUR207_measurement_values, UrmsA) == 64);
static_assert(offsetof(TDUR207_measurement_values, IrmsA) == 76);
static_assert(offsetof(TDUR207_measurement_values, IrmsN) == 88);
static_assert(offsetof(TDUR207_measurement_values, THDUA) == 92);
static_assert(offsetof(TDUR207_measurement_values, THDIA) == 104);
static_assert(offsetof(TDUR207_measurement_values, PAngleA) == 116);
static_assert(offsetof(TDUR207_measurement_values, UAngleB) == 128);
static_assert(offsetof(TDUR207_measurement_values, Freq) == 136);
static_assert(offsetof(TDUR207_measurement_values, Temp) == 140);
static_assert(offsetof(TDUR207_measurement_values, status_warnings) == 144);
static_assert(offsetof(TDUR207_measurement_values, status_errors) == 146);
static_assert(offsetof(TDUR207_measurement_values, system_time_ms) == 148);
static_assert(offsetof(TDUR207_measurement_values, rtc_as_uint) == 152);

// 13 registers, 26 bytes. Because of the packing, the 32-bit fields do not share one alignment:
// rtc_as_uint starts at byte 6 (registers 3 and 4), while ref_meter_counter starts at byte 22
// (registers 11 and 12).
struct TDUR207_status
{
    static constexpr uint16_t kAddr = 688;
    static constexpr uint16_t kRegCount = 13;

    uint32_t system_time_ms;
    uint16_t system_days;
    uint32_t rtc_as_uint;
    uint16_t status_info;
    uint16_t status_warnings;
    uint16_t status_errors;
    uint16_t mfile_last_index;
    uint16_t mfile_rec_count;
    uint16_t measures_count;
    uint32_t ref_meter_counter;
};
static_assert(sizeof(TDUR207_status) == 26);
static_assert(offsetof(TDUR207_status, system_time_ms) == 0);
static_assert(offsetof(TDUR207_status, system_days) == 4);
static_assert(offsetof(TDUR207_status, rtc_as_uint) == 6);
static_assert(offsetof(TDUR207_status, status_info) == 10);
static_assert(offsetof(TDUR207_status, status_warnings) == 12);
static_assert(offsetof(TDUR207_status, status_errors) == 14);
static_assert(offsetof(TDUR207_status, mfile_last_index) == 16);
static_assert(offsetof(TDUR207_status, mfile_rec_count) == 18);
static_assert(offsetof(TDUR207_status, measures_count) == 20);
static_assert(offsetof(TDUR207_status, ref_meter_counter) == 22);

// Each quantity: whole k-units (u32) and the remainder in units (0..999).
struct TDUR207_energy
{
    // Six quantities of 6 bytes each (a u32 whole part and a u16 remainder) make 36 bytes, or 18
    // registers. The same layout is embedded in TDUR207_filerec_aggregated at offset 14.
    static constexpr uint16_t kAddr = 744;
    static constexpr uint16_t kRegCount = 18;

    // Combine each whole/remainder pair with DUR207EnergyValue. For example, 12 and 345 give
    // 12.345.
    uint32_t AP_energy_kWh;
    uint16_t AP_energy_Wh;
    uint32_t AP_RP_energy_kVArh;
    uint16_t AP_RP_energy_VArh;
    uint32_t AP_RN_energy_kVArh;
    uint16_t AP_RN_energy_VArh;
    uint32_t AN_energy_kWh;
    uint16_t AN_energy_Wh;
    uint32_t AN_RP_energy_kVArh;
    uint16_t AN_RP_energy_VArh;
    uint32_t AN_RN_energy_kVArh;
    uint16_t AN_RN_energy_VArh;
};
static_assert(sizeof(TDUR207_energy) == 36);
static_assert(offsetof(TDUR207_energy, AP_energy_kWh) == 0);
static_assert(offsetof(TDUR207_energy, AP_energy_Wh) == 4);
static_assert(offsetof(TDUR207_energy, AP_RP_energy_kVArh) == 6);
static_assert(offsetof(TDUR207_energy, AP_RP_energy_VArh) == 10);
static_assert(offsetof(TDUR207_energy, AP_RN_energy_kVArh) == 12);
static_assert(offsetof(TDUR207_energy, AP_RN_energy_VArh) == 16);
static_assert(offsetof(TDUR207_energy, AN_energy_kWh) == 18);
static_assert(offsetof(TDUR207_energy, AN_energy_Wh) == 22);
static_assert(offsetof(TDUR207_energy, AN_RP_energy_kVArh) == 24);
static_assert(offsetof(TDUR207_energy, AN_RP_energy_VArh) == 28);
static_assert(offsetof(TDUR207_energy, AN_RN_energy_kVArh) == 30);
static_assert(offsetof(TDUR207_energy, AN_RN_energy_VArh) == 34);

struct TDUR207_statistics
{
    // 16 u16 counters plus 11 floats make 32 + 44 = 76 bytes, or 38 registers.
    static constexpr uint16_t kAddr = 768;
    static constexpr uint16_t kRegCount = 38;

    uint16_t restart_count;
    uint16_t energy_clear_count;
    uint16_t ThU_sag_count_A;
    uint16_t ThU_sag_count_B;
    uint16_t ThU_sag_count_C;
    uint16_t ThU_loss_count_A;
    uint16_t ThU_loss_count_B;
    uint16_t ThU_loss_count_C;
    uint16_t ThU_over_count_A;
    uint16_t ThU_over_count_B;
    uint16_t ThU_over_count_C;
    uint16_t ThI_over_count_A;
    uint16_t ThI_over_count_B;
    uint16_t ThI_over_count_C;
    uint16_t ThU_THD_count;
    uint16_t ThI_THD_count;
    float max_IrmsA;
    float max_IrmsB;
    float max_IrmsC;
    float max_UrmsA;
    float max_UrmsB;
    float max_UrmsC;
    float max_Temp;
    float min_Temp;
    float max_avg_IrmsA;
    float max_avg_IrmsB;
    float max_avg_IrmsC;
};
static_assert(sizeof(TDUR207_statistics) == 76);
static_assert(offsetof(TDUR207_statistics, restart_count) == 0);
static_assert(offsetof(TDUR207_statistics, energy_clear_count) == 2);
static_assert(offsetof(TDUR207_statistics, ThU_sag_count_A) == 4);
static_assert(offsetof(TDUR207_statistics, ThU_loss_count_A) == 10);
static_assert(offsetof(TDUR207_statistics, ThU_over_count_A) == 16);
static_assert(offsetof(TDUR207_statistics, ThI_over_count_A) == 22);
static_assert(offsetof(TDUR207_statistics, ThU_THD_count) == 28);
static_assert(offsetof(TDUR207_statistics, ThI_THD_count) == 30);
static_assert(offsetof(TDUR207_statistics, max_IrmsA) == 32);
static_assert(offsetof(TDUR207_statistics, max_UrmsA) == 44);
static_assert(offsetof(TDUR207_statistics, max_Temp) == 56);
static_assert(offsetof(TDUR207_statistics, min_Temp) == 60);
static_assert(offsetof(TDUR207_statistics, max_avg_IrmsA) == 64);
static_assert(offsetof(TDUR207_statistics, max_avg_IrmsC) == 72);

// Packed date-time of the last occurrence of each statistics item, 0 = never.
struct TDUR207_statistics_dt
{
    // 27 u32 values make 108 bytes, or 54 registers. They follow the same item order as
    // TDUR207_statistics: its 16 counters and then its 11 float extremes.
    static constexpr uint16_t kAddr = 864;
    static constexpr uint16_t kRegCount = 54;

    uint32_t dt_last_restart;
    uint32_t dt_last_energy_clear;
    uint32_t dt_last_sag_A;
    uint32_t dt_last_sag_B;
    uint32_t dt_last_sag_C;
    uint32_t dt_last_loss_A;
    uint32_t dt_last_loss_B;
    uint32_t dt_last_loss_C;
    uint32_t dt_last_over_VA;
    uint32_t dt_last_over_VB;
    uint32_t dt_last_over_VC;
    uint32_t dt_last_over_IA;
    uint32_t dt_last_over_IB;
    uint32_t dt_last_over_IC;
    uint32_t dt_last_over_THDU;
    uint32_t dt_last_over_THDI;
    uint32_t dt_last_max_IrmsA;
    uint32_t dt_last_max_IrmsB;
    uint32_t dt_last_max_IrmsC;
    uint32_t dt_last_max_UrmsA;
    uint32_t dt_last_max_UrmsB;
    uint32_t dt_last_max_UrmsC;
    uint32_t dt_last_max_Temp;
    uint32_t dt_last_min_Temp;
    uint32_t dt_last_max_avg_IrmsA;
    uint32_t dt_last_max_avg_IrmsB;
    uint32_t dt_last_max_avg_IrmsC;
};
static_assert(sizeof(TDUR207_statistics_dt) == 108);
static_assert(offsetof(TDUR207_statistics_dt, dt_last_restart) == 0);
static_assert(offsetof(TDUR207_statistics_dt, dt_last_over_THDI) == 60);
static_assert(offsetof(TDUR207_statistics_dt, dt_last_max_IrmsA) == 64);
static_assert(offsetof(TDUR207_statistics_dt, dt_last_min_Temp) == 92);
static_assert(offsetof(TDUR207_statistics_dt, dt_last_max_avg_IrmsC) == 104);

struct TDUR207_statistics_MB
{
    // Nine u16 counters, one register each.
    static constexpr uint16_t kAddr = 1008;
    static constexpr uint16_t kRegCount = 9;

    uint16_t tx_packets_count;
    uint16_t err_count_packet_fragment;
    uint16_t err_count_packet_length;
    uint16_t err_count_packet_crc;
    uint16_t err_count_packet_unsupported;
    uint16_t err_count_result;
    uint16_t rx_char_fe_pe_cnt;
    uint16_t rx_char_overrun_cnt;
    uint16_t rx_buff_overrun_cnt;
};
static_assert(sizeof(TDUR207_statistics_MB) == 18);
static_assert(offsetof(TDUR207_statistics_MB, tx_packets_count) == 0);
static_assert(offsetof(TDUR207_statistics_MB, err_count_result) == 10);
static_assert(offsetof(TDUR207_statistics_MB, rx_buff_overrun_cnt) == 16);

// Per phase L1..L3: [0..30] harmonics 2..32, [31] THD; hundredths of a
// percent of the fundamental.
struct TDUR207_DFT_HR_PHASES
{
    // 3 phases × 32 values is 96 u16 entries, which equals 96 registers or 192 bytes.
    static constexpr int kPhaseCount = 3;
    static constexpr int kValueCount = 32;
    // Harmonic h is stored at index h − 2, so the 3rd harmonic is at index 1 and the 32nd at index
    // 30. A raw value of 1234 means 12.34 %.
    static constexpr int kTHDIndex = 31;

    uint16_t phase[kPhaseCount][kValueCount];
};
static_assert(sizeof(TDUR207_DFT_HR_PHASES) == 192);
static_assert(offsetof(TDUR207_DFT_HR_PHASES, phase) == 0);

struct TDUR207_DFT_HR_I
{
    // 1536 + 96 = 1632, so this block ends exactly where TDUR207_DFT_HR_U begins.
    static constexpr uint16_t kAddr = 1536;
    static constexpr uint16_t kRegCount = 96;

    TDUR207_DFT_HR_PHASES HR;
};
static_assert(sizeof(TDUR207_DFT_HR_I) == 192);
static_assert(offsetof(TDUR207_DFT_HR_I, HR) == 0);

// Fundamental (50 Hz) current and voltage of one phase.
struct TDUR207_DFT_FUND
{
    float I;
    float U;
};
static_assert(sizeof(TDUR207_DFT_FUND) == 8);
static_assert(offsetof(TDUR207_DFT_FUND, I) == 0);
static_assert(offsetof(TDUR207_DFT_FUND, U) == 4);

struct TDUR207_DFT_HR_U
{
    static constexpr uint16_t kAddr = 1632;
    // 96 registers of harmonics plus 3 phases × 2 floats × 2 registers gives 108. FUND[k] starts
    // at byte 192 + 8k.
    static constexpr uint16_t kRegCount = 108;

    TDUR207_DFT_HR_PHASES HR;
    TDUR207_DFT_FUND FUND[3];
};
static_assert(sizeof(TDUR207_DFT_HR_U) == 216);
static_assert(offsetof(TDUR207_DFT_HR_U, HR) == 0);
static_assert(offsetof(TDUR207_DFT_HR_U, FUND) == 192);

struct TDUR207_fw_update_info
{
    // Six registers: two u16 values followed by two u32 values, each u32 low half first.
    static constexpr uint16_t kAddr = 0xF300;
    static constexpr uint16_t kRegCount = 6;

    uint16_t bldr_ver;
    uint16_t status;
    uint32_t size;
    uint32_t crc;
};
static_assert(sizeof(TDUR207_fw_update_info) == 12);
static_assert(offsetof(TDUR207_fw_update_info, bldr_ver) == 0);
static_assert(offsetof(TDUR207_fw_update_info, status) == 2);
static_assert(offsetof(TDUR207_fw_update_info, size) == 4);
static_assert(offsetof(TDUR207_fw_update_info, crc) == 8);

// One 128-byte block of a firmware image; written only.
struct TDUR207_fw_update_rec
{
    static constexpr uint16_t kAddr = 0xF310;
    // Three u16 header registers plus 128 bytes of buf (64 registers) give 67 registers, or 134
    // bytes. Like every other field, buf fills each register low byte first.
    static constexpr uint16_t kRegCount = 67;
    static constexpr uint16_t kBlockSize = 128;
    // A value for the access field.
    static constexpr uint16_t kAccessVerify = 1;

    uint16_t size;
    uint16_t index;
    uint16_t access;
    uint8_t buf[kBlockSize];
};
static_assert(sizeof(TDUR207_fw_update_rec) == 134);
static_assert(offsetof(TDUR207_fw_update_rec, size) == 0);
static_assert(offsetof(TDUR207_fw_update_rec, index) == 2);
static_assert(offsetof(TDUR207_fw_update_rec, access) == 4);
static_assert(offsetof(TDUR207_fw_update_rec, buf) == 6);

// Written at 0xF200; the one-register answer is read at 0xF210.
struct TDUR207_calibration_parameters
{
    static constexpr uint16_t kAddr = 0xF200;
    // Six registers. ref_value is an f32 in registers 2 and 3, and ref_const is a u32 in registers
    // 4 and 5.
    static constexpr uint16_t kRegCount = 6;
    static constexpr uint16_t kResultAddr = 0xF210;

    uint16_t id;
    uint16_t phase;
    float ref_value;
    uint32_t ref_const;
};
static_assert(sizeof(TDUR207_calibration_parameters) == 12);
static_assert(offsetof(TDUR207_calibration_parameters, id) == 0);
static_assert(offsetof(TDUR207_calibration_parameters, phase) == 2);
static_assert(offsetof(TDUR207_calibration_parameters, ref_value) == 4);
static_assert(offsetof(TDUR207_calibration_parameters, ref_const) == 8);

// ---- Profiles and storage ----

// Profile ids; 7 addresses the measurement history ring in file numbers.
enum : uint16_t {
    kDUR207FidP1 = 1,
    kDUR207FidP2 = 2,
    kDUR207FidP3 = 3,
    kDUR207FidP4 = 4,
    kDUR207FidMFile = 7,
};

// One profile file of the storage description.
struct TDUR207_file_info
{
    // Compare against last_index before using it as a record number.
    static constexpr uint32_t kNoRecord = 0xFFFFFFFFu; // last_index of an empty file

    // 34 bytes per entry, or 17 registers. Several u32 fields sit at offsets such as 6 and 10 that
    // only the packing allows.
    uint16_t fid;
    uint16_t version;
    uint16_t rec_size;
    uint32_t rec_count;
    uint32_t last_index;
    uint32_t dt_first;
    uint32_t dt_last;
    uint32_t dt_rec_0;
    uint32_t dt_rec_n1;
    uint8_t fs_status;
    uint8_t sr_status;
    uint16_t index_status;
};
static_assert(sizeof(TDUR207_file_info) == 34);
static_assert(offsetof(TDUR207_file_info, fid) == 0);
static_assert(offsetof(TDUR207_file_info, version) == 2);
static_assert(offsetof(TDUR207_file_info, rec_size) == 4);
static_assert(offsetof(TDUR207_file_info, rec_count) == 6);
static_assert(offsetof(TDUR207_file_info, last_index) == 10);
static_assert(offsetof(TDUR207_file_info, dt_first) == 14);
static_assert(offsetof(TDUR207_file_info, dt_last) == 18);
static_assert(offsetof(TDUR207_file_info, dt_rec_0) == 22);
static_assert(offsetof(TDUR207_file_info, dt_rec_n1) == 26);
static_assert(offsetof(TDUR207_file_info, fs_status) == 30);
static_assert(offsetof(TDUR207_file_info, sr_status) == 31);
static_assert(offsetof(TDUR207_file_info, index_status) == 32);

struct TDUR207_storage_info
{
    static constexpr uint16_t kAddr = 1024;
    // A 12-byte header plus 4 × 34 bytes of file entries gives 148 bytes, or 74 registers.
    static constexpr uint16_t kRegCount = 74;
    static constexpr int kFileCount = 4;

    uint16_t storage_status; // 0 ready, 1 not ready, 2 ejected
    uint32_t storage_size_kB;
    uint32_t storage_free_kB;
    uint16_t files_count;
    // Entry k describes fid k + 1, so files[0] is P1 and files[3] is P4. The file-number fid
    // kDUR207FidMFile has no entry here.
    TDUR207_file_info files[kFileCount]; // entry k is fid k + 1
};
static_assert(sizeof(TDUR207_storage_info) == 148);
static_assert(offsetof(TDUR207_storage_info, storage_status) == 0);
static_assert(offsetof(TDUR207_storage_info, storage_size_kB) == 2);
static_assert(offsetof(TDUR207_storage_info, storage_free_kB) == 6);
static_assert(offsetof(TDUR207_storage_info, files_count) == 10);
static_assert(offsetof(TDUR207_storage_info, files) == 12);

// Search by date: the first 3 registers (fid, search_dt) are written, all
// 10 read back.
struct TDUR207_filerec_search_info
{
    static constexpr uint16_t kAddr = 1152;
    static constexpr uint16_t kRegCount = 10;
    // fid takes one register and search_dt takes two. The first three entries of
    // DUR207RecordToRegisters for this record therefore hold exactly the values to write.
    static constexpr uint16_t kWriteRegCount = 3;

    uint16_t fid;
    uint32_t search_dt;
    uint16_t result_code;
    uint32_t result_index;
    uint32_t result_dt;
    uint16_t result_file_no;
    uint16_t result_rec_no;
};
static_assert(sizeof(TDUR207_filerec_search_info) == 20);
static_assert(offsetof(TDUR207_filerec_search_info, fid) == 0);
static_assert(offsetof(TDUR207_filerec_search_info, search_dt) == 2);
static_assert(offsetof(TDUR207_filerec_search_info, result_code) == 6);
static_assert(offsetof(TDUR207_filerec_search_info, result_index) == 8);
static_assert(offsetof(TDUR207_filerec_search_info, result_dt) == 12);
static_assert(offsetof(TDUR207_filerec_search_info, result_file_no) == 16);
static_assert(offsetof(TDUR207_filerec_search_info, result_rec_no) == 18);

struct TDUR207_filerec_header
{
    // Every profile record starts with these 6 bytes.
    uint16_t status;   // storage result code of the meter's read, 0 = OK
    uint32_t datetime; // packed
};
static_assert(sizeof(TDUR207_filerec_header) == 6);
static_assert(offsetof(TDUR207_filerec_header, status) == 0);
static_assert(offsetof(TDUR207_filerec_header, datetime) == 2);

// value is f32 for ids 0..35 (MID), u32 for 36 (events) and 37 (ticks);
// read it through the helpers below.
struct TDUR207_mstream_item
{
    // Ids 36 and 37 are u32 values, read with DUR207ItemU32. Ids 0 to 35 are floats, read with
    // DUR207ItemF32.
    static constexpr uint8_t kIdEvents = 36;
    static constexpr uint8_t kIdTicks = 37;

    uint8_t id;
    // The value is kept as a byte array so that items pack at a 5-byte stride. With items starting
    // at byte 7, item k's value begins at 8 + 5k, which is never 4-aligned for a float field, so
    // it must be read by memcpy.
    uint8_t value[4];
};
static_assert(sizeof(TDUR207_mstream_item) == 5);
static_assert(offsetof(TDUR207_mstream_item, id) == 0);
static_assert(offsetof(TDUR207_mstream_item, value) == 1);

struct TDUR207_filerec_mstream
{
    // A 6-byte header, a 1-byte count and 47 items of 5 bytes each make 242 bytes, which 121
    // registers hold.
    static constexpr uint16_t kRegCount = 121;
    static constexpr int kItemCount = 47;

    TDUR207_filerec_header header;
    uint8_t count;
    TDUR207_mstream_item items[kItemCount];
};
static_assert(sizeof(TDUR207_filerec_mstream) == 242);
static_assert(offsetof(TDUR207_filerec_mstream, header) == 0);
static_assert(offsetof(TDUR207_filerec_mstream, count) == 6);
static_assert(offsetof(TDUR207_filerec_mstream, items) == 7);

struct TDUR207_metering_agg_msr
{
    // The same 32-byte group appears three times in TDUR207_filerec_aggregated, at offsets 58
    // (avg), 90 (max) and 122 (min).
    float PmeanT;
    float QmeanT;
    float SAmeanT;
    float Urms;
    float Irms;
    float THDU;
    float THDI;
    float Temp;
};
static_assert(sizeof(TDUR207_metering_agg_msr) == 32);
static_assert(offsetof(TDUR207_metering_agg_msr, PmeanT) == 0);
static_assert(offsetof(TDUR207_metering_agg_msr, QmeanT) == 4);
static_assert(offsetof(TDUR207_metering_agg_msr, SAmeanT) == 8);
static_assert(offsetof(TDUR207_metering_agg_msr, Urms) == 12);
static_assert(offsetof(TDUR207_metering_agg_msr, Irms) == 16);
static_assert(offsetof(TDUR207_metering_agg_msr, THDU) == 20);
static_assert(offsetof(TDUR207_metering_agg_msr, THDI) == 24);
static_assert(offsetof(TDUR207_metering_agg_msr, Temp) == 28);

struct TDUR207_metering_agg_cnt
{
    // A u32 followed by six u16 counters makes 16 bytes.
    uint32_t seconds;
    uint16_t voltage_sag;
    uint16_t phase_loss;
    uint16_t overvoltage;
    uint16_t overloadc;
    uint16_t THDU;
    uint16_t THDI;
};
static_assert(sizeof(TDUR207_metering_agg_cnt) == 16);
static_assert(offsetof(TDUR207_metering_agg_cnt, seconds) == 0);
static_assert(offsetof(TDUR207_metering_agg_cnt, voltage_sag) == 4);
static_assert(offsetof(TDUR207_metering_agg_cnt, phase_loss) == 6);
static_assert(offsetof(TDUR207_metering_agg_cnt, overvoltage) == 8);
static_assert(offsetof(TDUR207_metering_agg_cnt, overloadc) == 10);
static_assert(offsetof(TDUR207_metering_agg_cnt, THDU) == 12);
static_assert(offsetof(TDUR207_metering_agg_cnt, THDI) == 14);

struct TDUR207_filerec_aggregated
{
    // The 6-byte header, 8 bytes of time and status, 36 bytes of energy, two floats, 3 × 32 bytes
    // of measurements and 16 bytes of counters make 170 bytes, or 85 registers.
    static constexpr uint16_t kRegCount = 85;

    TDUR207_filerec_header header;
    uint32_t system_time_ms;
    uint16_t status_warnings;
    uint16_t status_errors;
    TDUR207_energy energy;
    float max_APP15m;
    float max_APN15m;
    TDUR207_metering_agg_msr avg;
    TDUR207_metering_agg_msr max;
    TDUR207_metering_agg_msr min;
    TDUR207_metering_agg_cnt cnt;
};
static_assert(sizeof(TDUR207_filerec_aggregated) == 170);
static_assert(offsetof(TDUR207_filerec_aggregated, header) == 0);
static_assert(offsetof(TDUR207_filerec_aggregated, system_time_ms) == 6);
static_assert(offsetof(TDUR207_filerec_aggregated, status_warnings) == 10);
static_assert(offsetof(TDUR207_filerec_aggregated, status_errors) == 12);
static_assert(offsetof(TDUR207_filerec_aggregated, energy) == 14);
static_assert(offsetof(TDUR207_filerec_aggregated, max_APP15m) == 50);
static_assert(offsetof(TDUR207_filerec_aggregated, max_APN15m) == 54);
static_assert(offsetof(TDUR207_filerec_aggregated, avg) == 58);
static_assert(offsetof(TDUR207_filerec_aggregated, max) == 90);
static_assert(offsetof(TDUR207_filerec_aggregated, min) == 122);
static_assert(offsetof(TDUR207_filerec_aggregated, cnt) == 154);

#pragma pack(pop)

// ---- Conversions ----

// Every record is a trivially copyable image; zero-initialising one
// (T{}) gives the all-zero record of a failed read.
template <class T>
concept DUR207Record = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;

// Registers -> bytes, register k giving byte 2k (low) and 2k + 1 (high).
// Copies at most ASize bytes; a short register block leaves the rest zero.
inline void DUR207RegistersToImage(std::span<const uint16_t> ARegs, void *AImage, std::size_t ASize)
{
    // Clearing the whole image first is what makes a short register block leave the tail zero.
    auto *dst = static_cast<uint8_t *>(AImage);
    std::memset(dst, 0, ASize);
    // The loop stops at whichever ends first, the registers or the image. With ASize 5 and 3
    // registers, bytes 0 to 4 are written and the high byte of register 2 is dropped.
    for (std::size_t k = 0; k < ARegs.size() && 2 * k < ASize; ++k) {
        dst[2 * k] = static_cast<uint8_t>(ARegs[k] & 0xFF);
        if (2 * k + 1 < ASize)
            dst[2 * k + 1] = static_cast<uint8_t>(ARegs[k] >> 8);
    }
}

// Bytes -> registers, (ASize + 1) / 2 registers; an odd last byte is the
// low byte of the last register.
inline std::vector<uint16_t> DUR207ImageToRegisters(const void *AImage, std::size_t ASize)
{
    // A zero-filled vector is required because bytes are OR-ed in. For example, bytes {0x34, 0x12,
    // 0x78} become registers {0x1234, 0x0078}.
    const auto *src = static_cast<const uint8_t *>(AImage);
    std::vector<uint16_t> regs((ASize + 1) / 2, 0);
    for (std::size_t i = 0; i < ASize; ++i)
        regs[i / 2] |= static_cast<uint16_t>(src[i]) << ((i % 2) * 8);
    return regs;
}

// The character registers of the factory block are in reading order:
// swapping the two bytes of each turns the register image into it and back.
inline void DUR207SwapFactoryChars(TDUR207_config_factory &ARec)
{
    // Only the first 32 bytes are touched, which are vendor_name and product_name. Swapping is its
    // own inverse, which is why both the reading and the writing path call it.
    auto *p = reinterpret_cast<uint8_t *>(&ARec);
    for (int k = 0; k < TDUR207_config_factory::kCharRegCount; ++k)
        std::swap(p[2 * k], p[2 * k + 1]);
}

// Record from the registers of its block (as a function-3 read returns
// them). Missing registers read as zero, surplus ones are ignored.
template <DUR207Record T>
T DUR207RecordFromRegisters(std::span<const uint16_t> ARegs)
{
    // Value-initialising gives the all-zero record, so any bytes the registers do not reach stay
    // zero.
    T rec{};
    DUR207RegistersToImage(ARegs, &rec, sizeof(T));
    // The swap runs after filling, turning the high-byte-first character registers into reading
    // order. Every other record type is left byte for byte.
    if constexpr (std::is_same_v<T, TDUR207_config_factory>)
        DUR207SwapFactoryChars(rec);
    return rec;
}

// The registers that hold a record (as a function-16 write sends them).
template <DUR207Record T>
std::vector<uint16_t> DUR207RecordToRegisters(const T &ARec)
{
    // The swap works on a local copy, so the caller's record keeps its reading-order characters.
    T copy = ARec;
    if constexpr (std::is_same_v<T, TDUR207_config_factory>)
        DUR207SwapFactoryChars(copy);
    return DUR207ImageToRegisters(&copy, sizeof(T));
}

// Record from a byte image (file records, card files): byte for byte.
// A short image leaves the rest zero.
template <DUR207Record T>
T DUR207RecordFromBytes(std::span<const uint8_t> ABytes)
{
    T rec{};
    // Copying the smaller of the two lengths prevents reading past a short span or writing past
    // the record. Surplus bytes are ignored.
    std::memcpy(&rec, ABytes.data(), std::min(ABytes.size(), sizeof(T)));
    return rec;
}

template <DUR207Record T>
std::span<const uint8_t> DUR207RecordBytes(const T &ARec)
{
    // This is a view of the caller's record itself, valid only while that record lives, and no
    // factory character swap is applied. It is the inverse of DUR207RecordFromBytes.
    return {reinterpret_cast<const uint8_t *>(&ARec), sizeof(T)};
}

// ---- Field helpers ----

// vendor_name / product_name: ISO 8859-1 up to the first zero byte.
QString DUR207Latin1Field(const char *AField, std::size_t ASize);
// description: UTF-8 up to the first zero byte.
QString DUR207Utf8Field(const char *AField, std::size_t ASize);
// description written back: UTF-8, cut at a character boundary so that it
// fits, zero-filled.
void DUR207SetUtf8Field(char *AField, std::size_t ASize, const QString &AText);

inline QString DUR207VendorName(const TDUR207_config_factory &ARec)
{
    // The array size bounds the scan. A name with no zero byte yields all 10 bytes, because
    // ZeroTerminatedLength then returns the full size.
    return DUR207Latin1Field(ARec.vendor_name, sizeof(ARec.vendor_name));
}
inline QString DUR207ProductName(const TDUR207_config_factory &ARec)
{
    return DUR207Latin1Field(ARec.product_name, sizeof(ARec.product_name));
}
inline QString DUR207Description(const TDUR207_config_user &ARec)
{
    return DUR207Utf8Field(ARec.description, sizeof(ARec.description));
}

// A zero record (failed read) counts as compatible.
constexpr bool DUR207IsCompatible(const TDUR207_config_factory &ARec)
{
    // The comparison is inclusive, so a revision_proto equal to kMaxCompatibleProto passes.
    return ARec.revision_proto <= TDUR207_config_factory::kMaxCompatibleProto;
}

// whole k-units + remainder / 1000.
constexpr double DUR207EnergyValue(uint32_t AWhole, uint16_t ARemainder)
{
    // For example, 12 whole units and a remainder of 345 give 12.345.
    return static_cast<double>(AWhole) + static_cast<double>(ARemainder) / 1000.0;
}

// Minimum overload duration in seconds: (value + 1) x 0.32 s.
constexpr double DUR207OverloadDurationSec(uint16_t AValue)
{
    // For example, 0 gives 0.32 s and 9 gives 3.2 s.
    return (static_cast<double>(AValue) + 1.0) * 0.32;
}

// mstream_enabled: bit (MID mod 16) of word (MID div 16).
constexpr bool DUR207MStreamEnabled(const TDUR207_config_user &ARec, int AMid)
{
    // Ids outside 0 to 47, which is 3 words × 16 bits, return false. For example, MID 20 tests bit
    // 4 of word 1.
    return AMid >= 0 && AMid < 48 && ((ARec.mstream_enabled[AMid / 16] >> (AMid % 16)) & 1u) != 0;
}

// The f32 quantity with measurement id AMid (0..35) of a measurement.
inline float DUR207MeasurementByMid(const TDUR207_measurement_values &ARec, int AMid)
{
    // An id outside 0 to 35 returns 0.0f, which looks the same as a measured zero.
    if (AMid < 0 || AMid >= TDUR207_measurement_values::kMidCount)
        return 0.0f;
    float v;
    // This relies on fields 0 to 35 being consecutive floats from offset 0, as the asserted
    // offsets show (Temp at 140 = 4 × 35). memcpy reads the value without type-punning through a
    // pointer.
    std::memcpy(&v, reinterpret_cast<const uint8_t *>(&ARec) + 4 * AMid, sizeof v);
    return v;
}

// Reinterprets the 4 value bytes as a little-endian u32. Use it for kIdEvents and kIdTicks.
inline uint32_t DUR207ItemU32(const TDUR207_mstream_item &AItem)
{
    uint32_t v;
    std::memcpy(&v, AItem.value, sizeof v);
    return v;
}
// Reinterprets the same 4 bytes as an f32. Use it for measurement ids 0 to 35.
inline float DUR207ItemF32(const TDUR207_mstream_item &AItem)
{
    float v;
    std::memcpy(&v, AItem.value, sizeof v);
    return v;
}

// Profile record number n <-> Modbus file number and record number:
// file = (n div 10000) OR (fid shl 13), record = n mod 10000.
constexpr uint32_t kDUR207RecordsPerFile = 10000;
// For example, fid 2 and record 123456 give 12 | (2 << 13) = 16396. The 0x1FFF mask keeps the
// quotient to 13 bits, so quotients above 8191 wrap.
constexpr uint16_t DUR207FileNo(uint16_t AFid, uint32_t ARecNo)
{
    return static_cast<uint16_t>(((ARecNo / kDUR207RecordsPerFile) & 0x1FFF) | (static_cast<uint32_t>(AFid) << 13));
}
constexpr uint16_t DUR207FileRecNo(uint32_t ARecNo)
{
    // For example, 123456 gives record 3456 within file 16396.
    return static_cast<uint16_t>(ARecNo % kDUR207RecordsPerFile);
}
constexpr uint32_t DUR207RecNoFromFile(uint16_t AFileNo, uint16_t AFileRecNo)
{
    // Masking with 0x1FFF discards the fid bits before multiplying. For example, file 16396 and
    // record 3456 give 12 × 10000 + 3456 = 123456, the inverse of the two functions above.
    return static_cast<uint32_t>(AFileNo & 0x1FFF) * kDUR207RecordsPerFile + AFileRecNo;
}
