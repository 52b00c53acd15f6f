// Opening a year of P2 for one meter in archive mode: TArchiveMeterSource
// as the viewer uses it (archive opened, the four profiles' spans and the
// gap rows read, then the year's records loaded and decoded) against a bare
// query that reads the same record images with the same driver in the same
// run. The SQLite archive holds the meter's 35 040 quarter hours of 2024
// among OTHERS other meters with as many each. Prints the query plans of
// the two archive queries the open uses.
//
//   bench_archive_open [-m OTHERS] [-r SAMPLES]

#include "BenchCommon.h"

#include "archive/Archive.h"
#include "archive/ArchiveMeterSource.h"
#include "meter/DUR207DateTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kYear = 35040; // quarter hours of 2024 (366 days: 35 136; one year back from the newest)

// Builds a year of quarter-hour records starting 1 January 2024, and ASeed shifts the byte pattern
// so each meter's images differ. Record n is n / 96 days after midnight, so n = 97 falls on 2
// January at 00:15.
std::vector<TDUR207_filerec_aggregated> Year(int ASeed)
{
    std::vector<TDUR207_filerec_aggregated> out(kYear);
    TDateTime t = 0;
    TryEncodeDate(2024, 1, 1, t);
    for (int n = 0; n < kYear; ++n) {
        auto &r = out[size_t(n)];
        auto *bytes = reinterpret_cast<uint8_t *>(&r);
        for (size_t i = 0; i < sizeof r; ++i)
            bytes[i] = uint8_t(n * 13 + i * 7 + ASeed);
        r.header.status = 0;
        r.header.datetime = PackDateTime(t + n / 96.0 + 1e-7);
        for (auto *block : {&r.avg, &r.max, &r.min})
            *block = {1.5f, 0.5f, 2.5f, 230.0f, 4.0f, 2.0f, 8.0f, 25.0f};
    }
    return out;
}

// Prints a statement and SQLite's plan for it. Column 3 of EXPLAIN QUERY PLAN output holds the
// detail text of each step.
void Plan(const QString &AConnection, const QString &ASql, QTextStream &AOut)
{
    QSqlQuery q(QSqlDatabase::database(AConnection));
    q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + ASql);
    AOut << ASql << "\n";
    while (q.next())
        AOut << "    " << q.value(3).toString() << "\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int others = 20, samples = 7;
    const QStringList args = app.arguments();
    // Options are read in pairs starting at the first argument. An unknown pair is skipped, and a
    // lone last argument is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("-m"))
            others = args[i + 1].toInt();
        else if (args[i] == QLatin1String("-r"))
            samples = args[i + 1].toInt();
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("archive.sqlite"));
    QString error;
    {
        // The archive is filled in its own scope, so it is closed before any sample opens it.
        auto archive = TArchive::Open(url, &error);
        if (!archive) {
            out << error << "\n";
            return 1;
        }
        QElapsedTimer fill;
        fill.start();
        // The others before and after the measured meter, so its rows are not one block.
        for (int m = 0; m <= others; ++m) {
            // The measured meter, serial 2070001, sits at m = others / 2, and the rest get 2070100
            // + m. With others = 20, m = 10 is the measured one.
            const QString serial = QString::number(2070000 + (m == others / 2 ? 1 : 100 + m));
            archive->StoreMeter({serial, QStringLiteral("DUR207"), QStringLiteral("1"), serial, {}});
            const auto year = Year(m);
            // Records are stored in chunks of 5000, so a year of 35040 goes as seven full chunks
            // and one chunk of 40.
            for (size_t from = 0; from < year.size(); from += 5000)
                if (!archive->StoreAggregated(
                        serial, 2,
                        {year.begin() + long(from), year.begin() + long(std::min(from + 5000, year.size()))})) {
                    out << archive->LastError() << "\n";
                    return 1;
                }
        }
        out << "filled " << (others + 1) * kYear << " P2 rows of " << others + 1 << " meters in "
            << fill.elapsed() / 1000.0 << " s\n";
    }

    TDateTime from = 0, to = 0;
    TryEncodeDate(2024, 1, 1, from);
    TryEncodeDate(2024, 12, 31, to);
    // Moves to just before the end of 31 December, so the range closes after the last stored
    // record.
    to += 1 - 1e-6;
    std::vector<double> ours, bare;
    size_t rows = 0, bareRows = 0;
    for (int s = 0; s < samples; ++s) {
        QElapsedTimer t;
        t.start();
        {
            // Timing covers opening the archive, Refresh, Load and the source's destruction at the
            // end of this scope.
            TArchiveMeterSource source(TArchive::Open(url, &error), {QStringLiteral("2070001"), {}, {}, {}, {}});
            std::vector<TDUR207_filerec_aggregated> agg;
            std::vector<TDUR207_filerec_mstream> stream;
            if (!source.Refresh(&error) || !source.Load(2, from, to, agg, stream, &error)) {
                out << error << "\n";
                return 1;
            }
            rows = agg.size();
        }
        ours.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        {
            // The bare side's time also includes adding and opening its own connection. url.mid(7)
            // drops the 7-character "sqlite:" prefix.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
            db.setDatabaseName(url.mid(7));
            db.open();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT r.raw FROM profile_record r WHERE r.meter_id = "
                                     "(SELECT id FROM meter WHERE serial = ?) AND r.fid = 2 "
                                     "AND r.rec_time_packed BETWEEN ? AND ?"));
            q.addBindValue(QStringLiteral("2070001"));
            q.addBindValue(qlonglong(PackDateTime(from)));
            q.addBindValue(qlonglong(PackDateTime(to)));
            q.exec();
            std::vector<QByteArray> images;
            while (q.next())
                images.push_back(q.value(0).toByteArray());
            bareRows = images.size();
        }
        // This sits after the scope, so db and q are gone before the connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    const auto a = bench::Summarize(ours), b = bench::Summarize(bare);
    out << "open a year of P2 (" << rows << " records): " << bench::Triple(a, 1) << " ms (min / median / max)\n";
    out << "bare query of the same images (" << bareRows << " rows): " << bench::Triple(b, 1) << " ms\n";
    // A ratio above 1.00 means the archive open is slower than the bare query at the median.
    out << "ratio (medians): " << QString::number(a.Median / b.Median, 'f', 2) << "\n\nquery plans:\n";

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan"));
    db.setDatabaseName(url.mid(7));
    db.open();
    // The range 0 to 4294967295 spans every 32-bit packed time, so this plan is for a query
    // bounded only by serial and profile.
    Plan(QStringLiteral("plan"),
         QStringLiteral("SELECT r.raw FROM profile_record r JOIN meter m ON m.id = r.meter_id "
                        "WHERE m.serial = '2070001' AND r.fid = 2 AND r.rec_time_packed BETWEEN 0 AND 4294967295 "
                        "ORDER BY r.rec_time_packed, r.id"),
         out);
    Plan(QStringLiteral("plan"),
         QStringLiteral("SELECT COUNT(*), MIN(r.rec_time_packed), MAX(r.rec_time_packed) "
                        "FROM profile_record r JOIN meter m ON m.id = r.meter_id "
                        "WHERE m.serial = '2070001' AND r.fid = 2"),
         out);
    return 0;
}
