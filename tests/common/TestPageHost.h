#pragma once
// TTestPageHost: the main window's side of the pages, for page tests. It
// runs the real meter session (TZurSession: record cache, connected rule,
// refresh pass, fan-out to the pages, offline card feed, PIN exchange) on a
// simulator over Modbus TCP on 127.0.0.1 (embedded in the test, or one the
// test started), with recording dialogs that fail the test on any question
// it did not script. Pages created with this host are the session's sinks.
//
// Tests drive the session through the host's few operations (connect,
// refresh pass, poll, wait idle, open a card) and read its state through
// the page-host accessors. No polling timer runs: the test makes the
// passes. Lives on the test's thread.

#include "app/FormPageZur.h"
#include "app/PageHost.h"
// The shared recording provider uses brace-initialised answers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "common/RecordingDialogs.h"
#pragma GCC diagnostic pop
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "session/ZurSession.h"
#include "storage/DUR207Storage.h"

#include "DUR207Simulator.h"

#include <QDir>
#include <QStringList>
#include <QtTest>

#include <memory>

class TTestPageHost : public TPageHost
{
public:
    TRecordingDialogs Dlg;
    QStringList StatusTexts;
    TZurSession Session;
    std::unique_ptr<TDUR207Simulator> Sim; // with ConnectToSimulator; stops before the session
    TArchiveMeterSource *Archive = nullptr; // shown in offline mode (archive mode)

    // Connects the session to a simulator on APort of 127.0.0.1 (unit 1) and
    // waits until the meter answered and the first reads are done.
    bool Open(uint16_t APort)
    {
        TQALObj entry;
        entry.Caption = QStringLiteral("Rozvaděč R1");
        entry.PortType = qptTCP;
        entry.Host = QStringLiteral("127.0.0.1");
        entry.Port = APort;
        Session.Connect(entry);
        return QTest::qWaitFor([this] { return Session.Connected(); }, 5000) && WaitIdle();
    }

    // Starts a simulator embedded in the test (with the faults of the
    // simulator's --faults list) and connects to it.
    bool ConnectToSimulator(const QString &AFaults = {})
    {
        TSimOptions options;
        options.TcpPort = 0;
        options.Faults = AFaults;
        Sim = std::make_unique<TDUR207Simulator>(options);
        Sim->Start();
        return Open(Sim->TcpPort());
    }

    // One polling pass: what the pages asked for.
    TPageZurRefreshDataSet RefreshPass() { return Session.RefreshPass(); }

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
        Session.Client().ReadHoldingRegisters(Session.UnitID(), TDUR207_RTC::kAddr, 1,
                                              [done](uint8_t, TMBCBError, const QString &, uint16_t, uint16_t,
                                                     const std::vector<uint16_t> &) { *done = true; });
        return QTest::qWaitFor([&] { return *done; }, ATimeoutMs);
    }

    // Reads one record through the session and waits for its answer.
    bool Read(TPageZurRefreshData ARead)
    {
        Session.SendRead(ARead);
        return WaitIdle();
    }

    // Offline mode on the card folder ADir, opened at its profile file
    // AFileID; the session feeds the card's records to the pages.
    void OpenCard(const QString &ADir, uint32_t AFileID = 2)
    {
        Session.EnterOffline();
        Session.OpenCardFile(QDir(ADir).filePath(QStringLiteral("file%1.qld").arg(AFileID)));
    }

    // An answer of the meter as the client hands it over (unit 1, no error).
    template <class TRecord>
    void Answer(const TRecord &AData)
    {
        const TDUR207Client &c = Session.Client();
        ForEachZurRecord([&](const auto &AEntry) {
            if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(AEntry)>::TRecordType, TRecord>) {
                if constexpr (std::remove_cvref_t<decltype(AEntry)>::kHasCompatibleFlag)
                    (c.*AEntry.Event)(Session.UnitID(), cbeNoError, QString(), AData, true);
                else
                    (c.*AEntry.Event)(Session.UnitID(), cbeNoError, QString(), AData);
            }
        });
    }

    // TPageHost.
    const TQALObj &ZurActive() const override { return Session.Active(); }
    uint8_t ZurUnitID() const override { return Session.UnitID(); }
    TDUR207Client &ZurClient() override { return Session.Client(); }
    bool ZurConnected() const override { return Session.Connected(); }
    bool PortOpened() const override { return Session.PortOpened(); }
    bool OfflineMode() const override { return Session.OfflineMode(); }
    TDUR207Storage &ZurStorage() override { return Session.Storage(); }
    TArchiveMeterSource *ArchiveSource() override { return Session.OfflineMode() ? Archive : nullptr; }
    QString ZurProductName() const override { return Session.ProductName(); }
    QString ZurVendorName() const override { return Session.VendorName(); }
    QString ZurDescription() const override { return Session.Description(); }
    uint32_t ZurConnectTimeout() const override { return Session.ConnectTimeout(); }
    void SetZurConnectTimeout(uint32_t AValue) override { Session.SetConnectTimeout(AValue); }
    uint32_t zur_pin() const override { return Session.Pin(); }
    void Set_zur_pin(uint32_t AValue) override { Session.SetPin(AValue); }
    bool RefreshDisabled() const override { return Session.RefreshDisabled(); }
    void SetRefreshDisabled(bool AValue) override { Session.SetRefreshDisabled(AValue); }
#define ROVAV_RECORD(RECORD, NAME) \
    const RECORD &NAME() const override { return Session.Record<RECORD>(); }
    ROVAV_RECORD(TDUR207_config_factory, zur_config_factory)
    ROVAV_RECORD(TDUR207_config_user, zur_config_user)
    ROVAV_RECORD(TDUR207_RTC, zur_RTC)
    ROVAV_RECORD(TDUR207_measurement_values, zur_measurement_values)
    ROVAV_RECORD(TDUR207_status, zur_status)
    ROVAV_RECORD(TDUR207_energy, zur_energy)
    ROVAV_RECORD(TDUR207_statistics, zur_statistics)
    ROVAV_RECORD(TDUR207_statistics_dt, zur_statistics_dt)
    ROVAV_RECORD(TDUR207_statistics_MB, zur_statistics_MB)
    ROVAV_RECORD(TDUR207_storage_info, zur_storage_info)
    ROVAV_RECORD(TDUR207_fw_update_info, zur_fw_update_info)
    ROVAV_RECORD(TDUR207_DFT_HR_I, zur_dft_hr_i)
    ROVAV_RECORD(TDUR207_DFT_HR_U, zur_dft_hr_u)
#undef ROVAV_RECORD
    bool ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText) override
    {
        return Session.ValidResponse(AID, AErrorCode, AErrorText);
    }
    TBinding AddSink(TZurSessionSink &ASink) override { return Session.AddSink(ASink); }
    // The window's PIN gate, with the recording dialogs.
    bool CheckPIN() override
    {
        bool asked = false;
        const bool accepted = Session.CheckPIN([this, &asked](uint32_t &APin) {
            asked = Dlg.AskPIN(nullptr, APin);
            return asked;
        });
        if (asked && Session.PinRefused())
            Dlg.ShowErrorMessage(nullptr, QStringLiteral("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!"));
        return accepted;
    }
    void UpdateStatusBarText(const QString &AText) override { StatusTexts << AText; }
    TDialogProvider &Dialogs() override { return Dlg; }
};
