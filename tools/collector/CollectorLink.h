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
//
// Threading: lives on the collector's thread. Today the client hands its
// completions to that thread; every step below is a completion handler that
// sends the next request, so taking completions on the worker needs only
// the archive calls moved with them.

#include "CollectorOptions.h"
#include "CollectorPlan.h"
#include "CollectorState.h"
#include "CollectorStore.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207Records.h"
#include "modbus/ClientBinding.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TDUR207Client;
class TPSLoadData;

struct TCollectorContext
{
    const TCollectorOptions &Options;
    TCollectorStore &Store;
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
    static constexpr size_t kBatch = 1000;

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
    void OnRecordLoaded(int AIndex);
    void OnLoadFinished();
    bool Flush();
    void ReadLive();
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

    std::unique_ptr<TDUR207Client> FClient;
    // The link's own handlers on the client, one slot each, rebound per step.
    TBinding FBindConfig, FBindStorageInfo, FBindEnergy, FBindValues, FBindRtc;
    std::unique_ptr<TPSLoadData> FLoader;

    template <class F, class THandler>
    void Rebind(TBinding &ABinding, TClientEvent<F> &AEvent, THandler &&AHandler)
    {
        ABinding.Release();
        ABinding = FClient->Bind(AEvent, std::forward<THandler>(AHandler));
    }
    void ReleaseBindings()
    {
        for (TBinding *b : {&FBindConfig, &FBindStorageInfo, &FBindEnergy, &FBindValues, &FBindRtc})
            b->Release();
    }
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
    size_t FFlushed = 0;
    uint64_t FAdded = 0; // records the archive did not have yet
    uint32_t FLoadGeneration = 0;
    QElapsedTimer FLoadTime;
    TDUR207_RTC FRtc{};
    TDUR207_measurement_values FValues{};
};
