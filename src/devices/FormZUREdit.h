#pragma once
// TQALEditForm: "Parametry připojení elektroměru", edits one device-list
// entry. OK closes the dialog only when the entry is complete and in range;
// otherwise the first failing check is shown in an error box over the
// dialog. The entry changes only when OK is accepted.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TDialogProvider;
class TQALObj;

class TQALEditForm : public QDialog
{
    Q_OBJECT
public:
    TQALEditForm(TQALObj &AQAL, TDialogProvider &ADialogs, QWidget *AParent = nullptr);

private:
    void ShowValues();
    void PortTypeChosen();
    void TryAccept();
    int SelectedPortType() const;

    TQALObj &FQAL;
    TDialogProvider &FDialogs;
    QLineEdit *FEditCaption;
    QLineEdit *FEditUnitID;
    QRadioButton *FRadio[3];
    QTabWidget *FTabs;
    QWidget *FTabCOM;
    QWidget *FTabNet;
    QComboBox *FComboPort;
    QComboBox *FComboBaud;
    QComboBox *FComboParity;
    QLineEdit *FEditHost;
    QLineEdit *FEditPort;
};

// Shows the connection dialog on AZurObj modally; true when closed with OK.
bool EditZURObj(TQALObj &AZurObj, TDialogProvider &ADialogs, QWidget *AParent);
