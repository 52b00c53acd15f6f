/*
 * Turns the archive's per-meter overview rows into a Qt table and keeps it fresh from a worker
 * thread. OverviewState judges a row from the collector's stored last read. TFleetOverviewModel
 * keeps the rows with those states, computed once in SetRows, and serves text, alignment, sort
 * keys and state through data(). TFleetOverviewFilter sorts on the model's SortRole and puts
 * invalid keys last. TFleetOverviewRefresher posts each read to a worker living on its own QThread
 * and emits the queued answer as RowsRead or ReadFailed; a generation counter bumped by Stop drops
 * answers from an earlier Start, and the busy and pending flags fold overlapping refreshes into
 * one follow-up.
 */
#include "archive/FleetOverview.h"

#include "meter/DUR207DateTime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {

// Indexed by TColumn, so the order must match the enum. The last entry is the sparkline column's
// header. The texts are only marked here and are translated in headerData.
const char *const kHeaders[TFleetOverviewModel::kColumnCount] = {
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "Popis"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "Výrobní číslo"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "Výrobek"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "Spojení"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "Stav"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "U L1 [V]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "U L2 [V]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "U L3 [V]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "I L1 [A]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "I L2 [A]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "I L3 [A]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "P [kW]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "PF [-]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "f [Hz]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "Energie odběr [kWh]"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "Poslední P2"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "Mezery"),
    QT_TRANSLATE_NOOP("TFleetOverviewModel", "P2 za 24 h"),
};

// The states as shown; the logic works with TOverviewState.
const char *const kStateOk = QT_TRANSLATE_NOOP("TFleetOverviewModel", "v pořádku");
const char *const kStateLate = QT_TRANSLATE_NOOP("TFleetOverviewModel", "opožděno");
const char *const kStateNotAnswering = QT_TRANSLATE_NOOP("TFleetOverviewModel", "neodpovídá");
const char *const kStateNotAnsweringError = QT_TRANSLATE_NOOP("TFleetOverviewModel", "neodpovídá: %1");

// Translates a marked text in the model's context on each call, so the currently installed
// translator is used.
QString Shown(const char *AText)
{
    return QCoreApplication::translate("TFleetOverviewModel", AText);
}

// NaN or infinity shows as an empty cell instead of "nan" or "inf".
QString Number(double AValue, int ADecimals)
{
    return std::isfinite(AValue) ? QString::number(AValue, 'f', ADecimals) : QString();
}

// An invalid QVariant for a non-finite value is what TFleetOverviewFilter::lessThan treats as
// missing and sorts last.
QVariant NumberKey(double AValue)
{
    return std::isfinite(AValue) ? QVariant(AValue) : QVariant();
}

} // namespace

TOverviewState OverviewState(const TArchiveOverviewRow &ARow, qint64 ANowUtcMs)
{
    // No stored collector read means the state cannot be judged.
    if (!ARow.HaveRead)
        return ovsUnknown;
    // A stored error outranks the age of the last good read.
    if (!ARow.Read.LastError.isEmpty())
        return ovsNotAnswering;
    // The collector reads every meter once per interval; a whole missed
    // pass makes it late.
    const qint64 interval = qint64(std::max(1, ARow.Read.IntervalSeconds)) * 1000;
    // Example: IntervalSeconds 60 gives 60000 ms, so a last good read 120001 ms before ANowUtcMs
    // is late and one 120000 ms before is still ok. std::max turns a zero or negative interval
    // into one second.
    return ANowUtcMs - ARow.Read.LastOkUtcMs > 2 * interval ? ovsLate : ovsOk;
}

QString OverviewStateText(TOverviewState AState, const QString &AError)
{
    switch (AState) {
    case ovsOk:
        return Shown(kStateOk);
    case ovsLate:
        return Shown(kStateLate);
    case ovsNotAnswering:
        // The error is inserted only when there is one. ovsUnknown falls through to an empty
        // string.
        return AError.isEmpty() ? Shown(kStateNotAnswering) : Shown(kStateNotAnsweringError).arg(AError);
    case ovsUnknown:
        break;
    }
    return {};
}

