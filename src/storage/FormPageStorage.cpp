/*
 * Hosts the stored-profile page: a top bar to choose profile P1 to P4, the measurement group and
 * the view date and time and to step through the data, a thin progress strip, and three sheets for
 * chart, table and storage information switched by buttons on the left. Loading goes through
 * FLoadData. Reload normalises the date and time controls, remembers the view start per profile in
 * FViewFrom and asks the loader for the interval. OnLoadStarted and OnLoadFinished lock and unlock
 * navigation, and DrawData rebuilds chart and table from the loaded records. Storage info from the
 * meter fills the info sheet and can start one automatic load until ClearValues resets FLoadFlag.
 */
#include "storage/FormPageStorage.h"

#include "app/FormColor.h"
#include "app/FormDialogs.h"
#include "archive/ArchiveMeterSource.h"
#include "base/IniFileLS.h"
#include "meter/DUR207Client.h"
#include "meter/DUR207Texts.h"
#include "pages/FormChartExport.h"
#include "report/FormReportDialog.h"
#include "storage/DUR207Storage.h"
#include "storage/FormProfileChart.h"
#include "storage/FormProfileTable.h"
#include "storage/ProfileTables.h"

#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// INI section under which LoadINI and SaveINI keep colours, group and profile.
const QString kSection = QStringLiteral("TPageStorageForm");
// The Go button shows kGo or kStop depending on the load state; its click handler checks the
// loader itself, not the text.
const QString kGo = QStringLiteral("GO!");
const QString kStop = QStringLiteral("STOP");
// Hint for each profile button, indexed by profile number minus one and translated where used in
// the "TPageStorageForm" context.
const char *const kProfileHints[4] = {
    QT_TRANSLATE_NOOP("TPageStorageForm", "Profil 1 - Detailní průběh měření bez agregacce"),
    QT_TRANSLATE_NOOP("TPageStorageForm", "Profil 2 - Denní profil, agregace po 1/4h"),
    QT_TRANSLATE_NOOP("TPageStorageForm", "Profil 3 - Měsíční profil, agregace po dnech"),
    QT_TRANSLATE_NOOP("TPageStorageForm", "Profil 4 - Roční profil, agregace za měsíc")};

// Opens the group menu also when the mouse enters the button.
class THoverMenuFilter : public QObject
{
public:
    using QObject::QObject;
    // The menu is opened through a queued call, so it appears after the Enter event has been
    // handled rather than from inside the filter; disabled buttons and an already visible menu are
    // skipped.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Enter)
            if (auto *b = qobject_cast<QToolButton *>(AWatched); b && b->isEnabled() && b->menu()
                                                                  && !b->menu()->isVisible())
                QMetaObject::invokeMethod(b, &QToolButton::showMenu, Qt::QueuedConnection);
        // The event is never consumed, so the button still sees Enter itself.
        return QObject::eventFilter(AWatched, AEvent);
    }
};

// Shared set-up for the bar's tool buttons; an empty hint leaves the tooltip empty.
QToolButton *BarButton(QWidget *AParent, const char *AName, const QString &AText, const QString &AHint = {})
{
    auto *b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setText(AText);
    b->setToolTip(AHint);
    b->setMinimumWidth(30);
    return b;
}

} // namespace

