/*
 * Runs the firmware update as a chain of asynchronous steps kept in FPhase. Start sends record 0,
 * and each accepted record answer sends the next until the image is covered. The same records then
 * go again with access code 1 to be verified, the activation announces size and CRC-32, and the
 * restart follows. A one-second timer then waits for OnUpdateInfo to bring the meter's verdict.
 * Each step is a link call whose answer returns through an On…Answer handler that ignores answers
 * outside its phases; rejected transmissions repeat a step at most kMaxRetries times, and other
 * errors stop the update.
 */
#include "service/FWUpdate.h"

#include "meter/DUR207Client.h"
#include "service/FWPTools.h"

#include <QPointer>

#include <algorithm>

namespace {

// StartRefusal accepts only a package whose API name equals this.
const QString kDeviceName = QStringLiteral("DUR207");
const char *const kTxtCopying =
    QT_TRANSLATE_NOOP("TFWUpdateProcess", "Kopírování aktualizace do elektroměru...");
const char *const kTxtVerifying = QT_TRANSLATE_NOOP("TFWUpdateProcess", "Probíhá ověření aktualizace...");
const char *const kTxtRestarting = QT_TRANSLATE_NOOP("TFWUpdateProcess", "Probíhá restart...");
const char *const kTxtWaiting = QT_TRANSLATE_NOOP("TFWUpdateProcess", "Čekání na dokončení aktualizace...");
const char *const kTxtDone = QT_TRANSLATE_NOOP("TFWUpdateProcess", "Aktualizace byla dokončena!");
const char *const kTxtFailed = QT_TRANSLATE_NOOP("TFWUpdateProcess", "Aktualizace se nezdařila - %1!");
const char *const kTxtTimedOut =
    QT_TRANSLATE_NOOP("TFWUpdateProcess", "Aktualizace se nezdařila - čas vypršel!");
const char *const kTxtNoBootloader =
    QT_TRANSLATE_NOOP("TFWUpdateProcess", "Nelze aktualizovat - v elektroměru chybí bootloader!");
const char *const kTxtBadBootloader =
    QT_TRANSLATE_NOOP("TFWUpdateProcess", "Nelze aktualizovat - nepodporovaná verze bootloaderu!");
const char *const kTxtNoPackage =
    QT_TRANSLATE_NOOP("TFWUpdateProcess", "Nelze aktualizovat - chybí platný soubor pro aktualizaci!");
const char *const kTxtOlder =
    QT_TRANSLATE_NOOP("TFWUpdateProcess", "Soubor obsahuje starší FW než má elektroměr! Přesto pokračovat?");
const char *const kTxtSame = QT_TRANSLATE_NOOP(
    "TFWUpdateProcess", "Soubor obsahuje FW stejné verze jakou má elektroměr! Přesto pokračovat?");

// Values of the update status in the meter's update information: 1 keeps the wait going and 2 ends
// it with success. Any other value ends it as a failure described by UpdateStatusText.
constexpr uint16_t kStatusInProgress = 1;
constexpr uint16_t kStatusDone = 2;

// ANum / ADen rounded to the nearest integer, halves to even, exactly.
int64_t RoundHalfEven(int64_t ANum, int64_t ADen)
{
    // Truncating division plus a test of twice the remainder against the divisor; this equals
    // rounding only for a non-negative numerator and a positive divisor, which is what both
    // callers pass. Example: 7/2 gives q 3 and r2 2, equal to 2 with q odd, so 4; 5/2 stays 2;
    // 38400/1000 gives r2 800, below 1000, so 38.
    int64_t q = ANum / ADen;
    const int64_t r2 = 2 * (ANum % ADen);
    if (r2 > ADen || (r2 == ADen && (q & 1)))
        ++q;
    return q;
}

bool IsTransmissionError(TMBCBError ACode)
{
    // These failures say nothing about what the meter did with the request, so the step may be
    // repeated; any other error code ends the update at once.
    return ACode == cbeTimeout || ACode == cbeIncomplete || ACode == cbeCRC || ACode == cbeResponseMismatch;
}

} // namespace

TFWUpdateProcess::TFWUpdateProcess(TFWUpdateLink &ALink, QObject *AParent)
    : QObject(AParent)
    , FLink(ALink)
{
    // The timer is not started here. Only the move to the waiting phase starts it, and Stop and
    // WaitTick stop it.
    FWaitTimer.setInterval(kWaitTimerMs);
    connect(&FWaitTimer, &QTimer::timeout, this, &TFWUpdateProcess::WaitTick);
}

