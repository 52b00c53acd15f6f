/*
 * Builds compact JSON texts by hand so fields keep their insertion order. TJsonObject keeps (key,
 * ready JSON value) pairs and joins them only in Text. Nested records are added as the finished
 * text of their own object, and arrays are joined from finished item texts. Each RecordJson
 * overload adds one record's members in field order, mostly through CLI_JSON_FIELD, which uses the
 * member's own name as the key. AnswerJson wraps a data object in the answer envelope, and ToQJson
 * parses the finished text again for callers that want a QJsonObject.
 */
#include "meter/DUR207Json.h"

#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <cstring>

// One field under its own name.
#define CLI_JSON_FIELD(obj, rec, field) (obj).Add(QStringLiteral(#field), (rec).field)

// std::to_chars without a format or precision writes the shortest text that reads back to the same
// float, always with a decimal point whatever the locale. 64 bytes is more than any float text
// needs.
QString JsonFloat(float AValue)
{
    if (!std::isfinite(AValue))
        return QStringLiteral("null");
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, AValue);
    return QString::fromLatin1(buf, result.ptr - buf);
}

QString JsonString(const QString &AValue)
{
    QString out;
    out.reserve(AValue.size() + 2);
    out += u'"';
    for (const QChar c : AValue) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Items are joined verbatim, so each must already be valid JSON; an empty list gives "[]".
QString JsonArray(const QStringList &AItems)
{
    return u'[' + AItems.join(u',') + u']';
}

// Appends without checking for an existing key, so adding the same key twice writes it twice into
// the text.
TJsonObject &TJsonObject::Raw(const QString &AKey, const QString &AJson)
{
    FFields.append({AKey, AJson});
    return *this;
}

// Keys are escaped with JsonString and values are inserted as they were stored; an object with no
// fields gives "{}".
QString TJsonObject::Text() const
{
    QStringList parts;
    parts.reserve(FFields.size());
    for (const auto &[key, value] : FFields)
        parts << JsonString(key) + u':' + value;
    return u'{' + parts.join(u',') + u'}';
}

// Round-trips the text through a UTF-8 parse. If a Raw value was not valid JSON, the parse fails
// and the result is an empty object.
QJsonObject TJsonObject::ToQJson() const
{
    return QJsonDocument::fromJson(Text().toUtf8()).object();
}

namespace {

// Elements of a packed array are copied out one by one: references to
// them would be misaligned.
template <class T>
QString NumberArray(const void *AFirst, std::size_t ACount)
{
    // Every value becomes an item text: floating-point types through JsonFloat, so non-finite
    // values become null, and integers through QString::number.
    QStringList items;
    for (std::size_t i = 0; i < ACount; ++i) {
        T v;
        // Element i starts at byte i * sizeof(T), e.g. the third uint16_t at byte 4. Copying it
        // into a local avoids the misaligned read.
        std::memcpy(&v, static_cast<const uint8_t *>(AFirst) + i * sizeof(T), sizeof v);
        if constexpr (std::is_floating_point_v<T>)
            items << JsonFloat(v);
        else
            items << QString::number(v);
    }
    return JsonArray(items);
}

// Gives an array of kPhaseCount inner arrays, one per phase, each holding kValueCount uint16_t
// values.
QString PhasesJson(const TDUR207_DFT_HR_PHASES &APhases)
{
    QStringList phases;
    for (int p = 0; p < TDUR207_DFT_HR_PHASES::kPhaseCount; ++p)
        phases << NumberArray<uint16_t>(APhases.phase[p], TDUR207_DFT_HR_PHASES::kValueCount);
    return JsonArray(phases);
}

} // namespace

// Vendor and product names go out as strings decoded by the record helpers; the raw character
// fields are not emitted.
TJsonObject RecordJson(const TDUR207_config_factory &ARec)
{
    TJsonObject o;
    o.Add(QStringLiteral("vendor_name"), DUR207VendorName(ARec));
    o.Add(QStringLiteral("product_name"), DUR207ProductName(ARec));
    CLI_JSON_FIELD(o, ARec, revision_fw);
    CLI_JSON_FIELD(o, ARec, revision_proto);
    CLI_JSON_FIELD(o, ARec, revision_hw);
    CLI_JSON_FIELD(o, ARec, product_spec);
    CLI_JSON_FIELD(o, ARec, serial_number);
    CLI_JSON_FIELD(o, ARec, nominal_voltage_V);
    CLI_JSON_FIELD(o, ARec, nominal_current_mA);
    CLI_JSON_FIELD(o, ARec, didtEn);
    return o;
}

// mstream_enabled is a fixed array, so it is inserted through Raw as a three-element array. Add
// takes its value by value, so each packed member is copied before it is converted.
TJsonObject RecordJson(const TDUR207_config_user &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, modbus_address);
    CLI_JSON_FIELD(o, ARec, modbus_baudrate);
    CLI_JSON_FIELD(o, ARec, VTR);
    CLI_JSON_FIELD(o, ARec, CTR);
    CLI_JSON_FIELD(o, ARec, meter_constant);
    CLI_JSON_FIELD(o, ARec, mode_3p3w);
    CLI_JSON_FIELD(o, ARec, voltage_sag_Th);
    CLI_JSON_FIELD(o, ARec, voltage_loss_Th);
    CLI_JSON_FIELD(o, ARec, voltage_over_Th);
    CLI_JSON_FIELD(o, ARec, current_over_Th);
    CLI_JSON_FIELD(o, ARec, overload_duration);
    CLI_JSON_FIELD(o, ARec, THD_voltage_Th);
    CLI_JSON_FIELD(o, ARec, THD_current_Th);
    o.Raw(QStringLiteral("mstream_enabled"), NumberArray<uint16_t>(ARec.mstream_enabled, 3));
    o.Add(QStringLiteral("description"), DUR207Description(ARec));
    CLI_JSON_FIELD(o, ARec, max_power_kW);
    return o;
}

