/*
 * Shows live per-phase measurements in three parts: a table along the top, a phasor chart and a
 * bar chart in a left panel, and a time chart in the rest of the page. RefreshValues asks for the
 * user configuration until it has loaded, and asks for status on every refresh. Each valid status
 * goes to FLive.OnStatus, which may ask to read a measurement file record. Each record answer goes
 * to FLive.OnAnswer, which returns the next step, chart events and any log error. Stored records
 * restart a 250 ms timer that drives UpdateChart. The chosen measure group sets the charts'
 * titles, series and limits through InitChart, which runs again on the next UpdateChart whenever
 * chart_initialized is cleared. RelayoutPage places every widget by hand from the page size.
 */
#include "pages/FormPageVAW.h"

#include "app/FormColor.h"
#include "app/FormDialogs.h"
#include "base/IniFileLS.h"
#include "meter/DUR207Client.h"
#include "pages/VAWSeries.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// Texts of the page.
const char *const kHint = QT_TRANSLATE_NOOP("TPageVAWForm", "Poklepem zobrazíte v grafu...");
// The headers are narrow columns: their own translations, apart from the
// menu's words.
struct TTableHeaderText
{
    // Passed to tr() as the source text.
    const char *Source;
    // Passed to tr() as the disambiguation, so a header gets a translation separate from the menu
    // entry with the same source text.
    const char *Comment;
};
// One entry per table column, in the same order as kHeaderTags.
const TTableHeaderText kHeaderTexts[10] = {
    QT_TRANSLATE_NOOP3("TPageVAWForm", "Napětí", "table header"),
    QT_TRANSLATE_NOOP3("TPageVAWForm", "Proud", "table header"),
    QT_TRANSLATE_NOOP3("TPageVAWForm", "Č. Výkon", "table header"),
    QT_TRANSLATE_NOOP3("TPageVAWForm", "J. Výkon", "table header"),
    QT_TRANSLATE_NOOP3("TPageVAWForm", "Z. Výkon", "table header"),
    QT_TRANSLATE_NOOP3("TPageVAWForm", "Účiník", "table header"),
    QT_TRANSLATE_NOOP3("TPageVAWForm", "THD/U", "table header"),
    QT_TRANSLATE_NOOP3("TPageVAWForm", "THD/I", "table header"),
    QT_TRANSLATE_NOOP3("TPageVAWForm", "U/I", "table header"),
    QT_TRANSLATE_NOOP3("TPageVAWForm", "U/U1", "table header"),
};
// The measure group tag of each table column. Tag 6 is the total power group, which has no column
// of its own and is reached only through the P, Q and S cells of the last row.
const int kHeaderTags[10] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
// The captions of the four table rows.
const char *const kRowTexts[4] = {"L1", "L2", "L3", "Σ"};
// Indexed by tag minus 1, so the menu loop needs kMeasureGroupCount to be at most 12.
const char *const kMenuGroupTexts[11] = {
    QT_TRANSLATE_NOOP("TPageVAWForm", "Napětí"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "Proud"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "Činný Výkon"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "Jalový Výkon"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "Zdánlivý Výkon"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "Celkový výkon"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "Účiník"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "THD - Napětí"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "THD - Proud"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "Úhel U/I"),
    QT_TRANSLATE_NOOP("TPageVAWForm", "Úhel U/U1"),
};
const char *const kLogDialogTitle = QT_TRANSLATE_NOOP("TPageVAWForm", "Ukládat naměřené hodnoty do souboru");
const char *const kIniSection = "TPageVAWForm";
// The widest text a value cell must hold. FitTableFont measures it to choose the point size.
const char *const kTableSample = "999 kVArh";

constexpr int kChartTimerMs = 250;

// Value labels of the table, row by row; rows L1..L3 take their digit.
const char *const kValueNames[4][10] = {
    {"LV_U1", "LV_I1", "LV_P1", "LV_Q1", "LV_S1", "LV_PF1", "LV_THDU1", "LV_THDI1", "LV_A1", "LV_AU1"},
    {"LV_U2", "LV_I2", "LV_P2", "LV_Q2", "LV_S2", "LV_PF2", "LV_THDU2", "LV_THDI2", "LV_A2", "LV_AU2"},
    {"LV_U3", "LV_I3", "LV_P3", "LV_Q3", "LV_S3", "LV_PF3", "LV_THDU3", "LV_THDI3", "LV_A3", "LV_AU3"},
    {"LV_Freq", "LV_IN", "LV_PT", "LV_QT", "LV_ST", "LV_PFT", "LV_THDUT", "LV_THDI4", "LV_AT", "LV_Temp"},
};
// Tags of the last row. A tag of 0 makes the cell not clickable; tag 6 selects the total power
// group.
const int kTotalRowTags[10] = {0, 2, 6, 6, 6, 7, 8, 9, 10, 0};

} // namespace

