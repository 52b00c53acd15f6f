/*
 * Maps a measurement group and series number to a value read from one measurement record, to a
 * series label and to a unit, and builds the chart titles from the group title and the current
 * scale's units. GetSeriesValue picks the group's record fields and multiplies them by the scale's
 * multiplier for the group's quantity. The titles use GroupUnitIndex to choose the unit shown in
 * brackets.
 */
#include "pages/VAWSeries.h"

int GroupUnitIndex(int AGroup)
{
    switch (AGroup) {
    case mgVoltage:
        return miVoltage;
    case mgCurrent:
        return miCurrent;
    case mgPowerReactive:
        return miPowerReactive;
    case mgPowerApparent:
        return miPowerApparent;
    case mgPowerFactor:
        return miPowerFactor;
    case mgTHDU:
    case mgTHDI:
        return miTHD;
    case mgPowerAngle:
    case mgVoltageAngle:
        return miAngle;
    // Active power, the combined P, Q, S group, mgNone and any unknown value all fall here.
    default:
        return miPowerActive;
    }
}

bool GroupHasTotal(int AGroup)
{
    return AGroup == mgCurrent || AGroup == mgPowerActive || AGroup == mgPowerReactive ||
           AGroup == mgPowerApparent || AGroup == mgPowerFactor;
}

double GetSeriesValue(int AGroup, const TVAWScale &AScale, const TDUR207_measurement_values &AData, int ASeries)
{
    if (ASeries < 0 || ASeries >= kVAWSeriesCount)
        return 0.0;
    // pick puts the four candidates into a small array and returns the one at ASeries, already
    // checked to be 0..3. A literal 0 fills any slot the group lacks, such as Total for voltage or
    // L1 for the voltage angle.
    auto pick = [ASeries](float A, float B, float C, float T) -> double {
        const float v[kVAWSeriesCount] = {A, B, C, T};
        return v[ASeries];
    };
    const auto &m = AScale.FMsrMul;
    switch (AGroup) {
    case mgVoltage:
        return pick(AData.UrmsA, AData.UrmsB, AData.UrmsC, 0) * m[miVoltage];
    case mgCurrent:
        return pick(AData.IrmsA, AData.IrmsB, AData.IrmsC, AData.IrmsN) * m[miCurrent];
    case mgPowerActive:
        return pick(AData.PmeanA, AData.PmeanB, AData.PmeanC, AData.PmeanT) * m[miPowerActive];
    case mgPowerReactive:
        return pick(AData.QmeanA, AData.QmeanB, AData.QmeanC, AData.QmeanT) * m[miPowerReactive];
    case mgPowerApparent:
        return pick(AData.SmeanA, AData.SmeanB, AData.SmeanC, AData.SAmeanT) * m[miPowerApparent];
    // Series 0, 1 and 2 are the total P, Q and S, each with its own multiplier; series 3 is 0.
    case mgPowerPQSTotal:
        switch (ASeries) {
        case 0:
            return AData.PmeanT * m[miPowerActive];
        case 1:
            return AData.QmeanT * m[miPowerReactive];
        case 2:
            return AData.SAmeanT * m[miPowerApparent];
        default:
            return 0.0;
        }
    case mgPowerFactor:
        return pick(AData.PFmeanA, AData.PFmeanB, AData.PFmeanC, AData.PFmeanT) * m[miPowerFactor];
    case mgTHDU:
        return pick(AData.THDUA, AData.THDUB, AData.THDUC, 0) * m[miTHD];
    case mgTHDI:
        return pick(AData.THDIA, AData.THDIB, AData.THDIC, 0) * m[miTHD];
    case mgPowerAngle:
        return pick(AData.PAngleA, AData.PAngleB, AData.PAngleC, 0) * m[miAngle];
    case mgVoltageAngle:
        return pick(0, AData.UAngleB, AData.UAngleC, 0) * m[miAngle];
    default:
        return 0.0;
    }
}

QString GetSeriesLabel(int AGroup, int ASeries)
{
    // The total-powers group is labelled by quantity and every other group by phase; "NaN" marks a
    // fourth series that carries no values.
    if (AGroup == mgPowerPQSTotal) {
        static const char *const pqs[kVAWSeriesCount] = {"P", "Q", "S", "NaN"};
        return (ASeries >= 0 && ASeries < kVAWSeriesCount) ? QString::fromLatin1(pqs[ASeries]) : QString();
    }
    switch (ASeries) {
    case 0:
        return QStringLiteral("L1");
    case 1:
        return QStringLiteral("L2");
    case 2:
        return QStringLiteral("L3");
    case 3:
        return GroupHasTotal(AGroup) ? QStringLiteral("TOTAL") : QStringLiteral("NaN");
    default:
        return {};
    }
}

namespace {

// A group whose unit is empty, such as the power factor, gets the bare title with no bracket.
QString GroupTitleWithUnit(int AGroup, const TVAWScale &AScale)
{
    QString t = MeasureGroupTitle(AGroup);
    const QString &unit = AScale.FMsrUnit[GroupUnitIndex(AGroup)];
    if (!unit.isEmpty())
        t += QStringLiteral(" [%1]").arg(unit);
    return t;
}

} // namespace

QString BarChartTitle(int AGroup, const TVAWScale &AScale)
{
    // The total-powers group mixes three units, so its bar title lists only the units.
    if (AGroup == mgPowerPQSTotal)
        return QStringLiteral("%1, %2, %3")
            .arg(AScale.FMsrUnit[miPowerActive], AScale.FMsrUnit[miPowerReactive], AScale.FMsrUnit[miPowerApparent]);
    return GroupTitleWithUnit(AGroup, AScale);
}

QString TimeChartTitle(int AGroup, const TVAWScale &AScale, const QString &ADescription)
{
    // The description goes in parentheses after the title; the total-powers group puts its three
    // units in one bracket.
    if (AGroup == mgPowerPQSTotal)
        return QStringLiteral("%1 [%2, %3, %4] (%5)")
            .arg(MeasureGroupTitle(AGroup), AScale.FMsrUnit[miPowerActive], AScale.FMsrUnit[miPowerReactive],
                 AScale.FMsrUnit[miPowerApparent], ADescription);
    return QStringLiteral("%1 (%2)").arg(GroupTitleWithUnit(AGroup, AScale), ADescription);
}
