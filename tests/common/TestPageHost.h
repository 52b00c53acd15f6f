#pragma once
// TTestPageHost: the main window's side of the pages, for page tests. A real
// meter client on a simulator over Modbus TCP on 127.0.0.1 (embedded in the
// test, or one the test started), the cached records and the fan-out of
// every answer to the pages, the refresh pass, the PIN check, the offline
// feed from an opened card folder, and recording dialogs that fail the test
// on any question it did not script.
//
// Tests drive the host through its few operations (connect, refresh pass,
// poll, wait idle, read the storage description, feed offline) and read the
// state below; the records are the host's own cache, as the window's.
// Lives on the test's thread.

#include "app/FormPageZur.h"
#include "app/PageHost.h"
// The shared recording provider uses brace-initialised answers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "common/RecordingDialogs.h"
#pragma GCC diagnostic pop
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "storage/DUR207Storage.h"

#include "DUR207Simulator.h"

#include <QStringList>
#include <QtTest>

#include <memory>
#include <vector>

class TTestPageHost : public TPageHost
{
public:
    TRecordingDialogs Dlg;
    // Everything an answer reaches is declared before the client, so the
    // completions that the client delivers while it stops find it alive.
    std::vector<TPageZurForm *> Pages;
    TQALObj Active;
    TDUR207Storage Storage;
    bool Connected = false;
    bool Offline = false;
    TArchiveMeterSource *Archive = nullptr; // archive mode (with Offline)
    bool Disabled = false;
    uint32_t Pin = 0;
    uint32_t ConnectTimeout = 20000;
    QStringList StatusTexts;
    int Answers = 0; // record answers fanned out so far

    TDUR207_config_factory ConfigFactory{};
    TDUR207_config_user ConfigUser{};
    TDUR207_RTC RTC{};
    TDUR207_measurement_values Measurement{};
    TDUR207_status Status{};
    TDUR207_energy Energy{};
    TDUR207_statistics Statistics{};
    TDUR207_statistics_dt StatisticsDT{};
    TDUR207_statistics_MB StatisticsMB{};
    TDUR207_storage_info StorageInfo{};
    TDUR207_fw_update_info FwUpdateInfo{};
    TDUR207_DFT_HR_I DftI{};
    TDUR207_DFT_HR_U DftU{};

    TDUR207Client Client;
    // Released before the client goes, so nothing reaches the fields after.
    std::vector<TBinding> Bindings;
    std::unique_ptr<TDUR207Simulator> Sim; // with ConnectToSimulator; stops before the client

    TTestPageHost()
    {
        Active.UnitID = 1;
        Active.PortType = qptTCP;
        Active.Host = QStringLiteral("127.0.0.1");
        Wire(&TDUR207Client::on_zur_read_config_user, ConfigUser, &TPageZurForm::on_zur_read_config_user);
        Wire(&TDUR207Client::on_zur_read_rtc, RTC, &TPageZurForm::on_zur_read_rtc);
        Wire(&TDUR207Client::on_zur_read_measurement_values, Measurement, &TPageZurForm::on_zur_read_measurement_values);
        Wire(&TDUR207Client::on_zur_read_status, Status, &TPageZurForm::on_zur_read_status);
        Wire(&TDUR207Client::on_zur_read_energy, Energy, &TPageZurForm::on_zur_read_energy);
        Wire(&TDUR207Client::on_zur_read_statistics, Statistics, &TPageZurForm::on_zur_read_statistics);
        Wire(&TDUR207Client::on_zur_read_statistics_dt, StatisticsDT, &TPageZurForm::on_zur_read_statistics_dt);
        Wire(&TDUR207Client::on_zur_read_statistics_MB, StatisticsMB, &TPageZurForm::on_zur_read_statistics_MB);
        Wire(&TDUR207Client::on_zur_read_storage_info, StorageInfo, &TPageZurForm::on_zur_read_storage_info);
        Wire(&TDUR207Client::on_zur_read_fw_update_info, FwUpdateInfo, &TPageZurForm::on_zur_read_fw_update_info);
        Wire(&TDUR207Client::on_zur_read_dft_hr_i, DftI, &TPageZurForm::on_zur_read_dft_hr_i);
        Wire(&TDUR207Client::on_zur_read_dft_hr_u, DftU, &TPageZurForm::on_zur_read_dft_hr_u);
        Bindings.push_back(Client.Bind(Client.on_zur_read_config_factory, [this](uint8_t AID, TMBCBError AErr, const QString &AText,
                                                   const TDUR207_config_factory &AData, bool ACompatible) {
            ++Answers;
            if (ValidResponse(AID, AErr, AText))
                ConfigFactory = AData;
            for (TPageZurForm *page : Pages)
                page->on_zur_read_config_factory(AID, AErr, AText, AData, ACompatible);
        }));
    }

    // The pages usually go before the host (with their tabs); nothing may
    // reach them while the client stops.
    ~TTestPageHost() override { Pages.clear(); }

