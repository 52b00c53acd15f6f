/*
 * Rules of the clock page: checks the meter's clock record and turns it into a Qt date-time,
 * compares it with the computer's clock, formats both clocks, and builds the record to write back.
 */
#include "pages/RTCLogic.h"

#include "meter/DUR207DateTime.h"

#include <QCoreApplication>

#include <cstdlib>

std::optional<QDateTime> RTCDateTime(const TDUR207_RTC &ARTC)
{
    const QDate date(ARTC.year, ARTC.month, ARTC.day);
    // Date and time are both checked, so 31 February or hour 24 gives nullopt.
    if (!QDate::isValid(ARTC.year, ARTC.month, ARTC.day) || !QTime::isValid(ARTC.hour, ARTC.minute, ARTC.second))
        return std::nullopt;
    return QDateTime(date, QTime(ARTC.hour, ARTC.minute, ARTC.second));
}

bool RTCWarning(const std::optional<QDateTime> &AMeter, const QDateTime &ANow)
{
    if (!AMeter)
        return true;
    // The difference counts in either direction; 300 s is not flagged, 301 s is.
    return std::llabs(AMeter->secsTo(ANow)) > kRTCMaxDifferenceSecs;
}

QString RTCText(const std::optional<QDateTime> &AMeter)
{
    if (!AMeter)
        return QCoreApplication::translate("RTCLogic", "<neplatné hodnoty>");
    return FormatDateTime(QStringLiteral("d.m.yyyy hh:mm:ss"), DateTimeFromQt(*AMeter));
}

QString PCClockText(const QDateTime &ANow)
{
    return FormatDateTime(QStringLiteral("d.m.yyyy h:mm:ss"), DateTimeFromQt(ANow));
}

TDUR207_RTC RTCWithDateTime(TDUR207_RTC ABase, const QDate &ADate, const QTime &ATime)
{
    // Only the six date and time fields change; every other field of ABase goes out as cached.
    ABase.year = static_cast<uint16_t>(ADate.year());
    ABase.month = static_cast<uint16_t>(ADate.month());
    ABase.day = static_cast<uint16_t>(ADate.day());
    ABase.hour = static_cast<uint16_t>(ATime.hour());
    ABase.minute = static_cast<uint16_t>(ATime.minute());
    ABase.second = static_cast<uint16_t>(ATime.second());
    return ABase;
}
