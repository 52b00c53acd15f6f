/*
 * Converts between a floating day count (whole days since 30 December 1899, with the time of day
 * as the fraction) and Qt dates, split parts and a 32-bit packed meter timestamp. Every decoding
 * path goes through SplitDateTime, which separates whole days from milliseconds. DecodeDateTime
 * then turns those into parts for formatting and packing. FormatDateTime expands letter tokens
 * recursively, using the translatable Czech month and day names. Number helpers swap '.' with the
 * configured decimal separator in both directions.
 */
#include "meter/DUR207DateTime.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace {

// Julian day of 30 December 1899, day 0 of the day count.
constexpr qint64 kEpochJulianDay = 2415019;
// An integer milliseconds-per-day value, used when rounding carries a full day over.
constexpr qint64 kMSecsPerDayInt = 86400000;

// Czech names, shown in the user-interface language.
const char *const kLongMonthNames[12] = {
    QT_TRANSLATE_NOOP("DUR207DateTime", "leden"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "únor"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "březen"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "duben"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "květen"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "červen"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "červenec"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "srpen"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "září"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "říjen"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "listopad"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "prosinec"),
};
const char *const kShortMonthNames[12] = {
    QT_TRANSLATE_NOOP("DUR207DateTime", "led"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "úno"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "bře"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "dub"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "kvě"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "čvn"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "čvc"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "srp"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "zář"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "říj"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "lis"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "pro"),
};
// Index 0 is Sunday, matching the 1 = Sunday numbering that DecodeDateTime produces.
const char *const kLongDayNames[7] = {
    QT_TRANSLATE_NOOP("DUR207DateTime", "neděle"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "pondělí"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "úterý"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "středa"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "čtvrtek"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "pátek"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "sobota"),
};
const char *const kShortDayNames[7] = {
    QT_TRANSLATE_NOOP("DUR207DateTime", "ne"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "po"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "út"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "st"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "čt"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "pá"),
    QT_TRANSLATE_NOOP("DUR207DateTime", "so"),
};

// Translated on each call, so the text follows the language loaded at that moment.
QString Name(const char *ASource)
{
    return QCoreApplication::translate("DUR207DateTime", ASource);
}

// Zero-padded to at least AWidth digits without truncating: Pad(7, 2) gives "07".
QString Pad(int AValue, int AWidth)
{
    return QStringLiteral("%1").arg(AValue, AWidth, 10, QLatin1Char('0'));
}

QDate DateFromDays(qint64 ADays)
{
    // Day 0 maps to Julian day 2415019, and day 2 is 1 January 1900.
    return QDate::fromJulianDay(kEpochJulianDay + ADays);
}

// Whole days (towards zero, as the day count stores them) and milliseconds
// of the time of day.
void SplitDateTime(TDateTime AValue, qint64 &ADays, qint64 &AMSec)
{
    // NaN or infinity decodes as day 0 at midnight instead of producing undefined casts.
    if (!std::isfinite(AValue)) {
        ADays = 0;
        AMSec = 0;
        return;
    }
    // Negative values keep the time as a positive magnitude. For example, -1.25 gives days -1 and
    // msec 21600000 (six hours).
    const double whole = std::trunc(AValue);
    ADays = static_cast<qint64>(whole);
    AMSec = std::llround(std::fabs(AValue - whole) * kMSecsPerDay);
    // Rounding can reach a full day, for example 0.99999999999. The excess then moves to the next
    // day, away from zero.
    if (AMSec >= kMSecsPerDayInt) {
        AMSec -= kMSecsPerDayInt;
        ADays += AValue < 0 ? -1 : 1;
    }
}

} // namespace

QString LongMonthName(int AMonth)
{
    return AMonth >= 1 && AMonth <= 12 ? Name(kLongMonthNames[AMonth - 1]) : QString();
}

QString ShortMonthName(int AMonth)
{
    return AMonth >= 1 && AMonth <= 12 ? Name(kShortMonthNames[AMonth - 1]) : QString();
}

