/*
 * Drives one connection's pass as a chain of asynchronous steps. StartPass queues the meters that
 * are due, and OpenPort opens the client. NextMeter then takes each queued meter through
 * ReadIdentity, ReadStorageInfo, NextProfile and ReadLive: NextProfile runs one TPSLoadData
 * download per configured profile and stores it in batches of kBatch. Each step rebinds one client
 * handler and sends one request, and its reply sends the next request or ends the meter through
 * MeterDone or MeterFailed, both of which queue NextMeter. ArchiveFailed and Stop cut the pass
 * short, and EndPass queues EndPassNow, which drops the loader and client, applies a pending meter
 * list and emits PassFinished.
 */
#include "CollectorLink.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207DateTime.h"
#include "storage/PSLoadData.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <limits>

// Only warnings and above are enabled by default, so the qCDebug lines below stay silent unless
// the category is turned on.
Q_LOGGING_CATEGORY(lcCollector, "rovav.collector", QtWarningMsg)

namespace {

// The whole ring: from the first date a meter can keep to the last.
const uint32_t kFirstPacked = PackDateTimeParts(2020, 1, 1, 0, 0, 0);
// The upper end of every download request; kFirstPacked is the lower end when nothing is kept for
// a profile.
const TDateTime kLastDateTime = UnpackDateTime(PackDateTimeParts(2083, 12, 31, 23, 59, 59));

// strnlen stops at the first NUL or at ASize, so a field that fills its array without a terminator
// is still read within bounds; surrounding whitespace is trimmed.
QString Text(const char *AChars, size_t ASize)
{
    return QString::fromLatin1(AChars, static_cast<qsizetype>(strnlen(AChars, ASize))).trimmed();
}

// The kind of a failed request, as counted in the read error metrics.
QString KindOf(TMBCBError ACode)
{
    // cbeNoError only arrives here when a reply came from a different unit than the one asked,
    // which counts as a protocol error; codes not listed count as exception.
    switch (ACode) {
    case cbeNoError:
    case cbeResponseMismatch:
    case cbeIncomplete:
    case cbeCRC:
        return QStringLiteral("protocol");
    case cbeTimeout:
        return QStringLiteral("timeout");
    case cbePortClosed:
    case cbeBreaked:
        return QStringLiteral("connection");
    default:
        return QStringLiteral("exception");
    }
}

// Both record kinds keep a packed date-time in header.datetime, so Flush and OnLoadFinished can
// compare either kind with FNewest.
template <class TRecord>
uint32_t TimeOf(const TRecord &ARecord)
{
    return ARecord.header.datetime;
}

} // namespace

// Every meter starts with no serial, a fresh backoff and no failure; FClock is the clock all the
// backoffs are read against.
TCollectorLink::TCollectorLink(const TCollectorLinkPlan &APlan, TCollectorContext &AContext, QObject *AParent)
    : QObject(AParent), FKey(APlan.Key), FCtx(AContext)
{
    FClock.start();
    for (const TQALObj &m : APlan.Meters)
        FMeters.push_back(TMeter{m, {}, TCollectorBackoff{5000, 300000}, false});
}

// The loader goes before the client (member order), ending its bindings.
TCollectorLink::~TCollectorLink() = default;

// While a pass runs, the list is only parked in FPending and applied later by EndPassNow, because
// FQueue and FCurrent index into FMeters. Otherwise meters are matched by UnitID: a match keeps
// its serial, backoff, failed flag and Behind marks and takes the new entry, a new unit starts
// fresh, and a unit no longer listed is dropped. With duplicate UnitIDs in the old list, find_if
// takes the first one.
void TCollectorLink::SetMeters(const std::vector<TQALObj> &AMeters)
{
    FPending = AMeters;
    FHavePending = true;
    if (!FBusy) {
        std::vector<TMeter> meters;
        for (const TQALObj &m : FPending) {
            auto old = std::find_if(FMeters.begin(), FMeters.end(),
                                    [&](const TMeter &M) { return M.Entry.UnitID == m.UnitID; });
            if (old != FMeters.end()) {
                meters.push_back(*old);
                meters.back().Entry = m;
            } else {
                meters.push_back(TMeter{m, {}, TCollectorBackoff{5000, 300000}, false});
            }
        }
        FMeters = std::move(meters);
        FHavePending = false;
    }
}

