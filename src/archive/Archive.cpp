#include "archive/Archive.h"

#include "archive/ArchiveSchema.h"
#include "meter/DUR207DateTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDriver>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcArchive, "rovav.archive", QtWarningMsg)

namespace {

// Qt SQL keys connections by name, so each TArchive gets its own name. The counter is atomic, so
// archives opened on different threads still get distinct names.
std::atomic<unsigned> GConnectionCounter{0};

// Lock key of schema migrations in PostgreSQL (any constant shared by every collector).
constexpr qint64 kMigrationLock = 2070019;

// Indexes TImpl::Queries; stCount sizes that array and must stay the last entry.
enum TStatement : uint8_t {
    stInsertAggregated = 0,
    stInsertStream,
    stInsertItem,
    stInsertMeterSerial,
    stSelectMeterId,
    stUpsertMeter,
    stInsertGap,
    stInsertLive,
    stNewestAggregated,
    stNewestStream,
    stSpanAggregated,
    stSpanStream,
    stLoadAggregated,
    stLoadStream,
    stLatestLive,
    stUpsertReadState,
    stReadState,
    stOverview,
    stP2Power,
    stCount
};

// Identity of a record image: FNV-1a over every byte after the header's
// status word. The status is the meter's answer to one read (always 0 in a
// record it sent), not part of the record; on a card it is not defined.
qint64 RecordHash(const void *AImage, std::size_t ASize)
{
    const auto *p = static_cast<const uint8_t *>(AImage);
    uint64_t h = 14695981039346656037ull;
    // Hashing starts at byte 2. The two constants are the 64-bit FNV-1a offset basis and prime.
    // The result is reinterpreted, not converted, so hash values above 2^63 become negative keys.
    for (std::size_t i = sizeof(uint16_t); i < ASize; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return std::bit_cast<qint64>(h);
}

QVariant NullText()
{
    // A null QVariant typed as QString, so the driver binds SQL NULL to a text column.
    return QVariant(QMetaType::fromType<QString>());
}

// "YYYY-MM-DD HH:MM:SS" of a packed date-time; NULL when it is not a real date.
QVariant PackedTimeText(uint32_t AValue)
{
    // Packed layout as read here: year−2020 from bit 26 up, month in bits 22–25, day 17–21, hour
    // 12–16, minute 6–11, second 0–5. A year field of 4 gives 2024.
    if (AValue == 0 || !IsValidPackedDateTime(AValue))
        return NullText();
    return QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", (AValue >> 26) + 2020u, (AValue >> 22) & 0xFu,
                             (AValue >> 17) & 0x1Fu, (AValue >> 12) & 0x1Fu, (AValue >> 6) & 0x3Fu, AValue & 0x3Fu);
}

// The packed wall-clock time as a QDateTime (in UTC, for exact arithmetic).
QDateTime PackedWallClock(uint32_t AValue)
{
    // Nothing is validated here, so callers check isValid on the result or test the value with
    // IsValidPackedDateTime first.
    return QDateTime(QDate(int(AValue >> 26) + 2020, int((AValue >> 22) & 0xF), int((AValue >> 17) & 0x1F)),
                     QTime(int((AValue >> 12) & 0x1F), int((AValue >> 6) & 0x3F), int(AValue & 0x3F)),
                     Qt::UTC);
}

QString MsText(const QDateTime &AUtc)
{
    // Milliseconds are always written, so the stored texts sort in time order.
    return AUtc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Text columns are NOT NULL: an absent field is stored empty.
QString NotNull(const QString &AText)
{
    // Tests isNull, not isEmpty, because a null QString would bind as SQL NULL.
    return AText.isNull() ? QStringLiteral("") : AText;
}

QString RecordTimeText(uint32_t APacked)
{
    // An invalid value is shown in hex padded to eight digits, e.g. 0x1 as "00000001".
    return IsValidPackedDateTime(APacked) ? FormatPackedDateTime(APacked)
                                          : QCoreApplication::translate("TArchive", "neplatný čas 0x%1")
                                                .arg(APacked, 8, 16, QLatin1Char('0'));
}

QString NowUtcText()
{
    return MsText(QDateTime::currentDateTimeUtc());
}

template <class T>
T ReadAt(const void *ABase, std::size_t AOffset)
{
    T v;
    // memcpy rather than a pointer cast, so offsets inside a packed struct are read without
    // alignment trouble.
    std::memcpy(&v, static_cast<const uint8_t *>(ABase) + AOffset, sizeof(T));
    return v;
}

// The twelve energy fields in declaration order (u32, u16 pairs).
std::array<qint64, 12> EnergyValues(const TDUR207_energy &AEnergy)
{
    std::array<qint64, 12> out{};
    // Reads six pairs of a u32 at offset 6k and a u16 at 6k+4, i.e. 6-byte pairs with no padding.
    // For example, k = 2 reads offsets 12 and 16.
    for (int k = 0; k < 6; ++k) {
        out[2 * k] = ReadAt<uint32_t>(&AEnergy, 6 * k);
        out[2 * k + 1] = ReadAt<uint16_t>(&AEnergy, 6 * k + 4);
    }
    return out;
}

std::array<float, 8> MsrValues(const TDUR207_metering_agg_msr &AMsr)
{
    return {AMsr.PmeanT, AMsr.QmeanT, AMsr.SAmeanT, AMsr.Urms, AMsr.Irms, AMsr.THDU, AMsr.THDI, AMsr.Temp};
}

QString Placeholders(int ACount)
{
    QStringList q;
    for (int i = 0; i < ACount; ++i)
        q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

QString Prefixed(const QStringList &ANames, const QString &APrefix)
{
    QStringList out;
    for (const QString &n : ANames)
        out << APrefix + n;
    return out.join(QStringLiteral(", "));
}

// 11 fixed columns, 12 energy values, 2 fifteen-minute maxima, 3 blocks of 8 measurements and 7
// counters make 56 placeholders per row. The binding loops in StoreAggregated and
// StoreAggregatedSqlite must follow the same order.
constexpr int kAggregatedColumns = 11 + 12 + 2 + 24 + 7;

// AROWS rows per statement: the per-statement cost (a round trip to the
// PostgreSQL server, a step of SQLite's engine) is paid once per chunk.
QString InsertAggregatedSql(int ARows)
{
    using namespace ArchiveSchema;
    const QString cols =
        QStringLiteral("meter_id, fid, rec_time_packed, rec_time, rec_hash, raw, stored_utc, status, system_time_ms, "
                       "status_warnings, status_errors, ")
        + Prefixed(EnergyColumns(), {}) + QStringLiteral(", max_app15m, max_apn15m, ")
        + Prefixed(AggMsrColumns(), QStringLiteral("avg_")) + QStringLiteral(", ")
        + Prefixed(AggMsrColumns(), QStringLiteral("max_")) + QStringLiteral(", ")
        + Prefixed(AggMsrColumns(), QStringLiteral("min_")) + QStringLiteral(", ")
        + Prefixed(AggCntColumns(), QStringLiteral("cnt_"));
    const QString row = QStringLiteral("(") + Placeholders(kAggregatedColumns) + QStringLiteral(")");
    QStringList rows;
    for (int i = 0; i < ARows; ++i)
        rows << row;
    // The conflict key turns a repeated record into a no-op, which is how the store methods count
    // only new rows.
    return QStringLiteral("INSERT INTO profile_record (%1) VALUES %2 "
                          "ON CONFLICT (meter_id, fid, rec_time_packed, rec_hash) DO NOTHING")
        .arg(cols, rows.join(QStringLiteral(", ")));
}

QString InsertLiveSql()
{
    using namespace ArchiveSchema;
    const QString cols = QStringLiteral("meter_id, taken_utc_ms, taken_utc, meter_time_packed, meter_time, "
                                        "values_raw, energy_raw, status_warnings, status_errors, ")
                         + Prefixed(MeasureColumns(), {}) + QStringLiteral(", ") + Prefixed(EnergyColumns(), {});
    // 9 fixed columns, 36 measurement columns and 12 energy columns, in the order StoreLive binds
    // them.
    return QStringLiteral("INSERT INTO live (%1) VALUES (%2) ON CONFLICT (meter_id, taken_utc_ms) DO NOTHING")
        .arg(cols, Placeholders(9 + 36 + 12));
}

QString StatementSql(TStatement AStatement)
{
    switch (AStatement) {
    case stInsertAggregated:
        // The one-row shape; AggregatedQuery builds and caches the chunked shapes.
        return InsertAggregatedSql(1);
    case stInsertStream:
        // RETURNING id yields a row only when the record is new, and StoreStream uses that to
        // decide whether to write the record's items.
        return QStringLiteral("INSERT INTO stream_record (meter_id, rec_time_packed, rec_time, rec_hash, raw, "
                              "stored_utc, item_count) VALUES (?, ?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT (meter_id, rec_time_packed, rec_hash) DO NOTHING RETURNING id");
    case stInsertItem:
        return QStringLiteral("INSERT INTO stream_item (record_id, seq, quantity_id, item_time, value, raw_value) "
                              "VALUES "); // + one "(?, ?, ?, ?, ?, ?)" per item
    case stInsertMeterSerial:
        // Together with stSelectMeterId this yields the meter's id whether or not the serial was
        // already stored.
        return QStringLiteral(
            "INSERT INTO meter (serial, updated_utc) VALUES (?, ?) ON CONFLICT (serial) DO NOTHING");
    case stSelectMeterId:
        return QStringLiteral("SELECT id FROM meter WHERE serial = ?");
    case stUpsertMeter:
        // An empty field (a card knows no caption or link) keeps what is stored.
        return QStringLiteral(
            "INSERT INTO meter (serial, product, firmware, caption, link, updated_utc) VALUES (?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (serial) DO UPDATE SET "
            "product = COALESCE(NULLIF(excluded.product, ''), meter.product), "
            "firmware = COALESCE(NULLIF(excluded.firmware, ''), meter.firmware), "
            "caption = COALESCE(NULLIF(excluded.caption, ''), meter.caption), "
            "link = COALESCE(NULLIF(excluded.link, ''), meter.link), "
            "updated_utc = excluded.updated_utc");
    case stInsertGap:
        // Storing the same gap again leaves one row, and StoreGap then reports 0 stored.
        return QStringLiteral("INSERT INTO gap (meter_id, fid, from_packed, to_packed, from_time, to_time, found_utc) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT (meter_id, fid, from_packed, to_packed) DO NOTHING");
    case stInsertLive:
        return InsertLiveSql();
    case stNewestAggregated:
        // MAX over no rows gives a single NULL row, which NewestRecord reads as 0.
        return QStringLiteral("SELECT MAX(r.rec_time_packed) FROM profile_record r JOIN meter m ON m.id = r.meter_id "
                              "WHERE m.serial = ? AND r.fid = ?");
    case stNewestStream:
        return QStringLiteral("SELECT MAX(r.rec_time_packed) FROM stream_record r JOIN meter m ON m.id = r.meter_id "
                              "WHERE m.serial = ?");
    case stSpanAggregated:
        // COUNT, first and last packed time; with no rows MIN is NULL, and Span leaves its
        // defaults.
        return QStringLiteral("SELECT COUNT(*), MIN(r.rec_time_packed), MAX(r.rec_time_packed) "
                              "FROM profile_record r JOIN meter m ON m.id = r.meter_id "
                              "WHERE m.serial = ? AND r.fid = ?");
    case stSpanStream:
        return QStringLiteral("SELECT COUNT(*), MIN(r.rec_time_packed), MAX(r.rec_time_packed) "
                              "FROM stream_record r JOIN meter m ON m.id = r.meter_id WHERE m.serial = ?");
    case stLoadAggregated:
        return QStringLiteral("SELECT r.raw FROM profile_record r JOIN meter m ON m.id = r.meter_id "
                              "WHERE m.serial = ? AND r.fid = ? AND r.rec_time_packed BETWEEN ? AND ? "
                              "ORDER BY r.rec_time_packed, r.id");
    case stLoadStream:
        return QStringLiteral("SELECT r.raw FROM stream_record r JOIN meter m ON m.id = r.meter_id "
                              "WHERE m.serial = ? AND r.rec_time_packed BETWEEN ? AND ? "
                              "ORDER BY r.rec_time_packed, r.id");
    case stLatestLive:
        // Only the newest snapshot, by the time it was taken, not by the meter's clock.
        return QStringLiteral("SELECT l.taken_utc_ms, l.meter_time_packed, l.values_raw, l.energy_raw "
                              "FROM live l JOIN meter m ON m.id = l.meter_id WHERE m.serial = ? "
                              "ORDER BY l.taken_utc_ms DESC LIMIT 1");
    case stUpsertReadState:
        // A failed attempt (NULL last_ok) keeps the last good read.
        return QStringLiteral(
            "INSERT INTO meter_read (meter_id, interval_s, last_ok_utc_ms, last_try_utc_ms, last_error, updated_utc) "
            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (meter_id) DO UPDATE SET "
            "interval_s = excluded.interval_s, "
            "last_ok_utc_ms = COALESCE(excluded.last_ok_utc_ms, meter_read.last_ok_utc_ms), "
            "last_try_utc_ms = excluded.last_try_utc_ms, last_error = excluded.last_error, "
            "updated_utc = excluded.updated_utc");
    case stReadState:
        return QStringLiteral("SELECT s.interval_s, s.last_ok_utc_ms, s.last_try_utc_ms, s.last_error "
                              "FROM meter_read s JOIN meter m ON m.id = s.meter_id WHERE m.serial = ?");
    case stOverview:
        // Per meter: its newest snapshot, newest P2 record and gap count by
        // index look-ups (live, profile_record and gap are keyed by meter
        // first), so the cost follows the number of meters, not of rows.
        return QStringLiteral(
            "SELECT m.id, m.serial, m.product, m.firmware, m.caption, m.link, "
            "s.interval_s, s.last_ok_utc_ms, s.last_try_utc_ms, s.last_error, "
            "l.taken_utc_ms, l.UrmsA, l.UrmsB, l.UrmsC, l.IrmsA, l.IrmsB, l.IrmsC, l.PmeanT, l.PFmeanT, l.Freq, "
            "l.ap_energy_kwh, l.ap_energy_wh, "
            "(SELECT MAX(r.rec_time_packed) FROM profile_record r WHERE r.meter_id = m.id AND r.fid = 2), "
            "(SELECT COUNT(*) FROM gap g WHERE g.meter_id = m.id) "
            "FROM meter m LEFT JOIN meter_read s ON s.meter_id = m.id "
            "LEFT JOIN live l ON l.id = (SELECT l2.id FROM live l2 WHERE l2.meter_id = m.id "
            "ORDER BY l2.taken_utc_ms DESC LIMIT 1) "
            "ORDER BY m.serial");
    case stP2Power:
        // The window's lower bound is exclusive and its upper bound inclusive, so the newest
        // record itself is included.
        return QStringLiteral("SELECT rec_time_packed, avg_pmeant FROM profile_record "
                              "WHERE meter_id = ? AND fid = 2 AND rec_time_packed > ? AND rec_time_packed <= ? "
                              "ORDER BY rec_time_packed, id");
    case stCount:
        break;
    }
    return {};
}

// Result of ParseUrl: the SQLite fields or the PostgreSQL fields are filled, depending on Engine.
struct TConnectionTarget
{
    TArchiveEngine Engine = aeSQLite;
    QString Path; // SQLite file
    QString User, Host, Database;
    int Port = -1; // none: libpq's default (PGPORT, else 5432)
};

bool ParseUrl(const QString &AUrl, TConnectionTarget &ATarget, QString &AError)
{
    // Everything after "sqlite:" is the file path as given, e.g. "sqlite:/data/a.sqlite" gives
    // "/data/a.sqlite". A relative path resolves against the current folder.
    if (AUrl.startsWith(QLatin1String("sqlite:"))) {
        ATarget.Engine = aeSQLite;
        ATarget.Path = AUrl.mid(7);
        if (ATarget.Path.isEmpty()) {
            AError = QCoreApplication::translate("TArchive", "URL archivu \"sqlite:\" neuvádí soubor");
            return false;
        }
        return true;
    }
    if (AUrl.startsWith(QLatin1String("postgresql://")) || AUrl.startsWith(QLatin1String("postgres://"))) {
        // StrictMode rejects malformed escapes instead of repairing them, so a typo shows up as an
        // error.
        const QUrl url(AUrl, QUrl::StrictMode);
        if (!url.isValid()) {
            AError =
                QCoreApplication::translate("TArchive", "URL archivu není platné: %1").arg(url.errorString());
            return false;
        }
        // A password in the URL is refused; the message points to PGPASSWORD and ~/.pgpass
        // instead.
        if (!url.password().isEmpty()) {
            AError = QCoreApplication::translate("TArchive", "URL archivu nesmí obsahovat heslo: "
                                                             "zadejte je v PGPASSWORD nebo ~/.pgpass");
            return false;
        }
        ATarget.Engine = aePostgreSQL;
        ATarget.User = url.userName();
        ATarget.Host = url.host();
        ATarget.Port = url.port(-1);
        // Drops the leading slash of the path: "/rovav" gives the database "rovav".
        ATarget.Database = url.path().mid(1);
        const QUrlQuery query(url);
        // A host query item overrides the authority's host, so a host that cannot sit in the
        // authority, such as a socket folder path, can still be given.
        if (query.hasQueryItem(QStringLiteral("host")))
            ATarget.Host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        if (ATarget.Database.isEmpty()) {
            AError = QCoreApplication::translate("TArchive", "URL archivu neuvádí databázi");
            return false;
        }
        return true;
    }
    AError = QCoreApplication::translate(
                 "TArchive", "URL archivu musí začínat \"sqlite:\" nebo \"postgresql://\", ne \"%1\"")
                 .arg(AUrl);
    return false;
}

} // namespace

// Holds the connection and everything tied to it: the cached prepared statements, the raw SQLite
// statement, the meter id caches, the last error and the last stored count.
struct TArchive::TImpl
{
    TArchiveEngine Engine = aeSQLite;
    QString ConnectionName;
    QSqlDatabase Db;
    QString Error;
    uint64_t Stored = 0;
    bool InTransaction = false;
    std::map<QString, qint64> MeterIds; // committed meters only
    // Ids found or created in the running transaction. After a rollback they may name rows that no
    // longer exist, so Rollback drops them and Commit merges them into MeterIds.
    std::map<QString, qint64> PendingMeterIds;
    // One query per TStatement, prepared on first use and kept until Reconnect or destruction.
    std::array<std::unique_ptr<QSqlQuery>, stCount> Queries;
    // The items of one P1 record go in one statement, one per item count.
    std::map<int, std::unique_ptr<QSqlQuery>> ItemQueries;
    // Profile records go in chunks of one of a few fixed sizes.
    std::map<int, std::unique_ptr<QSqlQuery>> AggregatedQueries;
    // SQLite: the same statement on the driver's own connection handle.
    // Qt SQL's binding costs more than SQLite's insert itself (a hashed
    // placeholder name per value), and profile records are the bulk of
    // what the archive writes.
    sqlite3_stmt *SqliteAggregated = nullptr;

    ~TImpl()
    {
        // Statements are released before the connection: nothing prepared may outlive its handle.
        // Db is then reset, because removeDatabase expects no QSqlDatabase copy left in use.
        FinalizeSqlite();
        ItemQueries.clear();
        AggregatedQueries.clear();
        for (auto &q : Queries)
            q.reset();
        if (Db.isValid())
            Db.close();
        Db = QSqlDatabase();
        if (!ConnectionName.isEmpty())
            QSqlDatabase::removeDatabase(ConnectionName);
    }

    // Always returns false, so callers can write return Fail(...).
    bool Fail(const QString &AWhat, const QSqlError &AError)
    {
        // The server's first line says what went wrong; its detail lines
        // would repeat the whole row.
        QString text = AError.databaseText().trimmed();
        if (text.isEmpty())
            text = AError.text().trimmed();
        // Only the first line is kept, e.g. the main line of a duplicate-key error without its
        // DETAIL line.
        text = text.section(u'\n', 0, 0).trimmed();
        Error = text.isEmpty() ? AWhat : AWhat + QStringLiteral(": ") + text;
        qCDebug(lcArchive) << Error;
        return false;
    }
    bool Fail(const QString &AWhat)
    {
        Error = AWhat;
        qCDebug(lcArchive) << Error;
        return false;
    }

    QSqlQuery *Query(TStatement AStatement)
    {
        // On a prepare failure the slot stays empty, so the next call tries to prepare again.
        auto &q = Queries[AStatement];
        if (!q) {
            auto fresh = std::make_unique<QSqlQuery>(Db);
            if (!fresh->prepare(StatementSql(AStatement))) {
                Fail(QCoreApplication::translate("TArchive", "příkaz archivu nelze připravit"),
                     fresh->lastError());
                return nullptr;
            }
            q = std::move(fresh);
        }
        return q.get();
    }

    // Runs an already bound statement and turns a failure into Error with the given context.
    bool Exec(QSqlQuery &AQuery, const QString &AWhat)
    {
        if (AQuery.exec())
            return true;
        return Fail(AWhat, AQuery.lastError());
    }

    bool ExecText(const QString &ASql)
    {
        QSqlQuery q(Db);
        if (q.exec(ASql))
            return true;
        return Fail(QCoreApplication::translate("TArchive", "příkaz archivu selhal"), q.lastError());
    }

    // A write transaction; SQLite takes its write lock at once, so that two
    // writers wait for each other (busy timeout) instead of failing on upgrade.
    bool Begin()
    {
        // Every write starts with Stored at 0 and an empty Error, so both describe only this
        // transaction.
        Stored = 0;
        Error.clear();
        const QString begin = Engine == aeSQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
        // Only PostgreSQL gets a retry, and only one. Reconnect drops every cached statement,
        // because they belong to the old session.
        if (!ExecText(begin)) {
            // A server that went away and came back (restart, failover):
            // one new connection, then the caller's retry rules apply.
            if (Engine != aePostgreSQL || !Reconnect() || !ExecText(begin))
                return false;
        }
        InTransaction = true;
        return true;
    }

    QSqlQuery *ItemQuery(int ACount)
    {
        // Keyed by item count: a record with 5 items uses a statement with 5 row groups, i.e. 30
        // placeholders.
        auto &q = ItemQueries[ACount];
        if (!q) {
            QStringList rows;
            for (int i = 0; i < ACount; ++i)
                rows << QStringLiteral("(?, ?, ?, ?, ?, ?)");
            auto fresh = std::make_unique<QSqlQuery>(Db);
            if (!fresh->prepare(StatementSql(stInsertItem) + rows.join(QStringLiteral(", ")))) {
                Fail(QCoreApplication::translate("TArchive", "příkaz archivu nelze připravit"),
                     fresh->lastError());
                return nullptr;
            }
            q = std::move(fresh);
        }
        return q.get();
    }

    QSqlQuery *AggregatedQuery(int ARows)
    {
        // A single row reuses the stInsertAggregated slot instead of keeping a second copy.
        if (ARows == 1)
            return Query(stInsertAggregated);
        auto &q = AggregatedQueries[ARows];
        if (!q) {
            auto fresh = std::make_unique<QSqlQuery>(Db);
            if (!fresh->prepare(InsertAggregatedSql(ARows))) {
                Fail(QCoreApplication::translate("TArchive", "příkaz archivu nelze připravit"),
                     fresh->lastError());
                return nullptr;
            }
            q = std::move(fresh);
        }
        return q.get();
    }

    // Safe to call repeatedly: the pointer is cleared, so a second call does nothing.
    void FinalizeSqlite()
    {
        if (SqliteAggregated)
            sqlite3_finalize(SqliteAggregated);
        SqliteAggregated = nullptr;
    }

    // The prepared single-row insert on the SQLite connection; null with
    // Error set when there is none.
    sqlite3_stmt *SqliteAggregatedStatement()
    {
        if (SqliteAggregated)
            return SqliteAggregated;
        // The driver hands out its sqlite3 handle as a QVariant; the type name is checked before
        // the pointer is taken out.
        const QVariant handle = Db.driver()->handle();
        sqlite3 *db = nullptr;
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            db = *static_cast<sqlite3 *const *>(handle.constData());
        if (!db) {
            Fail(QCoreApplication::translate("TArchive", "ovladač SQLite nedává popisovač spojení"));
            return nullptr;
        }
        const QByteArray sql = InsertAggregatedSql(1).toUtf8();
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused for a long
        // time.
        if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &SqliteAggregated,
                               nullptr)
            != SQLITE_OK) {
            Fail(QCoreApplication::translate("TArchive", "příkaz archivu nelze připravit: %1")
                     .arg(QString::fromUtf8(sqlite3_errmsg(db))));
            SqliteAggregated = nullptr;
        }
        return SqliteAggregated;
    }

