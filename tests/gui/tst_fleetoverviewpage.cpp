// The page "Přehled" offscreen: rows tinted by state keep the palette's text
// readable in a light and a dark theme (contrast measured on the rendered
// picture, which is also saved for a look when ROVAV_SHOT_DIR is set), the
// sparkline draws the last day of P2 power, and a double-click connects to a
// meter of the device list or asks for archive mode for any other, and
// "Sestava..." reports over the archive's meters with the selected ones chosen.

#include "app/FormOverviewTab.h"
#include "app/FormTheme.h"
#include "archive/Archive.h"
#include "archive/FormFleetOverview.h"
#include "common/RecordingDialogs.h"
#include "report/FormReportDialog.h"
#include "devices/ZurList.h"
#include "meter/DUR207DateTime.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QDir>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Fixed clock in milliseconds. SetRows gets it, and every read time in Meter is set relative to
// it, so each row's age and state come out the same on every run.
constexpr qint64 kNow = 1'800'000'000'000;

// Builds one table row for meter AIndex in state AState. Serial, caption and TCP port all step
// with AIndex: index 2 gives serial 2070003, "Rozvaděč 3" and port 5022. This keeps the rows
// distinct.
TArchiveOverviewRow Meter(int AIndex, TOverviewState AState)
{
    TArchiveOverviewRow r;
    r.Meter = {QString::number(2070001 + AIndex), QStringLiteral("DUR207"), QStringLiteral("105"),
               QStringLiteral("Rozvaděč %1").arg(AIndex + 1), QStringLiteral("TCP 127.0.0.1:%1").arg(5020 + AIndex)};
    // An unknown state is a row with no read record. The timestamps below are still filled in, but
    // HaveRead marks them as absent.
    r.HaveRead = AState != ovsUnknown;
    r.Read.IntervalSeconds = 60;
    // With a 60-second interval, a late meter's last good read is 600 000 ms (ten intervals)
    // before kNow. Every other state is one second old.
    r.Read.LastOkUtcMs = kNow - (AState == ovsLate ? 600000 : 1000);
    r.Read.LastTryUtcMs = kNow - 1000;
    // Only the not-answering state carries an error. Its last try is as recent as the other rows',
    // so the error text alone sets it apart.
    if (AState == ovsNotAnswering)
        r.Read.LastError = QStringLiteral("Timeout");
    r.LiveUtcMs = kNow - 1000;
    for (int k = 0; k < 3; ++k) {
        r.U[k] = 229.5 + k;
        r.I[k] = 4.25 + k;
    }
    r.P = 2.875 + AIndex;
    r.PF = 0.97;
    r.Freq = 50.01;
    r.EnergyImport = 12345.678;
    // The sparkline series below ends on this newest P2 time stamp.
    r.NewestP2 = PackDateTimeParts(2026, 3, 1, 12, 0, 0);
    // A day of quarter-hours: a daily curve with a missing hour.
    for (int q = 0; q <= 96; ++q) {
        if (q >= 40 && q < 44)
            continue;
        // Date-times count in days here. Minus 1.0 steps back one day and q / 96.0 adds q
        // quarter-hours from there. For example, q = 40 lands ten hours after the start, so the
        // gap covers four consecutive quarter-hours. Seconds are forced to zero when repacking.
        const TDateTimeParts t = DecodeDateTime(UnpackDateTime(r.NewestP2) - 1.0 + q / 96.0);
        // Power follows one sine period over the day (6.283 is about 2π) and stays between 1 +
        // AIndex and 5 + AIndex. Every row's line has the same shape at a different level.
        r.P2Power.emplace_back(PackDateTimeParts(t.year, t.month, t.day, t.hour, t.minute, 0),
                               float(3 + 2 * std::sin(q / 96.0 * 6.283) + AIndex));
    }
    return r;
}

