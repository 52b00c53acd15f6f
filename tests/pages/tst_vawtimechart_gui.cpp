// The time chart's pixels for a page denser than the screen: a one-sample
// spike keeps its height and a gap stays open, whether the lines are
// written into the plot image (opaque background) or painted (translucent).

#include "pages/FormVAWCharts.h"

#include <QtTest>

class TestVAWTimeChart : public QObject
{
    Q_OBJECT
private slots:
    void spikeAndGapReachThePixels_data();
    void spikeAndGapReachThePixels();
};

void TestVAWTimeChart::spikeAndGapReachThePixels_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("penWidth");
    QTest::newRow("plot image, pen 1") << QColor(Qt::white) << 1;
    QTest::newRow("plot image, pen 3") << QColor(Qt::white) << 3;
    QTest::newRow("painted, pen 1") << QColor(255, 255, 255, 200) << 1;
    QTest::newRow("painted, pen 3") << QColor(255, 255, 255, 200) << 3;
}

void TestVAWTimeChart::spikeAndGapReachThePixels()
{
    QFETCH(QColor, background);
    QFETCH(int, penWidth);

    // One page of 2500 points on a plot a few hundred pixels wide: flat at
    // 10, a single sample at 20, and 200 samples missing (a gap point, then
    // values that are not numbers).
    constexpr int kPoints = TVAWChartData::kPointsPerPage;
    TVAWChartData data;
    for (int i = 0; i < kPoints; ++i) {
        const double y = i == 700 ? 20.0 : (i > 1500 && i < 1700) ? qQNaN() : 10.0;
        data.Lines[0].Append({46000.5 + i / 86400.0, y, i == 1500});
    }

    TVAWTimeChart chart(data);
    for (int s = TVAWTimeChart::tsLine2; s < TVAWTimeChart::kSeriesCount; ++s)
        chart.Series(s).Active = false;
    chart.SetBackground(background);
    chart.SetPenWidth(penWidth);
    chart.resize(700, 320);
    const QImage shot = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb line = chart.Series(TVAWTimeChart::tsLine1).Color.rgb();

    int top = shot.height(), bottom = -1, first = shot.width(), last = -1;
    std::vector<bool> column(shot.width(), false);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == line) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                first = std::min(first, x);
                last = std::max(last, x);
                column[x] = true;
            }
    QVERIFY2(last > first, "no line drawn");
    // Values 10..20 fill the plot's height: the spike must reach the top.
    QVERIFY2(bottom - top > 200, qPrintable(QStringLiteral("line spans rows %1..%2").arg(top).arg(bottom)));
    // The 200 missing samples of 2500 leave 8 % of the width empty.
    int hole = 0, longest = 0;
    for (int x = first; x <= last; ++x) {
        hole = column[x] ? 0 : hole + 1;
        longest = std::max(longest, hole);
    }
    const int expected = (last - first) * 200 / kPoints;
    QVERIFY2(longest >= expected - penWidth - 2 && longest <= expected + 2,
             qPrintable(QStringLiteral("widest hole %1 px, expected about %2").arg(longest).arg(expected)));
}

QTEST_MAIN(TestVAWTimeChart)
#include "tst_vawtimechart_gui.moc"
