/*
 * Holds the logic behind the meter's setup page. It converts the meter's user configuration record
 * to form text and back, checks the form, and builds the texts shown beside the fields. The usual
 * path is SetupInputFromRecord to fill the form, then ValidateSetup on what the operator entered,
 * then SetupRecordFromInput on top of the last record read, and finally SetupConfirmText, which
 * compares the new record with the cached one. Each check returns the first failing field together
 * with its message, so the form can focus that field. ValidateSetID and PinChangeErrorText serve
 * the address-assignment and PIN actions.
 */
#include "service/SetupLogic.h"

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Texts.h"

#include <cmath>
#include <cstring>

namespace {

// Seconds per stored unit of the overload duration.
constexpr double kOverloadUnitSec = 0.32;
constexpr double kOverloadMaxSec = 3200.0;
// Byte capacity of the record's description field. Both validation and copying are bounded by it.
constexpr int kDescriptionBytes = int(sizeof(TDUR207_config_user::description));

// One field to check: its text, the field reported on failure, and inclusive integer bounds.
struct TRange
{
    const QString *Text;
    TSetupField Field;
    int64_t Min;
    int64_t Max;
};

// The first field of the list outside its range.
TSetupCheck CheckRanges(std::initializer_list<TRange> ARanges)
{
    for (const TRange &r : ARanges) {
        const std::optional<int64_t> v = SetupParseInteger(*r.Text);
        // Empty or non-numeric text fails the same way as a number out of range.
        if (!v || *v < r.Min || *v > r.Max)
            return {SetupRangeMessage(r.Min, r.Max), r.Field};
    }
    return {};
}

// Unparsable text becomes 0, and the cast keeps only the low 16 bits, so callers pass text that
// has already passed ValidateSetup.
uint16_t U16(const QString &AText)
{
    return static_cast<uint16_t>(SetupParseInteger(AText).value_or(0));
}

// Parsed and above AMin, else nothing.
std::optional<double> Above(const QString &AText, int64_t AMin)
{
    const std::optional<int64_t> v = SetupParseInteger(AText);
    // The bound is strict: Above("1", 1) gives nothing, which is how a CTR of 1 ends up shown as
    // the bare nominal current.
    if (!v || *v <= AMin)
        return std::nullopt;
    return double(*v);
}

} // namespace

std::optional<int64_t> SetupParseInteger(const QString &AText)
{
    // Surrounding spaces are accepted. Only base 10 is parsed, so text such as "0x10" or "1.5"
    // gives nothing.
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return int64_t(v);
}

QString SetupRangeMessage(int64_t AMin, int64_t AMax)
{
    return QCoreApplication::translate("SetupText", "Neplatná hodnota! Zadejte číslo v intervalu: %1 až %2")
        .arg(AMin)
        .arg(AMax);
}

QStringList SetupBaudItems()
{
    QStringList items;
    FillMeterBaudList(items);
    return items;
}

QStringList SetupConnectionItems()
{
    return {QCoreApplication::translate("SetupText", "3P4W: hvězda"),
            QCoreApplication::translate("SetupText", "3P3W: delta (Aron)")};
}