// Counts Failed flags. StartPass clears a flag only for the meters it queues, so a meter still
// waiting from an earlier failure is counted too.
int TCollectorLink::FailedMeters() const
{
    return static_cast<int>(std::count_if(FMeters.begin(), FMeters.end(), [](const TMeter &M) { return M.Failed; }));
}

// Names the current entry in state before its serial is known, built from the link key and the
// unit id.
QString TCollectorLink::EntryKey() const
{
    // Not a serial (those are digits only): cannot meet a real meter's key.
    return QStringLiteral("entry:%1#%2").arg(FKey).arg(FMeters[FCurrent].Entry.UnitID);
}

// Falls back to the port description when the entry has no caption.
QString TCollectorLink::Caption() const
{
    const TQALObj &e = FMeters[FCurrent].Entry;
    return e.Caption.isEmpty() ? e.GetPortDesc() : e.Caption;
}

// Ignored while a pass is running. Resets the per-pass flags, then queues meter indices in list
// order: only failed ones with AOnlyFailed, and unless AIgnoreWaits only those whose backoff is
// due. An empty queue still goes through EndPass, so PassFinished is emitted in every case.
void TCollectorLink::StartPass(bool ALive, bool AIgnoreWaits, bool AOnlyFailed)
{
    if (FBusy)
        return;
    FBusy = true;
    FStopping = false;
    FEnding = false;
    FLive = ALive;
    FStoreFailed = false;
    FQueue.clear();
    for (size_t i = 0; i < FMeters.size(); ++i) {
        TMeter &m = FMeters[i];
        if (AOnlyFailed && !m.Failed)
            continue;
        if (!AIgnoreWaits && !m.Backoff.Due(Now()))
            continue; // still waiting after a failure; not failed in this pass
        m.Failed = false;
        FQueue.push_back(i);
    }
    if (FQueue.empty()) {
        EndPass();
        return;
    }
    // The port settings come from the first queued meter; the other meters in the queue share the
    // same connection.
    OpenPort();
}

// Outside a download this only sets FStopping, which NextMeter, NextProfile and OnLoadFinished
// check at their next step before ending the pass. A second call, or a call between passes, does
// nothing.
void TCollectorLink::Stop()
{
    if (!FBusy || FStopping)
        return;
    FStopping = true;
    if (FLoader && FLoader->LoadDataInProgress())
        FLoader->Stop(); // its Finished stores what was loaded, then the pass ends
}

void TCollectorLink::OpenPort()
{
    // The old loader goes first, then the handlers on the old client are released before that
    // client is replaced, so no handler bound to it survives.
    FLoader.reset();
    ReleaseBindings();
    FClient = std::make_unique<TDUR207Client>();
    const TQALObj &first = FMeters[FQueue.front()].Entry;
    auto opened = [this](bool AOpened, const QString &AErrorText) {
        // Called back from inside the client: continue outside it.
        QMetaObject::invokeMethod(
            this,
            [this, AOpened, AErrorText] {
                // On failure every queued meter is failed in turn. Each MeterFailed queues a
                // NextMeter; the first of these finds the queue empty and ends the pass, and the
                // later ones return because FEnding is set.
                if (AOpened) {
                    NextMeter();
                    return;
                }
                // Every meter behind the link fails the same way.
                while (!FQueue.empty()) {
                    FCurrent = FQueue.front();
                    FQueue.pop_front();
                    MeterFailed(AErrorText.isEmpty() ? QStringLiteral("port not opened") : AErrorText,
                                QStringLiteral("connection"));
                }
            },
            Qt::QueuedConnection);
    };
    qCDebug(lcCollector).noquote() << FKey << "open";
    switch (first.PortType) {
    case qptSerial: FClient->OpenPortSerial(first.COMPort, first.COMPortBdr, first.COMPortPty, opened); break;
    case qptTCP: FClient->OpenPortTCP(first.Host, first.Port, opened); break;
    case qptUDP: FClient->OpenPortUDP(first.Host, first.Port, opened); break;
    }
}