// Creates the widgets and menu, connects the chart signals, and chooses the voltage group. Widgets
// are parented to the page or its panels, so Qt deletes them.
TPageVAWForm::TPageVAWForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent),
      GridPanel1(new QWidget(this)),
      BtnMenu(new QToolButton(GridPanel1)),
      PanelLeftChart(new QWidget(this)),
      ChartPolar(new TVAWPhasorChart(PanelLeftChart)),
      ChartBar(new TVAWBarChart(PanelLeftChart)),
      ChartLine(new TVAWTimeChart(FChart, this)),
      UpdateChartTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("PageVAWForm"));
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    PanelLeftChart->setObjectName(QStringLiteral("PanelLeftChart"));
    UpdateChartTimer->setObjectName(QStringLiteral("UpdateChartTimer"));
    // The timer is not single-shot. Once started, it calls UpdateChart every 250 ms.
    UpdateChartTimer->setInterval(kChartTimerMs);
    connect(UpdateChartTimer, &QTimer::timeout, this, &TPageVAWForm::UpdateChart);

    BuildTable();
    BuildMenu();

    connect(ChartLine, &TVAWTimeChart::PrevPageClicked, this, &TPageVAWForm::PageBack);
    connect(ChartLine, &TVAWTimeChart::NextPageClicked, this, &TPageVAWForm::PageForward);
    connect(ChartLine, &TVAWTimeChart::SeriesColorRequested, this, &TPageVAWForm::OnSeriesColorRequested);
    // The bar chart's limit lines follow whether the time chart's min and max series are switched
    // on.
    connect(ChartLine, &TVAWTimeChart::SeriesToggled, this, [this](int ASeries, bool) {
        ChartBar->SetLimitLinesVisible(ChartLine->Series(TVAWTimeChart::tsMin).Active,
                                       ChartLine->Series(TVAWTimeChart::tsMax).Active);
        Q_UNUSED(ASeries);
    });
    connect(ChartLine, &TVAWTimeChart::MenuRequested, this, &TPageVAWForm::ShowMenuAt);
    connect(ChartBar, &TVAWBarChart::PartColorRequested, this, &TPageVAWForm::OnBarColorRequested);
    connect(ChartBar, &TVAWBarChart::MenuRequested, this, &TPageVAWForm::ShowMenuAt);
    connect(ChartPolar, &TVAWPhasorChart::MenuRequested, this, &TPageVAWForm::ShowMenuAt);

    // Creation: the group, the Total line off; the base class clears the
    // values once the page is docked.
    ChartLine->Series(TVAWTimeChart::tsTotal).Active = false;
    FLive.ClearValues();
    // Runs last because it checks the menu action that BuildMenu stored and draws the charts,
    // which must already exist.
    SetMeasureGroup(mgVoltage);
}

TPageVAWForm::~TPageVAWForm() = default;

// Looks only at direct children of the table panel and returns null when no label has the name.
// ShowMeasure tolerates a null label.
QLabel *TPageVAWForm::Label(const char *AName) const
{
    return GridPanel1->findChild<QLabel *>(QString::fromLatin1(AName), Qt::FindDirectChildrenOnly);
}

// Creates the table labels in a fixed order: 10 headers, then 4 rows each made of a caption and 10
// values, 54 labels in all. RelayoutPage places FTableLabels by this order. Column 0 of the header
// row belongs to BtnMenu.
void TPageVAWForm::BuildTable()
{
    BtnMenu->setObjectName(QStringLiteral("BtnMenu"));
    BtnMenu->setText(QStringLiteral("..."));
    BtnMenu->setFocusPolicy(Qt::NoFocus);
    connect(BtnMenu, &QToolButton::clicked, this,
            [this] { ShowMenuAt(BtnMenu->mapToGlobal(QPoint(0, BtnMenu->height()))); });

    auto makeLabel = [this](const QString &AName, const QString &AText, int ATag, Qt::Alignment AAlign) {
        auto *l = new QLabel(AText, GridPanel1);
        l->setObjectName(AName);
        l->setProperty("Tag", ATag);
        l->setAlignment(AAlign);
        // Only labels with a positive tag get the event filter, so only these switch the measure
        // group when clicked.
        if (ATag > 0) {
            l->setToolTip(tr(kHint));
            l->installEventFilter(this);
            l->setCursor(Qt::PointingHandCursor);
        }
        FTableLabels.push_back(l);
        return l;
    };
    for (int c = 0; c < 10; ++c)
        makeLabel(QStringLiteral("LH_%1").arg(kHeaderTags[c]), tr(kHeaderTexts[c].Source, kHeaderTexts[c].Comment),
                  kHeaderTags[c], Qt::AlignCenter);
    for (int r = 0; r < 4; ++r) {
        makeLabel(QStringLiteral("LR_%1").arg(r + 1), QString::fromUtf8(kRowTexts[r]), 0, Qt::AlignCenter);
        for (int c = 0; c < 10; ++c) {
            const int tag = r < 3 ? kHeaderTags[c] : kTotalRowTags[c];
            QLabel *l = makeLabel(QString::fromLatin1(kValueNames[r][c]), QString(), tag,
                                  Qt::AlignRight | Qt::AlignVCenter);
            // The bold cells are voltage and current in the three phase rows, and total P, Q, S
            // and power factor in the last row.
            const bool bold = (r < 3 && c < 2) || (r == 3 && c >= 2 && c <= 5);
            if (bold) {
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
            }
            FValueLabels.push_back(l);
        }
    }
}

