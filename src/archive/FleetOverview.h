#pragma once
// The fleet overview without widgets: one row per meter of the archive
// (description, the collector's read state, the newest live values, energy,
// the newest P2 record, open gaps, the last day of P2 mean power), a
// sortable and filterable table model over those rows, and a refresher
// that reads the archive on a worker thread of its own.
//
// Threading: TFleetOverviewModel and TFleetOverviewRefresher live on the
// user-interface thread; the refresher's worker owns its own archive
// connection on its own thread and hands finished row sets back by a queued
// signal, so a refresh costs the UI thread only the model update.

#include "archive/Archive.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum TOverviewState : uint8_t {
    ovsUnknown = 0,   // the collector has never read it (a card import)
    ovsOk,            // read within its interval
    ovsLate,          // the last good read is older than two intervals
    ovsNotAnswering,  // the last attempt failed
};

// The state of a meter at ANowUtcMs from what the collector stored.
TOverviewState OverviewState(const TArchiveOverviewRow &ARow, qint64 ANowUtcMs);
// "v pořádku", "opožděno", "neodpovídá: <error>", "" for ovsUnknown.
QString OverviewStateText(TOverviewState AState, const QString &AError);

class TFleetOverviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn : int {
        ocCaption = 0, ocSerial, ocProduct, ocLink, ocState,
        ocU1, ocU2, ocU3, ocI1, ocI2, ocI3, ocP, ocPF, ocFreq,
        ocEnergy, ocNewestP2, ocGaps, ocSparkline, kColumnCount
    };
    enum TRole : int {
        SortRole = Qt::UserRole + 1, // numbers as numbers, missing values invalid
        StateRole,                   // TOverviewState as int
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Takes a new set of rows, judged at ANowUtcMs. The same meters in the
    // same order update in place (one dataChanged), anything else resets.
    void SetRows(std::vector<TArchiveOverviewRow> ARows, qint64 ANowUtcMs);
    const TArchiveOverviewRow &Row(int ARow) const { return FRows[std::size_t(ARow)]; }
    TOverviewState State(int ARow) const { return FStates[std::size_t(ARow)]; }
    // The row of a serial number; -1 when absent.
    int RowOf(const QString &ASerial) const;

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    QString Text(int ARow, int AColumn) const;
    QVariant SortKey(int ARow, int AColumn) const;

    std::vector<TArchiveOverviewRow> FRows;
    std::vector<TOverviewState> FStates;
};

// Sorting by value (not by text) and a case-insensitive text filter over
// every column.
class TFleetOverviewFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TFleetOverviewFilter(QObject *AParent = nullptr);
    void SetFilterText(const QString &AText);

protected:
    // A missing value (no snapshot yet) sorts last in either order.
    bool lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const override;
};

// Reads the overview on its worker thread every APeriodMs (and on Refresh);
// a refresh is not started while one is running.
class TFleetOverviewWorker;
class TFleetOverviewRefresher : public QObject
{
    Q_OBJECT
public:
    explicit TFleetOverviewRefresher(QObject *AParent = nullptr);
    ~TFleetOverviewRefresher() override;

    // Opens the archive on the worker (AOpen runs there; null with the
    // error text set on failure, tried again at the next refresh) and
    // starts refreshing; Stop ends it.
    using TOpener = std::function<std::unique_ptr<TArchive>(QString *AError)>;
    void Start(TOpener AOpen, int APeriodMs);
    void Start(const QString &AUrl, int APeriodMs);
    void Stop();
    void Refresh();
    // Paused: no timed refreshes (the page is not on screen); resuming
    // refreshes at once.
    void SetPaused(bool APaused);
    bool Running() const { return FThread != nullptr; }

signals:
    void RowsRead(std::vector<TArchiveOverviewRow> ARows, qint64 ANowUtcMs);
    void ReadFailed(const QString &AError);

private:
    void Done();

    QThread *FThread = nullptr;
    TFleetOverviewWorker *FWorker = nullptr;
    QTimer FTimer;
    bool FBusy = false;
    bool FPending = false;
    bool FPaused = false;
    int FPeriodMs = 0;
    uint64_t FGeneration = 0; // answers of an earlier Start are dropped
};
