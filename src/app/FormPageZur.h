#pragma once
// TPageZurForm: base of every page that shows meter data. Each page is a
// sink of the main window's meter session (TZurSessionSink): the session
// hands every answer of the periodic reads to every page through the sink's
// virtual handlers (valid or not: a handler checks ValidResponse before
// trusting Adata), and on each polling pass asks every page which reads it
// wants (RefreshValues). The page adds itself as a sink once it is docked
// and leaves with its binding. All of it runs on the user-interface
// thread while the client's worker waits, so handlers must not block: boxes
// are posted (PostInfoMessage / PostErrorMessage), never shown directly.

#include "app/FormPage.h"
#include "app/PageRefresh.h"
#include "meter/DUR207Records.h"
#include "modbus/ModbusTypes.h"
#include "modbus/ClientBinding.h"
#include "session/ZurSessionSink.h"

#include <QString>

#include <cstdint>

class QChart;
class TDUR207Client;
class TDUR207Storage;
class TIniFileLocaleSafe;
class TPageHost;
class TArchiveMeterSource;
class TQALObj;

class TPageZurForm : public TPageForm, public TZurSessionSink
{
    Q_OBJECT
public:
    // AHost may be null (a page on its own, as in tests): the accessors then
    // give a disconnected, empty state.
    explicit TPageZurForm(TPageHost *AHost, QWidget *AParent = nullptr);

    // The host while it lives: Qt deletes the pages only after the main
    // window's own part is gone, so a page's destructor must not use it.
    TPageHost *Host() const { return FHost; }

    // Polling and clearing (TZurSessionSink); the answers' handlers are
    // the sink's.
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void ClearValues() override;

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
    TArchiveMeterSource *ArchiveSource() const; // null unless in archive mode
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
    TBinding FSinkBinding;
    QString FPendingMessage;
    bool FPendingIsError = false;
};

