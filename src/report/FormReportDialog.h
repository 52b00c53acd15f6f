#pragma once
// TReportDialog: "Sestava..." of the Data page. The user chooses the report
// (energy or voltage quality), the meters (the one shown; several when the
// feed is the archive), the period (day, week, month, year, from–to) and,
// where the meter's configuration does not give them, the nominal voltage
// and the THD limit. "Náhled..." runs a TReportJob over the feed with a
// progress bar and a cancel button, then hands the document to the preview
// (by default a QPrintPreviewDialog painting the PDF writer's pages, from
// which it prints or saves a PDF). The preview is a replaceable function so
// that tests run the dialog without opening it.
//
// OpenDataPageReport is the Data page's entry: it picks the feed of what the
// page shows (the meter online through the page's loader, the card folder
// offline) unless the page was given another feed (archive mode).
//
// User-interface thread only.

#include "report/ReportJob.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class TDialogProvider;
class TPageStorageForm;

using TReportPreview = std::function<void(QWidget *AParent, const TReportDocument &ADoc)>;

class TReportDialog : public QDialog
{
    Q_OBJECT
public:
    TReportDialog(std::unique_ptr<TReportFeed> AFeed, TDialogProvider &ADialogs, QWidget *AParent = nullptr);
    ~TReportDialog() override;

    void SetPreview(TReportPreview APreview) { FPreview = std::move(APreview); }
    // The day the period starts from (both date fields).
    void SetDate(const QDate &ADate);
    // Checks the meters ASerials (others unchanged); a multi-meter feed only.
    void SetChecked(const QStringList &ASerials);
    // Starts the job for the current choice; errors go to the dialog provider.
    void Run();
    void CancelRun();
    bool Running() const { return FJob && FJob->Running(); }
    // The request the controls describe (nullopt with AError when invalid).
    std::optional<TReportRequest> Request(QString *AError) const;

protected:
    void reject() override;

private:
    void SyncControls();
    void OnFinished();

    std::unique_ptr<TReportFeed> FFeed;
    TDialogProvider &FDialogs;
    TReportPreview FPreview;
    std::unique_ptr<TReportJob> FJob;

    QComboBox *FCbReport = nullptr;
    QListWidget *FLstMeters = nullptr;
    QComboBox *FCbPeriod = nullptr;
    QDateEdit *FEFrom = nullptr, *FETo = nullptr;
    QDoubleSpinBox *FENominal = nullptr, *FETHDLimit = nullptr;
    QLabel *FLblLimits = nullptr, *FLblState = nullptr;
    QProgressBar *FProgress = nullptr;
    QPushButton *FBtnPreview = nullptr, *FBtnCancel = nullptr;
};

// The default preview: a QPrintPreviewDialog on an A4 printer painting the
// report's pages, with "Uložit PDF..." beside its print button.
void ShowReportPrintPreview(QWidget *AParent, TDialogProvider &ADialogs, const TReportDocument &ADoc);

// The Data page's "Sestava...".
void OpenDataPageReport(TPageStorageForm &APage);