TPageStorageForm::TPageStorageForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageStorageForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    auto *bar = new QWidget(this);
    BuildTopBar(bar);
    layout->addWidget(bar);
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->setRange(0, 100);
    FProgress->setTextVisible(false);
    FProgress->setFixedHeight(4);
    FProgress->hide();
    layout->addWidget(FProgress);

    // Three sheets chosen by buttons stacked on the left.
    auto *body = new QHBoxLayout;
    auto *tabs = new QVBoxLayout;
    FSheetButtons = new QButtonGroup(this);
    FSheets = new QStackedWidget(this);
    // Sheet indices are 0 chart, 1 table and 2 info. The order of addWidget below must match the
    // button ids, because idClicked passes the id straight to setCurrentIndex, and Sheet() users
    // depend on these indices.
    const char *const names[3] = {"TabGraf", "TabTabulka", "TabInformace"};
    const QString captions[3] = {tr("Graf"), tr("Tabulka"), tr("Informace")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(names[i]));
        b->setText(captions[i]);
        b->setCheckable(true);
        b->setFixedSize(90, 30);
        FSheetButtons->addButton(b, i);
        tabs->addWidget(b);
    }
    tabs->addStretch();
    FChart = new TProfileChart(this);
    FSheets->addWidget(FChart);
    FSheets->addWidget(BuildTableSheet());
    FSheets->addWidget(BuildInfoSheet());
    connect(FSheetButtons, &QButtonGroup::idClicked, FSheets, &QStackedWidget::setCurrentIndex);
    FSheetButtons->button(0)->setChecked(true);
    body->addLayout(tabs);
    body->addWidget(FSheets, 1);
    layout->addLayout(body, 1);

    connect(FChart, &TProfileChart::PointClicked, this,
            [this](TPSSeries ASeries, TDateTime ATime) { OnPointClicked(ASeries, ATime); });
    connect(FChart, &TProfileChart::ColorRequested, this, [this](TPSSeries ASeries) { OnColorRequested(ASeries); });

    // Progress and debug texts go straight to their widgets; loader messages are posted as errors.
    connect(&FLoadData, &TPSLoadData::Started, this, &TPageStorageForm::OnLoadStarted);
    connect(&FLoadData, &TPSLoadData::Finished, this, &TPageStorageForm::OnLoadFinished);
    connect(&FLoadData, &TPSLoadData::Progress, FProgress, &QProgressBar::setValue);
    connect(&FLoadData, &TPSLoadData::SearchText, FLblSearch, &QLabel::setText);
    connect(&FLoadData, &TPSLoadData::LoadText, FLblLoad, &QLabel::setText);
    connect(&FLoadData, &TPSLoadData::Message, this, [this](const QString &AText) { PostErrorMessage(AText); });

    // The date control gets the current moment and the time control takes its time from the
    // date-only value.
    const TDateTime now = NowDateTime();
    SetControls({now, PSView::DateOnly(now)});
    UpdateGroupCaptions();
    SyncProfileButtons();
}

TPageStorageForm::~TPageStorageForm() = default;

void TPageStorageForm::BuildTopBar(QWidget *ABar)
{
    auto *h = new QHBoxLayout(ABar);
    h->setContentsMargins(0, 0, 0, 0);
    FBtnMenu = BarButton(ABar, "BtnMenu", QStringLiteral("..."));
    FExportMenu = new QMenu(FBtnMenu);
    FExportMenu->addAction(tr("Kopírovat do schránky"), this, &TPageStorageForm::CopyToClipboard);
    FExportMenu->addAction(tr("Exportovat do souboru..."), this, &TPageStorageForm::ExportToFile);
    FExportMenu->addAction(tr("Tisk grafu..."), this, &TPageStorageForm::PrintChart);
    FExportMenu->addAction(tr("Sestava..."), this, &TPageStorageForm::OpenReport);
    FBtnMenu->setMenu(FExportMenu);
    FBtnMenu->setPopupMode(QToolButton::InstantPopup);
    FBtnFirst = BarButton(ABar, "BtnFirst", QStringLiteral("<<"), tr("Přejít na začátek"));
    FBtnPrev = BarButton(ABar, "BtnPrev", QStringLiteral("<"), tr("Předchozí"));
    FBtnNext = BarButton(ABar, "BtnNext", QStringLiteral(">"), tr("Další"));
    FBtnLast = BarButton(ABar, "BtnLast", QStringLiteral(">>"), tr("Přejít na konec"));
    connect(FBtnFirst, &QToolButton::clicked, this, &TPageStorageForm::GoFirst);
    connect(FBtnPrev, &QToolButton::clicked, this, [this] { Navigate(-1); });
    connect(FBtnNext, &QToolButton::clicked, this, [this] { Navigate(+1); });
    connect(FBtnLast, &QToolButton::clicked, this, &TPageStorageForm::GoLast);
    FDate = new QDateTimeEdit(ABar);
    FDate->setObjectName(QStringLiteral("EDate"));
    FDate->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    FDate->setCalendarPopup(true);
    FTime = new QTimeEdit(ABar);
    FTime->setObjectName(QStringLiteral("ETime"));
    FTime->setDisplayFormat(QStringLiteral("HH:mm"));
    FBtnGo = new QPushButton(kGo, ABar);
    FBtnGo->setObjectName(QStringLiteral("BtnGO"));
    FBtnGo->setToolTip(tr("Přejít na <datum, čas>  nebo znovu načíst"));
    // The same button stops a running load or starts a new one.
    connect(FBtnGo, &QPushButton::clicked, this, [this] {
        if (FLoadData.LoadDataInProgress())
            FLoadData.Stop();
        else
            Reload();
    });
    for (QWidget *w : {static_cast<QWidget *>(FBtnMenu), static_cast<QWidget *>(FBtnFirst),
                       static_cast<QWidget *>(FBtnPrev), static_cast<QWidget *>(FBtnNext),
                       static_cast<QWidget *>(FBtnLast), static_cast<QWidget *>(FDate),
                       static_cast<QWidget *>(FTime), static_cast<QWidget *>(FBtnGo)})
        h->addWidget(w);
    h->addSpacing(12);
    FProfileGroup = new QButtonGroup(this);
    QFont bold = font();
    bold.setBold(true);
    // Button ids 1 to 4 equal the file ids, so idClicked hands the profile number to SetFileID and
    // SyncProfileButtons finds a button by FFileID.
    for (int i = 0; i < 4; ++i) {
        auto *b = BarButton(ABar, "", QStringLiteral("P%1").arg(i + 1),
                            QCoreApplication::translate("TPageStorageForm", kProfileHints[i]));
        b->setObjectName(QStringLiteral("BtnP%1").arg(i + 1));
        b->setCheckable(true);
        b->setFont(bold);
        FProfileGroup->addButton(b, i + 1);
        FBtnProfile[i] = b;
        h->addWidget(b);
    }
    connect(FProfileGroup, &QButtonGroup::idClicked, this, [this](int AId) { SetFileID(uint32_t(AId)); });
    h->addSpacing(12);
    // This caption is only a start value; UpdateGroupCaptions at the end of the constructor
    // replaces it.
    FBtnGroup = BarButton(ABar, "BtnGroup", PSGroupCaption(psgVoltage, 2));
    FGroupMenu = new QMenu(FBtnGroup);
    auto *groupActions = new QActionGroup(FGroupMenu);
    // Actions are stored under their group value, and the QActionGroup keeps a single check mark.
    for (int g = 0; g < kPSGroupCount; ++g) {
        QAction *a = FGroupMenu->addAction(PSGroupCaption(static_cast<TPSGroup>(g), FFileID));
        a->setCheckable(true);
        a->setData(g);
        groupActions->addAction(a);
        FGroupActions[g] = a;
        connect(a, &QAction::triggered, this, [this, g] { SetPSGroup(static_cast<TPSGroup>(g)); });
    }
    FBtnGroup->setMenu(FGroupMenu);
    FBtnGroup->setPopupMode(QToolButton::InstantPopup);
    // The filter is parented to the button, so it is deleted with it.
    FBtnGroup->installEventFilter(new THoverMenuFilter(FBtnGroup));
    h->addWidget(FBtnGroup);
    h->addStretch();
}