QStringList SetupMStreamItems()
{
    // The entries are only marked for translation here and are translated on each call, so the
    // list follows the current language.
    static const char *const kMStreamItems[] = {
        QT_TRANSLATE_NOOP("SetupText", "Činný výkon, celkový"),
        QT_TRANSLATE_NOOP("SetupText", "Činný výkon, fáze 1"),
        QT_TRANSLATE_NOOP("SetupText", "Činný výkon, fáze 2"),
        QT_TRANSLATE_NOOP("SetupText", "Činný výkon, fáze 3"),
        QT_TRANSLATE_NOOP("SetupText", "Jalový výkon, celkový"),
        QT_TRANSLATE_NOOP("SetupText", "Jalový výkon, fáze 1"),
        QT_TRANSLATE_NOOP("SetupText", "Jalový výkon, fáze 2"),
        QT_TRANSLATE_NOOP("SetupText", "Jalový výkon, fáze 3"),
        QT_TRANSLATE_NOOP("SetupText", "Zdánlivý výkon, celkový"),
        QT_TRANSLATE_NOOP("SetupText", "Zdánlivý výkon, fáze 1"),
        QT_TRANSLATE_NOOP("SetupText", "Zdánlivý výkon, fáze 2"),
        QT_TRANSLATE_NOOP("SetupText", "Zdánlivý výkon, fáze 3"),
        QT_TRANSLATE_NOOP("SetupText", "Účiník, celkový"),
        QT_TRANSLATE_NOOP("SetupText", "Účiník, fáze 1"),
        QT_TRANSLATE_NOOP("SetupText", "Účiník, fáze 2"),
        QT_TRANSLATE_NOOP("SetupText", "Účiník, fáze 3"),
        QT_TRANSLATE_NOOP("SetupText", "Napětí, fáze 1"),
        QT_TRANSLATE_NOOP("SetupText", "Napětí, fáze 2"),
        QT_TRANSLATE_NOOP("SetupText", "Napětí, fáze 3"),
        QT_TRANSLATE_NOOP("SetupText", "Proud, fáze 1"),
        QT_TRANSLATE_NOOP("SetupText", "Proud, fáze 2"),
        QT_TRANSLATE_NOOP("SetupText", "Proud, fáze 3"),
        QT_TRANSLATE_NOOP("SetupText", "Proud, střední vodič N"),
        QT_TRANSLATE_NOOP("SetupText", "THD, napětí, fáze 1"),
        QT_TRANSLATE_NOOP("SetupText", "THD, napětí, fáze 2"),
        QT_TRANSLATE_NOOP("SetupText", "THD, napětí, fáze 3"),
        QT_TRANSLATE_NOOP("SetupText", "THD, proud, fáze 1"),
        QT_TRANSLATE_NOOP("SetupText", "THD, proud, fáze 2"),
        QT_TRANSLATE_NOOP("SetupText", "THD, proud, fáze 3"),
        QT_TRANSLATE_NOOP("SetupText", "Úhel U/I, fáze 1"),
        QT_TRANSLATE_NOOP("SetupText", "Úhel U/I, fáze 2"),
        QT_TRANSLATE_NOOP("SetupText", "Úhel U/I, fáze 3"),
        QT_TRANSLATE_NOOP("SetupText", "Úhel U1/U2"),
        QT_TRANSLATE_NOOP("SetupText", "Úhel U1/U3"),
        QT_TRANSLATE_NOOP("SetupText", "Frekvence"),
        QT_TRANSLATE_NOOP("SetupText", "Teplota"),
    };
    QStringList items;
    for (const char *item : kMStreamItems)
        items << QCoreApplication::translate("SetupText", item);
    return items;
}

uint16_t OverloadDurationFromSeconds(double ASeconds)
{
    // The form shows multiples of 0.32 s with two decimals, and 0.96 / 0.32
    // comes out just below 3 in binary floating point: without the margin
    // an unchanged form would store one unit less on every write.
    const double q = std::floor(ASeconds / kOverloadUnitSec + 1e-9);
    // The stored value is one less than the number of whole units, so 0.96 s gives q = 3 and
    // stores 2. Less than one unit, and negative input, both store 0, and the result is capped at
    // 65535.
    const double v = q >= 1.0 ? q - 1.0 : std::max(q, 0.0);
    return static_cast<uint16_t>(std::min(v, 65535.0));
}

QString OverloadDurationText(uint16_t AValue)
{
    return FormatFixed(DUR207OverloadDurationSec(AValue), 2);
}

QString DescriptionFromRecord(const TDUR207_config_user &ARec)
{
    const char *bytes = ARec.description;
    int n = 0;
    // Stops at the first zero byte, or at the field size when the field has no terminator.
    while (n < kDescriptionBytes && bytes[n] != 0)
        ++n;
    return QString::fromUtf8(bytes, n);
}

void DescriptionToRecord(const QString &AText, TDUR207_config_user &ARec)
{
    const QByteArray utf8 = AText.toUtf8();
    // The field is zeroed first, so a shorter new text leaves no bytes from the old one.
    std::memset(ARec.description, 0, sizeof ARec.description);
    std::memcpy(ARec.description, utf8.constData(), size_t(std::min<qsizetype>(utf8.size(), kDescriptionBytes)));
}

TSetupInput SetupInputFromRecord(const TDUR207_config_user &ARec)
{
    TSetupInput in;
    in.modbus_address = QString::number(ARec.modbus_address);
    // A baud index beyond the list becomes -1, which shows no selection and which ValidateSetup
    // then rejects. Likewise, any connection value other than 1 is shown as star.
    in.modbus_baudrate = ARec.modbus_baudrate < SetupBaudItems().size() ? int(ARec.modbus_baudrate) : -1;
    in.CTR = QString::number(ARec.CTR);
    in.VTR = QString::number(ARec.VTR);
    in.meter_constant = QString::number(ARec.meter_constant);
    in.mode_3p3w = ARec.mode_3p3w == 1 ? 1 : 0;
    in.voltage_over_Th = QString::number(ARec.voltage_over_Th);
    in.voltage_sag_Th = QString::number(ARec.voltage_sag_Th);
    in.voltage_loss_Th = QString::number(ARec.voltage_loss_Th);
    in.current_over_Th = QString::number(ARec.current_over_Th);
    in.overload_duration = OverloadDurationText(ARec.overload_duration);
    in.THD_voltage_Th = QString::number(ARec.THD_voltage_Th);
    in.THD_current_Th = QString::number(ARec.THD_current_Th);
    in.max_power_kW = QString::number(ARec.max_power_kW);
    for (int i = 0; i < TSetupInput::kMStreamCount; ++i)
        in.mstream[size_t(i)] = DUR207MStreamEnabled(ARec, i);
    in.description = DescriptionFromRecord(ARec);
    return in;
}

