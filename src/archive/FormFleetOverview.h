#pragma once
// The page "Přehled": every meter of the archive in one table (text
// filter, sorting by any column, rows tinted by state from the palette so
// they read in light and dark themes, a sparkline of the last day of P2
// mean power painted by the live chart's line painter). The rows come from
// TFleetOverviewRefresher, which reads the archive off the UI thread.
// Double-clicking a row asks the window to connect to the meter when the
// device list has it, else to show it in archive mode. "Sestava..." asks
// for a report over the archive with the selected rows' meters.
//
// User-interface thread only.

#include "archive/FleetOverview.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TQALList;

class TFleetOverviewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TFleetOverviewDelegate(const TFleetOverviewModel &AModel, const QSortFilterProxyModel &AProxy,
                           QObject *AParent = nullptr);
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

    // The row tint of a state on a base colour: the base shifted towards
    // the state's hue, so the palette's text colour stays readable on it.
    static QColor StateColor(TOverviewState AState, const QColor &ABase);

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override;

private:
    void PaintSparkline(QPainter *APainter, const QStyleOptionViewItem &AOption, const TArchiveOverviewRow &ARow) const;

    const TFleetOverviewModel &FModel;
    const QSortFilterProxyModel &FProxy;
};

class TFleetOverviewPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 3000;

    explicit TFleetOverviewPage(QWidget *AParent = nullptr);
    ~TFleetOverviewPage() override;

    // Shows the archive at AUrl and refreshes it every kRefreshMs (an empty
    // URL stops). AOpen, when given, opens it (on the reader's thread).
    void SetArchive(const QString &AUrl, TFleetOverviewRefresher::TOpener AOpen = {});
    QString Archive() const { return FUrl; }
    // The device list double-clicks look in (may return null).
    void SetDeviceList(std::function<const TQALList *()> AList) { FList = std::move(AList); }
    void SetDeviceList(const TQALList *AList)
    {
        FList = [AList] { return AList; };
    }

    // The device-list entry that reads AMeter (caption and port, else the
    // caption alone when only one entry has it); -1 when there is none.
    static int ListEntryOf(const TQALList &AList, const TArchiveMeter &AMeter);

    TFleetOverviewModel &Model() { return *FModel; }
    TFleetOverviewFilter &Proxy() { return *FProxy; }
    TFleetOverviewRefresher &Refresher() { return *FRefresher; }
    QTableView *View() const { return FView; }

    // The user's double-click on a proxy row (also called by tests).
    void Activate(const QModelIndex &AProxyIndex);
    // Serial numbers of the selected rows, in the order shown.
    QStringList SelectedSerials() const;
    QPushButton *ReportButton() const { return FBtnReport; }

signals:
    // The meter is entry AIndex of the device list: connect to it.
    void ConnectRequested(int AIndex);
    // The meter is not in the device list: show it from the archive.
    void ArchiveRequested(const QString &AUrl, const QString &ASerial);
    // "Sestava...": a report over the archive, ASerials pre-chosen.
    void ReportRequested(const QStringList &ASerials);

protected:
    // The archive is read only while the page is on screen.
    void showEvent(QShowEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;

private:
    void RowsRead(std::vector<TArchiveOverviewRow> ARows, qint64 ANowUtcMs);
    void UpdateStatus();

    QString FUrl;
    std::function<const TQALList *()> FList;
    TFleetOverviewModel *FModel;
    TFleetOverviewFilter *FProxy;
    TFleetOverviewRefresher *FRefresher;
    QLineEdit *FFilter;
    QPushButton *FBtnReport;
    QTableView *FView;
    QLabel *FStatus;
};
