/*
 * Loads the profile records of one file for a time interval into FDataAgg or FDataStr, taking them
 * online from the meter, from an opened storage file or from an archive callback. Online,
 * LoadInterval opens a new generation and sends a search for the first record at or after the
 * start. Each record answer then asks for the next record around the ring, until a record falls
 * outside the interval or the newest one has been read. Requests go through the FEnv callbacks set
 * up by AttachClient. Every request sent queues its generation in FInFlight, so answers are
 * matched in order and answers belonging to an earlier load are dropped. FinishLoad is the only
 * place that ends a load.
 */
#include "storage/PSLoadData.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207Texts.h"
#include "storage/DUR207Storage.h"

#include <QLoggingCategory>
#include <QMetaMethod>

#include <cmath>
#include <exception>

// With QtWarningMsg as the default threshold, the qCDebug lines stay silent unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcProfileLoad, "rovav.storage.load", QtWarningMsg)

namespace {

constexpr uint16_t kSearchEndCode = 8; // ends a load without a message

QString DefaultFormat()
{
    return QString::fromLatin1(DUR207Format::kDefaultDateTimeFormat);
}

} // namespace

TPSLoadData::TPSLoadData(QObject *AParent)
    : QObject(AParent)
{
    FClock.start();
}

TPSLoadData::~TPSLoadData() = default;

void TPSLoadData::AttachClient(TDUR207Client &AClient, std::function<uint8_t()> AUnitID)
{
    // ClientAlive looks at these bindings, so the new client's bindings take over from the old
    // one's.
    FBindings.clear(); // a second attach replaces the first
    TDUR207Client *client = &AClient;
    // The requests go out only while the bindings show the client alive.
    FEnv.Search = [this, client, AUnitID](uint16_t AFid, TDateTime AFrom) {
        if (ClientAlive())
            client->zur_search_file_record(AUnitID(), AFid, AFrom);
    };
    FEnv.ReadStream = [this, client, AUnitID](uint32_t ARecNo) {
        if (ClientAlive())
            client->zur_read_filerec_mstream(AUnitID(), ARecNo);
    };
    FEnv.ReadAggregated = [this, client, AUnitID](uint16_t AFid, uint32_t ARecNo) {
        if (ClientAlive())
            client->zur_read_filerec_aggregated(AUnitID(), AFid, ARecNo);
    };
    // Valid and Mode are kept if they are already set. The default Valid calls AUnitID when each
    // answer arrives, so it compares against the unit that is current at that moment.
    if (!FEnv.Valid)
        FEnv.Valid = [AUnitID](uint8_t AID, TMBCBError AErrorCode, const QString &) {
            return AErrorCode == cbeNoError && AID == AUnitID();
        };
    if (!FEnv.Mode)
        FEnv.Mode = [this, client] { return ClientAlive() && client->PortOpened() ? plmOnline : plmNone; };
    // The search binding is pushed first, and ClientAlive checks that first entry.
    FBindings.push_back(AClient.Bind(AClient.on_zur_search_file_record,
                                     [this](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                            const TDUR207_filerec_search_info &AData, uint16_t AFid,
                                            uint32_t ARecNo) {
                                         on_search(AID, AErrorCode, AErrorText, AData, AFid, ARecNo);
                                     }));
    FBindings.push_back(AClient.Bind(AClient.on_zur_read_filerec_aggregated,
                                     [this](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                            const TDUR207_filerec_aggregated &AData) {
                                         on_aggregated(AID, AErrorCode, AErrorText, AData);
                                     }));
    FBindings.push_back(AClient.Bind(AClient.on_zur_read_filerec_mstream,
                                     [this](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                            const TDUR207_filerec_mstream &AData) {
                                         on_mstream(AID, AErrorCode, AErrorText, AData);
                                     }));
}

bool TPSLoadData::ClientAlive() const
{
    return !FBindings.empty() && FBindings.front().Bound();
}

uint32_t TPSLoadData::DataCount() const
{
    // File IDs 1 to 4 index the storage info and any other ID gives 0. A count of 0 ends an online
    // load at its first record.
    return FFileID >= 1 && FFileID <= 4 ? FStorageInfo.files[FFileID - 1].rec_count : 0;
}

