#pragma once
// TPageKWHForm: the "kWh" page: the six main energy registers, the time they
// were last cleared, and clearing them. UI thread only.

#include "app/FormPageZur.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TPageKWHForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageKWHForm(TPageHost *AHost, QWidget *AParent = nullptr);

    void ClearValues() override;
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void on_zur_read_energy(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                            const TDUR207_energy &Adata) override;
    void on_zur_read_statistics_dt(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                   const TDUR207_statistics_dt &Adata) override;

private:
    void BtnClearClick();

    QLineEdit *EAP;
    QLineEdit *EAP_RP;
    QLineEdit *EAP_RN;
    QLineEdit *EAN;
    QLineEdit *EAN_RP;
    QLineEdit *EAN_RN;
    QPushButton *BtnClear;
    QLabel *LClearTime;
};