double Luminance(const QColor &AColor)
{
    // Linearises an sRGB channel in 0..1 the way WCAG relative luminance does. Small values scale
    // linearly; the rest follow the 2.4 power curve.
    auto lin = [](double C) { return C <= 0.03928 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4); };
    // Weighted sum of the linear channels, from 0.0 for black to 1.0 for white.
    return 0.2126 * lin(AColor.redF()) + 0.7152 * lin(AColor.greenF()) + 0.0722 * lin(AColor.blueF());
}

double Contrast(const QColor &A, const QColor &B)
{
    const double a = Luminance(A), b = Luminance(B);
    // WCAG contrast ratio; it does not matter which colour is lighter. Black on white gives (1 +
    // 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

class TestFleetOverviewPage : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the widget style before any window exists, so the rendered tints and lines do not
    // depend on the platform's native style.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    // Each row names a theme that ThemePalette looks up. The data tag also names the saved
    // picture.
    void themes_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "Windows";
        QTest::newRow("dark") << "Windows10 Dark";
    }
    // Every state's tint differs from the plain base and from the others,
    // and the text on it keeps a contrast of at least 4.5:1.
    void themes()
    {
        QFETCH(QString, theme);
        const auto palette = ThemePalette(theme);
        // An unknown theme name yields no palette and fails here, before anything is drawn.
        QVERIFY(palette);
        QApplication::setPalette(*palette);
        TFleetOverviewPage page;
        // The sampled cells and the sparkline must lie inside the viewport; the checks below fail
        // when a cell is clipped.
        page.resize(2200, 260); // every column in sight
        page.Model().SetRows({Meter(0, ovsOk), Meter(1, ovsLate), Meter(2, ovsNotAnswering), Meter(3, ovsUnknown)},
                             kNow);
        // Columns are fitted to their content first. The sparkline then gets a fixed width, so the
        // ink count below has a known span.
        page.View()->resizeColumnsToContents();
        page.View()->setColumnWidth(TFleetOverviewModel::ocSparkline, 140);
        page.show();
        // grab() only gives the painted table once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage shot = page.grab().toImage();
        // Saving is optional and keyed by data tag, e.g. overview-dark.png, so both themes land
        // side by side in one folder.
        if (const QByteArray dir = qgetenv("ROVAV_SHOT_DIR"); !dir.isEmpty())
            shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("overview-%1.png").arg(QTest::currentDataTag())));

        QTableView *view = page.View();
        const QColor text = palette->color(QPalette::Text);
        QList<QRgb> tints;
        for (int row = 0; row < 4; ++row) {
            // A pixel of the serial cell's background, left of its text.
            const QRect cell = view->visualRect(page.Proxy().index(row, TFleetOverviewModel::ocGaps));
            // The sample sits 2 px in from the cell's left edge at half its height, clear of the
            // grid line and the text. It is mapped from viewport to page coordinates because the
            // grab covers the whole page.
            const QPoint at = view->viewport()->mapTo(&page, cell.topLeft() + QPoint(2, cell.height() / 2));
            // The grab is in device pixels, so logical points are scaled by the ratio. At a ratio
            // of 2, the point (100, 40) is read from pixel (200, 80).
            QVERIFY(shot.rect().contains(at * shot.devicePixelRatio()));
            const QColor background = shot.pixelColor(at * shot.devicePixelRatio());
            // Rows are read in proxy order, and each row's state comes from its own StateRole. The
            // checks therefore hold whatever order the proxy sorts the rows in.
            const auto state = TOverviewState(page.Proxy().index(row, 0).data(TFleetOverviewModel::StateRole).toInt());
            QVERIFY2(Contrast(text, background) >= 4.5,
                     qPrintable(QStringLiteral("%1 row %2: contrast %3").arg(theme).arg(row).arg(Contrast(text, background))));
            // A row of unknown state must show the palette's plain base unchanged. The other
            // states only have to differ from it and from each other.
            if (state == ovsUnknown)
                QCOMPARE(background, palette->color(QPalette::Base));
            // Four rows in four states require four distinct colours, with the unknown state's
            // base among them.
            QVERIFY2(!tints.contains(background.rgb()), "each state has its own tint");
            tints << background.rgb();

            // The sparkline's line runs across its cell (but for the hour
            // the series misses).
            const QRect spark = view->visualRect(page.Proxy().index(row, TFleetOverviewModel::ocSparkline));
            // The whole sparkline cell must be inside the viewport, or the scan would read pixels
            // outside it.
            QVERIFY(view->viewport()->rect().contains(spark));
            int inkColumns = 0;
            // Scans columns 3 px in from each side and rows 2 px in from top and bottom, away from
            // the cell border. A column counts once, at its first pixel whose contrast with the
            // row's background exceeds 2.
            for (int x = spark.left() + 3; x < spark.right() - 3; ++x)
                for (int y = spark.top() + 2; y < spark.bottom() - 2; ++y) {
                    const QPoint p = view->viewport()->mapTo(&page, QPoint(x, y)) * shot.devicePixelRatio();
                    if (Contrast(shot.pixelColor(p), background) > 2) {
                        ++inkColumns;
                        break;
                    }
                }
            // More than three quarters of the scanned span must hold ink. For a 140 px cell, (140
            // − 6) × 3 / 4 = 100 in integer arithmetic, so at least 101 columns are needed. The
            // missing hour is 4 of 96 quarter-hours, about 1/24 of the width, well within the
            // allowance.
            QVERIFY2(inkColumns > (spark.width() - 6) * 3 / 4,
                     qPrintable(QStringLiteral("row %1: line in %2 of %3 columns").arg(row).arg(inkColumns).arg(spark.width())));
        }
    }

    void tabShownOnlyWithAnArchive_data()
    {
        QTest::addColumn<QString>("settings"); // %1: an existing archive, %2: a missing file
        QTest::addColumn<bool>("visible");
        // The three rows cover an archive file that exists, a path to one that was never created,
        // and no settings file at all (an empty ini path below).
        QTest::newRow("archive chosen and there") << "[Archive]\nUrl=sqlite:%1\n" << true;
        QTest::newRow("archive chosen but missing") << "[Archive]\nUrl=sqlite:%2\n" << false;
        QTest::newRow("no settings file") << "" << false;
    }
    void tabShownOnlyWithAnArchive()
    {
        QFETCH(QString, settings);
        QFETCH(bool, visible);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.sqlite"));
        {
            QString error;
            // The archive is opened here only so that the sqlite file named by %1 exists on disk.
            QVERIFY2(TArchive::Open(QStringLiteral("sqlite:") + archive, &error), qPrintable(error));
        }
        QString ini;
        // With empty settings no ini file is written, and LoadSettings gets an empty path.
        if (!settings.isEmpty()) {
            ini = dir.filePath(QStringLiteral("rovav.ini"));
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Both placeholders are replaced in a copy. A row names either the created archive or
            // a file that does not exist.
            f.write(QString(settings)
                        .replace(QStringLiteral("%1"), archive)
                        .replace(QStringLiteral("%2"), dir.filePath(QStringLiteral("missing.sqlite")))
                        .toUtf8());
        }
        QTabWidget tabs;
        auto *sheet = new QWidget;
        tabs.addTab(sheet, QStringLiteral("Přehled"));
        tabs.addTab(new QWidget, QStringLiteral("Info"));
        // The overview tab gets the tab widget, index 0 where the sheet sits, and the sheet that
        // hosts its page.
        TOverviewTab tab(&tabs, 0, sheet, [] { return nullptr; });
        tab.LoadSettings(ini);
        // The overview's tab is shown only when the settings name an archive file that exists.
        QCOMPARE(tabs.isTabVisible(0), visible);
        if (!visible)
            QCOMPARE(tabs.currentIndex(), 1); // the next tab, not any
        // The page keeps an archive only when the tab is shown; otherwise Archive() is empty.
        QCOMPARE(tab.Page()->Archive().isEmpty(), !visible);
    }

    void doubleClick_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("entry"); // -1: archive mode
        // The list built below holds index 0 "Rozvaděč 1" on 5021, index 1 "Rozvaděč 1" on 5020
        // and index 2 "Sklad" on 5030. The first row matches index 1 by caption and port. The
        // second finds "Sklad" by caption alone despite port 6000. The third has two caption
        // matches and no port match, so it falls to archive mode.
        QTest::newRow("in the list by caption and port") << "Rozvaděč 1" << "TCP, 127.0.0.1, 5020, 1" << 1;
        QTest::newRow("caption unique, port changed") << "Sklad" << "TCP, 127.0.0.1, 6000, 1" << 2;
        QTest::newRow("caption twice, port differs: not guessed") << "Rozvaděč 1" << "TCP, 127.0.0.1, 6000, 1" << -1;
        QTest::newRow("not in the list") << "Jinde" << "TCP 10.0.0.1:502" << -1;
    }
    void doubleClick()
    {
        QFETCH(QString, caption);
        QFETCH(QString, link);
        QFETCH(int, entry);
        TQALList list;
        // Two entries share a caption and differ only by port, so a caption alone cannot pick
        // between them. The insertion order fixes the expected indices 1 and 2.
        for (const auto &[c, port] : {std::pair{"Rozvaděč 1", 5021}, {"Rozvaděč 1", 5020}, {"Sklad", 5030}}) {
            TQALObj *e = list.Insert();
            e->Caption = QString::fromUtf8(c);
            e->PortType = qptTCP;
            e->Host = QStringLiteral("127.0.0.1");
            e->Port = uint16_t(port);
            e->UnitID = 1;
        }
        TFleetOverviewPage page;
        page.SetDeviceList(&list);
        page.SetArchive({});
        TArchiveOverviewRow row = Meter(0, ovsOk);
        row.Meter.Caption = caption;
        row.Meter.Link = link;
        // The model holds a single row, a Meter(0) row with caption and link overridden, so proxy
        // row 0 is that row.
        page.Model().SetRows({row}, kNow);
        QSignalSpy connectSpy(&page, &TFleetOverviewPage::ConnectRequested);
        QSignalSpy archiveSpy(&page, &TFleetOverviewPage::ArchiveRequested);
        // Activate is called directly with the row's index rather than through a mouse
        // double-click.
        page.Activate(page.Proxy().index(0, 0));
        if (entry >= 0) {
            QCOMPARE(connectSpy.count(), 1);
            // The connect signal carries the device list index of the matched entry.
            QCOMPARE(connectSpy.first().at(0).toInt(), entry);
            QCOMPARE(archiveSpy.count(), 0);
        } else {
            QCOMPARE(connectSpy.count(), 0);
            QCOMPARE(archiveSpy.count(), 1);
            // The archive request's second argument is the row's serial.
            QCOMPARE(archiveSpy.first().at(1).toString(), row.Meter.Serial);
        }
    }

    // From an archive of two meters with one selected in the table: the
    // dialog lists both, the selected one checked, and the report covers it
    // alone, read from the archive.
    void reportOverTheSelectedMeters()
    {
        QTemporaryDir dir;
        const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("fleet.sqlite"));
        const QStringList serials{QStringLiteral("2070001"), QStringLiteral("2070002")};
        {
            QString error;
            auto archive = TArchive::Open(url, &error);
            QVERIFY2(archive, qPrintable(error));
            for (int m = 0; m < 2; ++m) {
                QVERIFY(archive->StoreMeter({serials[m], QStringLiteral("DUR207"), QStringLiteral("1"),
                                             QStringLiteral("Rozvaděč %1").arg(m + 1), {}}));
                // Eight records per meter, one per quarter-hour from midnight. Record i sits at
                // hour i / 4, minute 15 × (i % 4): i = 5 lands at 01:15. Its voltage is 230 + i.
                std::vector<TDUR207_filerec_aggregated> records(8);
                for (int i = 0; i < 8; ++i) {
                    records[size_t(i)] = {};
                    records[size_t(i)].header.datetime = PackDateTimeParts(2024, 4, 4, i / 4, 15 * (i % 4), 0);
                    records[size_t(i)].avg.Urms = 230.0f + float(i);
                }
                QVERIFY(archive->StoreAggregated(serials[m], 2, records));
            }
        }
        const QString ini = dir.filePath(QStringLiteral("rovav.ini"));
        // The archive choice is written to the settings file that LoadSettings reads, which is how
        // the tab finds the archive.
        TArchiveChoice(url).Save(ini);

        QTabWidget tabs;
        auto *sheet = new QWidget;
        tabs.addTab(sheet, QStringLiteral("Přehled"));
        TOverviewTab tab(&tabs, 0, sheet, [] { return nullptr; });
        TRecordingDialogs dialogs;
        // Dialogs go to the recorder, so any box the page raises is logged in Calls instead of
        // shown. The last check needs that log to be empty.
        tab.SetDialogs(dialogs);
        tab.LoadSettings(ini);
        tabs.show();
        TFleetOverviewPage &page = *tab.Page();
        // Rows arrive after loading, so the count is polled until both archived meters appear.
        QTRY_COMPARE(page.Model().rowCount(), 2);
        QVERIFY(page.ReportButton()->isEnabled());
        // The second meter is located by serial in the source model and mapped through the proxy,
        // because the view's row order can differ from the model's.
        page.View()->selectRow(page.Proxy().mapFromSource(page.Model().index(page.Model().RowOf(serials[1]), 0)).row());
        QCOMPARE(page.SelectedSerials(), QStringList{serials[1]});

        std::optional<TReportDocument> doc;
        QStringList listed, checked;
        // The checks right after click() expect the dialog to have run and closed. The dialog is
        // therefore driven from a zero-delay timer queued before the click, which fires while the
        // dialog is open.
        QTimer::singleShot(0, &page, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<TReportDialog *>(top); dialog && dialog->isVisible()) {
                    auto *meters = dialog->findChild<QListWidget *>(QStringLiteral("LstMeters"));
                    for (int i = 0; i < meters->count(); ++i) {
                        // Each list item keeps its meter's serial under Qt::UserRole. The order is
                        // recorded so it can be compared with the archive's order.
                        listed << meters->item(i)->data(Qt::UserRole).toString();
                        if (meters->item(i)->checkState() == Qt::Checked)
                            checked << listed.back();
                    }
                    // The preview is replaced: it stores a copy of the document and rejects the
                    // dialog through its owner. That ends the dialog and lets click() return.
                    dialog->SetPreview([&](QWidget *AOwner, const TReportDocument &ADoc) {
                        doc = ADoc;
                        static_cast<QDialog *>(AOwner)->reject();
                    });
                    // A one-day report starting on the day the records were written.
                    dialog->findChild<QComboBox *>(QStringLiteral("CbPeriod"))->setCurrentIndex(rspDay);
                    dialog->findChild<QDateEdit *>(QStringLiteral("EFrom"))->setDate(QDate(2024, 4, 4));
                    dialog->findChild<QPushButton *>(QStringLiteral("BtnPreview"))->click();
                }
        });
        page.ReportButton()->click();
        QCOMPARE(listed, serials);
        // Both meters are listed, but only the one selected in the table starts checked.
        QCOMPARE(checked, QStringList{serials[1]});
        QVERIFY(doc);
        QCOMPARE(doc->Meters.size(), std::size_t(1));
        QCOMPARE(doc->Meters[0].Identity.Serial, serials[1]);
        QVERIFY(doc->Meters[0].Energy);
        // All 8 stored quarter-hours of that day count as present.
        QCOMPARE(doc->Meters[0].Energy->Total.Present, 8);
        // No message box was raised anywhere along the way.
        QVERIFY(dialogs.Calls.isEmpty());
    }
};

QTEST_MAIN(TestFleetOverviewPage)
#include "tst_fleetoverviewpage.moc"
