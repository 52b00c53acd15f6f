#pragma once
// Display scale, number format and limits of the live values ("V, A, W")
// page. Plain value types without widgets, shared by the page, its charts,
// the CSV recording and rovav-cli; used on one thread at a time.
//
// Limits depend on the cached meter configuration, so every limit function
// takes the configuration records of the moment instead of keeping a copy.

#include "meter/DUR207Records.h"

#include <QString>

#include <array>
#include <cstdint>

// Measurement group shown in the charts; the ordinal is the tag of the menu
// item and header label that selects it, the value of the INI key
// "MeasureGroup" and the limit type of the limit functions.
enum TMeasureGroup : uint8_t {
    mgNone = 0,
    mgVoltage,
    mgCurrent,
    mgPowerActive,
    mgPowerReactive,
    mgPowerApparent,
    mgPowerPQSTotal,
    mgPowerFactor,
    mgTHDU,
    mgTHDI,
    mgPowerAngle,
    mgVoltageAngle,
};
constexpr int kMeasureGroupCount = 12;

constexpr bool IsMeasureGroup(int AValue) { return AValue >= 0 && AValue < kMeasureGroupCount; }
// Empty for mgNone and for values outside the enumeration.
QString MeasureGroupTitle(int AGroup);

// Quantity indexes of the display scale.
enum TMeasureIndex : int {
    miVoltage = 0,
    miCurrent = 1,
    miPowerActive = 2,
    miPowerReactive = 3,
    miPowerApparent = 4,
    miPowerFactor = 5,
    miTHD = 6,
    miAngle = 7,
    miFrequency = 8,
    miTemperature = 9,
};
constexpr int kMeasureIndexCount = 10;

using TMeasuresMultiplier = std::array<double, kMeasureIndexCount>;
using TMeasuresPrecision = std::array<int32_t, kMeasureIndexCount>;
using TMeasuresUnit = std::array<QString, kMeasureIndexCount>;

// Primary nominal values of the connected meter (volts, amperes, kW).
double NominalVoltage(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory);
double NominalCurrent(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory);
double NominalPower(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory);

class TVAWScale
{
public:
    TVAWScale() { Clear(); }

    // Multipliers 1, precision 0, the base units.
    void Clear();
    // Scale chosen from the transformer ratios and the nominal power.
    void UpdateScales(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory);

    // AValue times the multiplier, right-aligned in 8 characters with the
    // index's decimals (THD: 1 below 10, else 0) and the decimal comma;
    // " unit" follows unless ANoUnit or the unit is empty. A wider number is
    // not cut. Empty for an index outside 0..9.
    QString FormatMeasure(int AIndex, bool ANoUnit, double AValue) const;
    // Decimals FormatMeasure uses for AValue (unscaled).
    int Precision(int AIndex, double AValue) const;

    // Limits in display units; 0 = none. AType is a TMeasureGroup ordinal.
    double GetNominal(int AType, const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory) const;
    double GetLimitMaximal(int AType, const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory) const;
    double GetLimitMinimal(int AType, const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory) const;
    // The page's red-label rule; a power factor below 0,001 (no load) is
    // never under its lower limit.
    bool IsOutOfLimits(int AIndex, int AType, double AValue, const TDUR207_config_user &AUser,
                       const TDUR207_config_factory &AFactory) const;

    TMeasuresMultiplier FMsrMul;
    TMeasuresPrecision FMsrPrec;
    TMeasuresUnit FMsrUnit;
};
