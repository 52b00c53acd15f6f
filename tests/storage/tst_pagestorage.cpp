// The Data and Statistika pages offscreen against the embedded simulator:
// the automatic first load online, group change without a new load,
// drill-down from P2 to P1, the group-5 caption per profile, the offline
// load from a card folder the simulator wrote, profile deletion, and the
// statistics links into the Data page. With ROVAV_SCREENSHOTS=DIR set the
// test also saves pictures of the pages there.

#include "common/TestPageHost.h"

#include "DUR207Simulator.h"
#include "SimCard.h"

#include "report/FormReportDialog.h"
#include "storage/FormPageStatistics.h"
#include "storage/FormPageStorage.h"
#include "storage/FormProfileChart.h"
#include "storage/FormProfileTable.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

TSimMeterOptions MeterOptions()
{
    TSimMeterOptions o;
    o.Seed = 11;
    ParseSimDateTime(QStringLiteral("2024-04-04 14:40:00"), o.Start);
    o.HistoryDays = 40;
    o.Capacity = {1200, 500, 60, 12};
    return o;
}

// Two pages on the tabs of a window, entered and left as the main window does.
struct TWindow
{
    TTestPageHost Host;
    QTabWidget Tabs;
    TPageStorageForm *Data = nullptr;
    TPageStatisticsForm *Stats = nullptr;

    TWindow()
    {
        auto *statsSheet = new QWidget;
        auto *dataSheet = new QWidget;
        Tabs.addTab(statsSheet, QStringLiteral("Statistika"));
        Tabs.addTab(dataSheet, QStringLiteral("Data"));
        Stats = TPageForm::CreatePageDockForm<TPageStatisticsForm>(statsSheet, &Host);
        Data = TPageForm::CreatePageDockForm<TPageStorageForm>(dataSheet, &Host);
        QObject::connect(&Tabs, &QTabWidget::currentChanged, &Tabs, [this](int AIndex) {
            for (TPageForm *p : {static_cast<TPageForm *>(Stats), static_cast<TPageForm *>(Data)})
                if (p->PageIsActive())
                    p->onPageExit();
            (AIndex == 0 ? static_cast<TPageForm *>(Stats) : static_cast<TPageForm *>(Data))->onPageEnter();
        });
        Stats->onPageEnter();
        Tabs.resize(1500, 860);
        Tabs.show();
    }

    bool WaitLoaded()
    {
        return QTest::qWaitFor([this] { return !Data->LoadData().LoadDataInProgress(); }, 20000);
    }
    void Shot(const QString &AName, QWidget *AWidget)
    {
        const QString dir = qEnvironmentVariable("ROVAV_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        QCoreApplication::processEvents();
        AWidget->grab().save(dir + u'/' + AName + QStringLiteral(".png"));
    }
};

} // namespace

