#pragma once
// TMainForm: the program's only top-level window. It owns the device list
// and the meter session (TZurSession: the client, the connection state, the
// record cache and the polling), shows the session's state in the status
// bar, caption and menus, and hosts one page per tab; the pages receive the
// session's answers as its sinks. Everything here runs on the
// user-interface thread; client callbacks arrive there while the worker
// waits, so nothing in a callback may wait for the worker.

#include "app/FormDialogs.h"
#include "app/PageHost.h"
#include "app/PageRefresh.h"
#include "app/ShellLogic.h"
#include "devices/ZurListDocument.h"
#include "session/ZurSession.h"

#include <QMainWindow>
#include <QPointer>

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
class TArchiveModeController;
class TDUR207Client;
class TDUR207Storage;
class TIniFileLocaleSafe;
class TPageZurForm;
class TProgramTab;
class TQALObj;
class TFormUpdateLink;
class TZurListPanel;
class TOverviewTab;

class TMainForm : public QMainWindow, public TPageHost
{
    Q_OBJECT
public:
    struct TOptions
    {
        QString SettingsFile;                  // empty: no settings are read or written
        TDialogProvider *Dialogs = nullptr;    // null: the real dialogs
        bool UpdateCheck = false;              // ask the maker's web server for a newer version
        bool Packaged = false;                 // updates come through the package manager (PackagedBuild())
    };

    // Tab order; "Program" has no page.
    enum TTab : int {
        tabOverview = 0, tabInfo, tabVAW, tabKWH, tabStatus, tabStatistics, tabDFT, tabStorage, tabSetup, tabRTC, tabFW,
        tabProgram, tabCalibr, kTabCount
    };
    static constexpr uint32_t kTimerInterval = TZurSession::kTimerInterval;
    static constexpr uint32_t kDefaultConnectTimeout = TZurSession::kDefaultConnectTimeout;

    explicit TMainForm(const TOptions &AOptions, QWidget *AParent = nullptr);
    ~TMainForm() override;

    // Connection.
    void Connect(const TQALObj *AZurObj);
    void Disconnect(bool AWait);
    void OnlineOfflineSwitch(bool AOffline);
    bool WritePin(uint32_t APin);
    void ZurTimerTick();   // one tick of the polling timer
    void RefreshPass();

    // The device list as a document (file, modified flag, list commands).
    TZurListDocument &ListDocument() { return *FListDoc; }
    bool SaveQuestion() { return FListDoc->SaveQuestion(); } // true when the caller may go on
    QString ListFileName() const { return FListDoc->FileName(); }
    bool ListChanged() const { return FListDoc->Modified(); }
    TQALList &ListData() { return FListDoc->List(); }
    int SelectedRow() const;
    void SelectRow(int ARow);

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

    TZurSession &Session() { return *FSession; }
    // Archive mode: OpenArchiveMeter(serial) shows a meter of the archive.
    TArchiveModeController &ArchiveMode() { return *FArchiveMode; }

