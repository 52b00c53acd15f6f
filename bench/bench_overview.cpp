// The fleet overview page with a large archive: 1,000 meters and 10^7 P2
// records (10^4 per meter) in a SQLite archive generated in a temporary
// folder under /tmp (deleted at the end). Per refresh it measures
//   - the UI thread's share: handing the read rows to the page's model
//     (sorted, filtered proxy) and painting the visible rows with their
//     sparklines (a synchronous repaint of the table),
//   - the reader's share, run on the refresher's worker thread: the
//     overview query and the 24 h P2 series of every meter,
// and reports their medians; the reference is the same refresh with the
// read done on the UI thread, which is what a page without the worker
// would block for.
//
//   bench_overview [-m METERS] [-n RECORDS] [-r REFRESHES] [--keep]

#include "archive/Archive.h"
#include "archive/FormFleetOverview.h"
#include "meter/DUR207DateTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? 0 : AValues[AValues.size() / 2];
}

bool Exec(QSqlDatabase &ADb, const QString &ASql)
{
    QSqlQuery q(ADb);
    if (q.exec(ASql))
        return true;
    std::fprintf(stderr, "bench_overview: %s\n  %s\n", qPrintable(q.lastError().text()), qPrintable(ASql.left(300)));
    return false;
}

bool Insert(QSqlDatabase &ADb, const QString &ASql, qint64 APerMeter)
{
    QSqlQuery q(ADb);
    if (q.prepare(ASql)) {
        q.bindValue(0, APerMeter);
        if (q.exec())
            return true;
    }
    std::fprintf(stderr, "bench_overview: %s\n", qPrintable(q.lastError().text()));
    return false;
}