class TestPageStorage : public QObject
{
    Q_OBJECT
private slots:
    void onlineLoadGroupsAndDrillDown()
    {
        TSimOptions o;
        o.Meter = MeterOptions();
        o.TcpPort = 0;
        TDUR207Simulator sim(o);
        sim.Start();
        TWindow w;
        QVERIFY(w.Host.Open(sim.TcpPort()));
        QVERIFY(w.Host.Read(refresh_config_user));
        w.Tabs.setCurrentIndex(1);
        QVERIFY(w.Host.Read(refresh_storage_info));
        // The automatic first load: P2 on the day of the newest record.
        QTRY_VERIFY(w.Data->LoadData().LoadedCount() > 0);
        QVERIFY(w.WaitLoaded());
        QCOMPARE(w.Data->FileID(), 2u);
        QCOMPARE(FormatDateTime(QStringLiteral("d.m.yyyy"), w.Data->ViewIntervalDTFrom()), QStringLiteral("4.4.2024"));
        QCOMPARE(w.Data->findChild<QPushButton *>(QStringLiteral("BtnGO"))->text(), QStringLiteral("GO!"));
        QVERIFY(!w.Host.RefreshDisabled());
        QTRY_VERIFY(!w.Data->Table()->Table().Cell(2, 14).isEmpty()); // Uavg of 00:00, drawn after the load
        QCOMPARE(w.Data->Table()->Table().RowCount(), 98);
        QCOMPARE(w.Data->Table()->Table().Cell(2, 0), QStringLiteral("00:00"));
        QVERIFY(w.Data->Table()->Table().Cell(2 + 58, 14).isEmpty()); // 14:30 is not yet recorded
        QVERIFY(w.Data->Chart()->Data().Points[pssLine2].size() > 50);
        w.Shot(QStringLiteral("data_p2_chart"), &w.Tabs);
        w.Data->SetSheet(1);
        w.Shot(QStringLiteral("data_p2_overview"), &w.Tabs);

        // A group change redraws what was loaded; the meter is not asked again.
        const int reads = sim.RequestCount(20);
        w.Data->SetPSGroup(psgPowerPQS);
        QCOMPARE(w.Data->findChild<QToolButton *>(QStringLiteral("BtnGroup"))->text(), QStringLiteral("+kWh, +/-kVArh"));
        w.Data->SetGroupMode(true);
        QCOMPARE(w.Data->Table()->Table().Cells[0].first(), QStringLiteral("+kWh, +/-kVArh"));
        QCOMPARE(w.Data->Table()->Table().ColumnCount(), 5);
        w.Shot(QStringLiteral("data_p2_group5_table"), &w.Tabs);
        w.Data->SetSheet(0);
        w.Shot(QStringLiteral("data_p2_group5_chart"), &w.Tabs);
        QCOMPARE(sim.RequestCount(20), reads);

        // Left click on the point of 14:15: P1 opens on that quarter hour.
        w.Data->SetPSGroup(psgVoltage);
        const TDateTime at = PSView::MakeDateTime(2024, 4, 4, 14, 15);
        emit w.Data->Chart()->PointClicked(pssLine2, at);
        QCOMPARE(w.Data->FileID(), 1u);
        QVERIFY(w.WaitLoaded());
        QCOMPARE(FormatDateTime(QStringLiteral("hh:mm:ss"), w.Data->ViewIntervalDTFrom()), QStringLiteral("14:15:00"));
        QCOMPARE(w.Data->findChild<QToolButton *>(QStringLiteral("BtnP1"))->isChecked(), true);
        w.Data->SetPSGroup(psgPowerPQS);
        QCOMPARE(w.Data->findChild<QToolButton *>(QStringLiteral("BtnGroup"))->text(),
                 QStringLiteral("P,Q,S [kW/kVAr/kVA]"));
        w.Data->SetPSGroup(psgVoltage);
        QTRY_VERIFY(w.Data->Table()->Table().RowCount() > 10);
        QCOMPARE(w.Data->Table()->Table().ColumnCount(), 4);
        w.Shot(QStringLiteral("data_p1_chart"), &w.Tabs);
        w.Data->SetSheet(1);
        w.Shot(QStringLiteral("data_p1_table"), &w.Tabs);
        w.Data->SetSheet(2);
        w.Shot(QStringLiteral("data_info"), &w.Tabs);

        // Next moves by a quarter hour.
        w.Data->Navigate(+1);
        QVERIFY(w.WaitLoaded());
        QCOMPARE(FormatDateTime(QStringLiteral("hh:mm"), w.Data->ViewIntervalDTFrom()), QStringLiteral("14:30"));
        // P3 and P4 for the pictures.
        for (uint32_t fid : {3u, 4u}) {
            w.Data->SetSheet(0);
            w.Data->SetFileID(fid);
            QVERIFY(w.WaitLoaded());
            QTRY_VERIFY(!w.Data->Chart()->Data().Points[pssLine2].empty());
            w.Shot(QStringLiteral("data_p%1_chart").arg(fid), &w.Tabs);
        }
        QCOMPARE(w.Host.Dlg.Calls.size(), 0);
    }

