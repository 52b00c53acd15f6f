#include "storage/FormProfileTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QStyledItemDelegate>

namespace {

// Ordinary cells right-aligned with a 4-pixel margin; fixed cells as they are.
class TCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (AIndex.data(Qt::UserRole).toBool()) // fixed
            return;
        AOption->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        AOption->rect.adjust(0, 0, -4, 0);
    }
};

} // namespace

void TProfileTableModel::SetTable(TPSTable ATable)
{
    beginResetModel();
    FTable = std::move(ATable);
    endResetModel();
}

int TProfileTableModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : FTable.RowCount();
}

int TProfileTableModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : FTable.ColumnCount();
}

QVariant TProfileTableModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return {};
    const bool fixed = AIndex.row() < FTable.FixedRows || AIndex.column() < FTable.FixedCols;
    switch (ARole) {
    case Qt::DisplayRole:
        return FTable.Cell(AIndex.row(), AIndex.column());
    case Qt::UserRole:
        return fixed;
    case Qt::BackgroundRole:
        return fixed ? QVariant(QApplication::palette().button()) : QVariant();
    case Qt::ForegroundRole:
        return fixed ? QVariant(QApplication::palette().buttonText()) : QVariant();
    default:
        return {};
    }
}

TProfileTableView::TProfileTableView(QWidget *AParent)
    : QTableView(AParent),
      FModel(this)
{
    setModel(&FModel);
    setItemDelegate(new TCellDelegate(this)); // owned by the view
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
}

void TProfileTableView::SetTable(TPSTable ATable)
{
    FModel.SetTable(std::move(ATable));
    // Fitted to the header rows and a sample of the data (a P1 table holds
    // thousands of rows; measuring all of them would cost more than it shows).
    const QFontMetrics fm(font());
    const TPSTable &t = FModel.Table();
    for (int c = 0; c < t.ColumnCount(); ++c) {
        int w = 40;
        for (int r = 0; r < std::min(t.RowCount(), 200); ++r)
            w = std::max(w, fm.horizontalAdvance(t.Cell(r, c)) + 16);
        setColumnWidth(c, w);
    }
}

TPSCellRange TProfileTableView::Selection() const
{
    const QModelIndexList cells = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (cells.isEmpty())
        return {};
    TPSCellRange r{cells.first().row(), cells.first().column(), cells.first().row(), cells.first().column()};
    for (const QModelIndex &i : cells) {
        r.Top = std::min(r.Top, i.row());
        r.Bottom = std::max(r.Bottom, i.row());
        r.Left = std::min(r.Left, i.column());
        r.Right = std::max(r.Right, i.column());
    }
    return r;
}

QString TProfileTableView::TableText(QChar ASeparator) const
{
    return PSTableText(FModel.Table(), ASeparator, Selection());
}

void TProfileTableView::CopyToClipboard() const
{
    QApplication::clipboard()->setText(TableText(u'\t'));
}

void TProfileTableView::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    QTableView::keyPressEvent(AEvent);
}
