#pragma once
// The "Ruční požadavek" window: one Modbus request composed by hand (unit
// id, function 3, 4, 6, 16, 20 or 23, address, count or values, decimal or
// hexadecimal), sent once or every N ms, on the connected meter's client.
// The answer shows as registers (hex and decimal) and as the record when the
// address starts one. Writes ask first and pass the host's PIN gate; errors
// (exceptions, timeouts, bad input, no meter) show in the window.
//
// Threading: the UI thread.

#include "session/ZurRawRequest.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class TPageHost;

class TRawRequestForm : public QWidget
{
    Q_OBJECT
public:
    TRawRequestForm(TPageHost &AHost, QWidget *AParent = nullptr);

    // "Odeslat": sends the request once (asks first for a write).
    void SendClick();
    // Starts or stops sending every N ms.
    void SetRepeating(bool AOn);
    bool Busy() const { return FBusy; }

private:
    // Checks the input and, for a write, asks and passes the PIN gate; false stops.
    bool Prepare(bool AAsk);
    void SendPrepared();
    void ShowStatus(const QString &AText, bool AError);
    void FuncChanged();

    TPageHost &FHost;
    QSpinBox *FUnit = nullptr;
    QComboBox *FFunc = nullptr;
    QLineEdit *FAddr = nullptr;
    QLineEdit *FValues = nullptr;
    QLineEdit *FReadAddr = nullptr;
    QSpinBox *FPeriod = nullptr;
    QPushButton *FSend = nullptr;
    QPushButton *FRepeat = nullptr;
    QLabel *FStatus = nullptr;
    QPlainTextEdit *FAnswer = nullptr;
    QTimer *FTimer = nullptr;
    bool FBusy = false;
    TZurRawRequest FReq;  // the request being sent (repeated)
    uint8_t FReqUnit = 1;
};

// Opens the window over AParent (one per parent; a second call raises it).
TRawRequestForm *ShowRawRequestWindow(QWidget *AParent, TPageHost &AHost);