    // "Sestava..." online: the report reads P2 through the page's loader and
    // gives the figures a copy of the same meter's card gives; the page then
    // reloads its own view.
    void reportOnline()
    {
        TSimOptions o;
        o.Meter = MeterOptions();
        o.TcpPort = 0;
        TDUR207Simulator sim(o);
        sim.Start();
        TWindow w;
        QVERIFY(w.Host.Open(sim.TcpPort()));
        QVERIFY(w.Host.Read(refresh_config_factory));
        QVERIFY(w.Host.Read(refresh_config_user));
        w.Tabs.setCurrentIndex(1);
        QVERIFY(w.Host.Read(refresh_storage_info));
        QTRY_VERIFY(w.Data->LoadData().LoadedCount() > 0);
        QVERIFY(w.WaitLoaded());

        std::optional<TReportDocument> doc;
        QTimer::singleShot(0, &w.Tabs, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<TReportDialog *>(top); dialog && dialog->isVisible()) {
                    dialog->SetPreview([&](QWidget *AOwner, const TReportDocument &ADoc) {
                        doc = ADoc;
                        static_cast<QDialog *>(AOwner)->reject();
                    });
                    dialog->findChild<QComboBox *>(QStringLiteral("CbPeriod"))->setCurrentIndex(rspDay);
                    dialog->findChild<QDateEdit *>(QStringLiteral("EFrom"))->setDate(QDate(2024, 4, 2));
                    dialog->findChild<QPushButton *>(QStringLiteral("BtnPreview"))->click();
                }
        });
        w.Data->OpenReport();
        QVERIFY(doc);
        QCOMPARE(doc->Meters.size(), std::size_t(1));
        const TReportMeterSection &m = doc->Meters[0];
        QCOMPARE(m.Identity.Source, QStringLiteral("elektroměr online"));
        QVERIFY(m.Energy->Total.Complete);

        TSimMeter meter(MeterOptions());
        QTemporaryDir dir;
        SimWriteCard(meter, dir.path());
        QString error;
        auto card = MakeReportCardSource(dir.path(), &error);
        QVERIFY2(card, qPrintable(error));
        const TReportPeriod day{ReportSecs(PSView::MakeDateTime(2024, 4, 2, 0, 0)),
                                ReportSecs(PSView::MakeDateTime(2024, 4, 3, 0, 0))};
        const auto data = card->Load(QString(), ReportDateTime(day.From - kReportQuarterSecs),
                                     ReportDateTime(day.To - 1), &error);
        QVERIFY2(data, qPrintable(error));
        const TReportEnergyResult expected = ReportEnergy(data->Records, day);
        QCOMPARE(m.Energy->Total.Present, expected.Total.Present);
        QCOMPARE(m.Energy->Total.Energy->AP, expected.Total.Energy->AP);
        QCOMPARE(m.Energy->PeakAt, expected.PeakAt);

        // The page's own view comes back.
        QVERIFY(w.WaitLoaded());
        QTRY_VERIFY(w.Data->LoadData().DTFrom() == w.Data->ViewIntervalDTFrom());
        QCOMPARE(w.Host.Dlg.Calls.size(), 0);
    }

    void offlineCardDeleteAndStatistics()
    {
        TSimMeter meter(MeterOptions());
        QTemporaryDir dir;
        SimWriteCard(meter, dir.path());
        TWindow w;
        w.Host.OpenCard(dir.path());
        w.Shot(QStringLiteral("statistics"), &w.Tabs);
        w.Tabs.setCurrentIndex(1);
        QVERIFY(w.WaitLoaded());
        QTRY_COMPARE(int(w.Data->LoadData().DataAgg().size()), 58); // 00:00 .. 14:15 of the card
        QVERIFY(w.Host.Dlg.Calls.isEmpty());

        // Deletion: nothing without a ticked box; offline it is refused.
        w.Data->DeleteProfiles();
        QVERIFY(w.Host.Dlg.Calls.isEmpty());
        w.Data->findChild<QCheckBox *>(QStringLiteral("CbDeleteP3"))->setChecked(true);
        w.Host.Dlg.OkCancel(true).Error();
        w.Data->DeleteProfiles();
        QCOMPARE(w.Host.Dlg.Texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("Tato funkce není dostupná v režimu \"offline\"!")});

        // Statistics links: 2019 does nothing, a real date opens P2 with the row's group.
        w.Tabs.setCurrentIndex(0);
        auto *link = w.Stats->findChild<QLabel *>(QStringLiteral("Ldt_9_1")); // Max. teplota
        QVERIFY(link);
        link->setText(QStringLiteral("31.12.2019 23:00:00"));
        w.Stats->LinkClicked(9, 0);
        QCOMPARE(w.Tabs.currentIndex(), 0);
        link->setText(QStringLiteral("2.4.2024 14:12:00"));
        w.Stats->LinkClicked(9, 0);
        QCOMPARE(w.Tabs.currentIndex(), 1);
        QCOMPARE(w.Data->PSGroup(), psgTemp);
        QVERIFY(w.WaitLoaded());
        QCOMPARE(FormatDateTime(QStringLiteral("d.m.yyyy"), w.Data->ViewIntervalDTFrom()), QStringLiteral("2.4.2024"));
        QTRY_COMPARE(int(w.Data->LoadData().DataAgg().size()), 96);
        w.Shot(QStringLiteral("data_offline_temp"), &w.Tabs);
        // Thresholds from the card's configuration (230 V, sag 90 %: 207).
        QCOMPARE(w.Stats->findChild<QLineEdit *>(QStringLiteral("ELimit_5"))->text(), QStringLiteral("207"));
    }

    // The export menu: the table as text to the clipboard (whole table or
    // the selected block) and to a CSV file, the chart as a picture to the
    // clipboard and a file, and the chart printed (into a PDF file).
    void exportCopyAndPrint()
    {
        TSimMeter meter(MeterOptions());
        QTemporaryDir dir;
        SimWriteCard(meter, dir.path());
        TWindow w;
        w.Host.OpenCard(dir.path());
        w.Tabs.setCurrentIndex(1);
        QVERIFY(w.WaitLoaded());
        QTRY_COMPARE(int(w.Data->LoadData().DataAgg().size()), 58);

        w.Data->SetSheet(1);
        TProfileTableView *table = w.Data->Table();
        const TPSTable &cells = table->Table();
        QTRY_VERIFY(!cells.Cell(2, 14).isEmpty()); // drawn after the load
        table->setCurrentIndex(table->model()->index(2, 1)); // a single cell: the whole table
        w.Data->CopyToClipboard();
        const QString text = QApplication::clipboard()->text();
        QCOMPARE(text.count(QStringLiteral("\r\n")), cells.RowCount());
        QVERIFY(text.startsWith(cells.Cells[0].join(u'\t') + QStringLiteral("\r\n")));
        // A block: rows 00:00 and 00:15, from the interval to the average voltage.
        table->selectionModel()->select(QItemSelection(table->model()->index(2, 0), table->model()->index(3, 14)),
                                        QItemSelectionModel::ClearAndSelect);
        w.Data->CopyToClipboard();
        const QString block = cells.Cells[2].mid(0, 15).join(u'\t') + QStringLiteral("\r\n")
                              + cells.Cells[3].mid(0, 15).join(u'\t') + QStringLiteral("\r\n");
        QCOMPARE(QApplication::clipboard()->text(), block);
        QVERIFY(block.startsWith(QStringLiteral("00:00\t")));

        const QString csv = dir.filePath(QStringLiteral("tabulka.csv"));
        w.Host.Dlg.SaveFile(csv);
        w.Data->ExportToFile();
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QString(block).replace(u'\t', u';').toLatin1());
        QCOMPARE(w.Host.Dlg.FileRequests.constLast().Title, QStringLiteral("Exportovat tabulku do souboru"));

        w.Data->SetSheet(0);
        w.Data->CopyToClipboard();
        const QImage copied = QApplication::clipboard()->image();
        QCOMPARE(copied.size(), w.Data->Chart()->Picture().size());
        w.Host.Dlg.SaveFile(dir.filePath(QStringLiteral("graf")), QStringLiteral("Soubor Bitmap (bmp) (*.bmp)"));
        w.Data->ExportToFile();
        QImage saved(dir.filePath(QStringLiteral("graf.bmp")), "BMP");
        QCOMPARE(saved.size(), copied.size());

        // The print preview, scripted: print to a PDF file, then close it.
        const QString pdf = dir.filePath(QStringLiteral("graf.pdf"));
        bool printed = false;
        QTimer::singleShot(0, &w.Tabs, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *preview = qobject_cast<QPrintPreviewDialog *>(top); preview && preview->isVisible()) {
                    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                    preview->printer()->setOutputFileName(pdf);
                    preview->findChild<QPrintPreviewWidget *>()->print();
                    printed = true;
                    preview->reject();
                }
        });
        w.Data->PrintChart();
        QVERIFY(printed);
        // The page holds the chart: rendered, it is far from blank.
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
        QVERIFY(render.waitForFinished(20000));
        QCOMPARE(render.exitCode(), 0);
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        QVERIFY(page.width() > page.height()); // landscape
        int inked = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                inked += page.pixelColor(x, y).lightness() < 200;
        QVERIFY2(inked > page.width() * page.height() / 50, qPrintable(QString::number(inked)));
        QCOMPARE(w.Host.Dlg.Remaining(), 0);
    }
};

QTEST_MAIN(TestPageStorage)
#include "tst_pagestorage.moc"
