// The Data page's chart widget: switching a series on or off in the legend
// rescales the left axis to the series that are shown.

#include "ProfileFixtures.h"

#include "storage/FormProfileChart.h"

#include <QtTest>

using namespace fixtures;

class TestProfileChart : public QObject
{
    Q_OBJECT
private slots:
    void legendSwitchRescales()
    {
        // P1 power: phases of 20..30 kW, their total 75 kW, the maximum line
        // at 10 kW (30 kW over three phases).
        TPSChartInput in;
        in.FileID = 1;
        in.Group = psgPowerP;
        in.ViewFrom = PSView::MakeDateTime(2024, 4, 3, 10, 0);
        in.ViewTo = PSView::ViewTo(1, in.ViewFrom);
        in.ConfigUser.VTR = 1;
        in.ConfigUser.CTR = 40;
        in.ConfigUser.max_power_kW = 30;
        in.ConfigFactory.nominal_voltage_V = 230;
        in.ConfigFactory.nominal_current_mA = 5000;
        const std::vector recs{
            Stream(Packed(2024, 4, 3, 10, 0, 0), {{37, 1000}, {1, 20.0}, {2, 25.0}, {3, 30.0}, {0, 75.0}})};
        TProfileChart chart;
        chart.resize(800, 500);
        chart.SetData(PSBuildChart(in, {}, recs), 1, psgPowerP);
        QVERIFY(!chart.SeriesVisible(pssTotal));
        QCOMPARE(chart.LeftAxis().Max, 30.0);

        chart.SetSeriesVisible(pssTotal, true);
        QCOMPARE(chart.LeftAxis().Max, 80.0);
        chart.SetSeriesVisible(pssTotal, false);
        QCOMPARE(chart.LeftAxis().Max, 30.0);
        QCOMPARE(chart.LeftAxis().Min, 10.0);
        chart.SetSeriesVisible(pssLimitMax, false);
        QCOMPARE(chart.LeftAxis().Min, 20.0);
        // New data keeps the legend's choice.
        chart.SetData(PSBuildChart(in, {}, recs), 1, psgPowerP);
        QCOMPARE(chart.LeftAxis().Min, 20.0);
    }
};

QTEST_MAIN(TestProfileChart)
#include "tst_profilechart_gui.moc"
