// TMainForm: construction, layout, menu, "Program" tab, themes and settings.
// The device list is a TZurListDocument shown by the left panel; the
// connection lives in FormMainConnection.cpp.

#include "app/FormMain.h"

#include "app/FormArchiveMode.h"
#include "app/FormOverviewTab.h"
#include "app/FormPageZur.h"
#include "app/FormProgramTab.h"
#include "app/FormRawRequest.h"
#include "app/FormTheme.h"
#include "app/FormTraffic.h"
#include "app/FormZurListView.h"
#include "service/FormBusScan.h"
#include "base/IniFileLS.h"
#include "app/ShellSettings.h"
#include "app/FormUpdateLink.h"
#include "app/UpdateCheck.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "pages/FormPageDFT.h"
#include "pages/FormPageInfo.h"
#include "pages/FormPageKWH.h"
#include "pages/FormPageRTC.h"
#include "pages/FormPageStatus.h"
#include "pages/FormPageVAW.h"
#include "service/FormPageCalibr.h"
#include "service/FormPageFW.h"
#include "service/FormPageSetup.h"
#include "storage/DUR207Storage.h"
#include "storage/FormPageStatistics.h"
#include "storage/FormPageStorage.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The captions are in tab order and indexed by TTab, like FTabSheets. QT_TRANSLATE_NOOP only marks
// them, and tr() translates them in CreateLayout as the tabs are added. The kTabCount size makes a
// list longer than the tabs fail to compile.
const char *const kTabCaptions[TMainForm::kTabCount] = {
    QT_TRANSLATE_NOOP("TMainForm", "Přehled"),   QT_TRANSLATE_NOOP("TMainForm", "Info"),
    QT_TRANSLATE_NOOP("TMainForm", "V, A, W"),   QT_TRANSLATE_NOOP("TMainForm", "kWh"),
    QT_TRANSLATE_NOOP("TMainForm", "Status"),    QT_TRANSLATE_NOOP("TMainForm", "Statistika"),
    QT_TRANSLATE_NOOP("TMainForm", "DFT"),       QT_TRANSLATE_NOOP("TMainForm", "Data"),
    QT_TRANSLATE_NOOP("TMainForm", "Nastavení"), QT_TRANSLATE_NOOP("TMainForm", "Hodiny"),
    QT_TRANSLATE_NOOP("TMainForm", "FirmWare"),  QT_TRANSLATE_NOOP("TMainForm", "Program"),
    QT_TRANSLATE_NOOP("TMainForm", "Kalibrace"),
};

// Tabs of at least 80 x 26 px.
class TFixedTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // Each tab's own hint is grown to at least 80 by 26 px and never shrunk, so a long caption
    // still gets its full width.
    QSize tabSizeHint(int AIndex) const override
    {
        return QTabBar::tabSizeHint(AIndex).expandedTo(QSize(80, 26));
    }
};

class TPageTabWidget : public QTabWidget
{
public:
    explicit TPageTabWidget(QWidget *AParent)
        : QTabWidget(AParent)
    {
        // setTabBar is protected in QTabWidget, which is why this subclass exists; it has to run
        // before any tab is added.
        setTabBar(new TFixedTabBar(this));
    }
};

} // namespace

// The steps run in an order each one depends on. The session and list document exist before the
// layout that shows them, the menu needs the overview made in CreateLayout, and the pages need
// their tab sheets. The settings fill pages, themes and list only once all of these exist, and
// polling starts last.
TMainForm::TMainForm(const TOptions &AOptions, QWidget *AParent)
    : QMainWindow(AParent),
      FOptions(AOptions),
      FDialogs(AOptions.Dialogs ? AOptions.Dialogs : &DefaultDialogProvider()),
      FMediaRoots(&RemovableMediaRoots)
{
    setObjectName(QStringLiteral("MainForm"));
    // 1. One number and date format for all texts, whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    // 2. - 4. The session (client, active entry, storage) and the device list.
    FSession = std::make_unique<TZurSession>(mbcOwnerThread, this);
    FListQuestions = std::make_unique<TZurListDialogs>(*FDialogs, this);
    // The document asks its questions through TZurListDialogs, which is built on the chosen
    // provider, so a scripted provider also answers the list's questions.
    FListDoc = std::make_unique<TZurListDocument>(*FListQuestions);
    connect(FListDoc.get(), &TZurListDocument::StateChanged, this, &TMainForm::UpdateMenuStates);
    CreateLayout();
    ConnectSession();
    CreateMenu();
    // 5. The pages in tab order.
    CreatePages();
    // 6., 7. Settings, then the list they name.
    FSettingsFile = AOptions.SettingsFile;
    LoadSettings();
    // 8. - 10.
    FVersion->setText(ProgramVersionText());
    FWebVersion->clear();
    RefreshPortStatus();
    FPanel1->clear();
    FTabs->setTabVisible(tabCalibr, false);
    FUpdateLink->hide();
    // 11.
    if (AOptions.UpdateCheck)
        StartUpdateCheck();
    FSession->StartPolling();
}