QString LongDayName(int ADayOfWeek)
{
    return ADayOfWeek >= 1 && ADayOfWeek <= 7 ? Name(kLongDayNames[ADayOfWeek - 1]) : QString();
}

QString ShortDayName(int ADayOfWeek)
{
    return ADayOfWeek >= 1 && ADayOfWeek <= 7 ? Name(kShortDayNames[ADayOfWeek - 1]) : QString();
}

bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime &AResult)
{
    // Besides QDate's own checks (a 29 February in a non-leap year fails), the year must be
    // 1..9999.
    if (AYear < 1 || AYear > 9999 || !QDate::isValid(AYear, AMonth, ADay))
        return false;
    AResult = static_cast<double>(QDate(AYear, AMonth, ADay).toJulianDay() - kEpochJulianDay);
    return true;
}

bool TryEncodeTime(int AHour, int AMinute, int ASecond, int AMSec, TDateTime &AResult)
{
    if (AHour < 0 || AHour > 23 || AMinute < 0 || AMinute > 59 || ASecond < 0 || ASecond > 59 || AMSec < 0
        || AMSec > 999)
        return false;
    // Gives a fraction of a day; for example, 06:00:00.000 gives 0.25.
    AResult = ((AHour * 3600.0 + AMinute * 60.0 + ASecond) * 1000.0 + AMSec) / kMSecsPerDay;
    return true;
}

TDateTime CombineDateTime(TDateTime ADate, TDateTime ATime)
{
    // For negative dates the time is subtracted, so the fraction grows away from zero as
    // SplitDateTime expects: -1 and 0.25 give -1.25.
    return ADate >= 0 ? ADate + ATime : ADate - ATime;
}

TDateTimeParts DecodeDateTime(TDateTime AValue)
{
    qint64 days = 0;
    qint64 msec = 0;
    SplitDateTime(AValue, days, msec);
    TDateTimeParts parts;
    const QDate date = DateFromDays(days);
    // For an invalid date, the year, month, day and weekday keep their TDateTimeParts defaults;
    // the time fields are still filled.
    if (date.isValid()) {
        parts.year = date.year();
        parts.month = date.month();
        parts.day = date.day();
        // Moves Sunday from 7 to 1 and Monday from 1 to 2, to index the day-name tables.
        parts.dayOfWeek = date.dayOfWeek() % 7 + 1; // Qt: 1 = Monday .. 7 = Sunday
    }
    // msec is below one day after SplitDateTime, so the hour stays within 0..23.
    parts.hour = static_cast<int>(msec / 3600000);
    parts.minute = static_cast<int>(msec / 60000 % 60);
    parts.second = static_cast<int>(msec / 1000 % 60);
    parts.msec = static_cast<int>(msec % 1000);
    return parts;
}

TDateTime DateFromQt(const QDate &ADate)
{
    // An invalid date becomes day 0.
    return ADate.isValid() ? static_cast<double>(ADate.toJulianDay() - kEpochJulianDay) : 0.0;
}

TDateTime DateTimeFromQt(const QDateTime &AValue)
{
    if (!AValue.isValid())
        return 0.0;
    const QTime t = AValue.time();
    // The time is taken from the QDateTime as it stands, in its own time spec, without conversion.
    return CombineDateTime(DateFromQt(AValue.date()), t.msecsSinceStartOfDay() / kMSecsPerDay);
}

QDate DateOfDateTime(TDateTime AValue)
{
    qint64 days = 0;
    qint64 msec = 0;
    SplitDateTime(AValue, days, msec);
    return DateFromDays(days);
}

QTime TimeOfDateTime(TDateTime AValue)
{
    qint64 days = 0;
    qint64 msec = 0;
    SplitDateTime(AValue, days, msec);
    // Fits in int because SplitDateTime keeps msec below one day.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msec));
}

QDateTime DateTimeToQt(TDateTime AValue, Qt::TimeSpec ASpec)
{
    return QDateTime(DateOfDateTime(AValue), TimeOfDateTime(AValue), ASpec);
}

