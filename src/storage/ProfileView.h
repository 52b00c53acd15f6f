#pragma once
// What the Data page shows of a profile, without a widget: the measurement
// groups and their captions, the view interval of each profile and the
// moves between intervals (normalising the date and time controls, next /
// previous, first / last, drill-down to the finer profile), and the size
// format of the information sheet.
//
// The date and time controls are modelled as two day-count date-times, as
// the page keeps them: the date control's value carries a date and may carry
// a time, the time control's value carries the time of day that P1 uses.
// Plain functions; callable from any thread.

#include "meter/DUR207DateTime.h"

#include <QString>

#include <cstdint>

// The measurement group of the Data page; the value is also the tag of its
// menu item and what the settings store.
enum TPSGroup : uint8_t {
    psgVoltage = 0,
    psgCurrent,
    psgPowerP,
    psgPowerQ,
    psgPowerS,
    psgPowerPQS,
    psgNEnergy,
    psgMaxH4,
    psgPF,
    psgTHDU,
    psgTHDI,
    psgTemp,
};
constexpr int kPSGroupCount = 12;

// AValue as a group; AValid false (psgVoltage returned) outside 0..11.
TPSGroup PSGroupFromInt(int AValue, bool *AValid = nullptr);
// The menu caption of a group; group 5 reads differently for P1.
QString PSGroupCaption(TPSGroup AGroup, uint32_t AFileID);

// The two date and time controls of the page's top bar.
struct TPSViewControls
{
    TDateTime Date = 0; // date control (date, possibly with a time)
    TDateTime Time = 0; // time control (its time of day counts)
    bool operator==(const TPSViewControls &) const = default;
};

namespace PSView {

// Profile ids 1..4; anything else is treated as P2 by the functions below.
constexpr TDateTime kP1Length = 930.0 / 86400.0;    // a quarter hour plus 30 s
constexpr TDateTime kP2Length = 85500.0 / 86400.0;  // 00:00 .. 23:45

// Rounding helpers on day counts (exact to the millisecond).
TDateTime MakeDateTime(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0,
                       int AMSec = 0);
TDateTime DateOnly(TDateTime AValue);
TDateTime FloorQuarterHour(TDateTime AValue);
TDateTime MonthStart(TDateTime AValue);
TDateTime YearStart(TDateTime AValue);
TDateTime AddMonths(TDateTime AValue, int AMonths);
TDateTime AddSeconds(TDateTime AValue, double ASeconds);

// The view interval that the controls select.
TDateTime ViewFrom(uint32_t AFileID, const TPSViewControls &AControls);
TDateTime ViewTo(uint32_t AFileID, TDateTime AFrom);
// The grid start of the interval that contains ADT (the view start that
// First / Last and the settings put into the controls).
TDateTime IntervalStart(uint32_t AFileID, TDateTime ADT);
// The start of the interval that follows (ADirection > 0) or precedes the
// one that starts at AFrom.
TDateTime StepInterval(uint32_t AFileID, TDateTime AFrom, int ADirection);

// Reload's normalisation of the controls.
TPSViewControls Normalise(uint32_t AFileID, const TPSViewControls &AControls);
// Next (ADirection +1) / Previous (-1): the controls of the new interval.
TPSViewControls Step(uint32_t AFileID, const TPSViewControls &AControls, int ADirection);
// First / Last: the controls for the interval that holds ADT; false (AOut
// untouched) when ADT lies before 1 January 2000 (no records).
bool JumpTo(uint32_t AFileID, TDateTime ADT, TPSViewControls &AOut);

// Drill-down: the next finer profile (P1 for P2, P2 for P3, P3 for P4), 0
// for P1.
uint32_t DrillDownTarget(uint32_t AFileID);

// A size in KiB: "512 kB", "2,00 MB", "1,91 GB".
QString SizeText(uint64_t AKiB);

} // namespace PSView
