#pragma once
// The device list view of the main window's left panel. The model holds no
// data of its own: it knows the row count and reads every row from the
// TQALList entry of the same index; the delegate draws a row as two lines,
// the caption in bold and the port description below it.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QPushButton;
class QTreeView;
class TQALList;

class TZurListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TZurListModel(const TQALList &AList, QObject *AParent = nullptr);

    // Takes the list's current count (call after the list has changed).
    void SetRowCount(int ACount);
    void SetCaption(const QString &ACaption);
    void Repaint();

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

    static constexpr int kPortDescRole = Qt::UserRole + 1;

private:
    const TQALList &FList;
    int FRowCount = 0;
    QString FCaption;
};

class TZurListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetRowHeight(int AHeight) { FRowHeight = AHeight; }
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

private:
    int FRowHeight = 0;
};

// The left panel of the main window: the menu, connect and disconnect
// buttons above the device list view. It only builds; the window wires it.
class TZurListPanel : public QWidget
{
    Q_OBJECT
public:
    TZurListPanel(const TQALList &AList, QWidget *AParent = nullptr);

    QPushButton *BtnMenu() const { return FBtnMenu; }
    QPushButton *BtnConnect() const { return FBtnConnect; }
    QPushButton *BtnDisconnect() const { return FBtnDisconnect; }
    QTreeView *View() const { return FListView; }
    TZurListModel *Model() const { return FListModel; }
    TZurListDelegate *Delegate() const { return FListDelegate; }

private:
    QPushButton *FBtnMenu = nullptr;
    QPushButton *FBtnConnect = nullptr;
    QPushButton *FBtnDisconnect = nullptr;
    QTreeView *FListView = nullptr;
    TZurListModel *FListModel = nullptr;
    TZurListDelegate *FListDelegate = nullptr;
};
