/*
 * Builds the report dialog, which gathers a report kind, meters, a period and the voltage limits,
 * runs a report job over a feed, and opens the finished document in a print preview that has a PDF
 * save action. The feed supplies the meter serials, a known identity with configuration values and
 * whether several meters may be chosen; these decide the initial values and which controls are
 * enabled. Run builds a request from the controls, starts a TReportJob and wires its progress,
 * finish, failure and cancellation back to the dialog. SyncControls recomputes the enabled states
 * whenever the kind, the period or the running state changes. OpenDataPageReport chooses the feed
 * from the page's state and shows the dialog modally.
 */
#include "report/FormReportDialog.h"

#include "app/FormDialogs.h"
#include "report/ReportPdf.h"
#include "storage/DUR207Storage.h"
#include "storage/FormPageStorage.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Period names in the order of the TReportSpan values that Request casts the combo box index to,
// so the two orders must match.
const char *const kSpans[] = {
    QT_TRANSLATE_NOOP("TReportDialog", "Den"), QT_TRANSLATE_NOOP("TReportDialog", "Týden"),
    QT_TRANSLATE_NOOP("TReportDialog", "Měsíc"), QT_TRANSLATE_NOOP("TReportDialog", "Rok"),
    QT_TRANSLATE_NOOP("TReportDialog", "Od – do")};

// Empty when the build defines no version text.
QString ProgramVersion()
{
#ifdef ROVAV_VERSION_TEXT
    return QStringLiteral(ROVAV_VERSION_TEXT);
#else
    return QString();
#endif
}

} // namespace

