/*
 * Stands in for the main window so the service pages can run against a meter client on a local TCP
 * port. The host binds the client's four read answers, keeps the last valid record of each kind,
 * and passes every answer on to each page in Pages. RefreshPass gathers the reads the connected
 * pages ask for and queues them. PollUntil repeats passes, whenever the client's queue is empty,
 * until a condition holds. CheckPIN writes the stored PIN and, when the meter refuses it, asks
 * TScriptDialogs for another; those dialogs record their texts and return scripted answers without
 * blocking. The remaining records are value-initialised and never updated.
 */
#pragma once
// A main window reduced to what the service pages use: one meter client on
// the simulated meter, the cached records and their fan-out to the pages,
// the PIN check, the refresh pass, and dialogs that record every question
// and answer it from a script instead of blocking.

#include "app/FormDialogs.h"
#include "app/FormPageZur.h"
#include "app/PageHost.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "storage/DUR207Storage.h"

#include <QEventLoop>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

// Answers each dialog from public fields the test sets before the action, and keeps the texts
// shown, so a test can assert both what was asked and the outcome. File, object and colour dialogs
// always decline.
class TScriptDialogs : public TDialogProvider
{
public:
    QStringList Errors;
    QStringList Infos;
    QStringList Questions;
    bool AnswerOk = true;
    std::optional<uint32_t> PIN;                           // AskPIN: nothing = cancelled
    std::optional<std::pair<uint32_t, uint32_t>> NewPIN;   // AskNewPIN: current, new
    int PINAsked = 0;

    void ShowErrorMessage(QWidget *, const QString &AText) override
    {
        // Blank or whitespace-only error texts are dropped, so an empty Errors list means no
        // readable error was shown.
        if (!AText.trimmed().isEmpty())
            Errors << AText;
    }
    void ShowInfoMessage(QWidget *, const QString &AText) override { Infos << AText; }
    bool AskOkCancel(QWidget *, const QString &AText) override
    {
        Questions << AText;
        return AnswerOk;
    }
    TAskResult AskYesNoCancel(QWidget *, const QString &AText) override
    {
        Questions << AText;
        // Yes/No/Cancel questions are recorded but always answered with cancel, whatever AnswerOk
        // holds.
        return arCancel;
    }
    QString OpenFileName(QWidget *, const TFileDialogRequest &) override { return {}; }
    QString SaveFileName(QWidget *, const TFileDialogRequest &) override { return {}; }
    bool AskPIN(QWidget *, uint32_t &APIN) override
    {
        // Every request is counted. With PIN empty the dialog counts as cancelled and APIN keeps
        // its value; otherwise APIN gets the scripted value and the call returns true.
        ++PINAsked;
        if (PIN)
            APIN = *PIN;
        return PIN.has_value();
    }
    bool AskNewPIN(QWidget *, uint32_t &APIN, uint32_t &ANewPIN) override
    {
        // Without a scripted pair the change counts as cancelled and both out-parameters keep
        // their values.
        if (!NewPIN)
            return false;
        APIN = NewPIN->first;
        ANewPIN = NewPIN->second;
        return true;
    }
    bool EditZURObj(QWidget *, TQALObj &) override { return false; }
    bool PickColor(QWidget *, QColor &) override { return false; }
};

class TTestPageHost : public TPageHost
{
public:
    TDUR207Client Client;
    // Released before the client goes, so nothing reaches the fields after.
    std::vector<TBinding> Bindings;
    // Active.UnitID is the address every read and PIN write goes to, and the only unit whose
    // answers ValidResponse accepts. It is not set here, so it stays as TQALObj constructs it.
    TQALObj Active;
    TDUR207Storage Storage;
    TScriptDialogs Dlg;
    // The pointers are not owned; each bound answer is handed to every page listed here, whether
    // or not the answer was valid.
    std::vector<TPageZurForm *> Pages;
    // Set by the first valid answer and never cleared here; RefreshPass consults the pages only
    // once it is true.
    bool Connected = false;
    // Pages may change it through SetZurConnectTimeout for a long operation; the calibration tests
    // expect 60000 while a step runs and 20000 again afterwards.
    uint32_t ConnectTimeout = 20000;
    // The PIN CheckPIN writes first. It is replaced by whatever the PIN dialog returns, even when
    // the meter then refuses that value too.
    uint32_t Pin = 0;
    // Every status-bar text is kept in order, so a test can check both the progress messages and
    // the last one.
    QStringList StatusTexts;