QString TFWUpdateProcess::StartRefusal(uint16_t ABldrVer, const TFWPData &AFwp)
{
    // Only bootloader version 1 is supported, and 0 means the meter has none. The package must
    // then be for the DUR207 and carry a non-empty application image.
    if (ABldrVer == 0)
        return tr(kTxtNoBootloader);
    if (ABldrVer != 1)
        return tr(kTxtBadBootloader);
    if (AFwp.API_Name() != kDeviceName || AFwp.API().Size() == 0)
        return tr(kTxtNoPackage);
    return QString();
}

QString TFWUpdateProcess::VersionQuestion(qint64 AMeterVersion, qint64 APackageVersion)
{
    if (APackageVersion < AMeterVersion)
        return tr(kTxtOlder);
    if (APackageVersion == AMeterVersion)
        return tr(kTxtSame);
    return QString();
}

int TFWUpdateProcess::CopyProgress(uint32_t ANextIndex, uint32_t ASize)
{
    // An empty image counts as fully copied, which also avoids dividing by zero.
    if (ASize == 0)
        return 100;
    // Bytes sent so far as a share of the image, rounded and capped at 100 because the last
    // records run past the image. Example: ASize 1000 and ANextIndex 3 give 38400/1000, so 38;
    // ANextIndex 8 gives 102, shown as 100. The 64-bit product keeps large indexes from
    // overflowing.
    return int(std::min<int64_t>(100, RoundHalfEven(int64_t(kRecordSize) * ANextIndex * 100, ASize)));
}

int TFWUpdateProcess::WaitProgress(int AOldTicks)
{
    // Ticks are counted from 0, so the tick now ending is AOldTicks + 1 of kWaitTicks. Example:
    // AOldTicks 0 gives 100/30, so 3; AOldTicks 29 gives 3000/30, so 100.
    return int(RoundHalfEven(int64_t(AOldTicks) * 100 + 100, kWaitTicks));
}

QString TFWUpdateProcess::UpdateStatusText(uint16_t AStatus)
{
    switch (AStatus) {
    // Codes 3, 4 and 5 have their own text; every other code, 0 included, is reported as
    // unspecified.
    case 3:
        return tr("chyba dataflash");
    case 4:
        return tr("chyba CRC");
    case 5:
        return tr("chybná velikost API");
    default:
        return tr("nespecifikovaná chyba");
    }
}

QString TFWUpdateProcess::PhaseText(int APhase)
{
    switch (APhase) {
    case fwpCopying:
        return tr("1) Kopírování FirmWare do elektroměru...");
    case fwpVerifying:
        return tr("2) Ověřování kopie FirmWare...");
    case fwpActivating:
        return tr("3) Aktivace aktualizace");
    case fwpRestarting:
        return tr("4) Restart elektroměru");
    case fwpWaiting:
        return tr("5) Čekání na dokončení aktualizace...");
    default:
        return QString();
    }
}

void TFWUpdateProcess::Start(const TFWPData &AFwp)
{
    // A second Start during an update is ignored, so the running update keeps its image and
    // counters.
    if (InProgress())
        return;
    FImage = AFwp.API();
    FImageCRC32 = AFwp.API_CRC32();
    FUpdateRecIndex = 0;
    FUpdateAccessCode = 0;
    // A new update gets its own retries, whatever the last one left behind.
    FUpdateErrorCount = 0;
    FWaitTimer.stop();
    FWaitForApiTimeout = 0;
    // The bar is shown at 0, and the copy phase and the disabled polling are announced before
    // anything is sent.
    SetProgress(0, true);
    SetPhase(fwpCopying);
    emit RefreshDisabledChanged(true);
    // WriteRecord may throw from inside the first send. The update is then stopped so the process
    // is idle again, and the caller still gets the exception.
    try {
        SendRecord();
    } catch (...) {
        Stop(false, QString());
        throw;
    }
}

void TFWUpdateProcess::Cancel()
{
    if (!InProgress())
        return;
    // Stop leaves the status line alone, so it is emptied here; Finished then reports failure with
    // an empty message.
    SetStatus(QString());
    Stop(false, QString());
}