TReportDialog::TReportDialog(std::unique_ptr<TReportFeed> AFeed, TDialogProvider &ADialogs, QWidget *AParent)
    : QDialog(AParent), FFeed(std::move(AFeed)), FDialogs(ADialogs)
{
    setObjectName(QStringLiteral("ReportDialog"));
    setWindowTitle(tr("Sestava"));
    // OnFinished calls FPreview only while it is set.
    FPreview = [this](QWidget *AOwner, const TReportDocument &ADoc) {
        ShowReportPrintPreview(AOwner, FDialogs, ADoc);
    };

    auto *form = new QFormLayout;
    FCbReport = new QComboBox(this);
    FCbReport->setObjectName(QStringLiteral("CbReport"));
    FCbReport->addItems({tr("Sestava energie"), tr("Sestava kvality napětí")});
    form->addRow(tr("Sestava:"), FCbReport);

    FLstMeters = new QListWidget(this);
    FLstMeters->setObjectName(QStringLiteral("LstMeters"));
    const QStringList serials = FFeed->Serials();
    std::optional<TReportIdentity> known = FFeed->KnownIdentity();
    // A description is added only to the serial the known identity names. Each item keeps the bare
    // serial under Qt::UserRole for Request and SetChecked. A single serial starts checked,
    // because with one meter the list is disabled.
    for (const QString &serial : serials) {
        QString text = serial;
        if (known && known->Serial == serial && !known->Description.isEmpty())
            text += QStringLiteral(" – ") + known->Description;
        auto *item = new QListWidgetItem(text, FLstMeters);
        item->setData(Qt::UserRole, serial);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(serials.size() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    FLstMeters->setEnabled(FFeed->MultiMeter());
    // A single-meter list stays disabled and only 40 pixels high.
    FLstMeters->setMaximumHeight(FFeed->MultiMeter() ? 160 : 40);
    form->addRow(tr("Elektroměry:"), FLstMeters);

    FCbPeriod = new QComboBox(this);
    FCbPeriod->setObjectName(QStringLiteral("CbPeriod"));
    for (const char *s : kSpans)
        FCbPeriod->addItem(tr(s));
    FCbPeriod->setCurrentIndex(rspMonth);
    form->addRow(tr("Období:"), FCbPeriod);
    FEFrom = new QDateEdit(QDate::currentDate(), this);
    FEFrom->setObjectName(QStringLiteral("EFrom"));
    FEFrom->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    FEFrom->setCalendarPopup(true);
    form->addRow(tr("Od:"), FEFrom);
    FETo = new QDateEdit(QDate::currentDate(), this);
    FETo->setObjectName(QStringLiteral("ETo"));
    FETo->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    FETo->setCalendarPopup(true);
    form->addRow(tr("Do:"), FETo);

    FENominal = new QDoubleSpinBox(this);
    FENominal->setObjectName(QStringLiteral("ENominal"));
    FENominal->setRange(1, 1000000);
    FENominal->setDecimals(1);
    FENominal->setSuffix(QStringLiteral(" V"));
    // A nominal voltage above 0 from the configuration fills the field and sets the "known"
    // property; SyncControls then disables the field, and Request leaves the request's value
    // alone. Otherwise 230 V is offered for the user to change.
    FENominal->setValue(known && known->NominalU > 0 ? known->NominalU : 230.0);
    FENominal->setProperty("known", known && known->NominalU > 0);
    form->addRow(tr("Jmenovité napětí:"), FENominal);
    FETHDLimit = new QDoubleSpinBox(this);
    FETHDLimit->setObjectName(QStringLiteral("ETHDLimit"));
    FETHDLimit->setRange(0.1, 100);
    FETHDLimit->setDecimals(1);
    FETHDLimit->setSuffix(QStringLiteral(" %"));
    // The THD limit follows the same rule, with 8 % offered when the configuration gives none.
    FETHDLimit->setValue(known && known->THDLimit > 0 ? known->THDLimit : 8.0);
    FETHDLimit->setProperty("known", known && known->THDLimit > 0);
    form->addRow(tr("Limit THD/U:"), FETHDLimit);
    FLblLimits = new QLabel(this);
    FLblLimits->setObjectName(QStringLiteral("LblLimits"));
    FLblLimits->setWordWrap(true);
    form->addRow(FLblLimits);

    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("Progress"));
    FProgress->setRange(0, 100);
    FProgress->setValue(0);
    FLblState = new QLabel(this);
    FLblState->setObjectName(QStringLiteral("LblState"));

    auto *buttons = new QDialogButtonBox(this);
    FBtnPreview = buttons->addButton(tr("Náhled..."), QDialogButtonBox::AcceptRole);
    FBtnPreview->setObjectName(QStringLiteral("BtnPreview"));
    FBtnCancel = buttons->addButton(tr("Zavřít"), QDialogButtonBox::RejectRole);
    FBtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // The buttons are handled here, not by the box's accept/reject.
    disconnect(buttons, nullptr, this, nullptr);
    // Preview starts a job instead of closing the dialog; Close goes through reject, which cancels
    // a running job first.
    connect(FBtnPreview, &QPushButton::clicked, this, &TReportDialog::Run);
    connect(FBtnCancel, &QPushButton::clicked, this, &TReportDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FProgress);
    layout->addWidget(FLblState);
    layout->addWidget(buttons);

    connect(FCbReport, &QComboBox::currentIndexChanged, this, &TReportDialog::SyncControls);
    connect(FCbPeriod, &QComboBox::currentIndexChanged, this, &TReportDialog::SyncControls);
    // Run once so the first enabled states match the default kind and period.
    SyncControls();
}

TReportDialog::~TReportDialog()
{
    // A job still running is told to cancel before FJob is destroyed with the dialog.
    if (FJob)
        FJob->Cancel();
}

void TReportDialog::SetDate(const QDate &ADate)
{
    FEFrom->setDate(ADate);
    FETo->setDate(ADate);
}

// Only checks, never unchecks; a single-meter feed is skipped because its only item is already
// checked.
void TReportDialog::SetChecked(const QStringList &ASerials)
{
    if (!FFeed->MultiMeter())
        return;
    for (int i = 0; i < FLstMeters->count(); ++i)
        if (ASerials.contains(FLstMeters->item(i)->data(Qt::UserRole).toString()))
            FLstMeters->item(i)->setCheckState(Qt::Checked);
}

void TReportDialog::SyncControls()
{
    // The To date is editable only for the From–To period, and the limit fields only for the
    // voltage report when the configuration gave no value. While a job runs the Close button reads
    // as interrupt, matching reject.
    const bool running = Running();
    const bool voltage = FCbReport->currentIndex() == rkVoltage;
    FCbReport->setEnabled(!running);
    FLstMeters->setEnabled(!running && FFeed->MultiMeter());
    FCbPeriod->setEnabled(!running);
    FEFrom->setEnabled(!running);
    FETo->setEnabled(!running && FCbPeriod->currentIndex() == rspRange);
    const bool nominalKnown = FENominal->property("known").toBool();
    const bool thdKnown = FETHDLimit->property("known").toBool();
    FENominal->setEnabled(!running && voltage && !nominalKnown);
    FETHDLimit->setEnabled(!running && voltage && !thdKnown);
    FLblLimits->setVisible(voltage);
    FLblLimits->setText(
        nominalKnown && thdKnown
            ? tr("Jmenovité napětí a limit THD/U podle konfigurace elektroměru.")
            : tr("Konfigurace elektroměru není známa: zadejte jmenovité napětí a limit THD/U."));
    FBtnPreview->setEnabled(!running);
    FBtnCancel->setText(running ? tr("Přerušit") : tr("Zavřít"));
}

std::optional<TReportRequest> TReportDialog::Request(QString *AError) const
{
    TReportRequest r;
    // Any index other than the voltage report is taken as the energy report.
    r.Kind = FCbReport->currentIndex() == rkVoltage ? rkVoltage : rkEnergy;
    for (int i = 0; i < FLstMeters->count(); ++i)
        if (FLstMeters->item(i)->checkState() == Qt::Checked)
            r.Serials << FLstMeters->item(i)->data(Qt::UserRole).toString();
    // AError is written without a null check, so callers must pass a string. No checked meter, or
    // a period whose end lies before its start, returns nullopt.
    if (r.Serials.isEmpty()) {
        *AError = tr("Vyberte alespoň jeden elektroměr.");
        return std::nullopt;
    }
    const auto period =
        ReportPeriodFor(static_cast<TReportSpan>(FCbPeriod->currentIndex()), FEFrom->date(), FETo->date());
    if (!period) {
        *AError = tr("Konec období leží před jeho začátkem.");
        return std::nullopt;
    }
    r.Period = *period;
    // What the meter's configuration gives stays; the fields fill in the rest.
    if (!FENominal->property("known").toBool())
        r.NominalU = FENominal->value();
    if (!FETHDLimit->property("known").toBool())
        r.THDLimit = FETHDLimit->value();
    r.ProgramVersion = ProgramVersion();
    return r;
}

void TReportDialog::Run()
{
    // A click during a run does nothing; otherwise the new job replaces the previous finished one
    // held in FJob.
    if (Running())
        return;
    QString error;
    const auto request = Request(&error);
    if (!request) {
        FDialogs.ShowErrorMessage(this, error);
        return;
    }
    FJob = std::make_unique<TReportJob>(*FFeed, *request);
    connect(FJob.get(), &TReportJob::Progress, this, [this](int APercent, const QString &AText) {
        FProgress->setValue(APercent);
        FLblState->setText(AText);
    });
    // Boxes and the preview are queued: the job's signals may come from a
    // meter callback, which must not wait on a modal window.
    connect(
        FJob.get(), &TReportJob::Finished, this, [this] { OnFinished(); }, Qt::QueuedConnection);
    connect(
        FJob.get(), &TReportJob::Failed, this,
        [this](const QString &AError) {
            // The failure text stays in the state label after the error box closes.
            FLblState->setText(AError);
            SyncControls();
            FDialogs.ShowErrorMessage(this, AError);
        },
        Qt::QueuedConnection);
    connect(FJob.get(), &TReportJob::Cancelled, this, [this] {
        FProgress->setValue(0);
        FLblState->setText(tr("Přerušeno."));
        SyncControls();
    });
    // Progress is reset before Start, and SyncControls runs after it so the controls lock while
    // the job runs.
    FProgress->setValue(0);
    FJob->Start();
    SyncControls();
}

void TReportDialog::CancelRun()
{
    if (Running())
        FJob->Cancel();
}

void TReportDialog::OnFinished()
{
    // The controls are unlocked before the modal preview opens; FJob keeps the document alive
    // during the preview.
    SyncControls();
    if (FJob && FPreview)
        FPreview(this, FJob->Document());
}

void TReportDialog::reject()
{
    // Escape or Close during a run cancels the job and keeps the dialog open; only an idle dialog
    // closes.
    if (Running()) {
        CancelRun();
        return;
    }
    QDialog::reject();
}

// ---- Preview ----

void ShowReportPrintPreview(QWidget *AParent, TDialogProvider &ADialogs, const TReportDocument &ADoc)
{
    // An A4 portrait printer at high resolution. paintRequested repaints the report from ADoc each
    // time the preview needs pages, and ADoc outlives the preview because exec blocks until it
    // closes.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true); // the report keeps its own margins
    printer.setDocName(ADoc.Title);
    QPrintPreviewDialog preview(&printer, AParent);
    preview.setWindowTitle(ADoc.Title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&ADoc](QPrinter *APrinter) { PaintReport(ADoc, *APrinter); });
    // The save action goes on the first toolbar found in the preview; without one there is no PDF
    // action. A cancelled file dialog returns an empty name and nothing is written; a write
    // failure is shown over the preview.
    if (auto *bar = preview.findChild<QToolBar *>()) {
        const QString savePdf = QCoreApplication::translate("TReportDialog", "Uložit PDF...");
        QAction *save = bar->addAction(savePdf);
        save->setObjectName(QStringLiteral("ActSavePdf"));
        QObject::connect(save, &QAction::triggered, &preview, [&, savePdf] {
            TFileDialogRequest r;
            r.Title = savePdf;
            r.Filter =
                QCoreApplication::translate("TReportDialog", "Dokument PDF (*.pdf);;Všechny soubory (*.*)");
            r.DefaultSuffix = QStringLiteral("pdf");
            r.PromptOverwrite = true;
            const QString file = ADialogs.SaveFileName(&preview, r);
            QString error;
            if (!file.isEmpty() && !WriteReportPdf(ADoc, file, &error))
                ADialogs.ShowErrorMessage(&preview, error);
        });
    }
    preview.exec();
}

