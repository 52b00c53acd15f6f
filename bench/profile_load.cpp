// Profile download speed against the simulated meter over Modbus TCP on
// loopback: the loader (search, then record after record) on a P2 day and a
// P1 quarter hour, side by side with the raw rate of the same master reading
// the same file records in a tight loop (each answer sends the next read).
// Prints records per second and the loader's overhead.

#include "DUR207Simulator.h"

#include "meter/DUR207Client.h"
#include "storage/PSLoadData.h"
#include "storage/ProfileView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTextStream>

namespace {

struct TResult
{
    int Records = 0;
    double Ms = 0;
    double Rate() const { return Ms > 0 ? Records * 1000.0 / Ms : 0; }
};

TResult LoaderRun(TDUR207Client &AClient, const TDUR207_storage_info &AInfo, uint32_t AFid, TDateTime AFrom)
{
    TPSLoadData loader;
    loader.AttachClient(AClient, [] { return uint8_t(1); });
    loader.SetFileID(AFid);
    loader.SetStorageInfo(AInfo);
    QEventLoop loop;
    QObject::connect(&loader, &TPSLoadData::Finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer t;
    t.start();
    loader.LoadInterval(AFrom, PSView::ViewTo(AFid, AFrom));
    loop.exec();
    TResult r;
    r.Ms = t.nsecsElapsed() / 1e6;
    r.Records = loader.LoadedCount();
    return r;
}

// The same records read back to back, no search, no checks.
TResult RawRun(TDUR207Client &AClient, uint32_t AFid, uint32_t AFirst, int ACount, uint32_t ARingSize)
{
    QEventLoop loop;
    int done = 0;
    uint32_t index = AFirst;
    auto next = [&] {
        if (AFid == 1)
            AClient.zur_read_filerec_mstream(1, index);
        else
            AClient.zur_read_filerec_aggregated(1, uint16_t(AFid), index);
    };
    auto answer = [&] {
        if (++done >= ACount) {
            loop.quit();
            return;
        }
        index = (index + 1) % ARingSize;
        next();
    };
    const TBinding filerec_aggregatedBinding = AClient.Bind(AClient.on_zur_read_filerec_aggregated, [&](uint8_t, TMBCBError, const QString &,
                                                 const TDUR207_filerec_aggregated &) { answer(); });
    const TBinding filerec_mstreamBinding = AClient.Bind(AClient.on_zur_read_filerec_mstream, [&](uint8_t, TMBCBError, const QString &, const TDUR207_filerec_mstream &) {
        answer();
    });
    QElapsedTimer t;
    t.start();
    next();
    loop.exec();
    TResult r;
    r.Ms = t.nsecsElapsed() / 1e6;
    r.Records = done;
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TSimOptions o;
    o.TcpPort = 0;
    o.Meter.Seed = 3;
    ParseSimDateTime(QStringLiteral("2024-04-05 00:40:00"), o.Meter.Start);
    o.Meter.HistoryDays = 3;
    TDUR207Simulator sim(o);
    sim.Start();
    TDUR207Client client;
    client.OpenPortTCP(QStringLiteral("127.0.0.1"), sim.TcpPort());
    if (!QTest::qWaitFor([&] { return client.PortOpened(); }, 5000)) {
        out << "cannot connect to the simulator\n";
        return 1;
    }
    TDUR207_storage_info info{};
    bool haveInfo = false;
    const TBinding storage_infoBinding = client.Bind(client.on_zur_read_storage_info, [&](uint8_t, TMBCBError AError, const QString &, const TDUR207_storage_info &A) {
        info = A;
        haveInfo = AError == cbeNoError;
    });
    client.zur_read_storage_info(1);
    if (!QTest::qWaitFor([&] { return haveInfo; }, 5000)) {
        out << "no storage description\n";
        return 1;
    }

    const TDateTime day = PSView::MakeDateTime(2024, 4, 4);
    const TDateTime lastP1 = UnpackDateTime(info.files[0].dt_last);
    const TDateTime quarter = PSView::AddSeconds(PSView::FloorQuarterHour(lastP1), -900);
    const int rounds = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 5;

    out << "case                    records  loader rec/s  raw rec/s  overhead\n";
    for (const auto &[name, fid, from] : {std::tuple{"P2 day", 2u, day}, std::tuple{"P1 quarter hour", 1u, quarter}}) {
        // Best of the rounds: the machine is shared, the fastest run is the least disturbed.
        double loaderMs = 1e300, rawMs = 1e300;
        int records = 0;
        for (int r = 0; r < rounds; ++r) {
            const TResult l = LoaderRun(client, info, fid, from);
            // The raw loop reads as many requests as the loader sent (the
            // search and the record that ended the interval included).
            const TResult w = RawRun(client, fid, 0, l.Records + 2, info.files[fid - 1].rec_count);
            loaderMs = std::min(loaderMs, l.Ms);
            rawMs = std::min(rawMs, w.Ms); // the same number of transactions
            records = l.Records;
        }
        const double loaderRate = records * 1000.0 / loaderMs;
        const double rawRate = records * 1000.0 / rawMs;
        out << QStringLiteral("%1 %2 %3 %4 %5 %\n")
                   .arg(QString::fromLatin1(name), -22)
                   .arg(records, 8)
                   .arg(loaderRate, 13, 'f', 0)
                   .arg(rawRate, 10, 'f', 0)
                   .arg((rawRate / loaderRate - 1.0) * 100.0, 9, 'f', 1);
    }
    return 0;
}