TMainForm::~TMainForm()
{
    // Polling stops first, so the session no longer drives the pages while settings are saved and
    // the window is torn down.
    FSession->StopPolling();
    try {
        // SaveSettings can throw from the ini file. An exception leaving a destructor would
        // terminate the program, so any failure is swallowed.
        SaveSettings();
    } catch (...) {
        // A settings file that cannot be written must not stop the exit.
    }
    delete FUpdate; // its transfer ends before the widgets it shows go
    FUpdate = nullptr;
    // Hidden while the list is alive: hiding a shown window lays out the list
    // view, whose model reads the list (destroyed before the widget base).
    hide();
}

void TMainForm::CreateLayout()
{
    setWindowTitle(ShellText::Caption());
    // This is the default size; LoadSettings hands it to the settings reader as the geometry to
    // start from.
    resize(1355, 647);

    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(4, 4, 4, 0);
    FSplitter = new QSplitter(Qt::Horizontal, central);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    // Neither side can be dragged down to nothing; the left panel is hidden only through the panel
    // button.
    FSplitter->setChildrenCollapsible(false);

    // Left panel: three buttons above the device list.
    FListPanel = new TZurListPanel(*FListDoc, FSplitter);
    // The list panel owns the three buttons and the view; the form keeps direct pointers to them
    // for the menu and signal wiring.
    FLeftPanel = FListPanel;
    FBtnMenu = FListPanel->BtnMenu();
    FBtnConnect = FListPanel->BtnConnect();
    FBtnDisconnect = FListPanel->BtnDisconnect();
    FListView = FListPanel->View();

    // Right of the splitter: the panel button and the tabs.
    auto *right = new QWidget(FSplitter);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    FBtnPanel = new QToolButton(right);
    FBtnPanel->setObjectName(QStringLiteral("BtnPanel"));
    FBtnPanel->setText(QStringLiteral("◀"));
    FBtnPanel->setFixedWidth(14);
    FBtnPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    FBtnPanel->setAutoRaise(true);
    rightLayout->addWidget(FBtnPanel);
    FTabs = new TPageTabWidget(right);
    FTabs->setObjectName(QStringLiteral("PageControl"));
    // Bold captions, tabs at least 80 px wide and 26 px high. The sizes come
    // from the bar's own tab size hints, not a style sheet, which would take
    // the theme's palette out of the tabs.
    QTabBar *bar = FTabs->tabBar();
    QFont tabFont = bar->font();
    tabFont.setBold(true);
    bar->setFont(tabFont);
    bar->setExpanding(false);
    rightLayout->addWidget(FTabs, 1);
    FSplitter->addWidget(FLeftPanel);
    FSplitter->addWidget(right);
    FSplitter->setStretchFactor(1, 1);
    // The list gets 281 px and the tabs get the rest of the default 1355 px width, which is 1074
    // px. Stretch factor 1 on the tabs alone gives them all later growth.
    FSplitter->setSizes({281, 1355 - 281});
    centralLayout->addWidget(FSplitter);
    setCentralWidget(central);

    for (int i = 0; i < kTabCount; ++i) {
        // The Program tab gets its own widget, and every other sheet is an empty QWidget into
        // which CreatePages docks a page. The object names TabSheet0, TabSheet1 and so on follow
        // the tab index.
        FTabSheets[i] = i == tabProgram ? CreateProgramTab() : new QWidget;
        FTabSheets[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i));
        FTabs->addTab(FTabSheets[i], tr(kTabCaptions[i]));
    }
    // The overview gets the list through a callback rather than a pointer, so each call reads
    // whatever list the document holds at that moment.
    FOverview = new TOverviewTab(FTabs, tabOverview, FTabSheets[tabOverview], [this] { return &FListDoc->List(); }, this);
    FOverview->SetDialogs(*FDialogs);
    connect(FOverview, &TOverviewTab::ConnectRequested, this, [this](int AIndex) {
        // The row is checked against the current list count before connecting, so an out-of-range
        // index does nothing.
        if (AIndex >= 0 && AIndex < ListData().Count())
            Connect(&ListData().Items(AIndex));
    });

    FPanel0 = new QLabel(tr("Stav portu"), this);
    FPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    FPanel1 = new QLabel(tr("Poslední událost nebo chyba"), this);
    FPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->addWidget(FPanel0);
    statusBar()->addWidget(FPanel1, 1);

    connect(FBtnPanel, &QToolButton::clicked, this, [this] { SetLeftPanelVisible(!LeftPanelVisible()); });
    // The panel buttons trigger the menu actions, so both paths share one handler and one enabled
    // state.
    connect(FBtnConnect, &QPushButton::clicked, this, [this] { FActConnect->trigger(); });
    connect(FBtnDisconnect, &QPushButton::clicked, this, [this] { FActDisconnect->trigger(); });
    connect(FListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::UpdateMenuStates);
    connect(FListView, &QTreeView::doubleClicked, this, [this](const QModelIndex &AIndex) {
        // A double-click connects the row. Copying the row into the active
        // entry without reconnecting would leave a running connection
        // polling with another entry's unit id.
        if (AIndex.isValid() && AIndex.row() < ListData().Count())
            Connect(&ListData().Items(AIndex.row()));
    });
    connect(FTabs, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (!FShownOnce)
            return; // the first page enters when the window is first shown
        // The previous page is told to leave before the new one enters; a negative FActiveTab has
        // no previous page to leave.
        if (FActiveTab >= 0)
            if (TPageZurForm *old = Page(TTab(FActiveTab)))
                old->onPageExit();
        FActiveTab = AIndex;
        if (AIndex == tabProgram)
            QTimer::singleShot(0, this, [this] { ResizeLogo(); });
        if (TPageZurForm *page = Page(TTab(AIndex)))
            page->onPageEnter();
        RefreshPass();
    });
}

