// The report dialog offscreen, with the preview replaced by a recorder: the
// request its controls make (meters, period, limits from the meter's
// configuration or from the fields), the progress and the document handed
// to the preview, cancelling a run, and its error boxes. With
// ROVAV_SCREENSHOTS=DIR set it saves a picture of the dialog and the first
// page of the report as the preview would paint it.

#include "common/RecordingDialogs.h"

#include "report/FormReportDialog.h"
#include "report/ReportPdf.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <map>

namespace {

// Local midnight, or the given hour, of a date in report seconds.
int64_t At(int AYear, int AMonth, int ADay, int AHour = 0)
{
    return ReportSecs(DateTimeFromQt(QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, 0))));
}

// Quarter hours of [AFrom, ATo) with rising counters and a voltage around 231 V.
std::vector<TDUR207_filerec_aggregated> Records(int64_t AFrom, int64_t ATo)
{
    // Quarter records of [AFrom, ATo) with import increments of 200..239 Wh. The power is derived
    // from the increment, the voltage is 229..233 V and THD is 2.5 %, all inside 230 V ± 10 % and
    // an 8 % limit.
    std::vector<TDUR207_filerec_aggregated> records;
    int64_t wh = 1'000'000;
    for (int64_t t = AFrom, i = 0; t < ATo; t += kReportQuarterSecs, ++i) {
        TDUR207_filerec_aggregated r{};
        r.header.datetime = PackDateTime(ReportDateTime(t));
        // The counter is raised before it is stored: at i = 0 it reads 1,000,200 Wh, stored as
        // 1000 kWh and 200 Wh.
        wh += 200 + i % 40;
        r.energy.AP_energy_kWh = uint32_t(wh / 1000);
        r.energy.AP_energy_Wh = uint16_t(wh % 1000);
        r.avg.PmeanT = float((200 + i % 40) * 4 / 1000.0);
        r.max_APP15m = r.avg.PmeanT + 0.1f;
        r.avg.Urms = float(229 + i % 5);
        r.min.Urms = r.avg.Urms - 4;
        r.max.Urms = r.avg.Urms + 3;
        r.avg.THDU = 2.5f;
        records.push_back(r);
    }
    return records;
}

// An in-memory source. It lists all of its serials in ascending order, returns all stored records
// whatever span is asked for, and hands back Known as the identity.
class TFixedSource final : public TReportSource
{
public:
    std::map<QString, TReportMeterData> Meters;
    std::optional<TReportIdentity> Known;
    QStringList Serials() override
    {
        QStringList s;
        for (const auto &[serial, data] : Meters)
            s << serial;
        return s;
    }
    std::optional<TReportMeterData> Load(const QString &ASerial, TDateTime, TDateTime, QString *AError) override
    {
        const auto it = Meters.find(ASerial);
        if (it == Meters.end()) {
            *AError = QStringLiteral("Elektroměr %1 v archivu není.").arg(ASerial);
            return std::nullopt;
        }
        return it->second;
    }
    std::optional<TReportIdentity> KnownIdentity() override { return Known; }
};

// Nominal voltage and THD limit default to 0 when not given.
TReportIdentity Identity(const QString &ASerial, double ANominalU = 0, double ATHDLimit = 0)
{
    TReportIdentity id;
    id.Source = QStringLiteral("archiv (test)");
    id.Serial = ASerial;
    id.Product = QStringLiteral("ZUR207");
    id.Description = QStringLiteral("Rozvodna %1").arg(ASerial);
    id.NominalU = ANominalU;
    id.THDLimit = ATHDLimit;
    return id;
}

// Identity with 230 V and 8 %, attached to the meter data a load returns.
TReportMeterData Meter(const QString &ASerial, std::vector<TDUR207_filerec_aggregated> ARecords)
{
    TReportMeterData m;
    m.Identity = Identity(ASerial, 230, 8);
    m.Records = std::move(ARecords);
    return m;
}

