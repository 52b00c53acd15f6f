/*
 * Stands in for the main window so the Data and Statistics pages can run against a real client and
 * storage in tests. Pages are added to Pages. Storage-info answers reach them through Feed, which
 * a standing binding on the client calls and which caches Info only when ValidResponse accepts the
 * answer. FeedOffline instead pushes the opened storage's records to every page, setting offline
 * state first so unit id 0 is accepted. The remaining TPageHost overrides return fixed values or
 * zero-filled records.
 */
#pragma once
// A main window reduced to what the Data and Statistics pages use: one
// meter client, the offline storage, the cached records and their fan-out,
// online/offline and connected state, and recording dialogs.

#include "common/RecordingDialogs.h"

#include "app/FormPageZur.h"
#include "app/PageHost.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "storage/DUR207Storage.h"

#include <QTest>

#include <vector>

class TStorageTestHost : public TPageHost
{
public:
    TDUR207Client Client;
    // Released before the client goes, so nothing reaches the fields after.
    std::vector<TBinding> Bindings;
    TQALObj Active;
    TDUR207Storage Storage;
    TRecordingDialogs Dlg;
    // The host never deletes these pages; its destructor only empties the list.
    std::vector<TPageZurForm *> Pages;
    bool Connected = false;
    bool Offline = false;
    bool Refresh = false;
    // Collects every text passed to UpdateStatusBarText, in order.
    QStringList StatusTexts;

    // The cached records that the zur_* getters return. Info changes only through Feed; Factory
    // and User change only in FeedOffline.
    TDUR207_config_factory Factory{};
    TDUR207_config_user User{};
    TDUR207_statistics Stats{};
    TDUR207_statistics_dt StatsDT{};
    TDUR207_storage_info Info{};

    // Unit id 1 is what ValidResponse expects online. Binding the feed here lets every
    // storage-info answer reach the pages.
    TStorageTestHost()
    {
        Active.UnitID = 1;
        BindFeed();
    }
    ~TStorageTestHost() override { Pages.clear(); }

    // Connected mirrors whether the port opened within 5 s. The open itself passes no completion
    // callback.
    bool Open(uint16_t APort)
    {
        Client.OpenPortTCP(QStringLiteral("127.0.0.1"), APort);
        Connected = QTest::qWaitFor([this] { return Client.PortOpened(); }, 5000);
        return Connected;
    }
    // Reads the storage description and hands it to the pages.
    bool ReadStorageInfo()
    {
        bool done = false;
        Bindings.clear(); // this read's handler stands in for the feeding one
        TBinding read = Client.Bind(Client.on_zur_read_storage_info,
                                    [&](uint8_t AID, TMBCBError ACode, const QString &AText,
                                        const TDUR207_storage_info &AData) {
                                        Feed(AID, ACode, AText, AData);
                                        done = true;
                                    });
        Client.zur_read_storage_info(Active.UnitID);
        const bool ok = QTest::qWaitFor([&] { return done; }, 5000);
        read.Release();
        BindFeed();
        return ok;
    }
    void BindFeed()
    {
        Bindings.push_back(Client.Bind(Client.on_zur_read_storage_info,
                                       [this](uint8_t AID, TMBCBError ACode, const QString &AText,
                                              const TDUR207_storage_info &AData) { Feed(AID, ACode, AText, AData); }));
    }
    // The offline feed of the main window, from an opened storage.
    void FeedOffline()
    {
        // Offline is set before Feed runs, so ValidResponse accepts the unit id 0 used for every
        // offline call. Storage info goes last, through Feed, which also caches it in Info.
        Offline = true;
        Connected = false;
        Factory = Storage.zur_config_factory();
        User = Storage.zur_config_user();
        for (TPageZurForm *p : Pages) {
            p->on_zur_read_config_user(0, cbeNoError, {}, User);
            p->on_zur_read_statistics(0, cbeNoError, {}, Storage.zur_statistics());
            p->on_zur_read_statistics_dt(0, cbeNoError, {}, Storage.zur_statistics_dt());
        }
        Feed(0, cbeNoError, {}, Storage.zur_storage_info());
    }
    // Pages receive every answer, even a rejected one; only the cache is guarded.
    void Feed(uint8_t AID, TMBCBError ACode, const QString &AText, const TDUR207_storage_info &AData)
    {
        if (ValidResponse(AID, ACode, AText))
            Info = AData;
        for (TPageZurForm *p : Pages)
            p->on_zur_read_storage_info(AID, ACode, AText, AData);
    }

    const TQALObj &ZurActive() const override { return Active; }
    uint8_t ZurUnitID() const override { return Active.UnitID; }
    TDUR207Client &ZurClient() override { return Client; }
    bool ZurConnected() const override { return Connected; }
    bool PortOpened() const override { return Client.PortOpened(); }
    bool OfflineMode() const override { return Offline; }
    TDUR207Storage &ZurStorage() override { return Storage; }
    QString ZurProductName() const override { return QStringLiteral("DUR207"); }
    QString ZurVendorName() const override { return QString(); }
    QString ZurDescription() const override { return QStringLiteral("Rozvaděč R1"); }
    uint32_t ZurConnectTimeout() const override { return 20000; }
    void SetZurConnectTimeout(uint32_t) override {}
    uint32_t zur_pin() const override { return 0; }
    void Set_zur_pin(uint32_t) override {}
    bool RefreshDisabled() const override { return Refresh; }
    void SetRefreshDisabled(bool AValue) override { Refresh = AValue; }
    const TDUR207_config_factory &zur_config_factory() const override { return Factory; }
    const TDUR207_config_user &zur_config_user() const override { return User; }
    const TDUR207_RTC &zur_RTC() const override { return FRtc; }
    const TDUR207_measurement_values &zur_measurement_values() const override { return FMeasurement; }
    const TDUR207_status &zur_status() const override { return FStatus; }
    const TDUR207_energy &zur_energy() const override { return FEnergy; }
    const TDUR207_statistics &zur_statistics() const override { return Stats; }
    const TDUR207_statistics_dt &zur_statistics_dt() const override { return StatsDT; }
    const TDUR207_statistics_MB &zur_statistics_MB() const override { return FStatsMB; }
    const TDUR207_storage_info &zur_storage_info() const override { return Info; }
    const TDUR207_fw_update_info &zur_fw_update_info() const override { return FFw; }
    const TDUR207_DFT_HR_I &zur_dft_hr_i() const override { return FDftI; }
    const TDUR207_DFT_HR_U &zur_dft_hr_u() const override { return FDftU; }
    // An error code is always rejected. Online, only the active unit is accepted, so unit 2 is
    // refused while Active.UnitID is 1; offline, any unit id passes.
    bool ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &) override
    {
        return AErrorCode == cbeNoError && (Offline || AID == Active.UnitID);
    }
    bool CheckPIN() override { return true; }
    void UpdateStatusBarText(const QString &AText) override { StatusTexts << AText; }
    TDialogProvider &Dialogs() override { return Dlg; }

private:
    // Zero-filled records returned for data these tests never feed.
    TDUR207_RTC FRtc{};
    TDUR207_measurement_values FMeasurement{};
    TDUR207_status FStatus{};
    TDUR207_energy FEnergy{};
    TDUR207_statistics_MB FStatsMB{};
    TDUR207_fw_update_info FFw{};
    TDUR207_DFT_HR_I FDftI{};
    TDUR207_DFT_HR_U FDftU{};
};