uint32_t TPSLoadData::DataIndexLast() const
{
    return FFileID >= 1 && FFileID <= 4 ? FStorageInfo.files[FFileID - 1].last_index : TDUR207_file_info::kNoRecord;
}

void TPSLoadData::ClearData()
{
    // While a load is running the lists are being filled, so clearing is ignored.
    if (FInProgress)
        return;
    FDataAgg.clear();
    FDataStr.clear();
}

void TPSLoadData::LoadInterval(TDateTime AFrom, TDateTime ATo)
{
    // A second request during a load is ignored. The running load is not restarted.
    if (FInProgress)
        return;
    const TPSLoadMode mode = FEnv.Mode ? FEnv.Mode() : plmNone;
    // A refused load emits only Message: no Started and no Finished.
    if (mode == plmNone) {
        FLastMessage = tr("Nelze zobrazit data - elektroměr není nepřipojen!");
        emit Message(FLastMessage);
        return;
    }
    // StartLoad runs before the dispatch, so Started comes before Finished even for offline and
    // archive loads, which finish within this call.
    StartLoad(AFrom, ATo);
    try {
        if (mode == plmOffline)
            LoadOffline();
        else if (mode == plmArchive)
            LoadArchive();
        else
            SendSearch();
    } catch (...) {
        // SendSearch throws when no Search callback is set. The load is ended first so FInProgress
        // is not left true, then the exception goes on to the caller.
        FinishLoad();
        throw;
    }
}

void TPSLoadData::Stop()
{
    if (FInProgress)
        FinishLoad();
}

void TPSLoadData::StartLoad(TDateTime AFrom, TDateTime ATo)
{
    // A new generation makes TakeAnswer drop answers to requests sent by any earlier load.
    ++FGeneration;
    FInProgress = true;
    FDTFrom = AFrom;
    FDTTo = ATo;
    FRecNo = 0;
    FErrorCount = 0;
    FDataAgg.clear();
    FDataStr.clear();
    FLastMessage.clear();
    qCDebug(lcProfileLoad) << "load" << FGeneration << "fid" << FFileID << AFrom << ATo;
    emit Started();
    emit Progress(0);
}

void TPSLoadData::FinishLoad(const QString &AMessage)
{
    FInProgress = false;
    FLastMessage = AMessage;
    qCDebug(lcProfileLoad) << "load" << FGeneration << "finished with" << LoadedCount() << "records" << AMessage;
    if (!AMessage.isEmpty())
        emit Message(AMessage);
    emit Finished();
}

template <class TSend>
void TPSLoadData::Send(TSend &&ASend)
{
    // The generation is queued before the send, so an answer delivered during ASend still finds
    // its entry. On a throw, the entry and the count are taken back so the queue matches the
    // requests actually sent.
    FInFlight.push_back(FGeneration);
    ++FRequestsSent;
    // The handlers subtract this tick from Ticks() to measure each round trip in milliseconds.
    FTransactionTicks = Ticks();
    try {
        ASend();
    } catch (...) {
        FInFlight.pop_back();
        --FRequestsSent;
        throw;
    }
}

void TPSLoadData::SendSearch()
{
    emit SearchText(QStringLiteral("Searching for data index (%1)...").arg(FormatDateTime(DefaultFormat(), FDTFrom)));
    Send([this] {
        if (!FEnv.Search)
            throw std::logic_error("no search request");
        FEnv.Search(static_cast<uint16_t>(FFileID), FDTFrom);
    });
}

void TPSLoadData::RequestRecord(uint32_t ARecNo)
{
    Send([this, ARecNo] {
        // File 1 is read as stream records and every other file as aggregated records. A missing
        // callback throws logic_error, which the callers turn into a FinishLoad message.
        if (FFileID == 1) {
            if (!FEnv.ReadStream)
                throw std::logic_error("no record request");
            FEnv.ReadStream(ARecNo);
        } else {
            if (!FEnv.ReadAggregated)
                throw std::logic_error("no record request");
            FEnv.ReadAggregated(static_cast<uint16_t>(FFileID), ARecNo);
        }
    });
}