void TFleetOverviewModel::SetRows(std::vector<TArchiveOverviewRow> ARows, qint64 ANowUtcMs)
{
    // States are fixed against ANowUtcMs here, so a row stays ok or late until the next SetRows
    // even as time passes.
    std::vector<TOverviewState> states;
    states.reserve(ARows.size());
    for (const TArchiveOverviewRow &r : ARows)
        states.push_back(OverviewState(r, ANowUtcMs));
    // Identical serials in the same order mean every row keeps its identity, so one dataChanged
    // over the whole table keeps persistent indexes and selections. A different count or order
    // needs a reset.
    const bool sameMeters = ARows.size() == FRows.size()
                            && std::equal(ARows.begin(), ARows.end(), FRows.begin(), [](const auto &A, const auto &B) {
                                   return A.Meter.Serial == B.Meter.Serial;
                               });
    if (sameMeters) {
        FRows = std::move(ARows);
        FStates = std::move(states);
        // With no rows there is no valid index range to report, so nothing is emitted.
        if (!FRows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
        return;
    }
    // The reset brackets the swap so the proxy and views drop every index into the old rows.
    beginResetModel();
    FRows = std::move(ARows);
    FStates = std::move(states);
    endResetModel();
}

int TFleetOverviewModel::RowOf(const QString &ASerial) const
{
    // Linear search; if a serial repeats, the first row wins.
    for (std::size_t k = 0; k < FRows.size(); ++k)
        if (FRows[k].Meter.Serial == ASerial)
            return int(k);
    return -1;
}

int TFleetOverviewModel::rowCount(const QModelIndex &AParent) const
{
    // A flat table: any valid parent has no children.
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TFleetOverviewModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : kColumnCount;
}

QString TFleetOverviewModel::Text(int ARow, int AColumn) const
{
    const TArchiveOverviewRow &r = Row(ARow);
    switch (AColumn) {
    case ocCaption:
        return r.Meter.Caption;
    case ocSerial:
        return r.Meter.Serial;
    case ocProduct:
        return r.Meter.Product;
    case ocLink:
        return r.Meter.Link;
    case ocState:
        return OverviewStateText(State(ARow), r.Read.LastError);
    case ocU1:
    case ocU2:
    case ocU3:
        // The column offset picks the phase, e.g. ocU2 - ocU1 = 1 reads U[1].
        return Number(r.U[AColumn - ocU1], 1);
    case ocI1:
    case ocI2:
    case ocI3:
        return Number(r.I[AColumn - ocI1], 3);
    case ocP:
        return Number(r.P, 3);
    case ocPF:
        return Number(r.PF, 3);
    case ocFreq:
        return Number(r.Freq, 2);
    case ocEnergy:
        return Number(r.EnergyImport, 3);
    case ocNewestP2:
        // Zero or an invalid packed time stamp shows as an empty cell rather than a bogus date.
        return r.NewestP2 && IsValidPackedDateTime(r.NewestP2) ? FormatPackedDateTime(r.NewestP2) : QString();
    case ocGaps:
        return QString::number(r.OpenGaps);
    // ocSparkline also lands here: it has no text, and the delegate paints the curve.
    default:
        return {};
    }
}

QVariant TFleetOverviewModel::SortKey(int ARow, int AColumn) const
{
    const TArchiveOverviewRow &r = Row(ARow);
    switch (AColumn) {
    case ocSerial: {
        bool ok = false;
        const qulonglong n = r.Meter.Serial.toULongLong(&ok);
        // Numeric serials sort as numbers, so 9 comes before 10; any other serial sorts as its
        // text.
        return ok ? QVariant(n) : QVariant(r.Meter.Serial);
    }
    case ocState:
        // States sort in enum order: unknown, ok, late, not answering.
        return int(State(ARow));
    case ocU1:
    case ocU2:
    case ocU3:
        return NumberKey(r.U[AColumn - ocU1]);
    case ocI1:
    case ocI2:
    case ocI3:
        return NumberKey(r.I[AColumn - ocI1]);
    case ocP:
        return NumberKey(r.P);
    case ocPF:
        return NumberKey(r.PF);
    case ocFreq:
        return NumberKey(r.Freq);
    case ocEnergy:
        return NumberKey(r.EnergyImport);
    case ocNewestP2:
        return r.NewestP2 ? QVariant(r.NewestP2) : QVariant();
    case ocGaps:
        return r.OpenGaps;
    case ocSparkline:
        return NumberKey(r.P); // the newest power stands for the curve
    default:
        // Text columns sort case-insensitively through their lower-case display text.
        return Text(ARow, AColumn).toLower();
    }
}

QVariant TFleetOverviewModel::data(const QModelIndex &AIndex, int ARole) const
{
    // Out-of-range indexes yield an invalid variant instead of reading past FRows.
    if (!AIndex.isValid() || AIndex.row() >= rowCount() || AIndex.column() >= kColumnCount)
        return {};
    const int row = AIndex.row(), column = AIndex.column();
    switch (ARole) {
    case Qt::DisplayRole:
        return Text(row, column);
    case Qt::ToolTipRole:
        // Only a not-answering state cell has a tooltip: the stored error text on its own.
        if (column == ocState && State(row) == ovsNotAnswering)
            return Row(row).Read.LastError;
        return {};
    case Qt::TextAlignmentRole:
        // Numeric columns from U1 to Gaps align right. The P2 time stamp inside that range stays
        // left, as do the text and sparkline columns.
        if (column >= ocU1 && column <= ocGaps && column != ocNewestP2)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case SortRole:
        return SortKey(row, column);
    case StateRole:
        return int(State(row));
    default:
        return {};
    }
}

QVariant TFleetOverviewModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole || ASection < 0 || ASection >= kColumnCount)
        return {};
    return Shown(kHeaders[ASection]);
}

