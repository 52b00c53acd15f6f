#pragma once
// TZurSessionSink: what receives the meter session's records. The session
// hands every answer of the periodic reads to every sink (valid or not: a
// handler checks the session's ValidResponse before trusting Adata), asks
// every sink on each refresh pass which reads it wants, and tells the sinks
// when the values are cleared. Widget-free: the viewer's page base class
// implements it, a headless program its own sink.
//
// Threading: called where the session's client completes (the owner thread
// by default); handlers must not wait for the client's worker.

#include "app/PageRefresh.h"
#include "meter/DUR207Records.h"
#include "modbus/ModbusTypes.h"

#include <QString>

#include <cstdint>

class TZurSessionSink
{
public:
    virtual ~TZurSessionSink() = default;

    // Adds the reads this sink wants on this pass.
    virtual void RefreshValues(TPageZurRefreshDataSet &ARefreshData);
    virtual void ClearValues();

    virtual void on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                            const TDUR207_config_factory &Adata, bool ACompatibleVersion);
#define ROVAV_SINK_HANDLER(NAME, RECORD) \
    virtual void NAME(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, const RECORD &Adata)
    ROVAV_SINK_HANDLER(on_zur_read_config_user, TDUR207_config_user);
    ROVAV_SINK_HANDLER(on_zur_read_rtc, TDUR207_RTC);
    ROVAV_SINK_HANDLER(on_zur_read_measurement_values, TDUR207_measurement_values);
    ROVAV_SINK_HANDLER(on_zur_read_status, TDUR207_status);
    ROVAV_SINK_HANDLER(on_zur_read_energy, TDUR207_energy);
    ROVAV_SINK_HANDLER(on_zur_read_statistics, TDUR207_statistics);
    ROVAV_SINK_HANDLER(on_zur_read_statistics_dt, TDUR207_statistics_dt);
    ROVAV_SINK_HANDLER(on_zur_read_statistics_MB, TDUR207_statistics_MB);
    ROVAV_SINK_HANDLER(on_zur_read_storage_info, TDUR207_storage_info);
    ROVAV_SINK_HANDLER(on_zur_read_fw_update_info, TDUR207_fw_update_info);
    ROVAV_SINK_HANDLER(on_zur_read_dft_hr_i, TDUR207_DFT_HR_I);
    ROVAV_SINK_HANDLER(on_zur_read_dft_hr_u, TDUR207_DFT_HR_U);
#undef ROVAV_SINK_HANDLER
};
