#pragma once
// The device list view of the main window's left panel. The model holds no
// data of its own: it knows the row count and reads every row from the
// TQALList entry of the same index; the delegate draws a row as two lines,
// the caption in bold and the port description below it. The panel follows
// the list document (rows, selection after a load, caption);
// TZurListDialogs puts the document's questions to the window's dialogs.

#include "devices/ZurListDocument.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QPushButton;
class QTreeView;
class TDialogProvider;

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
// buttons above the device list view. It shows the document's list; the
// window wires the buttons.
class TZurListPanel : public QWidget
{
    Q_OBJECT
public:
    TZurListPanel(TZurListDocument &ADocument, QWidget *AParent = nullptr);

    // -1 when no row is selected.
    int SelectedRow() const;
    // A row outside the list clears the selection.
    void SelectRow(int ARow);
    // The row to select when the next list is loaded (the settings' choice).
    void SetRememberedRow(int ARow) { FRememberedRow = ARow; }

    QPushButton *BtnMenu() const { return FBtnMenu; }
    QPushButton *BtnConnect() const { return FBtnConnect; }
    QPushButton *BtnDisconnect() const { return FBtnDisconnect; }
    QTreeView *View() const { return FListView; }
    TZurListModel *Model() const { return FListModel; }
    TZurListDelegate *Delegate() const { return FListDelegate; }

private:
    void ListReloaded();
    void EntriesChanged();

    TZurListDocument &FDocument;
    int FRememberedRow = 0;
    QPushButton *FBtnMenu = nullptr;
    QPushButton *FBtnConnect = nullptr;
    QPushButton *FBtnDisconnect = nullptr;
    QTreeView *FListView = nullptr;
    TZurListModel *FListModel = nullptr;
    TZurListDelegate *FListDelegate = nullptr;
};

// The list document's questions, asked with the window's dialogs.
class TZurListDialogs : public TZurListQuestions
{
public:
    TZurListDialogs(TDialogProvider &ADialogs, QWidget *AOwner) : FDialogs(ADialogs), FOwner(AOwner) {}

    void ShowErrorMessage(const QString &AText) override;
    bool AskOkCancel(const QString &AText) override;
    TAskResult AskYesNoCancel(const QString &AText) override;
    QString OpenFileName(const TFileDialogRequest &ARequest) override;
    QString SaveFileName(const TFileDialogRequest &ARequest) override;
    bool EditZURObj(TQALObj &AObj) override;

private:
    TDialogProvider &FDialogs;
    QWidget *FOwner;
};