bool TPSLoadData::TakeAnswer()
{
    // Answers are assumed to come in request order. Suppose load 3 is stopped with one request
    // pending and load 4 then sends one: the first answer pops 3 and is dropped, the second pops 4
    // and is handled.
    if (FInFlight.empty())
        return false; // not an answer to any request of ours
    const uint32_t generation = FInFlight.front();
    FInFlight.pop_front();
    if (generation != FGeneration)
        qCDebug(lcProfileLoad) << "late answer of load" << generation << "dropped";
    // The entry is popped even when the answer is rejected, which keeps the queue aligned with the
    // requests still pending.
    return FInProgress && generation == FGeneration;
}

void TPSLoadData::on_search(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                            const TDUR207_filerec_search_info &AData, uint16_t AFid, uint32_t ARecNo)
{
    if (!TakeAnswer())
        return;
    FTransactionTime = Ticks() - FTransactionTicks;
    const bool valid = FEnv.Valid ? FEnv.Valid(AID, AErrorCode, AErrorText) : AErrorCode == cbeNoError;
    if (!valid) {
        FinishLoad(AErrorText);
        return;
    }
    emit SearchText(QStringLiteral("Found: index=%1 (%2) in %3 ms")
                        .arg(ARecNo)
                        .arg(FormatPackedDateTime(AData.result_dt))
                        .arg(FTransactionTime));
    // The answer is for a different file than the one this load asked about.
    if (AFid != FFileID) {
        FinishLoad(tr("Neplatná odpověď, zkuste opakovat..."));
        return;
    }
    if (AData.result_code != 0) {
        // The end code finishes the load silently. Any other nonzero code finishes it with the
        // storage status text.
        FinishLoad(AData.result_code == kSearchEndCode
                       ? QString()
                       : tr("Chyba vyhledání dat: %1").arg(StorageStatusText(AData.result_code)));
        return;
    }
    if (AData.result_dt == 0) {
        FinishLoad(tr("Neplatná odpověď, zkuste opakovat..."));
        return;
    }
    const TDateTime t = UnpackDateTime(AData.result_dt);
    // When the first record at or after the start already lies past the end, the load finishes
    // empty and without a message.
    if (t < FDTFrom || t > FDTTo) {
        FinishLoad(); // the first record at or after the start lies beyond the interval
        return;
    }
    FRecNo = ARecNo;
    try {
        RequestRecord(FRecNo);
    } catch (const std::exception &E) {
        FinishLoad(QString::fromUtf8(E.what()));
    }
}

// One handler serves both record kinds. AList is the list of the answer's kind, FDataAgg or
// FDataStr.
template <class TRecord>
void TPSLoadData::OnRecord(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, const TRecord &AData,
                           std::vector<TRecord> &AList)
{
    if (!TakeAnswer())
        return;
    FTransactionTime = Ticks() - FTransactionTicks;
    const bool valid = FEnv.Valid ? FEnv.Valid(AID, AErrorCode, AErrorText) : AErrorCode == cbeNoError;
    try {
        if (!valid) {
            ++FErrorCount;
            // Retries count consecutive failures of the same record. With kMaxTries 3, the third
            // failed answer ends the load. A non-retryable error ends it at once.
            if (FErrorCount >= kMaxTries || !MBErrorRetryable(AErrorCode)) {
                FinishLoad(AErrorText);
                return;
            }
            qCDebug(lcProfileLoad) << "record" << FRecNo << "try" << FErrorCount + 1 << "after" << AErrorText;
            RequestRecord(FRecNo);
            return;
        }
        // A good answer resets the count, so every record gets its own full set of tries.
        FErrorCount = 0;
        if (AData.header.status != 0) {
            FinishLoad(TPSLoadData::tr("Chyba čtení dat: %1").arg(StorageStatusText(AData.header.status)));
            return;
        }
        const TDateTime t = UnpackDateTime(AData.header.datetime);
        if (DataCount() == 0 || t < FDTFrom || t > FDTTo) {
            FinishLoad(); // the interval is complete
            return;
        }
        AList.push_back(AData);
        NoteProgress(t);
        // Listeners receive the index of the record just appended.
        emit RecordLoaded(int(AList.size()) - 1);
        if (!FInProgress)
            return; // a listener stopped the load: no second Finished, no further read
        // The log line costs more than the rest of the bookkeeping; built only for a listener.
        if (isSignalConnected(QMetaMethod::fromSignal(&TPSLoadData::LoadText)))
            emit LoadText(QStringLiteral("Downloaded: index=%1 (%2) in %3 ms")
                              .arg(FRecNo)
                              .arg(FormatPackedDateTime(AData.header.datetime))
                              .arg(FTransactionTime));
        if (FRecNo == DataIndexLast()) {
            FinishLoad(); // the newest record has been read
            return;
        }
        // The record number wraps around the ring: with 1000 records, record 999 is followed by 0.
        // DataCount is not zero here, because that case finished above.
        FRecNo = (FRecNo + 1) % DataCount();
        RequestRecord(FRecNo);
    } catch (const std::exception &E) {
        // A caller error of the next request must not escape into the client.
        FinishLoad(QString::fromUtf8(E.what()));
    }
}

