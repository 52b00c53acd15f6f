/*
 * Computes the meter's primary nominal values and chooses, for each displayed quantity, a
 * multiplier, a number of decimals and a unit, which formatting and limit checks then use.
 * UpdateScales resets through Clear and then sets the voltage, current and power scales from the
 * transformer ratios and the nominal power, so formatting and limits read whatever the last
 * UpdateScales or Clear left. The limit functions take the configuration on every call and return
 * values already in display units, scaled by the same multipliers as the shown values.
 */
#include "pages/VAWMeasure.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Index 0 (mgNone) has no title.
const char *const kGroupTitles[kMeasureGroupCount] = {
    nullptr,
    QT_TRANSLATE_NOOP("VAWMeasure", "Napětí"),
    QT_TRANSLATE_NOOP("VAWMeasure", "Proud"),
    QT_TRANSLATE_NOOP("VAWMeasure", "Činný výkon"),
    QT_TRANSLATE_NOOP("VAWMeasure", "Jalový výkon"),
    QT_TRANSLATE_NOOP("VAWMeasure", "Zdánlivý výkon"),
    QT_TRANSLATE_NOOP("VAWMeasure", "Celkový výkon"),
    QT_TRANSLATE_NOOP("VAWMeasure", "Účiník"),
    QT_TRANSLATE_NOOP("VAWMeasure", "THD - napětí"),
    QT_TRANSLATE_NOOP("VAWMeasure", "THD - proud"),
    QT_TRANSLATE_NOOP("VAWMeasure", "Úhel U/I"),
    QT_TRANSLATE_NOOP("VAWMeasure", "Úhel U/U1"),
};

// Units for multiplier 1, in TMeasureIndex order. The power factor's unit is empty, so
// FormatMeasure appends none and titles show no bracket for it.
const char16_t *const kBaseUnits[kMeasureIndexCount] = {
    u"V", u"A", u"kW", u"kVAr", u"kVA", u"", u"%", u"°", u"Hz", u"°C",
};

constexpr int kFieldWidth = 8;

} // namespace

QString MeasureGroupTitle(int AGroup)
{
    if (!IsMeasureGroup(AGroup) || !kGroupTitles[AGroup])
        return QString();
    return QCoreApplication::translate("VAWMeasure", kGroupTitles[AGroup]);
}

// Examples: the 57 class with VTR 10 gives 1000 V in three-wire and about 577 V otherwise; any
// other class multiplies, so VTR 1 at 230 V gives 230.
double NominalVoltage(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory)
{
    // The 57,7/100 V class is wired through voltage transformers with a
    // 100 V secondary: line voltage in three-wire, phase voltage otherwise.
    if (AFactory.nominal_voltage_V == 57)
        return AUser.mode_3p3w == 1 ? AUser.VTR * 100.0 : AUser.VTR * 100.0 / std::sqrt(3.0);
    return double(AUser.VTR) * AFactory.nominal_voltage_V;
}

// Milliamperes times CTR, converted to amperes: 5000 mA with CTR 20 gives 100 A.
double NominalCurrent(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory)
{
    return AFactory.nominal_current_mA * double(AUser.CTR) * 0.001;
}

double NominalPower(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory)
{
    const double ui = NominalVoltage(AUser, AFactory) * NominalCurrent(AUser, AFactory);
    return AUser.mode_3p3w == 1 ? 0.002 * ui : 0.003 * ui;
}

void TVAWScale::Clear()
{
    for (int i = 0; i < kMeasureIndexCount; ++i) {
        FMsrMul[i] = 1.0;
        FMsrPrec[i] = 0;
        FMsrUnit[i] = QString::fromUtf16(kBaseUnits[i]);
    }
}

void TVAWScale::UpdateScales(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory)
{
    // Starting from Clear leaves every quantity not set below at multiplier 1 and its base unit.
    Clear();
    const double inom = NominalCurrent(AUser, AFactory);
    const double pnom = NominalPower(AUser, AFactory);

    // Any voltage ratio other than 1 switches to kV: VTR 50 shows two decimals, VTR 100 or more
    // one.
    if (AUser.VTR == 1) {
        FMsrMul[miVoltage] = 1.0;
        FMsrPrec[miVoltage] = 0;
        FMsrUnit[miVoltage] = QStringLiteral("V");
    } else {
        FMsrMul[miVoltage] = 0.001;
        FMsrPrec[miVoltage] = AUser.VTR < 100 ? 2 : 1;
        FMsrUnit[miVoltage] = QStringLiteral("kV");
    }

    FMsrMul[miCurrent] = 1.0;
    // A direct connection gets three decimals; otherwise the decimals shrink as the primary
    // nominal current grows, so 50 A gives one.
    if (AUser.CTR == 1)
        FMsrPrec[miCurrent] = 3;
    else if (inom < 10)
        FMsrPrec[miCurrent] = 2;
    else if (inom < 100)
        FMsrPrec[miCurrent] = 1;
    else
        FMsrPrec[miCurrent] = 0;

    double powerMul = 1.0;
    int powerPrec = 0;
    bool mega = false;
    // From 10000 kW up the three powers switch to MW with two decimals: 12000 kW is shown as 12,00
    // MW.
    if (AUser.CTR == 1 && AUser.VTR == 1)
        powerPrec = 3;
    else if (pnom < 100)
        powerPrec = 2;
    else if (pnom < 1000)
        powerPrec = 1;
    else if (pnom < 10000)
        powerPrec = 0;
    else {
        powerMul = 0.001;
        powerPrec = 2;
        mega = true;
    }
    for (int i : {miPowerActive, miPowerReactive, miPowerApparent}) {
        FMsrMul[i] = powerMul;
        FMsrPrec[i] = powerPrec;
    }
    FMsrUnit[miPowerActive] = mega ? QStringLiteral("MW") : QStringLiteral("kW");
    FMsrUnit[miPowerReactive] = mega ? QStringLiteral("MVAr") : QStringLiteral("kVAr");
    FMsrUnit[miPowerApparent] = mega ? QStringLiteral("MVA") : QStringLiteral("kVA");

    FMsrPrec[miPowerFactor] = 3;
    FMsrPrec[miTHD] = 0;
    FMsrPrec[miAngle] = 0;
    FMsrPrec[miFrequency] = 2;
    FMsrPrec[miTemperature] = 0;
}

