#pragma once
// TPageVAWForm: the "V, A, W" page: live measurements with charts and
// phasors. The page reads every record of the meter's measurement ring (on
// every polling pass, whichever tab is shown), keeps them in its history,
// draws the charts from it on a 250 ms timer and feeds a running CSV
// recording. The logic lives in TVAWLiveData and TVAWChartData; this class
// wires widgets, menus and settings to it. User-interface thread only.

#include "app/FormPageZur.h"
#include "pages/FormVAWCharts.h"
#include "pages/VAWChartData.h"
#include "pages/VAWLiveData.h"

#include <QColor>

#include <array>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

class TPageVAWForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageVAWForm(TPageHost *AHost, QWidget *AParent = nullptr);
    ~TPageVAWForm() override;

    void ClearValues() override;
    void onPageEnter() override;
    void onPageExit() override;
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                    const TDUR207_config_factory &Adata, bool ACompatibleVersion) override;
    void on_zur_read_config_user(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                 const TDUR207_config_user &Adata) override;
    void on_zur_read_status(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                            const TDUR207_status &Adata) override;
    void SaveINI(TIniFileLocaleSafe &AIni) override;
    void LoadINI(TIniFileLocaleSafe &AIni) override;

    // The page's handler of the client's measurement-ring answers.
    void on_zur_read_filerec_mfile(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                   const TDUR207_measurement_values &Adata);

    void SetMeasureGroup(int ATag);
    TMeasureGroup MeasureGroup() const { return FMeasureGroup; }
    void UpdateChart();
    void StartLog(const QString &AFileName); // throws EMeasurementLogError
    void StopLog();

    const TVAWLiveData &LiveData() const { return FLive; }
    const TVAWChartData &ChartData() const { return FChart; }
    bool ExclamationMark() const { return FExclamationMark; }
    bool UserPreviewClicked() const { return FUserPreviewClicked; }

protected:
    void resizeEvent(QResizeEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildTable();
    void BuildMenu();
    void InstallMFileHandler();
    void ReadMFileRecord(int ARecNo);
    void InitChart();
    void UpdatePhasors();
    void ShowValues();
    void ShowMeasure(QLabel *ALabel, int AIndex, int ALimitType, double AValue);
    void SetLabelAlarm(QLabel *ALabel, bool AAlarm);
    void ApplyChartColors();
    void RelayoutPage();
    void FitTableFont();
    void PageBack();
    void PageForward();
    void OnSeriesColorRequested(int ASeries);
    void OnBarColorRequested(int APart);
    void OnStartLogClicked();
    void CopyToClipboard();
    void PrintPreview();
    void UpdateLogMenu();
    void ShowMenuAt(const QPoint &AGlobalPos);
    QLabel *Label(const char *AName) const;

    TVAWLiveData FLive;
    TVAWChartData FChart;

    bool config_loaded = false;
    bool chart_initialized = false;
    TMeasureGroup FMeasureGroup = mgVoltage;
    double FLimitMaximal = 0;
    double FLimitMinimal = 0;
    bool FUserPreviewClicked = false;
    bool FExclamationMark = false;
    QColor FChartColorBlack = Qt::black;
    TBinding FMFileBinding; // the measurement file answers, while page and client live

    QWidget *GridPanel1;
    QToolButton *BtnMenu;
    std::vector<QLabel *> FTableLabels;   // every label of the table, row by row
    std::vector<QLabel *> FValueLabels;   // the "LV_" labels
    QWidget *PanelLeftChart;
    TVAWPhasorChart *ChartPolar;
    TVAWBarChart *ChartBar;
    TVAWTimeChart *ChartLine;
    QTimer *UpdateChartTimer;

    QMenu *PopupMenu1;
    QActionGroup *FGroupActions;
    std::array<QAction *, kMeasureGroupCount> FGroupItems{};
    QAction *MenuShowPanel;
    QAction *MenuShowBar;
    QAction *MenuShowChartPolar;
    QAction *MenuLogStart;
    QAction *MenuLogStop;
};