void TMainForm::CreateMenu()
{
    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("MainMenu"));
    // Adds an action with an object name, connects its triggered signal to the handler and returns
    // it, for the actions kept as members.
    auto add = [this](const QString &AText, const char *AName, auto ASlot) {
        QAction *a = FMenu->addAction(AText);
        a->setObjectName(QString::fromLatin1(AName));
        connect(a, &QAction::triggered, this, ASlot);
        return a;
    };
    FActOpen = add(tr("Otevřít seznam elektroměrů..."), "MIOpen", [this] { FListDoc->Open(); });
    FActSave = add(tr("Uložit"), "MISave", [this] { FListDoc->Save(); });
    FActSaveAs = add(tr("Uložit jako..."), "MISaveAs", [this] { FListDoc->SaveAs(); });
    FActCloseList = add(tr("Zavřít seznam"), "MICloseList", [this] {
        // The connection is dropped only when Close reports that the list was closed.
        if (FListDoc->Close())
            Disconnect(false);
    });
    FMenu->addSeparator();
    FActConnect = add(tr("Připojit elektroměr"), "MIConnect", [this] {
        // Connecting needs a selected row; with none (-1) the action does nothing.
        const int row = SelectedRow();
        if (row >= 0)
            Connect(&ListData().Items(row));
    });
    FActDisconnect = add(tr("Odpojit"), "MIDisconnect", [this] { Disconnect(false); });
    FMenu->addSeparator();
    FActAdd = add(tr("Přidat elektroměr..."), "MIAdd", [this] {
        // Add receives the selected row, or -1, and returns a row; only a non-negative result is
        // selected.
        if (const int row = FListDoc->Add(SelectedRow()); row >= 0)
            SelectRow(row);
    });
    FActEdit = add(tr("Upravit připojení..."), "MIEdit", [this] { FListDoc->Edit(SelectedRow()); });
    FActRemove = add(tr("Odebrat ze seznamu"), "MIRemove", [this] { FListDoc->Remove(SelectedRow()); });
    add(tr("Hledat elektroměry na lince..."), "MIBusScan", [this] {
        // Only when the scan reports more than zero entries is the document told that entries were
        // appended.
        if (ShowBusScanDialog(this, FListDoc->List()) > 0)
            FListDoc->EntriesAppended();
    });
    FMenu->addSeparator();
    FActOnline = add(tr("Režim online (prohlížet údaje v elektroměru)"), "MIOnline",
                     [this] { OnlineOfflineSwitch(false); });
    FActOffline = add(tr("Režim offline (prohlížet údaje na SD kartě)"), "MIOffline",
                      [this] { OnlineOfflineSwitch(true); });
    // The controller is created after CreateLayout, because the overview connection below needs
    // both it and the overview.
    FArchiveMode = new TArchiveModeController(*FSession, *FDialogs, this, FOptions.SettingsFile);
    // The overview opens a meter it does not find in the device list in
    // archive mode, and follows the archive chosen there.
    connect(FOverview, &TOverviewTab::ArchiveRequested, this, [this](const QString &, const QString &ASerial) {
        // On success the Data tab is brought forward, where the archive meter's intervals are
        // loaded.
        if (FArchiveMode->OpenArchiveMeter(ASerial))
            FTabs->setCurrentIndex(tabStorage);
    });
    // Two slots listen to Changed. The overview rereads the settings file, which is where the
    // controller keeps its archive choice, and ArchiveModeChanged updates the rest of the window.
    connect(FArchiveMode, &TArchiveModeController::Changed, this, [this] { FOverview->LoadSettings(FSettingsFile); });
    FActArchive =
        add(tr("Režim archiv (prohlížet údaje z archivu)"), "MIArchive", [this] { FArchiveMode->Enter(); });
    connect(FArchiveMode, &TArchiveModeController::Changed, this, &TMainForm::ArchiveModeChanged);
    auto *modes = new QActionGroup(this);
    // The three mode actions form an exclusive group, so checking one unchecks the others.
    // UpdateMenuStates later sets all three from the session state.
    for (QAction *a : {FActOnline, FActOffline, FActArchive}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    FActOnline->setChecked(true);
    FMenu->addSeparator();
    add(tr("Komunikace..."), "MITraffic", [this] { ShowTrafficWindow(this, ZurClient()); });
    add(tr("Ruční požadavek..."), "MIRawRequest", [this] { ShowRawRequestWindow(this, *this); });
    FActQuit = add(tr("Konec"), "MIQuit", [this] { close(); });

    connect(FMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateMenuStates);
    connect(FBtnMenu, &QPushButton::clicked, this,
            [this] { FMenu->popup(FBtnMenu->mapToGlobal(QPoint(0, FBtnMenu->height()))); });
    connect(FListView, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint &APos) { FMenu->popup(FListView->viewport()->mapToGlobal(APos)); });
}