// Builds the page menu. Its parts are the group choices (exclusive, kept in FGroupItems by tag),
// three view toggles that start checked to match the visible panels, copy and print, and the
// recording start and stop items.
void TPageVAWForm::BuildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    FGroupActions = new QActionGroup(this);
    FGroupActions->setExclusive(true);
    for (int tag = 1; tag < kMeasureGroupCount; ++tag) {
        QAction *a = PopupMenu1->addAction(tr(kMenuGroupTexts[tag - 1]));
        a->setObjectName(QStringLiteral("MenuGroup%1").arg(tag));
        a->setCheckable(true);
        a->setData(tag);
        FGroupActions->addAction(a);
        FGroupItems[tag] = a;
        connect(a, &QAction::triggered, this, [this, tag] { SetMeasureGroup(tag); });
    }
    PopupMenu1->addSeparator();
    auto viewItem = [this](const char *AName, const QString &AText) {
        QAction *a = PopupMenu1->addAction(AText);
        a->setObjectName(QString::fromLatin1(AName));
        a->setCheckable(true);
        a->setChecked(true);
        return a;
    };
    MenuShowPanel = viewItem("MenuShowPanel", tr("Zobrazit horní panel"));
    MenuShowBar = viewItem("MenuShowBar", tr("Zobrazit levý panel"));
    MenuShowChartPolar = viewItem("MenuShowChartPolar", tr("Zobrazit fázory"));
    connect(MenuShowPanel, &QAction::toggled, this, [this](bool AOn) {
        GridPanel1->setVisible(AOn);
        RelayoutPage();
    });
    connect(MenuShowBar, &QAction::toggled, this, [this](bool AOn) {
        PanelLeftChart->setVisible(AOn);
        RelayoutPage();
    });
    // The phasor chart lives inside the left panel, so turning it on also checks the left-panel
    // item. That item's own handler then shows the panel before this handler lays the page out
    // again.
    connect(MenuShowChartPolar, &QAction::toggled, this, [this](bool AOn) {
        ChartPolar->setVisible(AOn);
        if (AOn && !MenuShowBar->isChecked())
            MenuShowBar->setChecked(true); // shows the left panel and lays out
        RelayoutPage();
    });
    PopupMenu1->addSeparator();
    QAction *copy = PopupMenu1->addAction(tr("Kopírovat do schránky"));
    copy->setObjectName(QStringLiteral("MenuCopy"));
    connect(copy, &QAction::triggered, this, &TPageVAWForm::CopyToClipboard);
    QAction *print = PopupMenu1->addAction(tr("Tisk..."));
    print->setObjectName(QStringLiteral("MenuPrint"));
    connect(print, &QAction::triggered, this, &TPageVAWForm::PrintPreview);
    PopupMenu1->addSeparator();
    MenuLogStart = PopupMenu1->addAction(tr("Ukládat hodnoty do souboru..."));
    MenuLogStart->setObjectName(QStringLiteral("MenuLogStart"));
    connect(MenuLogStart, &QAction::triggered, this, &TPageVAWForm::OnStartLogClicked);
    MenuLogStop = PopupMenu1->addAction(tr("Ukončit ukládání"));
    MenuLogStop->setObjectName(QStringLiteral("MenuLogStop"));
    connect(MenuLogStop, &QAction::triggered, this, &TPageVAWForm::StopLog);
    // Sets the stop item's enabled state from the log state before the menu is first shown.
    UpdateLogMenu();
}

void TPageVAWForm::ShowMenuAt(const QPoint &AGlobalPos)
{
    // A recording can end on an error, so the stop item is refreshed before each popup.
    UpdateLogMenu();
    PopupMenu1->popup(AGlobalPos);
}

// A left press or double click on a tagged label selects that label's group and consumes the
// event. Other buttons, untagged labels and other objects go to the base class. Any object without
// a "Tag" property reads as 0.
bool TPageVAWForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonDblClick) {
        const auto *me = static_cast<QMouseEvent *>(AEvent);
        const int tag = AWatched->property("Tag").toInt();
        if (me->button() == Qt::LeftButton && tag > 0) {
            // A double click also delivers a press first, so the second event finds the group
            // already set and changes nothing.
            if (tag != FMeasureGroup)
                SetMeasureGroup(tag);
            return true;
        }
    }
    return TPageZurForm::eventFilter(AWatched, AEvent);
}

// ---- Page framework ----

void TPageVAWForm::ClearValues()
{
    TPageZurForm::ClearValues();
    FLive.ClearValues(); // a running recording continues
    FExclamationMark = false;
    for (QLabel *l : FValueLabels) {
        l->clear();
        SetLabelAlarm(l, false);
    }
    FChart.Clear();
    ChartBar->SetValues({0, 0, 0});
    ChartPolar->Clear();
    FUserPreviewClicked = false;
    // Makes the next refresh ask for the user configuration again.
    config_loaded = false;
    ChartLine->SetPage(1);
    // Titles, units and limit lines follow the cleared configuration at
    // once, not the meter that has gone.
    chart_initialized = false;
    UpdateChart(); // one page: "<<" and ">>" hidden
}

