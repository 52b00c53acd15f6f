// Axis maths of the charts: 1/2/5 ranges and steps, value ticks and their
// texts, time ticks in seconds and in months.

#include "pages/ChartAxis.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Builds a TDateTime from calendar parts through QDateTime, so rows can be written as plain dates;
// the time parts default to midnight.
TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0)
{
    return DateTimeFromQt(QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute, ASecond)));
}

// Formats through Qt with a fixed-width pattern, so tick lists can be compared as strings; the
// pattern has no milliseconds field.
QString Stamp(TDateTime AValue)
{
    return DateTimeToQt(AValue).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

class TestChartAxis : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the data bounds lo and hi and the expected range and step. Example "volts":
    // 207..258 with a step of 20 (a 2 times a power of ten) puts the ends on the steps just
    // outside, 200 and 260.
    void niceRange_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("step");
        QTest::newRow("volts") << 207.0 << 258.0 << 200.0 << 260.0 << 20.0;
        // A range of zero width is widened around its value rather than left with a zero step.
        QTest::newRow("span 0 at 5") << 5.0 << 5.0 << 4.4 << 5.6 << 0.2;
        QTest::newRow("span 0 at 0") << 0.0 << 0.0 << -1.0 << 1.0 << 0.5;
        QTest::newRow("negative range") << -3.2 << 7.9 << -5.0 << 10.0 << 5.0;
        QTest::newRow("all below 0") << -0.83 << -0.11 << -1.0 << 0.0 << 0.2;
        QTest::newRow("ends on steps") << 10.0 << 30.0 << 10.0 << 30.0 << 5.0;
        // hi below lo is handled as no data, giving 0..1 with step 0.2, the same result as a bound
        // that is not finite in the next row.
        QTest::newRow("backwards") << 3.0 << 1.0 << 0.0 << 1.0 << 0.2;
        QTest::newRow("not finite") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 0.0 << 1.0 << 0.2;
    }
    void niceRange()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, step);
        const TChartAxisRange r = ChartNiceRange(lo, hi);
        // The tolerance is needed because steps such as 0.2 are not exact in binary; the message
        // shows the actual value on a failure.
        QVERIFY2(std::abs(r.Min - min) < 1e-9, qPrintable(QString::number(r.Min)));
        QVERIFY2(std::abs(r.Max - max) < 1e-9, qPrintable(QString::number(r.Max)));
        QVERIFY2(std::abs(r.Step - step) < 1e-9, qPrintable(QString::number(r.Step)));
    }

    // The live chart: 5 % margin, a step for about six ticks, and the ticks
    // with their texts.
    void paddedTicks_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<QStringList>("texts");
        // Span 2 gives a 5 % margin of 0.1, so the range is 228.9..231.1; the step is 0.5 and the
        // ticks are its multiples inside, printed with one decimal and a comma.
        QTest::newRow("volts") << 229.0 << 231.0 << QStringList{"229,0", "229,5", "230,0", "230,5", "231,0"};
        // Zero width around 230 widens to ticks 225 apart by 5, with no decimals because the step
        // is whole.
        QTest::newRow("span 0") << 230.0 << 230.0
                                << QStringList{"220", "225", "230", "235", "240"};
        QTest::newRow("negative range") << -1.0 << 1.0 << QStringList{"-1,0", "-0,5", "0,0", "0,5", "1,0"};
        // With lo above hi the margin checks below are skipped, and the axis falls back to 0..1
        // with step 0.2.
        QTest::newRow("no values") << 1.0 << -1.0 << QStringList{"0,0", "0,2", "0,4", "0,6", "0,8", "1,0"};
        // Span 0.006 gets a margin of 0.0003 (0.0117..0.0183); a step of 0.002 needs three
        // decimals in the text.
        QTest::newRow("small currents") << 0.012 << 0.018
                                        << QStringList{"0,012", "0,014", "0,016", "0,018"};
    }
    void paddedTicks()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        const TChartAxisRange r = ChartPaddedRange(lo, hi);
        // Margins are checked only for real data: the range must be strictly wider on both sides,
        // by equal amounts.
        if (lo <= hi) {
            QVERIFY(r.Min < lo && r.Max > hi);
            QVERIFY(std::abs((lo - r.Min) - (r.Max - hi)) < 1e-9);
        }
        QFETCH(QStringList, texts);
        QStringList shown;
        for (double v : ChartValueTicks(r)) {
            QVERIFY(v >= r.Min - 1e-9 && v <= r.Max + 1e-9);
            // The step is passed so that the number of decimals follows the step, not the value.
            shown << ChartAxisNumber(v, r.Step);
        }
        QCOMPARE(shown, texts);
    }

    // minStepSeconds is the smallest step allowed. Example, first row: a minimum of 360 s gives
    // 600 s steps, and the first tick is 10:10:00, the first multiple of the step at or after
    // 10:00:07. Only the first, second and last ticks are compared.
    void timeTicks_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<double>("minStepSeconds");
        QTest::addColumn<double>("stepSeconds"); // 0: month steps
        QTest::addColumn<int>("months");
        QTest::addColumn<QStringList>("ticks"); // first, second and last
        const QDate d(2024, 4, 3);
        QTest::newRow("3600 s span, ten labels")
            << QDateTime(d, QTime(10, 0, 7)) << QDateTime(d, QTime(11, 0, 7)) << 360.0 << 600.0 << 0
            << QStringList{"2024-04-03 10:10:00", "2024-04-03 10:20:00", "2024-04-03 11:00:00"};
        QTest::newRow("ticks start on the step")
            << QDateTime(d, QTime(10, 0)) << QDateTime(d, QTime(10, 1)) << 5.0 << 5.0 << 0
            << QStringList{"2024-04-03 10:00:00", "2024-04-03 10:00:05", "2024-04-03 10:01:00"};
        QTest::newRow("quarter hours of a day")
            << QDateTime(d, QTime(0, 0)) << QDateTime(d, QTime(23, 45)) << 900.0 << 900.0 << 0
            << QStringList{"2024-04-03 00:00:00", "2024-04-03 00:15:00", "2024-04-03 23:45:00"};
        // A minimum above 604800 s still gives week steps here, with the ticks on midnight of the
        // 3rd, 10th and 17th.
        QTest::newRow("beyond the largest step")
            << QDateTime(d, QTime(0, 0)) << QDateTime(QDate(2024, 4, 20), QTime(0, 0)) << 700000.0 << 604800.0 << 0
            << QStringList{"2024-04-03 00:00:00", "2024-04-10 00:00:00", "2024-04-17 00:00:00"};
        // A 25-day minimum switches to steps of whole months, so Step is 0. The ticks fall on the
        // first of each month inside the span: from 1 February to 1 April.
        QTest::newRow("month boundary")
            << QDateTime(QDate(2024, 1, 15), QTime(0, 0)) << QDateTime(QDate(2024, 4, 10), QTime(0, 0))
            << 25.0 * 86400 << 0.0 << 1
            << QStringList{"2024-02-01 00:00:00", "2024-03-01 00:00:00", "2024-04-01 00:00:00"};
        // A 40-day minimum gives two-month steps; both ends lie on month boundaries and are ticks.
        QTest::newRow("two months a step")
            << QDateTime(QDate(2023, 11, 1), QTime(0, 0)) << QDateTime(QDate(2024, 11, 1), QTime(0, 0))
            << 40.0 * 86400 << 0.0 << 2
            << QStringList{"2023-11-01 00:00:00", "2024-01-01 00:00:00", "2024-11-01 00:00:00"};
    }
    void timeTicks()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(double, minStepSeconds);
        QFETCH(double, stepSeconds);
        QFETCH(int, months);
        QFETCH(QStringList, ticks);
        // Steps are in days in TDateTime, hence the division here and the multiplication by 86400
        // below.
        const TChartTimeTicks t = ChartTimeTicks(DateTimeFromQt(from), DateTimeFromQt(to), minStepSeconds / 86400);
        // Rounding to whole seconds absorbs floating error in day fractions.
        QCOMPARE(std::lround(t.Step * 86400), std::lround(stepSeconds));
        QCOMPARE(t.Months, months);
        // At least three ticks keep Ticks[1] and back() valid for the comparison.
        QVERIFY(t.Ticks.size() >= 3);
        QCOMPARE((QStringList{Stamp(t.Ticks[0]), Stamp(t.Ticks[1]), Stamp(t.Ticks.back())}), ticks);
    }

    void timeTicksAreBounded()
    {
        // A step far below the span would label every second of a day: the
        // list stops at 500 ticks.
        const TChartTimeTicks t = ChartTimeTicks(At(2024, 4, 3), At(2024, 4, 4), 0);
        // The day has 86400 seconds, so the list has to stop at the cap.
        QCOMPARE(t.Ticks.size(), 500u);
        // A reversed span yields no ticks at all.
        QVERIFY(ChartTimeTicks(At(2024, 4, 4), At(2024, 4, 3), 1).Ticks.empty());
    }
};

QTEST_GUILESS_MAIN(TestChartAxis)
#include "tst_chartaxis.moc"
