// The collector's speed and cost.
//
//   bench_collector catchup [-r ROUNDS]
//       A full P2 ring (2976 records) of one simulated meter over Modbus TCP
//       on loopback, stored into a fresh SQLite archive by the collector
//       (identity, storage description, search, download, three batches),
//       side by side with the profile loader alone downloading the same
//       ring on an open connection. Rounds alternate; best and median.
//
//   bench_collector fleet [--meters 200] [--seconds 60] [--history-days 2]
//       dur207-sim --meters N on consecutive ports and rovav-collector as
//       processes: the time of a first --once pass (every P2 ring from
//       scratch) and of a second one (nothing new), then the collector
//       running with --live-interval 10 and P2 kept: its CPU share over
//       the window and its resident memory; the same with one meter for the
//       memory per meter.

#include "BenchCommon.h"
#include "Collector.h"
#include "DUR207Simulator.h"

#include "meter/DUR207Client.h"
#include "storage/PSLoadData.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

QTextStream out(stdout);

QString WriteList(const QString &ADir, const std::vector<uint16_t> &APorts)
{
    TQALList list;
    for (uint16_t port : APorts) {
        TQALObj *e = list.Insert();
        e->Caption = QStringLiteral("bench %1").arg(port);
        e->PortType = qptTCP;
        e->Host = QStringLiteral("127.0.0.1");
        e->Port = port;
    }
    const QString path = ADir + QStringLiteral("/bench.zur");
    list.SaveToFile(path);
    return path;
}