// On each entry the user configuration is read again, the chart colours follow the current
// palette, the zoom is reset, and the record handler is bound if it is still missing.
void TPageVAWForm::onPageEnter()
{
    TPageZurForm::onPageEnter();
    config_loaded = false;
    FChartColorBlack = palette().color(QPalette::WindowText);
    ApplyChartColors();
    ChartLine->UnZoom();
    InstallMFileHandler();
}

void TPageVAWForm::onPageExit() { TPageZurForm::onPageExit(); }

void TPageVAWForm::changeEvent(QEvent *AEvent)
{
    TPageZurForm::changeEvent(AEvent);
    // A new visual style while the page is shown recolours the charts at once.
    if (AEvent->type() == QEvent::PaletteChange || AEvent->type() == QEvent::StyleChange) {
        FChartColorBlack = palette().color(QPalette::WindowText);
        ApplyChartColors();
    }
}

void TPageVAWForm::ApplyChartColors()
{
    // The page's button colour becomes the background of all three charts, and FChartColorBlack
    // becomes their text colour.
    const QColor back = palette().color(QPalette::Button);
    ChartLine->SetTextColor(FChartColorBlack);
    ChartBar->SetTextColor(FChartColorBlack);
    ChartPolar->SetTextColor(FChartColorBlack);
    ChartLine->SetBackground(back);
    ChartBar->SetBackground(back);
    ChartPolar->SetBackground(back);
}

void TPageVAWForm::InstallMFileHandler()
{
    // Without a client there is nothing to bind to. RefreshValues tries again later.
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    // Bound once; the slot stays ours while page and client live.
    if (FMFileBinding.Bound() || client->on_zur_read_filerec_mfile)
        return;
    FMFileBinding = client->Bind(client->on_zur_read_filerec_mfile,
                                 [this](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                        const TDUR207_measurement_values &Adata) {
                                     on_zur_read_filerec_mfile(AID, AErrorCode, AErrorText, Adata);
                                 });
}

void TPageVAWForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    TPageZurForm::RefreshValues(ARefreshData);
    // The client can appear after the page was entered, so binding is retried on each refresh
    // while the slot stays empty.
    if (TDUR207Client *client = ZurClient(); client && !client->on_zur_read_filerec_mfile)
        InstallMFileHandler();
    if (!config_loaded)
        ARefreshData.Include(refresh_config_user);
    ARefreshData.Include(refresh_status);
}

void TPageVAWForm::on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                              const TDUR207_config_factory &Adata, bool ACompatibleVersion)
{
    TPageZurForm::on_zur_read_config_factory(AID, AErrorCode, AErrorText, Adata, ACompatibleVersion);
    // The scale depends on the nominal values too: a factory configuration
    // that arrives after the user configuration must not leave it stale.
    if (!config_loaded || !ValidResponse(AID, AErrorCode, AErrorText))
        return;
    chart_initialized = false;
    FLive.Scale.UpdateScales(zur_config_user(), Adata);
}

void TPageVAWForm::on_zur_read_config_user(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                           const TDUR207_config_user &Adata)
{
    TPageZurForm::on_zur_read_config_user(AID, AErrorCode, AErrorText, Adata);
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    // From here on, RefreshValues stops asking for the user configuration. The next UpdateChart
    // rebuilds the titles and limits from the new scales.
    config_loaded = true;
    chart_initialized = false;
    FLive.Scale.UpdateScales(Adata, zur_config_factory());
}

void TPageVAWForm::on_zur_read_status(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                      const TDUR207_status &Adata)
{
    TPageZurForm::on_zur_read_status(AID, AErrorCode, AErrorText, Adata);
    // Records are not read while polling is off or while the meter reports no stored records.
    if (!ValidResponse(AID, AErrorCode, AErrorText) || RefreshDisabled() || Adata.mfile_rec_count == 0)
        return;
    // FLive compares the status with its own state and decides whether a record must be read.
    const auto step = FLive.OnStatus(Adata, NowDateTime());
    if (step.Next == TMFileReader::nsRead)
        ReadMFileRecord(step.RecNo);
}

void TPageVAWForm::ReadMFileRecord(int ARecNo)
{
    if (TDUR207Client *client = ZurClient())
        client->zur_read_filerec_mfile(ZurUnitID(), static_cast<uint16_t>(ARecNo));
}

// Handles an answer to a record read. Invalid answers go to FLive too, so the reader can react to
// them. The returned step either reads another record, which continues the chain started in
// on_zur_read_status, or shows the values in the table.
void TPageVAWForm::on_zur_read_filerec_mfile(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                             const TDUR207_measurement_values &Adata)
{
    const bool valid = ValidResponse(AID, AErrorCode, AErrorText);
    const auto r = FLive.OnAnswer(valid, AErrorCode, Adata, zur_status(), NowDateTime());
    // Each answer that stores records restarts the timer, so the next chart update comes a full
    // interval after the newest record.
    if (r.StoredCount > 0) {
        UpdateChartTimer->stop();
        UpdateChartTimer->start();
    }
    for (const auto &e : r.Events)
        FChart.AddEvent(e.dt, e.Text);
    // A log error means the recording has stopped, so it is reported in the status line and the
    // stop item is refreshed.
    if (!r.LogError.isEmpty()) {
        SetStatusText(r.LogError);
        UpdateLogMenu();
    }
    if (r.Step.Next == TMFileReader::nsRead)
        ReadMFileRecord(r.Step.RecNo);
    else if (r.Step.Next == TMFileReader::nsShow)
        ShowValues();
}