// Runs a program, waits up to 20 s and returns its standard output as UTF-8; the result is empty
// if the program produced nothing.
QString Run(const QString &AProgram, const QStringList &AArgs)
{
    QProcess p;
    p.start(AProgram, AArgs);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from the "Pages:" line of pdfinfo; gives 0 when there is no such line.
int PdfPages(const QString &APath)
{
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    return re.match(Run(QStringLiteral("pdfinfo"), {APath})).captured(1).toInt();
}

// Saves a picture of the widget only when ROVAV_SCREENSHOTS names a directory.
void Shot(QWidget &AWidget, const QString &AName)
{
    const QString dir = qEnvironmentVariable("ROVAV_SCREENSHOTS");
    if (!dir.isEmpty())
        AWidget.grab().save(dir + u'/' + AName);
}

} // namespace

class TstReportDialog : public QObject
{
    Q_OBJECT

    // A dialog over meters 4711 and 4712 (several when AMulti), with a
    // recorder in place of the preview.
    struct TRig
    {
        TRecordingDialogs Dialogs;
        std::unique_ptr<TReportDialog> Dialog;
        // The documents the preview callback received, in order.
        std::vector<TReportDocument> Previews;

        TRig(bool AMulti, std::optional<TReportIdentity> AKnown)
        {
            auto source = std::make_unique<TFixedSource>();
            // Records for all of March, with an hour added at each end.
            const int64_t from = At(2026, 3, 1) - 3600, to = At(2026, 4, 1) + 3600;
            source->Meters[QStringLiteral("4711")] = Meter(QStringLiteral("4711"), Records(from, to));
            // The second meter's records stop at 20 March 00:00.
            if (AMulti)
                source->Meters[QStringLiteral("4712")] = Meter(QStringLiteral("4712"), Records(from, At(2026, 3, 20)));
            source->Known = AKnown;
            Dialog = std::make_unique<TReportDialog>(std::make_unique<TReportSourceFeed>(std::move(source), AMulti),
                                                     Dialogs);
            // The callback captures this, so the rig must stay at its address for as long as the
            // dialog lives.
            Dialog->SetPreview([this](QWidget *, const TReportDocument &ADoc) { Previews.push_back(ADoc); });
        }
        template <class T>
        T *Child(const char *AName) const
        {
            // Looks up a child widget by its object name.
            return Dialog->findChild<T *>(QLatin1String(AName));
        }
    };

private slots:
    void singleMeterWithKnownLimits()
    {
        // The meter's configuration gives 57,7 V and 5 %: the fields show them and stay locked.
        TRig rig(false, Identity(QStringLiteral("4711"), 57.7, 5.0));
        // A single meter is listed, checked and locked.
        auto *meters = rig.Child<QListWidget>("LstMeters");
        QCOMPARE(meters->count(), 1);
        QCOMPARE(meters->item(0)->checkState(), Qt::Checked);
        QVERIFY(!meters->isEnabled());
        // The combo indices are set from the report kind and span enums, so the item order must
        // match them.
        rig.Child<QComboBox>("CbReport")->setCurrentIndex(rkVoltage);
        QCOMPARE(rig.Child<QDoubleSpinBox>("ENominal")->value(), 57.7);
        QVERIFY(!rig.Child<QDoubleSpinBox>("ENominal")->isEnabled());
        QVERIFY(!rig.Child<QDoubleSpinBox>("ETHDLimit")->isEnabled());
        rig.Child<QComboBox>("CbPeriod")->setCurrentIndex(rspWeek);
        // A Thursday selects the week Monday 23 to Monday 30 March.
        rig.Child<QDateEdit>("EFrom")->setDate(QDate(2026, 3, 26)); // a Thursday
        QVERIFY(!rig.Child<QDateEdit>("ETo")->isEnabled());
        QString error;
        const auto request = rig.Dialog->Request(&error);
        QVERIFY(request);
        QCOMPARE(request->Period.From, At(2026, 3, 23));
        QCOMPARE(request->Period.To, At(2026, 3, 30));
        QCOMPARE(request->NominalU, 0.0); // the source's identity stays
        QCOMPARE(request->THDLimit, 0.0);
    }

