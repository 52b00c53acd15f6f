// The Data page in archive mode: the simulator's meter is read by
// rovav-collector --once into an SQLite archive, and the page's tables of
// P1..P4 loaded from that archive must read exactly as those loaded online
// from the meter (cell by cell). A gap row of the archive is drawn as a
// hatched band with a hint naming its span. With ROVAV_SCREENSHOTS=DIR set
// the test saves pictures of P2 and P4 with a gap in the light and the dark
// palette.

#include "common/TestPageHost.h"

#include "DUR207Simulator.h"

#include "archive/Archive.h"
#include "archive/ArchiveMeterSource.h"
#include "storage/FormPageStorage.h"
#include "storage/FormProfileChart.h"
#include "storage/FormProfileTable.h"

#include <QApplication>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TSimMeterOptions MeterOptions()
{
    TSimMeterOptions o;
    o.Seed = 23;
    ParseSimDateTime(QStringLiteral("2024-04-04 14:40:00"), o.Start);
    o.HistoryDays = 40;
    // P1's ring holds more than two views, so the view before the newest
    // one is whole on the meter for the length of the test.
    o.Capacity = {6000, 500, 60, 12};
    return o;
}

// The Data page alone on a tab, entered as the main window enters it.
struct TDataWindow
{
    TTestPageHost Host;
    QTabWidget Tabs;
    TPageStorageForm *Data = nullptr;

    TDataWindow()
    {
        auto *sheet = new QWidget;
        Tabs.addTab(sheet, QStringLiteral("Data"));
        Data = TPageForm::CreatePageDockForm<TPageStorageForm>(sheet, &Host);
        Host.Pages = {Data};
        Tabs.resize(1400, 820);
        Tabs.show();
        Data->onPageEnter();
    }
    ~TDataWindow() { Host.Pages.clear(); }

    bool WaitLoaded()
    {
        return QTest::qWaitFor([this] { return !Data->LoadData().LoadDataInProgress(); }, 30000);
    }
    // Shows profile AFid on the interval of ADT (the previous interval when
    // APrevious) and waits for the records and the drawing.
    bool Show(uint32_t AFid, TDateTime ADT, bool APrevious)
    {
        if (!WaitLoaded()) // the automatic first load after the storage description
            return false;
        Data->SetControls({ADT, ADT});
        Data->SetFileID(AFid); // loads the interval of the controls
        if (!WaitLoaded())
            return false;
        if (APrevious) {
            Data->Navigate(-1);
            if (!WaitLoaded())
                return false;
        }
        QCoreApplication::processEvents(); // the queued drawing
        return true;
    }
    void Shot(const QString &AName)
    {
        const QString dir = qEnvironmentVariable("ROVAV_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        QCoreApplication::processEvents();
        Tabs.grab().save(dir + u'/' + AName + QStringLiteral(".png"));
    }
};

QString WriteList(const QString &ADir, uint16_t APort)
{
    TQALList list;
    TQALObj *e = list.Insert();
    e->Caption = QStringLiteral("Rozvaděč R1");
    e->PortType = qptTCP;
    e->Host = QStringLiteral("127.0.0.1");
    e->Port = APort;
    e->UnitID = 1;
    const QString path = ADir + QStringLiteral("/meters.zur");
    list.SaveToFile(path);
    return path;
}

QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    return p;
}

} // namespace

class TestPageArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        TSimOptions o;
        o.Meter = MeterOptions();
        o.TcpPort = 0;
        FSim = std::make_unique<TDUR207Simulator>(o);
        FSim->Start();
        FUrl = QStringLiteral("sqlite:") + FDir.filePath(QStringLiteral("archive.sqlite"));
        QProcess collector;
        collector.start(QStringLiteral(ROVAV_COLLECTOR_PROGRAM),
                        {"--list", WriteList(FDir.path(), FSim->TcpPort()), "--db", FUrl, "--once", "--profiles",
                         "1,2,3,4", "--live-interval", "0"});
        // The simulator answers on this thread: wait by spinning the event loop.
        QVERIFY(QTest::qWaitFor([&] { return collector.state() == QProcess::NotRunning; }, 120000));
        QVERIFY2(collector.exitStatus() == QProcess::NormalExit && collector.exitCode() == 0,
                 collector.readAllStandardError().constData());
        FSerial = QString::number(FSim->Meter().ConfigFactory().serial_number);
    }

    void tablesEqualOnline_data()
    {
        QTest::addColumn<uint32_t>("fid");
        QTest::addColumn<bool>("previous"); // the newest P1 interval still grows
        QTest::newRow("P1 stream") << 1u << true;
        QTest::newRow("P2 quarter hours") << 2u << false;
        QTest::newRow("P3 days") << 3u << false;
        QTest::newRow("P4 months") << 4u << false;
    }
    void tablesEqualOnline()
    {
        QFETCH(uint32_t, fid);
        QFETCH(bool, previous);
        std::unique_ptr<TArchiveMeterSource> source = OpenSource();
        QVERIFY(source);
        const TDateTime newest = UnpackDateTime(source->StorageInfo().files[fid - 1].dt_last);
        QVERIFY(newest > 0);

        TDataWindow online;
        QVERIFY(online.Host.Open(FSim->TcpPort()));
        online.Host.Connected = true;
        online.Host.ConfigUser = FSim->Meter().ConfigUser();
        online.Host.ConfigFactory = FSim->Meter().ConfigFactory();
        QVERIFY(online.Host.ReadStorageInfo());
        QVERIFY(online.Show(fid, newest, previous));
        const TPSTable expected = online.Data->Table()->Table();

        TDataWindow archive;
        EnterArchive(archive, *source);
        QVERIFY(archive.Show(fid, newest, previous));
        const TPSTable actual = archive.Data->Table()->Table();

        const bool filled = std::any_of(expected.Cells.begin() + std::min(2, int(expected.Cells.size())),
                                        expected.Cells.end(),
                                        [](const QStringList &ARow) { return ARow.size() > 1 && !ARow[1].isEmpty(); });
        QVERIFY2(filled, "the online table shows records");
        QCOMPARE(actual.RowCount(), expected.RowCount());
        QCOMPARE(actual.ColumnCount(), expected.ColumnCount());
        for (int r = 0; r < expected.RowCount(); ++r)
            for (int c = 0; c < expected.ColumnCount(); ++c)
                if (actual.Cell(r, c) != expected.Cell(r, c))
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2: archive \"%3\", online \"%4\"")
                                         .arg(r).arg(c).arg(actual.Cell(r, c), expected.Cell(r, c))));
        QCOMPARE(archive.Data->LoadData().LastMessage(), QString());
    }

    void gapRowIsABand_data()
    {
        QTest::addColumn<uint16_t>("fid");
        QTest::addColumn<bool>("dark");
        QTest::newRow("P2 light") << uint16_t(2) << false;
        QTest::newRow("P2 dark") << uint16_t(2) << true;
        QTest::newRow("P4 light") << uint16_t(4) << false;
        QTest::newRow("P4 dark") << uint16_t(4) << true;
    }
    void gapRowIsABand()
    {
        QFETCH(uint16_t, fid);
        QFETCH(bool, dark);
        // A hole in the history: from a stored record to a later one.
        std::unique_ptr<TArchiveMeterSource> probe = OpenSource();
        QVERIFY(probe);
        const TDUR207_file_info &f = probe->StorageInfo().files[fid - 1];
        const TDateTime last = UnpackDateTime(f.dt_last);
        const TDateTime from = fid == 2 ? last - 10.0 / 24 : last - 62;
        const TDateTime to = fid == 2 ? last - 6.0 / 24 : last - 31;
        {
            QString error;
            auto writer = TArchive::Open(FUrl, &error);
            QVERIFY2(writer, qPrintable(error));
            QVERIFY(writer->StoreGap({FSerial, fid, PackDateTime(from), PackDateTime(to)}));
        }
        std::unique_ptr<TArchiveMeterSource> source = OpenSource();
        QVERIFY(source);
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(DarkPalette());
        TDataWindow w;
        EnterArchive(w, *source);
        QVERIFY(w.Show(fid, last, false));
        TProfileChart *chart = w.Data->Chart();
        QCOMPARE(int(chart->GapBands().size()), 1);
        QCOMPARE(chart->GapBands()[0].From, UnpackDateTime(PackDateTime(from)));
        // The hint in the middle of the band names the span.
        const QRect plot = chart->rect().adjusted(0, chart->height() / 3, 0, -chart->height() / 3);
        QString hint;
        for (int x = plot.left(); x < plot.right() && hint.isEmpty(); x += 2)
            hint = chart->GapHintAt(QPoint(x, plot.center().y()));
        QVERIFY2(hint.startsWith(QStringLiteral("Archiv nemá údaje od ")), qPrintable(hint));
        QVERIFY2(hint.contains(FormatDateTime(QString::fromLatin1(DUR207Format::kDefaultDateTimeFormat), from)),
                 qPrintable(hint));
        w.Shot(QStringLiteral("archive_p%1_gap_%2").arg(fid).arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        QApplication::setPalette(before);
    }

    void cleanupTestCase() { FSim.reset(); }

private:
    std::unique_ptr<TArchiveMeterSource> OpenSource()
    {
        QString error;
        auto archive = TArchive::Open(FUrl, &error);
        if (!archive) {
            qWarning() << error;
            return nullptr;
        }
        auto source = std::make_unique<TArchiveMeterSource>(std::move(archive), TArchiveMeter{FSerial, {}, {}, {}, {}});
        if (!source->Refresh(&error)) {
            qWarning() << error;
            return nullptr;
        }
        return source;
    }
    // What the window does on entering archive mode: offline, the meter's
    // records from the archive fed to the pages.
    void EnterArchive(TDataWindow &AWindow, TArchiveMeterSource &ASource)
    {
        TTestPageHost &h = AWindow.Host;
        h.Offline = true;
        h.Archive = &ASource;
        h.ConfigUser = FSim->Meter().ConfigUser();
        h.ConfigFactory = FSim->Meter().ConfigFactory();
        h.StorageInfo = ASource.StorageInfo();
        AWindow.Data->on_zur_read_storage_info(0, cbeNoError, QString(), h.StorageInfo);
    }

    QTemporaryDir FDir;
    std::unique_ptr<TDUR207Simulator> FSim;
    QString FUrl;
    QString FSerial;
};

QTEST_MAIN(TestPageArchive)
#include "tst_pagearchive.moc"
