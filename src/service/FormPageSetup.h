#pragma once
// TPageSetupForm: the "Nastavení" page. Shows the meter's user configuration
// as an editable form and writes it back after the checks and a
// confirmation; changes the meter's PIN; assigns a Modbus address to the
// meter with a given serial number. The checks, conversions and texts live
// in SetupLogic; this class only wires the controls to them and to the
// meter client. User-interface thread only.

#include "app/FormPageZur.h"
#include "service/SetupLogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TPageSetupForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageSetupForm(TPageHost *AHost, QWidget *AParent = nullptr);

    void onPageEnter() override;
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void ClearValues() override;
    void on_zur_read_config_user(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                 const TDUR207_config_user &Adata) override;

    // The form holds a configuration read since the page was entered or cleared.
    bool ConfigReaded() const { return config_readed; }
    // What the operator has in the form now.
    TSetupInput FormInput() const;

private:
    void FillForm(const TDUR207_config_user &AConfig);
    void UpdateDerivedLabels();
    QWidget *FieldWidget(TSetupField AField) const;
    void FailCheck(const TSetupCheck &ACheck);
    void SetAllMStream(bool AChecked);

    void BtnSetupClick();
    void BtnReloadClick();
    void BtnChangePINClick();
    void BtnSetIDClick();

    bool config_readed = false;

    QLineEdit *Emodbus_address;
    QComboBox *CBmodbus_baudrate;
    QLineEdit *ECTR;
    QLineEdit *EVTR;
    QLineEdit *EMC;
    QComboBox *CBmode_3p3w;
    QLineEdit *Evoltage_over_Th;
    QLineEdit *Evoltage_sag_Th;
    QLineEdit *Evoltage_loss_Th;
    QLineEdit *Ecurrent_over_Th;
    QLineEdit *Eoverload_duration;
    QLineEdit *ETHD_voltage_Th;
    QLineEdit *ETHD_current_Th;
    QLineEdit *EMaxkW;
    QListWidget *CHLBmstream;
    QLineEdit *EDesc;
    QLabel *LCTR;
    QLabel *LVTR;
    QLabel *LVover;
    QLabel *LVsag;
    QLabel *LVloss;
    QLabel *LIover;
    QPushButton *BtnSetup;
    QPushButton *BtnReload;
    QPushButton *BtnChangePIN;
    QPushButton *BtnSetID;
    QLineEdit *ENewAddr;
    QLineEdit *ESN;
};