    void severalMetersToPreview()
    {
        TRig rig(true, std::nullopt);
        rig.Dialog->resize(420, 480);
        rig.Dialog->show();
        auto *meters = rig.Child<QListWidget>("LstMeters");
        QVERIFY(meters->isEnabled());
        QCOMPARE(meters->count(), 2);
        for (int i = 0; i < 2; ++i)
            meters->item(i)->setCheckState(Qt::Checked);
        rig.Child<QComboBox>("CbReport")->setCurrentIndex(rkVoltage);
        // Without a known configuration the fields are asked for and win.
        auto *nominal = rig.Child<QDoubleSpinBox>("ENominal");
        // No identity is known, so the voltage fields stay editable and the entered 240 V reaches
        // the document.
        QVERIFY(nominal->isEnabled());
        nominal->setValue(240.0);
        rig.Child<QComboBox>("CbPeriod")->setCurrentIndex(rspRange);
        rig.Child<QDateEdit>("EFrom")->setDate(QDate(2026, 3, 18));
        rig.Child<QDateEdit>("ETo")->setDate(QDate(2026, 3, 21));
        Shot(*rig.Dialog, QStringLiteral("report-dialog.png"));
        // Shown and sized before the click so that the screenshot has a laid-out dialog.
        rig.Child<QPushButton>("BtnPreview")->click();
        // Keeps processing events until the preview callback has run once, for at most 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.Previews.size()), 1, 5000);
        QCOMPARE(rig.Child<QProgressBar>("Progress")->value(), 100);
        QVERIFY(rig.Child<QPushButton>("BtnPreview")->isEnabled());

        const TReportDocument &doc = rig.Previews[0];
        QCOMPARE(doc.Kind, rkVoltage);
        QCOMPARE(int(doc.Meters.size()), 2);
        QVERIFY(doc.Summary);
        QCOMPARE(doc.Meters[0].Voltage->NominalU, 240.0);
        // 18..21 March inclusive is 4 days, so 384 quarters.
        QCOMPARE(doc.Meters[0].Voltage->Total.Expected, 4 * 96);
        // 4712 ends on 20.3.: the rest of the period is listed as missing.
        QCOMPARE(doc.Meters[1].Voltage->Total.Present, 2 * 96);
        // 4712 has only 18 and 19 March (2 × 96 quarters), so its first missing line starts at 20
        // March 00:00.
        QVERIFY(doc.Meters[1].Missing.value(0).startsWith(QStringLiteral("Chybí záznamy 20.3.2026 00:00")));

        // Optionally writes the document as an A4 PDF at 150 dpi.
        const QString dir = qEnvironmentVariable("ROVAV_SCREENSHOTS");
        if (!dir.isEmpty()) {
            QPdfWriter pdf(dir + QStringLiteral("/report-preview.pdf"));
            pdf.setResolution(150);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setPageMargins({});
            QVERIFY(PaintReport(doc, pdf));
        }
    }