// ---- The Data page's entry ----

void OpenDataPageReport(TPageStorageForm &APage)
{
    // The feed is chosen in this order: a factory supplied by the page, then the offline card
    // storage (its data folder, or its data file when there is no folder), then the connected
    // meter through the page's loader; otherwise an error is shown. A factory that returns no feed
    // ends the call without a message.
    std::unique_ptr<TReportFeed> feed;
    if (const auto &factory = APage.ReportFeedFactory()) {
        feed = factory();
    } else if (APage.OfflineMode()) {
        const TDUR207Storage *storage = APage.ZurStorage();
        if (!storage || !storage->Opened()) {
            APage.Dialogs().ShowErrorMessage(
                &APage,
                QCoreApplication::translate("TReportDialog", "Není otevřena žádná složka s daty karty."));
            return;
        }
        QString error;
        auto source =
            MakeReportCardSource(storage->DataDir().isEmpty() ? storage->DataFile() : storage->DataDir(), &error);
        if (!source) {
            APage.Dialogs().ShowErrorMessage(&APage, error);
            return;
        }
        feed = std::make_unique<TReportSourceFeed>(std::move(source), false);
    } else if (APage.ZurConnected()) {
        TPageStorageForm *page = &APage;
        // The identity comes from the page's cached meter configuration. The callback copies the
        // page's storage info into the loader whenever the feed calls it.
        feed = std::make_unique<TReportLoaderFeed>(
            APage.LoadData(),
            ReportIdentityFromConfig(QCoreApplication::translate("TReportDialog", "elektroměr online"),
                                     APage.zur_config_factory(), APage.zur_config_user()),
            [page] { page->LoadData().SetStorageInfo(page->zur_storage_info()); });
    } else {
        APage.Dialogs().ShowErrorMessage(
            &APage, QCoreApplication::translate("TReportDialog",
                                                "Nelze zobrazit data - elektroměr není nepřipojen!"));
        return;
    }
    if (!feed)
        return;
    TReportDialog dialog(std::move(feed), APage.Dialogs(), &APage);
    // Both dates start at the date part of the start of the page's view interval.
    dialog.SetDate(DateOfDateTime(APage.ViewIntervalDTFrom()));
    dialog.exec();
}
