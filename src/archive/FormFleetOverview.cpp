/*
 * Builds the overview page around TFleetOverviewModel, its filter proxy and a refresher. The
 * refresher's RowsRead fills the model, the proxy filters and sorts it for the table, and
 * TFleetOverviewDelegate tints each row by state and paints the sparkline column from the source
 * row behind the proxy index. SetArchive stops any running refresher, clears the rows and starts a
 * new one. The constructor pauses the refresher before any Start, and show and hide events resume
 * and pause it, so reading happens only while the page is visible. A double-click maps the proxy
 * row back to its meter and either asks to connect through the device list or asks for the archive
 * view.
 */
#include "archive/FormFleetOverview.h"

#include "devices/ZurList.h"
#include "meter/DUR207DateTime.h"
#include "pages/FormChartLine.h"
#include "pages/VAWChartData.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char *const kFilterHint =
    QT_TRANSLATE_NOOP("TFleetOverviewPage", "Hledat (popis, výrobní číslo, spojení, stav …)");
const char *const kStatusRows = QT_TRANSLATE_NOOP("TFleetOverviewPage", "Archiv %1: %2 elektroměrů");
const char *const kStatusShown =
    QT_TRANSLATE_NOOP("TFleetOverviewPage", "Archiv %1: %2 elektroměrů, zobrazeno %3");
const char *const kStatusError = QT_TRANSLATE_NOOP("TFleetOverviewPage", "Archiv %1 nelze číst: %2");

// One P2 period as a fraction of a day, the unit of the values UnpackDateTime returns.
constexpr double kQuarterHour = 1.0 / 96.0; // in days

// Linear blend per RGB channel with opaque alpha: AAmount 0 gives AFrom and 1 gives ATo. Example:
// white mixed with green (40, 170, 60) at 0.18 gives red 1 + (40/255 - 1) * 0.18 ≈ 0.848.
QColor Mix(const QColor &AFrom, const QColor &ATo, double AAmount)
{
    return QColor::fromRgbF(float(AFrom.redF() + (ATo.redF() - AFrom.redF()) * AAmount),
                            float(AFrom.greenF() + (ATo.greenF() - AFrom.greenF()) * AAmount),
                            float(AFrom.blueF() + (ATo.blueF() - AFrom.blueF()) * AAmount));
}

} // namespace

// Keeps references, so the model and proxy must outlive the delegate.
TFleetOverviewDelegate::TFleetOverviewDelegate(const TFleetOverviewModel &AModel, const QSortFilterProxyModel &AProxy,
                                               QObject *AParent)
    : QStyledItemDelegate(AParent), FModel(AModel), FProxy(AProxy)
{
}

QColor TFleetOverviewDelegate::StateColor(TOverviewState AState, const QColor &ABase)
{
    // A light base takes a little of the hue, a dark one a little more (a
    // dark tint needs more saturation to be seen); the lightness stays
    // near the base so the text colour keeps its contrast.
    const bool dark = ABase.lightnessF() < 0.5;
    switch (AState) {
    case ovsOk:
        return Mix(ABase, QColor(40, 170, 60), dark ? 0.30 : 0.18);
    case ovsLate:
        return Mix(ABase, QColor(230, 170, 0), dark ? 0.35 : 0.30);
    case ovsNotAnswering:
        return Mix(ABase, QColor(220, 40, 40), dark ? 0.40 : 0.25);
    // An unknown state returns the base unchanged.
    case ovsUnknown:
        break;
    }
    return ABase;
}

void TFleetOverviewDelegate::initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    // StateRole is read through the proxy index, so no mapping to the source is needed here.
    const auto state = TOverviewState(AIndex.data(TFleetOverviewModel::StateRole).toInt());
    const QColor base = AOption->palette.color(QPalette::Base);
    // Unknown rows keep the style's default background.
    if (state != ovsUnknown)
        AOption->backgroundBrush = StateColor(state, base);
}

void TFleetOverviewDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                   const QModelIndex &AIndex) const
{
    // The base paint draws the background, selection and the empty text; the sparkline goes on
    // top.
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
    if (AIndex.column() != TFleetOverviewModel::ocSparkline)
        return;
    // The view hands out proxy indexes, but the row data lives in the source model.
    const QModelIndex source = FProxy.mapToSource(AIndex);
    if (source.isValid())
        PaintSparkline(APainter, AOption, FModel.Row(source.row()));
}