QWidget *TMainForm::CreateProgramTab()
{
    // The tab's controls are kept as members for the theme, version and update code; addTab later
    // moves the tab into the tab widget.
    auto *tab = new TProgramTab(this);
    FProgramTab = tab;
    FLogo = tab->Logo();
    FProgramName = tab->ProgramName();
    FVersion = tab->Version();
    FWebVersion = tab->WebVersion();
    FUpdateLink = tab->UpdateLink();
    FRadioLight = tab->RadioLight();
    FRadioDark = tab->RadioDark();
    FComboLight = tab->ComboLight();
    FComboDark = tab->ComboDark();
    connect(tab, &TProgramTab::LinkHovered, this, &TMainForm::LinkHovered);
    connect(tab, &TProgramTab::ThemeClicked, this, &TMainForm::ApplyChosenTheme);
    connect(tab, &TProgramTab::ThemeChosen, this, &TMainForm::ThemeChosen);
    return tab;
}

void TMainForm::ThemeChosen(bool ADark)
{
    // Checking the matching radio button when needed keeps the radio and the combo in step; the
    // theme is applied either way.
    QRadioButton *radio = ADark ? FRadioDark : FRadioLight;
    if (!radio->isChecked())
        radio->setChecked(true);
    ApplyChosenTheme();
}