// Each clock field is emitted on its own as a number; they are not joined into one date text.
TJsonObject RecordJson(const TDUR207_RTC &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, year);
    CLI_JSON_FIELD(o, ARec, month);
    CLI_JSON_FIELD(o, ARec, day);
    CLI_JSON_FIELD(o, ARec, hour);
    CLI_JSON_FIELD(o, ARec, minute);
    CLI_JSON_FIELD(o, ARec, second);
    return o;
}

// Each member's C++ type picks its JSON form through Add's branches: bool, floating point, signed
// or unsigned integer. The status words stay plain integers.
TJsonObject RecordJson(const TDUR207_measurement_values &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, PmeanT);
    CLI_JSON_FIELD(o, ARec, PmeanA);
    CLI_JSON_FIELD(o, ARec, PmeanB);
    CLI_JSON_FIELD(o, ARec, PmeanC);
    CLI_JSON_FIELD(o, ARec, QmeanT);
    CLI_JSON_FIELD(o, ARec, QmeanA);
    CLI_JSON_FIELD(o, ARec, QmeanB);
    CLI_JSON_FIELD(o, ARec, QmeanC);
    CLI_JSON_FIELD(o, ARec, SAmeanT);
    CLI_JSON_FIELD(o, ARec, SmeanA);
    CLI_JSON_FIELD(o, ARec, SmeanB);
    CLI_JSON_FIELD(o, ARec, SmeanC);
    CLI_JSON_FIELD(o, ARec, PFmeanT);
    CLI_JSON_FIELD(o, ARec, PFmeanA);
    CLI_JSON_FIELD(o, ARec, PFmeanB);
    CLI_JSON_FIELD(o, ARec, PFmeanC);
    CLI_JSON_FIELD(o, ARec, UrmsA);
    CLI_JSON_FIELD(o, ARec, UrmsB);
    CLI_JSON_FIELD(o, ARec, UrmsC);
    CLI_JSON_FIELD(o, ARec, IrmsA);
    CLI_JSON_FIELD(o, ARec, IrmsB);
    CLI_JSON_FIELD(o, ARec, IrmsC);
    CLI_JSON_FIELD(o, ARec, IrmsN);
    CLI_JSON_FIELD(o, ARec, THDUA);
    CLI_JSON_FIELD(o, ARec, THDUB);
    CLI_JSON_FIELD(o, ARec, THDUC);
    CLI_JSON_FIELD(o, ARec, THDIA);
    CLI_JSON_FIELD(o, ARec, THDIB);
    CLI_JSON_FIELD(o, ARec, THDIC);
    CLI_JSON_FIELD(o, ARec, PAngleA);
    CLI_JSON_FIELD(o, ARec, PAngleB);
    CLI_JSON_FIELD(o, ARec, PAngleC);
    CLI_JSON_FIELD(o, ARec, UAngleB);
    CLI_JSON_FIELD(o, ARec, UAngleC);
    CLI_JSON_FIELD(o, ARec, Freq);
    CLI_JSON_FIELD(o, ARec, Temp);
    CLI_JSON_FIELD(o, ARec, status_warnings);
    CLI_JSON_FIELD(o, ARec, status_errors);
    CLI_JSON_FIELD(o, ARec, system_time_ms);
    // The packed date-time is emitted as its raw integer and is not decoded into a date.
    CLI_JSON_FIELD(o, ARec, rtc_as_uint);
    return o;
}

