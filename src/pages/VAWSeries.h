#pragma once
// What the live values charts show for a measurement group: series values
// and labels, the unit of the group, the chart titles. Pure functions.

#include "pages/VAWMeasure.h"

#include <QString>

constexpr int kVAWSeriesCount = 4; // L1, L2, L3, Total

// Quantity index of the group's unit (the power index for groups without one).
int GroupUnitIndex(int AGroup);
// Groups whose fourth series (Total) carries values: 2, 3, 4, 5 and 7.
bool GroupHasTotal(int AGroup);

// Value of series ASeries (0..3) of the group from one record, in display
// units; 0 where the group has no such value.
double GetSeriesValue(int AGroup, const TVAWScale &AScale, const TDUR207_measurement_values &AData, int ASeries);
// "L1", "L2", "L3", "TOTAL"/"NaN"; "P", "Q", "S", "NaN" for the total powers.
QString GetSeriesLabel(int AGroup, int ASeries);

QString BarChartTitle(int AGroup, const TVAWScale &AScale);
// ADescription is the meter's user description shown after the title.
QString TimeChartTitle(int AGroup, const TVAWScale &AScale, const QString &ADescription);