    // The last valid record of each kind read from the active unit. An answer that fails
    // ValidResponse leaves the previous copy but is still forwarded to the pages.
    TDUR207_config_factory Factory{};
    TDUR207_config_user User{};
    TDUR207_measurement_values Measurement{};
    TDUR207_status Status{};

    TTestPageHost()
    {
        // Each handler updates the cache before forwarding, so a page that reads
        // zur_config_factory() inside its own handler already sees the new data.
        Bindings.push_back(Client.Bind(Client.on_zur_read_config_factory, [this](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                   const TDUR207_config_factory &AData, bool ACompatible) {
            if (ValidResponse(AID, ACode, AText))
                Factory = AData;
            for (TPageZurForm *p : Pages)
                p->on_zur_read_config_factory(AID, ACode, AText, AData, ACompatible);
        }));
        Bindings.push_back(Client.Bind(Client.on_zur_read_config_user, [this](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                const TDUR207_config_user &AData) {
            if (ValidResponse(AID, ACode, AText))
                User = AData;
            for (TPageZurForm *p : Pages)
                p->on_zur_read_config_user(AID, ACode, AText, AData);
        }));
        Bindings.push_back(Client.Bind(Client.on_zur_read_measurement_values, [this](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                       const TDUR207_measurement_values &AData) {
            if (ValidResponse(AID, ACode, AText))
                Measurement = AData;
            for (TPageZurForm *p : Pages)
                p->on_zur_read_measurement_values(AID, ACode, AText, AData);
        }));
        Bindings.push_back(Client.Bind(Client.on_zur_read_status, [this](uint8_t AID, TMBCBError ACode, const QString &AText,
                                           const TDUR207_status &AData) {
            if (ValidResponse(AID, ACode, AText))
                Status = AData;
            for (TPageZurForm *p : Pages)
                p->on_zur_read_status(AID, ACode, AText, AData);
        }));
    }

    // Clearing the list in the body means no page is reached by an answer delivered while the
    // members are destroyed. The pages themselves are not deleted here.
    ~TTestPageHost() override { Pages.clear(); }

    bool Open(uint16_t APort)
    {
        // Spins the event loop for up to 5 s until the port reports open. It returns false on
        // timeout and leaves the attempt to the client.
        Client.OpenPortTCP(QStringLiteral("127.0.0.1"), APort);
        return QTest::qWaitFor([this] { return Client.PortOpened(); }, 5000);
    }

    // One polling pass as the main window runs it (the reads these pages use).
    void RefreshPass()
    {
        // Pages add the reads they need only after a valid answer has set Connected. Before that,
        // the pass falls back to the two configuration reads, and those are what first set
        // Connected.
        TPageZurRefreshDataSet set;
        if (Connected)
            for (TPageZurForm *p : Pages)
                p->RefreshValues(set);
        // A single page asking for refresh_disable stops the whole pass, even if other pages asked
        // for reads.
        if (set.Contains(refresh_disable))
            return;
        // Example: one page asks only for refresh_status, so only zur_read_status is queued. If no
        // page asks anything, the factory and user configuration are read.
        if (set.IsEmpty())
            set = {refresh_config_factory, refresh_config_user};
        if (set.Contains(refresh_config_factory))
            Client.zur_read_config_factory(Active.UnitID);
        if (set.Contains(refresh_config_user))
            Client.zur_read_config_user(Active.UnitID);
        if (set.Contains(refresh_measurement_values))
            Client.zur_read_measurement_values(Active.UnitID);
        if (set.Contains(refresh_status))
            Client.zur_read_status(Active.UnitID);
    }

    // Passes until the queue drains after APredicate holds (bounded).
    template <class TPred>
    bool PollUntil(TPred APredicate, int ATimeoutMs = 8000)
    {
        // A pass starts only when the client has nothing pending and the condition still fails, so
        // passes never pile up behind slow answers. The condition is checked again after the pass,
        // and qWaitFor processes events between polls until it holds or ATimeoutMs expires.
        return QTest::qWaitFor(
            [&] {
                if (Client.RequestQueueIsEmpty() && !APredicate())
                    RefreshPass();
                return APredicate();
            },
            ATimeoutMs);
    }