TJsonObject RecordJson(const TDUR207_status &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, system_time_ms);
    CLI_JSON_FIELD(o, ARec, system_days);
    CLI_JSON_FIELD(o, ARec, rtc_as_uint);
    CLI_JSON_FIELD(o, ARec, status_info);
    CLI_JSON_FIELD(o, ARec, status_warnings);
    CLI_JSON_FIELD(o, ARec, status_errors);
    CLI_JSON_FIELD(o, ARec, mfile_last_index);
    CLI_JSON_FIELD(o, ARec, mfile_rec_count);
    CLI_JSON_FIELD(o, ARec, measures_count);
    CLI_JSON_FIELD(o, ARec, ref_meter_counter);
    return o;
}

TJsonObject RecordJson(const TDUR207_energy &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, AP_energy_kWh);
    CLI_JSON_FIELD(o, ARec, AP_energy_Wh);
    CLI_JSON_FIELD(o, ARec, AP_RP_energy_kVArh);
    CLI_JSON_FIELD(o, ARec, AP_RP_energy_VArh);
    CLI_JSON_FIELD(o, ARec, AP_RN_energy_kVArh);
    CLI_JSON_FIELD(o, ARec, AP_RN_energy_VArh);
    CLI_JSON_FIELD(o, ARec, AN_energy_kWh);
    CLI_JSON_FIELD(o, ARec, AN_energy_Wh);
    CLI_JSON_FIELD(o, ARec, AN_RP_energy_kVArh);
    CLI_JSON_FIELD(o, ARec, AN_RP_energy_VArh);
    CLI_JSON_FIELD(o, ARec, AN_RN_energy_kVArh);
    CLI_JSON_FIELD(o, ARec, AN_RN_energy_VArh);
    return o;
}