// ---- Table ----

void TPageVAWForm::SetLabelAlarm(QLabel *ALabel, bool AAlarm)
{
    if (ALabel->property("Alarm").toBool() == AAlarm)
        return;
    ALabel->setProperty("Alarm", AAlarm);
    // Red stops following the visual style; no alarm follows it again.
    ALabel->setStyleSheet(AAlarm ? QStringLiteral("color: #ff0000;") : QString());
}

// Formats the value with the scale of AIndex and checks it against the limits of group ALimitType.
// Any value out of limits sets FExclamationMark, which ShowValues then uses for the page alert.
void TPageVAWForm::ShowMeasure(QLabel *ALabel, int AIndex, int ALimitType, double AValue)
{
    if (!ALabel)
        return;
    ALabel->setText(FLive.Scale.FormatMeasure(AIndex, false, AValue));
    const bool out = FLive.Scale.IsOutOfLimits(AIndex, ALimitType, AValue, zur_config_user(), zur_config_factory());
    SetLabelAlarm(ALabel, out);
    if (out)
        FExclamationMark = true;
}

// Fills the table from the latest stored values. Each row pairs a label name with a scale index, a
// limit group and a value. Frequency and temperature use mgNone as their limit group.
void TPageVAWForm::ShowValues()
{
    FExclamationMark = false;
    const TDUR207_measurement_values &m = FLive.FMsrValues;
    struct TRow
    {
        const char *Name;
        int Index;
        int Type;
        float Value;
    };
    const TRow rows[] = {
        {"LV_U1", miVoltage, mgVoltage, m.UrmsA},
        {"LV_U2", miVoltage, mgVoltage, m.UrmsB},
        {"LV_U3", miVoltage, mgVoltage, m.UrmsC},
        {"LV_I1", miCurrent, mgCurrent, m.IrmsA},
        {"LV_I2", miCurrent, mgCurrent, m.IrmsB},
        {"LV_I3", miCurrent, mgCurrent, m.IrmsC},
        {"LV_IN", miCurrent, mgCurrent, m.IrmsN},
        {"LV_P1", miPowerActive, mgPowerActive, m.PmeanA},
        {"LV_P2", miPowerActive, mgPowerActive, m.PmeanB},
        {"LV_P3", miPowerActive, mgPowerActive, m.PmeanC},
        {"LV_Q1", miPowerReactive, mgPowerReactive, m.QmeanA},
        {"LV_Q2", miPowerReactive, mgPowerReactive, m.QmeanB},
        {"LV_Q3", miPowerReactive, mgPowerReactive, m.QmeanC},
        {"LV_S1", miPowerApparent, mgPowerApparent, m.SmeanA},
        {"LV_S2", miPowerApparent, mgPowerApparent, m.SmeanB},
        {"LV_S3", miPowerApparent, mgPowerApparent, m.SmeanC},
        {"LV_PT", miPowerActive, mgPowerPQSTotal, m.PmeanT},
        {"LV_QT", miPowerReactive, mgPowerPQSTotal, m.QmeanT},
        {"LV_ST", miPowerApparent, mgPowerPQSTotal, m.SAmeanT},
        {"LV_PF1", miPowerFactor, mgPowerFactor, m.PFmeanA},
        {"LV_PF2", miPowerFactor, mgPowerFactor, m.PFmeanB},
        {"LV_PF3", miPowerFactor, mgPowerFactor, m.PFmeanC},
        {"LV_PFT", miPowerFactor, mgPowerFactor, m.PFmeanT},
        {"LV_THDU1", miTHD, mgTHDU, m.THDUA},
        {"LV_THDU2", miTHD, mgTHDU, m.THDUB},
        {"LV_THDU3", miTHD, mgTHDU, m.THDUC},
        {"LV_THDI1", miTHD, mgTHDI, m.THDIA},
        {"LV_THDI2", miTHD, mgTHDI, m.THDIB},
        {"LV_THDI3", miTHD, mgTHDI, m.THDIC},
        {"LV_A1", miAngle, mgPowerAngle, m.PAngleA},
        {"LV_A2", miAngle, mgPowerAngle, m.PAngleB},
        {"LV_A3", miAngle, mgPowerAngle, m.PAngleC},
        {"LV_AU2", miAngle, mgVoltageAngle, m.UAngleB},
        {"LV_AU3", miAngle, mgVoltageAngle, m.UAngleC},
        {"LV_Freq", miFrequency, mgNone, m.Freq},
        {"LV_Temp", miTemperature, mgNone, m.Temp},
    };
    // This is the same test InitChart uses to switch off the phase 2 series of the time chart.
    const bool threeWire = zur_config_user().mode_3p3w == 1;
    for (const TRow &r : rows) {
        QLabel *l = Label(r.Name);
        // Every label of phase 2 ends in '2', and no other name in the list does, so this test
        // blanks exactly phase 2.
        if (threeWire && l && QByteArray(r.Name).endsWith('2')) {
            l->clear(); // Aron connection: phase 2 is not measured
            SetLabelAlarm(l, false);
            continue;
        }
        ShowMeasure(l, r.Index, r.Type, r.Value);
    }
    // The alert reflects only the values shown in this pass, because the flag was reset at the
    // start of ShowValues.
    SetPageAlert(FExclamationMark);
}

