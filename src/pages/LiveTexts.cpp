/*
 * Formats meter values as display texts: energy from whole and thousandths parts, a fixed nominal
 * voltage pair, current from mA, and storage from kB.
 */
#include "pages/LiveTexts.h"

#include "meter/DUR207DateTime.h"

QString EnergyText(uint32_t AWhole, uint16_t ARemainder)
{
    return FormatFixed(static_cast<double>(AWhole) + ARemainder / 1000.0, 3);
}

QString NominalVoltageText(uint16_t ANominalVoltageV)
{
    switch (ANominalVoltageV) {
    case 57:
        return QStringLiteral("57,7/100 V");
    case 230:
        return QStringLiteral("230/400 V");
    default:
        return QStringLiteral("?");
    }
}

QString NominalCurrentText(uint16_t ANominalCurrentmA)
{
    return FormatFixed(ANominalCurrentmA / 1000.0, 1) + QStringLiteral(" A");
}

QString StorageMBText(uint32_t AkB)
{
    // 2048 kB gives 2,0 MB.
    return FormatFixed(AkB / 1024.0, 1) + QStringLiteral(" MB");
}