    // TPageHost: the session's state and records.
    const TQALObj &ZurActive() const override { return FSession->Active(); }
    uint8_t ZurUnitID() const override { return FSession->UnitID(); }
    TDUR207Client &ZurClient() override { return FSession->Client(); }
    bool ZurConnected() const override { return FSession->Connected(); }
    bool PortOpened() const override { return FSession->PortOpened(); }
    bool OfflineMode() const override { return FSession->OfflineMode(); }
    TDUR207Storage &ZurStorage() override { return FSession->Storage(); }
    TArchiveMeterSource *ArchiveSource() override;
    QString ZurProductName() const override { return FSession->ProductName(); }
    QString ZurVendorName() const override { return FSession->VendorName(); }
    QString ZurDescription() const override;
    uint32_t ZurConnectTimeout() const override { return FSession->ConnectTimeout(); }
    void SetZurConnectTimeout(uint32_t AValue) override { FSession->SetConnectTimeout(AValue); }
    uint32_t zur_pin() const override { return FSession->Pin(); }
    void Set_zur_pin(uint32_t AValue) override { FSession->SetPin(AValue); }
    bool RefreshDisabled() const override { return FSession->RefreshDisabled(); }
    void SetRefreshDisabled(bool AValue) override { FSession->SetRefreshDisabled(AValue); }
#define ROVAV_RECORD(RECORD, NAME) \
    const RECORD &NAME() const override { return FSession->Record<RECORD>(); }
    ROVAV_RECORD(TDUR207_config_factory, zur_config_factory)
    ROVAV_RECORD(TDUR207_config_user, zur_config_user)
    ROVAV_RECORD(TDUR207_RTC, zur_RTC)
    ROVAV_RECORD(TDUR207_measurement_values, zur_measurement_values)
    ROVAV_RECORD(TDUR207_status, zur_status)
    ROVAV_RECORD(TDUR207_energy, zur_energy)
    ROVAV_RECORD(TDUR207_statistics, zur_statistics)
    ROVAV_RECORD(TDUR207_statistics_dt, zur_statistics_dt)
    ROVAV_RECORD(TDUR207_statistics_MB, zur_statistics_MB)
    ROVAV_RECORD(TDUR207_storage_info, zur_storage_info)
    ROVAV_RECORD(TDUR207_fw_update_info, zur_fw_update_info)
    ROVAV_RECORD(TDUR207_DFT_HR_I, zur_dft_hr_i)
    ROVAV_RECORD(TDUR207_DFT_HR_U, zur_dft_hr_u)
#undef ROVAV_RECORD
    bool ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText) override
    {
        return FSession->ValidResponse(AID, AErrorCode, AErrorText);
    }
    TBinding AddSink(TZurSessionSink &ASink) override { return FSession->AddSink(ASink); }
    bool CheckPIN() override;
    void UpdateStatusBarText(const QString &AText) override;
    TDialogProvider &Dialogs() override { return *FDialogs; }

    bool PortOpenClosePending() const { return FSession->Pending(); }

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
    void ThemeChosen(bool ADark);
    void ResizeLogo();
    void LinkHovered(const QString &ALink);
    void StartUpdateCheck(); // FormMainUpdate.cpp

    // Connection (FormMainConnection.cpp).
    void ConnectSession();
    void ArchiveModeChanged();
    void RefreshPortStatus();
    TShellPortState PortState() const;
    QString ProposeDataFolder();

    TOptions FOptions;
    TDialogProvider *FDialogs;
    std::unique_ptr<TZurSession> FSession;
    std::unique_ptr<TZurListQuestions> FListQuestions;
    std::unique_ptr<TZurListDocument> FListDoc;
    TArchiveModeController *FArchiveMode = nullptr; // child of the window
    TOverviewTab *FOverview = nullptr;
    TFormUpdateLink *FUpdate = nullptr; // child of the window

    bool FShownOnce = false;
    TErrorCounter FErrors;

    QString FSettingsFile;
    QString FOfflineFolder;
    std::function<QStringList()> FMediaRoots;

    // Widgets (owned by the window's widget tree).
    QSplitter *FSplitter = nullptr;
    QWidget *FLeftPanel = nullptr;
    QToolButton *FBtnPanel = nullptr;
    QPushButton *FBtnMenu = nullptr;
    QPushButton *FBtnConnect = nullptr;
    QPushButton *FBtnDisconnect = nullptr;
    TZurListPanel *FListPanel = nullptr;
    QTreeView *FListView = nullptr;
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
    QAction *FActArchive = nullptr;
    QAction *FActQuit = nullptr;
    TProgramTab *FProgramTab = nullptr;
    QLabel *FLogo = nullptr;
    QLabel *FProgramName = nullptr;
    QLabel *FVersion = nullptr;
    QLabel *FWebVersion = nullptr;
    QLabel *FUpdateLink = nullptr;
    QRadioButton *FRadioLight = nullptr;
    QRadioButton *FRadioDark = nullptr;
    QComboBox *FComboLight = nullptr;
    QComboBox *FComboDark = nullptr;
    int FActiveTab = -1;
};
