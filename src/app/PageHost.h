#pragma once
// TPageHost: what a page may read and ask of the main window. The main
// window implements it over its meter session; a page reaches the shared connection only through
// these accessors (and never reads the client's records directly). Used on
// the user-interface thread only.

#include "meter/DUR207Records.h"
#include "modbus/ClientBinding.h"
#include "modbus/ModbusTypes.h"

#include <QString>

#include <cstdint>

class TArchiveMeterSource;
class TDUR207Client;
class TDUR207Storage;
class TDialogProvider;
class TQALObj;
class TZurSessionSink;

class TPageHost
{
public:
    virtual ~TPageHost() = default;

    virtual const TQALObj &ZurActive() const = 0;
    virtual uint8_t ZurUnitID() const = 0;
    virtual TDUR207Client &ZurClient() = 0;
    virtual bool ZurConnected() const = 0;
    virtual bool PortOpened() const = 0;
    virtual bool OfflineMode() const = 0;
    virtual TDUR207Storage &ZurStorage() = 0;
    // The archive meter shown in archive mode (offline mode with the
    // archive instead of a card); null otherwise.
    virtual TArchiveMeterSource *ArchiveSource() { return nullptr; }
    virtual QString ZurProductName() const = 0;
    virtual QString ZurVendorName() const = 0;
    virtual QString ZurDescription() const = 0;
    virtual uint32_t ZurConnectTimeout() const = 0;
    virtual void SetZurConnectTimeout(uint32_t AValue) = 0;
    virtual uint32_t zur_pin() const = 0;
    virtual void Set_zur_pin(uint32_t AValue) = 0;
    virtual bool RefreshDisabled() const = 0;
    virtual void SetRefreshDisabled(bool AValue) = 0;

    virtual const TDUR207_config_factory &zur_config_factory() const = 0;
    virtual const TDUR207_config_user &zur_config_user() const = 0;
    virtual const TDUR207_RTC &zur_RTC() const = 0;
    virtual const TDUR207_measurement_values &zur_measurement_values() const = 0;
    virtual const TDUR207_status &zur_status() const = 0;
    virtual const TDUR207_energy &zur_energy() const = 0;
    virtual const TDUR207_statistics &zur_statistics() const = 0;
    virtual const TDUR207_statistics_dt &zur_statistics_dt() const = 0;
    virtual const TDUR207_statistics_MB &zur_statistics_MB() const = 0;
    virtual const TDUR207_storage_info &zur_storage_info() const = 0;
    virtual const TDUR207_fw_update_info &zur_fw_update_info() const = 0;
    virtual const TDUR207_DFT_HR_I &zur_dft_hr_i() const = 0;
    virtual const TDUR207_DFT_HR_U &zur_dft_hr_u() const = 0;

    // No error and the active unit id (anything in offline mode); a valid
    // answer also marks the meter connected.
    virtual bool ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText) = 0;
    // The PIN gate in front of protected writes; may show the PIN dialog.
    virtual bool CheckPIN() = 0;
    virtual void UpdateStatusBarText(const QString &AText) = 0;
    virtual TDialogProvider &Dialogs() = 0;
    // Adds a page as a sink of the host's session for as long as the binding
    // lives; a host without a session (a test's stand-in) feeds its pages
    // itself and binds nothing.
    virtual TBinding AddSink(TZurSessionSink &) { return {}; }
};