void TFleetOverviewDelegate::PaintSparkline(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                            const TArchiveOverviewRow &ARow) const
{
    if (ARow.P2Power.empty() || !IsValidPackedDateTime(ARow.NewestP2))
        return;
    TChartSeriesData line;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo; // the day's own range: its shape shows
    double previous = -1;
    for (const auto &[packed, kw] : ARow.P2Power) {
        if (!IsValidPackedDateTime(packed))
            continue;
        // Points whose packed stamp is invalid are skipped. Example: readings at 10:00 and 10:30
        // lie 1/48 day apart, more than 1.5 quarter hours, so the second starts a new segment; a
        // 10:15 reading would have joined the line.
        const double x = UnpackDateTime(packed);
        // A missing quarter-hour breaks the line instead of bridging it.
        line.Append({x, double(kw), previous >= 0 && x - previous > kQuarterHour * 1.5});
        previous = x;
        // Non-finite values are still appended, but only finite ones widen the range.
        if (std::isfinite(kw)) {
            lo = std::min(lo, double(kw));
            hi = std::max(hi, double(kw));
        }
    }
    // lo > hi means no finite value was seen.
    if (line.Count() == 0 || lo > hi)
        return;
    // 5 % of the range, at least 0.001 kW, so a flat day (hi == lo) still gets a non-zero vertical
    // range.
    const double pad = std::max(0.05 * (hi - lo), 1e-3);
    lo -= pad;
    hi += pad;
    // The x range is the 24 hours ending at the newest P2 record. Older points fall left of the
    // plot and are clipped.
    const double x1 = UnpackDateTime(ARow.NewestP2), x0 = x1 - 1.0;
    const QRect plot = AOption.rect.adjusted(3, 3, -3, -3);
    if (plot.width() < 4 || plot.height() < 4)
        return;
    // Each sparkline paints through a painter of its own: they are few
    // pixels, and a shared one would have to be mutable in a const paint.
    TChartLinePainter painter;
    APainter->save();
    // Clipping one pixel outside the plot keeps the pen whole at the edges without reaching
    // neighbouring cells.
    APainter->setClipRect(plot.adjusted(-1, -1, 1, 1));
    const bool selected = AOption.state & QStyle::State_Selected;
    // The pen follows selection, so the line stays visible on the highlight colour.
    QPen pen(AOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    pen.setWidth(1);
    APainter->setPen(pen);
    painter.Draw(*APainter, plot, x0, x1, lo, hi, line, 0, line.Count());
    APainter->restore();
}

TFleetOverviewPage::TFleetOverviewPage(QWidget *AParent)
    : QWidget(AParent), FModel(new TFleetOverviewModel(this)), FProxy(new TFleetOverviewFilter(this)),
      FRefresher(new TFleetOverviewRefresher(this)), FFilter(new QLineEdit(this)),
      FBtnReport(new QPushButton(tr("Sestava..."), this)), FView(new QTableView(this)),
      FStatus(new QLabel(this))
{
    setObjectName(QStringLiteral("PageOverview"));
    FFilter->setObjectName(QStringLiteral("EFilter"));
    FFilter->setPlaceholderText(tr(kFilterHint));
    FFilter->setClearButtonEnabled(true);
    FBtnReport->setObjectName(QStringLiteral("BtnReport"));
    FBtnReport->setEnabled(false); // until there is an archive
    FView->setObjectName(QStringLiteral("GridOverview"));
    FStatus->setObjectName(QStringLiteral("LOverviewStatus"));

    FRefresher->SetPaused(true); // until the page is shown
    FProxy->setSourceModel(FModel);
    FView->setModel(FProxy);
    // Parented to the view, so it is deleted with it.
    FView->setItemDelegate(new TFleetOverviewDelegate(*FModel, *FProxy, FView));
    FView->setSortingEnabled(true);
    FView->sortByColumn(TFleetOverviewModel::ocSerial, Qt::AscendingOrder);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setWordWrap(false);
    FView->verticalHeader()->hide();
    FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 8);
    FView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FView->horizontalHeader()->setStretchLastSection(false);
    FView->setColumnWidth(TFleetOverviewModel::ocSparkline, 140);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(FFilter, 1);
    top->addWidget(FBtnReport);
    layout->addLayout(top);
    layout->addWidget(FView, 1);
    layout->addWidget(FStatus);

    // The status is recomputed because the count of shown rows changes with the filter.
    connect(FFilter, &QLineEdit::textChanged, this, [this](const QString &AText) {
        FProxy->SetFilterText(AText);
        UpdateStatus();
    });
    connect(FView, &QTableView::doubleClicked, this, &TFleetOverviewPage::Activate);
    connect(FBtnReport, &QPushButton::clicked, this, [this] { emit ReportRequested(SelectedSerials()); });
    connect(FRefresher, &TFleetOverviewRefresher::RowsRead, this, &TFleetOverviewPage::RowsRead);
    connect(FRefresher, &TFleetOverviewRefresher::ReadFailed, this,
            [this](const QString &AError) { FStatus->setText(tr(kStatusError).arg(FUrl, AError)); });
}

