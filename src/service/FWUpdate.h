#pragma once
// The firmware update procedure, without widgets: copy the application image
// into the meter's bootloader in 128-byte records, have the meter verify them,
// activate the update, restart the meter and wait for its verdict. The page
// and rovav-cli drive it the same way: they implement TFWUpdateLink over the
// meter client, feed every answer back through the On…Answer calls and show
// what the signals report. Lives on the thread that owns the meter client
// (the UI thread); the 1000 ms wait timer is its own.

#include "meter/DUR207Records.h"
#include "modbus/ModbusTypes.h"
#include "service/IntelHexTools.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class TFWPData;
class TDUR207Client;

// What the procedure asks of the meter. Every call is answered exactly once
// through the matching On…Answer of TFWUpdateProcess (Restart twice: one
// answer per register write), never from inside the call.
class TFWUpdateLink
{
public:
    virtual ~TFWUpdateLink() = default;
    // One update record: size 128, AIndex, AAccess (0 store, 1 verify), ABuf of 128 bytes.
    virtual void WriteRecord(uint16_t AIndex, uint16_t AAccess, const QByteArray &ABuf) = 0;
    // The cached update information with status 1, ASize and ACRC32.
    virtual void WriteActivation(uint32_t ASize, uint32_t ACRC32) = 0;
    virtual void Restart() = 0;
};

enum TFWUpdatePhase : int {
    fwpIdle = 0,
    fwpCopying = 1,
    fwpVerifying = 2,
    fwpActivating = 3,
    fwpRestarting = 4,
    fwpWaiting = 5,
};

class TFWUpdateProcess : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRecordSize = 128;
    static constexpr int kMaxRetries = 2;
    static constexpr int kWaitTicks = 30;
    static constexpr int kWaitTimerMs = 1000;

    explicit TFWUpdateProcess(TFWUpdateLink &ALink, QObject *AParent = nullptr);

    // Refusal text before a start (empty when the update may start), from the
    // bootloader version of the cached update information and the package.
    static QString StartRefusal(uint16_t ABldrVer, const TFWPData &AFwp);
    // Question to confirm before a start (empty: no question), from the
    // meter's and the package's version numbers.
    static QString VersionQuestion(qint64 AMeterVersion, qint64 APackageVersion);
    // Progress after sending record ANextIndex of an image of ASize bytes.
    static int CopyProgress(uint32_t ANextIndex, uint32_t ASize);
    static int WaitProgress(int AOldTicks);
    static QString UpdateStatusText(uint16_t AStatus);
    // Label of a phase 1..5 in the phase list ("1) Kopírování FirmWare do
    // elektroměru..."), empty otherwise.
    static QString PhaseText(int APhase);

    // Copies the package's application image and starts copying; the first
    // record goes out from here.
    void Start(const TFWPData &AFwp);
    // "Zastavit!": ends the update at once, the status line is emptied.
    void Cancel();

    bool InProgress() const { return FPhase != fwpIdle; }
    TFWUpdatePhase Phase() const { return FPhase; }
    uint16_t RecIndex() const { return FUpdateRecIndex; }
    uint16_t AccessCode() const { return FUpdateAccessCode; }
    int ErrorCount() const { return FUpdateErrorCount; }
    int WaitTimeout() const { return FWaitForApiTimeout; }
    bool WaitTimerActive() const { return FWaitTimer.isActive(); }
    const QString &StatusText() const { return FStatusText; }
    int Progress() const { return FProgress; }

    // AAccepted: the page's ValidResponse of the answer.
    void OnRecordAnswer(bool AAccepted, TMBCBError ACode, const QString &AErrorText);
    void OnActivationAnswer(bool AAccepted, TMBCBError ACode, const QString &AErrorText);
    void OnRestartAnswer(bool AAccepted, TMBCBError ACode, const QString &AErrorText);
    // Accepted update information read while waiting for the meter.
    void OnUpdateInfo(uint16_t AStatus);
    // One tick of the wait timer; public so tests need not wait a second.
    void WaitTick();

signals:
    void PhaseChanged(int APhase);
    void StatusTextChanged(const QString &AText);
    void ProgressChanged(int AValue, bool AVisible);
    // Main-window polling off while copying .. restarting, on while waiting.
    void RefreshDisabledChanged(bool ADisabled);
    // The end of an update: ASuccess with its message for an information box,
    // otherwise the message for an error box (empty after Cancel).
    void Finished(bool ASuccess, const QString &AMessage);

private:
    void SendRecord();
    void Activate();
    void DoRestart();
    // Counts a rejected answer; true when the step is to be repeated,
    // otherwise the update has been stopped with the error text.
    bool RetryAfter(TMBCBError ACode, const QString &AErrorText);
    void Stop(bool ASuccess, const QString &AMessage);
    void SetPhase(TFWUpdatePhase APhase);
    void SetStatus(const QString &AText);
    void SetProgress(int AValue, bool AVisible = true);

    TFWUpdateLink &FLink;
    TIntelHex FImage;
    uint32_t FImageCRC32 = 0;
    TFWUpdatePhase FPhase = fwpIdle;
    uint16_t FUpdateRecIndex = 0;
    uint16_t FUpdateAccessCode = 0;
    int FUpdateErrorCount = 0;
    int FWaitForApiTimeout = 0;
    // The restart is two writes answered in order; a failed write repeats
    // both. The other answer of a pair that failed already is no news
    // (typically the second code, refused after a lost first one): counted
    // again it would end the update on behalf of the repeat.
    uint32_t FRestartAnswers = 0;
    int64_t FFailedRestartPair = -1;
    int FProgress = 0;
    QString FStatusText;
    QTimer FWaitTimer;
};

// TFWUpdateLink over the meter client: the page and rovav-cli use it. An
// answer counts as accepted when it carries no error and comes from AUnit;
// one from another unit is handed on as cbeResponseMismatch. Answers that
// arrive after the link or the process is gone are dropped: the completions
// share only a small state with the link, never the link itself, and find
// the process through a guarded pointer.
class TFWUpdateClientLink : public TFWUpdateLink
{
public:
    // ACachedInfo: the last valid update information read from the meter;
    // the activation writes it back with status 1, the size and the CRC.
    TFWUpdateClientLink(TDUR207Client &AClient, uint8_t AUnit,
                        std::function<TDUR207_fw_update_info()> ACachedInfo);
    ~TFWUpdateClientLink() override;
    TFWUpdateClientLink(const TFWUpdateClientLink &) = delete;
    TFWUpdateClientLink &operator=(const TFWUpdateClientLink &) = delete;

    void SetProcess(TFWUpdateProcess *AProcess);
    // Replaces the unit-id rule by the caller's (the page's ValidResponse,
    // which also keeps the main window's connection alive during a long
    // copy). An answer without error that it refuses counts as a mismatch.
    using TAccept = std::function<bool(uint8_t AID, TMBCBError ACode, const QString &AErrorText)>;
    void SetAcceptance(TAccept AAccept);

    void WriteRecord(uint16_t AIndex, uint16_t AAccess, const QByteArray &ABuf) override;
    void WriteActivation(uint32_t ASize, uint32_t ACRC32) override;
    void Restart() override;

private:
    enum TStep : uint8_t { stRecord, stActivation, stRestart };
    struct TShared;

    // Completion that hands the answer to the process's handler of AStep,
    // if the link and the process still exist.
    std::function<void(uint8_t, TMBCBError, const QString &)> Deliver(TStep AStep) const;

    TDUR207Client &FClient;
    uint8_t FUnit;
    std::function<TDUR207_fw_update_info()> FCachedInfo;
    std::shared_ptr<TShared> FShared;
};
