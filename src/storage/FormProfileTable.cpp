/*
 * Implements a model that serves a TPSTable's strings and flags its fixed cells, and a view that
 * freezes the fixed rows and columns by laying three overlay views over its own viewport. SetTable
 * resets the model, fits the column widths to a sample of rows, then copies the sizes to the
 * overlays. Resizes, geometry updates and section resizes all reposition the overlays through
 * UpdateFrozenViews. The overlays share the model and selection model, follow the main view's
 * scroll bars and pass wheel events to it, so only the main view scrolls. scrollTo keeps scrolling
 * cells clear of the frozen area, and Ctrl+C copies the selection as tab-separated text.
 */
#include "storage/FormProfileTable.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Ordinary cells right-aligned with a 4-pixel margin; fixed cells as they are.
class TCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Fixed cells keep the style's defaults. Ordinary cells are aligned right, and their rectangle
    // loses 4 pixels on the right, which is what makes the margin.
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        // The model answers Qt::UserRole with the fixed flag; see data().
        if (AIndex.data(Qt::UserRole).toBool()) // fixed
            return;
        AOption->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        AOption->rect.adjust(0, 0, -4, 0);
    }
};

} // namespace

void TProfileTableModel::SetTable(TPSTable ATable)
{
    // The reset makes every attached view drop its cached counts. It also returns the section
    // sizes to their defaults, which is why the view's SetTable refits the widths afterwards.
    beginResetModel();
    FTable = std::move(ATable);
    endResetModel();
}

int TProfileTableModel::rowCount(const QModelIndex &AParent) const
{
    // The table is flat, so a valid parent (a child level) has no rows or columns.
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
    // A cell is fixed when its row or its column is fixed. With 2 fixed rows and 1 fixed column,
    // cells (1,7) and (5,0) are fixed and (5,3) is not.
    const bool fixed = AIndex.row() < FTable.FixedRows || AIndex.column() < FTable.FixedCols;
    switch (ARole) {
    case Qt::DisplayRole:
        return FTable.Cell(AIndex.row(), AIndex.column());
    case Qt::UserRole:
        return fixed;
    case Qt::BackgroundRole:
        // The button palette gives fixed cells the header look. An invalid QVariant leaves
        // ordinary cells with the view's defaults.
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
    // Each row is the font height plus 6 pixels. MakeFrozenView copies this default into the
    // overlays.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    // Pixel scrolling on all four views keeps the overlays exactly aligned.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The overlays are made after setModel so that they can share this view's selection model. The
    // corner is made last, so as the youngest sibling it is stacked over the other two.
    FFrozenRows = MakeFrozenView(QStringLiteral("FrozenRows"));
    FFrozenCols = MakeFrozenView(QStringLiteral("FrozenCols"));
    FFrozenCorner = MakeFrozenView(QStringLiteral("FrozenCorner")); // above the other two
    // The frozen rows copy only the horizontal position and the frozen columns only the vertical
    // one. The corner copies neither, so it never scrolls.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, FFrozenRows->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, FFrozenCols->verticalScrollBar(), &QScrollBar::setValue);
    // A resized column gets the same width in all three overlays so that their cells line up. The
    // frozen width may change with it, so the overlay geometry is recomputed.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int AColumn, int, int ASize) {
        for (QTableView *v : {FFrozenRows, FFrozenCols, FFrozenCorner})
            v->setColumnWidth(AColumn, ASize);
        UpdateFrozenViews();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int ARow, int, int ASize) {
        for (QTableView *v : {FFrozenRows, FFrozenCols, FFrozenCorner})
            v->setRowHeight(ARow, ASize);
        UpdateFrozenViews();
    });
}

QTableView *TProfileTableView::MakeFrozenView(const QString &AName)
{
    // The parent is the table view, not its viewport, so UpdateFrozenViews places the overlays in
    // the view's coordinates, using the viewport's geometry.
    auto *v = new QTableView(this); // owned by the view
    v->setObjectName(AName);
    v->setModel(&FModel);
    // With a shared selection model, a click in an overlay selects the same cell in the main view.
    v->setSelectionModel(selectionModel());
    v->setItemDelegate(new TCellDelegate(v));
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(selectionMode());
    v->setWordWrap(false);
    v->setFocusPolicy(Qt::NoFocus);
    v->setFrameShape(QFrame::NoFrame);
    // The overlays have no scroll bars of their own. Their positions are set only from the main
    // view's scroll bars.
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setAutoScroll(false); // only the scrolling view scrolls, the overlays follow it
    // This filter routes the overlays' wheel events to eventFilter.
    v->viewport()->installEventFilter(this);
    v->hide();
    return v;
}

int TProfileTableView::FrozenHeight() const
{
    int h = 0;
    // Only fixed rows that exist are summed. With 3 fixed rows in a 2-row table, the heights of
    // rows 0 and 1 are added.
    for (int r = 0; r < std::min(FModel.Table().FixedRows, FModel.rowCount()); ++r)
        h += rowHeight(r);
    return h;
}

