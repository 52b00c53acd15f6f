#pragma once
// TPageRTCForm: the "Hodiny" page: the meter's clock beside the computer's,
// a warning when they differ by more than five minutes, and setting the
// meter's clock to the computer's time or to a chosen date and time. The
// clock is also read once in the background after each connection.
// UI thread only.

#include "app/FormPageZur.h"

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTimer;

class TPageRTCForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageRTCForm(TPageHost *AHost, QWidget *AParent = nullptr);

    void ClearValues() override;
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void on_zur_read_rtc(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                         const TDUR207_RTC &Adata) override;

    // One tick of the 1000 ms timer (public for tests).
    void Timer1Timer();

private:
    void RGRTCClick();
    void BitBtn1Click();
    bool OwnDateTime() const;

    QLineEdit *ERTC;
    QLabel *Image1;
    QLabel *LPC;
    QGroupBox *RGRTC;
    QButtonGroup *FRGRTCItems;
    QDateEdit *DTPDate;
    QTimeEdit *DTPTime;
    QPushButton *BitBtn1;
    QTimer *Timer1;
};
