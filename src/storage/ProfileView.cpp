/*
 * Maps the Data page's date and time controls to view intervals for each profile id. The finest
 * grid is a quarter hour for profile 1; profile 2 and any unknown id use days, profile 3 months
 * and profile 4 years. Every calendar move goes through DecodeDateTime, QDate arithmetic and
 * MakeDateTime, never through adding fractional days. This keeps results on whole milliseconds.
 * Normalise, Step and JumpTo return control values whose interval start ViewFrom and ViewTo turn
 * back into the window shown. The same file provides the group captions and the size text of the
 * information sheet.
 */
#include "storage/ProfileView.h"

#include <QCoreApplication>
#include <QDate>

#include <cmath>

namespace {

// Indexed by the TPSGroup value, so its order must follow the enum.
const char *const kGroupCaptions[kPSGroupCount] = {
    QT_TRANSLATE_NOOP("PSGroup", "Napětí [V]"),     QT_TRANSLATE_NOOP("PSGroup", "Proud [A]"),
    QT_TRANSLATE_NOOP("PSGroup", "Výkon P [kW]"),   QT_TRANSLATE_NOOP("PSGroup", "Výkon Q [kVAr]"),
    QT_TRANSLATE_NOOP("PSGroup", "Výkon S [kVA]"),  QT_TRANSLATE_NOOP("PSGroup", "+kWh, +/-kVArh"),
    QT_TRANSLATE_NOOP("PSGroup", "-kWh, +/-kVArh"), QT_TRANSLATE_NOOP("PSGroup", "1/4h [+/-kW]"),
    QT_TRANSLATE_NOOP("PSGroup", "Účiník"),         QT_TRANSLATE_NOOP("PSGroup", "THD/U [%]"),
    QT_TRANSLATE_NOOP("PSGroup", "THD /I [%]"),     QT_TRANSLATE_NOOP("PSGroup", "Teplota [°C]"),
};

} // namespace

// AValid may be null. When it is given, it reports whether AValue fell inside 0..kPSGroupCount-1.
TPSGroup PSGroupFromInt(int AValue, bool *AValid)
{
    const bool ok = AValue >= 0 && AValue < kPSGroupCount;
    if (AValid)
        *AValid = ok;
    return ok ? static_cast<TPSGroup>(AValue) : psgVoltage;
}

QString PSGroupCaption(TPSGroup AGroup, uint32_t AFileID)
{
    // For profile 1 the PQS group has a fixed caption that is not translated.
    if (AGroup == psgPowerPQS && AFileID == 1)
        return QStringLiteral("P,Q,S [kW/kVAr/kVA]");
    const int i = static_cast<int>(AGroup);
    // Guards against a TPSGroup value cast from outside the enum, which gets an empty caption.
    return i < kPSGroupCount ? QCoreApplication::translate("PSGroup", kGroupCaptions[i]) : QString();
}

namespace PSView {

// The date part and the time-of-day part are encoded separately and then combined. Unset arguments
// default to midnight.
TDateTime MakeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond, int AMSec)
{
    TDateTime d = 0, t = 0;
    TryEncodeDate(AYear, AMonth, ADay, d);
    TryEncodeTime(AHour, AMinute, ASecond, AMSec, t);
    return CombineDateTime(d, t);
}

TDateTime DateOnly(TDateTime AValue)
{
    const TDateTimeParts p = DecodeDateTime(AValue);
    return MakeDateTime(p.year, p.month, p.day);
}

// Keeps the date and truncates minutes to a multiple of 15, dropping seconds and milliseconds:
// 10:44:59.900 becomes 10:30:00.000.
TDateTime FloorQuarterHour(TDateTime AValue)
{
    const TDateTimeParts p = DecodeDateTime(AValue);
    return MakeDateTime(p.year, p.month, p.day, p.hour, p.minute / 15 * 15);
}

TDateTime MonthStart(TDateTime AValue)
{
    const TDateTimeParts p = DecodeDateTime(AValue);
    return MakeDateTime(p.year, p.month, 1);
}

TDateTime YearStart(TDateTime AValue)
{
    const TDateTimeParts p = DecodeDateTime(AValue);
    return MakeDateTime(p.year, 1, 1);
}

// The month is moved from day 1 so QDate never sees an invalid day. The original day is then
// clamped: 31 January plus one month gives 28 or 29 February. The time of day is kept.
TDateTime AddMonths(TDateTime AValue, int AMonths)
{
    const TDateTimeParts p = DecodeDateTime(AValue);
    const QDate d = QDate(p.year, p.month, 1).addMonths(AMonths);
    const int day = std::min(p.day, d.daysInMonth());
    return MakeDateTime(d.year(), d.month(), day, p.hour, p.minute, p.second, p.msec);
}