void TFWUpdateProcess::SendRecord()
{
    // Access code 1 makes the meter check the records against what it stored, so the same records
    // go out again under the verifying text.
    SetStatus(FUpdateAccessCode == 1 ? tr(kTxtVerifying) : tr(kTxtCopying));
    // Record 0 carries the image's first byte: the size and the CRC-32 that
    // the activation announces cover the image from its start address, so
    // the bytes sent must too (for an image starting at 0 this is the buffer
    // from address 0). Records run one or two past the image; past the
    // buffer's end they carry the image's fill byte.
    QByteArray buf(kRecordSize, char(FImage.InitByte()));
    // Example: for an image starting at 0x100, record 2 begins at 0x200. A record starting near
    // the buffer's end copies only the bytes left, and the rest keeps the fill byte.
    const uint32_t from = FImage.StartAddr() + uint32_t(FUpdateRecIndex) * kRecordSize;
    if (from < kIntelHexBufferSize) {
        const uint32_t n = std::min<uint32_t>(kRecordSize, kIntelHexBufferSize - from);
        std::copy_n(FImage.Data().begin() + from, n, buf.begin());
    }
    FLink.WriteRecord(FUpdateRecIndex, FUpdateAccessCode, buf);
}

void TFWUpdateProcess::OnRecordAnswer(bool AAccepted, TMBCBError ACode, const QString &AErrorText)
{
    // Answers after a stop or in a later phase are dropped, so a late answer can neither resend a
    // record nor end a finished update.
    if (FPhase != fwpCopying && FPhase != fwpVerifying)
        return;
    if (!AAccepted) {
        if (RetryAfter(ACode, AErrorText))
            SendRecord();
        return;
    }
    // k is the index of the record just accepted, and records go on while 128·k does not exceed
    // the size. Example: a 300-byte image gets records 0 to 3, and the answer to record 3 (384
    // above 300) ends the pass.
    const uint32_t size = FImage.Size();
    const uint32_t k = FUpdateRecIndex;
    if (size >= uint32_t(kRecordSize) * k) {
        FUpdateRecIndex = uint16_t(k + 1);
        SendRecord();
        // Progress counts records sent, k + 1, and is set after the next record goes out. The
        // error count restarts because retries are counted per record.
        SetProgress(CopyProgress(k + 1, size));
        FUpdateErrorCount = 0;
    } else if (FUpdateAccessCode == 0) {
        SetPhase(fwpVerifying);
        FUpdateAccessCode = 1;
        FUpdateRecIndex = 0;
        SendRecord();
        SetProgress(0);
    } else {
        FUpdateErrorCount = 0;
        Activate();
        SetProgress(100);
    }
}

void TFWUpdateProcess::Activate()
{
    SetPhase(fwpActivating);
    // The size and CRC-32 cover the image from its start address, matching the bytes the records
    // carried.
    FLink.WriteActivation(FImage.Size(), FImageCRC32);
}

void TFWUpdateProcess::OnActivationAnswer(bool AAccepted, TMBCBError ACode, const QString &AErrorText)
{
    if (FPhase != fwpActivating)
        return;
    if (AAccepted) {
        // The pairing of restart answers starts afresh for each accepted activation.
        FUpdateErrorCount = 0;
        FRestartAnswers = 0;
        FFailedRestartPair = -1;
        DoRestart();
    } else if (RetryAfter(ACode, AErrorText)) {
        Activate();
    }
}

void TFWUpdateProcess::DoRestart()
{
    SetPhase(fwpRestarting);
    SetStatus(tr(kTxtRestarting));
    FLink.Restart();
}

void TFWUpdateProcess::OnRestartAnswer(bool AAccepted, TMBCBError ACode, const QString &AErrorText)
{
    // The restart is two writes: the second answer usually finds us waiting.
    if (FPhase != fwpRestarting && FPhase != fwpWaiting)
        return;
    // Answers pair up in arrival order: answers 0 and 1 form pair 0, and 2 and 3 form pair 1, so
    // each repeated restart opens a new pair.
    const int64_t pair = FRestartAnswers++ / 2;
    if (!AAccepted) {
        // Once a restart is confirmed, the meter's status decides; a repeat
        // still queued that finds the meter restarting is no failure.
        if (FPhase == fwpWaiting || pair == FFailedRestartPair)
            return;
        FFailedRestartPair = pair;
        ++FUpdateErrorCount;
        // Only the first refusal of a pair reaches this count. A non-transmission error ends the
        // update with the answer's text.
        if (!IsTransmissionError(ACode)) {
            SetStatus(AErrorText);
            Stop(false, AErrorText);
            return;
        }
        if (FUpdateErrorCount <= kMaxRetries) {
            DoRestart();
            return;
        }
        // A meter that restarts at once may never answer the write that
        // restarted it. Wait for its verdict (or the wait's time-out) rather
        // than report a failed update that the meter is applying.
    }
    // Reached by an accepted answer or by transmission errors past the retries. An accepted answer
    // that arrives while already waiting passes here again, which restarts the timer and the tick
    // count from zero.
    FWaitTimer.start();
    emit RefreshDisabledChanged(false);
    SetProgress(0);
    FWaitForApiTimeout = 0;
    SetStatus(tr(kTxtWaiting));
    SetPhase(fwpWaiting);
}