TFleetOverviewFilter::TFleetOverviewFilter(QObject *AParent) : QSortFilterProxyModel(AParent)
{
    setSortRole(TFleetOverviewModel::SortRole);
    // Column -1 matches the fixed string against every column's display text. Dynamic sorting
    // re-sorts and re-filters on each dataChanged from SetRows.
    setFilterKeyColumn(-1);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
}

void TFleetOverviewFilter::SetFilterText(const QString &AText)
{
    setFilterFixedString(AText.trimmed());
}

bool TFleetOverviewFilter::lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const
{
    // Invalid keys are missing values. Two missing compare equal. Otherwise the answer depends on
    // the order: a descending sort places the items that lessThan calls smaller later. So when
    // ascending, a missing right side counts as larger, and when descending, a missing left side
    // counts as smaller. Both cases put the missing item last.
    const bool leftMissing = !ALeft.data(sortRole()).isValid();
    const bool rightMissing = !ARight.data(sortRole()).isValid();
    if (leftMissing || rightMissing) {
        if (leftMissing == rightMissing)
            return false;
        return sortOrder() == Qt::AscendingOrder ? rightMissing : leftMissing;
    }
    return QSortFilterProxyModel::lessThan(ALeft, ARight);
}

// The worker: its own archive connection on the refresher's thread.
class TFleetOverviewWorker : public QObject
{
public:
    // Opened lazily by Read and dropped after a failed query, so the next refresh opens it again.
    std::unique_ptr<TArchive> Archive;
    // Set by Start; it runs only inside Read, so on the worker's thread.
    TFleetOverviewRefresher::TOpener Open;

    // Rows or an error text.
    std::optional<std::vector<TArchiveOverviewRow>> Read(QString &AError)
    {
        if (!Archive) {
            Archive = Open(&AError);
            if (!Archive)
                return std::nullopt;
        }
        // An empty optional signals failure, with the reason in the archive's LastError.
        auto rows = Archive->Overview();
        if (!rows) {
            AError = Archive->LastError();
            Archive.reset(); // opened again at the next refresh
        }
        return rows;
    }
};