// Counters and extreme values in field order, each typed by Add.
TJsonObject RecordJson(const TDUR207_statistics &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, restart_count);
    CLI_JSON_FIELD(o, ARec, energy_clear_count);
    CLI_JSON_FIELD(o, ARec, ThU_sag_count_A);
    CLI_JSON_FIELD(o, ARec, ThU_sag_count_B);
    CLI_JSON_FIELD(o, ARec, ThU_sag_count_C);
    CLI_JSON_FIELD(o, ARec, ThU_loss_count_A);
    CLI_JSON_FIELD(o, ARec, ThU_loss_count_B);
    CLI_JSON_FIELD(o, ARec, ThU_loss_count_C);
    CLI_JSON_FIELD(o, ARec, ThU_over_count_A);
    CLI_JSON_FIELD(o, ARec, ThU_over_count_B);
    CLI_JSON_FIELD(o, ARec, ThU_over_count_C);
    CLI_JSON_FIELD(o, ARec, ThI_over_count_A);
    CLI_JSON_FIELD(o, ARec, ThI_over_count_B);
    CLI_JSON_FIELD(o, ARec, ThI_over_count_C);
    CLI_JSON_FIELD(o, ARec, ThU_THD_count);
    CLI_JSON_FIELD(o, ARec, ThI_THD_count);
    CLI_JSON_FIELD(o, ARec, max_IrmsA);
    CLI_JSON_FIELD(o, ARec, max_IrmsB);
    CLI_JSON_FIELD(o, ARec, max_IrmsC);
    CLI_JSON_FIELD(o, ARec, max_UrmsA);
    CLI_JSON_FIELD(o, ARec, max_UrmsB);
    CLI_JSON_FIELD(o, ARec, max_UrmsC);
    CLI_JSON_FIELD(o, ARec, max_Temp);
    CLI_JSON_FIELD(o, ARec, min_Temp);
    CLI_JSON_FIELD(o, ARec, max_avg_IrmsA);
    CLI_JSON_FIELD(o, ARec, max_avg_IrmsB);
    CLI_JSON_FIELD(o, ARec, max_avg_IrmsC);
    return o;
}

// The dt_ members go through Add like any other field, so no date formatting happens here.
TJsonObject RecordJson(const TDUR207_statistics_dt &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, dt_last_restart);
    CLI_JSON_FIELD(o, ARec, dt_last_energy_clear);
    CLI_JSON_FIELD(o, ARec, dt_last_sag_A);
    CLI_JSON_FIELD(o, ARec, dt_last_sag_B);
    CLI_JSON_FIELD(o, ARec, dt_last_sag_C);
    CLI_JSON_FIELD(o, ARec, dt_last_loss_A);
    CLI_JSON_FIELD(o, ARec, dt_last_loss_B);
    CLI_JSON_FIELD(o, ARec, dt_last_loss_C);
    CLI_JSON_FIELD(o, ARec, dt_last_over_VA);
    CLI_JSON_FIELD(o, ARec, dt_last_over_VB);
    CLI_JSON_FIELD(o, ARec, dt_last_over_VC);
    CLI_JSON_FIELD(o, ARec, dt_last_over_IA);
    CLI_JSON_FIELD(o, ARec, dt_last_over_IB);
    CLI_JSON_FIELD(o, ARec, dt_last_over_IC);
    CLI_JSON_FIELD(o, ARec, dt_last_over_THDU);
    CLI_JSON_FIELD(o, ARec, dt_last_over_THDI);
    CLI_JSON_FIELD(o, ARec, dt_last_max_IrmsA);
    CLI_JSON_FIELD(o, ARec, dt_last_max_IrmsB);
    CLI_JSON_FIELD(o, ARec, dt_last_max_IrmsC);
    CLI_JSON_FIELD(o, ARec, dt_last_max_UrmsA);
    CLI_JSON_FIELD(o, ARec, dt_last_max_UrmsB);
    CLI_JSON_FIELD(o, ARec, dt_last_max_UrmsC);
    CLI_JSON_FIELD(o, ARec, dt_last_max_Temp);
    CLI_JSON_FIELD(o, ARec, dt_last_min_Temp);
    CLI_JSON_FIELD(o, ARec, dt_last_max_avg_IrmsA);
    CLI_JSON_FIELD(o, ARec, dt_last_max_avg_IrmsB);
    CLI_JSON_FIELD(o, ARec, dt_last_max_avg_IrmsC);
    return o;
}

// Modbus line counters of the meter, in field order.
TJsonObject RecordJson(const TDUR207_statistics_MB &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, tx_packets_count);
    CLI_JSON_FIELD(o, ARec, err_count_packet_fragment);
    CLI_JSON_FIELD(o, ARec, err_count_packet_length);
    CLI_JSON_FIELD(o, ARec, err_count_packet_crc);
    CLI_JSON_FIELD(o, ARec, err_count_packet_unsupported);
    CLI_JSON_FIELD(o, ARec, err_count_result);
    CLI_JSON_FIELD(o, ARec, rx_char_fe_pe_cnt);
    CLI_JSON_FIELD(o, ARec, rx_char_overrun_cnt);
    CLI_JSON_FIELD(o, ARec, rx_buff_overrun_cnt);
    return o;
}