void TFWUpdateProcess::OnUpdateInfo(uint16_t AStatus)
{
    // Only the meter's verdict after the restart counts; a stale record from
    // an earlier update must not end a copy in progress.
    if (FPhase != fwpWaiting || AStatus == kStatusInProgress)
        return;
    if (AStatus == kStatusDone) {
        SetStatus(tr(kTxtDone));
        Stop(true, tr(kTxtDone));
    } else {
        // Example: status 4 gives the failure text with "chyba CRC" in place of %1.
        const QString text = tr(kTxtFailed).arg(UpdateStatusText(AStatus));
        SetStatus(text);
        Stop(false, text);
    }
}

void TFWUpdateProcess::WaitTick()
{
    if (!InProgress()) {
        FWaitTimer.stop();
        return;
    }
    // FWaitForApiTimeout counts finished ticks. Ticks 0 to 29 advance the bar, and the tick that
    // finds 30 times out, about 31 seconds after the wait began.
    if (FWaitForApiTimeout > kWaitTicks - 1) {
        SetStatus(tr(kTxtTimedOut));
        Stop(false, tr(kTxtTimedOut));
        return;
    }
    SetProgress(WaitProgress(FWaitForApiTimeout));
    ++FWaitForApiTimeout;
}

bool TFWUpdateProcess::RetryAfter(TMBCBError ACode, const QString &AErrorText)
{
    ++FUpdateErrorCount;
    // With kMaxRetries 2, a step is tried at most three times: the first and second refusals
    // repeat it, and the third stops the update.
    if (FUpdateErrorCount <= kMaxRetries && IsTransmissionError(ACode))
        return true;
    SetStatus(AErrorText);
    Stop(false, AErrorText);
    return false;
}

void TFWUpdateProcess::Stop(bool ASuccess, const QString &AMessage)
{
    // The phase goes idle before any signal, so handlers reacting to these signals see no update
    // in progress and late answers are dropped. The bar keeps its value but is hidden.
    FPhase = fwpIdle;
    SetProgress(FProgress, false);
    FWaitTimer.stop();
    FWaitForApiTimeout = 0;
    emit RefreshDisabledChanged(false);
    emit PhaseChanged(fwpIdle);
    emit Finished(ASuccess, AMessage);
}

void TFWUpdateProcess::SetPhase(TFWUpdatePhase APhase)
{
    FPhase = APhase;
    emit PhaseChanged(APhase);
}

void TFWUpdateProcess::SetStatus(const QString &AText)
{
    FStatusText = AText;
    emit StatusTextChanged(AText);
}

void TFWUpdateProcess::SetProgress(int AValue, bool AVisible)
{
    FProgress = AValue;
    emit ProgressChanged(AValue, AVisible);
}

// ---------------------------------------------------------------- client link

struct TFWUpdateClientLink::TShared
{
    // A guarded pointer that becomes null when the process is destroyed, so completions test it
    // before every use.
    QPointer<TFWUpdateProcess> Process;
    TAccept Accept;
    // The unit ID that the default acceptance rule compares answers with.
    uint8_t Unit = 0;
};

TFWUpdateClientLink::TFWUpdateClientLink(TDUR207Client &AClient, uint8_t AUnit,
                                         std::function<TDUR207_fw_update_info()> ACachedInfo)
    : FClient(AClient)
    , FUnit(AUnit)
    , FCachedInfo(std::move(ACachedInfo))
    , FShared(std::make_shared<TShared>())
{
    FShared->Unit = AUnit;
}