// The checks run in form order and the first failure is returned. A value of 230 for
// ANominalVoltage adds two restrictions.
TSetupCheck ValidateSetup(const TSetupInput &AIn, uint16_t ANominalVoltage)
{
    if (TSetupCheck c = CheckRanges({{&AIn.modbus_address, sfModbusAddress, 1, 247}}); !c.Ok())
        return c;
    if (AIn.modbus_baudrate < 0)
        return {SetupText::Tr(SetupText::kBaudInvalid), sfBaudrate};
    if (TSetupCheck c = CheckRanges({{&AIn.CTR, sfCTR, 1, 2000},
                                     {&AIn.VTR, sfVTR, 1, 1000},
                                     {&AIn.meter_constant, sfMC, 500, 50000}});
        !c.Ok())
        return c;
    // Dereferencing is valid here because CheckRanges just parsed this text. 1200 passes, while
    // 1250 is in range but is refused.
    if (*SetupParseInteger(AIn.meter_constant) % 100 != 0)
        return {SetupText::Tr(SetupText::kMeterConstant), sfMC};
    if (AIn.mode_3p3w < 0)
        return {SetupText::Tr(SetupText::kNoConnection), sfMode3p3w};
    if (ANominalVoltage == 230 && AIn.mode_3p3w == 1)
        return {SetupText::Tr(SetupText::kDeltaRefused), sfMode3p3w};
    // For 230 V meters only a VTR of exactly 1 is allowed, and delta connection was refused just
    // above.
    if (ANominalVoltage == 230 && *SetupParseInteger(AIn.VTR) != 1)
        return {SetupText::Tr(SetupText::kVTRRefused), sfVTR};
    if (TSetupCheck c = CheckRanges({{&AIn.voltage_over_Th, sfVoltageOver, 0, 200},
                                     {&AIn.voltage_sag_Th, sfVoltageSag, 0, 99},
                                     {&AIn.voltage_loss_Th, sfVoltageLoss, 0, 99},
                                     {&AIn.current_over_Th, sfCurrentOver, 0, 200}});
        !c.Ok())
        return c;
    bool ok = false;
    const double seconds = ParseFloat(AIn.overload_duration, &ok);
    // This is the only field that takes a decimal number, and it is limited to 0 through 3200
    // seconds.
    if (!ok || seconds < 0.0 || seconds > kOverloadMaxSec)
        return {QCoreApplication::translate("SetupText", "Zadejte hodnotu 0 až %1")
                    .arg(FormatFloatShort(kOverloadMaxSec)),
                sfOverloadDuration};
    if (TSetupCheck c = CheckRanges({{&AIn.THD_voltage_Th, sfTHDVoltage, 0, 100},
                                     {&AIn.THD_current_Th, sfTHDCurrent, 0, 100},
                                     {&AIn.max_power_kW, sfMaxkW, 0, 65535}});
        !c.Ok())
        return c;
    // The limit is in UTF-8 bytes, not characters, so each Czech accented letter uses two of them.
    if (AIn.description.toUtf8().size() > kDescriptionBytes)
        return {SetupText::Tr(SetupText::kDescTooLong), sfDesc};
    return {};
}

TDUR207_config_user SetupRecordFromInput(const TSetupInput &AIn, const TDUR207_config_user &ABase)
{
    // Starting from ABase keeps every record field that the form does not edit.
    TDUR207_config_user r = ABase;
    r.modbus_address = U16(AIn.modbus_address);
    // A missing baud or connection selection (-1) is stored as index 0.
    r.modbus_baudrate = static_cast<uint16_t>(std::max(AIn.modbus_baudrate, 0));
    r.CTR = U16(AIn.CTR);
    r.VTR = U16(AIn.VTR);
    r.meter_constant = U16(AIn.meter_constant);
    r.mode_3p3w = static_cast<uint16_t>(std::max(AIn.mode_3p3w, 0));
    r.voltage_over_Th = U16(AIn.voltage_over_Th);
    r.voltage_sag_Th = U16(AIn.voltage_sag_Th);
    r.voltage_loss_Th = U16(AIn.voltage_loss_Th);
    r.current_over_Th = U16(AIn.current_over_Th);
    r.THD_voltage_Th = U16(AIn.THD_voltage_Th);
    r.THD_current_Th = U16(AIn.THD_current_Th);
    r.max_power_kW = U16(AIn.max_power_kW);
    r.overload_duration = OverloadDurationFromSeconds(ParseFloat(AIn.overload_duration));
    std::memset(r.mstream_enabled, 0, sizeof r.mstream_enabled);
    for (int i = 0; i < TSetupInput::kMStreamCount; ++i)
        if (AIn.mstream[size_t(i)])
            r.mstream_enabled[i / 16] |= static_cast<uint16_t>(1u << (i % 16));
    DescriptionToRecord(AIn.description, r);
    return r;
}