void TCollectorLink::NextMeter()
{
    if (FStopping || FQueue.empty()) {
        EndPass();
        return;
    }
    if (!FClient->PortOpened()) {
        // The peer closed the connection (a gateway restarting, a meter
        // dropping it): the next meter gets a new one.
        OpenPort();
        return;
    }
    // FCurrent stays on this meter until the next call, and Current, Caption and EntryKey all read
    // it.
    FCurrent = FQueue.front();
    FQueue.pop_front();
    ReadIdentity();
}

// The reply must come from the unit asked; any other unit id fails the meter as a protocol error.
// The factory serial becomes the meter's key in the archive and state, and StoreMeter records the
// meter's identity before any record is read. A closed or refusing archive fails the pass rather
// than the meter.
void TCollectorLink::ReadIdentity()
{
    const uint8_t unit = Current().Entry.UnitID;
    Rebind(FBindConfig, FClient->on_zur_read_config_factory, [this, unit](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                       const TDUR207_config_factory &AData, bool) {
        if (ACode != cbeNoError || AID != unit) {
            MeterFailed(ACode != cbeNoError ? AText : QStringLiteral("answer of unit %1").arg(AID), KindOf(ACode));
            return;
        }
        TMeter &m = Current();
        m.Serial = QString::number(AData.serial_number);
        TArchive *archive = FCtx.Store.Archive();
        if (!archive) {
            ArchiveFailed({});
            return;
        }
        TArchiveMeter meter;
        meter.Serial = m.Serial;
        meter.Product = Text(AData.product_name, sizeof AData.product_name);
        meter.Firmware = QString::number(AData.revision_fw);
        meter.Caption = m.Entry.Caption;
        meter.Link = m.Entry.GetPortDesc();
        if (!archive->StoreMeter(meter)) {
            ArchiveFailed(archive->LastError());
            return;
        }
        if (FCtx.State)
            FCtx.State->Identified(m.Serial, Caption(), meter, EntryKey());
        ReadStorageInfo();
    });
    qCDebug(lcCollector).noquote() << Caption() << "read config_factory";
    FClient->zur_read_config_factory(unit);
}

// FInfo holds the per-file counts, last index and newest times read by NextProfile and
// NoteArchiveLag. FProfileIndex is reset so every meter walks the profile list from its start.
void TCollectorLink::ReadStorageInfo()
{
    const uint8_t unit = Current().Entry.UnitID;
    Rebind(FBindStorageInfo, FClient->on_zur_read_storage_info, [this, unit](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                     const TDUR207_storage_info &AData) {
        if (ACode != cbeNoError || AID != unit) {
            MeterFailed(ACode != cbeNoError ? AText : QStringLiteral("answer of unit %1").arg(AID), KindOf(ACode));
            return;
        }
        FInfo = AData;
        FProfileIndex = 0;
        // The loader calls back from inside the client; the next profile
        // starts outside it.
        QMetaObject::invokeMethod(this, &TCollectorLink::NextProfile, Qt::QueuedConnection);
    });
    qCDebug(lcCollector).noquote() << Caption() << "read storage_info";
    FClient->zur_read_storage_info(unit);
}

