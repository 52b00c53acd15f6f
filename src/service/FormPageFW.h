#pragma once
// TPageFWForm: the "FirmWare" page. Compares the meter's firmware version
// with a firmware package (the built-in one or a file chosen by the
// operator), runs the update procedure of TFWUpdateProcess against the meter
// and shows its five phases, its status line and its progress; also offers a
// plain restart of the meter. The procedure itself, its retries, timer and
// texts live in FWUpdate; this class wires the controls to it and to the
// main window's polling. User-interface thread only.

#include "app/FormPageZur.h"

#include <array>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TFWPData;
class TFWUpdateClientLink;
class TFWUpdateProcess;

class TPageFWForm : public TPageZurForm
{
    Q_OBJECT
public:
    static constexpr int kPhaseCount = 5;

    explicit TPageFWForm(TPageHost *AHost, QWidget *AParent = nullptr);
    ~TPageFWForm() override;

    void onPageEnter() override;
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void ClearValues() override;
    void on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                    const TDUR207_config_factory &Adata, bool ACompatibleVersion) override;
    void on_zur_read_fw_update_info(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                    const TDUR207_fw_update_info &Adata) override;

    const TFWPData &FWP() const { return *FFWP; }
    bool UpdateInProgress() const;
    // The procedure of the running or the last update; null before the first.
    TFWUpdateProcess *UpdateProcess() const { return FProcess.get(); }
    // The phase the list shows: 0 (hidden) or 1..5.
    int ShownPhase() const { return FShownPhase; }

    // The built-in package; the version field shows its number. A missing
    // or unreadable package only leaves the field empty.
    void LoadDefaultPackage();
    // A package file chosen by the operator ("..." after the file dialog).
    void LoadPackageFile(const QString &AFileName);

private:
    void ShowPhase(int APhase);
    void BtnOpenClick();
    void BtnUpdateClick();
    void BtnRestartClick();
    void StartUpdate();
    void UpdateFinished(bool ASuccess, const QString &AMessage);

    std::unique_ptr<TFWPData> FFWP;
    // Made anew for each update, so answers of an earlier one are dropped.
    std::unique_ptr<TFWUpdateClientLink> FLink;
    std::unique_ptr<TFWUpdateProcess> FProcess;
    int FShownPhase = 0;

    QLineEdit *EZurName = nullptr;
    QLineEdit *EZurVer = nullptr;
    QLineEdit *EFileVer = nullptr;
    QToolButton *BtnOpen = nullptr;
    QPushButton *BtnUpdate = nullptr;
    QPushButton *BtnRestart = nullptr;
    QLabel *LStatus = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QGridLayout *FPhaseGrid = nullptr;
    QLabel *LPhases = nullptr;
    std::array<QLabel *, kPhaseCount> LPhase{};
    QLabel *ImageArrow = nullptr;
};
