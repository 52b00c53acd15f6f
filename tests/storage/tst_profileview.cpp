// View intervals, navigation and captions of the Data page, and the size
// format of its information sheet.

#include "ProfileFixtures.h"

#include "storage/ProfileView.h"

#include <QtTest>

namespace {

using PSView::MakeDateTime;

// Renders a TDateTime as day.month.year with milliseconds, so every check compares readable text;
// 5 March 2024 at 10:00 gives "5.3.2024 10:00:00.000", with no leading zero on the day or month.
QString Fmt(TDateTime AValue)
{
    return FormatDateTime(QStringLiteral("d.m.yyyy hh:mm:ss.zzz"), AValue);
}

} // namespace

class TestProfileView : public QObject
{
    Q_OBJECT
private slots:
    // Each row holds a profile file ID, the two control values and the expected start and end of
    // the view. The rows show the end is the start of the last step inside the interval: 23:45 for
    // a P2 day, the last day of the month for P3, 1 December for P4. P1 is the exception and ends
    // 30 seconds past the next quarter.
    void viewInterval_data()
    {
        QTest::addColumn<uint>("fid");
        QTest::addColumn<double>("date");
        QTest::addColumn<double>("time");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Every row passes this midnight as the time control, so the results follow from the date
        // argument alone.
        const double d = MakeDateTime(2024, 3, 5, 0, 0);
        // ViewFrom is called here without Normalise, so P1 rounds the date value itself down to a
        // quarter hour: 10:07:31 becomes 10:00.
        QTest::newRow("P1 10:07 -> quarter") << 1u << MakeDateTime(2024, 3, 5, 10, 7, 31) << d
                                            << "5.3.2024 10:00:00.000" << "5.3.2024 10:15:30.000";
        QTest::newRow("P2 day") << 2u << MakeDateTime(2024, 3, 5, 17, 3) << d << "5.3.2024 00:00:00.000"
                                << "5.3.2024 23:45:00.000";
        // 2024 is a leap year, so the P3 interval must end on 29 February, not on the 28th.
        QTest::newRow("P3 leap February") << 3u << MakeDateTime(2024, 2, 17) << d << "1.2.2024 00:00:00.000"
                                          << "29.2.2024 00:00:00.000";
        QTest::newRow("P3 April") << 3u << MakeDateTime(2023, 4, 30, 23, 59) << d << "1.4.2023 00:00:00.000"
                                  << "30.4.2023 00:00:00.000";
        QTest::newRow("P4 year") << 4u << MakeDateTime(2024, 7, 9) << d << "1.1.2024 00:00:00.000"
                                 << "1.12.2024 00:00:00.000";
    }
    // ViewTo is fed the computed start rather than the raw input, so each row also checks that the
    // end follows from the rounded start.
    void viewInterval()
    {
        QFETCH(uint, fid);
        QFETCH(double, date);
        QFETCH(double, time);
        const TDateTime from = PSView::ViewFrom(fid, {date, time});
        QCOMPARE(Fmt(from), FETCHED(QString, from));
        QCOMPARE(Fmt(PSView::ViewTo(fid, from)), FETCHED(QString, to));
    }