// ---- Charts ----

void TPageVAWForm::SetMeasureGroup(int ATag)
{
    // Tags outside 1 to kMeasureGroupCount minus 1 are ignored, so a bad value from a menu or a
    // settings file leaves the group unchanged.
    if (ATag <= 0 || ATag >= kMeasureGroupCount)
        return;
    FMeasureGroup = static_cast<TMeasureGroup>(ATag);
    // The next UpdateChart calls InitChart for the new group.
    chart_initialized = false;
    if (FGroupItems[ATag])
        FGroupItems[ATag]->setChecked(true);
    UpdateChart();
}

// Sets titles, decimals, labels, colours and limits for the current group, and shows the newest
// stored record on the bars. When there is no history yet, zeroed values are shown.
void TPageVAWForm::InitChart()
{
    ChartLine->UnZoom();
    FChart.ClearLines();
    const TVAWScale &scale = FLive.Scale;
    const int group = FMeasureGroup;
    const int u = GroupUnitIndex(group);

    ChartBar->SetTitle(BarChartTitle(group, scale));
    ChartLine->SetTitle(TimeChartTitle(group, scale, ZurDescription()));
    ChartBar->SetDecimals(scale.FMsrPrec[u]);
    std::array<QString, 3> labels;
    std::array<QColor, 3> colors;
    for (int i = 0; i < 3; ++i) {
        labels[i] = GetSeriesLabel(group, i);
        colors[i] = ChartLine->Series(TVAWTimeChart::tsLine1 + i).Color;
    }
    const TDUR207_measurement_values newest =
        FLive.History.ValuesCount() > 0 ? FLive.History.At(FLive.History.ValuesCount() - 1).data
                                        : TDUR207_measurement_values{};
    ChartBar->SetBars({GetSeriesValue(group, scale, newest, 0), GetSeriesValue(group, scale, newest, 1),
                       GetSeriesValue(group, scale, newest, 2)},
                      labels, colors);

    FLimitMaximal = scale.GetLimitMaximal(group, zur_config_user(), zur_config_factory());
    FLimitMinimal = scale.GetLimitMinimal(group, zur_config_user(), zur_config_factory());
    ChartBar->SetLimits(FLimitMinimal, FLimitMaximal, config_loaded);
    ChartBar->SetLimitColors(ChartLine->Series(TVAWTimeChart::tsMin).Color,
                             ChartLine->Series(TVAWTimeChart::tsMax).Color);

    for (int s = 0; s < TVAWChartData::kLineCount; ++s)
        ChartLine->Series(s).Title = GetSeriesLabel(group, s);
    // The three-wire mode switches off the phase 2 line, in the same way ShowValues blanks phase
    // 2.
    ChartLine->Series(TVAWTimeChart::tsLine2).Active = zur_config_user().mode_3p3w != 1;
    ChartPolar->Clear();
    chart_initialized = true;
}

void TPageVAWForm::UpdatePhasors()
{
    const int n = FLive.History.ValuesCount();
    ChartPolar->SetPhasors(ComputePhasors(n > 0 ? FLive.History.At(n - 1).data : TDUR207_measurement_values{}));
}

// Redraws the charts from the history. InitChart runs first if the group, the configuration or a
// colour has changed since the last run.
void TPageVAWForm::UpdateChart()
{
    if (!chart_initialized)
        InitChart();
    UpdatePhasors();
    FChart.Update(FLive.History, FLive.Scale, FMeasureGroup, FLimitMinimal, FLimitMaximal);
    ChartBar->SetValues(FChart.Bars);
    ChartBar->SetLimits(FLimitMinimal, FLimitMaximal, config_loaded);
    // The time chart stays on its last page and follows new data, unless the user has paged back.
    if (!FUserPreviewClicked)
        ChartLine->SetPage(ChartLine->PageCount());
    ChartLine->DataChanged();
}

// Paging back from the last page stops the chart from following new data. For example, with 3
// pages, going from 3 to 2 sets the flag because 2 is less than 3. Paging forward to page 3 clears
// it again.
void TPageVAWForm::PageBack()
{
    ChartLine->SetPage(ChartLine->Page() - 1);
    FUserPreviewClicked = ChartLine->Page() < ChartLine->PageCount();
}

void TPageVAWForm::PageForward()
{
    ChartLine->SetPage(ChartLine->Page() + 1);
    FUserPreviewClicked = ChartLine->Page() < ChartLine->PageCount();
}