// The loader alone on an open connection; ACompletion: where the client
// runs its completions (the viewer's hand-over, or the worker as in the
// collector).
double LoaderMs(uint16_t APort, int &ARecords, TMBCompletion ACompletion)
{
    // The completion mode is chosen at construction, so CatchUp can time the same download once
    // with mbcOwnerThread and once with mbcWorkerThread.
    TDUR207Client client(ACompletion);
    client.OpenPortTCP(QStringLiteral("127.0.0.1"), APort);
    // qWaitFor keeps the event loop running while it waits up to 5 s for the TCP connection to
    // open.
    if (!QTest::qWaitFor([&] { return client.PortOpened(); }, 5000))
        throw std::runtime_error("cannot connect to the simulator");
    TDUR207_storage_info info{};
    // The flag is atomic because, with worker completions, the callback can run on a thread other
    // than the one polling in qWaitFor.
    std::atomic<bool> have = false;
    // The callback ignores the error argument, so any answer counts as a storage description. The
    // binding lives until the function returns.
    const TBinding binding = client.Bind(client.on_zur_read_storage_info,
                                         [&](uint8_t, TMBCBError, const QString &, const TDUR207_storage_info &A) {
                                             info = A;
                                             have = true;
                                         });
    client.zur_read_storage_info(1);
    if (!QTest::qWaitFor([&] { return have.load(); }, 5000))
        throw std::runtime_error("no storage description");
    TPSLoadData loader;
    // The loader addresses the same device address 1 as the storage request above. The lambda
    // returns it each time it is asked.
    loader.AttachClient(client, [] { return uint8_t(1); });
    loader.SetFileID(2);
    loader.SetStorageInfo(info);
    QEventLoop loop;
    // The connection is queued so that quit is posted and delivered once exec runs. If Finished
    // came before exec, a direct quit would be lost and the loop would never return.
    QObject::connect(&loader, &TPSLoadData::Finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer t;
    t.start();
    // The span from 2020 to 2083 covers every record in the ring, so the whole ring is downloaded.
    // The timer started before this call, so the search is included in the time.
    loader.LoadInterval(UnpackDateTime(PackDateTimeParts(2020, 1, 1, 0, 0, 0)),
                        UnpackDateTime(PackDateTimeParts(2083, 12, 31, 23, 59, 59)));
    loop.exec();
    const double ms = t.nsecsElapsed() / 1e6;
    // The count is overwritten on every call, so the caller keeps the count of the last run.
    ARecords = loader.LoadedCount();
    return ms;
}

// The whole --once pass (fresh archive: schema made, one meter identified),
// and in APhaseMs the profile's own catch-up (first request to last commit).
double CollectorMs(const QString &AList, const QString &ADb, int &AExit, double &APhaseMs)
{
    // These options match the fleet command line: only profile 2, no live polling, and a single
    // pass that ends with Finished.
    TCollectorOptions o;
    o.ListFile = AList;
    o.DbUrl = ADb;
    o.Profiles = {2};
    o.LiveInterval = 0;
    o.Once = true;
    QStringList errors;
    // Information messages are dropped and errors are collected. Any collected error throws after
    // the pass, even when the exit code is 0.
    TCollector collector(o, [](const QString &) {}, [&](const QString &A) { errors << A; });
    // The callback reports the profile's catch-up in nanoseconds. If it never fires, APhaseMs
    // keeps the value the caller passed in.
    collector.SetCaughtUp([&](uint16_t, uint64_t, qint64 ANsecs) { APhaseMs = ANsecs / 1e6; });
    QEventLoop loop;
    QObject::connect(&collector, &TCollector::Finished, &loop, [&](int ACode) {
        AExit = ACode;
        loop.quit();
    });
    QElapsedTimer t;
    // The timer starts before Start, so schema creation and meter identification count toward the
    // whole-pass time.
    t.start();
    if (!collector.Start())
        throw std::runtime_error(errors.join(QLatin1Char('\n')).toStdString());
    loop.exec();
    if (!errors.isEmpty())
        throw std::runtime_error(errors.join(QLatin1Char('\n')).toStdString());
    return t.nsecsElapsed() / 1e6;
}

int CatchUp(const QStringList &AArgs)
{
    // ROUNDS defaults to 5 when -r is absent.
    const int rounds = bench::IntOption(AArgs, QStringLiteral("-r"), 5);
    TSimOptions o;
    // Port 0 lets the system choose a free port, which is read back through sim.TcpPort().
    o.TcpPort = 0;
    // A fixed seed and start time give the simulated meter the same data on every run, so the
    // rounds stay comparable.
    o.Meter.Seed = 3;
    ParseSimDateTime(QStringLiteral("2024-04-05 00:40:00"), o.Meter.Start);
    o.Meter.HistoryDays = 35; // more than the 31 days a P2 ring holds
    TDUR207Simulator sim(o);
    sim.Start();
    QTemporaryDir dir;
    // One list with the single simulated meter serves every round.
    const QString list = WriteList(dir.path(), {sim.TcpPort()});
    std::vector<double> loader, headless, collector, phase;
    int records = 0;
    // Each round runs the owner-thread loader, then the worker-thread loader, then a collector
    // pass. A slow spell on the machine then affects all three rather than one of them.
    for (int r = 0; r < rounds; ++r) {
        loader.push_back(LoaderMs(sim.TcpPort(), records, mbcOwnerThread));
        headless.push_back(LoaderMs(sim.TcpPort(), records, mbcWorkerThread));
        int exitCode = -1;
        // Every round gets its own file (r0.sqlite, r1.sqlite, and so on). Each pass therefore
        // starts from an empty archive and downloads the whole ring.
        const QString db = QStringLiteral("sqlite:%1/r%2.sqlite").arg(dir.path()).arg(r);
        double phaseMs = 0;
        collector.push_back(CollectorMs(list, db, exitCode, phaseMs));
        phase.push_back(phaseMs);
        // The exit code is checked after the times are recorded; a failed pass aborts the
        // benchmark.
        if (exitCode != 0)
            throw std::runtime_error("collector pass failed");
    }
    const bench::TStats l = bench::Summarize(loader), h = bench::Summarize(headless), c = bench::Summarize(collector),
                        p = bench::Summarize(phase);
    // Rates are records × 1000 / median ms; for example, 2976 records in 1488 ms gives 2000
    // records/s. The ratios divide the loader's time by the other time, so 1000 ms against 1250 ms
    // prints 0.80, and values below 1 mean the loader was faster.
    out << "full P2 ring, " << records << " records, " << rounds << " rounds (ms min / median / max)\n"
        << "  loader alone      " << bench::Triple(l) << "  -> " << QString::number(records * 1000.0 / l.Median, 'f', 0)
        << " records/s (median)\n"
        << "  loader, headless  " << bench::Triple(h) << "  -> " << QString::number(records * 1000.0 / h.Median, 'f', 0)
        << " records/s (median; completions on the worker, as in the collector)\n"
        << "  collector pass    " << bench::Triple(c) << "  -> " << QString::number(records * 1000.0 / c.Median, 'f', 0)
        << " records/s (median)\n"
        << "  catch-up phase    " << bench::Triple(p) << "  -> " << QString::number(records * 1000.0 / p.Median, 'f', 0)
        << " records/s (median; search, download, stores)\n"
        << "  ratio whole pass / loader: median " << QString::number(l.Median / c.Median, 'f', 2) << ", best "
        << QString::number(l.Min / c.Min, 'f', 2) << "\n"
        << "  ratio catch-up phase / loader: median " << QString::number(l.Median / p.Median, 'f', 2) << ", best "
        << QString::number(l.Min / p.Min, 'f', 2) << "\n"
        << "  ratio catch-up phase / headless loader: median " << QString::number(h.Median / p.Median, 'f', 2)
        << ", best " << QString::number(h.Min / p.Min, 'f', 2) << "\n";
    return 0;
}

struct TProc
{
    // Counted in clock ticks; Fleet divides by sysconf(_SC_CLK_TCK) to get seconds.
    qint64 Ticks = 0; // utime + stime
    // Both values are in kB, read from VmRSS (current resident size) and VmHWM (peak resident
    // size).
    qint64 RssKb = 0, HwmKb = 0;
};

// Reads the Linux /proc files of a process. Any field stays 0 when its file cannot be opened or
// the line is missing.
TProc ReadProc(qint64 APid)
{
    TProc p;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // Splitting after the last ')' skips the command name, which may itself contain spaces or
        // parentheses. The +2 skips ") ", so the list begins with the state field.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // The size check guards the access to index 12.
        if (f.size() > 13)
            p.Ticks = f[11].toLongLong() + f[12].toLongLong(); // fields 14 and 15
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(APid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                p.RssKb = line.mid(6).trimmed().split(' ').first().toLongLong();
            if (line.startsWith("VmHWM:"))
                p.HwmKb = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    return p;
}

struct TFleetRun
{
    // Pass times are in seconds; CpuShare is a fraction of one core.
    double FirstPassS = 0, SecondPassS = 0, CpuShare = 0;
    qint64 RssKb = 0, HwmKb = 0;
};

TFleetRun Fleet(int AMeters, int ASeconds, int AHistoryDays, const QString &ADir)
{
    QProcess simProcess;
    // Only stderr is forwarded; stdout stays captured so the port lines can be parsed below.
    simProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With port 0 in --tcp, each simulated meter gets a port chosen by the system and prints it on
    // stdout.
    simProcess.start(QStringLiteral(ROVAV_BENCH_SIM),
                     {"--meters", QString::number(AMeters), "--tcp", "127.0.0.1:0", "--seed", "9", "--history-days",
                      QString::number(AHistoryDays)});
    std::vector<uint16_t> ports;
    QByteArray pending;
    QElapsedTimer t;
    t.start();
    // Reading stops when there is one port per meter, after 10 minutes, or when the simulator
    // exits. pending keeps a partial line between reads.
    while (int(ports.size()) < AMeters && t.elapsed() < 600000 && simProcess.state() != QProcess::NotRunning) {
        simProcess.waitForReadyRead(200);
        pending += simProcess.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line.startsWith("dur207-sim: TCP "))
                ports.push_back(static_cast<uint16_t>(line.mid(line.lastIndexOf(':') + 1).toUInt()));
        }
    }
    if (int(ports.size()) < AMeters)
        throw std::runtime_error("the simulator did not start");
    const QString list = WriteList(ADir, ports);
    // The file name carries the meter count, so the one-meter and the N-meter runs in the same
    // directory use separate archives.
    const QString db = QStringLiteral("sqlite:%1/fleet%2.sqlite").arg(ADir).arg(AMeters);
    TFleetRun r;
    // Both passes use the same archive, so the second one finds nothing new to download. Each pass
    // may take up to 30 minutes, and a non-zero exit throws with the collector's stderr.
    auto once = [&] {
        QProcess c;
        QElapsedTimer w;
        w.start();
        c.start(QStringLiteral(ROVAV_BENCH_COLLECTOR), {"--list", list, "--db", db, "--profiles", "2", "--once"});
        c.waitForFinished(1800000);
        if (c.exitCode() != 0)
            throw std::runtime_error(("collector --once: " + c.readAllStandardError()).toStdString());
        return w.nsecsElapsed() / 1e9;
    };
    r.FirstPassS = once();
    r.SecondPassS = once();
    QProcess c;
    // Without --once the collector keeps polling every 10 s until it is signalled.
    c.start(QStringLiteral(ROVAV_BENCH_COLLECTOR),
            {"--list", list, "--db", db, "--profiles", "2", "--live-interval", "10"});
    c.waitForStarted();
    QTest::qWait(3000); // its first pass
    const TProc a = ReadProc(c.processId());
    QElapsedTimer window;
    window.start();
    QTest::qWait(ASeconds * 1000);
    const TProc b = ReadProc(c.processId());
    const double seconds = window.nsecsElapsed() / 1e9;
    // CPU share is the tick delta divided by ticks per second, divided by wall-clock seconds. For
    // example, 120 ticks at 100 Hz over 60 s gives 0.02, printed as 2.0 %.
    r.CpuShare = double(b.Ticks - a.Ticks) / double(sysconf(_SC_CLK_TCK)) / seconds;
    r.RssKb = b.RssKb;
    r.HwmKb = b.HwmKb;
    ::kill(pid_t(c.processId()), SIGTERM);
    c.waitForFinished(30000);
    simProcess.kill();
    simProcess.waitForFinished();
    return r;
}