TDateTime NowDateTime()
{
    return DateTimeFromQt(QDateTime::currentDateTime());
}

// Bit layout: year-2020 in bits 26..31, month 22..25, day 17..21, hour 12..16, minute 6..11,
// second 0..5. For example, 2021-03-15 10:30:45 gives
// (1<<26)|(3<<22)|(15<<17)|(10<<12)|(30<<6)|45.
uint32_t PackDateTimeParts(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond)
{
    // Unsigned arithmetic: an out-of-range year wraps instead of overflowing.
    return (static_cast<uint32_t>(AYear - 2020) << 26) | ((static_cast<uint32_t>(AMonth) & 0xF) << 22)
           | ((static_cast<uint32_t>(ADay) & 0x1F) << 17) | ((static_cast<uint32_t>(AHour) & 0x1F) << 12)
           | ((static_cast<uint32_t>(AMinute) & 0x3F) << 6) | (static_cast<uint32_t>(ASecond) & 0x3F);
}

uint32_t PackDateTime(TDateTime AValue)
{
    // Milliseconds are dropped; the packed form has whole seconds only.
    const TDateTimeParts p = DecodeDateTime(AValue);
    return PackDateTimeParts(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

namespace {

struct TPackedFields
{
    int year, month, day, hour, minute, second;
};

TPackedFields SplitPacked(uint32_t AValue)
{
    // Inverse of PackDateTimeParts. The six year bits give years 2020..2083.
    return {static_cast<int>(AValue >> 26) + 2020, static_cast<int>((AValue >> 22) & 0xF),
            static_cast<int>((AValue >> 17) & 0x1F),   static_cast<int>((AValue >> 12) & 0x1F),
            static_cast<int>((AValue >> 6) & 0x3F),    static_cast<int>(AValue & 0x3F)};
}

} // namespace

TDateTime UnpackDateTime(uint32_t AValue)
{
    const TPackedFields f = SplitPacked(AValue);
    TDateTime date = 0.0;
    TDateTime time = 0.0;
    // The date and time are checked separately: a bad month zeroes only the date part and keeps
    // the time.
    if (!TryEncodeDate(f.year, f.month, f.day, date))
        date = 0.0;
    if (!TryEncodeTime(f.hour, f.minute, f.second, 0, time))
        time = 0.0;
    return CombineDateTime(date, time);
}

bool IsValidPackedDateTime(uint32_t AValue)
{
    const TPackedFields f = SplitPacked(AValue);
    TDateTime dummy = 0.0;
    return TryEncodeDate(f.year, f.month, f.day, dummy) && TryEncodeTime(f.hour, f.minute, f.second, 0, dummy);
}

QString FormatPackedDateTime(uint32_t AValue, const QString &AFormat)
{
    // Packed 0 formats as empty text instead of going through decoding.
    if (AValue == 0)
        return {};
    return FormatDateTime(AFormat.isEmpty() ? QString::fromLatin1(DUR207Format::kDefaultDateTimeFormat) : AFormat,
                          UnpackDateTime(AValue));
}

QString FormatDateTime(const QString &AFormat, TDateTime AValue)
{
    const TDateTimeParts p = DecodeDateTime(AValue);
    QString out;
    QChar lastToken;
    const qsizetype n = AFormat.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = AFormat[i];
        // Quoted text is copied verbatim. An unterminated quote copies to the end of the format.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = AFormat.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += AFormat.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == u'/') {
            out += DUR207Format::kDateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += DUR207Format::kTimeSeparator;
            ++i;
            continue;
        }
        // Non-letters and non-ASCII characters are copied as they are. They do not reset
        // lastToken, so in "hh:mm" the "mm" still means minutes.
        if (!c.isLetter() || c.unicode() > 0x7F) {
            out += c;
            ++i;
            continue;
        }
        QChar token = c.toLower();
        qsizetype run = 1;
        // A run is matched regardless of case, so "Dd" counts as a two-letter day token.
        while (i + run < n && AFormat[i + run].toLower() == token)
            ++run;
        // "m" directly after an hour token means minutes.
        if (token == u'm' && lastToken == u'h')
            token = u'n';
        lastToken = token;
        switch (token.unicode()) {
        case 'c':
            // Forced to one character, so "cc" prints the default date-time twice.
            run = 1;
            out += FormatDateTime(QString::fromLatin1(DUR207Format::kDefaultDateTimeFormat), AValue);
            break;
        case 'd':
            // Runs longer than 6 are split: "dddddddd" uses 6 here and then formats the remaining
            // "dd" as a padded day.
            run = std::min<qsizetype>(run, 6);
            if (run == 1)
                out += QString::number(p.day);
            else if (run == 2)
                out += Pad(p.day, 2);
            else if (run == 3)
                out += ShortDayName(p.dayOfWeek);
            else if (run == 4)
                out += LongDayName(p.dayOfWeek);
            else if (run == 5)
                out += FormatDateTime(QString::fromLatin1(DUR207Format::kShortDateFormat), AValue);
            else
                out += FormatDateTime(QString::fromLatin1(DUR207Format::kLongDateFormat), AValue);
            break;
        case 'm':
            run = std::min<qsizetype>(run, 4);
            if (run == 1)
                out += QString::number(p.month);
            else if (run == 2)
                out += Pad(p.month, 2);
            else if (run == 3)
                out += ShortMonthName(p.month);
            else
                out += LongMonthName(p.month);
            break;
        case 'y':
            run = std::min<qsizetype>(run, 4);
            // One or two letters give the last two digits (2024 → "24"); three or more give four
            // digits.
            out += run <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4);
            break;
        case 'h':
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(p.hour) : Pad(p.hour, 2);
            break;
        case 'n':
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(p.minute) : Pad(p.minute, 2);
            break;
        case 's':
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(p.second) : Pad(p.second, 2);
            break;
        case 'z':
            // Only three or more z's pad to three digits. "zz" is consumed as two separate
            // one-letter tokens.
            run = run >= 3 ? 3 : 1;
            out += run == 1 ? QString::number(p.msec) : Pad(p.msec, 3);
            break;
        case 't':
            run = std::min<qsizetype>(run, 2);
            out += FormatDateTime(QString::fromLatin1(run == 1 ? DUR207Format::kShortTimeFormat
                                                               : DUR207Format::kLongTimeFormat),
                                  AValue);
            break;
        default:
            // Unknown ASCII letters are copied one at a time.
            run = 1;
            out += c;
            break;
        }
        // Advances by the run as capped in the switch, so any leftover letters start a new token.
        i += run;
    }
    return out;
}