TFleetOverviewRefresher::TFleetOverviewRefresher(QObject *AParent) : QObject(AParent)
{
    // A repeating timer. It is started only by Start or SetPaused(false), and Stop or pausing
    // stops it.
    FTimer.setSingleShot(false);
    connect(&FTimer, &QTimer::timeout, this, &TFleetOverviewRefresher::Refresh);
}

TFleetOverviewRefresher::~TFleetOverviewRefresher()
{
    Stop();
}

void TFleetOverviewRefresher::Start(const QString &AUrl, int APeriodMs)
{
    // The URL is captured by value, and TArchive::Open runs later on the worker thread.
    Start([AUrl](QString *AError) { return TArchive::Open(AUrl, AError); }, APeriodMs);
}

void TFleetOverviewRefresher::Start(TOpener AOpen, int APeriodMs)
{
    // Stopping first means a restart never leaves two threads. It also bumps the generation, so
    // answers still queued from the old worker are ignored.
    Stop();
    FThread = new QThread(this);
    FThread->setObjectName(QStringLiteral("overview"));
    FWorker = new TFleetOverviewWorker;
    FWorker->Open = std::move(AOpen);
    FWorker->moveToThread(FThread);
    // The worker has no parent, since moveToThread requires that. Deleting it from the thread's
    // finished signal destroys it on its own thread.
    connect(FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread->start();
    FPeriodMs = APeriodMs;
    // While paused the thread runs idle and no read is queued; SetPaused(false) later starts the
    // timer and reads.
    if (!FPaused) {
        FTimer.start(APeriodMs);
        // An immediate read, so the first rows do not wait a whole period.
        Refresh();
    }
}

void TFleetOverviewRefresher::Stop()
{
    FTimer.stop();
    if (!FThread)
        return;
    // The worker ends with its thread (deleteLater runs there, closing its
    // connection on the thread that opened it); a read in flight finishes
    // first and its answer is dropped.
    FThread->quit();
    // Blocks the calling thread until any Read in progress returns.
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    FWorker = nullptr;
    // Clearing the flags lets the next Start read at once. The new generation makes any answer
    // already posted to this object return without touching state.
    FBusy = FPending = false;
    ++FGeneration;
}

void TFleetOverviewRefresher::SetPaused(bool APaused)
{
    if (APaused == FPaused)
        return;
    FPaused = APaused;
    if (APaused) {
        FTimer.stop();
    } else if (FWorker) {
        FTimer.start(FPeriodMs);
        Refresh();
    }
}

void TFleetOverviewRefresher::Refresh()
{
    if (!FWorker)
        return;
    if (FBusy) {
        // Any number of calls while a read runs collapse into one follow-up read started from
        // Done.
        FPending = true;
        return;
    }
    FBusy = true;
    TFleetOverviewWorker *worker = FWorker;
    const uint64_t generation = FGeneration;
    // The outer lambda runs on the worker's thread because the worker object lives there. It uses
    // this only to post the answer back.
    QMetaObject::invokeMethod(
        worker,
        [this, worker, generation] {
            QString error;
            auto rows = worker->Read(error);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // Posts the answer to the refresher's thread. The row set is moved into the lambda
            // rather than copied.
            QMetaObject::invokeMethod(
                this,
                [this, generation, rows = std::move(rows), error, now]() mutable {
                    if (generation != FGeneration)
                        return; // stopped or restarted meanwhile
                    // Done runs before the signals, so a handler that calls Refresh finds FBusy
                    // cleared and starts a read at once.
                    Done();
                    if (rows)
                        emit RowsRead(std::move(*rows), now);
                    else
                        emit ReadFailed(error);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TFleetOverviewRefresher::Done()
{
    FBusy = false;
    if (FPending) {
        FPending = false;
        // Queued rather than called directly, so the follow-up starts only after the current
        // answer's signals have been handled.
        QMetaObject::invokeMethod(this, &TFleetOverviewRefresher::Refresh, Qt::QueuedConnection);
    }
}