    bool Reconnect()
    {
        // Everything prepared on the old connection is dropped before close, and prepared again on
        // demand after the reopen.
        FinalizeSqlite();
        ItemQueries.clear();
        AggregatedQueries.clear();
        for (auto &q : Queries)
            q.reset();
        Db.close();
        if (!Db.open())
            return Fail(QCoreApplication::translate("TArchive", "databáze archivu není dostupná"),
                        Db.lastError());
        qCDebug(lcArchive) << "reconnected to the archive";
        return true;
    }

    bool Commit()
    {
        // Cleared first, so a failed COMMIT that goes on to Rollback ends in the same state as any
        // other failure.
        InTransaction = false;
        QSqlQuery q(Db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            Fail(QCoreApplication::translate("TArchive", "potvrzení transakce archivu selhalo"),
                 q.lastError());
            Rollback();
            return false;
        }
        // Only now do the pending ids join the cache. merge moves each entry whose serial is not
        // yet in MeterIds.
        MeterIds.merge(PendingMeterIds);
        PendingMeterIds.clear();
        return true;
    }

    // Ends a failed transaction; keeps Error.
    bool Rollback()
    {
        InTransaction = false;
        PendingMeterIds.clear();
        // Open result sets and the raw statement are reset before ROLLBACK is sent.
        for (auto &q : Queries)
            if (q)
                q->finish();
        for (auto &[count, q] : ItemQueries)
            q->finish();
        for (auto &[count, q] : AggregatedQueries)
            q->finish();
        if (SqliteAggregated)
            sqlite3_reset(SqliteAggregated);
        QSqlQuery q(Db);
        // A failed ROLLBACK is only logged; Error keeps the first failure.
        if (!q.exec(QStringLiteral("ROLLBACK")))
            qCDebug(lcArchive) << "rollback:" << q.lastError().text();
        Stored = 0;
        // Always returns false, so callers can end with return d.Rollback().
        return false;
    }