// The archive: meters through TArchive (schema, ids), then the P2 records
// generated inside SQLite by a recursive CTE in one transaction (meter by
// meter in time order, so the unique index grows at its end), one live
// snapshot, one read state per meter and a gap for every tenth.
bool Generate(const QString &AUrl, const QString &APath, int AMeters, qint64 ARecords)
{
    {
        QString error;
        auto archive = TArchive::Open(AUrl, &error);
        if (!archive) {
            std::fprintf(stderr, "bench_overview: %s\n", qPrintable(error));
            return false;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int m = 0; m < AMeters; ++m) {
            const QString serial = QString::number(2070001 + m);
            TArchiveLive live;
            live.TakenUtc = now;
            live.MeterTime = PackDateTimeParts(2026, 1, 1, 0, 0, 0);
            live.Values.UrmsA = live.Values.UrmsB = live.Values.UrmsC = 230.0f + float(m % 7);
            live.Values.IrmsA = live.Values.IrmsB = live.Values.IrmsC = 4.0f + float(m % 5);
            live.Values.PmeanT = 2.5f + float(m % 11);
            live.Values.PFmeanT = 0.95f;
            live.Values.Freq = 50.0f;
            live.Energy.AP_energy_kWh = uint32_t(1000 + m);
            if (!archive->StoreMeter({serial, QStringLiteral("DUR207"), QStringLiteral("105"),
                                      QStringLiteral("Rozvaděč %1").arg(m + 1), QStringLiteral("TCP, 10.0.0.1, 502, 1")})
                || !archive->StoreLive(serial, live)
                || !archive->StoreReadAttempt(serial, 60, now, m % 50 == 0 ? QStringLiteral("Timeout") : QString())
                || (m % 10 == 0 && !archive->StoreGap({serial, 2, PackDateTimeParts(2025, 1, 1, 0, 0, 0),
                                                       PackDateTimeParts(2025, 1, 2, 0, 0, 0)}))) {
                std::fprintf(stderr, "bench_overview: %s\n", qPrintable(archive->LastError()));
                return false;
            }
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generate"));
    db.setDatabaseName(APath);
    if (!db.open())
        return false;
    const qint64 perMeter = ARecords / AMeters;
    // CROSS JOIN keeps the meters outermost: rows arrive in index order.
    // Quarter-hour k of a meter as a packed date-time from 2024-01-01 on
    // (a 28-day month keeps the arithmetic in SQL simple).
    const QString packed = QStringLiteral(
        "((4 + (k / 96) / 336) << 26) | ((1 + ((k / 96) / 28) % 12) << 22) | ((1 + (k / 96) % 28) << 17) "
        "| (((k % 96) / 4) << 12) | ((15 * (k % 4)) << 6)");
    const bool ok =
        Exec(db, QStringLiteral("PRAGMA journal_mode=WAL")) && Exec(db, QStringLiteral("PRAGMA synchronous=OFF"))
        && Exec(db, QStringLiteral("PRAGMA cache_size=-200000")) && Exec(db, QStringLiteral("BEGIN"))
        && Insert(db, QStringLiteral(
                          "WITH RECURSIVE q(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM q WHERE k + 1 < ?) "
                          "INSERT INTO profile_record (meter_id, fid, rec_time_packed, rec_time, rec_hash, raw, "
                          "stored_utc, status, system_time_ms, status_warnings, status_errors, "
                          "ap_energy_kwh, ap_energy_wh, ap_rp_energy_kvarh, ap_rp_energy_varh, ap_rn_energy_kvarh, "
                          "ap_rn_energy_varh, an_energy_kwh, an_energy_wh, an_rp_energy_kvarh, an_rp_energy_varh, "
                          "an_rn_energy_kvarh, an_rn_energy_varh, avg_pmeant, avg_urms, cnt_seconds, "
                          "cnt_voltage_sag, cnt_phase_loss, cnt_overvoltage, cnt_overloadc, cnt_thdu, cnt_thdi) "
                          "SELECT m.id, 2, ")
                          + packed
                          + QStringLiteral(
                              ", printf('%04d-%02d-%02d %02d:%02d:00', 2024 + (k / 96) / 336, "
                              "1 + ((k / 96) / 28) % 12, 1 + (k / 96) % 28, (k % 96) / 4, 15 * (k % 4)), "
                              "m.id * 100000 + k, zeroblob(170), "
                              "'2026-01-01 00:00:00', 0, k * 900000, 0, 0, k, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                              "2.0 + (k % 96) / 24.0, 230.0, 900, 0, 0, 0, 0, 0, 0 "
                              "FROM meter m CROSS JOIN q"),
                  perMeter)
        && Exec(db, QStringLiteral("COMMIT"));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("generate"));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int meters = 1000, refreshes = 21;
    qint64 records = 10'000'000;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "-m" && i + 1 < argc)
            meters = std::max(1, atoi(argv[++i]));
        else if (a == "-n" && i + 1 < argc)
            records = std::max<qint64>(meters, atoll(argv[++i]));
        else if (a == "-r" && i + 1 < argc)
            refreshes = std::max(1, atoi(argv[++i]));
        else if (a == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: bench_overview [-m METERS] [-n RECORDS] [-r REFRESHES] [--keep]\n");
            return 2;
        }
    }

    QTemporaryDir dir(QStringLiteral("/tmp/rovav-bench-overview-XXXXXX"));
    dir.setAutoRemove(!keep);
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    const QString url = QStringLiteral("sqlite:") + path;
    QElapsedTimer t;
    t.start();
    if (!Generate(url, path, meters, records))
        return 1;
    std::printf("generated %d meters, %lld P2 records in %.1f s (%s)\n", meters, (long long)(records / meters * meters),
                double(t.elapsed()) / 1000, qPrintable(path));

    TFleetOverviewPage page;
    page.resize(1600, 900);
    if (qEnvironmentVariableIsSet("BENCH_NO_SPARK"))
        page.View()->setColumnHidden(TFleetOverviewModel::ocSparkline, true);
    page.show();
    app.processEvents();

    QString error;
    auto archive = TArchive::Open(url, &error);
    if (!archive) {
        std::fprintf(stderr, "bench_overview: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<double> uiMs, uiCpuMs, readMs;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int r = 0; r < refreshes; ++r) {
        QElapsedTimer read;
        read.start();
        auto rows = archive->Overview();
        const double readTime = double(read.nsecsElapsed()) / 1e6;
        if (!rows) {
            std::fprintf(stderr, "bench_overview: %s\n", qPrintable(archive->LastError()));
            return 1;
        }
        // Alternate the sort column so that every refresh re-sorts.
        page.View()->sortByColumn(r % 2 ? TFleetOverviewModel::ocP : TFleetOverviewModel::ocSerial, Qt::AscendingOrder);
        app.processEvents();
        QElapsedTimer ui;
        ui.start();
        const double cpu0 = ThreadCpuMs();
        page.Model().SetRows(std::move(*rows), now);
        const double modelTime = double(ui.nsecsElapsed()) / 1e6;
        page.View()->viewport()->repaint();
        const double uiTime = double(ui.nsecsElapsed()) / 1e6;
        const double uiCpu = ThreadCpuMs() - cpu0;
        if (r > 0) { // the first refresh fills the empty model and warms the caches
            uiMs.push_back(uiTime);
            readMs.push_back(readTime);
        }
        if (r > 0)
            uiCpuMs.push_back(uiCpu);
        std::printf("refresh %2d: UI thread %7.2f ms (model %6.2f, paint %6.2f; CPU %6.2f), read (worker) %8.1f ms\n",
                    r, uiTime, modelTime, uiTime - modelTime, uiCpu, readTime);
    }
    const double ui = Median(uiMs), read = Median(readMs);
    std::printf("median of %zu: UI thread %.2f ms per refresh (CPU %.2f ms; target <= 16 ms); read on the worker "
                "%.1f ms; reading on the UI thread would block it %.1f ms (ratio %.3f)\n",
                uiMs.size(), ui, Median(uiCpuMs), read, ui + read, ui / (ui + read));
    return 0;
}
