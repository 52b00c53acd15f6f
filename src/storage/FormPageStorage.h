#pragma once
// TPageStorageForm: the "Data" page. It selects a profile (P1..P4) and a
// view interval, loads the interval's records through TPSLoadData (online
// from the meter, offline from the card folder), and shows them as a chart
// and a table built by the core (ProfileSeries, ProfileTables); its
// information sheet shows the storage description and deletes profiles in
// the meter. The Statistics page opens it on the day of an event
// (SwitchToStoragePageAndLoadData).
//
// Lives on the user-interface thread. Drawing after a load is queued, so it
// runs after the meter callback that ended the load has returned.

#include "app/FormPageZur.h"
#include "storage/PSLoadData.h"
#include "storage/ProfileSeries.h"
#include "storage/ProfileView.h"

#include <array>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QCheckBox;
class QMenu;
class QProgressBar;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;
class QToolButton;
class QPushButton;
class TProfileChart;
class TProfileTableView;
class TReportFeed;

class TPageStorageForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageStorageForm(TPageHost *AHost, QWidget *AParent = nullptr);
    ~TPageStorageForm() override;

    // The selected profile 1..4 (the storage's FileID).
    uint32_t FileID() const { return FFileID; }
    void SetFileID(uint32_t AValue);
    TPSGroup PSGroup() const { return FPSGroup; }
    void SetPSGroup(TPSGroup AGroup);

    // The selected profile's figures of the cached storage description.
    uint32_t DataCount() const;
    uint32_t DataIndexLast() const;
    TDateTime DataDTFirst() const;
    TDateTime DataDTLast() const;
    TDateTime ViewIntervalDTFrom() const;
    TDateTime ViewIntervalDTTo() const;

    // Opens the page on the P2 day of ADT with group AGroup (Statistics page).
    void SwitchToStoragePageAndLoadData(TPSGroup AGroup, TDateTime ADT);

    // Reload of the shown interval, and the navigation of the top bar.
    void Reload();
    void Navigate(int ADirection); // +1 next, -1 previous
    void GoFirst();
    void GoLast();
    TPSViewControls Controls() const;
    void SetControls(const TPSViewControls &AControls);

    TPSLoadData &LoadData() { return FLoadData; }
    TProfileChart *Chart() const { return FChart; }
    TProfileTableView *Table() const { return FTable; }
    TProfileTableView *InfoTable() const { return FInfoTable; }
    // 0 chart, 1 table, 2 information.
    int Sheet() const;
    void SetSheet(int AIndex);
    void SetGroupMode(bool AGroupTable);

    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void ClearValues() override;
    void on_zur_read_storage_info(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                  const TDUR207_storage_info &Adata) override;
    void onPageEnter() override;
    void SaveINI(TIniFileLocaleSafe &AIni) override;
    void LoadINI(TIniFileLocaleSafe &AIni) override;

    // Export menu actions.
    void CopyToClipboard();
    void ExportToFile();
    void PrintChart();
    // "Vymazat data..." of the information sheet.
    void DeleteProfiles();
    // "Sestava..." (report dialog). The feed is what the page shows (the
    // meter online, the card folder) unless a factory was set: archive mode
    // sets one over the archive here.
    void OpenReport();
    using TReportFeedFactory = std::function<std::unique_ptr<TReportFeed>()>;
    void SetReportFeedFactory(TReportFeedFactory AFactory) { FReportFeedFactory = std::move(AFactory); }
    const TReportFeedFactory &ReportFeedFactory() const { return FReportFeedFactory; }

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void BuildTopBar(QWidget *ABar);
    QWidget *BuildTableSheet();
    QWidget *BuildInfoSheet();
    void InstallLoader();
    void OnLoadStarted();
    void OnLoadFinished();
    void SetNavigationEnabled(bool AEnabled);
    void SyncProfileButtons();
    void UpdateGroupCaptions();
    void PrepareViews();
    void DrawData();
    void FillStorageInfo(const TDUR207_storage_info &AInfo);
    void TryAutomaticLoad();
    bool CanLoad() const;
    void OnPointClicked(int ASeries, TDateTime ATime);
    void OnColorRequested(int ASeries);
    TPSChartInput ChartInput() const;

    TPSLoadData FLoadData;
    uint32_t FFileID = 2;
    TPSGroup FPSGroup = psgVoltage;
    bool FLoadFlag = false;
    std::array<TDateTime, 4> FViewFrom{};
    bool FLoaderInstalled = false;
    uint32_t FLoadedFileID = 0; // profile of the records in FLoadData
    TReportFeedFactory FReportFeedFactory;

    QToolButton *FBtnMenu = nullptr;
    QToolButton *FBtnFirst = nullptr, *FBtnPrev = nullptr, *FBtnNext = nullptr, *FBtnLast = nullptr;
    QDateTimeEdit *FDate = nullptr;
    QTimeEdit *FTime = nullptr;
    QPushButton *FBtnGo = nullptr;
    std::array<QToolButton *, 4> FBtnProfile{};
    QButtonGroup *FProfileGroup = nullptr;
    QToolButton *FBtnGroup = nullptr;
    QMenu *FGroupMenu = nullptr;
    std::array<QAction *, kPSGroupCount> FGroupActions{};
    QMenu *FExportMenu = nullptr;
    QProgressBar *FProgress = nullptr;
    QStackedWidget *FSheets = nullptr;
    QButtonGroup *FSheetButtons = nullptr;
    TProfileChart *FChart = nullptr;
    QWidget *FTableBar = nullptr;
    QRadioButton *FRbOverview = nullptr, *FRbGroup = nullptr;
    TProfileTableView *FTable = nullptr;
    QLineEdit *FEStatus = nullptr, *FECapacity = nullptr, *FEFree = nullptr, *FECount = nullptr;
    std::array<QCheckBox *, 4> FCbDelete{};
    QLabel *FLblSearch = nullptr, *FLblLoad = nullptr;
    TProfileTableView *FInfoTable = nullptr;
};