void TPSLoadData::on_aggregated(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                const TDUR207_filerec_aggregated &AData)
{
    OnRecord(AID, AErrorCode, AErrorText, AData, FDataAgg);
}

void TPSLoadData::on_mstream(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                             const TDUR207_filerec_mstream &AData)
{
    OnRecord(AID, AErrorCode, AErrorText, AData, FDataStr);
}

void TPSLoadData::NoteProgress(TDateTime ATime)
{
    const double span = FDTTo - FDTFrom;
    // A span of zero or less would divide by zero. Times outside the interval emit no progress.
    if (span <= 0 || ATime < FDTFrom || ATime > FDTTo)
        return;
    // For a one-day interval, a record six hours in gives 25.
    emit Progress(int(std::lround((ATime - FDTFrom) * 100.0 / span)));
}

void TPSLoadData::LoadOffline()
{
    TDUR207Storage *storage = FEnv.Storage;
    if (!storage || !storage->Opened()) {
        FinishLoad();
        return;
    }
    TDateTime d = FDTFrom;
    uint32_t i = 0;
    // SearchFor moves d to the time of the found record and sets i to its index. A record found
    // past the end counts as not found.
    if (!storage->SearchFor(d, i) || d > FDTTo) {
        FinishLoad(tr("Pro zadané datum nebyla nalezena data!"));
        return;
    }
    const bool stream = storage->FileID() == 1;
    const uint32_t count = storage->DataCount();
    // kMaxOfflineRecords caps the number of records copied from storage in one load.
    while (LoadedCount() < kMaxOfflineRecords) {
        if (storage->GetDataDT(i) > FDTTo)
            break;
        if (stream)
            FDataStr.push_back(storage->GetDataStream(i));
        else
            FDataAgg.push_back(storage->GetDataAgg(i));
        // Copying stops at the storage's newest record. A count of 0 also stops here, before the
        // modulo below could divide by zero.
        if (i == storage->DataIndexLast() || count == 0)
            break;
        i = (i + 1) % count;
    }
    FinishLoad();
}

void TPSLoadData::LoadArchive()
{
    if (!FEnv.Archive) {
        FinishLoad();
        return;
    }
    QString error;
    // The callback fills both lists directly. On failure both are cleared, so no partial result is
    // left behind.
    if (!FEnv.Archive(static_cast<uint16_t>(FFileID), FDTFrom, FDTTo, FDataAgg, FDataStr, error)) {
        FDataAgg.clear();
        FDataStr.clear();
        FinishLoad(error.isEmpty() ? tr("Neplatná odpověď, zkuste opakovat...") : error);
        return;
    }
    // An interval without records is a gap on the chart, as online, not a box.
    emit Progress(100);
    FinishLoad();
}
