#pragma once
// TPageCalibrForm: the hidden "Kalibrace" page, the production tool. Unlocks
// the meter's factory functions with an access code, writes the factory
// configuration, and runs the calibration steps one by one after checking
// the test bench's conditions on the live values; a reference meter on the
// same line may supply the reference value. The conditions, texts and step
// order live in CalibrLogic; this class wires the controls to them and to
// the meter client. User-interface thread only.

#include "app/FormPageZur.h"
#include "service/CalibrLogic.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TPageCalibrForm : public TPageZurForm
{
    Q_OBJECT
public:
    static constexpr uint32_t kCalibrationConnectTimeout = 60000; // ms
    static constexpr int kRefUpdateInterval = 1000;               // ms

    explicit TPageCalibrForm(TPageHost *AHost, QWidget *AParent = nullptr);

    void onPageEnter() override;
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void ClearValues() override;
    void on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                    const TDUR207_config_factory &Adata, bool ACompatibleVersion) override;
    void on_zur_read_measurement_values(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                        const TDUR207_measurement_values &Adata) override;
    void on_zur_read_status(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                            const TDUR207_status &Adata) override;
    void SaveINI(TIniFileLocaleSafe &AIni) override;
    void LoadINI(TIniFileLocaleSafe &AIni) override;

    TCalibrSelection Selection() const;
    bool WaitingForCalibration() const { return waiting_for_calibration; }
    bool ConfigFactoryLoaded() const { return config_factory_loaded; }
    bool WaitingForMsrRef() const { return waiting_for_msr_ref; }

private:
    void BuildFactoryGroup(QGroupBox *ABox);
    void BuildCalibrationGroup(QGroupBox *ABox);
    void BuildReferenceGroup(QGroupBox *ABox);
    void BuildLiveGroup(QGroupBox *ABox);

    void ShowCalStatus(const QString &AText, TCalSound ASound);
    void ShowCalStatus(const TCalStatus &AStatus) { ShowCalStatus(AStatus.Text, AStatus.Sound); }
    void SetSelection(const TCalibrSelection &ASel);
    void UpdateConditionDisplay();
    void SetCalibrationControlsEnabled(bool AEnabled);
    void EndCalibrationWait();
    void OnCalibrationAnswer(uint32_t AGeneration, uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                             uint16_t AResult);

    void BtnAccessCodeClick();
    void BtnCfgFactoryClick();
    void BtnCalibrateClick();
    void BtnNextClick();
    void RefUpdateTimerTimer();

    bool config_factory_loaded = false;
    TDUR207_config_factory config_factory{};
    uint32_t saved_zur_connect_timeout = 0;
    bool waiting_for_calibration = false;
    bool waiting_for_msr_ref = false;
    uint8_t FRefUnitID = 0;
    TCalibrSelection FRunning; // the step being calibrated
    uint32_t FCalGeneration = 0;

    QComboBox *CBProductCode;
    QComboBox *CBVnom;
    QComboBox *CBInom;
    QComboBox *CBVerHW;
    QLineEdit *ESN;
    QPushButton *BtnCfgFactory;
    QLineEdit *EAccessCode;
    QPushButton *BtnAccessCode;

    QGroupBox *RGCalStep;
    QButtonGroup *FStepButtons;
    QGroupBox *RGCalPhase;
    QButtonGroup *FPhaseButtons;
    QCheckBox *CHB_Phase123;
    QLabel *LCond;
    QLabel *LConditions;
    QLabel *LRefValue;
    QLineEdit *ERefValue;
    QLabel *LRefValueUnit;
    QLabel *LRefMeterConst;
    QLineEdit *ERefMeterConst;
    QLabel *LRefMeterConstUnit;
    QLabel *LRefMeterValue;
    QLineEdit *ERefMeterValue;
    QLabel *LRefMeterValueUnit;
    QPushButton *BtnCalibrate;
    QPushButton *BtnNext;
    QCheckBox *CHB_AutoNext;

    QCheckBox *CHB_RefZUR;
    QLineEdit *ERefUnitID;
    QLabel *LRefState;
    QTimer *RefUpdateTimer;

    QLabel *LU[3];
    QLabel *LI[3];
    QLabel *LPF[3];
    QLabel *PanelStatus;
};