void TMainForm::ApplyChosenTheme()
{
    // A theme applies only when its radio is checked and its combo has a choice. Otherwise the
    // palette stays as it is, but the list highlight below is still refreshed.
    if (FRadioDark->isChecked() && FComboDark->currentIndex() >= 0)
        ApplyTheme(FComboDark->currentText());
    else if (FRadioLight->isChecked() && FComboLight->currentIndex() >= 0)
        ApplyTheme(FComboLight->currentText());
    // The list view keeps its selection visible without focus.
    QPalette pal = FListView->palette();
    // The inactive highlight colours are copied from the active ones of the application palette,
    // so this has to come after ApplyTheme has changed that palette.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, qApp->palette().color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 qApp->palette().color(QPalette::Active, QPalette::HighlightedText));
    FListView->setPalette(pal);
}

void TMainForm::CreatePages()
{
    // Each page is docked into its own sheet, in tab order; the Overview and Program sheets get no
    // page here.
    auto sheet = [this](TTab ATab) { return FTabSheets[ATab]; };
    TPageForm::CreatePageDockForm<TPageInfoForm>(sheet(tabInfo), this);
    TPageForm::CreatePageDockForm<TPageVAWForm>(sheet(tabVAW), this);
    TPageForm::CreatePageDockForm<TPageKWHForm>(sheet(tabKWH), this);
    TPageForm::CreatePageDockForm<TPageStatusForm>(sheet(tabStatus), this);
    TPageForm::CreatePageDockForm<TPageStatisticsForm>(sheet(tabStatistics), this);
    TPageForm::CreatePageDockForm<TPageDFTForm>(sheet(tabDFT), this);
    TPageForm::CreatePageDockForm<TPageStorageForm>(sheet(tabStorage), this);
    TPageForm::CreatePageDockForm<TPageSetupForm>(sheet(tabSetup), this);
    TPageForm::CreatePageDockForm<TPageRTCForm>(sheet(tabRTC), this);
    TPageForm::CreatePageDockForm<TPageFWForm>(sheet(tabFW), this);
    TPageForm::CreatePageDockForm<TPageCalibrForm>(sheet(tabCalibr), this);
}

TPageZurForm *TMainForm::Page(TTab ATab) const
{
    if (ATab < 0 || ATab >= kTabCount)
        return nullptr;
    // The result is null for a tab outside the range, or for a sheet whose docked page is not a
    // TPageZurForm.
    return qobject_cast<TPageZurForm *>(TPageForm::PageOfTab(FTabSheets[ATab]));
}

std::vector<TPageZurForm *> TMainForm::Pages() const
{
    std::vector<TPageZurForm *> pages;
    // This walks the tab widget, not FTabSheets, and keeps only the sheets holding a TPageZurForm;
    // tabs hidden with setTabVisible are still counted.
    for (int i = 0; i < FTabs->count(); ++i)
        if (auto *p = qobject_cast<TPageZurForm *>(TPageForm::PageOfTab(FTabs->widget(i))))
            pages.push_back(p);
    return pages;
}

QLabel *TMainForm::StatusPanel(int AIndex) const
{
    // Any index other than 0 gives the second panel.
    return AIndex == 0 ? FPanel0 : FPanel1;
}

void TMainForm::SetLeftPanelVisible(bool AVisible)
{
    FLeftPanel->setVisible(AVisible);
    FBtnPanel->setText(AVisible ? QStringLiteral("◀") : QStringLiteral("▶"));
}

bool TMainForm::LeftPanelVisible() const
{
    // isHidden reads the panel's own flag, so the answer holds even while the main window itself
    // is not shown.
    return !FLeftPanel->isHidden();
}

void TMainForm::RevealCalibrationTab()
{
    FTabs->setTabVisible(tabCalibr, true);
}

void TMainForm::LinkHovered(const QString &ALink)
{
    UpdateStatusBarText(ALink);
}