// Walks FCtx.Options.Profiles in order, and the live snapshot follows the last profile. Profile
// ids count from 1, so id 2 reads files[1].
void TCollectorLink::NextProfile()
{
    if (FStopping) {
        EndPass();
        return;
    }
    const auto &profiles = FCtx.Options.Profiles;
    if (FProfileIndex >= profiles.size()) {
        ReadLive();
        return;
    }
    FFid = profiles[FProfileIndex++];
    TMeter &m = Current();
    const TDUR207_file_info &file = FInfo.files[FFid - 1];
    FLoadTime.start();
    // An empty profile is skipped at once and reported only with --once.
    if (file.rec_count == 0 || file.last_index == TDUR207_file_info::kNoRecord) {
        if (FCtx.Options.Once)
            FCtx.Progress(QStringLiteral("%1 P%2: 0 records, 0.0 s").arg(m.Serial).arg(FFid));
        NextProfile();
        return;
    }
    TArchive *archive = FCtx.Store.Archive();
    if (!archive) {
        ArchiveFailed({});
        return;
    }
    // nullopt means the archive query failed; a value of 0 is taken as nothing kept, and the
    // download then starts from kFirstPacked.
    const std::optional<uint32_t> newest = archive->NewestRecord(m.Serial, FFid);
    if (!newest) {
        ArchiveFailed(archive->LastError());
        return;
    }
    FNewest = *newest;
    FFlushed = 0;
    FAdded = 0;
    uint32_t start = FNewest;
    // Example: if the archive's newest record is 12:00 and the meter's dt_last is 09:00, the meter
    // is behind. If either value is 0, nothing is compared.
    FBehind = FNewest != 0 && file.dt_last != 0 && file.dt_last < FNewest;
    if (FBehind) {
        // The meter's newest record is older than the newest one kept: its
        // clock was set back (or its profile cleared). A search from the
        // archive's newest record would find nothing for as long as the
        // meter stays behind, so its records are read from the last one
        // seen in this run (the whole ring the first time); those already
        // kept are no-ops, and no gap is told from the times.
        uint32_t &seen = m.Behind[FFid];
        if (seen == file.dt_last) {
            NextProfile(); // nothing new since
            return;
        }
        if (seen == 0)
            FCtx.Error(QStringLiteral("%1: P%2: the meter's newest record (%3) is older than the archive's (%4); "
                                      "reading its ring")
                           .arg(Caption())
                           .arg(FFid)
                           .arg(FormatPackedDateTime(file.dt_last), FormatPackedDateTime(FNewest)));
        // The first time, seen is 0, so the start falls back to kFirstPacked below. Setting
        // FNewest to 0 turns off the gap check in Flush.
        start = seen;
        FNewest = 0;
    }

    // A fresh loader per profile: its record lists hold one catch-up only.
    FLoader = std::make_unique<TPSLoadData>();
    const uint8_t unit = m.Entry.UnitID;
    // The unit id is captured by value, so the loader keeps addressing this meter whatever
    // FCurrent later becomes.
    FLoader->AttachClient(*FClient, [unit] { return unit; });
    FLoader->SetFileID(FFid);
    FLoader->SetStorageInfo(FInfo);
    connect(FLoader.get(), &TPSLoadData::RecordLoaded, this, &TCollectorLink::OnRecordLoaded);
    // Queued: the loader finishes inside a client callback.
    // A late Finished of an earlier loader must not end this one's load.
    const uint32_t generation = ++FLoadGeneration;
    connect(
        FLoader.get(), &TPSLoadData::Finished, this,
        [this, generation] {
            if (generation == FLoadGeneration)
                OnLoadFinished();
        },
        Qt::QueuedConnection);
    // With nothing kept (or when behind for the first time), the download starts at the earliest
    // date a ring can hold; otherwise it starts at the time of the newest kept record.
    const TDateTime from = UnpackDateTime(start ? start : kFirstPacked);
    qCDebug(lcCollector).noquote() << Caption() << "P" << FFid << "from" << FormatPackedDateTime(start);
    // A throw from LoadInterval is charged to the meter, as a read failure.
    try {
        FLoader->LoadInterval(from, kLastDateTime);
    } catch (const std::exception &e) {
        MeterFailed(QString::fromUtf8(e.what()));
    }
}

// Flushes once kBatch records have piled up since the last flush. Example: with FFlushed at 1000,
// index 1999 gives 1999 + 1 - 1000 = 1000 and triggers a flush. A failed flush stops the loader
// from the event loop, because this runs inside the loader's signal; its Finished then reaches
// OnLoadFinished.
void TCollectorLink::OnRecordLoaded(int AIndex)
{
    const auto index = static_cast<size_t>(AIndex);
    if (FStoreFailed || index + 1 - FFlushed < kBatch)
        return;
    if (!Flush())
        QMetaObject::invokeMethod(
            this, [this] { FLoader->Stop(); }, Qt::QueuedConnection);
}

