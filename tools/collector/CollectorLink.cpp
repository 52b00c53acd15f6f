#include "CollectorLink.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207DateTime.h"
#include "storage/PSLoadData.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcCollector, "rovav.collector", QtWarningMsg)

namespace {

// The whole ring: from the first date a meter can keep to the last.
const uint32_t kFirstPacked = PackDateTimeParts(2020, 1, 1, 0, 0, 0);
const TDateTime kLastDateTime = UnpackDateTime(PackDateTimeParts(2083, 12, 31, 23, 59, 59));

QString Text(const char *AChars, size_t ASize)
{
    return QString::fromLatin1(AChars, static_cast<qsizetype>(strnlen(AChars, ASize))).trimmed();
}

// The kind of a failed request, as counted in the read error metrics.
QString KindOf(TMBCBError ACode)
{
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

template <class TRecord>
uint32_t TimeOf(const TRecord &ARecord)
{
    return ARecord.header.datetime;
}

} // namespace

TCollectorLink::TCollectorLink(const TCollectorLinkPlan &APlan, TCollectorContext &AContext, QObject *AParent)
    : QObject(AParent), FKey(APlan.Key), FCtx(AContext)
{
    FClock.start();
    for (const TQALObj &m : APlan.Meters)
        FMeters.push_back(TMeter{m, {}, TCollectorBackoff{5000, 300000}, false});
}

TCollectorLink::~TCollectorLink()
{
    DropClient();
}

void TCollectorLink::DropClient()
{
    ++FClientGeneration; // answers still posted are dropped
    if (FStream)
        FCtx.Writer.Cancel(*FStream); // a worker waiting in Push goes on
    // The worker stops with the client: only then may its handlers, the
    // loader it calls and the stream it pushes to go.
    FClient.reset();
    FStream.reset();
    FBindings.clear();
    FLoader.reset();
}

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

int TCollectorLink::FailedMeters() const
{
    return static_cast<int>(std::count_if(FMeters.begin(), FMeters.end(), [](const TMeter &M) { return M.Failed; }));
}

QString TCollectorLink::EntryKey() const
{
    // Not a serial (those are digits only): cannot meet a real meter's key.
    return QStringLiteral("entry:%1#%2").arg(FKey).arg(FMeters[FCurrent].Entry.UnitID);
}

QString TCollectorLink::Caption() const
{
    const TQALObj &e = FMeters[FCurrent].Entry;
    return e.Caption.isEmpty() ? e.GetPortDesc() : e.Caption;
}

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
    OpenPort();
}

void TCollectorLink::Stop()
{
    if (!FBusy || FStopping)
        return;
    FStopping = true;
    // The loader stops at its next record; what it loaded is stored, then
    // the pass ends.
    FStopLoad = true;
}

void TCollectorLink::OpenPort()
{
    if (FClient)
        FClient->ClosePort();
    DropClient();
    FClient = std::make_unique<TDUR207Client>(mbcWorkerThread);
    const uint32_t generation = FClientGeneration;
    BindClient(generation);
    const TQALObj &first = FMeters[FQueue.front()].Entry;
    auto opened = [this, generation](bool AOpened, const QString &AErrorText) {
        Post(generation, [this, AOpened, AErrorText] {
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
        });
    };
    qCDebug(lcCollector).noquote() << FKey << "open";
    switch (first.PortType) {
    case qptSerial:
        FOpenBaud = first.COMPortBdr;
        FOpenParity = first.COMPortPty;
        qCDebug(lcCollector).noquote() << FKey << BaudRateText(first.COMPortBdr) << "Bd, parity" << int(first.COMPortPty);
        FClient->OpenPortSerial(first.COMPort, first.COMPortBdr, first.COMPortPty, opened);
        break;
    case qptTCP: FClient->OpenPortTCP(first.Host, first.Port, opened); break;
    case qptUDP: FClient->OpenPortUDP(first.Host, first.Port, opened); break;
    }
}

