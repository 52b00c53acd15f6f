#pragma once
// TPageZurForm: base of every page that shows meter data. The main window
// hands every answer of the periodic reads to every page through the
// virtual handlers below (valid or not: a handler checks ValidResponse
// before trusting Adata), and on each polling pass asks every page which
// reads it wants (RefreshValues). All of it runs on the user-interface
// thread while the client's worker waits, so handlers must not block: boxes
// are posted (PostInfoMessage / PostErrorMessage), never shown directly.

#include "app/FormPage.h"
#include "app/PageRefresh.h"
#include "meter/DUR207Records.h"
#include "modbus/ModbusTypes.h"

#include <QString>

#include <cstdint>

class QChart;
class TDUR207Client;
class TDUR207Storage;
class TIniFileLocaleSafe;
class TPageHost;
class TQALObj;

#define ROVAV_PAGE_HANDLER(NAME, RECORD) \
    virtual void NAME(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, const RECORD &Adata)

class TPageZurForm : public TPageForm
{
    Q_OBJECT
public:
    // AHost may be null (a page on its own, as in tests): the accessors then
    // give a disconnected, empty state.
    explicit TPageZurForm(TPageHost *AHost, QWidget *AParent = nullptr);

    TPageHost *Host() const { return FHost; }
    // The main window calls this while it is destroyed: Qt deletes the pages
    // only after the window's own part is gone, so from then on a page must
    // see no host at all.
    void DetachHost() { FHost = nullptr; }

    // Polling and clearing.
    virtual void RefreshValues(TPageZurRefreshDataSet &ARefreshData);
    virtual void ClearValues();

    // The answers of the thirteen periodic reads.
    virtual void on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                            const TDUR207_config_factory &Adata, bool ACompatibleVersion);
    ROVAV_PAGE_HANDLER(on_zur_read_config_user, TDUR207_config_user);
    ROVAV_PAGE_HANDLER(on_zur_read_rtc, TDUR207_RTC);
    ROVAV_PAGE_HANDLER(on_zur_read_measurement_values, TDUR207_measurement_values);
    ROVAV_PAGE_HANDLER(on_zur_read_status, TDUR207_status);
    ROVAV_PAGE_HANDLER(on_zur_read_energy, TDUR207_energy);
    ROVAV_PAGE_HANDLER(on_zur_read_statistics, TDUR207_statistics);
    ROVAV_PAGE_HANDLER(on_zur_read_statistics_dt, TDUR207_statistics_dt);
    ROVAV_PAGE_HANDLER(on_zur_read_statistics_MB, TDUR207_statistics_MB);
    ROVAV_PAGE_HANDLER(on_zur_read_storage_info, TDUR207_storage_info);
    ROVAV_PAGE_HANDLER(on_zur_read_fw_update_info, TDUR207_fw_update_info);
    ROVAV_PAGE_HANDLER(on_zur_read_dft_hr_i, TDUR207_DFT_HR_I);
    ROVAV_PAGE_HANDLER(on_zur_read_dft_hr_u, TDUR207_DFT_HR_U);

    // Settings: keys in the section named after the page's class.
    virtual void SaveINI(TIniFileLocaleSafe &AIni);
    virtual void LoadINI(TIniFileLocaleSafe &AIni);

    // Accessors of the shared connection.
    const TQALObj &ZurActive() const;
    uint8_t ZurUnitID() const;
    TDUR207Client *ZurClient() const;     // null without a main window
    bool ZurConnected() const;
    bool PortOpened() const;
    bool OfflineMode() const;
    TDUR207Storage *ZurStorage() const;   // null without a main window
    QString ZurProductName() const;
    QString ZurVendorName() const;
    QString ZurDescription() const;
    uint32_t ZurConnectTimeout() const;
    void SetZurConnectTimeout(uint32_t AValue);
    uint32_t zur_pin() const;
    void Set_zur_pin(uint32_t AValue);
    bool RefreshDisabled() const;
    void SetRefreshDisabled(bool AValue);
    TDUR207_config_factory zur_config_factory() const;
    TDUR207_config_user zur_config_user() const;
    TDUR207_RTC zur_RTC() const;
    TDUR207_measurement_values zur_measurement_values() const;
    TDUR207_status zur_status() const;
    TDUR207_energy zur_energy() const;
    TDUR207_statistics zur_statistics() const;
    TDUR207_statistics_dt zur_statistics_dt() const;
    TDUR207_statistics_MB zur_statistics_MB() const;
    TDUR207_storage_info zur_storage_info() const;
    TDUR207_fw_update_info zur_fw_update_info() const;
    TDUR207_DFT_HR_I zur_dft_hr_i() const;
    TDUR207_DFT_HR_U zur_dft_hr_u() const;

    // Helpers.
    bool ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText) const;
    bool CheckPIN();
    // The gate in front of every function that writes to the meter.
    bool CheckFunctionAvailable(bool ANeedPIN);
    void SetStatusText(const QString &AText);
    // Shown after the current callback has returned; a second post before
    // the first is shown replaces it.
    void PostInfoMessage(const QString &AText);
    void PostErrorMessage(const QString &AText);
    // Font sizes that follow the chart's size.
    static void ScaleChartFonts(QChart *AChart);

    TDialogProvider &Dialogs() override;

protected:
    void Created() override;

private:
    void PostMessage(const QString &AText, bool AError);
    void ShowPostedMessage();

    TPageHost *FHost;
    QString FPendingMessage;
    bool FPendingIsError = false;
};

#undef ROVAV_PAGE_HANDLER
