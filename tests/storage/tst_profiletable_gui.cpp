// The Data page's grids keep their fixed rows and columns in view, as a
// spreadsheet does: scrolled far right and down, the captions and the first
// column stay where they were, aligned with the cells that scrolled.

#include "app/FormTheme.h"
#include "storage/FormProfileTable.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QtTest>

namespace {

TPSTable Table(int AFixedRows, int AFixedCols, int ARows, int ACols)
{
    TPSTable t;
    t.FixedRows = AFixedRows;
    t.FixedCols = AFixedCols;
    for (int r = 0; r < ARows; ++r) {
        QStringList row;
        for (int c = 0; c < ACols; ++c)
            row << (r < AFixedRows ? QStringLiteral("Titulek %1").arg(c)
                    : c < AFixedCols ? QStringLiteral("%1:00").arg(r)
                                     : QString::number(r * 100 + c));
        t.Cells << row;
    }
    return t;
}

} // namespace

class TestProfileTableGui : public QObject
{
    Q_OBJECT
private slots:
    void fixedCellsStayInView_data()
    {
        QTest::addColumn<int>("fixedRows");
        QTest::addColumn<int>("fixedCols");
        QTest::addColumn<QString>("theme"); // empty: a light palette
        QTest::newRow("overview: two caption rows and the interval column") << 2 << 1 << QString();
        QTest::newRow("overview in a dark theme") << 2 << 1 << QStringLiteral("Carbon");
        QTest::newRow("information table: a row and a column") << 1 << 1 << QString();
        QTest::newRow("P1 and group tables: one caption row") << 1 << 0 << QString();
    }
    void fixedCellsStayInView()
    {
        QFETCH(int, fixedRows);
        QFETCH(int, fixedCols);
        QFETCH(QString, theme);
        if (theme.isEmpty()) {
            // A header colour that no data cell has, so a picture tells them apart.
            QPalette p = QApplication::palette();
            p.setColor(QPalette::Button, QColor(200, 220, 240));
            p.setColor(QPalette::Base, Qt::white);
            QApplication::setPalette(p);
        } else {
            QVERIFY(ApplyTheme(theme));
        }
        TProfileTableView view;
        view.resize(400, 300);
        view.SetTable(Table(fixedRows, fixedCols, 200, 22));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QVERIFY(view.horizontalScrollBar()->value() > 500 && view.verticalScrollBar()->value() > 1000);

        const QRect port = view.viewport()->geometry();
        const int rowsHeight = fixedRows * view.rowHeight(0);
        const int colsWidth = fixedCols * view.columnWidth(0);
        // The fixed rows lie on the top of the view and scroll sideways with it.
        QTableView *rows = view.FrozenRows();
        QVERIFY(rows->isVisible());
        QCOMPARE(rows->geometry(), QRect(port.topLeft(), QSize(port.width(), rowsHeight)));
        const QPoint dataPoint(port.width() - 20, port.height() - 10);
        const int scrolledColumn = view.indexAt(dataPoint).column();
        QVERIFY(scrolledColumn > 10);
        for (int r = 0; r < fixedRows; ++r)
            QCOMPARE(rows->indexAt(QPoint(dataPoint.x(), r * view.rowHeight(0) + 2)), view.model()->index(r, scrolledColumn));
        // The fixed columns on the left, scrolling up and down with it.
        QTableView *cols = view.FrozenCols();
        QCOMPARE(cols->isVisible(), fixedCols > 0);
        if (fixedCols > 0) {
            QCOMPARE(cols->geometry(), QRect(port.topLeft(), QSize(colsWidth, port.height())));
            const int scrolledRow = view.indexAt(dataPoint).row();
            QVERIFY(scrolledRow > 150);
            QCOMPARE(cols->indexAt(QPoint(2, dataPoint.y())), view.model()->index(scrolledRow, 0));
            QCOMPARE(view.findChild<QTableView *>(QStringLiteral("FrozenCorner"))->indexAt(QPoint(2, 2)),
                     view.model()->index(0, 0));
        }

        // And that is what a person sees: header colour along the top (and
        // the left), data colour elsewhere.
        const QImage shot = view.grab().toImage();
        const QColor header = QApplication::palette().color(QPalette::Button);
        QVERIFY(header != QApplication::palette().color(QPalette::Base));
        QCOMPARE(shot.pixel(port.left() + port.width() / 2, port.top() + 2), header.rgb());
        QCOMPARE(shot.pixel(port.left() + 2, port.top() + rowsHeight + port.height() / 2) == header.rgb(), fixedCols > 0);
        const QString dir = qEnvironmentVariable("ROVAV_SCREENSHOTS");
        if (!dir.isEmpty())
            shot.save(QDir(dir).filePath(QStringLiteral("frozen_%1_%2%3.png").arg(fixedRows).arg(fixedCols).arg(theme)));
    }

    // Moving the current cell up to the top keeps it below the fixed rows,
    // not hidden under them; a click into a fixed cell does not scroll.
    void currentCellNeverHidesUnderFixedRows()
    {
        TProfileTableView view;
        view.resize(400, 300);
        view.SetTable(Table(2, 1, 200, 22));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        view.setCurrentIndex(view.model()->index(150, 10));
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(&view, Qt::Key_Up);
        const QRect cell = view.visualRect(view.currentIndex());
        QVERIFY2(cell.top() >= 2 * view.rowHeight(0), qPrintable(QString::number(cell.top())));
        QVERIFY(cell.left() >= view.columnWidth(0));

        const int h = view.horizontalScrollBar()->value();
        const int v = view.verticalScrollBar()->value();
        view.setCurrentIndex(view.model()->index(0, 0));
        QCOMPARE(view.horizontalScrollBar()->value(), h);
        QCOMPARE(view.verticalScrollBar()->value(), v);
    }
};

QTEST_MAIN(TestProfileTableGui)
#include "tst_profiletable_gui.moc"