QString SetupConfirmText(const TDUR207_config_user &ANew, const TDUR207_config_user &ACached)
{
    // Only a change of address or speed gets the warning that the connection will drop.
    if (ANew.modbus_address == ACached.modbus_address && ANew.modbus_baudrate == ACached.modbus_baudrate)
        return SetupText::Tr(SetupText::kConfirmSame);
    return QCoreApplication::translate("SetupText", "Pozor! Změna adresy nebo rychlosti komunikace!\n\n"
                                                    " - spojení bude přerušeno!\n\n"
                                                    "Opravdu chcete pokračovat?");
}

TSetupLabels SetupDerivedLabels(const TSetupInput &AIn, const TDUR207_config_factory &AFactory)
{
    TSetupLabels l;
    const double in = AFactory.nominal_current_mA / 1000.0;
    const double un = AFactory.nominal_voltage_V;
    const bool lowVoltage = AFactory.nominal_voltage_V == 57;

    double refCurrent = in;
    if (const std::optional<double> ctr = Above(AIn.CTR, 1)) {
        refCurrent = in * *ctr;
        // With a nominal 5000 mA and CTR 200, this shows "1000/5 A", and 1000 A becomes the
        // reference for the current threshold.
        l.LCTR = FormatFixed(refCurrent, 0) + u'/' + FormatFixed(in, 0) + QStringLiteral(" A");
    } else {
        l.LCTR = FormatFixed(in, 0) + QStringLiteral(" A");
    }
    if (const std::optional<double> th = Above(AIn.current_over_Th, 0))
        l.LIover = FormatFixed(*th * refCurrent / 100.0, 0) + QStringLiteral(" A");

    const std::optional<double> vtrAbove1 = Above(AIn.VTR, 1);
    if (lowVoltage && vtrAbove1)
        l.LVTR = FormatFixed(*vtrAbove1 * 100.0 / 1000.0, 0) + QStringLiteral("/0,1 kV");
    else
        l.LVTR = FormatFixed(un, 0) + QStringLiteral(" V");

    const std::optional<double> vtr = Above(AIn.VTR, 0);
    auto voltage = [&](const QString &AThreshold) -> QString {
        // Voltage thresholds are shown only for 57 V meters with a positive VTR. Otherwise the
        // label stays empty.
        if (!lowVoltage || !vtr)
            return {};
        const std::optional<double> th = Above(AThreshold, 0);
        if (!th)
            return {};
        if (*vtr == 1.0)
            return FormatFixed(un * *th / 100.0, 0) + QStringLiteral(" V");
        if (AIn.mode_3p3w == 1)
            return FormatFixed(*vtr * 0.001 * 100.0 * *th / 100.0, 1) + QStringLiteral(" kV");
        // For star, the phase voltage 100 / √3 V per VTR unit is used: VTR 220 at 100 % gives
        // about 12.7 kV.
        return FormatFixed((100.0 / std::sqrt(3.0)) * *vtr * 0.001 * *th / 100.0, 1) + QStringLiteral(" kV");
    };
    l.LVover = voltage(AIn.voltage_over_Th);
    l.LVsag = voltage(AIn.voltage_sag_Th);
    l.LVloss = voltage(AIn.voltage_loss_Th);
    return l;
}

TSetupCheck ValidateSetID(const QString &ANewAddr, const QString &ASN, TSetIDInput &AOut)
{
    // The serial number must fit a positive 32-bit signed value, and the address must lie within 1
    // to 247.
    if (TSetupCheck c = CheckRanges({{&ANewAddr, sfNewAddr, 1, 247}, {&ASN, sfSN, 1, 2147483647}}); !c.Ok())
        return c;
    // AOut is written only after both fields have passed.
    AOut.NewAddr = static_cast<uint8_t>(*SetupParseInteger(ANewAddr));
    AOut.SerialNumber = static_cast<uint32_t>(*SetupParseInteger(ASN));
    return {};
}

QString PinChangeErrorText(TMBCBError AErrorCode, const QString &AErrorText)
{
    // The meter's illegal-data-value reply becomes the PIN-refused text, and any other error keeps
    // the client's own message.
    return AErrorCode == cbe_ILLEGAL_DATA_VALUE ? SetupText::Tr(SetupText::kPinRefused) : AErrorText;
}
