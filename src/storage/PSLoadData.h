#pragma once
// TPSLoadData: the download of one view interval of one profile, shared by
// the Data page and rovav-cli. Online it asks the meter for the first
// record at or after the interval's start, then reads record after record
// (one request outstanding at a time, each answer sending the next read)
// until a record lies beyond the interval or the newest record has been
// read; transmission errors of a record are retried, at most three tries in
// a row. Offline it searches and walks the card files through
// TDUR207Storage (at most 10000 records). In archive mode it takes the
// interval's records from the history database in one query.
//
// Every request carries the generation of the load that sent it. The
// client completes requests exactly once and in order, so the answers are
// matched to the generations of the requests in flight; an answer of an
// earlier (stopped) load is dropped even when a new load has started in the
// meantime. For this to hold the loader must be the only user of the three
// client events it answers (search and the two file-record reads).
//
// Threading: lives on the client's owner (user-interface) thread; requests
// are sent and answers handled there. Signals tell the owner what to show;
// the owner draws after Finished (queued, so after the current callback).

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"
#include "modbus/ClientBinding.h"
#include "modbus/ModbusTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

class TDUR207Client;
class TDUR207Storage;

enum TPSLoadMode : uint8_t {
    plmNone = 0, // neither offline nor connected
    plmOnline,
    plmOffline,
    plmArchive, // the history database, through TEnvironment::Archive
};

class TPSLoadData : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxTries = 3;
    static constexpr int kMaxOfflineRecords = 10000;

    // What the loader needs of its surroundings.
    struct TEnvironment
    {
        std::function<TPSLoadMode()> Mode;
        // ValidResponse of the page: no error and the active unit id.
        std::function<bool(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText)> Valid;
        // The three requests; each may throw a caller error.
        std::function<void(uint16_t AFid, TDateTime AFrom)> Search;
        std::function<void(uint32_t ARecNo)> ReadStream;
        std::function<void(uint16_t AFid, uint32_t ARecNo)> ReadAggregated;
        TDUR207Storage *Storage = nullptr; // offline source
        // Archive source: the records of profile AFid within [AFrom, ATo] in
        // time order; false with AError when the archive cannot be read.
        std::function<bool(uint16_t AFid, TDateTime AFrom, TDateTime ATo,
                           std::vector<TDUR207_filerec_aggregated> &AAgg,
                           std::vector<TDUR207_filerec_mstream> &AStream, QString &AError)>
            Archive;
    };

    explicit TPSLoadData(QObject *AParent = nullptr);
    ~TPSLoadData() override;

    void SetEnvironment(TEnvironment AEnvironment) { FEnv = std::move(AEnvironment); }
    // Sends the requests through AClient to AUnitID and binds the loader's
    // handlers to the client's search and file-record events for as long as
    // both live (either may go first; without the client nothing is sent).
    void AttachClient(TDUR207Client &AClient, std::function<uint8_t()> AUnitID);

    // The profile (1..4) and the storage description the online load walks by.
    uint32_t FileID() const { return FFileID; }
    void SetFileID(uint32_t AValue) { FFileID = AValue; }
    void SetStorageInfo(const TDUR207_storage_info &AInfo) { FStorageInfo = AInfo; }
    uint32_t DataCount() const;
    uint32_t DataIndexLast() const;

    // Starts loading [AFrom, ATo]: nothing while a load runs; the message
    // "Nelze zobrazit data - elektroměr není nepřipojen!" when neither
    // offline nor connected. An error thrown while starting ends the load
    // and propagates.
    void LoadInterval(TDateTime AFrom, TDateTime ATo);
    // STOP: ends a running load; the answer still outstanding is ignored.
    void Stop();

    // The client's answers (installed by AttachClient; public for owners
    // that route answers themselves).
    void on_search(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                   const TDUR207_filerec_search_info &AData, uint16_t AFid, uint32_t ARecNo);
    void on_aggregated(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                       const TDUR207_filerec_aggregated &AData);
    void on_mstream(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                    const TDUR207_filerec_mstream &AData);

    // Load state.
    bool LoadDataInProgress() const { return FInProgress; }
    TDateTime DTFrom() const { return FDTFrom; }
    TDateTime DTTo() const { return FDTTo; }
    uint32_t RecNo() const { return FRecNo; }
    int ErrorCount() const { return FErrorCount; }
    uint32_t TransactionTime() const { return FTransactionTime; }
    const std::vector<TDUR207_filerec_aggregated> &DataAgg() const { return FDataAgg; }
    const std::vector<TDUR207_filerec_mstream> &DataStr() const { return FDataStr; }
    int LoadedCount() const { return int(FDataAgg.size() + FDataStr.size()); }
    // The message of the last load (empty when it ended without one).
    QString LastMessage() const { return FLastMessage; }
    // Empties both record lists (not while loading).
    void ClearData();
    // Requests sent and not yet answered, over all loads.
    int RequestsInFlight() const { return int(FInFlight.size()); }
    // Requests sent since creation (for tests and benchmarks).
    int RequestsSent() const { return FRequestsSent; }

signals:
    void Started();
    void Finished();
    // Percent 0..100 of the interval covered so far.
    void Progress(int APercent);
    void SearchText(const QString &AText);
    void LoadText(const QString &AText);
    // An error box's text (posted by the page).
    void Message(const QString &AText);
    // One record appended (its index in DataAgg / DataStr).
    void RecordLoaded(int AIndex);

private:
    void StartLoad(TDateTime AFrom, TDateTime ATo);
    void FinishLoad(const QString &AMessage = {});
    void SendSearch();
    void RequestRecord(uint32_t ARecNo);
    void LoadOffline();
    void LoadArchive();
    // Pops the generation of the oldest request in flight; true when the
    // answer belongs to the running load.
    bool TakeAnswer();
    template <class TRecord>
    void OnRecord(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, const TRecord &AData,
                  std::vector<TRecord> &AList);
    template <class TSend>
    void Send(TSend &&ASend);
    void NoteProgress(TDateTime ATime);
    uint32_t Ticks() const { return static_cast<uint32_t>(FClock.elapsed()); }

    TEnvironment FEnv;
    bool ClientAlive() const;
    std::vector<TBinding> FBindings;
    uint32_t FFileID = 2;
    TDUR207_storage_info FStorageInfo{};

    bool FInProgress = false;
    TDateTime FDTFrom = 0;
    TDateTime FDTTo = 0;
    uint32_t FRecNo = 0;
    int FErrorCount = 0;
    uint32_t FTransactionTicks = 0;
    uint32_t FTransactionTime = 0;
    std::vector<TDUR207_filerec_aggregated> FDataAgg;
    std::vector<TDUR207_filerec_mstream> FDataStr;
    QString FLastMessage;

    uint32_t FGeneration = 0;
    std::deque<uint32_t> FInFlight;
    int FRequestsSent = 0;
    QElapsedTimer FClock;
};