TFleetOverviewPage::~TFleetOverviewPage()
{
    // Joins the reader thread before the child widgets and the model are destroyed.
    FRefresher->Stop();
}

void TFleetOverviewPage::SetArchive(const QString &AUrl, TFleetOverviewRefresher::TOpener AOpen)
{
    // The same URL while running keeps the current reader, and an AOpen passed with it is then
    // ignored.
    if (AUrl == FUrl && FRefresher->Running())
        return;
    FUrl = AUrl;
    FRefresher->Stop();
    // Emptying the model resets it, so the next RowsRead counts as the first and sizes the columns
    // again.
    FModel->SetRows({}, 0);
    FStatus->clear();
    FBtnReport->setEnabled(!AUrl.isEmpty());
    if (AUrl.isEmpty())
        return;
    if (AOpen)
        FRefresher->Start(std::move(AOpen), kRefreshMs);
    else
        FRefresher->Start(AUrl, kRefreshMs);
}

void TFleetOverviewPage::RowsRead(std::vector<TArchiveOverviewRow> ARows, qint64 ANowUtcMs)
{
    const bool first = FModel->rowCount() == 0;
    FModel->SetRows(std::move(ARows), ANowUtcMs);
    if (first && FModel->rowCount() > 0) {
        FView->resizeColumnsToContents();
        // resizeColumnsToContents shrinks the text-less sparkline column, so its fixed width is
        // set again.
        FView->setColumnWidth(TFleetOverviewModel::ocSparkline, 140);
    }
    UpdateStatus();
}

void TFleetOverviewPage::UpdateStatus()
{
    const int all = FModel->rowCount(), shown = FProxy->rowCount();
    // %1 is the URL, %2 the total number of meters and %3 the number left after filtering.
    FStatus->setText(shown == all ? tr(kStatusRows).arg(FUrl).arg(all)
                                  : tr(kStatusShown).arg(FUrl).arg(all).arg(shown));
}

int TFleetOverviewPage::ListEntryOf(const TQALList &AList, const TArchiveMeter &AMeter)
{
    // A meter without a caption cannot be matched.
    if (AMeter.Caption.isEmpty())
        return -1;
    int byCaption = -1, captions = 0;
    for (int i = 0; i < AList.Count(); ++i) {
        const TQALObj &e = AList.Items(i);
        if (e.Caption != AMeter.Caption)
            continue;
        // Caption and port both matching returns at once. Otherwise the caption alone counts only
        // when exactly one entry carries it; two entries with the same caption on other ports give
        // -1.
        if (!AMeter.Link.isEmpty() && e.GetPortDesc() == AMeter.Link)
            return i;
        byCaption = i;
        ++captions;
    }
    return captions == 1 ? byCaption : -1;
}

void TFleetOverviewPage::Activate(const QModelIndex &AProxyIndex)
{
    const QModelIndex source = FProxy->mapToSource(AProxyIndex);
    if (!source.isValid())
        return;
    const TArchiveMeter &meter = FModel->Row(source.row()).Meter;
    // Without a device list, every double-click asks for the archive view.
    const TQALList *list = FList ? FList() : nullptr;
    const int entry = list ? ListEntryOf(*list, meter) : -1;
    if (entry >= 0)
        emit ConnectRequested(entry);
    else
        emit ArchiveRequested(FUrl, meter.Serial);
}

QStringList TFleetOverviewPage::SelectedSerials() const
{
    QModelIndexList rows = FView->selectionModel()->selectedRows();
    // selectedRows returns rows in selection order; sorting by proxy row gives the order shown.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &A, const QModelIndex &B) { return A.row() < B.row(); });
    QStringList serials;
    for (const QModelIndex &i : rows)
        if (const QModelIndex source = FProxy->mapToSource(i); source.isValid())
            serials << FModel->Row(source.row()).Meter.Serial;
    return serials;
}

void TFleetOverviewPage::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    FRefresher->SetPaused(false);
}

void TFleetOverviewPage::hideEvent(QHideEvent *AEvent)
{
    QWidget::hideEvent(AEvent);
    FRefresher->SetPaused(true);
}
