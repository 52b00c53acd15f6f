/*
 * Shows the device list in a one-column view with two text lines per entry. TZurListModel reads
 * captions and port descriptions straight from the document's list but keeps its own row count.
 * TZurListPanel sets that count when the document reports a reload or changed entries.
 * TZurListDelegate draws each row as a bold caption above a grey port description. TZurListDialogs
 * forwards list questions and file dialogs to the shared dialog provider with its owner widget as
 * parent.
 */
#include "app/FormZurListView.h"

#include "app/FormDialogs.h"
#include "devices/ZurList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// Holds a reference to the list; the row count is kept apart and changes only through SetRowCount.
TZurListModel::TZurListModel(const TQALList &AList, QObject *AParent)
    : QAbstractTableModel(AParent),
      FList(AList)
{
}

// A full reset, so views drop their selection and the panel has to choose a row again.
void TZurListModel::SetRowCount(int ACount)
{
    beginResetModel();
    FRowCount = ACount;
    endResetModel();
}

void TZurListModel::SetCaption(const QString &ACaption)
{
    FCaption = ACaption;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

// Repaints column 0 of all rows without a reset, keeping the selection; nothing is emitted for an
// empty model.
void TZurListModel::Repaint()
{
    if (FRowCount > 0)
        emit dataChanged(index(0, 0), index(FRowCount - 1, 0));
}

int TZurListModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : FRowCount;
}

int TZurListModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : 1;
}

QVariant TZurListModel::data(const QModelIndex &AIndex, int ARole) const
{
    // The view's row count may lag behind a list that failed half-way
    // through a load; rows beyond the list draw nothing.
    if (!AIndex.isValid() || AIndex.row() >= FList.Count())
        return {};
    // The tooltip repeats the caption, which shows the full text where the delegate has elided it.
    if (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole)
        return FList.Captions(AIndex.row());
    // Custom role that the delegate reads for the second line.
    if (ARole == kPortDescRole)
        return FList.PortDesc(AIndex.row());
    return {};
}

QVariant TZurListModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (ASection == 0 && AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole)
        return FCaption;
    return {};
}

// Fills the cell, then splits its inner rect (inset 2 px) into halves: the bold caption on top,
// and the port description below, indented 2 px and drawn in the disabled text colour unless
// selected. For example, a 60 px row gives a 56 px inner rect and two 28 px halves; for odd
// heights the lower half gets the extra pixel.
void TZurListDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                             const QModelIndex &AIndex) const
{
    const bool selected = AOption.state & QStyle::State_Selected;
    const QPalette &pal = AOption.palette;
    APainter->save();
    APainter->fillRect(AOption.rect, selected ? pal.highlight() : pal.base());
    const QRect r = AOption.rect.adjusted(2, 2, -2, -2);
    const QRect upper(r.left(), r.top(), r.width(), r.height() / 2);
    const QRect lower(r.left() + 2, r.top() + r.height() / 2, r.width() - 2, r.height() - r.height() / 2);
    QFont bold = AOption.font;
    bold.setBold(true);
    APainter->setFont(bold);
    APainter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    APainter->drawText(upper, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(bold).elidedText(AIndex.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                     upper.width()));
    APainter->setFont(AOption.font);
    APainter->setPen(selected ? pal.color(QPalette::HighlightedText)
                              : pal.color(QPalette::Disabled, QPalette::Text));
    APainter->drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(AOption.font)
                           .elidedText(AIndex.data(TZurListModel::kPortDescRole).toString(), Qt::ElideRight,
                                       lower.width()));
    APainter->restore();
}

QSize TZurListDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    QSize s = QStyledItemDelegate::sizeHint(AOption, AIndex);
    // A positive FRowHeight wins; otherwise the row is three font lines high.
    s.setHeight(FRowHeight > 0 ? FRowHeight : 3 * QFontMetrics(AOption.font).height());
    return s;
}