// Stores the records from FFlushed up to LoadedCount in one archive call, then moves FFlushed up
// to that count. Once FStoreFailed is set, every later call in the pass returns false without
// touching the archive; only StartPass clears the flag.
bool TCollectorLink::Flush()
{
    if (FStoreFailed)
        return false;
    const size_t loaded = static_cast<size_t>(FLoader->LoadedCount());
    if (loaded <= FFlushed)
        return true;
    TArchive *archive = FCtx.Store.Archive();
    if (!archive) {
        FStoreFailed = true;
        return false;
    }
    const QString &serial = Current().Serial;
    if (FFlushed == 0 && FNewest != 0) {
        // The ring wrapped while the meter was not read: its oldest record
        // is newer than the newest one kept. Say where history is missing,
        // before the records after the hole are stored.
        const uint32_t first = FFid == 1 ? TimeOf(FLoader->DataStr()[0]) : TimeOf(FLoader->DataAgg()[0]);
        // Example: with 10:00 kept and 14:00 as the first loaded record, the gap from 10:00 to
        // 14:00 is stored first. If the first loaded record is at or before 10:00, the download
        // overlapped the archive and no gap is stored.
        if (first > FNewest) {
            if (!archive->StoreGap(TArchiveGap{serial, FFid, FNewest, first})) {
                FCtx.Store.Failed(archive->LastError());
                FStoreFailed = true;
                return false;
            }
            if (FCtx.State)
                ++FCtx.State->Meter(serial).Gaps;
        }
    }
    QElapsedTimer storeTime;
    storeTime.start();
    bool ok;
    if (FFid == 1) {
        const auto &all = FLoader->DataStr();
        // Copies only the unflushed tail; the loader's own list keeps growing for the whole
        // profile.
        ok = archive->StoreStream(serial, std::vector<TDUR207_filerec_mstream>(all.begin() + FFlushed, all.end()));
    } else {
        const auto &all = FLoader->DataAgg();
        ok = archive->StoreAggregated(serial, FFid,
                                      std::vector<TDUR207_filerec_aggregated>(all.begin() + FFlushed, all.end()));
    }
    if (!ok) {
        FCtx.Store.Failed(archive->LastError());
        FStoreFailed = true;
        return false;
    }
    // LastStored is what the archive added, so records reloaded from the newest kept one do not
    // raise FAdded.
    FAdded += archive->LastStored();
    if (FCtx.State)
        ++FCtx.State->Counters().Batches;
    qCDebug(lcCollector).noquote() << Caption() << "P" << FFid << "stored" << archive->LastStored() << "of"
                                   << loaded - FFlushed << "in" << storeTime.elapsed() << "ms";
    FFlushed = loaded;
    return true;
}

// Acts only once the loader has stopped loading. The final flush runs first, so a stopped or
// failed download still stores what it got. Outcomes are then checked in order: an archive failure
// ends the pass, then Stop ends it, then a loader message fails the meter; otherwise the profile
// is caught up.
void TCollectorLink::OnLoadFinished()
{
    if (!FLoader || FLoader->LoadDataInProgress())
        return;
    const bool stored = Flush();
    const QString message = FLoader->LastMessage();
    const auto loaded = static_cast<size_t>(FLoader->LoadedCount());
    if (!stored) {
        ArchiveFailed({});
        return;
    }
    if (FStopping) {
        EndPass();
        return;
    }
    if (!message.isEmpty()) {
        MeterFailed(QStringLiteral("P%1: %2").arg(FFid).arg(message), QStringLiteral("profile"));
        return;
    }
    // While behind, the newest record just read becomes the next start and the mark for nothing
    // new, and an empty load leaves the mark alone. Once the meter is no longer behind, the mark
    // is cleared, so a later fall-back reads the whole ring again and reports it once more.
    if (FBehind && loaded > 0)
        Current().Behind[FFid] = FFid == 1 ? TimeOf(FLoader->DataStr().back()) : TimeOf(FLoader->DataAgg().back());
    else if (!FBehind)
        Current().Behind[FFid] = 0;
    // Only after profile 2, because NoteArchiveLag compares profile 2's storage info with the
    // archive.
    if (FFid == 2 && FCtx.State)
        NoteArchiveLag();
    // Records new to the archive (the search starts at the newest one kept).
    const uint64_t fresh = FAdded;
    if (FCtx.CaughtUp)
        FCtx.CaughtUp(FFid, fresh, FLoadTime.nsecsElapsed());
    // A progress line is printed only when something new was stored, or for every profile with
    // --once.
    if (fresh > 0 || FCtx.Options.Once)
        FCtx.Progress(QStringLiteral("%1 P%2: %3 records, %4 s")
                          .arg(Current().Serial)
                          .arg(FFid)
                          .arg(fresh)
                          .arg(QString::number(FLoadTime.elapsed() / 1000.0, 'f', 1)));
    NextProfile();
}