    // The meter's key, the row made when the serial is new (inside the running transaction).
    std::optional<qint64> MeterId(const QString &ASerial)
    {
        if (ASerial.isEmpty()) {
            Fail(QCoreApplication::translate("TArchive", "elektroměr musí mít výrobní číslo"));
            return std::nullopt;
        }
        // Looks in three places in turn: the committed cache, the ids of this transaction, then
        // the database.
        if (auto it = MeterIds.find(ASerial); it != MeterIds.end())
            return it->second;
        if (auto it = PendingMeterIds.find(ASerial); it != PendingMeterIds.end())
            return it->second;
        QSqlQuery *ins = Query(stInsertMeterSerial);
        QSqlQuery *sel = Query(stSelectMeterId);
        if (!ins || !sel)
            return std::nullopt;
        // For a serial already stored, ON CONFLICT DO NOTHING leaves the row; the select below
        // reads the id in either case.
        ins->bindValue(0, ASerial);
        ins->bindValue(1, NowUtcText());
        if (!Exec(*ins, QCoreApplication::translate("TArchive", "elektroměr %1 nelze uložit").arg(ASerial)))
            return std::nullopt;
        sel->bindValue(0, ASerial);
        if (!Exec(*sel, QCoreApplication::translate("TArchive", "elektroměr %1 nelze najít").arg(ASerial)))
            return std::nullopt;
        if (!sel->next()) {
            Fail(QCoreApplication::translate("TArchive", "elektroměr %1 v archivu chybí").arg(ASerial));
            return std::nullopt;
        }
        const qint64 id = sel->value(0).toLongLong();
        // finish releases the result, so the select can run again for the next serial.
        sel->finish();
        PendingMeterIds[ASerial] = id;
        return id;
    }