TZurListPanel::TZurListPanel(TZurListDocument &ADocument, QWidget *AParent)
    : QWidget(AParent),
      FDocument(ADocument)
{
    setObjectName(QStringLiteral("PanelLeft"));
    auto *left = new QVBoxLayout(this);
    left->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    FBtnMenu = new QPushButton(QStringLiteral("..."), this);
    FBtnMenu->setObjectName(QStringLiteral("BtnMenu"));
    FBtnMenu->setFixedWidth(36);
    FBtnConnect = new QPushButton(tr("Připojit"), this);
    FBtnConnect->setObjectName(QStringLiteral("BtnConnect"));
    FBtnDisconnect = new QPushButton(tr("Odpojit"), this);
    FBtnDisconnect->setObjectName(QStringLiteral("BtnDisconnect"));
    for (QPushButton *b : {FBtnConnect, FBtnDisconnect}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    buttons->addWidget(FBtnMenu);
    buttons->addWidget(FBtnConnect, 1);
    buttons->addWidget(FBtnDisconnect, 1);
    left->addLayout(buttons);

    FListView = new QTreeView(this);
    FListView->setObjectName(QStringLiteral("ListView"));
    // The panel is at least as wide as the list's 120 px and the button row's
    // own minimum, so a narrow window never cuts the captions of the buttons.
    FListView->setMinimumWidth(120);
    FListModel = new TZurListModel(ADocument.List(), this);
    FListDelegate = new TZurListDelegate(this);
    FListView->setModel(FListModel);
    FListView->setItemDelegate(FListDelegate);
    FListView->setRootIsDecorated(false);
    // Every row gets the same height from the delegate's sizeHint, so uniformRowHeights lets the
    // view skip measuring each row.
    FListView->setUniformRowHeights(true);
    FListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListView->setSelectionMode(QAbstractItemView::SingleSelection);
    FListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FListView->setContextMenuPolicy(Qt::CustomContextMenu);
    FListView->header()->setStretchLastSection(true);
    FListView->header()->setSectionsClickable(false);
    FListView->setColumnWidth(0, 250);
    left->addWidget(FListView, 1);

    // The header caption follows the document: it is set now and again on each StateChanged.
    FListModel->SetCaption(ADocument.Caption());
    connect(&ADocument, &TZurListDocument::Reloaded, this, &TZurListPanel::ListReloaded);
    connect(&ADocument, &TZurListDocument::EntriesChanged, this, &TZurListPanel::EntriesChanged);
    connect(&ADocument, &TZurListDocument::StateChanged, this,
            [this] { FListModel->SetCaption(FDocument.Caption()); });
}

int TZurListPanel::SelectedRow() const
{
    const QModelIndexList rows = FListView->selectionModel()->selectedRows();
    // Returns -1 when nothing is selected; in single selection at most one row is returned.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TZurListPanel::SelectRow(int ARow)
{
    // An index outside the model clears the selection instead of selecting a row.
    if (ARow >= 0 && ARow < FListModel->rowCount())
        FListView->setCurrentIndex(FListModel->index(ARow, 0));
    else
        FListView->selectionModel()->clearSelection();
}

// After the reset, row 0 is selected, then FRememberedRow if it is below the new count; the
// remembered row then falls back to 0 for the next reload. For example, with count 5, a remembered
// 3 selects row 3, while a remembered 7 leaves row 0 selected.
void TZurListPanel::ListReloaded()
{
    const int count = FDocument.List().Count();
    FListModel->SetRowCount(count);
    if (count > 0)
        SelectRow(0);
    if (FRememberedRow < count)
        SelectRow(FRememberedRow);
    FRememberedRow = 0;
}

void TZurListPanel::EntriesChanged()
{
    // A new row count resets the model; an edited entry only repaints, so
    // the selection stays.
    const int count = FDocument.List().Count();
    if (FListModel->rowCount() != count)
        FListModel->SetRowCount(count);
    else
        FListModel->Repaint();
}

// Each dialog is forwarded with FOwner as its parent widget.
void TZurListDialogs::ShowErrorMessage(const QString &AText)
{
    FDialogs.ShowErrorMessage(FOwner, AText);
}

bool TZurListDialogs::AskOkCancel(const QString &AText)
{
    return FDialogs.AskOkCancel(FOwner, AText);
}

TAskResult TZurListDialogs::AskYesNoCancel(const QString &AText)
{
    return FDialogs.AskYesNoCancel(FOwner, AText);
}

QString TZurListDialogs::OpenFileName(const TFileDialogRequest &ARequest)
{
    return FDialogs.OpenFileName(FOwner, ARequest);
}

QString TZurListDialogs::SaveFileName(const TFileDialogRequest &ARequest)
{
    return FDialogs.SaveFileName(FOwner, ARequest);
}

bool TZurListDialogs::EditZURObj(TQALObj &AObj)
{
    return FDialogs.EditZURObj(FOwner, AObj);
}
