#pragma once
// TZurSession: the connection with one meter, without any widget. It owns
// the meter client, the active device entry and the card storage; it keeps
// the last valid copy of every periodically read record, decides when the
// meter counts as connected (a valid answer) and when not any more (no
// valid answer within ConnectTimeout), runs the polling timer and its
// refresh pass (the reads the sinks ask for), hands every answer to every
// sink in the order they were added, feeds a card copy's records down the
// same road in offline mode, and runs the PIN exchange. The viewer's main
// window shows its state and adds the pages as sinks; a headless program
// adds its own sink.
//
// Threading: lives on the thread that creates it. With the default client
// (completions handed to this thread) everything, sinks included, runs on
// this thread, which must run its event loop; Connect, Disconnect(true) and
// WritePin spin it while they wait. With mbcWorkerThread the answers and the sinks
// run on the client's worker: no polling timer runs, and the owner calls
// the session only where it has synchronised with the answers itself (the
// port and PIN waits are safe either way).
//
// Teardown: sinks and the session may be destroyed in any order (sinks hold
// a TBinding). The session unbinds from its client before the client goes;
// with answers on the worker it stops the client first instead, so no
// answer runs while its handler is taken away.

#include "app/PageRefresh.h"
#include "meter/DUR207Client.h"
#include "session/ZurRecordTable.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TDUR207Storage;
class TQALObj;

class TZurSession : public QObject
{
    Q_OBJECT
public:
    static constexpr uint32_t kTimerInterval = 2000;          // ms between refresh passes
    static constexpr uint32_t kDefaultConnectTimeout = 20000; // ms without a valid answer

    explicit TZurSession(TMBCompletion ACompletion = mbcOwnerThread, QObject *AParent = nullptr);
    ~TZurSession() override;

    // Sinks get the answers in the order they were added, for as long as
    // the returned binding lives.
    [[nodiscard]] TBinding AddSink(TZurSessionSink &ASink);

    // ---- Port and connected state ----
    // Leaves offline mode, closes the port (waiting), then opens the port of
    // a copy of AEntry; returns at once, the answer arrives as StateChanged.
    // Ignored while a port request is pending.
    void Connect(const TQALObj &AEntry);
    // Closes the port; with AWait spins the event loop until it is closed.
    void Disconnect(bool AWait);
    bool Pending() const { return FPending.load(); }
    bool PortOpened() const { return FClient->PortOpened(); }
    bool Connected() const { return FConnected; }
    const TQALObj &Active() const { return *FActive; }
    uint8_t UnitID() const;
    TDUR207Client &Client() { return *FClient; }
    uint32_t ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(uint32_t AValue) { FConnectTimeout = AValue; }
    // No error and the active unit id (anything in offline mode); a valid
    // answer also marks the meter connected.
    bool ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText);

    // ---- Polling ----
    // The kTimerInterval timer that calls TimerTick; not started when the
    // answers run on the client's worker (the owner then drives the passes).
    void StartPolling();
    void StopPolling();
    QTimer &PollTimer() { return FTimer; }
    // One tick: a refresh pass, then the connect timeout check.
    void TimerTick();
    // Sends the reads the sinks ask for (the configuration reads while not
    // connected) when the port is open, the queue is empty and refreshing
    // is not disabled. Returns what the sinks asked for (empty when no pass
    // ran).
    TPageZurRefreshDataSet RefreshPass();
    bool RefreshDisabled() const { return FRefreshDisabled; }
    void SetRefreshDisabled(bool AValue) { FRefreshDisabled = AValue; }
    // Sends the read of one record (nothing for refresh_disable).
    void SendRead(TPageZurRefreshData ARead);

    // ---- Records ----
    template <class TRecord>
    const TRecord &Record() const
    {
        return std::get<TRecord>(FValues);
    }
    QString ProductName() const;
    QString VendorName() const;
    // The meter's own description, else the entry's caption.
    QString Description() const;
    // Clears the records and tells the sinks (ValuesCleared as well).
    void ClearAllValues();

    // ---- Offline mode: a card copy instead of the meter ----
    bool OfflineMode() const { return FOfflineMode; }
    TDUR207Storage &Storage() { return *FStorage; }
    const TDUR207Storage &Storage() const { return *FStorage; }
    // Closes the storage and the port (waiting), clears the values; offline.
    void EnterOffline();
    // Closes the storage; back online (values cleared when it was offline).
    void LeaveOffline();
    // In offline mode: opens the card file AFile and feeds its records to
    // the sinks with unit id 0 and no error. On failure leaves offline mode
    // (storage closed, values cleared) and rethrows the storage's error.
    void OpenCardFile(const QString &AFile);

    // ---- PIN ----
    uint32_t Pin() const { return FPin; }
    void SetPin(uint32_t AValue) { FPin = AValue; }
    // Writes APin and waits for the answer; true when accepted. PinRefused
    // tells a refusal by the meter from a failed exchange.
    bool WritePin(uint32_t APin);
    bool PinRefused() const { return FPinRefused; }
    // The gate in front of protected writes: the stored PIN first; when the
    // meter refuses it, AAskPIN may supply another (false: cancelled), which
    // is stored and tried once. True when accepted.
    bool CheckPIN(const std::function<bool(uint32_t &APin)> &AAskPIN);

signals:
    // Port, pending, connected or offline state changed.
    void StateChanged();
    // The meter's description may have changed (config_user arrived).
    void DescriptionChanged();
    // A request failed (the client's onError).
    void LinkError(TMBCBError AErrorCode, const QString &AErrorText);
    void ValuesCleared();

private:
    void BindClient();
    void onPortOpenClose(bool APortOpened);
    void SetConnected(bool AValue);
    void WaitWhile(const std::function<bool()> &ACondition);
    uint32_t Ticks() const { return static_cast<uint32_t>(FTickBase.elapsed()); }
    template <class TEntry, class... TArgs>
    void FanOut(const TEntry &AEntry, uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                const typename TEntry::TRecordType &Adata, TArgs... AExtra);
    template <class F>
    void ForEachSink(F &&AFunc);

    std::unique_ptr<TDUR207Client> FClient;
    std::unique_ptr<TQALObj> FActive;
    std::unique_ptr<TDUR207Storage> FStorage;
    TZurRecordValues FValues{};
    std::vector<TZurSessionSink *> FSinks; // null: removed while fanning out
    int FFanOutDepth = 0;
    TBindingHolder FSinkHolder;
    std::vector<TBinding> FClientBindings; // before the client goes, these go

    bool FConnected = false;
    // Set by answers, awaited by Disconnect(true) and WritePin: atomic, so the
    // waits also hold when the answers run on the client's worker.
    std::atomic<bool> FPending{false};
    bool FOfflineMode = false;
    bool FRefreshDisabled = false;
    std::atomic<bool> FPinWaiting{false};
    bool FPinAccepted = false;
    bool FPinRefused = false;
    uint32_t FPin = 0;
    uint32_t FConnectTimeout = kDefaultConnectTimeout;
    uint32_t FLastResponseTicks = 0;
    QElapsedTimer FTickBase;
    QTimer FTimer;
};
