#pragma once

#include "meter/DUR207Records.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Rules of the "Hodiny" page: the meter's clock against the computer's.

// A meter clock that differs from the computer's by more than this is flagged.
inline constexpr qint64 kRTCMaxDifferenceSecs = 300;

// The meter's clock as a local date-time; nullopt unless the record holds a
// real date and a real time of day.
std::optional<QDateTime> RTCDateTime(const TDUR207_RTC &ARTC);
// True when the clock is invalid or more than 300 s away from ANow.
bool RTCWarning(const std::optional<QDateTime> &AMeter, const QDateTime &ANow);
// "d.m.yyyy hh:mm:ss", or "<neplatné hodnoty>" for an invalid clock.
QString RTCText(const std::optional<QDateTime> &AMeter);
// The computer's clock as the page shows it: "d.m.yyyy h:mm:ss".
QString PCClockText(const QDateTime &ANow);
// The record to write: ABase (the cached clock) with date and time replaced;
// fractions of a second are dropped.
TDUR207_RTC RTCWithDateTime(TDUR207_RTC ABase, const QDate &ADate, const QTime &ATime);
