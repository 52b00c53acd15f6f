#pragma once
// TArchive: the history database of many meters (SQLite on one machine,
// PostgreSQL for fleets), one schema for both engines, created and migrated
// at open. Writers (the collector, card import) and readers (the viewer, the
// CLI, reports) go through this class; SQL lives only behind it.
//
// A meter is its production serial number. A profile record's identity is
// (meter, profile, record time, record content), so storing a record that is
// already stored is a no-op and two different records with equal times
// (the meter's clock set back) are both kept. Every Store* call is one
// transaction: it is applied whole or not at all. A PostgreSQL connection
// lost to a server restart is opened anew by the next Store* call; a store
// that fails can simply be repeated later.
//
// Threading: a TArchive and its database connection belong to the thread
// that opened it; open one per thread that needs the database. Failures are
// result codes (false / empty optional) with LastError(), never exceptions.

#include "meter/DUR207Records.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct TArchiveMeter
{
    QString Serial;   // production serial number, from config_factory
    QString Product;
    QString Firmware;
    QString Caption;  // the device-list caption it was last read under
    QString Link;     // port description it was last read over
};

struct TArchiveMeterInfo
{
    TArchiveMeter Meter;
    uint32_t Newest[5] = {}; // newest stored record time per profile 1..4 (packed, 0 = none)
};

struct TArchiveGap
{
    QString Serial;
    uint16_t Fid = 0;
    uint32_t From = 0; // packed date-times: the last stored record before the hole ...
    uint32_t To = 0;   // ... and the oldest record the meter still had after it
};

// The stored records of one profile of a meter: how many, oldest and newest
// time stamp (packed; 0 when none).
struct TArchiveSpan
{
    uint32_t Count = 0;
    uint32_t First = 0;
    uint32_t Last = 0;
};

struct TArchiveLive
{
    QDateTime TakenUtc;   // computer clock
    uint32_t MeterTime = 0; // packed date-time of the meter's clock
    TDUR207_measurement_values Values{};
    TDUR207_energy Energy{};
};

// The collector's last read of a meter. An empty LastError: the last
// attempt succeeded.
struct TArchiveReadState
{
    int IntervalSeconds = 0;  // the collector's pass period for the meter
    qint64 LastOkUtcMs = 0;   // last successful read, ms since 1970 UTC; 0: never
    qint64 LastTryUtcMs = 0;  // last attempt
    QString LastError;
};

// One meter at a glance: its description, the collector's last read, the
// newest live snapshot (NaN where there is none), the newest P2 record, the
// open gaps and the last 24 hours of P2 mean power before the newest record.
struct TArchiveOverviewRow
{
    TArchiveMeter Meter;
    bool HaveRead = false;
    TArchiveReadState Read;
    qint64 LiveUtcMs = 0; // 0: no snapshot
    double U[3];          // V, L1..L3
    double I[3];          // A
    double P;             // kW total
    double PF;
    double Freq;          // Hz
    double EnergyImport;  // kWh
    uint32_t NewestP2 = 0; // packed; 0: none
    int OpenGaps = 0;
    std::vector<std::pair<uint32_t, float>> P2Power; // (packed time, kW), in time order
    TArchiveOverviewRow();
};

// Identity and description of a meter from its factory configuration: the
// serial number as decimal text, the product name, the firmware revision.
// Every writer (collector, card import) names meters this way.
TArchiveMeter ArchiveMeterFromConfig(const TDUR207_config_factory &AConfig);

class TArchive
{
public:
    // AUrl: "sqlite:PATH" or "postgresql://USER@HOST:PORT/DBNAME" (also
    // "?host=/socket/dir"); the password comes from PGPASSWORD / ~/.pgpass.
    // Returns null with AError set when the database cannot be opened or
    // its schema is newer than this program knows.
    static std::unique_ptr<TArchive> Open(const QString &AUrl, QString *AError);
    // The default archive: rovav/archive.sqlite in the user's data folder
    // (~/.local/share), the same file for the collector, the CLI and the viewer.
    static QString DefaultUrl();

    virtual ~TArchive();

    QString LastError() const;
    // Rows the last successful Store* call added (0: everything was already stored).
    uint64_t LastStored() const;

    // Writers. Each call is one transaction.
    bool StoreMeter(const TArchiveMeter &AMeter);
    bool StoreAggregated(const QString &ASerial, uint16_t AFid,
                         const std::vector<TDUR207_filerec_aggregated> &ARecords);
    bool StoreStream(const QString &ASerial, const std::vector<TDUR207_filerec_mstream> &ARecords);
    bool StoreGap(const TArchiveGap &AGap);
    bool StoreLive(const QString &ASerial, const TArchiveLive &ALive);
    // Removes the gap rows of a profile that lie within [AFrom, ATo]: the
    // caller has stored every record of that span (a card's whole ring).
    bool CloseGaps(const QString &ASerial, uint16_t AFid, uint32_t AFrom, uint32_t ATo);
    // One read attempt of the collector at AUtc (AError empty: it succeeded).
    bool StoreReadAttempt(const QString &ASerial, int AIntervalSeconds, const QDateTime &AUtc,
                          const QString &AError);

    // Readers.
    // Newest stored record time of a meter's profile; 0 when none, nullopt on error.
    std::optional<uint32_t> NewestRecord(const QString &ASerial, uint16_t AFid);
    std::optional<TArchiveSpan> Span(const QString &ASerial, uint16_t AFid);
    std::optional<std::vector<TArchiveMeterInfo>> Meters();
    std::optional<std::vector<TArchiveGap>> Gaps(const QString &ASerial = {});
    // Records with AFrom <= time <= ATo (packed date-times), in time order.
    std::optional<std::vector<TDUR207_filerec_aggregated>>
    LoadAggregated(const QString &ASerial, uint16_t AFid, uint32_t AFrom, uint32_t ATo);
    std::optional<std::vector<TDUR207_filerec_mstream>>
    LoadStream(const QString &ASerial, uint32_t AFrom, uint32_t ATo);
    // Nullopt with an empty LastError() when the meter has no snapshot.
    std::optional<TArchiveLive> LatestLive(const QString &ASerial);
    std::optional<TArchiveReadState> ReadState(const QString &ASerial);
    // Every meter in serial order; a few indexed look-ups per meter. Without
    // ASparklines the P2 power series stay empty.
    std::optional<std::vector<TArchiveOverviewRow>> Overview(bool ASparklines = true);

private:
    TArchive();
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