    // The preview paints the same pages on its printer as the PDF writer;
    // printed to a file and saved through "Uložit PDF..." both read back alike.
    void previewPrintsAndSaves()
    {
        // Both poppler tools are needed to read the PDFs back.
        for (const char *tool : {"pdftotext", "pdfinfo"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("poppler-utils are not installed");
        QTemporaryDir dir;
        const int64_t from = At(2026, 3, 1), to = At(2026, 4, 1);
        const TReportDocument doc =
            BuildReportDocument(rkEnergy, {from, to}, {Meter(QStringLiteral("4711"), Records(from - 3600, to + 3600))},
                                QStringLiteral("test"), QDateTime(QDate(2026, 4, 2), QTime(8, 0)));
        const QString printed = dir.filePath(QStringLiteral("printed.pdf")), saved = dir.filePath(QStringLiteral("saved.pdf"));
        TRecordingDialogs dialogs;
        // The save dialog recorder is given the path it will answer with.
        dialogs.SaveFile(saved);
        int previewPages = 0;
        // Runs once the preview's modal loop is up. It finds the visible preview, reads its page
        // count, saves through the action, prints the same pages to a PDF file and then rejects,
        // which ends the blocking call below.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *preview = qobject_cast<QPrintPreviewDialog *>(top); preview && preview->isVisible()) {
                    previewPages = preview->findChild<QPrintPreviewWidget *>()->pageCount();
                    preview->findChild<QAction *>(QStringLiteral("ActSavePdf"))->trigger();
                    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                    preview->printer()->setOutputFileName(printed);
                    preview->findChild<QPrintPreviewWidget *>()->print();
                    preview->reject();
                }
        });
        ShowReportPrintPreview(nullptr, dialogs, doc);
        // The queued save answer has been used.
        QCOMPARE(dialogs.Remaining(), 0);
        QVERIFY(previewPages >= 1);
        // Both files must have as many pages as the preview showed.
        QCOMPARE(PdfPages(printed), previewPages);
        QCOMPARE(PdfPages(saved), previewPages);
        // The chart lines are strokes at any resolution: the printer's page
        // of 1200 dpi weighs about what the saved one of 300 dpi does.
        QVERIFY2(QFileInfo(printed).size() < 2 * QFileInfo(saved).size(),
                 qPrintable(QStringLiteral("%1 B printed, %2 B saved")
                                .arg(QFileInfo(printed).size())
                                .arg(QFileInfo(saved).size())));
        if (const QString shots = qEnvironmentVariable("ROVAV_SCREENSHOTS"); !shots.isEmpty())
            QFile::copy(printed, shots + QStringLiteral("/report-printed.pdf"));
        // The second cell of the first table's last row (the period total) must appear in both
        // PDFs as text.
        const QString total = doc.Meters[0].Tables[0].Rows.back().value(1);
        for (const QString &pdf : {printed, saved}) {
            const QString text = Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            for (const QString &key : {QStringLiteral("Sestava energie"), QStringLiteral("Elektroměr 4711"), total,
                                       QStringLiteral("Strana %1 z %1").arg(previewPages)})
                QVERIFY2(text.contains(key), qPrintable(pdf + u' ' + key));
        }
    }

    void cancelAndErrors()
    {
        TRig rig(true, std::nullopt);
        // No meter chosen: said so, nothing runs.
        rig.Dialogs.Error();
        // An error box is announced before each click that should fail; Remaining() of 0 at the
        // end shows both were shown.
        rig.Child<QPushButton>("BtnPreview")->click();
        QCOMPARE(rig.Dialogs.Texts(QStringLiteral("error")).value(0), QStringLiteral("Vyberte alespoň jeden elektroměr."));
        QVERIFY(!rig.Dialog->Running());

        // A range that ends before it starts.
        rig.Child<QListWidget>("LstMeters")->item(0)->setCheckState(Qt::Checked);
        // Meter 4711 is now checked, so the next error comes from the range alone.
        rig.Child<QComboBox>("CbPeriod")->setCurrentIndex(rspRange);
        rig.Child<QDateEdit>("EFrom")->setDate(QDate(2026, 3, 10));
        rig.Child<QDateEdit>("ETo")->setDate(QDate(2026, 3, 9));
        rig.Dialogs.Error();
        rig.Child<QPushButton>("BtnPreview")->click();
        // The error texts accumulate, so the second box is at index 1.
        QCOMPARE(rig.Dialogs.Texts(QStringLiteral("error")).value(1), QStringLiteral("Konec období leží před jeho začátkem."));

        // Cancel while running: the cancel button stops the job, the dialog stays open, no preview.
        rig.Child<QDateEdit>("ETo")->setDate(QDate(2026, 3, 12));
        // From 10 to 12 March is a valid range, so the job starts.
        rig.Dialog->show();
        rig.Child<QPushButton>("BtnPreview")->click();
        // The job is still running right after the click, so Cancel can reach it.
        QVERIFY(rig.Dialog->Running());
        QCOMPARE(rig.Child<QPushButton>("BtnCancel")->text(), QStringLiteral("Přerušit"));
        // The cancel button's label changes while a job runs and changes back afterwards, and
        // cancelling does not close the dialog.
        rig.Child<QPushButton>("BtnCancel")->click();
        QVERIFY(!rig.Dialog->Running());
        QVERIFY(rig.Dialog->isVisible());
        QCOMPARE(rig.Child<QPushButton>("BtnCancel")->text(), QStringLiteral("Zavřít"));
        // Gives any queued work a chance to run; no preview may arrive after the cancel.
        QTest::qWait(50);
        QVERIFY(rig.Previews.empty());
        QCOMPARE(rig.Dialogs.Remaining(), 0);
    }
};

QTEST_MAIN(TstReportDialog)
#include "tst_reportdialog.moc"
