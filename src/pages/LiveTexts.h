#pragma once

#include <QString>

#include <cstdint>

// Value texts of the "kWh" and "Info" pages, in the program's fixed number
// format (decimal comma, no grouping).

// whole + remainder / 1000 as "%.3f": 12 and 345 give "12,345".
QString EnergyText(uint32_t AWhole, uint16_t ARemainder);

// "57,7/100 V" for 57, "230/400 V" for 230, "?" otherwise.
QString NominalVoltageText(uint16_t ANominalVoltageV);
// "%.1f A" of the current in mA.
QString NominalCurrentText(uint16_t ANominalCurrentmA);
// "%.1f MB" of a size in kB.
QString StorageMBText(uint32_t AkB);
