#pragma once
// TMainForm: the program's only top-level window and the owner of the
// connection with one meter. It owns the meter client (whose worker thread
// performs all Modbus traffic), the device list, the active entry, the
// offline storage and one page per tab; it decides when the meter counts as
// connected, drives the 2000 ms polling timer, keeps the last valid copy of
// every record and hands every answer to every page. Everything here runs
// on the user-interface thread; client callbacks arrive there while the
// worker waits, so nothing in a callback may wait for the worker.

#include "app/FormDialogs.h"
#include "app/PageHost.h"
#include "app/PageRefresh.h"
#include "app/ShellLogic.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeView;
class TDUR207Client;
class TDUR207Storage;
class TIniFileLocaleSafe;
class TPageZurForm;
class TQALList;
class TQALObj;
class TFormUpdateLink;
class TZurListDelegate;
class TZurListModel;

class TMainForm : public QMainWindow, public TPageHost
{
    Q_OBJECT
public:
    struct TOptions
    {
        QString SettingsFile;                  // empty: no settings are read or written
        TDialogProvider *Dialogs = nullptr;    // null: the real dialogs
        bool UpdateCheck = false;              // ask the maker's web server for a newer version
    };

    // Tab order; "Program" has no page.
    enum TTab : int {
        tabInfo = 0, tabVAW, tabKWH, tabStatus, tabStatistics, tabDFT, tabStorage, tabSetup, tabRTC, tabFW,
        tabProgram, tabCalibr, kTabCount
    };
    static constexpr uint32_t kTimerInterval = 2000;        // ms
    static constexpr uint32_t kDefaultConnectTimeout = 20000; // ms

    explicit TMainForm(const TOptions &AOptions, QWidget *AParent = nullptr);
    ~TMainForm() override;

    // Connection.
    void Connect(const TQALObj *AZurObj);
    void Disconnect(bool AWait);
    void OnlineOfflineSwitch(bool AOffline);
    bool WritePin(uint32_t APin);
    void ZurTimerTick();   // one tick of the polling timer
    void RefreshPass();

    // Device-list document commands.
    bool SaveQuestion();   // true when the caller may go on
    void OpenListCommand();
    bool SaveListCommand();
    void SaveListAsCommand();
    void CloseListCommand();
    void AddEntryCommand();
    void EditEntryCommand();
    void RemoveEntryCommand();
    enum TListLoadResult { lrLoaded, lrMissing, lrRefused };
    // Loads the list and adopts AFileName as its file on success only.
    TListLoadResult LoadList(const QString &AFileName);
    QString ListFileName() const { return FListFileName; }
    bool ListChanged() const { return FListChanged; }
    int SelectedRow() const;
    void SelectRow(int ARow);
    TQALList &ListData() { return *FList; }

    // Appearance.
    void ApplyChosenTheme();
    void RevealCalibrationTab();
    void SetLeftPanelVisible(bool AVisible);
    bool LeftPanelVisible() const;
    void UpdateMenuStates();

    // Widgets the program tab and tests look at.
    QTabWidget *Tabs() const { return FTabs; }
    QLabel *StatusPanel(int AIndex) const;
    QMenu *MainMenu() const { return FMenu; }
    QLabel *WebVersionLabel() const { return FWebVersion; }
    QLabel *UpdateLinkLabel() const { return FUpdateLink; }
    TPageZurForm *Page(TTab ATab) const;
    std::vector<TPageZurForm *> Pages() const;
    QString SettingsFileName() const { return FSettingsFile; }
    QString DataFolderProposal() const { return FOfflineFolder; }
    void SetDataFolderProposal(const QString &AFolder) { FOfflineFolder = AFolder; }
    // Roots searched for a "DUR207" folder; the mounted removable media
    // unless replaced (tests).
    void SetMediaRootsProvider(std::function<QStringList()> AProvider) { FMediaRoots = std::move(AProvider); }