// Reads the clock, then the measurement values, then the energy, each request sent from the
// previous reply's handler. The energy handler stores the snapshot with the clock and values
// parked in FRtc and FValues. Without FLive, the meter is done once its profiles are read.
void TCollectorLink::ReadLive()
{
    if (!FLive) {
        MeterDone();
        return;
    }
    const uint8_t unit = Current().Entry.UnitID;
    // Returns true after failing the meter, so each handler only has to return.
    auto failed = [this, unit](uint8_t AID, TMBCBError ACode, const QString &AText) {
        if (ACode == cbeNoError && AID == unit)
            return false;
        MeterFailed(ACode != cbeNoError ? AText : QStringLiteral("answer of unit %1").arg(AID), KindOf(ACode));
        return true;
    };
    Rebind(FBindEnergy, FClient->on_zur_read_energy, [this, failed](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                 const TDUR207_energy &AData) {
        if (failed(AID, ACode, AText))
            return;
        TArchiveLive live;
        live.TakenUtc = QDateTime::currentDateTimeUtc();
        // MeterTime is the meter's own clock, read just before; TakenUtc is the collector's clock.
        live.MeterTime = PackDateTimeParts(FRtc.year, FRtc.month, FRtc.day, FRtc.hour, FRtc.minute, FRtc.second);
        live.Values = FValues;
        live.Energy = AData;
        TArchive *archive = FCtx.Store.Archive();
        if (!archive) {
            ArchiveFailed({});
            return;
        }
        if (!archive->StoreLive(Current().Serial, live)) {
            ArchiveFailed(archive->LastError());
            return;
        }
        if (FCtx.State)
            FCtx.State->LiveTaken(Current().Serial, live);
        MeterDone();
    });
    Rebind(FBindValues, FClient->on_zur_read_measurement_values, [this, unit, failed](uint8_t AID, TMBCBError ACode,
                                                                  const QString &AText,
                                                                  const TDUR207_measurement_values &AData) {
        if (failed(AID, ACode, AText))
            return;
        FValues = AData;
        FClient->zur_read_energy(unit);
    });
    Rebind(FBindRtc, FClient->on_zur_read_rtc, [this, unit, failed](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                   const TDUR207_RTC &AData) {
        if (failed(AID, ACode, AText))
            return;
        FRtc = AData;
        FClient->zur_read_measurement_values(unit);
    });
    qCDebug(lcCollector).noquote() << Caption() << "live snapshot";
    FClient->zur_read_rtc(unit);
}

// Gives the lag in seconds. Example: a meter newest of 12:05:00 against a kept 12:00:00 gives 300,
// and a kept time later than the meter's gives 0, never a negative value. Nothing kept gives NaN,
// and an invalid kept time gives 0. A failed query or an invalid meter time leaves the previous
// value in place.
void TCollectorLink::NoteArchiveLag()
{
    // The meter's newest P2 record against the newest one kept, both by the
    // meter's clock.
    TArchive *archive = FCtx.Store.Archive();
    if (!archive)
        return;
    const uint32_t meterNewest = FInfo.files[1].dt_last;
    const std::optional<uint32_t> kept = archive->NewestRecord(Current().Serial, 2);
    if (!kept || !IsValidPackedDateTime(meterNewest))
        return;
    double lag = 0;
    if (*kept == 0) {
        lag = std::numeric_limits<double>::quiet_NaN();
    } else if (IsValidPackedDateTime(*kept)) {
        const qint64 m = DateTimeToQt(UnpackDateTime(meterNewest), Qt::UTC).toSecsSinceEpoch();
        const qint64 k = DateTimeToQt(UnpackDateTime(*kept), Qt::UTC).toSecsSinceEpoch();
        lag = double(std::max<qint64>(0, m - k));
    }
    FCtx.State->Meter(Current().Serial).ArchiveLagSeconds = lag;
}