void TMainForm::UpdateMenuStates()
{
    // The enable and check states all come from MenuStates over these inputs, so the menu and the
    // two panel buttons agree.
    TMenuInputs in;
    in.Selected = SelectedRow() >= 0;
    in.Pending = FSession->Pending();
    in.PortOpened = PortOpened();
    in.Changed = FListDoc->Modified();
    in.OfflineMode = FSession->OfflineMode();
    in.ArchiveMode = FArchiveMode->Active();
    const TMenuStates s = MenuStates(in);
    FActOpen->setEnabled(s.Open);
    FActSave->setEnabled(s.Save);
    FActSaveAs->setEnabled(s.SaveAs);
    FActCloseList->setEnabled(s.CloseList);
    FActConnect->setEnabled(s.Connect);
    FActDisconnect->setEnabled(s.Disconnect);
    FActAdd->setEnabled(s.Add);
    FActEdit->setEnabled(s.Edit);
    FActRemove->setEnabled(s.Remove);
    // The mode checks are set straight from the states, overriding whatever the action group last
    // checked.
    FActOnline->setChecked(s.OnlineChecked);
    FActOffline->setChecked(s.OfflineChecked);
    FActArchive->setChecked(s.ArchiveChecked);
    FActQuit->setEnabled(s.Quit);
    FBtnConnect->setEnabled(s.Connect);
    FBtnDisconnect->setEnabled(s.Disconnect);
}

void TMainForm::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    // Only the first show does the setup below; later shows pass straight through.
    if (FShownOnce)
        return;
    FShownOnce = true;
    UpdateMenuStates();
    // Each list row is three lines of the view font high, and the view then relays its items to
    // take the new height.
    FListPanel->Delegate()->SetRowHeight(3 * QFontMetrics(FListView->font()).height());
    FListView->doItemsLayout();
    // The first page enters here, because the currentChanged handler ignores everything before the
    // first show.
    FActiveTab = FTabs->currentIndex();
    if (TPageZurForm *page = Page(TTab(FActiveTab)))
        page->onPageEnter();
    // The labels have their places only after the first layout pass.
    QTimer::singleShot(0, this, [this] { ResizeLogo(); });
}

void TMainForm::resizeEvent(QResizeEvent *AEvent)
{
    QMainWindow::resizeEvent(AEvent);
    // Every window resize rescales the logo to the new space.
    ResizeLogo();
}

void TMainForm::ResizeLogo()
{
    if (FProgramTab)
        FProgramTab->ResizeLogo();
}

bool TMainForm::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(AEvent);
        // Ctrl and Shift must both be held; the mask compares only those two bits, so
        // Ctrl+Shift+Alt also counts.
        if (AObject == FLogo && me->button() == Qt::LeftButton &&
            (me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ==
                (Qt::ControlModifier | Qt::ShiftModifier)) {
            RevealCalibrationTab();
            // Returning true consumes the click, so the logo does not handle it further.
            return true;
        }
        // A press of any mouse button on the program name shows the font diagnostic.
        if (AObject == FProgramName) {
            const QFont f = FProgramName->font();
            // The font is set in pixels, so QFont::pointSize() is -1; the
            // size in points is what the font resolved to on this screen.
            FDialogs->ShowInfoMessage(this, QStringLiteral("SIZE=%1, HEIGHT=%2, DPI=%3")
                                                .arg(FProgramName->fontInfo().pointSize())
                                                .arg(QFontMetrics(f).height())
                                                .arg(FProgramName->logicalDpiY()));
            return true;
        }
    }
    return QMainWindow::eventFilter(AObject, AEvent);
}

void TMainForm::closeEvent(QCloseEvent *AEvent)
{
    // When SaveQuestion answers false the close is ignored and the window stays open.
    if (SaveQuestion())
        AEvent->accept();
    else
        AEvent->ignore();
}

// ---- Settings ----

