#pragma once
// The "Komunikace" window: the frames of the open link as the master sent
// and received them (a table over the client's frame monitor), filters by
// unit id, function and errors, pause, export as text or CSV, and the
// per-unit statistics. The window attaches a monitor to the client while it
// is open and takes it away when it closes, so a closed window costs the
// polling nothing. The table takes only the new frames, on a 250 ms timer,
// never per frame.
//
// Threading: the UI thread; the monitor is filled on the client's worker.

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class TModBusClient;
class TModbusMonitor;
struct TModbusFrame;

class TTrafficForm : public QWidget
{
    Q_OBJECT
public:
    TTrafficForm(TModBusClient &AClient, QWidget *AParent = nullptr);
    ~TTrafficForm() override;

    TModbusMonitor &Monitor() { return *FMonitor; }
    // Takes the new frames into the table and refreshes the statistics (the timer's work).
    void Refresh();
    // Writes what the filters show: CSV for a ".csv" name, text otherwise. Returns the error text.
    QString ExportTo(const QString &AFile) const;

private:
    void Rebuild();
    void AddRow(const TModbusFrame &AFrame);
    void RefreshStats();

    // The main window may take the client down before its child windows go.
    QPointer<TModBusClient> FClient;
    std::shared_ptr<TModbusMonitor> FMonitor;
    QSpinBox *FUnit = nullptr;
    QComboBox *FFunc = nullptr;
    QCheckBox *FErrorsOnly = nullptr;
    QPushButton *FPause = nullptr;
    QSpinBox *FCapacity = nullptr;
    QTableWidget *FTable = nullptr;
    QTableWidget *FStats = nullptr;
    QTimer *FTimer = nullptr;
    uint64_t FShownSeq = 0;
};

// Opens the window over AParent (one per parent; a second call raises it).
TTrafficForm *ShowTrafficWindow(QWidget *AParent, TModBusClient &AClient);
