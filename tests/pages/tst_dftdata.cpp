/*
 * Covers the harmonic bar chart built from the U and I DFT records: the title and subtitle texts,
 * the bars for odd, even or both orders, the optional fundamental bar, percent or absolute values,
 * and the cut-off when THD reads too small. TRecords fills each phase and order with a different
 * word, so a bar taken from the wrong place shows in its value. The axis test checks that
 * DFTValueAxis leaves headroom above the top bar and picks decimals that print every tick exactly.
 */
#include "pages/DFTData.h"

#include <QtTest>

namespace {

// Records with distinct values per quantity and phase, so a wrong pick shows.
struct TRecords
{
    // Value-initialised, so any field not set below is zero.
    TDUR207_DFT_HR_U U{};
    TDUR207_DFT_HR_I I{};
    TRecords()
    {
        for (int p = 0; p < 3; ++p) {
            for (int k = 0; k < 31; ++k) {
                // Words are hundredths of a percent, and index k holds harmonic k + 2: phase 1 HR3
                // is index 1, word 101, 1.01 %.
                U.HR.phase[p][k] = uint16_t(100 * (p + 1) + k); // 1,00 % + k/100 ...
                I.HR.phase[p][k] = uint16_t(1000 * (p + 1) + k);
            }
            // Index 31 holds the THD in the same hundredths.
            U.HR.phase[p][31] = 300;  // THD 3 %
            I.HR.phase[p][31] = 1250; // THD 12,5 %
            // The first value is the current fundamental (5, 10, 15 A by phase) and the second the
            // voltage (230, 231, 232 V); the current chart takes its fundamental from here.
            U.FUND[p] = {float(5 * (p + 1)), float(230 + p)};
        }
    }
};

} // namespace

class TestDFTData : public QObject
{
    Q_OBJECT
private slots:
    void chart_data();
    void chart();
    void selection_data();
    void selection();
    void tooSmall_data();
    void tooSmall();
    void clearedRecords();
    void valueAxis_data();
    void valueAxis();
};

void TestDFTData::chart_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("fundamental");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<double>("firstValue");
    QTest::addColumn<double>("hr3Value");
    // F = 230 V, THD 3 %: TOTAL = sqrt(230² + 6,9²) = 230,10 V.
    QTest::newRow("voltage percent") << 0 << 0 << false << true << "Napětí, Fáze 1, Liché harmonické (ZUR A)"
                                     << "TOTAL = 230,10 V | HR1(50Hz) = 230,00 V | THD = 3,00%" << "[%]"
                                     << "HR3" << 1.01 << 1.01;
    // The 50Hz bar is 100 % whatever the fundamental.
    QTest::newRow("percent with fundamental") << 0 << 1 << true << true << "Napětí, Fáze 2, Liché harmonické (ZUR A)"
                                              << "TOTAL = 231,10 V | HR1(50Hz) = 231,00 V | THD = 3,00%" << "[%]"
                                              << "50Hz" << 100.0 << 2.01;
    // Absolute: HR3 of phase 3 is 3,01 % of 232 V.
    QTest::newRow("voltage volts") << 0 << 2 << true << false << "Napětí, Fáze 3, Liché harmonické (ZUR A)"
                                   << "TOTAL = 232,10 V | HR1(50Hz) = 232,00 V | THD = 3,00%" << "[V]" << "50Hz"
                                   << 232.0 << 232 * 3.01 / 100;
    // Current: the I record, and the current fundamental from the U record.
    QTest::newRow("current amperes") << 1 << 0 << false << false << "Proud, Fáze 1, Liché harmonické (ZUR A)"
                                     << "TOTAL = 5,04 A | HR1(50Hz) = 5,00 A | THD = 12,50%" << "[A]" << "HR3"
                                     << 5 * 10.01 / 100 << 5 * 10.01 / 100;
}

void TestDFTData::chart()
{
    QFETCH(int, quantity);
    QFETCH(int, phase);
    QFETCH(bool, fundamental);
    QFETCH(bool, percent);
    TRecords r;
    // Field order: quantity, phase, selection, fundamental bar, percent.
    TDFTOptions options{quantity, phase, dsOdd, fundamental, percent};
    const TDFTChart chart = BuildDFTChart(r.U, r.I, options, QStringLiteral("ZUR A"));
    QTEST(chart.Title, "title");
    QTEST(chart.Subtitle, "subtitle");
    QTEST(chart.AxisTitle, "axis");
    QVERIFY(!chart.TooSmall);
    // Odd orders 3..31 make 15 bars, and the fundamental adds one in front.
    QCOMPARE(int(chart.Bars.size()), 15 + (fundamental ? 1 : 0));
    QTEST(chart.Bars.front().Label, "firstLabel");
    // Position is the harmonic order: 1 for the fundamental, otherwise 3 for the first odd bar.
    QCOMPARE(chart.Bars.front().Position, fundamental ? 1 : 3);
    QFETCH(double, firstValue);
    QFETCH(double, hr3Value);
    QVERIFY(qFuzzyCompare(chart.Bars.front().Value, firstValue));
    QVERIFY(qFuzzyCompare(chart.Bars[fundamental ? 1 : 0].Value, hr3Value));
}

void TestDFTData::selection_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("labels");
    QStringList odd, even, both;
    // Orders 2..32 give 15 odd, 16 even and 31 bars in total.
    for (int n = 2; n <= 32; ++n) {
        (n % 2 ? odd : even) << QStringLiteral("HR%1").arg(n);
        both << QStringLiteral("HR%1").arg(n);
    }
    QTest::newRow("odd") << 0 << "Liché" << odd;
    QTest::newRow("even") << 1 << "Sudé" << even;
    QTest::newRow("both") << 2 << "Liché+Sudé" << both;
}