QString FormatFixed(double AValue, int ADecimals)
{
    // For example, 3.14159 with 2 decimals gives "3.14", with the configured decimal separator in
    // place of '.'.
    QString text = QString::number(AValue, 'f', ADecimals);
    text.replace(u'.', DUR207Format::kDecimalSeparator);
    return text;
}

QString FormatFloatShort(double AValue)
{
    // Up to 15 significant digits, with no trailing zeros; very large or small values may come out
    // in exponent form.
    QString text = QString::number(AValue, 'g', 15);
    text.replace(u'.', DUR207Format::kDecimalSeparator);
    return text;
}

double ParseFloat(const QString &AText, bool *AOk)
{
    QString text = AText.trimmed();
    // Empty text, or text containing both ',' and '.', is rejected, so no thousands grouping is
    // accepted.
    bool ok = !text.isEmpty() && !(text.contains(u',') && text.contains(u'.'));
    double value = 0.0;
    if (ok) {
        text.replace(DUR207Format::kDecimalSeparator, u'.');
        // After the configured separator is turned into '.', the C locale parses independently of
        // the system locale.
        value = QLocale::c().toDouble(text, &ok);
        // Infinity and NaN count as failures; on any failure the result is 0.0, and AOk is written
        // only when it is given.
        if (ok && !std::isfinite(value))
            ok = false;
        if (!ok)
            value = 0.0;
    }
    if (AOk)
        *AOk = ok;
    return value;
}