int TProfileTableView::FrozenWidth() const
{
    int w = 0;
    for (int c = 0; c < std::min(FModel.Table().FixedCols, FModel.columnCount()); ++c)
        w += columnWidth(c);
    return w;
}

void TProfileTableView::UpdateFrozenViews()
{
    // Section resizes and geometry updates can arrive before all three overlays exist.
    if (!FFrozenRows)
        return; // still being constructed
    const QRect port = viewport()->geometry();
    // The height is clipped to the viewport. A 120-pixel frozen band in an 80-pixel viewport gives
    // an 80-pixel overlay.
    const int h = std::min(FrozenHeight(), port.height());
    const int w = std::min(FrozenWidth(), port.width());
    FFrozenRows->setGeometry(port.left(), port.top(), port.width(), h);
    FFrozenCols->setGeometry(port.left(), port.top(), w, port.height());
    FFrozenCorner->setGeometry(port.left(), port.top(), w, h);
    // An overlay with no fixed rows or columns of its kind is hidden, so it cannot cover scrolling
    // cells.
    FFrozenRows->setVisible(h > 0);
    FFrozenCols->setVisible(w > 0);
    FFrozenCorner->setVisible(h > 0 && w > 0);
    // The scroll positions are copied again because a geometry change may have moved the main
    // view's scroll bars without the overlays following.
    FFrozenRows->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    FFrozenCols->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TProfileTableView::SyncFrozenSections()
{
    // A model reset gives the overlays their default sizes back.
    for (QTableView *v : {FFrozenRows, FFrozenCols, FFrozenCorner}) {
        v->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
        v->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        // Column widths are copied one by one. Rows rely on the default section size copied just
        // above.
        for (int c = 0; c < FModel.columnCount(); ++c)
            v->setColumnWidth(c, columnWidth(c));
    }
    UpdateFrozenViews();
}

bool TProfileTableView::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The wheel over an overlay scrolls the table (all viewports share one origin).
    if (AEvent->type() == QEvent::Wheel && AObject != viewport()) {
        // The same event is delivered to the main viewport, and returning true keeps the overlay
        // from handling it too.
        QCoreApplication::sendEvent(viewport(), AEvent);
        return true;
    }
    return QTableView::eventFilter(AObject, AEvent);
}

void TProfileTableView::resizeEvent(QResizeEvent *AEvent)
{
    QTableView::resizeEvent(AEvent);
    UpdateFrozenViews();
}

void TProfileTableView::updateGeometries()
{
    // Qt calls this whenever the headers or scroll ranges change, so the overlays are resized
    // along with them.
    QTableView::updateGeometries();
    UpdateFrozenViews();
}

void TProfileTableView::scrollTo(const QModelIndex &AIndex, ScrollHint AHint)
{
    // The scroll positions are saved so that the base class's scrolling can be undone in the
    // directions where the cell is frozen.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    QTableView::scrollTo(AIndex, AHint);
    if (!AIndex.isValid())
        return;
    // A cell of a frozen row or column is always in view in that direction.
    if (AIndex.row() < FModel.Table().FixedRows)
        verticalScrollBar()->setValue(v);
    if (AIndex.column() < FModel.Table().FixedCols)
        horizontalScrollBar()->setValue(h);
    // A scrolling cell must not end up hidden under the frozen rows or columns.
    const QRect cell = visualRect(AIndex);
    // visualRect is in viewport coordinates. If the frozen height is 40 and the cell's top is at
    // 25, the view scrolls back 15 pixels so the cell starts just below the frozen rows.
    if (AIndex.row() >= FModel.Table().FixedRows && cell.top() < FrozenHeight())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (FrozenHeight() - cell.top()));
    if (AIndex.column() >= FModel.Table().FixedCols && cell.left() < FrozenWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (FrozenWidth() - cell.left()));
}

void TProfileTableView::SetTable(TPSTable ATable)
{
    FModel.SetTable(std::move(ATable));
    // Fitted to the header rows and a sample of the data (a P1 table holds
    // thousands of rows; measuring all of them would cost more than it shows).
    const QFontMetrics fm(font());
    const TPSTable &t = FModel.Table();
    for (int c = 0; c < t.ColumnCount(); ++c) {
        // Each width is at least 40 pixels, otherwise the widest sampled text plus 16. A 70-pixel
        // text gives 86. Only the first 200 rows are measured, and these include the header rows.
        int w = 40;
        for (int r = 0; r < std::min(t.RowCount(), 200); ++r)
            w = std::max(w, fm.horizontalAdvance(t.Cell(r, c)) + 16);
        setColumnWidth(c, w);
    }
    // Called after the widths are set, so the overlays receive the fitted widths.
    SyncFrozenSections();
}

TPSCellRange TProfileTableView::Selection() const
{
    // The bounding box of the selected cells is returned. Under ContiguousSelection this is the
    // selected rectangle itself. With nothing selected, a default range is returned.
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
    // Copy is handled here before the base class sees the key, so the base class's own copy does
    // not run.
    if (AEvent->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    QTableView::keyPressEvent(AEvent);
}