    // TPageHost
    const TQALObj &ZurActive() const override { return Active; }
    uint8_t ZurUnitID() const override { return Active.UnitID; }
    TDUR207Client &ZurClient() override { return Client; }
    bool ZurConnected() const override { return Connected; }
    bool PortOpened() const override { return Client.PortOpened(); }
    bool OfflineMode() const override { return false; }
    TDUR207Storage &ZurStorage() override { return Storage; }
    QString ZurProductName() const override { return {}; }
    QString ZurVendorName() const override { return {}; }
    QString ZurDescription() const override { return {}; }
    uint32_t ZurConnectTimeout() const override { return ConnectTimeout; }
    void SetZurConnectTimeout(uint32_t AValue) override { ConnectTimeout = AValue; }
    uint32_t zur_pin() const override { return Pin; }
    void Set_zur_pin(uint32_t AValue) override { Pin = AValue; }
    // Refresh can never be disabled through this host: the setter ignores its argument.
    bool RefreshDisabled() const override { return false; }
    void SetRefreshDisabled(bool) override {}
    const TDUR207_config_factory &zur_config_factory() const override { return Factory; }
    const TDUR207_config_user &zur_config_user() const override { return User; }
    // These records are never filled here, so pages always see them value-initialised.
    const TDUR207_RTC &zur_RTC() const override { return FRTC; }
    const TDUR207_measurement_values &zur_measurement_values() const override { return Measurement; }
    const TDUR207_status &zur_status() const override { return Status; }
    const TDUR207_energy &zur_energy() const override { return FEnergy; }
    const TDUR207_statistics &zur_statistics() const override { return FStatistics; }
    const TDUR207_statistics_dt &zur_statistics_dt() const override { return FStatisticsDT; }
    const TDUR207_statistics_MB &zur_statistics_MB() const override { return FStatisticsMB; }
    const TDUR207_storage_info &zur_storage_info() const override { return FStorageInfo; }
    const TDUR207_fw_update_info &zur_fw_update_info() const override { return FFwInfo; }
    const TDUR207_DFT_HR_I &zur_dft_hr_i() const override { return FDftI; }
    const TDUR207_DFT_HR_U &zur_dft_hr_u() const override { return FDftU; }

    bool ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &) override
    {
        // An answer counts only if it has no error code and comes from Active.UnitID. For example,
        // a reply from unit 100 while Active.UnitID is 1 is still forwarded to the pages, but it
        // is not cached and does not mark the host connected.
        const bool valid = AErrorCode == cbeNoError && AID == Active.UnitID;
        if (valid)
            Connected = true;
        return valid;
    }

    // The main window's rule: the stored PIN first, the dialog after a
    // wrong PIN, one more try.
    bool CheckPIN() override
    {
        // A refusal means the meter answered cbe_ILLEGAL_DATA_VALUE. A timeout or any other error
        // is not a refusal, so the call returns false without asking for a PIN.
        bool refused = false;
        if (WritePin(Pin, refused))
            return true;
        // The dialog writes straight into Pin, so the new value stays stored even if the meter
        // also refuses it on the single retry.
        if (!refused || !Dlg.AskPIN(nullptr, Pin))
            return false;
        const bool accepted = WritePin(Pin, refused);
        // The error message is shown only when the retry is refused as well, not when the first
        // write fails.
        if (refused)
            Dlg.ShowErrorMessage(nullptr, QStringLiteral("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!"));
        return accepted;
    }

    void UpdateStatusBarText(const QString &AText) override { StatusTexts << AText; }
    TDialogProvider &Dialogs() override { return Dlg; }

private:
    // Blocks in nested event processing for up to 15 s waiting for the answer to one PIN write.
    // ARefused is assigned only when an answer arrives, so the caller must initialise it.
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
        // On timeout this returns false and leaves ARefused untouched; a late callback writes only
        // into the shared state.
        if (!QTest::qWaitFor([&] { return state->Done; }, 15000))
            return false;
        ARefused = state->Refused;
        return state->Accepted;
    }

    TDUR207_RTC FRTC{};
    TDUR207_energy FEnergy{};
    TDUR207_statistics FStatistics{};
    TDUR207_statistics_dt FStatisticsDT{};
    TDUR207_statistics_MB FStatisticsMB{};
    TDUR207_storage_info FStorageInfo{};
    TDUR207_fw_update_info FFwInfo{};
    TDUR207_DFT_HR_I FDftI{};
    TDUR207_DFT_HR_U FDftU{};
};
