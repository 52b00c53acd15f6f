// Day counts, packed date-times and the program's fixed text formats.

#include "meter/DUR207DateTime.h"

#include <QtTest>

class TestDUR207DateTime : public QObject
{
    Q_OBJECT
private slots:
    // Day 0 is 30 December 1899 and 4 April 2024 is day 45386; the time of day is the fraction, so
    // 18:00 adds 18/24 = 0.75.
    void dayCountEpochAndQt()
    {
        TDateTime d = -1;
        QVERIFY(TryEncodeDate(1899, 12, 30, d));
        QCOMPARE(d, 0.0);
        QVERIFY(TryEncodeDate(2024, 4, 4, d));
        QCOMPARE(d, 45386.0);
        QCOMPARE(DateTimeFromQt(QDateTime(QDate(2024, 4, 4), QTime(18, 0))), 45386.75);
        QCOMPARE(DateTimeToQt(45386.75), QDateTime(QDate(2024, 4, 4), QTime(18, 0)));
        // With Qt::UTC the same wall-clock fields come back, only marked as UTC instead of local
        // time.
        QCOMPARE(DateTimeToQt(45386.75, Qt::UTC), QDateTime(QDate(2024, 4, 4), QTime(18, 0), Qt::UTC));
        // Before the epoch the time still counts forward within its day.
        QCOMPARE(DateTimeToQt(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
        // 2023 is not a leap year and hour 24 is out of range, so both calls return false; d is
        // not checked after a failure.
        QVERIFY(!TryEncodeDate(2023, 2, 29, d));
        QVERIFY(!TryEncodeTime(24, 0, 0, 0, d));
    }

    // Conversion rounds to whole milliseconds instead of truncating, so a value a fraction of a
    // millisecond short of the next day lands on that day.
    void fractionRoundsToMillisecond()
    {
        // One tenth of a millisecond before midnight belongs to the next day.
        const TDateTime almost = 45386.0 + (kMSecsPerDay - 0.1) / kMSecsPerDay;
        // (kMSecsPerDay - 0.1) ms rounds up to a full day of milliseconds, which gives midnight on
        // 5 April.
        QCOMPARE(DateTimeToQt(almost), QDateTime(QDate(2024, 4, 5), QTime(0, 0)));
        // 1234 ms past midnight formats as 00:00:01,234: nn is minutes, zzz pads milliseconds to
        // three digits, and the comma is copied as text.
        QCOMPARE(FormatDateTime(QStringLiteral("hh:nn:ss,zzz"), 45386.0 + 1234.0 / kMSecsPerDay),
                 QStringLiteral("00:00:01,234"));
    }

    // The shifts give the packed layout: year minus 2020 from bit 26, month from 22, day from 17,
    // hour from 12, minute from 6, and second in the low 6 bits. So 4<<26 | 4<<22 | 4<<17 | 22<<12
    // | 48<<6 | 45 = 0x11096C2D.
    void unpack_data()
    {
        QTest::addColumn<uint32_t>("packed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::newRow("2024-04-04 22:48:45") << 0x11096C2Du << true << QStringLiteral("4.4.2024 22:48:45");
        // An invalid date part is shown as day 0 while a valid time part is kept.
        QTest::newRow("month 13: time on epoch date")
            << ((4u << 26) | (13u << 22) | (4u << 17) | (22u << 12) | (48u << 6) | 45u) << false
            << QStringLiteral("30.12.1899 22:48:45");
        QTest::newRow("day 31 of April") << ((4u << 26) | (4u << 22) | (31u << 17)) << false
                                         << QStringLiteral("30.12.1899 00:00:00");
        // An invalid time part falls back to 00:00:00 while the valid date is kept.
        QTest::newRow("hour 24: date at midnight") << ((4u << 26) | (4u << 22) | (4u << 17) | (24u << 12)) << false
                                                   << QStringLiteral("4.4.2024 00:00:00");
        QTest::newRow("second 60") << ((4u << 26) | (4u << 22) | (4u << 17) | 60u) << false
                                   << QStringLiteral("4.4.2024 00:00:00");
        // Zero formats as an empty string, not as the epoch date.
        QTest::newRow("zero: no date") << 0u << false << QString();
        // A year field of 63, the largest that six bits hold, is year 2083.
        QTest::newRow("last year 2083") << ((63u << 26) | (12u << 22) | (31u << 17) | (23u << 12) | (59u << 6) | 59u)
                                        << true << QStringLiteral("31.12.2083 23:59:59");
    }
    void unpack()
    {
        QFETCH(uint32_t, packed);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        QCOMPARE(IsValidPackedDateTime(packed), valid);
        QCOMPARE(FormatPackedDateTime(packed), text);
        // Only valid rows are checked for the round trip through a day count.
        if (valid)
            QCOMPARE(PackDateTime(UnpackDateTime(packed)), packed);
    }

    // 45.999 s packs as second 45, because milliseconds are cut off and not rounded up to 46.
    void packDropsMilliseconds()
    {
        const TDateTime dt = DateTimeFromQt(QDateTime(QDate(2024, 4, 4), QTime(22, 48, 45, 999)));
        QCOMPARE(PackDateTime(dt), 0x11096C2Du);
        QCOMPARE(PackDateTimeParts(2024, 4, 4, 22, 48, 45), 0x11096C2Du);
        // Packed values compare in time order as unsigned integers.
        QVERIFY(PackDateTimeParts(2024, 4, 4, 22, 48, 46) > PackDateTimeParts(2024, 4, 4, 22, 48, 45));
        // Year 2050 is field 30 in the top bits, so it outweighs any month, day or time of 2049
        // (field 29).
        QVERIFY(PackDateTimeParts(2050, 1, 1, 0, 0, 0) > PackDateTimeParts(2049, 12, 31, 23, 59, 59));
    }

    // Tokens depend on context: m or mm after an hour token is minutes, otherwise month. mmmm and
    // dddd give Czech month and day names, '/' prints the date separator '.', quoted text is
    // copied without its quotes, and c is the default d.m.yyyy hh:mm:ss.
    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("short date") << QStringLiteral("d.m.yyyy") << QStringLiteral("4.4.2024");
        QTest::newRow("m after hour is minutes") << QStringLiteral("h:m:s") << QStringLiteral("9:5:7");
        QTest::newRow("mm after hh is minutes") << QStringLiteral("dd.mm.yyyy hh:mm:ss")
                                                << QStringLiteral("04.04.2024 09:05:07");
        QTest::newRow("long date, Czech month") << QStringLiteral("d. mmmm yyyy") << QStringLiteral("4. duben 2024");
        QTest::newRow("month and year") << QStringLiteral("mmmm yyyy") << QStringLiteral("duben 2024");
        QTest::newRow("day name") << QStringLiteral("dddd") << QStringLiteral("čtvrtek");
        QTest::newRow("milliseconds") << QStringLiteral("d.m.yyyy hh:mm:ss.zzz")
                                      << QStringLiteral("4.4.2024 09:05:07.045");
        QTest::newRow("separators and quoted text") << QStringLiteral("yy/mm/dd 'mm' \"h\"")
                                                    << QStringLiteral("24.04.04 mm h");
        QTest::newRow("default") << QStringLiteral("c") << QStringLiteral("4.4.2024 09:05:07");
    }
    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        // 4 April 2024 is a Thursday, and its 45 ms print as 045 under zzz.
        const TDateTime dt = DateTimeFromQt(QDateTime(QDate(2024, 4, 4), QTime(9, 5, 7, 45)));
        QCOMPARE(FormatDateTime(pattern, dt), text);
    }

    // FormatFixed uses a decimal comma and no thousands grouping. It rounds to the given decimals,
    // so 2.6 with none gives 3, and it keeps the minus sign on values below one.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("three decimals") << 12.345 << 3 << QStringLiteral("12,345");
        QTest::newRow("two decimals, no grouping") << 1234567.891 << 2 << QStringLiteral("1234567,89");
        QTest::newRow("none") << 2.6 << 0 << QStringLiteral("3");
        QTest::newRow("negative") << -0.32 << 2 << QStringLiteral("-0,32");
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(FormatFixed(value, decimals), text);
    }

    // FormatFloatShort drops trailing zeros, and the decimal part entirely when it is zero.
    // ParseFloat trims spaces and accepts either a comma or a dot as the decimal point, but not
    // both.
    void shortFloatAndParse()
    {
        QCOMPARE(FormatFloatShort(0.1), QStringLiteral("0,1"));
        QCOMPARE(FormatFloatShort(230.0), QStringLiteral("230"));
        bool ok = false;
        QCOMPARE(ParseFloat(QStringLiteral(" 3,2 "), &ok), 3.2);
        QVERIFY(ok);
        QCOMPARE(ParseFloat(QStringLiteral("3.2"), &ok), 3.2);
        QVERIFY(ok);
        // Each bad text must leave ok false: empty input, mixed separators, letters, infinity text
        // and trailing characters.
        for (const char *bad : {"", "1,2.3", "abc", "inf", "3,2x"}) {
            ParseFloat(QString::fromLatin1(bad), &ok);
            QVERIFY2(!ok, bad);
        }
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDUR207DateTime)
#include "tst_dur207datetime.moc"
