// Ingest rate of the archive layer: P2 records stored with
// TArchive::StoreAggregated (one transaction per batch) against a plain
// loop that inserts the same rows with the same Qt SQL driver and the same
// statement, one transaction per batch, in the same run. Both engines:
// SQLite in a temporary folder and a private PostgreSQL server started by
// this program (tests/common/PgServer.h). Every sample writes into a fresh
// database. Two rates per sample: by the wall clock, and by the CPU time of
// the storing thread (the layer's own cost is all on the client side; on a
// loaded machine the CPU time is the steadier figure).
//
//   bench_archive_ingest [-n RECORDS] [-r SAMPLES] [--batch B] [--engine sqlite|postgresql|both]

#include "BenchCommon.h"
#include "common/PgServer.h"

#include "archive/Archive.h"
#include "archive/ArchiveSchema.h"
#include "meter/DUR207DateTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Serial of the single meter that each fresh database receives, both through the archive layer and
// before the plain loop.
const QString kSerial = QStringLiteral("2070001");

// Builds ACount records whose raw bytes follow a pattern of record number and byte offset,
// wrapping modulo 256. It then overwrites the header, the measurement blocks and the 15-minute
// maxima, so both paths store the same images.
std::vector<TDUR207_filerec_aggregated> MakeRecords(int ACount)
{
    std::vector<TDUR207_filerec_aggregated> out(static_cast<std::size_t>(ACount));
    for (int n = 0; n < ACount; ++n) {
        auto &r = out[size_t(n)];
        auto *bytes = reinterpret_cast<uint8_t *>(&r);
        for (std::size_t i = 0; i < sizeof r; ++i)
            bytes[i] = uint8_t(n * 13 + i * 7);
        r.header.status = 0;
        // This is quarter n % 96 of day n / 96, using 28-day months so every date exists. For
        // example, n = 2700 gives day 28 and quarter 12, which is 2024-02-01 03:00. The year steps
        // every 336 days (12 x 28).
        const int quarter = n % 96, day = n / 96;
        r.header.datetime =
            PackDateTimeParts(2024 + day / 336, 1 + (day / 28) % 12, 1 + day % 28, quarter / 4, 15 * (quarter % 4), 0);
        for (auto *block : {&r.avg, &r.max, &r.min})
            *block = {1.5f, 0.5f, 2.5f, 230.0f, 4.0f, 2.0f, 8.0f, 25.0f};
        r.max_APP15m = 3;
        r.max_APN15m = 0;
    }
    return out;
}

// Formats a packed time by its bit fields. The top bits hold the year since 2020, followed by 4
// bits of month, 5 of day, 5 of hour, 6 of minute and 6 of second. A year field of 4 prints as
// 2024.
QString TimeText(uint32_t AValue)
{
    return QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", (AValue >> 26) + 2020u, (AValue >> 22) & 0xFu,
                             (AValue >> 17) & 0x1Fu, (AValue >> 12) & 0x1Fu, (AValue >> 6) & 0x3Fu, AValue & 0x3Fu);
}

// The rows exactly as the archive binds them, made before the clock runs.
std::vector<QVariantList> MakeRows(const std::vector<TDUR207_filerec_aggregated> &ARecords)
{
    std::vector<QVariantList> rows;
    rows.reserve(ARecords.size());
    // A single stored_utc text is shared by every row and taken once, so date formatting stays out
    // of the timed loop.
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // rec_hash counts up from 1, so no two rows share the conflict key and DO NOTHING drops none
    // of them in a fresh database.
    qint64 hash = 1;
    for (const auto &r : ARecords) {
        QVariantList v;
        // Values follow the column order of PlainInsertSql, because PlainSample binds them by
        // position. meter_id is the constant 1, and fid is 2, the profile number that
        // ArchiveSample passes.
        v << qint64(1) << 2 << qint64(r.header.datetime) << TimeText(r.header.datetime) << hash++
          << QByteArray(reinterpret_cast<const char *>(&r), sizeof r) << now << int(r.header.status)
          << qint64(r.system_time_ms) << int(r.status_warnings) << int(r.status_errors);
        // There are six energy entries of 6 bytes each: a 4-byte whole part, then a 2-byte rest.
        // memcpy reads them without relying on their alignment inside the record.
        for (int k = 0; k < 6; ++k) {
            uint32_t whole;
            uint16_t rest;
            std::memcpy(&whole, reinterpret_cast<const uint8_t *>(&r.energy) + 6 * k, 4);
            std::memcpy(&rest, reinterpret_cast<const uint8_t *>(&r.energy) + 6 * k + 4, 2);
            v << qint64(whole) << qint64(rest);
        }
        v << double(r.max_APP15m) << double(r.max_APN15m);
        for (const auto *b : {&r.avg, &r.max, &r.min})
            v << double(b->PmeanT) << double(b->QmeanT) << double(b->SAmeanT) << double(b->Urms) << double(b->Irms)
              << double(b->THDU) << double(b->THDI) << double(b->Temp);
        v << qint64(r.cnt.seconds) << qint64(r.cnt.voltage_sag) << qint64(r.cnt.phase_loss)
          << qint64(r.cnt.overvoltage) << qint64(r.cnt.overloadc) << qint64(r.cnt.THDU) << qint64(r.cnt.THDI);
        rows.push_back(v);
    }
    return rows;
}