    // "next" and "previous" are the date control after stepping one interval forward or back from
    // the normalised controls.
    void reloadAndSteps_data()
    {
        QTest::addColumn<uint>("fid");
        QTest::addColumn<double>("date");
        QTest::addColumn<double>("time");
        QTest::addColumn<QString>("normalised"); // date control after Reload
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("previous");
        // P1 takes the date of the date control and the time of the time control.
        QTest::newRow("P1") << 1u << MakeDateTime(2024, 3, 5, 22, 0) << MakeDateTime(2024, 1, 1, 10, 7, 59)
                            << "5.3.2024 10:00:00.000" << "5.3.2024 10:15:00.000" << "5.3.2024 09:45:00.000";
        // 23:50 rounds down to 23:45, and one step forward must cross both the day and the year to
        // 1.1.2025 00:00.
        QTest::newRow("P1 across midnight") << 1u << MakeDateTime(2024, 12, 31) << MakeDateTime(2024, 12, 31, 23, 50)
                                            << "31.12.2024 23:45:00.000" << "1.1.2025 00:00:00.000"
                                            << "31.12.2024 23:30:00.000";
        // Stepping back from 1 March 2024 has to land on the leap day, 29 February.
        QTest::newRow("P2") << 2u << MakeDateTime(2024, 3, 1, 0, 0) << 0.0 << "1.3.2024 00:00:00.000"
                            << "2.3.2024 00:00:00.000" << "29.2.2024 00:00:00.000";
        QTest::newRow("P3 Feb 17") << 3u << MakeDateTime(2024, 2, 17) << 0.0 << "1.2.2024 00:00:00.000"
                                   << "1.3.2024 00:00:00.000" << "1.1.2024 00:00:00.000";
        QTest::newRow("P4") << 4u << MakeDateTime(2024, 7, 9) << 0.0 << "1.1.2024 00:00:00.000"
                            << "1.1.2025 00:00:00.000" << "1.1.2023 00:00:00.000";
    }
    // Normalise runs first and every Step starts from its result, so the steps are checked from an
    // interval start and never from a raw control value.
    void reloadAndSteps()
    {
        QFETCH(uint, fid);
        const TPSViewControls c{FETCHED(double, date), FETCHED(double, time)};
        const TPSViewControls n = PSView::Normalise(fid, c);
        QCOMPARE(Fmt(PSView::ViewFrom(fid, n)), FETCHED(QString, normalised));
        // The time control: the quarter hour itself for P1, the date at 00:00 otherwise.
        QCOMPARE(Fmt(n.Time), fid == 2 ? Fmt(PSView::DateOnly(n.Date)) : Fmt(PSView::ViewFrom(fid, n)));
        const TPSViewControls next = PSView::Step(fid, n, +1);
        QCOMPARE(Fmt(next.Date), FETCHED(QString, next));
        // The stepped date must already be an interval start, so ViewFrom leaves it unchanged.
        QCOMPARE(Fmt(PSView::ViewFrom(fid, next)), Fmt(next.Date));
        QCOMPARE(Fmt(PSView::Step(fid, n, -1).Date), FETCHED(QString, previous));
        // A step there and back lands on the same interval.
        QCOMPARE(Fmt(PSView::ViewFrom(fid, PSView::Step(fid, next, -1))), Fmt(PSView::ViewFrom(fid, n)));
    }

    // All four successful rows share 12.5.2024 14:38:12 and round it down to the start of that
    // row's interval: 14:30 for P1, the day for P2, the month for P3 and the year for P4. A zero
    // time is refused, and so is a time in 1999.
    void firstLastRounding_data()
    {
        QTest::addColumn<uint>("fid");
        QTest::addColumn<double>("dt");
        QTest::addColumn<QString>("expected"); // empty: nothing happens
        const double t = MakeDateTime(2024, 5, 12, 14, 38, 12);
        QTest::newRow("P1") << 1u << t << "12.5.2024 14:30:00.000";
        QTest::newRow("P2") << 2u << t << "12.5.2024 00:00:00.000";
        QTest::newRow("P3") << 3u << t << "1.5.2024 00:00:00.000";
        QTest::newRow("P4") << 4u << t << "1.1.2024 00:00:00.000";
        QTest::newRow("no records (0)") << 2u << 0.0 << "";
        QTest::newRow("1999") << 2u << MakeDateTime(1999, 12, 31, 23, 59, 59) << "";
    }
    // The controls start at 1.5 and 2.5, values no row expects. If JumpTo returns false, an
    // unchanged pair proves it left them alone. If it returns true, both controls must hold the
    // same rounded start.
    void firstLastRounding()
    {
        QFETCH(QString, expected);
        TPSViewControls c{1.5, 2.5};
        const bool moved = PSView::JumpTo(FETCHED(uint, fid), FETCHED(double, dt), c);
        QCOMPARE(moved, !expected.isEmpty());
        if (moved) {
            QCOMPARE(Fmt(c.Date), expected);
            QCOMPARE(Fmt(c.Time), expected);
        } else {
            QCOMPARE(c, (TPSViewControls{1.5, 2.5}));
        }
    }