TDateTime AddSeconds(TDateTime AValue, double ASeconds)
{
    // Through whole milliseconds, so repeated steps do not drift off the grid.
    const TDateTimeParts p = DecodeDateTime(AValue);
    const qint64 ms = ((qint64(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.msec
                      + std::llround(ASeconds * 1000.0);
    const qint64 dayMs = 86400000;
    // Floor division, so a negative total moves to the previous day. For example, 00:00:00 minus 1
    // s gives ms = -1000, so days = -1 and rest = 86399000, which is 23:59:59.000 the day before.
    qint64 days = ms >= 0 ? ms / dayMs : -((-ms + dayMs - 1) / dayMs);
    const qint64 rest = ms - days * dayMs;
    const QDate d = QDate(p.year, p.month, p.day).addDays(days);
    return MakeDateTime(d.year(), d.month(), d.day(), int(rest / 3600000), int(rest / 60000 % 60),
                        int(rest / 1000 % 60), int(rest % 1000));
}

TDateTime IntervalStart(uint32_t AFileID, TDateTime ADT)
{
    switch (AFileID) {
    // Only profile 1 uses the quarter-hour grid; every id other than 1, 3 and 4 falls to the day
    // grid.
    case 1:
        return FloorQuarterHour(ADT);
    case 3:
        return MonthStart(ADT);
    case 4:
        return YearStart(ADT);
    default:
        return DateOnly(ADT);
    }
}

TDateTime ViewFrom(uint32_t AFileID, const TPSViewControls &AControls)
{
    return IntervalStart(AFileID, AControls.Date);
}

TDateTime ViewTo(uint32_t AFileID, TDateTime AFrom)
{
    switch (AFileID) {
    case 1:
        // A profile 1 window runs 930 s past its start, which is one quarter hour plus 30 s.
        return AddSeconds(AFrom, 930);
    case 3:
        // For profile 3 this is the last day of the month at midnight: the next month's start
        // minus one day.
        return AddMonths(MonthStart(AFrom), 1) - 1.0;
    case 4:
        // For profile 4 this is 1 December of the same year, the start of its twelfth monthly row.
        return AddMonths(YearStart(AFrom), 11);
    default:
        // For the day grid, 85500 s reaches 23:45, the start of the 96th quarter-hour row.
        return AddSeconds(AFrom, 85500);
    }
}

TDateTime StepInterval(uint32_t AFileID, TDateTime AFrom, int ADirection)
{
    // Only the sign of ADirection counts; zero steps forward.
    const int dir = ADirection >= 0 ? 1 : -1;
    switch (AFileID) {
    case 1:
        // Profile 1 floors first, so a start off the grid still steps to a quarter-hour boundary.
        return AddSeconds(FloorQuarterHour(AFrom), dir * 900.0);
    case 3:
        return AddMonths(MonthStart(AFrom), dir);
    case 4:
        return AddMonths(YearStart(AFrom), dir * 12);
    default:
        // The day grid adds exactly one day; AFrom is not truncated first, so any time of day it
        // carries is kept.
        return AddSeconds(AFrom, dir * 86400.0);
    }
}

namespace {

TDateTime TimeOfDay(TDateTime AValue)
{
    const TDateTimeParts p = DecodeDateTime(AValue);
    TDateTime t = 0;
    TryEncodeTime(p.hour, p.minute, p.second, p.msec, t);
    return t;
}

TDateTime DatePlusTime(const TPSViewControls &AControls)
{
    return CombineDateTime(DateOnly(AControls.Date), TimeOfDay(AControls.Time));
}

} // namespace

TPSViewControls Normalise(uint32_t AFileID, const TPSViewControls &AControls)
{
    TPSViewControls c = AControls;
    switch (AFileID) {
    case 1:
        // Profile 1 combines the date control's day with the time control's time of day, then
        // floors to the quarter hour. For example, 3 May with 10:44 sets both controls to 3 May
        // 10:30.
        c.Date = c.Time = FloorQuarterHour(DatePlusTime(AControls));
        break;
    case 3:
    case 4:
        c.Date = c.Time = IntervalStart(AFileID, AControls.Date);
        break;
    default:
        // For the day grid only the time control changes, to the date at midnight; the date
        // control keeps whatever time it holds.
        c.Time = DateOnly(AControls.Date);
        break;
    }
    return c;
}

TPSViewControls Step(uint32_t AFileID, const TPSViewControls &AControls, int ADirection)
{
    TPSViewControls c;
    switch (AFileID) {
    case 1:
        c.Date = c.Time = StepInterval(1, DatePlusTime(AControls), ADirection);
        break;
    case 3:
    case 4:
        c.Date = StepInterval(AFileID, AControls.Date, ADirection);
        // Outside profile 1 the time control is reset to midnight of the new date.
        c.Time = DateOnly(c.Date);
        break;
    default:
        c.Date = StepInterval(2, AControls.Date, ADirection);
        c.Time = DateOnly(c.Date);
        break;
    }
    return c;
}

bool JumpTo(uint32_t AFileID, TDateTime ADT, TPSViewControls &AOut)
{
    // Rejects NaN, infinities and anything before 1 January 2000, leaving AOut as it was.
    if (!std::isfinite(ADT) || ADT < MakeDateTime(2000, 1, 1))
        return false;
    AOut.Date = AOut.Time = IntervalStart(AFileID, ADT);
    return true;
}

uint32_t DrillDownTarget(uint32_t AFileID)
{
    // Maps 2 to 1, 3 to 2 and 4 to 3; every other id gives 0.
    return AFileID >= 2 && AFileID <= 4 ? AFileID - 1 : 0;
}

QString SizeText(uint64_t AKiB)
{
    // Below 1024 KiB the value is shown as a whole kB count.
    if (AKiB < 1024)
        return QStringLiteral("%1 kB").arg(AKiB);
    const double v = static_cast<double>(AKiB);
    // The number of decimals drops as the size grows (2 below 10 MiB, 1 below 100 MiB, none below
    // 1000 MiB). For example, 1500 KiB gives 1500/1024, about 1.46 MB.
    if (AKiB <= 10239)
        return FormatFixed(v / 1024.0, 2) + QStringLiteral(" MB");
    if (AKiB <= 102399)
        return FormatFixed(v / 1024.0, 1) + QStringLiteral(" MB");
    if (AKiB <= 1023999)
        return FormatFixed(v / 1024.0, 0) + QStringLiteral(" MB");
    // From 1024000 KiB the unit becomes GB with two decimals. For example, 2000000 KiB divided by
    // 1048576 is about 1.91.
    return FormatFixed(v / 1048576.0, 2) + QStringLiteral(" GB");
}

} // namespace PSView
