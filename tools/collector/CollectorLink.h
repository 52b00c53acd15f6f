#pragma once
// TCollectorLink: one connection of the collector (a serial line, or a TCP
// or UDP host and port) and the meters behind it. A pass opens the port,
// takes the meters one after another and closes the port again:
//
//   factory configuration (the meter's identity) -> storage description
//   -> per profile: newest stored record, record search and download from
//      there with the profile loader, stored in batches
//   -> live snapshot (clock, measurement values, energy) when asked for.
//
// A meter that does not answer is skipped for a growing wait; a failing
// archive ends the pass (the meter's ring still holds what was not stored).
// Meters on one serial line that the device list gives different line
// settings (baud rate, parity) are read one after another, the port opened
// anew with each one's own settings.
//
// Threading: the link lives on the collector's thread; its client runs
// completions on its worker (no hand-over). The profile loader runs there
// too: each answer sends the next read at once and hands the record to the
// collector's writer (TCollectorWriter), which stores it on its own thread
// while the download goes on. The few other answers of a meter (identity,
// storage description, live snapshot) are posted to the link's thread,
// which takes the next step. The client's handlers are bound once per
// connection, before its first request, and the client goes before the
// loader, so no handler is ever changed or destroyed while a worker runs it.

#include "CollectorOptions.h"
#include "CollectorPlan.h"
#include "CollectorState.h"
#include "CollectorStore.h"
#include "CollectorWriter.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207Records.h"
#include "modbus/ClientBinding.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TDUR207Client;
class TPSLoadData;

struct TCollectorContext
{
    const TCollectorOptions &Options;
    TCollectorStore &Store;  // meters, newest records, gaps' checks, live snapshots
    TCollectorWriter &Writer; // profile records
    std::function<void(const QString &)> Progress; // a line for stdout
    std::function<void(const QString &)> Error;    // a line for stderr
    // Optional: a profile caught up (records new to the archive, from the
    // first request of the profile to the last commit), for measurements.
    std::function<void(uint16_t AFid, uint64_t ARecords, qint64 ANsecs)> CaughtUp = {};
    // Optional: where the link reports what it learnt (snapshots, failures).
    TCollectorState *State = nullptr;
};

class TCollectorLink : public QObject
{
    Q_OBJECT
public:
    // Records stored per transaction at most.
    static constexpr size_t kBatch = TCollectorWriter::kBatch;

    TCollectorLink(const TCollectorLinkPlan &APlan, TCollectorContext &AContext, QObject *AParent = nullptr);
    ~TCollectorLink() override;

    QString Key() const { return FKey; }
    // The new meter list takes effect with the next pass; meters that stay
    // keep their waits.
    void SetMeters(const std::vector<TQALObj> &AMeters);
    bool Busy() const { return FBusy; }
    // Starts a pass over the meters whose wait is over (AIgnoreWaits: all of
    // them; AOnlyFailed: those that failed in the last pass).
    void StartPass(bool ALive, bool AIgnoreWaits, bool AOnlyFailed = false);
    // Ends the pass after the batch in flight has been stored.
    void Stop();
    // Meters that failed in the last pass, and whether the archive did.
    int FailedMeters() const;
    bool StoreFailed() const { return FStoreFailed; }
    // Meters still to be read in the pass in flight (with the current one).
    int Waiting() const { return FBusy ? static_cast<int>(FQueue.size()) + 1 : 0; }

    int64_t NextPass = 0; // the scheduler's bookkeeping (ms of its clock)
    int Attempts = 0;

signals:
    void PassFinished();

private:
    struct TMeter
    {
        TQALObj Entry;
        QString Serial;
        TCollectorBackoff Backoff{5000, 300000};
        bool Failed = false;
        // Per profile: the meter's newest record when it was last read in
        // full while its records lay behind the archive's newest one.
        std::array<uint32_t, 5> Behind{};
    };

    void OpenPort();
    void NextMeter();
    void ReadIdentity();
    void ReadStorageInfo();
    void NextProfile();
    void OnConfig(uint8_t AID, TMBCBError ACode, const QString &AText, const TDUR207_config_factory &AData);
    void OnStorageInfo(uint8_t AID, TMBCBError ACode, const QString &AText, const TDUR207_storage_info &AData);
    void OnRecordLoaded(int AIndex);
    void OnLoadFinished();
    void OnProfileStored(uint32_t AGeneration, const TCollectorWriteResult &AResult);
    void ReadLive();
    bool LiveFailed(uint8_t AID, TMBCBError ACode, const QString &AText);
    void BindClient(uint32_t AGeneration);
    void DropClient();
    // Runs AFunc on the link's thread unless the connection changed since.
    template <class F>
    void Post(uint32_t AGeneration, F &&AFunc)
    {
        QMetaObject::invokeMethod(
            this,
            [this, AGeneration, f = std::forward<F>(AFunc)]() mutable {
                if (AGeneration == FClientGeneration)
                    f();
            },
            Qt::QueuedConnection);
    }
    void NoteArchiveLag();
    void MeterDone();
    void NoteReadAttempt(const QString &AError);
    void MeterFailed(const QString &AText, const QString &AKind = QStringLiteral("read"));
    void ArchiveFailed(const QString &AText);
    void EndPass();
    void EndPassNow();
    TMeter &Current() { return FMeters[FCurrent]; }
    QString Caption() const;
    QString EntryKey() const;
    int64_t Now() const { return FClock.elapsed(); }

    QString FKey;
    TCollectorContext &FCtx;
    std::vector<TMeter> FMeters;
    std::vector<TQALObj> FPending;
    bool FHavePending = false;

    // One client and one loader per connection; the client's handlers
    // (one slot each) are bound when it is made. DropClient ends them in
    // the safe order.
    std::unique_ptr<TPSLoadData> FLoader;
    std::unique_ptr<TDUR207Client> FClient;
    std::vector<TBinding> FBindings;
    uint32_t FClientGeneration = 0;
    // The serial line settings the port was opened with.
    TComPortBaudRate FOpenBaud{};
    TComPortParity FOpenParity{};
    // Read by the loader on the client's worker.
    std::atomic<uint8_t> FUnit{0};
    std::atomic<bool> FStopLoad{false};
    // The profile's records on their way to the archive; written by the
    // worker, read on the link's thread after the writer's report (which
    // the worker's End comes before).
    std::shared_ptr<TCollectorWriter::TStream> FStream;
    QString FLoadMessage;
    size_t FLoadedCount = 0;
    uint32_t FLoadLast = 0;
    QElapsedTimer FClock;
    bool FBusy = false;
    bool FStopping = false;
    bool FEnding = false;
    bool FLive = false;
    bool FStoreFailed = false;
    std::deque<size_t> FQueue;
    size_t FCurrent = 0;

    // The meter and profile being read.
    TDUR207_storage_info FInfo{};
    size_t FProfileIndex = 0;
    uint16_t FFid = 0;
    uint32_t FNewest = 0; // newest record kept; 0: no gap check
    bool FBehind = false; // the meter's records are older than the archive's newest
    uint64_t FAdded = 0; // records the archive did not have yet
    uint32_t FLoadGeneration = 0;
    QElapsedTimer FLoadTime;
    TDUR207_RTC FRtc{};
    TDUR207_measurement_values FValues{};
};