    // Each profile drills down to the next finer one, P4 to P3 to P2 to P1, and P1 yields 0.
    void drillDown()
    {
        QCOMPARE(PSView::DrillDownTarget(4), 3u);
        QCOMPARE(PSView::DrillDownTarget(3), 2u);
        QCOMPARE(PSView::DrillDownTarget(2), 1u);
        QCOMPARE(PSView::DrillDownTarget(1), 0u);
        // A click on the P3 point of 12 May opens P2 on that day; on P2 at 14:30 P1 at 14:30.
        const TDateTime may12 = MakeDateTime(2024, 5, 12);
        QCOMPARE(Fmt(PSView::ViewFrom(2, {may12, may12})), "12.5.2024 00:00:00.000");
        const TDateTime at1430 = MakeDateTime(2024, 5, 12, 14, 30);
        // P1 needs Normalise because its quarter hour comes from the time control, whereas P2
        // takes only the date.
        QCOMPARE(Fmt(PSView::ViewFrom(1, PSView::Normalise(1, {at1430, at1430}))), "12.5.2024 14:30:00.000");
    }

    // The caption depends on the profile as well as the group. The P,Q,S group shows powers on P1
    // but energies on P2 and P4.
    void groupCaptions()
    {
        QCOMPARE(PSGroupCaption(psgVoltage, 2), QStringLiteral("Napětí [V]"));
        QCOMPARE(PSGroupCaption(psgPowerPQS, 1), QStringLiteral("P,Q,S [kW/kVAr/kVA]"));
        QCOMPARE(PSGroupCaption(psgPowerPQS, 2), QStringLiteral("+kWh, +/-kVArh"));
        QCOMPARE(PSGroupCaption(psgPowerPQS, 4), QStringLiteral("+kWh, +/-kVArh"));
        QCOMPARE(PSGroupCaption(psgTHDI, 1), QStringLiteral("THD /I [%]"));
        QCOMPARE(PSGroupCaption(psgTemp, 3), QStringLiteral("Teplota [°C]"));
        bool ok = true;
        // 12 is rejected with ok set to false, and psgVoltage is returned in its place.
        QCOMPARE(PSGroupFromInt(12, &ok), psgVoltage);
        QVERIFY(!ok);
        QCOMPARE(PSGroupFromInt(11, &ok), psgTemp);
        QVERIFY(ok);
    }

    // Sizes are given in KiB and printed with a decimal comma. Below 1024 the count shows as whole
    // kB. In MB the text has two decimals below 10 MB, one below 100 MB and none above. The unit
    // is picked from the KiB count before rounding. That is why 10239 KiB (9.999 MB) prints "10,00
    // MB" and 1023999 KiB prints "1000 MB". From 1024000 KiB the unit is GB: 1024000 / 1048576 =
    // 0.977, shown as "0,98 GB".
    void sizeFormat_data()
    {
        QTest::addColumn<qulonglong>("kib");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0ull << "0 kB";
        QTest::newRow("512") << 512ull << "512 kB";
        QTest::newRow("1023") << 1023ull << "1023 kB";
        QTest::newRow("1024") << 1024ull << "1,00 MB";
        QTest::newRow("2048") << 2048ull << "2,00 MB";
        QTest::newRow("10239") << 10239ull << "10,00 MB";
        QTest::newRow("10240") << 10240ull << "10,0 MB";
        QTest::newRow("102399") << 102399ull << "100,0 MB";
        QTest::newRow("102400") << 102400ull << "100 MB";
        QTest::newRow("1023999") << 1023999ull << "1000 MB";
        QTest::newRow("1024000") << 1024000ull << "0,98 GB";
        QTest::newRow("2000000") << 2000000ull << "1,91 GB";
    }
    void sizeFormat()
    {
        QCOMPARE(PSView::SizeText(FETCHED(qulonglong, kib)), FETCHED(QString, text));
    }
};

// Builds a main() around QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestProfileView)
#include "tst_profileview.moc"