void TPageVAWForm::OnSeriesColorRequested(int ASeries)
{
    QColor color = ChartLine->Series(ASeries).Color;
    if (!Dialogs().PickColor(this, color))
        return;
    ChartLine->Series(ASeries).Color = color;
    // InitChart passes the new colour to the bar chart's bars and limit lines, and UpdateChart
    // redraws.
    InitChart();
    UpdateChart();
}

void TPageVAWForm::OnBarColorRequested(int APart)
{
    // The min and max bar parts map to the min and max series. Every other part is taken as a
    // phase 0 to 2 and mapped to the line series with that offset.
    const int series = APart == TVAWBarChart::bpMin   ? int(TVAWTimeChart::tsMin)
                       : APart == TVAWBarChart::bpMax ? int(TVAWTimeChart::tsMax)
                                                      : TVAWTimeChart::tsLine1 + APart;
    OnSeriesColorRequested(series);
}

// ---- Recording ----

void TPageVAWForm::StartLog(const QString &AFileName)
{
    // The log starts with the history and scales already collected.
    try {
        FLive.Log.StartLog(AFileName, FLive.History, FLive.Scale);
    } catch (...) {
        // The menu is refreshed on failure too, so the stop item matches the log state before the
        // error is passed on.
        UpdateLogMenu();
        throw;
    }
    UpdateLogMenu();
}

void TPageVAWForm::StopLog()
{
    FLive.Log.StopLog();
    UpdateLogMenu();
}

void TPageVAWForm::UpdateLogMenu() { MenuLogStop->setEnabled(FLive.Log.IsActive()); }

// Asks for a CSV file name and starts recording into it. A cancelled dialog returns an empty name
// and does nothing. Only EMeasurementLogError is shown to the user; any other exception is passed
// on.
void TPageVAWForm::OnStartLogClicked()
{
    TFileDialogRequest request;
    request.Title = tr(kLogDialogTitle);
    request.Filter = tr("Soubory CSV (*.csv)");
    request.DefaultSuffix = QStringLiteral("csv");
    request.PromptOverwrite = true;
    const QString name = Dialogs().SaveFileName(this, request);
    if (name.isEmpty())
        return;
    try {
        StartLog(name);
    } catch (const EMeasurementLogError &e) {
        ShowErrorMessage(e.Message());
    }
}

// Only the time chart is copied to the clipboard, as a picture.
void TPageVAWForm::CopyToClipboard() { QApplication::clipboard()->setPixmap(ChartLine->grab()); }

void TPageVAWForm::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dialog(&printer, this);
    const QPixmap picture = ChartLine->grab();
    // The lambda keeps a reference to the picture, which stays valid because exec() blocks until
    // the dialog closes. The picture is scaled to fit the page with its aspect ratio kept. For
    // example, 800x400 on a 4000x3000 page becomes 4000x2000. setWindow maps the picture's pixel
    // coordinates onto that area.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&picture](QPrinter *APrinter) {
        QPainter p(APrinter);
        const QRect page = p.viewport();
        const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        p.setViewport(page.x(), page.y(), size.width(), size.height());
        p.setWindow(picture.rect());
        p.drawPixmap(0, 0, picture);
    });
    dialog.exec();
}

// ---- Settings ----

void TPageVAWForm::SaveINI(TIniFileLocaleSafe &AIni)
{
    TPageZurForm::SaveINI(AIni);
    const QString s = QString::fromLatin1(kIniSection);
    // Saves the group, the three view toggles and six series colours under the page's own section.
    AIni.WriteInteger(s, QStringLiteral("MeasureGroup"), FMeasureGroup);
    AIni.WriteBool(s, QStringLiteral("MenuShowPanel.Checked"), MenuShowPanel->isChecked());
    AIni.WriteBool(s, QStringLiteral("MenuShowBar.Checked"), MenuShowBar->isChecked());
    AIni.WriteBool(s, QStringLiteral("MenuShowChartPolar.Checked"), MenuShowChartPolar->isChecked());
    // The i-th key is saved for Series(i), so the keys must follow the series index order. Colours
    // are stored as BGR integers.
    const char *keys[] = {"ColorL1", "ColorL2", "ColorL3", "ColorTotal", "ColorMax", "ColorMin"};
    for (int i = 0; i < 6; ++i)
        AIni.WriteInteger(s, QString::fromLatin1(keys[i]), ColorToBGR(ChartLine->Series(i).Color));
}

void TPageVAWForm::LoadINI(TIniFileLocaleSafe &AIni)
{
    TPageZurForm::LoadINI(AIni);
    const QString s = QString::fromLatin1(kIniSection);
    const char *keys[] = {"ColorL1", "ColorL2", "ColorL3", "ColorTotal", "ColorMax", "ColorMin"};
    // A missing key falls back to the current colour.
    for (int i = 0; i < 6; ++i)
        ChartLine->Series(i).Color =
            ColorFromBGR(AIni.ReadInteger(s, QString::fromLatin1(keys[i]), ColorToBGR(ChartLine->Series(i).Color)));
    // The bar chart keeps its own copy of the limit colours, so they are pushed again after
    // loading.
    ChartBar->SetLimitColors(ChartLine->Series(TVAWTimeChart::tsMin).Color,
                             ChartLine->Series(TVAWTimeChart::tsMax).Color);
    MenuShowBar->setChecked(AIni.ReadBool(s, QStringLiteral("MenuShowBar.Checked"), true));
    // If the phasor chart is set on while the left panel is set off, the polar handler turns the
    // left panel back on.
    MenuShowChartPolar->setChecked(AIni.ReadBool(s, QStringLiteral("MenuShowChartPolar.Checked"), true));
    MenuShowPanel->setChecked(AIni.ReadBool(s, QStringLiteral("MenuShowPanel.Checked"), true));
    // The current group is the default. SetMeasureGroup also rejects values out of range.
    const int group = AIni.ReadInteger(s, QStringLiteral("MeasureGroup"), FMeasureGroup);
    SetMeasureGroup(group > 0 && group < kMeasureGroupCount ? group : FMeasureGroup);
    RelayoutPage();
}

