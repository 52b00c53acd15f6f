#pragma once
// The thirteen records the meter is polled for, in one table: the name the
// command line uses, the refresh member that asks for it, the client's read
// operation and event, and the session sink's handler. The table's order is
// the refresh members' order (the order in which a pass sends its reads).
// Every user of a record list walks this table with ForEachZurRecord instead
// of spelling the records out again.

#include "meter/DUR207Client.h"
#include "session/ZurSessionSink.h"

#include <tuple>

template <class TRecord, class TEvent = TDUR207Client::TReadEvent<TRecord>,
          class TSinkCall = void (TZurSessionSink::*)(uint8_t, TMBCBError, const QString &, const TRecord &)>
struct TZurRecordEntry
{
    using TRecordType = TRecord;
    using TEventType = TEvent;
    // config_factory's event and handler carry the compatibility flag.
    static constexpr bool kHasCompatibleFlag = std::is_same_v<TRecord, TDUR207_config_factory>;

    const char *Name;
    TPageZurRefreshData Refresh;
    void (TDUR207Client::*Read)(uint8_t AUnitID);
    TClientEvent<TEvent> TDUR207Client::*Event;
    TSinkCall Sink;
};

namespace ZurRecordTableDetail {
using C = TDUR207Client;
using S = TZurSessionSink;
template <class R>
using E = TZurRecordEntry<R>;
inline const auto kTable = std::make_tuple(
    TZurRecordEntry<TDUR207_config_factory, C::Ton_zur_read_config_factory,
                    void (S::*)(uint8_t, TMBCBError, const QString &, const TDUR207_config_factory &, bool)>{
        "config_factory", refresh_config_factory, &C::zur_read_config_factory, &C::on_zur_read_config_factory,
        &S::on_zur_read_config_factory},
    E<TDUR207_config_user>{"config_user", refresh_config_user, &C::zur_read_config_user, &C::on_zur_read_config_user,
                           &S::on_zur_read_config_user},
    E<TDUR207_RTC>{"rtc", refresh_rtc, &C::zur_read_rtc, &C::on_zur_read_rtc, &S::on_zur_read_rtc},
    E<TDUR207_measurement_values>{"measurement_values", refresh_measurement_values, &C::zur_read_measurement_values,
                                  &C::on_zur_read_measurement_values, &S::on_zur_read_measurement_values},
    E<TDUR207_status>{"status", refresh_status, &C::zur_read_status, &C::on_zur_read_status, &S::on_zur_read_status},
    E<TDUR207_energy>{"energy", refresh_energy, &C::zur_read_energy, &C::on_zur_read_energy, &S::on_zur_read_energy},
    E<TDUR207_statistics>{"statistics", refresh_statistics, &C::zur_read_statistics, &C::on_zur_read_statistics,
                          &S::on_zur_read_statistics},
    E<TDUR207_statistics_dt>{"statistics_dt", refresh_statistics_dt, &C::zur_read_statistics_dt,
                             &C::on_zur_read_statistics_dt, &S::on_zur_read_statistics_dt},
    E<TDUR207_statistics_MB>{"statistics_MB", refresh_statistics_MB, &C::zur_read_statistics_MB,
                             &C::on_zur_read_statistics_MB, &S::on_zur_read_statistics_MB},
    E<TDUR207_storage_info>{"storage_info", refresh_storage_info, &C::zur_read_storage_info,
                            &C::on_zur_read_storage_info, &S::on_zur_read_storage_info},
    E<TDUR207_fw_update_info>{"fw_update_info", refresh_fw_update_info, &C::zur_read_fw_update_info,
                              &C::on_zur_read_fw_update_info, &S::on_zur_read_fw_update_info},
    E<TDUR207_DFT_HR_I>{"dft_hr_i", refresh_dft_hr_i, &C::zur_read_dft_hr_i, &C::on_zur_read_dft_hr_i,
                        &S::on_zur_read_dft_hr_i},
    E<TDUR207_DFT_HR_U>{"dft_hr_u", refresh_dft_hr_u, &C::zur_read_dft_hr_u, &C::on_zur_read_dft_hr_u,
                        &S::on_zur_read_dft_hr_u});
static_assert(std::tuple_size_v<std::remove_const_t<decltype(kTable)>> == kPageZurRefreshDataCount - 1);
} // namespace ZurRecordTableDetail

// Calls AFunc(entry) for every record, in table order.
template <class F>
void ForEachZurRecord(F &&AFunc)
{
    std::apply([&AFunc](const auto &...AEntries) { (AFunc(AEntries), ...); }, ZurRecordTableDetail::kTable);
}

// The values of all thirteen records (one member per record type).
using TZurRecordValues =
    std::tuple<TDUR207_config_factory, TDUR207_config_user, TDUR207_RTC, TDUR207_measurement_values, TDUR207_status,
               TDUR207_energy, TDUR207_statistics, TDUR207_statistics_dt, TDUR207_statistics_MB,
               TDUR207_storage_info, TDUR207_fw_update_info, TDUR207_DFT_HR_I, TDUR207_DFT_HR_U>;