    bool Migrate();
    bool ApplyPragmas();
    bool StoreAggregatedSqlite(qint64 AMeter, const QString &ASerial, uint16_t AFid,
                               const std::vector<TDUR207_filerec_aggregated> &ARecords,
                               const std::vector<std::pair<qint64, std::size_t>> &AOrder,
                               const std::vector<qint64> &AHashes, const QString &ANow, uint64_t &AStored);
};

bool TArchive::TImpl::ApplyPragmas()
{
    if (Engine != aeSQLite)
        return true;
    QSqlQuery q(Db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return Fail(QCoreApplication::translate("TArchive", "archiv nelze přepnout do režimu WAL"),
                    q.lastError());
    // WAL with NORMAL sync never corrupts and never keeps half a transaction.
    return ExecText(QStringLiteral("PRAGMA synchronous=NORMAL")) && ExecText(QStringLiteral("PRAGMA foreign_keys=ON"));
}

bool TArchive::TImpl::Migrate()
{
    const int latest = ArchiveSchema::LatestVersion();
    auto readVersion = [this](int &AVersion) {
        QSqlQuery q(Db);
        if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")))
            return false;
        // An empty table gives one NULL row, read as version 0, so every migration runs.
        AVersion = q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 0;
        return true;
    };
    // A reader of an up-to-date archive writes nothing.
    int version = 0;
    // A quick check without a transaction. If the read fails, for example because the table is
    // missing, the locked path below handles it.
    if (!InTransaction && readVersion(version) && version == latest)
        return true;
    if (!Begin())
        return false;
    // The advisory lock lasts until the transaction ends, so concurrent openers migrate one at a
    // time, and the second one then finds the latest version.
    if (Engine == aePostgreSQL) {
        QSqlQuery lock(Db);
        lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        lock.bindValue(0, kMigrationLock);
        if (!lock.exec())
            return Fail(QCoreApplication::translate("TArchive", "schéma archivu nelze zamknout"),
                        lock.lastError()),
                   Rollback();
    }
    if (!ExecText(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")))
        return Rollback();
    // The version is read again under the lock, because another writer may have migrated in the
    // meantime.
    if (!readVersion(version))
        return Fail(QCoreApplication::translate("TArchive", "verzi schématu archivu nelze přečíst")),
               Rollback();
    if (version > latest)
        return Fail(QCoreApplication::translate(
                        "TArchive", "verze schématu archivu %1 je novější, než tento program zná (%2)")
                        .arg(version)
                        .arg(latest)),
               Rollback();
    // Example: a stored version of 1 and a latest of 3 run Migration(Engine, 1) and then
    // Migration(Engine, 2). The version written afterwards is 3.
    for (int v = version; v < latest; ++v) {
        for (const QString &statement : ArchiveSchema::Migration(Engine, v)) {
            QSqlQuery q(Db);
            if (!q.exec(statement))
                return Fail(QCoreApplication::translate("TArchive", "převod archivu na verzi %1 selhal")
                                .arg(v + 1),
                            q.lastError()),
                       Rollback();
        }
        qCInfo(lcArchive) << "archive schema migrated to version" << v + 1;
    }
    if (version != latest) {
        QSqlQuery q(Db);
        // schema_version keeps exactly one row, holding the latest version.
        if (!q.exec(QStringLiteral("DELETE FROM schema_version")) || !q.prepare(QStringLiteral(
                "INSERT INTO schema_version (version) VALUES (?)")))
            return Fail(QCoreApplication::translate("TArchive", "verzi schématu nelze zapsat"),
                        q.lastError()),
                   Rollback();
        q.bindValue(0, latest);
        if (!q.exec())
            return Fail(QCoreApplication::translate("TArchive", "verzi schématu nelze zapsat"),
                        q.lastError()),
                   Rollback();
    }
    return Commit();
}

TArchiveMeter ArchiveMeterFromConfig(const TDUR207_config_factory &AConfig)
{
    TArchiveMeter m;
    // The serial as decimal text; it is the key every per-meter table joins on.
    m.Serial = QString::number(AConfig.serial_number);
    m.Product = DUR207ProductName(AConfig).trimmed();
    m.Firmware = QString::number(AConfig.revision_fw);
    return m;
}

TArchive::TArchive()
    : FImpl(std::make_unique<TImpl>())
{
}

TArchive::~TArchive() = default;

QString TArchive::DefaultUrl()
{
    // One path for every program of the family: AppDataLocation would add the
    // organisation (set by the viewer only) and the executable's name (the CLI
    // sets none), so the viewer, the CLI and the collector would each default
    // to a different file.
    return QStringLiteral("sqlite:")
           + QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                 .filePath(QStringLiteral("rovav/archive.sqlite"));
}

// Every failure returns null with the text in *AError. A partly built archive is destroyed, and
// TImpl's destructor removes its connection.
std::unique_ptr<TArchive> TArchive::Open(const QString &AUrl, QString *AError)
{
    auto setError = [AError](const QString &AText) {
        if (AError)
            *AError = AText;
    };
    TConnectionTarget target;
    QString error;
    if (!ParseUrl(AUrl, target, error)) {
        setError(error);
        return nullptr;
    }
    const QString driver = target.Engine == aeSQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        setError(target.Engine == aeSQLite
                     ? QCoreApplication::translate(
                           "TArchive", "ovladač SQLite pro Qt není nainstalován (libqt6sql6-sqlite)")
                     : QCoreApplication::translate(
                           "TArchive", "ovladač PostgreSQL pro Qt není nainstalován (libqt6sql6-psql)"));
        return nullptr;
    }
    std::unique_ptr<TArchive> archive(new TArchive());
    TImpl &d = *archive->FImpl;
    d.Engine = target.Engine;
    // Example: the third archive opened in a process gets the name "rovav-archive-3".
    d.ConnectionName = QStringLiteral("rovav-archive-%1").arg(++GConnectionCounter);
    d.Db = QSqlDatabase::addDatabase(driver, d.ConnectionName);
    if (target.Engine == aeSQLite) {
        const QFileInfo file(target.Path);
        // The folder is created here because SQLite creates the database file but not its folder.
        if (!QDir().mkpath(file.absolutePath())) {
            setError(QCoreApplication::translate("TArchive", "složku archivu %1 nelze vytvořit")
                         .arg(file.absolutePath()));
            return nullptr;
        }
        d.Db.setDatabaseName(target.Path);
        // A ten-second busy timeout lets a second writer wait at BEGIN IMMEDIATE instead of
        // failing at once.
        d.Db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        d.Db.setDatabaseName(target.Database);
        d.Db.setUserName(target.User);
        d.Db.setHostName(target.Host);
        // The port is set only when the URL gives one.
        if (target.Port > 0)
            d.Db.setPort(target.Port);
        d.Db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=rovav"));
    }
    if (!d.Db.open()) {
        setError(QCoreApplication::translate("TArchive", "archiv %1 nelze otevřít: %2")
                     .arg(AUrl, d.Db.lastError().text().trimmed()));
        return nullptr;
    }
    if (!d.ApplyPragmas() || !d.Migrate()) {
        setError(QCoreApplication::translate("TArchive", "archiv %1 nelze otevřít: %2").arg(AUrl, d.Error));
        return nullptr;
    }
    return archive;
}

QString TArchive::LastError() const
{
    return FImpl->Error;
}

uint64_t TArchive::LastStored() const
{
    return FImpl->Stored;
}

bool TArchive::StoreMeter(const TArchiveMeter &AMeter)
{
    TImpl &d = *FImpl;
    if (AMeter.Serial.isEmpty())
        return d.Fail(QCoreApplication::translate("TArchive", "elektroměr musí mít výrobní číslo"));
    if (!d.Begin())
        return false;
    QSqlQuery *q = d.Query(stUpsertMeter);
    if (!q)
        return d.Rollback();
    q->bindValue(0, AMeter.Serial);
    q->bindValue(1, NotNull(AMeter.Product));
    q->bindValue(2, NotNull(AMeter.Firmware));
    q->bindValue(3, NotNull(AMeter.Caption));
    q->bindValue(4, NotNull(AMeter.Link));
    q->bindValue(5, NowUtcText());
    if (!d.Exec(*q, QCoreApplication::translate("TArchive", "elektroměr %1 nelze uložit").arg(AMeter.Serial)))
        return d.Rollback();
    // The upsert reports a row whether it inserted or updated, so 1 means the meter row was
    // written.
    d.Stored = q->numRowsAffected() > 0 ? 1 : 0;
    // Saved across Commit, because a failing Commit resets Stored through Rollback.
    const uint64_t stored = d.Stored;
    if (!d.Commit())
        return false;
    d.Stored = stored;
    return true;
}

namespace {

// The order in which a batch is inserted: by record time, then by identity
// hash (AHashes receives each record's hash, by its index in ARecords).
template <class TRecord>
std::vector<std::pair<qint64, std::size_t>> InsertOrder(const std::vector<TRecord> &ARecords,
                                                        std::vector<qint64> &AHashes)
{
    std::vector<std::pair<qint64, std::size_t>> order;
    order.reserve(ARecords.size());
    AHashes.resize(ARecords.size());
    for (std::size_t i = 0; i < ARecords.size(); ++i) {
        // Hashes are stored by each record's original index, so sorting the order does not mix
        // them up.
        AHashes[i] = RecordHash(&ARecords[i], sizeof(TRecord));
        order.emplace_back(qint64(ARecords[i].header.datetime), i);
    }
    std::sort(order.begin(), order.end(), [&AHashes](const auto &A, const auto &B) {
        // Records with the same time are sorted by hash, so identical records of one batch end up
        // next to each other.
        return A.first != B.first ? A.first < B.first : AHashes[A.second] < AHashes[B.second];
    });
    return order;
}

} // namespace

namespace {

void BindText(sqlite3_stmt *AStatement, int AColumn, const QVariant &AText)
{
    if (AText.isNull()) {
        // A null value binds as SQL NULL, matching what NullText gives on the Qt path.
        sqlite3_bind_null(AStatement, AColumn);
        return;
    }
    const QByteArray utf8 = AText.toString().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_bind_text(AStatement, AColumn, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

// The rows of StoreAggregated on SQLite, inside its transaction: the same
// values, bound straight to the driver's statement.
bool TArchive::TImpl::StoreAggregatedSqlite(qint64 AMeter, const QString &ASerial, uint16_t AFid,
                                            const std::vector<TDUR207_filerec_aggregated> &ARecords,
                                            const std::vector<std::pair<qint64, std::size_t>> &AOrder,
                                            const std::vector<qint64> &AHashes, const QString &ANow,
                                            uint64_t &AStored)
{
    sqlite3_stmt *q = SqliteAggregatedStatement();
    if (!q)
        return false;
    const QByteArray now = ANow.toUtf8();
    for (const auto &[time, index] : AOrder) {
        const TDUR207_filerec_aggregated &r = ARecords[index];
        int c = 1;
        sqlite3_bind_int64(q, c++, AMeter);
        // c starts at 1 because sqlite3 parameters count from 1, while QSqlQuery's count from 0.
        sqlite3_bind_int(q, c++, AFid);
        sqlite3_bind_int64(q, c++, time);
        BindText(q, c++, PackedTimeText(r.header.datetime));
        sqlite3_bind_int64(q, c++, AHashes[index]);
        // SQLITE_STATIC lets SQLite read in place: r and now stay alive past sqlite3_step, and the
        // bindings are cleared before the function returns.
        sqlite3_bind_blob(q, c++, &r, int(sizeof r), SQLITE_STATIC);
        sqlite3_bind_text(q, c++, now.constData(), int(now.size()), SQLITE_STATIC);
        sqlite3_bind_int(q, c++, r.header.status);
        sqlite3_bind_int64(q, c++, qint64(r.system_time_ms));
        sqlite3_bind_int(q, c++, r.status_warnings);
        sqlite3_bind_int(q, c++, r.status_errors);
        for (qint64 v : EnergyValues(r.energy))
            sqlite3_bind_int64(q, c++, v);
        sqlite3_bind_double(q, c++, double(r.max_APP15m));
        sqlite3_bind_double(q, c++, double(r.max_APN15m));
        for (const auto *block : {&r.avg, &r.max, &r.min})
            for (float v : MsrValues(*block))
                sqlite3_bind_double(q, c++, double(v));
        for (qint64 v : {qint64(r.cnt.seconds), qint64(r.cnt.voltage_sag), qint64(r.cnt.phase_loss),
                         qint64(r.cnt.overvoltage), qint64(r.cnt.overloadc), qint64(r.cnt.THDU), qint64(r.cnt.THDI)})
            sqlite3_bind_int64(q, c++, v);
        const int rc = sqlite3_step(q);
        // Read right after the step: 1 for a new row, 0 when ON CONFLICT skipped it.
        const int changed = sqlite3_changes(sqlite3_db_handle(q));
        if (rc != SQLITE_DONE) {
            const QString text = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(q)));
            // Reset and cleared before Fail, so the statement can be reused after the caller's
            // Rollback.
            sqlite3_reset(q);
            sqlite3_clear_bindings(q);
            return Fail(
                QCoreApplication::translate("TArchive", "záznam P%1 elektroměru %2 (%3) nelze uložit: %4")
                    .arg(AFid)
                    .arg(ASerial, RecordTimeText(r.header.datetime), text));
        }
        sqlite3_reset(q);
        AStored += changed > 0 ? 1 : 0;
    }
    sqlite3_clear_bindings(q);
    return true;
}

bool TArchive::StoreAggregated(const QString &ASerial, uint16_t AFid,
                               const std::vector<TDUR207_filerec_aggregated> &ARecords)
{
    TImpl &d = *FImpl;
    // Only profiles 2 to 4 have aggregated records; profile 1 is stored by StoreStream.
    if (AFid < 2 || AFid > 4)
        return d.Fail(
            QCoreApplication::translate("TArchive", "profil P%1 nemá agregované záznamy").arg(AFid));
    // Every writer inserts in (time, identity) order: two PostgreSQL
    // writers of the same records then wait for each other, never deadlock.
    std::vector<qint64> hashes;
    const auto order = InsertOrder(ARecords, hashes);
    // The sort happens before Begin, so the transaction does not include it.
    if (!d.Begin())
        return false;
    const auto meter = d.MeterId(ASerial);
    if (!meter)
        return d.Rollback();
    const QString now = NowUtcText();
    uint64_t stored = 0;
    if (d.Engine == aeSQLite) {
        if (!d.StoreAggregatedSqlite(*meter, ASerial, AFid, ARecords, order, hashes, now, stored))
            return d.Rollback();
        if (!d.Commit())
            return false;
        // Set only after a successful commit; a failed commit leaves Stored at 0.
        d.Stored = stored;
        return true;
    }
    for (std::size_t first = 0; first < order.size();) {
        // Chunks of 100, then 10, then single rows: three statement shapes.
        const std::size_t left = order.size() - first;
        // Example: 235 records make two chunks of 100, three of 10 and five single rows.
        const int rows = left >= 100 ? 100 : left >= 10 ? 10 : 1;
        QSqlQuery *q = d.AggregatedQuery(rows);
        if (!q)
            return d.Rollback();
        int c = 0;
        for (std::size_t k = first; k < first + std::size_t(rows); ++k) {
            const auto &[time, index] = order[k];
            const TDUR207_filerec_aggregated &r = ARecords[index];
            // The bind order must match the column list of InsertAggregatedSql, row after row, for
            // the whole chunk.
            q->bindValue(c++, *meter);
            q->bindValue(c++, int(AFid));
            q->bindValue(c++, time);
            q->bindValue(c++, PackedTimeText(r.header.datetime));
            q->bindValue(c++, hashes[index]);
            q->bindValue(c++, QByteArray(reinterpret_cast<const char *>(&r), sizeof r));
            q->bindValue(c++, now);
            q->bindValue(c++, int(r.header.status));
            q->bindValue(c++, qint64(r.system_time_ms));
            q->bindValue(c++, int(r.status_warnings));
            q->bindValue(c++, int(r.status_errors));
            for (qint64 v : EnergyValues(r.energy))
                q->bindValue(c++, v);
            q->bindValue(c++, double(r.max_APP15m));
            q->bindValue(c++, double(r.max_APN15m));
            for (const auto *block : {&r.avg, &r.max, &r.min})
                for (float v : MsrValues(*block))
                    q->bindValue(c++, double(v));
            for (qint64 v : {qint64(r.cnt.seconds), qint64(r.cnt.voltage_sag), qint64(r.cnt.phase_loss),
                             qint64(r.cnt.overvoltage), qint64(r.cnt.overloadc), qint64(r.cnt.THDU),
                             qint64(r.cnt.THDI)})
                q->bindValue(c++, v);
        }
        if (!q->exec()) { // the message is built only for a failure: it costs more than the rows
            const TDUR207_filerec_aggregated &from = ARecords[order[first].second];
            const TDUR207_filerec_aggregated &to = ARecords[order[first + std::size_t(rows) - 1].second];
            const QString span = rows == 1 ? RecordTimeText(from.header.datetime)
                                           : QCoreApplication::translate("TArchive", "%1 až %2")
                                                 .arg(RecordTimeText(from.header.datetime),
                                                      RecordTimeText(to.header.datetime));
            return d.Fail(
                       QCoreApplication::translate("TArchive", "záznam P%1 elektroměru %2 (%3) nelze uložit")
                           .arg(AFid)
                           .arg(ASerial, span),
                       q->lastError()),
                   d.Rollback();
        }
        // Rows that were new; those already stored were left alone.
        stored += uint64_t(std::max(0, q->numRowsAffected()));
        first += std::size_t(rows);
    }
    if (!d.Commit())
        return false;
    d.Stored = stored;
    return true;
}

bool TArchive::StoreStream(const QString &ASerial, const std::vector<TDUR207_filerec_mstream> &ARecords)
{
    TImpl &d = *FImpl;
    std::vector<qint64> hashes;
    const auto order = InsertOrder(ARecords, hashes);
    if (!d.Begin())
        return false;
    const auto meter = d.MeterId(ASerial);
    QSqlQuery *rec = meter ? d.Query(stInsertStream) : nullptr;
    if (!rec)
        return d.Rollback();
    const QString now = NowUtcText();
    uint64_t stored = 0;
    for (const auto &[time, index] : order) {
        const TDUR207_filerec_mstream &r = ARecords[index];
        // The count is clamped to the item array, so a damaged count cannot index beyond items.
        const int count = std::min<int>(r.count, TDUR207_filerec_mstream::kItemCount);
        const auto failed = [&](const QSqlQuery &AQuery) {
            d.Fail(QCoreApplication::translate("TArchive", "záznam P1 elektroměru %1 (%2) nelze uložit")
                       .arg(ASerial, RecordTimeText(r.header.datetime)),
                   AQuery.lastError());
            return d.Rollback();
        };
        rec->bindValue(0, *meter);
        rec->bindValue(1, time);
        rec->bindValue(2, PackedTimeText(r.header.datetime));
        rec->bindValue(3, hashes[index]);
        rec->bindValue(4, QByteArray(reinterpret_cast<const char *>(&r), sizeof r));
        rec->bindValue(5, now);
        rec->bindValue(6, count);
        if (!rec->exec())
            return failed(*rec);
        // No row from RETURNING means the record was already stored, so its items are not written
        // again.
        if (!rec->next())
            continue; // already stored
        const qint64 recordId = rec->value(0).toLongLong();
        // finish before the same prepared statement runs for the next record.
        rec->finish();
        ++stored;
        // Item times: the record's first tick item stands for the record's
        // time stamp, later tick items advance it by their tick difference.
        const QDateTime base = PackedWallClock(r.header.datetime);
        bool anchored = false;
        uint32_t anchorTick = 0;
        QVariant itemTime = NullText();
        // A record without items still counts as stored.
        if (count == 0)
            continue;
        QSqlQuery *item = d.ItemQuery(count);
        if (!item)
            return d.Rollback();
        for (int s = 0; s < count; ++s) {
            const TDUR207_mstream_item &it = r.items[s];
            const uint32_t raw = DUR207ItemU32(it);
            if (it.id == TDUR207_mstream_item::kIdTicks) {
                // The anchor is the first tick item, or a later one with a smaller value. The
                // difference is unsigned, so the anchor moves to avoid a wrap. Example: ticks 1000
                // and 1250 give base and base + 250 ms.
                if (!anchored || raw < anchorTick) {
                    anchored = true;
                    anchorTick = raw;
                }
                // Items that are not ticks take the time of the last tick item before them; items
                // before any tick item keep a NULL time.
                itemTime = base.isValid() ? QVariant(base.addMSecs(qint64(raw - anchorTick))
                                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
                                          : NullText();
            }
            const int c = 6 * s;
            item->bindValue(c, recordId);
            item->bindValue(c + 1, s);
            item->bindValue(c + 2, int(it.id));
            item->bindValue(c + 3, itemTime);
            // Ids below 36 get a float value; all others get a NULL value, with the raw word kept
            // below.
            item->bindValue(c + 4,
                            it.id < 36 ? QVariant(double(DUR207ItemF32(it))) : QVariant(QMetaType::fromType<double>()));
            item->bindValue(c + 5, qint64(raw));
        }
        if (!item->exec())
            return failed(*item);
    }
    if (!d.Commit())
        return false;
    d.Stored = stored;
    return true;
}

bool TArchive::StoreGap(const TArchiveGap &AGap)
{
    TImpl &d = *FImpl;
    // Unlike StoreAggregated, gaps accept profiles 1 to 4.
    if (AGap.Fid < 1 || AGap.Fid > 4)
        return d.Fail(
            QCoreApplication::translate("TArchive", "mezera musí mít profil 1..4, ne %1").arg(AGap.Fid));
    if (!d.Begin())
        return false;
    const auto meter = d.MeterId(AGap.Serial);
    QSqlQuery *q = meter ? d.Query(stInsertGap) : nullptr;
    if (!q)
        return d.Rollback();
    q->bindValue(0, *meter);
    q->bindValue(1, int(AGap.Fid));
    q->bindValue(2, qint64(AGap.From));
    q->bindValue(3, qint64(AGap.To));
    q->bindValue(4, PackedTimeText(AGap.From));
    q->bindValue(5, PackedTimeText(AGap.To));
    q->bindValue(6, NowUtcText());
    if (!d.Exec(
            *q,
            QCoreApplication::translate("TArchive", "mezeru elektroměru %1 nelze uložit").arg(AGap.Serial)))
        return d.Rollback();
    // 0 when the same gap was already stored.
    const uint64_t stored = q->numRowsAffected() > 0 ? 1 : 0;
    if (!d.Commit())
        return false;
    d.Stored = stored;
    return true;
}

bool TArchive::StoreLive(const QString &ASerial, const TArchiveLive &ALive)
{
    TImpl &d = *FImpl;
    if (!ALive.TakenUtc.isValid())
        return d.Fail(QCoreApplication::translate("TArchive", "okamžitý snímek musí mít čas pořízení"));
    if (!d.Begin())
        return false;
    const auto meter = d.MeterId(ASerial);
    QSqlQuery *q = meter ? d.Query(stInsertLive) : nullptr;
    if (!q)
        return d.Rollback();
    const TDUR207_measurement_values &v = ALive.Values;
    int c = 0;
    q->bindValue(c++, *meter);
    // The millisecond time is part of the conflict key, so two snapshots taken in the same
    // millisecond are stored once.
    q->bindValue(c++, ALive.TakenUtc.toMSecsSinceEpoch());
    q->bindValue(c++, MsText(ALive.TakenUtc));
    q->bindValue(c++, qint64(ALive.MeterTime));
    q->bindValue(c++, PackedTimeText(ALive.MeterTime));
    q->bindValue(c++, QByteArray(reinterpret_cast<const char *>(&v), sizeof v));
    q->bindValue(c++, QByteArray(reinterpret_cast<const char *>(&ALive.Energy), sizeof ALive.Energy));
    q->bindValue(c++, int(v.status_warnings));
    q->bindValue(c++, int(v.status_errors));
    for (int mid = 0; mid < TDUR207_measurement_values::kMidCount; ++mid)
        q->bindValue(c++, double(ReadAt<float>(&v, sizeof(float) * mid)));
    for (qint64 e : EnergyValues(ALive.Energy))
        q->bindValue(c++, e);
    if (!d.Exec(*q, QCoreApplication::translate("TArchive", "okamžitý snímek elektroměru %1 nelze uložit")
                        .arg(ASerial)))
        return d.Rollback();
    const uint64_t stored = q->numRowsAffected() > 0 ? 1 : 0;
    if (!d.Commit())
        return false;
    d.Stored = stored;
    return true;
}

bool TArchive::CloseGaps(const QString &ASerial, uint16_t AFid, uint32_t AFrom, uint32_t ATo)
{
    TImpl &d = *FImpl;
    if (!d.Begin())
        return false;
    QSqlQuery q(d.Db);
    // Removes only gaps lying wholly inside [AFrom, ATo]. An unknown serial matches no meter and
    // deletes nothing.
    q.prepare(QStringLiteral("DELETE FROM gap WHERE meter_id = (SELECT id FROM meter WHERE serial = ?) "
                             "AND fid = ? AND from_packed >= ? AND to_packed <= ?"));
    q.bindValue(0, ASerial);
    q.bindValue(1, int(AFid));
    q.bindValue(2, qint64(AFrom));
    q.bindValue(3, qint64(ATo));
    if (!d.Exec(q,
                QCoreApplication::translate("TArchive", "mezery elektroměru %1 nelze uzavřít").arg(ASerial)))
        return d.Rollback();
    // Stored then reports how many gaps were closed, not how many rows were added.
    const uint64_t closed = uint64_t(std::max(0, q.numRowsAffected()));
    if (!d.Commit())
        return false;
    d.Stored = closed;
    return true;
}

std::optional<uint32_t> TArchive::NewestRecord(const QString &ASerial, uint16_t AFid)
{
    TImpl &d = *FImpl;
    if (AFid < 1 || AFid > 4) {
        d.Fail(QCoreApplication::translate("TArchive", "profil P%1 neexistuje").arg(AFid));
        return std::nullopt;
    }
    QSqlQuery *q = d.Query(AFid == 1 ? stNewestStream : stNewestAggregated);
    if (!q)
        return std::nullopt;
    q->bindValue(0, ASerial);
    if (AFid != 1)
        q->bindValue(1, int(AFid));
    if (!d.Exec(*q, QCoreApplication::translate("TArchive", "nejnovější záznam elektroměru %1 nelze přečíst")
                        .arg(ASerial)))
        return std::nullopt;
    // 0 both when the meter has no records and when the serial is unknown; only a query failure
    // gives nullopt.
    const uint32_t newest = q->next() && !q->value(0).isNull() ? uint32_t(q->value(0).toLongLong()) : 0;
    q->finish();
    return newest;
}

std::optional<TArchiveSpan> TArchive::Span(const QString &ASerial, uint16_t AFid)
{
    TImpl &d = *FImpl;
    if (AFid < 1 || AFid > 4) {
        d.Fail(QCoreApplication::translate("TArchive", "profil P%1 neexistuje").arg(AFid));
        return std::nullopt;
    }
    QSqlQuery *q = d.Query(AFid == 1 ? stSpanStream : stSpanAggregated);
    if (!q)
        return std::nullopt;
    q->bindValue(0, ASerial);
    if (AFid != 1)
        q->bindValue(1, int(AFid));
    if (!d.Exec(*q,
                QCoreApplication::translate("TArchive", "záznamy elektroměru %1 nelze přečíst").arg(ASerial)))
        return std::nullopt;
    TArchiveSpan span;
    // With no records MIN is NULL, and the span keeps its default values.
    if (q->next() && !q->value(1).isNull()) {
        span.Count = uint32_t(q->value(0).toLongLong());
        span.First = uint32_t(q->value(1).toLongLong());
        span.Last = uint32_t(q->value(2).toLongLong());
    }
    q->finish();
    return span;
}

std::optional<std::vector<TArchiveMeterInfo>> TArchive::Meters()
{
    TImpl &d = *FImpl;
    std::vector<TArchiveMeterInfo> out;
    {
        // The query is scoped so its result is released before NewestRecord runs queries of its
        // own.
        QSqlQuery q(d.Db);
        if (!q.exec(QStringLiteral("SELECT serial, product, firmware, caption, link FROM meter ORDER BY serial"))) {
            d.Fail(QCoreApplication::translate("TArchive", "seznam elektroměrů nelze přečíst"),
                   q.lastError());
            return std::nullopt;
        }
        while (q.next()) {
            TArchiveMeterInfo info;
            info.Meter = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString()};
            out.push_back(info);
        }
    }
    for (auto &info : out)
        for (uint16_t fid = 1; fid <= 4; ++fid) {
            // Four queries per meter; a failure in any of them drops the whole list.
            const auto newest = NewestRecord(info.Meter.Serial, fid);
            if (!newest)
                return std::nullopt;
            info.Newest[fid] = *newest;
        }
    return out;
}

std::optional<std::vector<TArchiveGap>> TArchive::Gaps(const QString &ASerial)
{
    TImpl &d = *FImpl;
    QSqlQuery q(d.Db);
    // An empty serial lists the gaps of every meter.
    const QString filter = ASerial.isEmpty() ? QString() : QStringLiteral(" WHERE m.serial = ?");
    q.prepare(QStringLiteral("SELECT m.serial, g.fid, g.from_packed, g.to_packed FROM gap g "
                             "JOIN meter m ON m.id = g.meter_id%1 ORDER BY m.serial, g.fid, g.from_packed, g.id")
                  .arg(filter));
    if (!ASerial.isEmpty())
        q.bindValue(0, ASerial);
    if (!q.exec()) {
        d.Fail(QCoreApplication::translate("TArchive", "seznam mezer nelze přečíst"), q.lastError());
        return std::nullopt;
    }
    std::vector<TArchiveGap> out;
    while (q.next())
        out.push_back({q.value(0).toString(), uint16_t(q.value(1).toInt()), uint32_t(q.value(2).toLongLong()),
                       uint32_t(q.value(3).toLongLong())});
    return out;
}

namespace {

template <class TRecord>
bool ReadImages(QSqlQuery &AQuery, std::vector<TRecord> &AOut, QString &AError)
{
    while (AQuery.next()) {
        const QByteArray raw = AQuery.value(0).toByteArray();
        // A blob of any other size stops the read instead of copying part of a record. Records
        // read before it are left in AOut.
        if (raw.size() != qsizetype(sizeof(TRecord))) {
            AError = QCoreApplication::translate("TArchive", "uložený záznam má %1 bajtů místo %2")
                         .arg(raw.size())
                         .arg(sizeof(TRecord));
            return false;
        }
        TRecord r;
        std::memcpy(&r, raw.constData(), sizeof r);
        AOut.push_back(r);
    }
    return true;
}

} // namespace

std::optional<std::vector<TDUR207_filerec_aggregated>>
TArchive::LoadAggregated(const QString &ASerial, uint16_t AFid, uint32_t AFrom, uint32_t ATo)
{
    TImpl &d = *FImpl;
    QSqlQuery *q = d.Query(stLoadAggregated);
    if (!q)
        return std::nullopt;
    q->bindValue(0, ASerial);
    q->bindValue(1, int(AFid));
    q->bindValue(2, qint64(AFrom));
    q->bindValue(3, qint64(ATo));
    if (!d.Exec(*q, QCoreApplication::translate("TArchive", "záznamy P%1 elektroměru %2 nelze přečíst")
                        .arg(AFid)
                        .arg(ASerial)))
        return std::nullopt;
    std::vector<TDUR207_filerec_aggregated> out;
    QString error;
    const bool ok = ReadImages(*q, out, error);
    q->finish();
    if (!ok) {
        d.Fail(error);
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<TDUR207_filerec_mstream>> TArchive::LoadStream(const QString &ASerial, uint32_t AFrom,
                                                                          uint32_t ATo)
{
    TImpl &d = *FImpl;
    QSqlQuery *q = d.Query(stLoadStream);
    if (!q)
        return std::nullopt;
    q->bindValue(0, ASerial);
    q->bindValue(1, qint64(AFrom));
    q->bindValue(2, qint64(ATo));
    if (!d.Exec(
            *q,
            QCoreApplication::translate("TArchive", "záznamy P1 elektroměru %1 nelze přečíst").arg(ASerial)))
        return std::nullopt;
    std::vector<TDUR207_filerec_mstream> out;
    QString error;
    const bool ok = ReadImages(*q, out, error);
    q->finish();
    if (!ok) {
        d.Fail(error);
        return std::nullopt;
    }
    return out;
}

std::optional<TArchiveLive> TArchive::LatestLive(const QString &ASerial)
{
    TImpl &d = *FImpl;
    // Cleared so that a nullopt with an empty Error means there is no snapshot, not that reading
    // failed.
    d.Error.clear();
    QSqlQuery *q = d.Query(stLatestLive);
    if (!q)
        return std::nullopt;
    q->bindValue(0, ASerial);
    if (!d.Exec(*q, QCoreApplication::translate("TArchive", "okamžitý snímek elektroměru %1 nelze přečíst")
                        .arg(ASerial)))
        return std::nullopt;
    if (!q->next())
        return std::nullopt;
    TArchiveLive live;
    live.TakenUtc = QDateTime::fromMSecsSinceEpoch(q->value(0).toLongLong(), Qt::UTC);
    live.MeterTime = uint32_t(q->value(1).toLongLong());
    const QByteArray values = q->value(2).toByteArray();
    const QByteArray energy = q->value(3).toByteArray();
    q->finish();
    // The blobs must match the current struct sizes exactly, or the snapshot counts as damaged.
    if (values.size() != qsizetype(sizeof live.Values) || energy.size() != qsizetype(sizeof live.Energy)) {
        d.Fail(QCoreApplication::translate("TArchive", "uložený okamžitý snímek elektroměru %1 je poškozen")
                   .arg(ASerial));
        return std::nullopt;
    }
    std::memcpy(&live.Values, values.constData(), sizeof live.Values);
    std::memcpy(&live.Energy, energy.constData(), sizeof live.Energy);
    return live;
}

bool TArchive::StoreReadAttempt(const QString &ASerial, int AIntervalSeconds, const QDateTime &AUtc,
                                const QString &AError)
{
    TImpl &d = *FImpl;
    if (!AUtc.isValid())
        return d.Fail(QCoreApplication::translate("TArchive", "pokus o čtení musí mít čas provedení"));
    if (!d.Begin())
        return false;
    const auto meter = d.MeterId(ASerial);
    QSqlQuery *q = meter ? d.Query(stUpsertReadState) : nullptr;
    if (!q)
        return d.Rollback();
    const qint64 ms = AUtc.toMSecsSinceEpoch();
    q->bindValue(0, *meter);
    q->bindValue(1, AIntervalSeconds);
    // On a failed attempt this binds NULL, so the upsert's COALESCE keeps the last successful
    // time.
    q->bindValue(2, AError.isEmpty() ? QVariant(ms) : QVariant(QMetaType::fromType<qint64>()));
    q->bindValue(3, ms);
    q->bindValue(4, NotNull(AError));
    q->bindValue(5, MsText(AUtc));
    if (!d.Exec(
            *q,
            QCoreApplication::translate("TArchive", "stav čtení elektroměru %1 nelze uložit").arg(ASerial)))
        return d.Rollback();
    if (!d.Commit())
        return false;
    d.Stored = 1;
    return true;
}

std::optional<TArchiveReadState> TArchive::ReadState(const QString &ASerial)
{
    TImpl &d = *FImpl;
    d.Error.clear();
    QSqlQuery *q = d.Query(stReadState);
    if (!q)
        return std::nullopt;
    q->bindValue(0, ASerial);
    if (!d.Exec(
            *q,
            QCoreApplication::translate("TArchive", "stav čtení elektroměru %1 nelze přečíst").arg(ASerial)))
        return std::nullopt;
    if (!q->next())
        return std::nullopt;
    TArchiveReadState s;
    s.IntervalSeconds = q->value(0).toInt();
    // A NULL last success is read as 0, meaning the meter has never been read successfully.
    s.LastOkUtcMs = q->value(1).isNull() ? 0 : q->value(1).toLongLong();
    s.LastTryUtcMs = q->value(2).toLongLong();
    s.LastError = q->value(3).toString();
    q->finish();
    return s;
}

TArchiveOverviewRow::TArchiveOverviewRow()
{
    // NaN marks a value that is not known; rows of meters without a snapshot keep it.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::fill(std::begin(U), std::end(U), nan);
    std::fill(std::begin(I), std::end(I), nan);
    P = PF = Freq = EnergyImport = nan;
}

std::optional<std::vector<TArchiveOverviewRow>> TArchive::Overview(bool ASparklines)
{
    TImpl &d = *FImpl;
    d.Error.clear();
    QSqlQuery *q = d.Query(stOverview);
    if (!q || !d.Exec(*q, QCoreApplication::translate("TArchive", "přehled elektroměrů nelze přečíst")))
        return std::nullopt;
    // A NULL column becomes NaN.
    auto real = [&](int AColumn) {
        const QVariant v = q->value(AColumn);
        return v.isNull() ? std::numeric_limits<double>::quiet_NaN() : v.toDouble();
    };
    std::vector<TArchiveOverviewRow> out;
    std::vector<qint64> ids;
    while (q->next()) {
        TArchiveOverviewRow r;
        // The meter ids run parallel to out, so the sparkline queries can use the key without
        // another lookup.
        ids.push_back(q->value(0).toLongLong());
        r.Meter = {q->value(1).toString(), q->value(2).toString(), q->value(3).toString(), q->value(4).toString(),
                   q->value(5).toString()};
        r.HaveRead = !q->value(6).isNull();
        if (r.HaveRead) {
            r.Read.IntervalSeconds = q->value(6).toInt();
            r.Read.LastOkUtcMs = q->value(7).isNull() ? 0 : q->value(7).toLongLong();
            r.Read.LastTryUtcMs = q->value(8).toLongLong();
            r.Read.LastError = q->value(9).toString();
        }
        if (!q->value(10).isNull()) {
            r.LiveUtcMs = q->value(10).toLongLong();
            for (int k = 0; k < 3; ++k) {
                r.U[k] = real(11 + k);
                r.I[k] = real(14 + k);
            }
            r.P = real(17);
            r.PF = real(18);
            r.Freq = real(19);
            // Whole kWh plus Wh divided by 1000: 12345 kWh and 678 Wh give 12345.678.
            r.EnergyImport = double(q->value(20).toLongLong()) + double(q->value(21).toLongLong()) / 1000.0;
        }
        r.NewestP2 = q->value(22).isNull() ? 0 : uint32_t(q->value(22).toLongLong());
        r.OpenGaps = q->value(23).toInt();
        out.push_back(std::move(r));
    }
    q->finish();
    if (!ASparklines)
        return out;
    QSqlQuery *p = d.Query(stP2Power);
    if (!p)
        return std::nullopt;
    for (std::size_t k = 0; k < out.size(); ++k) {
        TArchiveOverviewRow &r = out[k];
        // Skips meters without P2 records or with a packed time that is not valid.
        if (r.NewestP2 == 0 || !IsValidPackedDateTime(r.NewestP2))
            continue;
        // Covers the day before the newest P2 record: newest 2024-03-05 12:00 takes records after
        // 2024-03-04 12:00, up to and including it.
        const QDateTime from = PackedWallClock(r.NewestP2).addDays(-1);
        p->bindValue(0, ids[k]);
        const uint32_t fromPacked =
            from.date().year() < 2020 ? 0
                                      : PackDateTimeParts(from.date().year(), from.date().month(), from.date().day(),
                                                          from.time().hour(), from.time().minute(), from.time().second());
        p->bindValue(1, qint64(fromPacked));
        p->bindValue(2, qint64(r.NewestP2));
        // Unlike the other messages, this one is not translated.
        if (!d.Exec(*p, QStringLiteral("cannot read P2 records of meter %1").arg(r.Meter.Serial)))
            return std::nullopt;
        while (p->next())
            r.P2Power.emplace_back(uint32_t(p->value(0).toLongLong()),
                                   p->value(1).isNull() ? std::numeric_limits<float>::quiet_NaN()
                                                        : p->value(1).toFloat());
        p->finish();
    }
    return out;
}
