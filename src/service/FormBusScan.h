#pragma once
// TBusScanForm: the "Hledat elektroměry na lince..." dialog. The operator
// picks a serial line with the rates and parities to try (or a TCP/UDP
// gateway) and a range of unit ids; TBusScanner asks each of them, the
// dialog shows the progress and the meters found, and "Přidat do seznamu"
// adds the checked ones to the device list. Errors are shown in the status
// line, never in a message box. User-interface thread only.

#include "service/BusScanner.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class TQALList;

class TBusScanForm : public QDialog
{
    Q_OBJECT
public:
    TBusScanForm(TQALList &AList, QWidget *AParent = nullptr);
    ~TBusScanForm() override;

    // Entries added to the list while the dialog was open.
    int Added() const { return FAdded; }
    TBusScanner &Scanner() { return FScanner; }
    // The options the controls describe; throws EBusScanError.
    TBusScanOptions OptionsFromControls() const;

    void StartScan();
    void AddChecked();

protected:
    void reject() override;

private:
    void OnProgress(const TBusScanProgress &AProgress);
    void OnFound(const TBusScanHit &AHit);
    void OnFinished(bool AStopped, const QString &AError);
    void UpdateStates();

    TQALList &FList;
    TBusScanner FScanner;
    TBusScanOptions FScanOptions; // of the scan whose hits are listed
    std::vector<TBusScanHit> FHits;
    int FAdded = 0;

    QComboBox *FPortType = nullptr;
    QStackedWidget *FLinkPages = nullptr;
    QComboBox *FCOMPort = nullptr;
    std::vector<std::pair<TComPortBaudRate, QCheckBox *>> FBauds;
    std::vector<std::pair<TComPortParity, QCheckBox *>> FParities;
    QLineEdit *FHost = nullptr;
    QSpinBox *FNetPort = nullptr;
    QSpinBox *FFirstUnit = nullptr;
    QSpinBox *FLastUnit = nullptr;
    QSpinBox *FMargin = nullptr;
    QCheckBox *FStopAtFirst = nullptr;
    QPushButton *FBtnStart = nullptr;
    QPushButton *FBtnStop = nullptr;
    QPushButton *FBtnAdd = nullptr;
    QProgressBar *FProgress = nullptr;
    QLabel *FStatus = nullptr;
    QTreeWidget *FFound = nullptr;
};

// Runs the dialog modally; returns the number of entries it added to AList.
int ShowBusScanDialog(QWidget *AParent, TQALList &AList);
