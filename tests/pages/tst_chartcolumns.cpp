// Reduction of a time-chart line to pixel columns: spans per column, joins
// between columns, gaps and points beyond the visible columns.

#include "pages/VAWChartColumns.h"
#include "pages/VAWChartData.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using TPoints = std::vector<TChartPoint>;

// x in pixels is the X value and the row is the Y value.
TChartPixelMap Identity()
{
    TChartPixelMap m;
    m.Ky = -1;
    return m;
}

// Columns 0 to 9 inclusive make ten columns, which is why the dense test expects ten spans.
constexpr int kFirstColumn = 0;
constexpr int kLastColumn = 9;

// Writes each span as "column:top-bottom", separated by spaces, so that a whole row compares as
// one string; no spans give an empty string.
QString SpansText(const std::vector<TChartColumnSpan> &ASpans)
{
    QStringList parts;
    for (const TChartColumnSpan &s : ASpans)
        parts << QStringLiteral("%1:%2-%3").arg(s.Column).arg(s.Top).arg(s.Bottom);
    return parts.join(u' ');
}

QString JoinsText(const std::vector<QLineF> &AJoins)
{
    QStringList parts;
    for (const QLineF &l : AJoins)
        parts << QStringLiteral("(%1,%2)-(%3,%4)").arg(l.x1()).arg(l.y1()).arg(l.x2()).arg(l.y2());
    return parts.join(u' ');
}

TChartSeriesData Line(const TPoints &APoints)
{
    TChartSeriesData line;
    for (const TChartPoint &p : APoints)
        line.Append(p);
    return line;
}

} // namespace

// Needed before TPoints can be used as a test data column.
Q_DECLARE_METATYPE(TPoints)

class TestChartColumns : public QObject
{
    Q_OBJECT
private slots:
    void build_data();
    void build();
    void everyPointInItsColumn();
};

void TestChartColumns::build_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<TPoints>("points");
    QTest::addColumn<QString>("spans");
    QTest::addColumn<QString>("joins");

    // Column 0 holds the points at 0.1 to 0.7, so its span covers the lone 90 as well as the 10s;
    // column 1 holds only the point at 1.2.
    QTest::newRow("one-sample spike keeps its height")
        << TPoints{{0.1, 10}, {0.3, 10}, {0.5, 90}, {0.7, 10}, {1.2, 10}} << "0:10-90 1:10-10" << "";
    // The segment from (0.5,10) to (1.5,20) meets the column border at 15, so column 0 reaches up
    // to 15 and column 1 starts there.
    QTest::newRow("neighbours share the join half and half")
        << TPoints{{0.5, 10}, {1.5, 20}, {2.5, 10}} << "0:10-15 1:15-20 2:10-15" << "";
    QTest::newRow("all points in one column")
        << TPoints{{3.1, 5}, {3.3, 1}, {3.5, 9}, {3.9, 4}} << "3:1-9" << "";
    QTest::newRow("single point") << TPoints{{5.5, 7}} << "5:7-7" << "";
    // The third field marks the point at 2.5 as a gap: column 2 gets no span and columns 1 and 3
    // are not joined, so 1 stops at 20 and 3 starts at 40.
    QTest::newRow("gap breaks the line")
        << TPoints{{0.5, 10}, {1.5, 20}, {2.5, 0, true}, {3.5, 40}, {4.5, 50}} << "0:10-15 1:15-20 3:40-45 4:45-50"
        << "";
    // A gap inside column 2 gives two separate spans for the same column instead of one span
    // merged over the break.
    QTest::newRow("gap inside a column keeps both runs apart")
        << TPoints{{2.1, 10}, {2.4, 20}, {2.6, 30, true}, {2.8, 40}} << "2:10-20 2:40-40" << "";
    // NaN breaks the line like a gap: columns 0 and 2 each keep only their own point.
    QTest::newRow("value not finite breaks the line")
        << TPoints{{0.5, 10}, {1.5, nan}, {2.5, 30}} << "0:10-10 2:30-30" << "";
    // Columns 0 and 5 are not neighbours, so a line segment joins them instead of spans sharing a
    // border value.
    QTest::newRow("distant columns joined by a segment")
        << TPoints{{0.5, 0}, {5.5, 50}} << "0:0-0 5:50-50" << "(0.5,0)-(5.5,50)";
    // Joins are cut one column beyond each edge, at x = -1 and x = 11. Example: (-11,0) to
    // (1.5,12.5) has slope 1, so at -1 the value is 10.
    QTest::newRow("points outside the columns: joins cut beyond the edges")
        << TPoints{{-11, 0}, {1.5, 12.5}, {2.5, 20}, {21, 20}, {40, 0}} << "1:12-16 2:16-20"
        << "(-1,10)-(1.5,12.5) (2.5,20)-(11,20)";
    // With no point inside the columns, the only output is the slope-1 segment cut to
    // (-1,20)..(11,32).
    QTest::newRow("segment across all columns") << TPoints{{-21, 0}, {31, 52}} << "" << "(-1,20)-(11,32)";
    QTest::newRow("no points") << TPoints{} << "" << "";
}

void TestChartColumns::build()
{
    QFETCH(TPoints, points);
    QFETCH(QString, spans);
    QFETCH(QString, joins);
    const TChartSeriesData line = Line(points);
    TChartColumns columns;
    columns.Build(line, 0, line.Count(), Identity(), kFirstColumn, kLastColumn);
    QCOMPARE(SpansText(columns.Spans()), spans);
    QCOMPARE(JoinsText(columns.Joins()), joins);
    // A second build reuses the buffers and starts afresh.
    columns.Build(line, 0, line.Count(), Identity(), kFirstColumn, kLastColumn);
    QCOMPARE(SpansText(columns.Spans()), spans);
}

void TestChartColumns::everyPointInItsColumn()
{
    // Thousands of points per column, rough and with one-sample spikes:
    // each one must lie inside the span of its own column.
    TPoints points;
    // The fixed seed makes the pseudo-random series the same on every run.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        double y = (seed >> 16) % 100;
        // Every 1999th sample becomes a spike of 400..406, far above the 0..99 noise.
        if (i % 1999 == 0)
            y = 400 + i % 7; // spike of one sample
        // 20000 samples spread over X 0..10 give 2000 per column.
        points.push_back({i * 10.0 / 20000, y, false});
    }
    const TChartSeriesData line = Line(points);
    TChartColumns columns;
    columns.Build(line, 0, line.Count(), Identity(), kFirstColumn, kLastColumn);
    // Each column neighbours the next, so one span per column and no joins.
    QCOMPARE(int(columns.Spans().size()), 10);
    QVERIFY(columns.Joins().empty());
    for (const TChartPoint &p : points) {
        // Indexing by int(X) relies on exactly one span per column, in column order.
        const TChartColumnSpan &s = columns.Spans()[int(p.X)];
        QCOMPARE(s.Column, int(p.X));
        QVERIFY2(s.Top <= int(p.Y) && int(p.Y) <= s.Bottom, qPrintable(QString::number(p.X)));
    }
}

QTEST_GUILESS_MAIN(TestChartColumns)
#include "tst_chartcolumns.moc"