// Completions still queued in the client hold the shared state; without a
// process they do nothing.
TFWUpdateClientLink::~TFWUpdateClientLink()
{
    // A completion running during destruction keeps the state alive through its locked pointer, so
    // the fields are cleared here instead of being left to the state's own end.
    FShared->Process = nullptr;
    FShared->Accept = nullptr;
}

void TFWUpdateClientLink::SetProcess(TFWUpdateProcess *AProcess)
{
    FShared->Process = AProcess;
}

void TFWUpdateClientLink::SetAcceptance(TAccept AAccept)
{
    FShared->Accept = std::move(AAccept);
}

std::function<void(uint8_t, TMBCBError, const QString &)> TFWUpdateClientLink::Deliver(TStep AStep) const
{
    // Completions hold only a weak pointer; once the link is gone and no completion is running,
    // lock fails and the answer is dropped.
    std::weak_ptr<TShared> weak = FShared;
    return [weak, AStep](uint8_t AID, TMBCBError ACode, const QString &AText) {
        // Held for the whole call: the acceptance rule may end the link.
        const std::shared_ptr<TShared> shared = weak.lock();
        if (!shared || !shared->Process)
            return;
        bool accepted = ACode == cbeNoError;
        if (shared->Accept) {
            // The rule is copied before the call, so clearing or replacing Accept during the call
            // does not destroy the function being run.
            const TAccept accept = shared->Accept;
            accepted = accept(AID, ACode, AText);
        } else if (AID != shared->Unit) {
            accepted = false;
        }
        // The process is read again after the rule ran, because the rule may have ended the link
        // or the process.
        TFWUpdateProcess *process = shared->Process;
        if (!process)
            return;
        // A refused answer without error (another unit) is a mismatch:
        // retried like one, and reported with a text should it end the
        // update.
        const bool mismatch = !accepted && ACode == cbeNoError;
        // Example: while talking to unit 3, an answer from unit 5 arrives with cbeNoError. The
        // default rule refuses it, and it reaches the process as cbeResponseMismatch, which
        // IsTransmissionError lets be retried.
        const TMBCBError code = mismatch ? cbeResponseMismatch : ACode;
        const QString text = mismatch ? MBErrorText(cbeResponseMismatch) : AText;
        switch (AStep) {
        case stRecord:
            process->OnRecordAnswer(accepted, code, text);
            break;
        case stActivation:
            process->OnActivationAnswer(accepted, code, text);
            break;
        case stRestart:
            process->OnRestartAnswer(accepted, code, text);
            break;
        }
    };
}

void TFWUpdateClientLink::WriteRecord(uint16_t AIndex, uint16_t AAccess, const QByteArray &ABuf)
{
    TDUR207_fw_update_rec rec{};
    // The record is zero-initialised, so a buffer shorter than rec.buf leaves the rest at zero; a
    // longer one is cut to rec.buf's size.
    rec.size = TDUR207_fw_update_rec::kBlockSize;
    rec.index = AIndex;
    rec.access = AAccess;
    std::copy_n(ABuf.constData(), std::min<qsizetype>(ABuf.size(), sizeof rec.buf), reinterpret_cast<char *>(rec.buf));
    auto deliver = Deliver(stRecord);
    FClient.zur_write_fw_update_rec(FUnit, rec,
                                    [deliver](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t, uint16_t) {
                                        deliver(AID, ACode, AText);
                                    });
}

void TFWUpdateClientLink::WriteActivation(uint32_t ASize, uint32_t ACRC32)
{
    // Without a cache function, a value-initialised record is sent. The three fields below replace
    // what the cache held, and every other field is written back as cached.
    TDUR207_fw_update_info info = FCachedInfo ? FCachedInfo() : TDUR207_fw_update_info{};
    info.status = 1;
    info.size = ASize;
    info.crc = ACRC32;
    auto deliver = Deliver(stActivation);
    FClient.zur_write_fw_update_info(FUnit, info,
                                     [deliver](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t, uint16_t) {
                                         deliver(AID, ACode, AText);
                                     });
}

void TFWUpdateClientLink::Restart()
{
    auto deliver = Deliver(stRestart);
    // Each time the client calls this completion, the answer goes to OnRestartAnswer, which pairs
    // the answers of the restart's two writes.
    FClient.zur_restart(FUnit, [deliver](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t, uint16_t) {
        deliver(AID, ACode, AText);
    });
}