QString PlainInsertSql()
{
    using namespace ArchiveSchema;
    // The column order must match the value order in MakeRows. The energy, measurement and counter
    // names come from ArchiveSchema.
    QStringList cols{"meter_id",        "fid",           "rec_time_packed", "rec_time", "rec_hash", "raw",
                     "stored_utc",      "status",        "system_time_ms",  "status_warnings",
                     "status_errors"};
    cols << EnergyColumns() << QStringLiteral("max_app15m") << QStringLiteral("max_apn15m");
    // Each measurement column appears three times, once per block prefix, in the same avg, max,
    // min order as the values.
    for (const char *p : {"avg_", "max_", "min_"})
        for (const QString &c : AggMsrColumns())
            cols << QString::fromLatin1(p) + c;
    for (const QString &c : AggCntColumns())
        cols << QStringLiteral("cnt_") + c;
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO profile_record (%1) VALUES (%2) "
                          "ON CONFLICT (meter_id, fid, rec_time_packed, rec_hash) DO NOTHING")
        .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

struct TRate
{
    double Wall = 0; // records per second
    double Cpu = 0;  // records per second of the thread's CPU time
};

// Wall clock and thread CPU clock together.
class TClocks
{
public:
    // Both clocks start at construction, so a TClocks is made right before the timed loop and
    // nothing earlier is counted.
    TClocks()
    {
        FWall.start();
        FCpu0 = Cpu();
    }
    TRate Rate(std::size_t ARecords) const
    {
        // For example, 20000 records in 0.5 s of wall time give 40000 records/s. The CPU rate
        // counts only the calling thread, so work in other threads or in the PostgreSQL server
        // process is left out.
        return {double(ARecords) * 1e9 / double(FWall.nsecsElapsed()), double(ARecords) / (Cpu() - FCpu0)};
    }

private:
    static double Cpu()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    QElapsedTimer FWall;
    double FCpu0 = 0;
};

// Describes where one sample writes. Url is what TArchive::Open takes; Driver, SQLitePath and the
// PostgreSQL fields let the plain loop open the same database directly. A null Pg means SQLite.
struct TTarget
{
    QString Url;
    QString Driver;
    QString SQLitePath;
    TPgServer *Pg = nullptr;
    QString PgDatabase;
};

// Records per second of the archive layer; schema creation and the meter row not timed.
TRate ArchiveSample(const TTarget &ATarget, const std::vector<TDUR207_filerec_aggregated> &ARecords, int ABatch)
{
    QString error;
    auto archive = TArchive::Open(ATarget.Url, &error);
    if (!archive || !archive->StoreMeter({kSerial, {}, {}, {}, {}}))
        qFatal("archive: %s", qPrintable(error));
    const TClocks clocks;
    // The records go in slices of ABatch, with the last slice shorter: 2500 records with batch
    // 1000 go as 1000, 1000 and 500. ABatch must be positive because it is the step. Copying each
    // slice into a vector is part of the timed work.
    for (std::size_t i = 0; i < ARecords.size(); i += size_t(ABatch)) {
        const std::vector<TDUR207_filerec_aggregated> batch(
            ARecords.begin() + qsizetype(i), ARecords.begin() + qsizetype(std::min(ARecords.size(), i + size_t(ABatch))));
        if (!archive->StoreAggregated(kSerial, 2, batch))
            qFatal("archive store: %s", qPrintable(archive->LastError()));
    }
    return clocks.Rate(ARecords.size());
}