int FleetMain(const QStringList &AArgs)
{
    const int meters = bench::IntOption(AArgs, QStringLiteral("--meters"), 200);
    const int seconds = bench::IntOption(AArgs, QStringLiteral("--seconds"), 60);
    const int days = bench::IntOption(AArgs, QStringLiteral("--history-days"), 2);
    QTemporaryDir dir;
    // The one-meter baseline uses a window of at most 20 s and runs before the large fleet.
    const TFleetRun one = Fleet(1, std::min(seconds, 20), days, dir.path());
    const TFleetRun many = Fleet(meters, seconds, days, dir.path());
    out << "meters  first --once s  second --once s  CPU % of a core  RSS MB  peak MB\n";
    for (const auto &[n, r] : {std::pair{1, one}, std::pair{meters, many}})
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(n, 6)
                   .arg(r.FirstPassS, 15, 'f', 2)
                   .arg(r.SecondPassS, 16, 'f', 2)
                   .arg(r.CpuShare * 100.0, 16, 'f', 1)
                   .arg(r.RssKb / 1024.0, 7, 'f', 1)
                   .arg(r.HwmKb / 1024.0, 8, 'f', 1);
    // The difference in resident memory is spread over the extra meters. For example, 60000 kB for
    // 200 meters against 20200 kB for one meter gives 39800 / 199 = 200.0 kB.
    out << "memory per meter: " << QString::number((many.RssKb - one.RssKb) / double(meters - 1), 'f', 1)
        << " kB resident\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The program name is dropped, so the subcommand comes first and its options follow.
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == QLatin1String("catchup"))
            return CatchUp(args);
        if (args.value(0) == QLatin1String("fleet"))
            return FleetMain(args);
    } catch (const std::exception &e) {
        QTextStream(stderr) << "bench_collector: " << e.what() << "\n";
        return 1;
    }
    // A missing or unknown subcommand prints the usage and exits with 2.
    QTextStream(stderr) << "usage: bench_collector catchup [-r ROUNDS] | fleet [--meters N] [--seconds S] "
                           "[--history-days D]\n";
    return 2;
}