// Also used for each entry of storage_info's files array.
TJsonObject RecordJson(const TDUR207_file_info &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, fid);
    CLI_JSON_FIELD(o, ARec, version);
    CLI_JSON_FIELD(o, ARec, rec_size);
    CLI_JSON_FIELD(o, ARec, rec_count);
    CLI_JSON_FIELD(o, ARec, last_index);
    CLI_JSON_FIELD(o, ARec, dt_first);
    CLI_JSON_FIELD(o, ARec, dt_last);
    CLI_JSON_FIELD(o, ARec, dt_rec_0);
    CLI_JSON_FIELD(o, ARec, dt_rec_n1);
    CLI_JSON_FIELD(o, ARec, fs_status);
    CLI_JSON_FIELD(o, ARec, sr_status);
    CLI_JSON_FIELD(o, ARec, index_status);
    return o;
}

// The files array holds one object for every element of ARec.files, whatever files_count says.
TJsonObject RecordJson(const TDUR207_storage_info &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, storage_status);
    CLI_JSON_FIELD(o, ARec, storage_size_kB);
    CLI_JSON_FIELD(o, ARec, storage_free_kB);
    CLI_JSON_FIELD(o, ARec, files_count);
    QStringList files;
    for (const auto &f : ARec.files)
        files << RecordJson(f).Text();
    o.Raw(QStringLiteral("files"), JsonArray(files));
    return o;
}

// Only the harmonic table; the current record has no fundamental part here.
TJsonObject RecordJson(const TDUR207_DFT_HR_I &ARec)
{
    TJsonObject o;
    o.Raw(QStringLiteral("HR"), PhasesJson(ARec.HR));
    return o;
}

// FUND becomes an array of two-element arrays, each written in the order [I, U].
TJsonObject RecordJson(const TDUR207_DFT_HR_U &ARec)
{
    TJsonObject o;
    o.Raw(QStringLiteral("HR"), PhasesJson(ARec.HR));
    QStringList fund;
    for (const auto &f : ARec.FUND)
        fund << JsonArray({JsonFloat(f.I), JsonFloat(f.U)});
    o.Raw(QStringLiteral("FUND"), JsonArray(fund));
    return o;
}

// Four bootloader and update fields, emitted as numbers.
TJsonObject RecordJson(const TDUR207_fw_update_info &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, bldr_ver);
    CLI_JSON_FIELD(o, ARec, status);
    CLI_JSON_FIELD(o, ARec, size);
    CLI_JSON_FIELD(o, ARec, crc);
    return o;
}

// Search request and result fields together, so the result can be read next to what was asked.
TJsonObject RecordJson(const TDUR207_filerec_search_info &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, fid);
    CLI_JSON_FIELD(o, ARec, search_dt);
    CLI_JSON_FIELD(o, ARec, result_code);
    CLI_JSON_FIELD(o, ARec, result_index);
    CLI_JSON_FIELD(o, ARec, result_dt);
    CLI_JSON_FIELD(o, ARec, result_file_no);
    CLI_JSON_FIELD(o, ARec, result_rec_no);
    return o;
}

// Nested as the "header" object of the stream and aggregated file records.
TJsonObject RecordJson(const TDUR207_filerec_header &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, status);
    CLI_JSON_FIELD(o, ARec, datetime);
    return o;
}