    // TPageHost.
    const TQALObj &ZurActive() const override;
    uint8_t ZurUnitID() const override;
    TDUR207Client &ZurClient() override;
    bool ZurConnected() const override { return FZurConnected; }
    bool PortOpened() const override;
    bool OfflineMode() const override { return FOfflineMode; }
    TDUR207Storage &ZurStorage() override;
    QString ZurProductName() const override;
    QString ZurVendorName() const override;
    QString ZurDescription() const override;
    uint32_t ZurConnectTimeout() const override { return FConnectTimeout; }
    void SetZurConnectTimeout(uint32_t AValue) override { FConnectTimeout = AValue; }
    uint32_t zur_pin() const override { return FPin; }
    void Set_zur_pin(uint32_t AValue) override { FPin = AValue; }
    bool RefreshDisabled() const override { return FRefreshDisabled; }
    void SetRefreshDisabled(bool AValue) override { FRefreshDisabled = AValue; }
    const TDUR207_config_factory &zur_config_factory() const override { return Fzur_config_factory; }
    const TDUR207_config_user &zur_config_user() const override { return Fzur_config_user; }
    const TDUR207_RTC &zur_RTC() const override { return Fzur_RTC; }
    const TDUR207_measurement_values &zur_measurement_values() const override { return Fzur_measurement_values; }
    const TDUR207_status &zur_status() const override { return Fzur_status; }
    const TDUR207_energy &zur_energy() const override { return Fzur_energy; }
    const TDUR207_statistics &zur_statistics() const override { return Fzur_statistics; }
    const TDUR207_statistics_dt &zur_statistics_dt() const override { return Fzur_statistics_dt; }
    const TDUR207_statistics_MB &zur_statistics_MB() const override { return Fzur_statistics_MB; }
    const TDUR207_storage_info &zur_storage_info() const override { return Fzur_storage_info; }
    const TDUR207_fw_update_info &zur_fw_update_info() const override { return Fzur_fw_update_info; }
    const TDUR207_DFT_HR_I &zur_dft_hr_i() const override { return Fzur_dft_hr_i; }
    const TDUR207_DFT_HR_U &zur_dft_hr_u() const override { return Fzur_dft_hr_u; }
    bool ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText) override;
    bool CheckPIN() override;
    void UpdateStatusBarText(const QString &AText) override;
    TDialogProvider &Dialogs() override { return *FDialogs; }

    bool PortOpenClosePending() const { return FPending; }

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    // Construction (FormMain.cpp).
    void CreateLayout();
    void CreateMenu();
    QWidget *CreateProgramTab();
    void CreatePages();
    void LoadSettings();
    void SaveSettings();
    void RefreshListCaption();
    void ThemeChosen(bool ADark);
    void ResizeLogo();
    void LinkHovered(const QString &ALink);
    void StartUpdateCheck(); // FormMainUpdate.cpp

    // Connection (FormMainConnection.cpp).
    void AttachClientHandlers();
    void onPortOpenClose(bool APortOpened, const QString &AErrorText);
    void onError(TMBCBError AErrorCode, const QString &AErrorText);
    void SetZurConnected(bool AValue);
    void ClearAllValues();
    void RefreshPortStatus();
    TShellPortState PortState() const;
    void SendRead(TPageZurRefreshData ARead);
    void WaitWhile(const std::function<bool()> &ACondition);
    uint32_t Ticks() const;
    void FeedFromStorage();
    QString ProposeDataFolder();
    template <class TRecord, class TCall>
    void FanOut(TRecord &ACache, uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                const TRecord &Adata, TCall ACall);

    TOptions FOptions;
    TDialogProvider *FDialogs;
    std::unique_ptr<TDUR207Client> FClient;
    std::unique_ptr<TQALList> FList;
    std::unique_ptr<TQALObj> FActive;
    std::unique_ptr<TDUR207Storage> FStorage;
    TFormUpdateLink *FUpdate = nullptr; // child of the window

    // Connection state.
    bool FZurConnected = false;
    bool FPending = false;
    bool FOfflineMode = false;
    bool FRefreshDisabled = false;
    bool FPinWaiting = false;
    bool FPinAccepted = false;
    bool FPinRefused = false;
    bool FShownOnce = false;
    uint32_t FPin = 0;
    uint32_t FConnectTimeout = kDefaultConnectTimeout;
    uint32_t FLastResponseTicks = 0;
    QElapsedTimer FTickBase;
    TErrorCounter FErrors;
    QTimer FZurTimer;

    // Device-list document.
    QString FListFileName;
    bool FListChanged = false;
    int FRememberedRow = 0;

    QString FSettingsFile;
    QString FOfflineFolder;
    std::function<QStringList()> FMediaRoots;

    // Cached records.
    TDUR207_config_factory Fzur_config_factory{};
    TDUR207_config_user Fzur_config_user{};
    TDUR207_RTC Fzur_RTC{};
    TDUR207_measurement_values Fzur_measurement_values{};
    TDUR207_status Fzur_status{};
    TDUR207_energy Fzur_energy{};
    TDUR207_statistics Fzur_statistics{};
    TDUR207_statistics_dt Fzur_statistics_dt{};
    TDUR207_statistics_MB Fzur_statistics_MB{};
    TDUR207_storage_info Fzur_storage_info{};
    TDUR207_fw_update_info Fzur_fw_update_info{};
    TDUR207_DFT_HR_I Fzur_dft_hr_i{};
    TDUR207_DFT_HR_U Fzur_dft_hr_u{};

    // Widgets (owned by the window's widget tree).
    QSplitter *FSplitter = nullptr;
    QWidget *FLeftPanel = nullptr;
    QToolButton *FBtnPanel = nullptr;
    QPushButton *FBtnMenu = nullptr;
    QPushButton *FBtnConnect = nullptr;
    QPushButton *FBtnDisconnect = nullptr;
    QTreeView *FListView = nullptr;
    TZurListModel *FListModel = nullptr;
    TZurListDelegate *FListDelegate = nullptr;
    QTabWidget *FTabs = nullptr;
    QWidget *FTabSheets[kTabCount] = {};
    QLabel *FPanel0 = nullptr;
    QLabel *FPanel1 = nullptr;
    QMenu *FMenu = nullptr;
    QAction *FActOpen = nullptr;
    QAction *FActSave = nullptr;
    QAction *FActSaveAs = nullptr;
    QAction *FActCloseList = nullptr;
    QAction *FActConnect = nullptr;
    QAction *FActDisconnect = nullptr;
    QAction *FActAdd = nullptr;
    QAction *FActEdit = nullptr;
    QAction *FActRemove = nullptr;
    QAction *FActOnline = nullptr;
    QAction *FActOffline = nullptr;
    QAction *FActQuit = nullptr;
    QLabel *FLogo = nullptr;
    QLabel *FProgramName = nullptr;
    QLabel *FVersion = nullptr;
    QLabel *FDescription = nullptr;
    QLabel *FWebVersion = nullptr;
    QLabel *FUpdateLink = nullptr;
    QRadioButton *FRadioLight = nullptr;
    QRadioButton *FRadioDark = nullptr;
    QComboBox *FComboLight = nullptr;
    QComboBox *FComboDark = nullptr;
    int FActiveTab = -1;
};