// ---- Layout ----

void TPageVAWForm::resizeEvent(QResizeEvent *AEvent)
{
    TPageZurForm::resizeEvent(AEvent);
    RelayoutPage();
}

// FitTableFontSize tries point sizes through the callback, which returns the sample's width and
// the height of its ascent without the internal leading. The size it returns is set on every table
// label and on the menu button, so all cells share one font size.
void TPageVAWForm::FitTableFont()
{
    const QFont base = font();
    const int size = FitTableFontSize(GridPanel1->width(), GridPanel1->height(), [&base](int ASize) {
        QFont f = base;
        f.setPointSize(ASize);
        const QFontMetrics fm(f);
        const int em = QFontInfo(f).pixelSize();
        const int internalLeading = std::max(0, fm.height() - em);
        return TTextExtent{fm.horizontalAdvance(QString::fromLatin1(kTableSample)), fm.ascent() - internalLeading};
    });
    for (QLabel *l : FTableLabels) {
        QFont f = l->font();
        f.setPointSize(size);
        l->setFont(f);
    }
    QFont f = BtnMenu->font();
    f.setPointSize(size);
    BtnMenu->setFont(f);
}

// Places every widget from the page size. The table spans the top at a height from VAWTableLayout.
// The left panel takes a fifth of the width, with a square phasor chart above the bar chart. The
// time chart fills the rest. For example, with w=1000, h=700 and a table height of 200, rest is
// 500, left is 200, the phasor chart is 200x200, the bar chart is 200x300 and the time chart is
// 800x500.
void TPageVAWForm::RelayoutPage()
{
    const int w = width(), h = height();
    int top = 0;
    // isVisibleTo tests the panel's own visibility relative to the page, so the layout is also
    // right while the page itself is hidden.
    if (GridPanel1->isVisibleTo(this)) {
        const TVAWTableLayout t = VAWTableLayout(h);
        GridPanel1->setGeometry(0, 0, w, t.TableHeight);
        top = t.TableHeight;
        int x = 0;
        std::array<int, TVAWTableLayout::kColumns> colX{}, colW{};
        for (int c = 0; c < TVAWTableLayout::kColumns; ++c) {
            colX[c] = x;
            // Integer division can leave a few pixels unused at the right edge.
            colW[c] = w * TVAWTableLayout::kColumnPercent[c] / 100;
            x += colW[c];
        }
        BtnMenu->setGeometry(colX[0] + 2, 2, colW[0] - 4, t.RowHeight - 4);
        // Labels in creation order: headers of columns 1..10, then per row
        // the row caption and its ten values.
        std::size_t k = 0;
        for (int c = 1; c <= 10; ++c)
            FTableLabels[k++]->setGeometry(colX[c], 0, colW[c], t.RowHeight);
        // Value rows start one row below the header row. The cells are inset 2 pixels and made 6
        // pixels narrower than their columns.
        for (int r = 1; r <= 4; ++r)
            for (int c = 0; c <= 10; ++c)
                FTableLabels[k++]->setGeometry(colX[c] + 2, r * t.RowHeight, colW[c] - 6, t.RowHeight);
        FitTableFont();
    }
    const int rest = std::max(0, h - top);
    int left = 0;
    if (PanelLeftChart->isVisibleTo(this)) {
        left = w / 5;
        PanelLeftChart->setGeometry(0, top, left, rest);
        int y = 0;
        if (ChartPolar->isVisibleTo(PanelLeftChart)) {
            // The phasor chart is kept square, limited by the height left below the table.
            ChartPolar->setGeometry(0, 0, left, std::min(left, rest));
            y = std::min(left, rest);
        }
        ChartBar->setGeometry(0, y, left, std::max(0, rest - y));
    }
    ChartLine->setGeometry(left, top, std::max(0, w - left), rest);

    // Fonts and pens follow the time chart.
    const TVAWChartFonts fonts = TVAWChartFonts::ForSize(ChartLine->width(), ChartLine->height());
    ChartLine->SetFonts(fonts);
    ChartBar->SetFonts(fonts);
    ChartPolar->SetMarkPixels(fonts.Labels);
    const int pen = ChartPenWidth(ChartLine->height());
    ChartLine->SetPenWidth(pen);
    ChartBar->SetPenWidth(pen);
    ChartPolar->SetPenWidth(pen);
}