// The "count" field is written as stored, but the items loop is capped at kItemCount: a count of
// 60 gives 47 items. Ids below kMidCount are read as floats through DUR207ItemF32; any other id is
// read as u32 through DUR207ItemU32.
TJsonObject RecordJson(const TDUR207_filerec_mstream &ARec)
{
    TJsonObject o;
    o.Add(QStringLiteral("header"), RecordJson(ARec.header));
    CLI_JSON_FIELD(o, ARec, count);
    QStringList items;
    const int count = std::min<int>(ARec.count, TDUR207_filerec_mstream::kItemCount);
    for (int i = 0; i < count; ++i) {
        const TDUR207_mstream_item &item = ARec.items[i];
        TJsonObject it;
        it.Add(QStringLiteral("id"), item.id);
        if (item.id < TDUR207_measurement_values::kMidCount)
            it.Add(QStringLiteral("value"), DUR207ItemF32(item));
        else
            it.Add(QStringLiteral("value"), DUR207ItemU32(item));
        items << it.Text();
    }
    o.Raw(QStringLiteral("items"), JsonArray(items));
    return o;
}

// Used for each measured-value group (avg, max, min) of an aggregated record.
TJsonObject RecordJson(const TDUR207_metering_agg_msr &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, PmeanT);
    CLI_JSON_FIELD(o, ARec, QmeanT);
    CLI_JSON_FIELD(o, ARec, SAmeanT);
    CLI_JSON_FIELD(o, ARec, Urms);
    CLI_JSON_FIELD(o, ARec, Irms);
    CLI_JSON_FIELD(o, ARec, THDU);
    CLI_JSON_FIELD(o, ARec, THDI);
    CLI_JSON_FIELD(o, ARec, Temp);
    return o;
}

// Event counters of one aggregation period, used as "cnt".
TJsonObject RecordJson(const TDUR207_metering_agg_cnt &ARec)
{
    TJsonObject o;
    CLI_JSON_FIELD(o, ARec, seconds);
    CLI_JSON_FIELD(o, ARec, voltage_sag);
    CLI_JSON_FIELD(o, ARec, phase_loss);
    CLI_JSON_FIELD(o, ARec, overvoltage);
    CLI_JSON_FIELD(o, ARec, overloadc);
    CLI_JSON_FIELD(o, ARec, THDU);
    CLI_JSON_FIELD(o, ARec, THDI);
    return o;
}

// Nested records become objects through their own overloads, in the order header, energy, avg,
// max, min, cnt, with plain fields between them.
TJsonObject RecordJson(const TDUR207_filerec_aggregated &ARec)
{
    TJsonObject o;
    o.Add(QStringLiteral("header"), RecordJson(ARec.header));
    CLI_JSON_FIELD(o, ARec, system_time_ms);
    CLI_JSON_FIELD(o, ARec, status_warnings);
    CLI_JSON_FIELD(o, ARec, status_errors);
    o.Add(QStringLiteral("energy"), RecordJson(ARec.energy));
    CLI_JSON_FIELD(o, ARec, max_APP15m);
    CLI_JSON_FIELD(o, ARec, max_APN15m);
    o.Add(QStringLiteral("avg"), RecordJson(ARec.avg));
    o.Add(QStringLiteral("max"), RecordJson(ARec.max));
    o.Add(QStringLiteral("min"), RecordJson(ARec.min));
    o.Add(QStringLiteral("cnt"), RecordJson(ARec.cnt));
    return o;
}

// The error code goes out as its unsigned enum ordinal, next to the caller's text.
QString AnswerJson(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, const TJsonObject &AData,
                   const TJsonObject &AExtra)
{
    TJsonObject o;
    o.Add(QStringLiteral("unit"), AID);
    o.Add(QStringLiteral("error"), static_cast<unsigned>(AErrorCode));
    o.Add(QStringLiteral("error_text"), AErrorText);
    o.Add(QStringLiteral("data"), AData);
    QString text = o.Text();
    if (!AExtra.IsEmpty()) {
        // Splice the extra fields in after "data".
        text.chop(1);
        // Drops the closing brace of the envelope and the opening brace of AExtra, so {"data":{}}
        // and {"a":2} become {"data":{},"a":2}. AExtra is not empty here, so its text always has a
        // field after the brace.
        text += u',' + AExtra.Text().mid(1);
    }
    return text;
}

