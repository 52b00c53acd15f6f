#pragma once
// The Data page's grids: a view of a TPSTable whose first rows and columns
// are fixed (header look) and stay in view while the rest scrolls, whose
// ordinary cells are right-aligned 4 pixels from the right edge, and whose
// Ctrl+C copies the table as text (the whole table when a single cell is
// selected). A model over the table's strings, so thousands of P1 rows cost
// no widget items. User-interface thread only.
//
// The fixed rows and columns are frozen the way a spreadsheet does it: three
// views over the same model and selection lie on top of the scrolling one
// (the fixed rows, the fixed columns and their corner); the fixed rows follow
// the horizontal scrolling, the fixed columns the vertical one.

#include "storage/ProfileTables.h"

#include <QAbstractTableModel>
#include <QTableView>

class TProfileTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetTable(TPSTable ATable);
    const TPSTable &Table() const { return FTable; }

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole) const override;

private:
    TPSTable FTable;
};

class TProfileTableView : public QTableView
{
    Q_OBJECT
public:
    explicit TProfileTableView(QWidget *AParent = nullptr);

    void SetTable(TPSTable ATable);
    const TPSTable &Table() const { return FModel.Table(); }
    // The selection as a cell range (a single cell or none: the whole table).
    TPSCellRange Selection() const;
    // The table as text with ASeparator, as copy and export write it.
    QString TableText(QChar ASeparator) const;
    void CopyToClipboard() const;

    // The overlays ("FrozenRows", "FrozenCols", "FrozenCorner"); hidden
    // while the table has no fixed rows or columns of that kind.
    QTableView *FrozenRows() const { return FFrozenRows; }
    QTableView *FrozenCols() const { return FFrozenCols; }

    void scrollTo(const QModelIndex &AIndex, ScrollHint AHint = EnsureVisible) override;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void updateGeometries() override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    QTableView *MakeFrozenView(const QString &AName);
    void SyncFrozenSections();
    void UpdateFrozenViews();
    int FrozenHeight() const;
    int FrozenWidth() const;

    TProfileTableModel FModel;
    QTableView *FFrozenRows = nullptr;
    QTableView *FFrozenCols = nullptr;
    QTableView *FFrozenCorner = nullptr;
};