    // Opens the client's port to a simulator on APort of 127.0.0.1. The meter
    // counts as connected from its first valid answer, as in the window.
    bool Open(uint16_t APort)
    {
        Active.Port = APort;
        Client.OpenPortTCP(Active.Host, APort);
        return QTest::qWaitFor([this] { return Client.PortOpened(); }, 5000);
    }

    // Starts a simulator embedded in the test (with the faults of the
    // simulator's --faults list) and opens the port to it, connected at once.
    bool ConnectToSimulator(const QString &AFaults = {})
    {
        TSimOptions options;
        options.TcpPort = 0;
        options.Faults = AFaults;
        Sim = std::make_unique<TDUR207Simulator>(options);
        Sim->Start();
        Connected = Open(Sim->TcpPort());
        return Connected;
    }

    // One polling pass of the main window: the reads the pages ask for, or
    // the configuration while no meter answered yet; nothing while the port
    // is closed or busy or the refresh is switched off.
    TPageZurRefreshDataSet RefreshPass()
    {
        TPageZurRefreshDataSet set;
        if (!Client.PortOpened() || !Client.RequestQueueIsEmpty() || Disabled)
            return set;
        if (Connected)
            for (TPageZurForm *page : Pages)
                page->RefreshValues(set);
        if (set.Contains(refresh_disable))
            return set;
        const TPageZurRefreshDataSet sent =
            set.IsEmpty() ? TPageZurRefreshDataSet{refresh_config_factory, refresh_config_user} : set;
        const uint8_t id = Active.UnitID;
        using R = void (TDUR207Client::*)(uint8_t);
        const std::pair<TPageZurRefreshData, R> reads[] = {
            {refresh_config_factory, &TDUR207Client::zur_read_config_factory},
            {refresh_config_user, &TDUR207Client::zur_read_config_user},
            {refresh_rtc, &TDUR207Client::zur_read_rtc},
            {refresh_measurement_values, &TDUR207Client::zur_read_measurement_values},
            {refresh_status, &TDUR207Client::zur_read_status},
            {refresh_energy, &TDUR207Client::zur_read_energy},
            {refresh_statistics, &TDUR207Client::zur_read_statistics},
            {refresh_statistics_dt, &TDUR207Client::zur_read_statistics_dt},
            {refresh_statistics_MB, &TDUR207Client::zur_read_statistics_MB},
            {refresh_storage_info, &TDUR207Client::zur_read_storage_info},
            {refresh_fw_update_info, &TDUR207Client::zur_read_fw_update_info},
            {refresh_dft_hr_i, &TDUR207Client::zur_read_dft_hr_i},
            {refresh_dft_hr_u, &TDUR207Client::zur_read_dft_hr_u},
        };
        for (const auto &[member, read] : reads)
            if (sent.Contains(member))
                (Client.*read)(id);
        return set;
    }

    // Refresh passes whenever the queue is empty until APredicate holds.
    template <class TPred>
    bool PollUntil(TPred APredicate, int ATimeoutMs = 8000)
    {
        return QTest::qWaitFor(
            [&] {
                if (!APredicate())
                    RefreshPass();
                return APredicate();
            },
            ATimeoutMs);
    }

    // Waits until every queued request has completed: a request in progress
    // is not "waiting", so a marker read is queued last and its answer awaited.
    bool WaitIdle(int ATimeoutMs = 5000)
    {
        auto done = std::make_shared<bool>(false); // outlives a wait that gives up
        Client.ReadHoldingRegisters(Active.UnitID, TDUR207_RTC::kAddr, 1,
                                    [done](uint8_t, TMBCBError, const QString &, uint16_t, uint16_t,
                                           const std::vector<uint16_t> &) { *done = true; });
        return QTest::qWaitFor([&] { return *done; }, ATimeoutMs);
    }

    // Reads the storage description and hands it to the pages.
    bool ReadStorageInfo()
    {
        const int before = Answers;
        Client.zur_read_storage_info(Active.UnitID);
        return QTest::qWaitFor([&] { return Answers > before; }, 5000);
    }

    // The window's offline feed from the opened card folder.
    void FeedOffline()
    {
        Offline = true;
        Connected = false;
        ConfigFactory = Storage.zur_config_factory();
        Feed(&TPageZurForm::on_zur_read_config_user, ConfigUser, Storage.zur_config_user());
        Feed(&TPageZurForm::on_zur_read_statistics, Statistics, Storage.zur_statistics());
        Feed(&TPageZurForm::on_zur_read_statistics_dt, StatisticsDT, Storage.zur_statistics_dt());
        Feed(&TPageZurForm::on_zur_read_storage_info, StorageInfo, Storage.zur_storage_info());
    }

