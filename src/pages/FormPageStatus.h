#pragma once
// TPageStatusForm: the "Status" page: uptime and last restart, the status,
// warning and error flags as a tree with signal icons, the meter's own line
// counters, and the communication test (echo transactions with random data,
// one in flight at a time, polling off meanwhile). UI thread only.

#include "app/FormPageZur.h"
#include "pages/EchoTest.h"

#include <QElapsedTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTreeWidget;

class TPageStatusForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageStatusForm(TPageHost *AHost, QWidget *AParent = nullptr);

    void onPageEnter() override;
    void onPageExit() override;
    void ClearValues() override;
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void on_zur_read_status(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                            const TDUR207_status &Adata) override;
    void on_zur_read_statistics_dt(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                   const TDUR207_statistics_dt &Adata) override;
    void on_zur_read_statistics_MB(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                   const TDUR207_statistics_MB &Adata) override;

    bool TestActive() const { return FEcho.Active(); }
    const TEchoTest &EchoTest() const { return FEcho; }

private:
    void UpdateTree();
    void BtnClearClick();
    void BtnTestClick();
    void StartTest();
    void StopTest();
    void SendEcho();
    void OnEcho(uint64_t AGeneration, uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, uint16_t ACount,
                const std::vector<uint16_t> &AValues);
    void TestLenChange(int AValue);
    uint32_t Ticks() const { return static_cast<uint32_t>(FTicks.elapsed()); }

    TEchoTest FEcho;
    // Tells the answers of an earlier run apart after a quick stop and start.
    uint64_t FTestGeneration = 0;
    QElapsedTimer FTicks;
    uint16_t s_info = 0;
    uint16_t s_warn = 0;
    uint16_t s_err = 0;

    QLineEdit *ESysTime;
    QLineEdit *EDTRestart;
    QTreeWidget *StatusTreeView;
    QLineEdit *EPktCnt;
    QLineEdit *EPktFrag;
    QLineEdit *EPktLen;
    QLineEdit *EPktUns;
    QLineEdit *EPktErrCnt;
    QLineEdit *EPTY;
    QLineEdit *ECharOV;
    QLineEdit *EBufOV;
    QPushButton *BtnClear;
    QPushButton *BtnTest;
    QLabel *LTransCount;
    QLabel *LTransDur;
    QLabel *LTestlen;
    QSlider *TestLen;
    QLabel *LLoss;
};