QWidget *TPageStorageForm::BuildTableSheet()
{
    auto *sheet = new QWidget(this);
    auto *v = new QVBoxLayout(sheet);
    v->setContentsMargins(0, 0, 0, 0);
    FTableBar = new QWidget(sheet);
    auto *h = new QHBoxLayout(FTableBar);
    h->setContentsMargins(4, 2, 4, 2);
    FRbOverview = new QRadioButton(tr("Celkový přehled"), FTableBar);
    FRbOverview->setObjectName(QStringLiteral("RbOverview"));
    FRbGroup = new QRadioButton(FTableBar);
    FRbGroup->setObjectName(QStringLiteral("RbGroup"));
    FRbOverview->setChecked(true);
    h->addWidget(FRbOverview);
    h->addWidget(FRbGroup);
    h->addStretch();
    // The two radio buttons are exclusive, so the overview button's toggled fires on every switch
    // and triggers one redraw.
    connect(FRbOverview, &QRadioButton::toggled, this, [this](bool) { DrawData(); });
    v->addWidget(FTableBar);
    FTable = new TProfileTableView(sheet);
    FTable->setObjectName(QStringLiteral("GridData"));
    v->addWidget(FTable, 1);
    return sheet;
}

QWidget *TPageStorageForm::BuildInfoSheet()
{
    auto *sheet = new QWidget(this);
    auto *v = new QVBoxLayout(sheet);
    v->setContentsMargins(8, 8, 8, 32);
    auto *top = new QHBoxLayout;
    auto *form = new QFormLayout;
    auto field = [&](const char *AName, const QString &ACaption) {
        auto *e = new QLineEdit(sheet);
        e->setObjectName(QLatin1String(AName));
        e->setReadOnly(true);
        form->addRow(ACaption, e);
        return e;
    };
    FEStatus = field("EStorageStatus", tr("Stav úložiště"));
    FECapacity = field("EStorageSize", tr("Kapacita úložiště"));
    FEFree = field("EStorageFree", tr("Volné místo"));
    FECount = field("EFilesCount", tr("Počet profilů (souborů)"));
    top->addLayout(form);
    auto *del = new QGroupBox(sheet);
    auto *dh = new QHBoxLayout(del);
    // Checkbox i stands for profile i + 1 and becomes bit i of the mask in DeleteProfiles.
    for (int i = 0; i < 4; ++i) {
        FCbDelete[i] = new QCheckBox(QStringLiteral("P%1").arg(i + 1), del);
        FCbDelete[i]->setObjectName(QStringLiteral("CbDeleteP%1").arg(i + 1));
        dh->addWidget(FCbDelete[i]);
    }
    auto *btnDelete = new QPushButton(tr("Vymazat data..."), del);
    btnDelete->setObjectName(QStringLiteral("BtnDelete"));
    connect(btnDelete, &QPushButton::clicked, this, &TPageStorageForm::DeleteProfiles);
    dh->addWidget(btnDelete);
    top->addWidget(del, 0, Qt::AlignTop);
    top->addStretch();
    v->addLayout(top);
    auto *debug = new QLabel(QStringLiteral("Debug info:"), sheet);
    v->addWidget(debug);
    FLblSearch = new QLabel(sheet);
    FLblSearch->setObjectName(QStringLiteral("LblSearch"));
    FLblLoad = new QLabel(sheet);
    FLblLoad->setObjectName(QStringLiteral("LblLoad"));
    v->addWidget(FLblSearch);
    v->addWidget(FLblLoad);
    FInfoTable = new TProfileTableView(sheet);
    FInfoTable->setObjectName(QStringLiteral("GridInfo"));
    // The info table starts with captions only; ClearValues puts it back to this state.
    FInfoTable->SetTable(PSInfoTableCaptions());
    v->addWidget(FInfoTable, 1);
    return sheet;
}