    // TPageHost.
    const TQALObj &ZurActive() const override { return Active; }
    uint8_t ZurUnitID() const override { return Active.UnitID; }
    TDUR207Client &ZurClient() override { return Client; }
    bool ZurConnected() const override { return Connected; }
    bool PortOpened() const override { return Client.PortOpened(); }
    bool OfflineMode() const override { return Offline; }
    TDUR207Storage &ZurStorage() override { return Storage; }
    TArchiveMeterSource *ArchiveSource() override { return Offline ? Archive : nullptr; }
    QString ZurProductName() const override
    {
        return QString::fromLatin1(ConfigFactory.product_name, qstrnlen(ConfigFactory.product_name, 22));
    }
    QString ZurVendorName() const override
    {
        return QString::fromLatin1(ConfigFactory.vendor_name, qstrnlen(ConfigFactory.vendor_name, 10));
    }
    QString ZurDescription() const override { return QStringLiteral("Rozvaděč R1"); }
    uint32_t ZurConnectTimeout() const override { return ConnectTimeout; }
    void SetZurConnectTimeout(uint32_t AValue) override { ConnectTimeout = AValue; }
    uint32_t zur_pin() const override { return Pin; }
    void Set_zur_pin(uint32_t AValue) override { Pin = AValue; }
    bool RefreshDisabled() const override { return Disabled; }
    void SetRefreshDisabled(bool AValue) override { Disabled = AValue; }
    const TDUR207_config_factory &zur_config_factory() const override { return ConfigFactory; }
    const TDUR207_config_user &zur_config_user() const override { return ConfigUser; }
    const TDUR207_RTC &zur_RTC() const override { return RTC; }
    const TDUR207_measurement_values &zur_measurement_values() const override { return Measurement; }
    const TDUR207_status &zur_status() const override { return Status; }
    const TDUR207_energy &zur_energy() const override { return Energy; }
    const TDUR207_statistics &zur_statistics() const override { return Statistics; }
    const TDUR207_statistics_dt &zur_statistics_dt() const override { return StatisticsDT; }
    const TDUR207_statistics_MB &zur_statistics_MB() const override { return StatisticsMB; }
    const TDUR207_storage_info &zur_storage_info() const override { return StorageInfo; }
    const TDUR207_fw_update_info &zur_fw_update_info() const override { return FwUpdateInfo; }
    const TDUR207_DFT_HR_I &zur_dft_hr_i() const override { return DftI; }
    const TDUR207_DFT_HR_U &zur_dft_hr_u() const override { return DftU; }

    bool ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &) override
    {
        if (Offline)
            return true;
        const bool valid = AErrorCode == cbeNoError && AID == Active.UnitID;
        if (valid)
            Connected = true;
        return valid;
    }

    // The window's rule: the stored PIN first; after a refused PIN the PIN
    // dialog and one more try.
    bool CheckPIN() override
    {
        bool refused = false;
        if (WritePin(Pin, refused))
            return true;
        if (!refused || !Dlg.AskPIN(nullptr, Pin))
            return false;
        const bool accepted = WritePin(Pin, refused);
        if (refused)
            Dlg.ShowErrorMessage(nullptr, QStringLiteral("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!"));
        return accepted;
    }
    void UpdateStatusBarText(const QString &AText) override { StatusTexts << AText; }
    TDialogProvider &Dialogs() override { return Dlg; }

private:
    template <class TRecord, class TEvent>
    void Wire(TClientEvent<TEvent> TDUR207Client::*AEvent, TRecord &ACache,
              void (TZurSessionSink::*AHandler)(uint8_t, TMBCBError, const QString &, const TRecord &))
    {
        Bindings.push_back(Client.Bind(Client.*AEvent, [this, &ACache, AHandler](uint8_t AID, TMBCBError AErr, const QString &AText,
                                                   const TRecord &AData) {
            ++Answers;
            if (ValidResponse(AID, AErr, AText))
                ACache = AData;
            for (TPageZurForm *page : Pages)
                (page->*AHandler)(AID, AErr, AText, AData);
        }));
    }

    template <class TRecord>
    void Feed(void (TZurSessionSink::*AHandler)(uint8_t, TMBCBError, const QString &, const TRecord &), TRecord &ACache,
              const TRecord &AData)
    {
        ACache = AData;
        for (TPageZurForm *page : Pages)
            (page->*AHandler)(0, cbeNoError, {}, AData);
    }

    bool WritePin(uint32_t APin, bool &ARefused)
    {
        struct TState
        {
            bool Done = false, Accepted = false, Refused = false;
        };
        auto state = std::make_shared<TState>(); // outlives a wait that gives up
        Client.zur_write_pin(Active.UnitID, APin,
                             [this, state](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t, uint16_t) {
                                 state->Accepted = ValidResponse(AID, ACode, AText);
                                 state->Refused = !state->Accepted && ACode == cbe_ILLEGAL_DATA_VALUE;
                                 state->Done = true;
                             });
        if (!QTest::qWaitFor([&] { return state->Done; }, 15000))
            return false;
        ARefused = state->Refused;
        return state->Accepted;
    }
};
