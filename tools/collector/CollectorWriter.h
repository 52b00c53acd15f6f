#pragma once
// TCollectorWriter: stores the profile records the collector's links
// download, on a thread of its own with its own archive connection, so that
// a link's next records arrive while the last ones are written.
//
// A catch-up of one meter's profile is a stream: the link's client worker
// pushes every record as it is loaded and ends the stream when the loader
// has finished. The writer takes what has queued for a stream, at most
// kBatch records, into one transaction (a gap row first when the stream's
// first record lies after the newest one kept), so after kill -9 the
// archive holds whole batches and the next run goes on from the last one.
// The queue is bounded: a worker that would overfill it waits until the
// writer has made room (the meter's ring keeps what is not read yet). When
// a store fails the stream's further records are refused (Push returns
// false: the link stops its loader) and its end reports the failure; the
// writer drops its connection and opens a new one for the next stream.
//
// Threading: Begin, Push, End and Cancel from any thread (the link's thread,
// its client's worker); a stream's Done runs on the writer thread once,
// after the stream has ended and everything pushed was stored or refused,
// under the writer's lock (it must only hand the result on, e.g. post it).

#include "meter/DUR207Records.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TArchive;

struct TCollectorWriteResult
{
    bool Ok = true;
    QString Error;        // the archive's message when not Ok
    uint64_t Added = 0;   // records the archive did not have yet
    uint64_t Batches = 0; // transactions committed
    bool GapStored = false;
};

class TCollectorWriter
{
public:
    static constexpr size_t kBatch = 1000;     // records per transaction at most
    static constexpr size_t kMaxQueued = 2000; // records waiting, over every stream
    static constexpr size_t kMinBatch = 50;    // stored at once from this many ...
    static constexpr int kTrickleMs = 200;     // ... else after this wait

    struct TStream;
    using TDone = std::function<void(const TCollectorWriteResult &)>;

    explicit TCollectorWriter(QString AUrl);
    // Stores what was pushed to streams already ended, then stops.
    ~TCollectorWriter();
    TCollectorWriter(const TCollectorWriter &) = delete;
    TCollectorWriter &operator=(const TCollectorWriter &) = delete;

    // A catch-up of profile AFid (1..4) of meter ASerial. ANewest: the
    // newest record kept before it (0: no gap check).
    std::shared_ptr<TStream> Begin(const QString &ASerial, uint16_t AFid, uint32_t ANewest, TDone ADone);
    // False when the stream failed (or the writer is stopping): stop loading.
    bool Push(TStream &AStream, const TDUR207_filerec_aggregated &ARecord);
    bool Push(TStream &AStream, const TDUR207_filerec_mstream &ARecord);
    void End(TStream &AStream);
    // The stream's owner goes: its Done will not run after this returns,
    // and a worker waiting in Push returns false.
    void Cancel(TStream &AStream);

private:
    template <class TRecord>
    bool PushRecord(TStream &AStream, const TRecord &ARecord);
    void Run();
    bool StoreSome(TStream &AStream, std::unique_lock<std::mutex> &ALock);

    const QString FUrl;
    std::unique_ptr<TArchive> FArchive; // the writer thread's
    std::mutex FMutex;
    std::condition_variable FWork;  // a stream has records or has ended
    std::condition_variable FSpace; // records were taken
    std::deque<std::shared_ptr<TStream>> FStreams; // in Begin order
    size_t FQueued = 0;
    bool FStopping = false;
    std::thread FThread;
};