int TPageStorageForm::Sheet() const
{
    return FSheets->currentIndex();
}

// An index with no button, outside 0 to 2, is ignored. The stack is set here as well, because
// setChecked does not emit idClicked.
void TPageStorageForm::SetSheet(int AIndex)
{
    if (QAbstractButton *b = FSheetButtons->button(AIndex)) {
        b->setChecked(true);
        FSheets->setCurrentIndex(AIndex);
    }
}

void TPageStorageForm::SetGroupMode(bool AGroupTable)
{
    (AGroupTable ? FRbGroup : FRbOverview)->setChecked(true);
}

// ---- State ----

uint32_t TPageStorageForm::DataCount() const
{
    // Per-profile storage info is indexed by FFileID - 1, so FFileID must stay in 1 to 4, as
    // SetFileID and LoadINI keep it.
    return zur_storage_info().files[FFileID - 1].rec_count;
}

uint32_t TPageStorageForm::DataIndexLast() const
{
    return zur_storage_info().files[FFileID - 1].last_index;
}

TDateTime TPageStorageForm::DataDTFirst() const
{
    return UnpackDateTime(zur_storage_info().files[FFileID - 1].dt_first);
}

TDateTime TPageStorageForm::DataDTLast() const
{
    return UnpackDateTime(zur_storage_info().files[FFileID - 1].dt_last);
}

TDateTime TPageStorageForm::ViewIntervalDTFrom() const
{
    return PSView::ViewFrom(FFileID, Controls());
}

TDateTime TPageStorageForm::ViewIntervalDTTo() const
{
    return PSView::ViewTo(FFileID, ViewIntervalDTFrom());
}

// Date is the date editor's full value; Time combines that date with the time editor's time.
TPSViewControls TPageStorageForm::Controls() const
{
    const QDateTime date = FDate->dateTime();
    return {DateTimeFromQt(date), DateTimeFromQt(QDateTime(date.date(), FTime->time()))};
}

void TPageStorageForm::SetControls(const TPSViewControls &AControls)
{
    FDate->setDateTime(DateTimeToQt(AControls.Date));
    FTime->setTime(TimeOfDateTime(AControls.Time));
}

// ---- Loading ----

bool TPageStorageForm::CanLoad() const
{
    const TDUR207Storage *storage = ZurStorage();
    // Loading is possible from an archive source, from opened storage in offline mode, or from a
    // connected meter.
    return ArchiveSource() || (OfflineMode() && storage && storage->Opened()) || ZurConnected();
}

