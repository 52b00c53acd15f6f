#pragma once
// JSON texts of meter records, as rovav-cli prints them and the raw request
// window shows them: one compact object per answer,
//   {"unit":AID,"error":ORDINAL,"error_text":"TEXT","data":{…}}
// with the record's fields under their own names in field order. Integers
// are JSON integers, f32 values the shortest text that reads back to the
// same float (null for NaN and infinities, which JSON cannot carry),
// character fields strings decoded as the program decodes them, fixed
// arrays JSON arrays, nested records objects, packed date-times their
// integer value.
//
// QJsonObject sorts its keys, so the texts are built here in insertion
// order; ToQJson gives a QJsonObject for callers that do not need the order.

#include "meter/DUR207Records.h"
#include "modbus/ModbusTypes.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <type_traits>

// Shortest decimal text that reads back to the same float; "null" when not finite.
QString JsonFloat(float AValue);
// A quoted, escaped JSON string.
QString JsonString(const QString &AValue);
// "[a,b,…]" of ready JSON texts.
QString JsonArray(const QStringList &AItems);

class TJsonObject
{
public:
    template <class T>
    TJsonObject &Add(const QString &AKey, T AValue)
    {
        if constexpr (std::is_same_v<T, bool>)
            return Raw(AKey, AValue ? QStringLiteral("true") : QStringLiteral("false"));
        else if constexpr (std::is_floating_point_v<T>)
            return Raw(AKey, JsonFloat(static_cast<float>(AValue)));
        else if constexpr (std::is_signed_v<T>)
            return Raw(AKey, QString::number(static_cast<qint64>(AValue)));
        else
            return Raw(AKey, QString::number(static_cast<quint64>(AValue)));
    }
    TJsonObject &Add(const QString &AKey, const QString &AValue) { return Raw(AKey, JsonString(AValue)); }
    TJsonObject &Add(const QString &AKey, const TJsonObject &AValue) { return Raw(AKey, AValue.Text()); }
    // AJson must be a complete JSON value.
    TJsonObject &Raw(const QString &AKey, const QString &AJson);

    bool IsEmpty() const { return FFields.isEmpty(); }
    QString Text() const;
    QJsonObject ToQJson() const;

private:
    QList<QPair<QString, QString>> FFields;
};

// A record as the "data" object.
TJsonObject RecordJson(const TDUR207_config_factory &ARec);
TJsonObject RecordJson(const TDUR207_config_user &ARec);
TJsonObject RecordJson(const TDUR207_RTC &ARec);
TJsonObject RecordJson(const TDUR207_measurement_values &ARec);
TJsonObject RecordJson(const TDUR207_status &ARec);
TJsonObject RecordJson(const TDUR207_energy &ARec);
TJsonObject RecordJson(const TDUR207_statistics &ARec);
TJsonObject RecordJson(const TDUR207_statistics_dt &ARec);
TJsonObject RecordJson(const TDUR207_statistics_MB &ARec);
TJsonObject RecordJson(const TDUR207_storage_info &ARec);
TJsonObject RecordJson(const TDUR207_file_info &ARec);
TJsonObject RecordJson(const TDUR207_DFT_HR_I &ARec);
TJsonObject RecordJson(const TDUR207_DFT_HR_U &ARec);
TJsonObject RecordJson(const TDUR207_fw_update_info &ARec);
TJsonObject RecordJson(const TDUR207_filerec_search_info &ARec);
TJsonObject RecordJson(const TDUR207_filerec_header &ARec);
// "header", "count", and "items" with the valid items only (count is
// capped at the 47 items a record holds): value a number for ids 0..35,
// the u32 as an integer otherwise.
TJsonObject RecordJson(const TDUR207_filerec_mstream &ARec);
TJsonObject RecordJson(const TDUR207_metering_agg_msr &ARec);
TJsonObject RecordJson(const TDUR207_metering_agg_cnt &ARec);
TJsonObject RecordJson(const TDUR207_filerec_aggregated &ARec);

// {"unit":…,"error":…,"error_text":…,"data":…} followed by AExtra's fields.
QString AnswerJson(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, const TJsonObject &AData,
                   const TJsonObject &AExtra = {});