void TestDFTData::selection()
{
    QFETCH(int, selection);
    QFETCH(QString, caption);
    QFETCH(QStringList, labels);
    TRecords r;
    // The selection is passed as a plain int; 0, 1 and 2 match the odd, even and both rows.
    const TDFTChart chart = BuildDFTChart(r.U, r.I, {0, 0, selection, false, false}, QStringLiteral("x"));
    QStringList actual;
    for (const TDFTBar &bar : chart.Bars) {
        actual << bar.Label;
        QCOMPARE(bar.Label, QStringLiteral("HR%1").arg(bar.Position));
    }
    QCOMPARE(actual, labels);
    QVERIFY(chart.Title.contains(caption + QStringLiteral(" harmonické")));
    // F = 230 V and word 250 (2,50 %) in absolute mode give 5,75 V.
    r.U.HR.phase[0][0] = 250;
    const TDFTChart abs = BuildDFTChart(r.U, r.I, {0, 0, dsBoth, false, false}, QStringLiteral("x"));
    QVERIFY(qFuzzyCompare(abs.Bars.front().Value, 5.75));
}

// THD words of 10000 and up mark the record as too small. 9999 still gives a chart: 230 × sqrt(1 +
// 0.9999²) = 325.25 V TOTAL.
void TestDFTData::tooSmall_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("thd");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("voltage 10000") << 0 << 10000 << "(příliš malé napětí)";
    QTest::newRow("current 10000") << 1 << 10000 << "(příliš malý proud)";
    QTest::newRow("current 65535") << 1 << 65535 << "(příliš malý proud)";
    QTest::newRow("voltage 9999") << 0 << 9999 << "TOTAL = 325,25 V | HR1(50Hz) = 230,00 V | THD = 99,99%";
}

void TestDFTData::tooSmall()
{
    QFETCH(int, quantity);
    QFETCH(int, thd);
    QFETCH(QString, subtitle);
    TRecords r;
    // Both records are set so the check holds for either quantity; only phase 1 is changed.
    r.U.HR.phase[0][31] = uint16_t(thd);
    r.I.HR.phase[0][31] = uint16_t(thd);
    const TDFTChart chart = BuildDFTChart(r.U, r.I, {quantity, 0, dsOdd, true, true}, QStringLiteral("x"));
    QCOMPARE(chart.Subtitle, subtitle);
    // A too-small record drops every bar and replaces the subtitle, but keeps the title.
    QCOMPARE(chart.TooSmall, thd >= 10000);
    QCOMPARE(chart.Bars.empty(), thd >= 10000);
    QVERIFY(!chart.Title.isEmpty());
}

void TestDFTData::clearedRecords()
{
    const TDUR207_DFT_HR_U u{};
    const TDUR207_DFT_HR_I i{};
    // Value-initialised options give the 15-bar odd chart without the fundamental, and zeroed
    // records give 0 everywhere.
    const TDFTChart chart = BuildDFTChart(u, i, {}, QStringLiteral("x"));
    QCOMPARE(chart.Subtitle, QStringLiteral("TOTAL = 0,00 V | HR1(50Hz) = 0,00 V | THD = 0,00%"));
    QCOMPARE(int(chart.Bars.size()), 15);
    for (const TDFTBar &bar : chart.Bars)
        QCOMPARE(bar.Value, 0.0);
}

// Max is the axis top and ticks run from 0 in equal steps. Example: top 12 needs at least 13.8, so
// Max 15 with a step of 2.5 and 7 ticks, which needs one decimal.
void TestDFTData::valueAxis_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("decimals");
    QTest::newRow("no bars") << 0.0 << 1.0 << 6 << 1;     // step 0,2
    QTest::newRow("100 %") << 100.0 << 120.0 << 7 << 0;   // step 20
    QTest::newRow("1,75 A") << 1.75 << 2.5 << 6 << 1;     // step 0,5
    QTest::newRow("1,5 %") << 1.5 << 2.0 << 5 << 1;       // step 0,5
    QTest::newRow("0,09 A") << 0.09 << 0.12 << 7 << 2;    // step 0,02
    QTest::newRow("0,2 %") << 0.2 << 0.25 << 6 << 2;      // step 0,05
    QTest::newRow("2 %") << 2.0 << 2.5 << 6 << 1;         // step 0,5
    QTest::newRow("12 %") << 12.0 << 15.0 << 7 << 1;      // step 2,5 needs a decimal
    QTest::newRow("232 V") << 232.0 << 300.0 << 7 << 0;   // step 50
}

void TestDFTData::valueAxis()
{
    QFETCH(double, top);
    const TDFTAxis axis = DFTValueAxis(top);
    QTEST(axis.Max, "max");
    QTEST(axis.TickCount, "ticks");
    QTEST(axis.Decimals, "decimals");
    // The axis must leave 15 % headroom above the top bar; a top of 0 is exempt and falls back to
    // 1.
    QVERIFY(axis.Max >= top * 1.15 || top == 0);
    // Every tick label printed with the axis decimals reads its true value.
    const double step = axis.Max / (axis.TickCount - 1);
    for (int i = 0; i < axis.TickCount; ++i) {
        const double tick = step * i;
        // Printing the tick with the axis decimals and reading it back must give the tick, so no
        // label rounds away a digit.
        QCOMPARE(QString::number(tick, 'f', axis.Decimals).toDouble(), tick);
    }
}

QTEST_GUILESS_MAIN(TestDFTData)
#include "tst_dftdata.moc"