// The environment's lambdas are evaluated at each use, so the mode follows the current connection
// state. The installed flag is set only when a client exists, so without a client the environment
// is set again on the next call.
void TPageStorageForm::InstallLoader()
{
    if (FLoaderInstalled)
        return;
    TPSLoadData::TEnvironment env;
    env.Mode = [this] {
        if (ArchiveSource())
            return plmArchive;
        if (OfflineMode())
            return plmOffline;
        return ZurConnected() ? plmOnline : plmNone;
    };
    env.Valid = [this](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText) {
        return ValidResponse(AID, AErrorCode, AErrorText);
    };
    env.Storage = ZurStorage();
    env.Archive = [this](uint16_t AFid, TDateTime AFrom, TDateTime ATo, std::vector<TDUR207_filerec_aggregated> &AAgg,
                         std::vector<TDUR207_filerec_mstream> &AStream, QString &AError) {
        TArchiveMeterSource *source = ArchiveSource();
        return source && source->Load(AFid, AFrom, ATo, AAgg, AStream, &AError);
    };
    FLoadData.SetEnvironment(env);
    if (TDUR207Client *client = ZurClient()) {
        FLoadData.AttachClient(*client, [this] { return ZurUnitID(); });
        FLoaderInstalled = true;
    }
}

// Ignored during a load. FLoadedFileID is set before loading so DrawData knows which profile the
// loader's lists belong to, and exceptions thrown by LoadInterval are shown as errors.
void TPageStorageForm::Reload()
{
    if (FLoadData.LoadDataInProgress())
        return;
    // The controls are normalised first so the remembered start and the loaded interval both come
    // from the adjusted values.
    SetControls(PSView::Normalise(FFileID, Controls()));
    const TDateTime from = ViewIntervalDTFrom();
    FViewFrom[FFileID - 1] = from;
    InstallLoader();
    FLoadData.SetFileID(FFileID);
    FLoadData.SetStorageInfo(zur_storage_info());
    FLoadedFileID = FFileID;
    try {
        FLoadData.LoadInterval(from, PSView::ViewTo(FFileID, from));
    } catch (const std::exception &e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

void TPageStorageForm::Navigate(int ADirection)
{
    if (FLoadData.LoadDataInProgress())
        return;
    // Steps the controls one view length forward or back for the current profile, then reloads.
    SetControls(PSView::Step(FFileID, Controls(), ADirection));
    Reload();
}

void TPageStorageForm::GoFirst()
{
    TPSViewControls c = Controls();
    // JumpTo may refuse, returning false, and then the view and controls stay unchanged.
    if (!FLoadData.LoadDataInProgress() && PSView::JumpTo(FFileID, DataDTFirst(), c)) {
        SetControls(c);
        Reload();
    }
}

void TPageStorageForm::GoLast()
{
    TPSViewControls c = Controls();
    if (!FLoadData.LoadDataInProgress() && PSView::JumpTo(FFileID, DataDTLast(), c)) {
        SetControls(c);
        Reload();
    }
}

void TPageStorageForm::OnLoadStarted()
{
    FBtnGo->setText(kStop);
    FProgress->setValue(0);
    FProgress->show();
    // Host refreshes are disabled during the load, and RefreshValues also adds refresh_disable
    // while it runs.
    SetRefreshDisabled(true);
    SetNavigationEnabled(false);
    SyncProfileButtons();
}

void TPageStorageForm::OnLoadFinished()
{
    FProgress->hide();
    FLblLoad->clear();
    FBtnGo->setText(kGo);
    SetRefreshDisabled(false);
    SetNavigationEnabled(true);
    // Drawing is queued so it runs after the handlers of the Finished signal have returned.
    QMetaObject::invokeMethod(this, [this] { DrawData(); }, Qt::QueuedConnection);
}

void TPageStorageForm::SetNavigationEnabled(bool AEnabled)
{
    // FBtnGo is left out so it stays usable as the stop button.
    for (QWidget *w : {static_cast<QWidget *>(FBtnMenu), static_cast<QWidget *>(FBtnFirst),
                       static_cast<QWidget *>(FBtnPrev), static_cast<QWidget *>(FBtnNext),
                       static_cast<QWidget *>(FBtnLast), static_cast<QWidget *>(FDate),
                       static_cast<QWidget *>(FTime), static_cast<QWidget *>(FBtnGroup)})
        w->setEnabled(AEnabled);
    for (QToolButton *b : FBtnProfile)
        b->setEnabled(AEnabled);
}

void TPageStorageForm::TryAutomaticLoad()
{
    // Runs only on the active page, once until FLoadFlag is reset, never during a load, and only
    // when the profile holds records.
    if (!PageIsActive() || FLoadFlag || FLoadData.LoadDataInProgress() || DataCount() == 0)
        return;
    FLoadFlag = true;
    const TDateTime from = FViewFrom[FFileID - 1];
    // A remembered start of zero or less falls back to the date of the last record, so the first
    // automatic view shows the newest data.
    const TDateTime dt = from > 0 ? from : DataDTLast();
    SetControls({dt, dt});
    Reload();
}

// ---- Profile and group ----

void TPageStorageForm::SetFileID(uint32_t AValue)
{
    // Values outside 1 to 4 are ignored. A storage error is shown but the switch continues, and a
    // remembered start for the new profile is restored to the controls.
    if (AValue < 1 || AValue > 4)
        return;
    FFileID = AValue;
    if (TDUR207Storage *storage = ZurStorage()) {
        try {
            storage->SetFileID(AValue);
        } catch (const std::exception &e) {
            ShowErrorMessage(QString::fromUtf8(e.what()));
        }
    }
    FLoadData.SetFileID(AValue);
    if (const TDateTime from = FViewFrom[AValue - 1]; from > 0)
        SetControls({from, from});
    UpdateGroupCaptions();
    SyncProfileButtons();
    // PrepareViews shows empty views for the new profile until a reload brings its records.
    PrepareViews();
    if (CanLoad())
        Reload();
}

void TPageStorageForm::SetPSGroup(TPSGroup AGroup)
{
    // Same group: only the captions and check mark are refreshed, with no redraw.
    if (AGroup == FPSGroup) {
        UpdateGroupCaptions(); // keeps the menu's check mark where the user clicked
        return;
    }
    FPSGroup = AGroup;
    UpdateGroupCaptions();
    DrawData();
}

void TPageStorageForm::SyncProfileButtons()
{
    if (QAbstractButton *b = FProfileGroup->button(int(FFileID)))
        b->setChecked(true);
}

void TPageStorageForm::UpdateGroupCaptions()
{
    // Only the PQS caption depends on the profile; the other action texts were set at
    // construction.
    FGroupActions[psgPowerPQS]->setText(PSGroupCaption(psgPowerPQS, FFileID));
    FGroupActions[FPSGroup]->setChecked(true);
    const QString caption = PSGroupCaption(FPSGroup, FFileID);
    FBtnGroup->setText(caption);
    FRbGroup->setText(caption);
}

TPSChartInput TPageStorageForm::ChartInput() const
{
    TPSChartInput in;
    in.FileID = FFileID;
    in.Group = FPSGroup;
    // Loaded bounds are used only when the loader holds this profile's data and has an end time;
    // otherwise the interval comes from the controls.
    const bool loaded = FLoadedFileID == FFileID && FLoadData.DTTo() > 0;
    in.ViewFrom = loaded ? FLoadData.DTFrom() : ViewIntervalDTFrom();
    in.ViewTo = loaded ? FLoadData.DTTo() : ViewIntervalDTTo();
    in.Description = ZurDescription();
    in.ConfigUser = zur_config_user();
    in.ConfigFactory = zur_config_factory();
    return in;
}

// Draws empty chart and table for the current interval, without gap bands; the table bar is hidden
// for profile 1.
void TPageStorageForm::PrepareViews()
{
    const TPSChartInput in = ChartInput();
    FChart->SetData(PSPrepareChart(in), FFileID, FPSGroup);
    FChart->SetGapBands({});
    FTable->SetTable(PSPageTable(FFileID, FPSGroup, FRbGroup->isChecked(), in.ViewFrom, in.ViewTo, {}, {}));
    FTableBar->setVisible(FFileID != 1);
}

void TPageStorageForm::DrawData()
{
    // FLoadedFileID differs after a profile switch or a report has used the loader.
    if (FLoadedFileID != FFileID) {
        PrepareViews(); // the lists hold another profile's records
        return;
    }
    const TPSChartInput in = ChartInput();
    FChart->SetData(PSBuildChart(in, FLoadData.DataAgg(), FLoadData.DataStr()), FFileID, FPSGroup);
    std::vector<TProfileChart::TGapBand> bands;
    // Gap bands exist only for an archive source; otherwise the empty list clears them.
    if (const TArchiveMeterSource *source = ArchiveSource())
        for (const TArchiveGapSpan &g : source->GapsWithin(uint16_t(FFileID), in.ViewFrom, in.ViewTo))
            bands.push_back({g.From, g.To});
    FChart->SetGapBands(bands);
    FTable->SetTable(PSPageTable(FFileID, FPSGroup, FRbGroup->isChecked(), in.ViewFrom, in.ViewTo,
                                 FLoadData.DataAgg(), FLoadData.DataStr()));
    FTableBar->setVisible(FFileID != 1);
}

// A drill-down target of 0 means there is no finer profile. Otherwise the clicked time becomes the
// target's remembered start and SetFileID reloads when loading is possible.
void TPageStorageForm::OnPointClicked(int, TDateTime ATime)
{
    const uint32_t target = PSView::DrillDownTarget(FFileID);
    if (target == 0 || FLoadData.LoadDataInProgress())
        return;
    FViewFrom[target - 1] = ATime;
    SetFileID(target);
}

void TPageStorageForm::OnColorRequested(int ASeries)
{
    const auto series = static_cast<TPSSeries>(ASeries);
    QColor c = FChart->SeriesColor(series);
    // The colour changes only when the dialog is accepted.
    if (Dialogs().PickColor(this, c))
        FChart->SetSeriesColor(series, c);
}

void TPageStorageForm::SwitchToStoragePageAndLoadData(TPSGroup AGroup, TDateTime ADT)
{
    // Does nothing when the page is already active.
    if (PageIsActive())
        return;
    if (AGroup != FPSGroup)
        SetPSGroup(AGroup);
    // The event time becomes the start remembered for profile 2, which SetFileID(2) applies to the
    // controls.
    FViewFrom[1] = ADT;
    ShowPage();
    if (FLoadData.LoadDataInProgress())
        return;
    // If P2 is already shown on the same day, the profile is not switched again and nothing is
    // reloaded.
    const bool sameDay = FFileID == 2 && FDate->date() == DateOfDateTime(ADT);
    if (!sameDay)
        SetFileID(2);
}

// ---- Meter and host ----

void TPageStorageForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    // During a load, refresh_disable is added so the host does not poll the meter; otherwise the
    // active page asks for storage info.
    if (FLoadData.LoadDataInProgress())
        ARefreshData.Include(refresh_disable);
    else if (PageIsActive())
        ARefreshData.Include(refresh_storage_info);
}

void TPageStorageForm::ClearValues()
{
    TPageZurForm::ClearValues();
    if (FLoadData.LoadDataInProgress())
        FLoadData.Stop();
    FLoadData.ClearData();
    for (QLineEdit *e : {FEStatus, FECapacity, FEFree, FECount})
        e->clear();
    FInfoTable->SetTable(PSInfoTableCaptions());
    FLblSearch->clear();
    FLblLoad->clear();
    // Cleared so the next storage info can start an automatic load again.
    FLoadFlag = false;
    PrepareViews();
}

void TPageStorageForm::FillStorageInfo(const TDUR207_storage_info &AInfo)
{
    const TPSStorageSheet s = PSStorageSheet(AInfo);
    FEStatus->setText(s.Status);
    FECapacity->setText(s.Capacity);
    FEFree->setText(s.Free);
    FECount->setText(s.FileCount);
    FInfoTable->SetTable(s.Table);
}

void TPageStorageForm::on_zur_read_storage_info(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                const TDUR207_storage_info &Adata)
{
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    FillStorageInfo(Adata);
    // The loader keeps the storage info it started with while a load runs.
    if (!FLoadData.LoadDataInProgress())
        FLoadData.SetStorageInfo(Adata);
    TryAutomaticLoad();
}

void TPageStorageForm::onPageEnter()
{
    TPageZurForm::onPageEnter();
    InstallLoader();
    // Column width is 1.25 times the text width of the profile 4 caption, applied to the first
    // five columns.
    const int width = int(1.25 * FInfoTable->fontMetrics().horizontalAdvance(DUR207ProfileCaption(4)));
    FInfoTable->horizontalHeader()->setDefaultSectionSize(width);
    for (int c = 0; c < 5; ++c)
        FInfoTable->setColumnWidth(c, width);
    FChart->SetChartColors(palette().color(QPalette::Base), palette().color(QPalette::Text));
    FChart->UnZoom();
    SyncProfileButtons();
    TryAutomaticLoad();
}

void TPageStorageForm::LoadINI(TIniFileLocaleSafe &AIni)
{
    for (int s = 0; s < pssEvents; ++s) {
        const auto series = static_cast<TPSSeries>(s);
        // Colours are stored as BGR integers, with the current colour as the default.
        const int value = AIni.ReadInteger(kSection, PSColorKey(series), ColorToBGR(FChart->SeriesColor(series)));
        FChart->SetSeriesColor(series, ColorFromBGR(value));
    }
    bool ok = false;
    const TPSGroup group = PSGroupFromInt(AIni.ReadInteger(kSection, QStringLiteral("MsrGroup"), 0), &ok);
    // An unreadable group falls back to voltage. The group is set before SetFileID so a resulting
    // reload draws with it; FileID defaults to 2 and is clamped to 1 to 4.
    SetPSGroup(ok ? group : psgVoltage);
    SetFileID(uint32_t(std::clamp(AIni.ReadInteger(kSection, QStringLiteral("FileID"), 2), 1, 4)));
}

void TPageStorageForm::SaveINI(TIniFileLocaleSafe &AIni)
{
    AIni.WriteInteger(kSection, QStringLiteral("MsrGroup"), FPSGroup);
    AIni.WriteInteger(kSection, QStringLiteral("FileID"), int(FFileID));
    for (int s = 0; s < pssEvents; ++s) {
        const auto series = static_cast<TPSSeries>(s);
        AIni.WriteInteger(kSection, PSColorKey(series), ColorToBGR(FChart->SeriesColor(series)));
    }
}

// ---- Export, print, delete ----

void TPageStorageForm::CopyToClipboard()
{
    // The chart sheet is copied as an image; the table sheets are copied as tab-separated text.
    if (Sheet() == 0) {
        QApplication::clipboard()->setImage(FChart->Picture());
        return;
    }
    QApplication::clipboard()->setText((Sheet() == 1 ? FTable : FInfoTable)->TableText(u'\t'));
}

void TPageStorageForm::ExportToFile()
{
    if (Sheet() == 0) {
        ExportChartPicture(this, Dialogs(), [this] { return FChart->Picture(); });
        return;
    }
    TFileDialogRequest r;
    r.Title = tr("Exportovat tabulku do souboru");
    r.Filter = tr("Soubor CSV (*.csv)");
    r.DefaultSuffix = QStringLiteral("csv");
    r.PromptOverwrite = true;
    const QString file = Dialogs().SaveFileName(this, r);
    if (file.isEmpty())
        return;
    const TProfileTableView *view = Sheet() == 1 ? FTable : FInfoTable;
    // The CSV is built from the table and its selection; a failed open or a short write shows the
    // file's error.
    const QByteArray bytes = PSTableCsv(view->Table(), view->Selection());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ShowErrorMessage(f.errorString());
}

void TPageStorageForm::PrintChart()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *APrinter) {
        QPainter p(APrinter);
        const QRect page = p.viewport();
        QSize size = FChart->size();
        // The chart is scaled to the page keeping its aspect ratio and drawn from the page's
        // top-left corner.
        size.scale(page.size(), Qt::KeepAspectRatio);
        FChart->Render(p, QRect(page.topLeft(), size));
    });
    preview.exec();
    // Repaints the chart on screen after rendering it into the printer.
    FChart->update();
}