void TMainForm::LoadSettings()
{
    // The overview loads its own settings first, independently of the window settings read below.
    FOverview->LoadSettings(FSettingsFile);
    TShellSettings set;
    try {
        TIniFileLocaleSafe ini;
        // With an empty name or a missing file the ini stays empty, and Read works on an empty
        // ini.
        if (!FSettingsFile.isEmpty() && QFileInfo::exists(FSettingsFile))
            ini.LoadFromFile(FSettingsFile);
        // The current geometry is put in first, as the starting value that Read may overwrite.
        set.Window = geometry();
        set.Read(ini);
        QRect r = set.Window;
        // The rectangle is passed through ClampWindowRect with the primary screen's size; without
        // a primary screen it is used as stored.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            r = ClampWindowRect(r, screen->size());
        setGeometry(r);
        if (set.Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        // A hidden tab (the calibration, the overview without an archive) is
        // never brought up by the settings. PageIndex counts from "Info" as
        // it always has; the overview before it is -1.
        if (const int tab = set.PageIndex + tabInfo; tab >= 0 && tab < FTabs->count() && FTabs->isTabVisible(tab))
            FTabs->setCurrentIndex(tab);
        // The remembered row goes to the panel now, but the list it refers to is loaded only at
        // the end.
        FListPanel->SetRememberedRow(set.ZurIndex);

        // Signals are blocked while the combos are set, so setting them emits nothing; the chosen
        // theme is applied once by ApplyChosenTheme afterwards.
        FComboDark->blockSignals(true);
        FComboLight->blockSignals(true);
        FComboDark->setCurrentIndex(FindThemeName(DarkThemeNames(), set.DarkTheme));
        if (set.DarkChecked)
            FRadioDark->setChecked(true);
        FComboLight->setCurrentIndex(FindThemeName(LightThemeNames(), set.LightTheme));
        if (set.LightChecked)
            FRadioLight->setChecked(true);
        FComboDark->blockSignals(false);
        FComboLight->blockSignals(false);
        ApplyChosenTheme();
        FProgramTab->SetLanguageChoice(set.Language);

        // Each page reads its own keys from the same ini.
        for (TPageZurForm *page : Pages())
            page->LoadINI(ini);
    } catch (const std::exception &e) {
        // The theme is still applied when reading fails, so a settings error does not leave the
        // chosen theme unapplied.
        ApplyChosenTheme();
        FDialogs->ShowErrorMessage(this, QString::fromUtf8(e.what()));
        return; // a failed settings read skips the list load
    }
    // The remembered list file loads last, after the row has reached the panel and the pages have
    // read their settings.
    FListDoc->LoadRemembered(set.LastFileName);
}

void TMainForm::SaveSettings()
{
    // An empty settings file name means settings are not kept, so nothing is written.
    if (FSettingsFile.isEmpty())
        return;
    TIniFileLocaleSafe ini;
    try {
        // Loading the old file first keeps the keys this window does not write; an unreadable file
        // is cleared and written from scratch.
        if (QFileInfo::exists(FSettingsFile))
            ini.LoadFromFile(FSettingsFile); // foreign keys survive
    } catch (const std::exception &) {
        ini.Clear();
    }
    TShellSettings set;
    set.Maximized = isMaximized();
    // When the window is maximized or full screen, its normal geometry is kept, so a restored
    // window reopens at its unmaximized size.
    set.Window = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    set.LastFileName = FListDoc->FileName();
    // The index is stored relative to Info: the Info tab gives 0 and the overview before it gives
    // -1, and LoadSettings adds tabInfo back.
    set.PageIndex = FTabs->currentIndex() - tabInfo;
    set.ZurIndex = SelectedRow();
    set.DarkTheme = FComboDark->currentText();
    set.DarkChecked = FRadioDark->isChecked();
    set.LightTheme = FComboLight->currentText();
    set.LightChecked = FRadioLight->isChecked();
    set.Language = FProgramTab->LanguageChoice();
    set.Write(ini);
    for (TPageZurForm *page : Pages())
        page->SaveINI(ini);
    // The folder of the settings file is created first if it is missing, so saving into a folder
    // that does not exist yet still works.
    QDir().mkpath(QFileInfo(FSettingsFile).absolutePath());
    ini.SaveToFile(FSettingsFile);
}

// ---- Device list ----

int TMainForm::SelectedRow() const
{
    return FListPanel->SelectedRow();
}

void TMainForm::SelectRow(int ARow)
{
    FListPanel->SelectRow(ARow);
    // Selecting a row changes what the menu allows, so the states are refreshed at once.
    UpdateMenuStates();
}