// Skipped until the meter has a serial, so an entry that never identified itself leaves no attempt
// in the archive. An empty AError records a success, and a non-positive LiveInterval is stored as
// 60. A failed write is reported to the store but does not end the pass.
void TCollectorLink::NoteReadAttempt(const QString &AError)
{
    // Readers of the archive (the viewer's overview) tell from this whether
    // a meter is read on time, late or not answering.
    const QString serial = Current().Serial;
    TArchive *archive = serial.isEmpty() ? nullptr : FCtx.Store.Archive();
    if (!archive)
        return;
    const int interval = FCtx.Options.LiveInterval > 0 ? FCtx.Options.LiveInterval : 60;
    if (!archive->StoreReadAttempt(serial, interval, QDateTime::currentDateTimeUtc(), AError))
        FCtx.Store.Failed(archive->LastError());
}

// Resets the meter's backoff and queues NextMeter, so the next meter starts outside the current
// client callback.
void TCollectorLink::MeterDone()
{
    NoteReadAttempt({});
    if (FCtx.State && !Current().Serial.isEmpty())
        FCtx.State->ReadOk(Current().Serial);
    Current().Backoff.Succeeded();
    Current().Failed = false;
    QMetaObject::invokeMethod(this, &TCollectorLink::NextMeter, Qt::QueuedConnection);
}

// A meter without a serial is reported under its EntryKey; an empty AText is recorded as AKind.
// The error line shows the new wait in whole seconds, except with --once. Any download in flight
// is stopped before the next meter is queued.
void TCollectorLink::MeterFailed(const QString &AText, const QString &AKind)
{
    TMeter &m = Current();
    NoteReadAttempt(AText.isEmpty() ? AKind : AText);
    if (FCtx.State) {
        if (m.Serial.isEmpty())
            FCtx.State->EntryFailed(EntryKey(), Caption(), AKind); // never answered: no serial yet
        else
            FCtx.State->ReadFailed(m.Serial, AKind);
    }
    m.Failed = true;
    const int64_t wait = m.Backoff.Failed(Now());
    FCtx.Error(QStringLiteral("%1: %2").arg(Caption(), AText)
               + (FCtx.Options.Once ? QString() : QStringLiteral(" (next try in %1 s)").arg(wait / 1000)));
    if (FLoader && FLoader->LoadDataInProgress())
        FLoader->Stop(); // the answer still outstanding is ignored
    QMetaObject::invokeMethod(this, &TCollectorLink::NextMeter, Qt::QueuedConnection);
}

// Marks the current meter failed without growing its backoff, and drops the rest of the queue so
// those meters wait for a later pass. An empty AText reports nothing to the store.
void TCollectorLink::ArchiveFailed(const QString &AText)
{
    // Not the meter's fault: no wait for it, but the pass ends here.
    if (!AText.isEmpty())
        FCtx.Store.Failed(AText);
    FStoreFailed = true;
    Current().Failed = true;
    FQueue.clear();
    if (FLoader && FLoader->LoadDataInProgress())
        FLoader->Stop();
    EndPass();
}

void TCollectorLink::EndPass()
{
    // FEnding makes repeated calls within the same pass harmless.
    if (FEnding)
        return;
    FEnding = true;
    // The client may be inside one of its callbacks: close it from the loop.
    QMetaObject::invokeMethod(this, &TCollectorLink::EndPassNow, Qt::QueuedConnection);
}

void TCollectorLink::EndPassNow()
{
    // Raising the generation first turns any Finished still queued from the dropped loader into a
    // no-op. The pending list is applied after FBusy drops, so SetMeters takes it at once;
    // PassFinished comes last, when a new pass may start.
    ++FLoadGeneration;
    FLoader.reset();
    if (FClient) {
        FClient->ClosePort();
        FClient.reset();
    }
    FBusy = false;
    FEnding = false;
    if (FHavePending)
        SetMeters(FPending);
    emit PassFinished();
}