void TPageStorageForm::OpenReport()
{
    // Online the report reads P2 through this page's loader: the view is
    // reloaded afterwards, and what the report loads is not drawn as it.
    const bool online = !FReportFeedFactory && !OfflineMode() && ZurConnected();
    if (online) {
        InstallLoader();
        FLoadedFileID = 0;
    }
    OpenDataPageReport(*this);
    // The view is reloaded only if the meter is still connected after the report closes.
    if (online && ZurConnected())
        Reload();
}

void TPageStorageForm::DeleteProfiles()
{
    // Example: P1 and P3 checked give mask 1 | 4 = 5; with nothing checked the method returns
    // without asking.
    uint16_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (FCbDelete[i]->isChecked())
            mask |= uint16_t(1u << i);
    if (mask == 0)
        return;
    if (!AskOkCancel(tr("Opravdu chcete z elektroměru vymazat uložená data?")) ||
        !CheckFunctionAvailable(true))
        return;
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    // The two trailing uint16_t values of the reply are not used; the status line is set only for
    // a valid reply.
    client->zur_clear_files(ZurUnitID(), mask,
                            [this](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, uint16_t, uint16_t) {
                                if (ValidResponse(AID, AErrorCode, AErrorText)) {
                                    const QString deleted = tr("Data označených profilů byla vymazána!");
                                    SetStatusText(deleted);
                                    PostInfoMessage(deleted);
                                } else {
                                    PostErrorMessage(AErrorText);
                                }
                            });
}

void TPageStorageForm::resizeEvent(QResizeEvent *AEvent)
{
    TPageZurForm::resizeEvent(AEvent);
}