void TCollectorLink::BindClient(uint32_t AGeneration)
{
    // Every handler runs on the client's worker and only posts the answer.
    const uint32_t g = AGeneration;
    FBindings.push_back(FClient->Bind(FClient->on_zur_read_config_factory,
                                      [this, g](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                const TDUR207_config_factory &AData, bool) {
                                          Post(g, [=, this] { OnConfig(AID, ACode, AText, AData); });
                                      }));
    FBindings.push_back(FClient->Bind(FClient->on_zur_read_storage_info,
                                      [this, g](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                const TDUR207_storage_info &AData) {
                                          Post(g, [=, this] { OnStorageInfo(AID, ACode, AText, AData); });
                                      }));
    FBindings.push_back(FClient->Bind(FClient->on_zur_read_rtc, [this, g](uint8_t AID, TMBCBError ACode,
                                                                          const QString &AText, const TDUR207_RTC &AData) {
        Post(g, [=, this] {
            if (LiveFailed(AID, ACode, AText))
                return;
            FRtc = AData;
            FClient->zur_read_measurement_values(AID);
        });
    }));
    FBindings.push_back(FClient->Bind(FClient->on_zur_read_measurement_values,
                                      [this, g](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                const TDUR207_measurement_values &AData) {
                                          Post(g, [=, this] {
                                              if (LiveFailed(AID, ACode, AText))
                                                  return;
                                              FValues = AData;
                                              FClient->zur_read_energy(AID);
                                          });
                                      }));
    FBindings.push_back(FClient->Bind(FClient->on_zur_read_energy, [this, g](uint8_t AID, TMBCBError ACode,
                                                                             const QString &AText,
                                                                             const TDUR207_energy &AData) {
        Post(g, [=, this] {
            if (LiveFailed(AID, ACode, AText))
                return;
            TArchiveLive live;
            live.TakenUtc = QDateTime::currentDateTimeUtc();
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
    }));

    // The loader: one per connection, its records handed to the writer on
    // the worker, as they come.
    FLoader = std::make_unique<TPSLoadData>();
    FLoader->AttachClient(*FClient, [this] { return FUnit.load(); });
    connect(FLoader.get(), &TPSLoadData::RecordLoaded, this, &TCollectorLink::OnRecordLoaded, Qt::DirectConnection);
    connect(FLoader.get(), &TPSLoadData::Finished, this, &TCollectorLink::OnLoadFinished, Qt::DirectConnection);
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
    const TQALObj &next = FMeters[FQueue.front()].Entry;
    if (next.PortType == qptSerial && (next.COMPortBdr != FOpenBaud || next.COMPortPty != FOpenParity)) {
        // Another meter on the line that talks at other settings.
        OpenPort();
        return;
    }
    FCurrent = FQueue.front();
    FQueue.pop_front();
    ReadIdentity();
}

void TCollectorLink::ReadIdentity()
{
    qCDebug(lcCollector).noquote() << Caption() << "read config_factory";
    FClient->zur_read_config_factory(Current().Entry.UnitID);
}

void TCollectorLink::OnConfig(uint8_t AID, TMBCBError ACode, const QString &AText, const TDUR207_config_factory &AData)
{
    if (ACode != cbeNoError || AID != Current().Entry.UnitID) {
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
}

void TCollectorLink::ReadStorageInfo()
{
    qCDebug(lcCollector).noquote() << Caption() << "read storage_info";
    FClient->zur_read_storage_info(Current().Entry.UnitID);
}

void TCollectorLink::OnStorageInfo(uint8_t AID, TMBCBError ACode, const QString &AText,
                                   const TDUR207_storage_info &AData)
{
    if (ACode != cbeNoError || AID != Current().Entry.UnitID) {
        MeterFailed(ACode != cbeNoError ? AText : QStringLiteral("answer of unit %1").arg(AID), KindOf(ACode));
        return;
    }
    FInfo = AData;
    FProfileIndex = 0;
    NextProfile();
}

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
    const std::optional<uint32_t> newest = archive->NewestRecord(m.Serial, FFid);
    if (!newest) {
        ArchiveFailed(archive->LastError());
        return;
    }
    FNewest = *newest;
    FAdded = 0;
    uint32_t start = FNewest;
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
        start = seen;
        FNewest = 0;
    }

    if (!FClient->PortOpened()) {
        MeterFailed(QStringLiteral("the connection was closed"), QStringLiteral("connection"));
        return;
    }
    const uint32_t generation = ++FLoadGeneration;
    FStream = FCtx.Writer.Begin(m.Serial, FFid, FNewest, [this, generation](const TCollectorWriteResult &AResult) {
        // On the writer's thread.
        QMetaObject::invokeMethod(
            this, [this, generation, AResult] { OnProfileStored(generation, AResult); }, Qt::QueuedConnection);
    });
    FLoadMessage.clear();
    FLoadedCount = 0;
    FLoadLast = 0;
    FStopLoad = FStopping;
    FUnit = m.Entry.UnitID;
    FLoader->SetFileID(FFid);
    FLoader->SetStorageInfo(FInfo);
    const TDateTime from = UnpackDateTime(start ? start : kFirstPacked);
    qCDebug(lcCollector).noquote() << Caption() << "P" << FFid << "from" << FormatPackedDateTime(start);
    try {
        FLoader->LoadInterval(from, kLastDateTime);
    } catch (const std::exception &e) {
        ++FLoadGeneration; // its Finished has ended the stream: that report is not awaited
        FStream.reset();
        MeterFailed(QString::fromUtf8(e.what()));
    }
}

void TCollectorLink::OnRecordLoaded(int AIndex)
{
    // On the client's worker, inside the loader's answer handler: the next
    // read goes out as soon as this returns.
    const auto index = static_cast<size_t>(AIndex);
    const bool taken = FFid == 1 ? FCtx.Writer.Push(*FStream, FLoader->DataStr()[index])
                                 : FCtx.Writer.Push(*FStream, FLoader->DataAgg()[index]);
    if (!taken || FStopLoad)
        FLoader->Stop(); // the archive failed, or the pass ends: what was taken is stored
}

void TCollectorLink::OnLoadFinished()
{
    // On the client's worker (or inside LoadInterval): what the link's
    // thread needs once the writer has stored the rest.
    FLoadMessage = FLoader->LastMessage();
    FLoadedCount = static_cast<size_t>(FLoader->LoadedCount());
    if (FLoadedCount > 0)
        FLoadLast = FFid == 1 ? TimeOf(FLoader->DataStr().back()) : TimeOf(FLoader->DataAgg().back());
    FCtx.Writer.End(*FStream);
}

void TCollectorLink::OnProfileStored(uint32_t AGeneration, const TCollectorWriteResult &AResult)
{
    if (AGeneration != FLoadGeneration || !FStream)
        return;
    FStream.reset();
    const QString &serial = Current().Serial;
    FAdded = AResult.Added;
    if (FCtx.State) {
        FCtx.State->Counters().Batches += AResult.Batches;
        if (AResult.GapStored)
            ++FCtx.State->Meter(serial).Gaps;
    }
    if (!AResult.Ok) {
        ArchiveFailed(AResult.Error);
        return;
    }
    if (FStopping) {
        EndPass();
        return;
    }
    if (!FLoadMessage.isEmpty()) {
        MeterFailed(QStringLiteral("P%1: %2").arg(FFid).arg(FLoadMessage), QStringLiteral("profile"));
        return;
    }
    if (FBehind && FLoadedCount > 0)
        Current().Behind[FFid] = FLoadLast;
    else if (!FBehind)
        Current().Behind[FFid] = 0;
    if (FFid == 2 && FCtx.State)
        NoteArchiveLag();
    // Records new to the archive (the search starts at the newest one kept).
    const uint64_t fresh = FAdded;
    if (FCtx.CaughtUp)
        FCtx.CaughtUp(FFid, fresh, FLoadTime.nsecsElapsed());
    if (fresh > 0 || FCtx.Options.Once)
        FCtx.Progress(QStringLiteral("%1 P%2: %3 records, %4 s")
                          .arg(serial)
                          .arg(FFid)
                          .arg(fresh)
                          .arg(QString::number(FLoadTime.elapsed() / 1000.0, 'f', 1)));
    NextProfile();
}

void TCollectorLink::ReadLive()
{
    if (!FLive) {
        MeterDone();
        return;
    }
    qCDebug(lcCollector).noquote() << Caption() << "live snapshot";
    FClient->zur_read_rtc(Current().Entry.UnitID);
}

bool TCollectorLink::LiveFailed(uint8_t AID, TMBCBError ACode, const QString &AText)
{
    if (ACode == cbeNoError && AID == Current().Entry.UnitID)
        return false;
    MeterFailed(ACode != cbeNoError ? AText : QStringLiteral("answer of unit %1").arg(AID), KindOf(ACode));
    return true;
}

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

void TCollectorLink::MeterDone()
{
    NoteReadAttempt({});
    if (FCtx.State && !Current().Serial.isEmpty())
        FCtx.State->ReadOk(Current().Serial);
    Current().Backoff.Succeeded();
    Current().Failed = false;
    QMetaObject::invokeMethod(this, &TCollectorLink::NextMeter, Qt::QueuedConnection);
}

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
    QMetaObject::invokeMethod(this, &TCollectorLink::NextMeter, Qt::QueuedConnection);
}

void TCollectorLink::ArchiveFailed(const QString &AText)
{
    // Not the meter's fault: no wait for it, but the pass ends here.
    if (!AText.isEmpty())
        FCtx.Store.Failed(AText);
    FStoreFailed = true;
    Current().Failed = true;
    FQueue.clear();
    EndPass();
}

void TCollectorLink::EndPass()
{
    if (FEnding)
        return;
    FEnding = true;
    // The client may be inside one of its callbacks: close it from the loop.
    QMetaObject::invokeMethod(this, &TCollectorLink::EndPassNow, Qt::QueuedConnection);
}

void TCollectorLink::EndPassNow()
{
    ++FLoadGeneration;
    if (FClient)
        FClient->ClosePort();
    DropClient();
    FBusy = false;
    FEnding = false;
    if (FHavePending)
        SetMeters(FPending);
    emit PassFinished();
}