int TVAWScale::Precision(int AIndex, double AValue) const
{
    // THD decimals follow the unscaled value: 9.5 shows one decimal, 10 none.
    if (AIndex == miTHD)
        return AValue < 10 ? 1 : 0;
    return FMsrPrec[AIndex];
}

QString TVAWScale::FormatMeasure(int AIndex, bool ANoUnit, double AValue) const
{
    if (AIndex < 0 || AIndex >= kMeasureIndexCount)
        return {};
    const double y = AValue * FMsrMul[AIndex];
    // The decimal point becomes a comma after formatting, and padding never cuts: current 12.5
    // with precision 1 gives "    12,5 A".
    QString text = QString::number(y, 'f', std::max(0, Precision(AIndex, AValue)));
    text.replace(u'.', u',');
    text = text.rightJustified(kFieldWidth, u' ');
    if (!ANoUnit && !FMsrUnit[AIndex].isEmpty()) {
        text += u' ';
        text += FMsrUnit[AIndex];
    }
    return text;
}

// Only voltage and current have a nominal, scaled like the shown value, so a 22000 V primary shown
// in kV returns 22.
double TVAWScale::GetNominal(int AType, const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory) const
{
    switch (AType) {
    case mgVoltage:
        return NominalVoltage(AUser, AFactory) * FMsrMul[miVoltage];
    case mgCurrent:
        return NominalCurrent(AUser, AFactory) * FMsrMul[miCurrent];
    default:
        return 0.0;
    }
}

// Voltage and current limits are percentages of the scaled nominal: 230 V at threshold 110 gives
// 253. The per-phase power limit divides the configured maximum by 2 in three-wire or 3 otherwise,
// and all three power groups use the active power multiplier. THD limits are returned unscaled.
double TVAWScale::GetLimitMaximal(int AType, const TDUR207_config_user &AUser,
                                  const TDUR207_config_factory &AFactory) const
{
    switch (AType) {
    case mgVoltage:
        return GetNominal(mgVoltage, AUser, AFactory) * AUser.voltage_over_Th / 100.0;
    case mgCurrent:
        return GetNominal(mgCurrent, AUser, AFactory) * AUser.current_over_Th / 100.0;
    case mgPowerActive:
    case mgPowerReactive:
    case mgPowerApparent:
        return AUser.max_power_kW * FMsrMul[miPowerActive] / (AUser.mode_3p3w == 1 ? 2.0 : 3.0);
    case mgPowerPQSTotal:
        return AUser.max_power_kW * FMsrMul[miPowerActive];
    case mgPowerFactor:
        return 1.0;
    case mgTHDU:
        return AUser.THD_voltage_Th;
    case mgTHDI:
        return AUser.THD_current_Th;
    default:
        return 0.0;
    }
}

// The voltage sag threshold is a percentage of the scaled nominal: 90 of 230 V gives 207. Any
// group without a case returns 0, meaning no lower limit.
double TVAWScale::GetLimitMinimal(int AType, const TDUR207_config_user &AUser,
                                  const TDUR207_config_factory &AFactory) const
{
    switch (AType) {
    case mgVoltage:
        return AUser.voltage_sag_Th / 100.0 * GetNominal(mgVoltage, AUser, AFactory);
    case mgPowerFactor:
        return 0.95;
    default:
        return 0.0;
    }
}

bool TVAWScale::IsOutOfLimits(int AIndex, int AType, double AValue, const TDUR207_config_user &AUser,
                              const TDUR207_config_factory &AFactory) const
{
    if (AIndex < 0 || AIndex >= kMeasureIndexCount)
        return false;
    // The magnitude is compared, so a negative power or power factor is judged by its size. A
    // limit of 0 is skipped.
    const double mag = std::fabs(AValue * FMsrMul[AIndex]);
    const double max = GetLimitMaximal(AType, AUser, AFactory);
    const double min = GetLimitMinimal(AType, AUser, AFactory);
    if (max != 0 && mag > max)
        return true;
    if (min != 0 && mag < min)
        return AIndex != miPowerFactor || mag >= 0.001;
    return false;
}
