#pragma once
// The program's date-times and its fixed number and date formats.
//
// In memory a date-time is a day count in a double: the whole part counts
// days since 30 December 1899, the fraction is the time of day. The meter
// keeps its dates as packed 32-bit values (year - 2020, month, day, hour,
// minute, second in 6/4/5/5/6/6 bits; 0 = no date).
//
// Every text the program shows or writes uses the formats below, whatever
// the user's locale: date separator ".", time separator ":", decimal comma,
// short date "d.m.yyyy", long date "d. mmmm yyyy", short time "h:mm", long
// time "hh:mm:ss", Czech month and day names. Patterns follow the
// program's own date-time pattern language (see FormatDateTime).
//
// Plain functions without state; callable from any thread.

#include <QDateTime>
#include <QString>

#include <cstdint>

using TDateTime = double;

namespace DUR207Format {
inline constexpr QChar kDateSeparator = u'.';
inline constexpr QChar kTimeSeparator = u':';
inline constexpr QChar kDecimalSeparator = u',';
inline constexpr const char *kShortDateFormat = "d.m.yyyy";
inline constexpr const char *kLongDateFormat = "d. mmmm yyyy";
inline constexpr const char *kShortTimeFormat = "h:mm";
inline constexpr const char *kLongTimeFormat = "hh:mm:ss";
// Short date and long time: the default of FormatDateTime and FormatPackedDateTime.
inline constexpr const char *kDefaultDateTimeFormat = "d.m.yyyy hh:mm:ss";
} // namespace DUR207Format

// Month and day names in the user-interface language (Czech without a
// translation), index 1..12 (months) and 1..7 (days, 1 = Sunday); empty
// text outside the range.
QString LongMonthName(int AMonth);
QString ShortMonthName(int AMonth);
QString LongDayName(int ADayOfWeek);
QString ShortDayName(int ADayOfWeek);

// ---- Day counts ----

constexpr double kMSecsPerDay = 86400000.0;

// False (AResult untouched) when the parts are not a real date / time of day
// (hour 0..23, minute and second 0..59, milliseconds 0..999).
bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime &AResult);
bool TryEncodeTime(int AHour, int AMinute, int ASecond, int AMSec, TDateTime &AResult);
// Date part + time part; for days before the epoch the time still counts
// forward within the day.
TDateTime CombineDateTime(TDateTime ADate, TDateTime ATime);

struct TDateTimeParts
{
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 7; // 1 = Sunday .. 7 = Saturday
};
// Rounded to the millisecond; a fraction that rounds to a whole day moves
// to the next day.
TDateTimeParts DecodeDateTime(TDateTime AValue);

// Qt conversions read and build wall-clock fields; no time-zone arithmetic.
TDateTime DateTimeFromQt(const QDateTime &AValue);
TDateTime DateFromQt(const QDate &ADate);
QDate DateOfDateTime(TDateTime AValue);
QTime TimeOfDateTime(TDateTime AValue);
QDateTime DateTimeToQt(TDateTime AValue, Qt::TimeSpec ASpec = Qt::LocalTime);
// The computer's current local date-time.
TDateTime NowDateTime();

// ---- Packed date-times ----

// Milliseconds are dropped. The year field is (year - 2020) shifted into
// bits 31..26 without masking: years outside 2020..2083 do not pack
// meaningfully.
uint32_t PackDateTime(TDateTime AValue);
uint32_t PackDateTimeParts(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond);
// Date part and time part are each taken only when real; an invalid part
// counts as 0 (the epoch date, midnight).
TDateTime UnpackDateTime(uint32_t AValue);
bool IsValidPackedDateTime(uint32_t AValue);
// Empty for 0; AFormat empty means the default date-time format.
QString FormatPackedDateTime(uint32_t AValue, const QString &AFormat = {});

// ---- Formatting ----

// The program's pattern language: d dd (day), ddd dddd (day name), m mm
// (month, or minutes directly after an hour token), mmm mmmm (month name),
// yy yyyy, h hh, n nn (minutes), s ss, z zzz (milliseconds), c (default
// format), "/" and ":" (separators above), text in '…' or "…" as is;
// letters are case-insensitive and every other character is copied.
QString FormatDateTime(const QString &AFormat, TDateTime AValue);

// "%.Nf" with the decimal comma; no thousands separators.
QString FormatFixed(double AValue, int ADecimals);
// Shortest text of the value, up to 15 significant digits, decimal comma.
QString FormatFloatShort(double AValue);
// Reads a number written with the decimal comma (a point is accepted too);
// surrounding blanks are ignored. AOk false for anything else.
double ParseFloat(const QString &AText, bool *AOk = nullptr);
