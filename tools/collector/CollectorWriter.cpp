#include "CollectorWriter.h"

#include "archive/Archive.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCollectorWriter, "rovav.collector.writer", QtWarningMsg)

struct TCollectorWriter::TStream
{
    QString Serial;
    uint16_t Fid = 0;
    uint32_t Newest = 0;
    TDone Done;
    // Guarded by the writer's mutex.
    std::vector<TDUR207_filerec_aggregated> Agg;
    std::vector<TDUR207_filerec_mstream> Str;
    bool Ended = false;
    bool Cancelled = false; // its link is gone: no more records, no report
    bool FirstDone = false; // the gap check has been made
    TCollectorWriteResult Result;

    size_t Pending() const { return Agg.size() + Str.size(); }
};

TCollectorWriter::TCollectorWriter(QString AUrl)
    : FUrl(std::move(AUrl))
{
    FThread = std::thread([this] { Run(); });
}

TCollectorWriter::~TCollectorWriter()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWork.notify_all();
    FSpace.notify_all();
    FThread.join();
}

std::shared_ptr<TCollectorWriter::TStream> TCollectorWriter::Begin(const QString &ASerial, uint16_t AFid,
                                                                   uint32_t ANewest, TDone ADone)
{
    auto stream = std::make_shared<TStream>();
    stream->Serial = ASerial;
    stream->Fid = AFid;
    stream->Newest = ANewest;
    stream->Done = std::move(ADone);
    std::lock_guard lock(FMutex);
    FStreams.push_back(stream);
    return stream;
}

template <class TRecord>
bool TCollectorWriter::PushRecord(TStream &AStream, const TRecord &ARecord)
{
    std::unique_lock lock(FMutex);
    // Room for one more record: the writer takes any stream's records
    // within kTrickleMs, so the wait ends.
    FSpace.wait(lock, [&] {
        return FStopping || !AStream.Result.Ok || AStream.Cancelled || FQueued < kMaxQueued;
    });
    if (!AStream.Result.Ok || AStream.Ended || AStream.Cancelled)
        return false;
    if constexpr (std::is_same_v<TRecord, TDUR207_filerec_mstream>)
        AStream.Str.push_back(ARecord);
    else
        AStream.Agg.push_back(ARecord);
    ++FQueued;
    lock.unlock();
    FWork.notify_one();
    return true;
}

bool TCollectorWriter::Push(TStream &AStream, const TDUR207_filerec_aggregated &ARecord)
{
    return PushRecord(AStream, ARecord);
}

bool TCollectorWriter::Push(TStream &AStream, const TDUR207_filerec_mstream &ARecord)
{
    return PushRecord(AStream, ARecord);
}

void TCollectorWriter::End(TStream &AStream)
{
    {
        std::lock_guard lock(FMutex);
        AStream.Ended = true;
    }
    FWork.notify_one();
}

void TCollectorWriter::Run()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        // The oldest stream with something to do: a batch worth storing,
        // or its end. Records that trickle in (a slow line) go in after a
        // short wait, so a crash loses little download time.
        std::shared_ptr<TStream> stream;
        auto pick = [&](size_t AMin) {
            for (const auto &s : FStreams)
                if (s->Pending() >= std::max<size_t>(AMin, 1) || s->Ended || (s->Pending() > 0 && FStopping)) {
                    stream = s;
                    return true;
                }
            return false;
        };
        if (!FWork.wait_for(lock, std::chrono::milliseconds(kTrickleMs), [&] { return pick(kMinBatch) || FStopping; }))
            pick(1);
        if (!stream) {
            if (FStopping)
                break; // nothing left that can end
            continue;
        }
        if (stream->Pending() > 0) {
            StoreSome(*stream, lock);
            continue;
        }
        // Ended and everything stored (or refused): report once. Under the
        // lock, so that Cancel can rely on no report coming after it.
        std::erase(FStreams, stream);
        if (stream->Done)
            stream->Done(stream->Result);
        stream->Done = nullptr;
    }
    lock.unlock();
    FArchive.reset(); // on the thread that opened it
}

void TCollectorWriter::Cancel(TStream &AStream)
{
    {
        std::lock_guard lock(FMutex);
        AStream.Done = nullptr;
        AStream.Cancelled = true;
    }
    FSpace.notify_all();
}

bool TCollectorWriter::StoreSome(TStream &AStream, std::unique_lock<std::mutex> &ALock)
{
    // Take up to one batch out of the queue; the store runs unlocked.
    std::vector<TDUR207_filerec_aggregated> agg;
    std::vector<TDUR207_filerec_mstream> str;
    auto take = [](auto &AFrom, auto &ATo) {
        const size_t n = std::min(AFrom.size(), kBatch);
        ATo.assign(AFrom.begin(), AFrom.begin() + static_cast<std::ptrdiff_t>(n));
        AFrom.erase(AFrom.begin(), AFrom.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    };
    const size_t taken = take(AStream.Agg, agg) + take(AStream.Str, str);
    const bool ok = AStream.Result.Ok;
    const bool first = !AStream.FirstDone;
    AStream.FirstDone = true;
    FQueued -= taken;
    ALock.unlock();
    FSpace.notify_all();

    TCollectorWriteResult step;
    if (ok) {
        QElapsedTimer time;
        time.start();
        QString error;
        if (!FArchive)
            FArchive = TArchive::Open(FUrl, &error);
        bool stored = static_cast<bool>(FArchive);
        if (stored && first && AStream.Newest != 0) {
            // The ring wrapped while the meter was not read: its oldest
            // record is newer than the newest one kept. Say where history
            // is missing, before the records after the hole are stored.
            const uint32_t oldest = str.empty() ? agg.front().header.datetime : str.front().header.datetime;
            if (oldest > AStream.Newest) {
                stored = FArchive->StoreGap(TArchiveGap{AStream.Serial, AStream.Fid, AStream.Newest, oldest});
                step.GapStored = stored;
            }
        }
        if (stored)
            stored = str.empty() ? FArchive->StoreAggregated(AStream.Serial, AStream.Fid, agg)
                                 : FArchive->StoreStream(AStream.Serial, str);
        if (stored) {
            step.Added = FArchive->LastStored();
            step.Batches = 1;
            qCDebug(lcCollectorWriter).noquote() << AStream.Serial << "P" << AStream.Fid << "stored" << step.Added
                                                 << "of" << taken << "in" << time.elapsed() << "ms";
        } else {
            step.Ok = false;
            step.Error = FArchive ? FArchive->LastError() : error;
            FArchive.reset(); // a new connection for the next stream
        }
    }

    ALock.lock();
    TCollectorWriteResult &r = AStream.Result;
    r.Added += step.Added;
    r.Batches += step.Batches;
    r.GapStored = r.GapStored || step.GapStored;
    if (ok && !step.Ok) {
        r.Ok = false;
        r.Error = step.Error;
        // What is still queued stays on the meter: refused, room made.
        FQueued -= AStream.Pending();
        AStream.Agg.clear();
        AStream.Str.clear();
        FSpace.notify_all();
    }
    return step.Ok;
}