TRate PlainSample(const TTarget &ATarget, const std::vector<QVariantList> &ARows, int ABatch)
{
    {
        // The archive is opened in its own scope only to create the tables and the meter row. It
        // is closed again before the plain connection opens.
        QString error;
        auto archive = TArchive::Open(ATarget.Url, &error); // the same schema
        if (!archive || !archive->StoreMeter({kSerial, {}, {}, {}, {}}))
            qFatal("archive: %s", qPrintable(error));
    }
    TRate rate;
    {
        // The connection is named and lives inside a scope, because the QSqlDatabase and its
        // queries must be gone before removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(ATarget.Driver, QStringLiteral("plain"));
        if (ATarget.Pg) {
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(ATarget.Pg->Port());
            db.setUserName(QString::fromLatin1(TPgServer::kUser));
            db.setDatabaseName(ATarget.PgDatabase);
        } else {
            db.setDatabaseName(ATarget.SQLitePath);
        }
        if (!db.open())
            qFatal("plain open: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // On SQLite only, this sets WAL journaling, NORMAL syncing and foreign key checks on this
        // connection before timing starts.
        if (!ATarget.Pg) {
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        }
        // BEGIN and COMMIT run on their own query objects, so q keeps its prepared insert across
        // all batches.
        QSqlQuery begin(db), commit(db);
        if (!q.prepare(PlainInsertSql()))
            qFatal("plain prepare: %s", qPrintable(q.lastError().text()));
        const TClocks clocks;
        for (std::size_t i = 0; i < ARows.size(); i += size_t(ABatch)) {
            // BEGIN IMMEDIATE takes SQLite's write lock at the start of the transaction, while
            // PostgreSQL gets a plain BEGIN.
            begin.exec(ATarget.Pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
            for (std::size_t k = i; k < std::min(ARows.size(), i + size_t(ABatch)); ++k) {
                const QVariantList &row = ARows[k];
                for (int c = 0; c < row.size(); ++c)
                    q.bindValue(c, row[c]);
                if (!q.exec())
                    qFatal("plain insert: %s", qPrintable(q.lastError().text()));
            }
            commit.exec(QStringLiteral("COMMIT"));
        }
        rate = clocks.Rate(ARows.size());
    }
    // Removes the named connection so that the next sample can add "plain" again.
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return rate;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The defaults are 20000 records, 5 samples, batches of 1000 and both engines. A non-numeric
    // value reads as 0.
    const int records = bench::IntOption(args, QStringLiteral("-n"), 20000);
    const int samples = bench::IntOption(args, QStringLiteral("-r"), 5);
    const int batch = bench::IntOption(args, QStringLiteral("--batch"), 1000);
    const QString engines = bench::TextOption(args, QStringLiteral("--engine"), QStringLiteral("both"));
    QTextStream out(stdout);

    // Records and rows are built once and reused by every sample, outside any timing.
    const auto recs = MakeRecords(records);
    const auto rows = MakeRows(recs);
    QTemporaryDir dir;
    // The server object exists for the whole run, but it is started only when PostgreSQL is
    // selected.
    TPgServer pg;
    // The counter is shared by both engines, so every database name b1, b2 and so on is unique
    // within the run.
    int counter = 0;
    for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
        if (engines != QLatin1String("both") && engines != engine)
            continue;
        const bool isPg = engine == QLatin1String("postgresql");
        if (isPg) {
            const QString error = pg.Start();
            if (!error.isEmpty()) {
                out << "postgresql: " << error << Qt::endl;
                return 1;
            }
        }
        // Each call makes a new PostgreSQL database or a new SQLite file in the temporary folder,
        // so no sample sees another sample's rows.
        auto fresh = [&]() {
            TTarget t;
            const QString name = QStringLiteral("b%1").arg(++counter);
            if (isPg) {
                if (const QString error = pg.CreateDatabase(name); !error.isEmpty())
                    qFatal("%s", qPrintable(error));
                t.Url = pg.Url(name);
                t.Driver = QStringLiteral("QPSQL");
                t.Pg = &pg;
                t.PgDatabase = name;
            } else {
                t.SQLitePath = dir.filePath(name + QStringLiteral(".sqlite"));
                t.Url = QStringLiteral("sqlite:") + t.SQLitePath;
                t.Driver = QStringLiteral("QSQLITE");
            }
            return t;
        };
        std::vector<double> layer, plain, ratio, layerCpu, plainCpu, ratioCpu;
        for (int s = 0; s < samples; ++s) {
            // Alternating, so that drift of the machine hits both alike.
            const TRate p = PlainSample(fresh(), rows, batch);
            const TRate a = ArchiveSample(fresh(), recs, batch);
            // Ratios are taken within each sample, so both rates in a ratio come from the same
            // stretch of the run.
            plain.push_back(p.Wall);
            layer.push_back(a.Wall);
            ratio.push_back(a.Wall / p.Wall);
            plainCpu.push_back(p.Cpu);
            layerCpu.push_back(a.Cpu);
            ratioCpu.push_back(a.Cpu / p.Cpu);
        }
        const bench::TStats l = bench::Summarize(layer), p = bench::Summarize(plain), r = bench::Summarize(ratio);
        const bench::TStats lc = bench::Summarize(layerCpu), pc = bench::Summarize(plainCpu),
                            rc = bench::Summarize(ratioCpu);
        // Overhead is 1 minus the median ratio: a median of 0.900 prints 10.0 %, and a layer
        // faster than the plain loop gives a negative figure.
        out << engine << ": " << records << " P2 records, batches of " << batch << ", " << samples << " samples\n"
            << "  wall clock:  archive layer " << bench::Triple(l, 0) << " records/s (min / median / max)\n"
            << "               plain loop    " << bench::Triple(p, 0) << " records/s\n"
            << "               ratio layer/plain " << bench::Triple(r, 3) << "  (overhead at the median "
            << QString::number((1 - r.Median) * 100, 'f', 1) << " %)\n"
            << "  thread CPU:  archive layer " << bench::Triple(lc, 0) << " records per CPU second\n"
            << "               plain loop    " << bench::Triple(pc, 0) << " records per CPU second\n"
            << "               ratio layer/plain " << bench::Triple(rc, 3) << "  (overhead at the median "
            << QString::number((1 - rc.Median) * 100, 'f', 1) << " %)" << Qt::endl;
    }
    return 0;
}
