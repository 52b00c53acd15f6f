// Modbus TCP transaction rate on 127.0.0.1, strictly one request at a time:
// TModBusClient (the full path, with the blocking hand-over to the owning
// thread, and the headless path, completions on the worker thread) against
// libmodbus's own client, all against the same libmodbus server
// (bench_mbserver), and against dur207-sim.
//
//   bench_modbus_tcp [--server-cpu C] [--client-cpu C] [--worker-cpu C]
//                    [-n TRANSACTIONS] [-r REPEATS] [--peer lib|sim|both]
//                    [--clients lib|ours|headless|both] [--ops r13,r125,w67,handover]
//
// --clients both (the default) runs libmodbus and both of our paths; "ours"
// and "headless" run one of ours alone, "lib" libmodbus alone.
//
// A CPU of "-" leaves that side to the scheduler. The client's threads start
// on --client-cpu; --worker-cpu moves only our worker thread. Samples of
// libmodbus and ours alternate, so both see the same noise; the ratio is
// libmodbus time / our time per transaction (1.0 = as fast, > 1 faster).
// The "hand-over" rows measure a request that completes without I/O (no port
// open): enqueue, worker wake-up and the blocking hand-over, against a plain
// queued-invoke plus condition-variable hand-over from a bare thread.

#include "BenchCommon.h"

#include "modbus/ModbusClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTextStream>

#include <modbus/modbus.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace bench;

namespace {

enum class TOp
{
    Read13,
    Read125,
    Write67,
    HandOver
};

const char *OpName(TOp AOp)
{
    switch (AOp) {
    case TOp::Read13:
        return "read 13 @688";
    case TOp::Read125:
        return "read 125 @1792";
    case TOp::Write67:
        return "write 67 @1792";
    case TOp::HandOver:
        return "hand-over only";
    }
    return "";
}

const std::vector<uint16_t> &WriteValues()
{
    static const std::vector<uint16_t> values = [] {
        std::vector<uint16_t> v(67);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = uint16_t(1000 + i);
        return v;
    }();
    return values;
}

const char *OpKey(TOp AOp)
{
    switch (AOp) {
    case TOp::Read13:
        return "r13";
    case TOp::Read125:
        return "r125";
    case TOp::Write67:
        return "w67";
    case TOp::HandOver:
        return "handover";
    }
    return "";
}

// µs per transaction of libmodbus's client, or a negative value on failure.
double RunLibModbus(modbus_t *ACtx, TOp AOp, int AN)
{
    uint16_t regs[128];
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < AN; ++i) {
        int rc = -1;
        switch (AOp) {
        case TOp::Read13:
            rc = modbus_read_registers(ACtx, 688, 13, regs);
            break;
        case TOp::Read125:
            rc = modbus_read_registers(ACtx, 1792, 125, regs);
            break;
        case TOp::Write67:
            rc = modbus_write_registers(ACtx, 1792, 67, WriteValues().data());
            break;
        case TOp::HandOver:
            break;
        }
        if (rc < 0) return -1;
    }
    return double(t.nsecsElapsed()) / 1e3 / AN;
}

// µs per transaction of our master, each request enqueued by the previous
// one's callback on the owner thread.
double RunOurs(TModBusClient &AClient, TOp AOp, int AN)
{
    int left = AN;
    bool failed = false;
    QEventLoop loop;
    std::function<void()> issue;
    const auto done = [&](TMBCBError ACode) {
        if ((ACode != cbeNoError && AOp != TOp::HandOver) || --left == 0) {
            failed = ACode != cbeNoError && AOp != TOp::HandOver;
            if (failed) std::fprintf(stderr, "%s: %s\n", OpName(AOp), qPrintable(MBErrorText(ACode)));
            loop.quit();
            return;
        }
        issue();
    };
    const auto onRegs = [&](uint8_t, TMBCBError ACode, const QString &, uint16_t, uint16_t,
                            const std::vector<uint16_t> &) { done(ACode); };
    issue = [&] {
        switch (AOp) {
        case TOp::Read13:
            AClient.ReadHoldingRegisters(1, 688, 13, onRegs);
            break;
        case TOp::Read125:
        case TOp::HandOver:
            AClient.ReadHoldingRegisters(1, 1792, 125, onRegs);
            break;
        case TOp::Write67:
            AClient.WriteHoldingRegisters(1, 1792, WriteValues(), 67,
                                          [&](uint8_t, TMBCBError ACode, const QString &, uint16_t,
                                              uint16_t) { done(ACode); });
            break;
        }
    };
    QElapsedTimer t;
    t.start();
    issue();
    loop.exec();
    return failed ? -1 : double(t.nsecsElapsed()) / 1e3 / AN;
}

// µs per transaction of our master in headless mode: each request is
// enqueued by the previous one's callback on the worker thread, and this
// thread only waits for the last.
double RunHeadless(TModBusClient &AClient, TOp AOp, int AN)
{
    int left = AN; // worker only while the chain runs
    bool failed = false;
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::function<void()> issue;
    const auto done = [&](TMBCBError ACode) {
        const bool error = ACode != cbeNoError && AOp != TOp::HandOver;
        if (error || --left == 0) {
            if (error) std::fprintf(stderr, "%s: %s\n", OpName(AOp), qPrintable(MBErrorText(ACode)));
            std::lock_guard lock(m);
            failed = error;
            finished = true;
            cv.notify_one();
            return;
        }
        issue();
    };
    const auto onRegs = [&](uint8_t, TMBCBError ACode, const QString &, uint16_t, uint16_t,
                            const std::vector<uint16_t> &) { done(ACode); };
    issue = [&] {
        switch (AOp) {
        case TOp::Read13:
            AClient.ReadHoldingRegisters(1, 688, 13, onRegs);
            break;
        case TOp::Read125:
        case TOp::HandOver:
            AClient.ReadHoldingRegisters(1, 1792, 125, onRegs);
            break;
        case TOp::Write67:
            AClient.WriteHoldingRegisters(1, 1792, WriteValues(), 67,
                                          [&](uint8_t, TMBCBError ACode, const QString &, uint16_t,
                                              uint16_t) { done(ACode); });
            break;
        }
    };
    QElapsedTimer t;
    t.start();
    issue();
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return finished; });
    return failed ? -1 : double(t.nsecsElapsed()) / 1e3 / AN;
}

bool OpenHeadless(TModBusClient &AClient, uint16_t APort)
{
    std::mutex m;
    std::condition_variable cv;
    bool announced = false;
    bool opened = false;
    AClient.OpenPortTCP(QStringLiteral("127.0.0.1"), APort, [&](bool AOpened, const QString &) {
        std::lock_guard lock(m);
        opened = AOpened;
        announced = true;
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return announced; });
    return opened;
}

void CloseHeadless(TModBusClient &AClient)
{
    std::mutex m;
    std::condition_variable cv;
    bool announced = false;
    AClient.ClosePort([&](bool, const QString &) {
        std::lock_guard lock(m);
        announced = true;
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return announced; });
}

// The plain blocking hand-over: a bare thread posts a queued call to the
// owner and waits on a condition variable until it has run.
double RunPlainHandOver(QObject *AOwner, int AN)
{
    std::mutex m;
    std::condition_variable cv;
    bool served = false;
    QElapsedTimer t;
    t.start();
    std::thread worker([&] {
        for (int i = 0; i < AN; ++i) {
            {
                std::lock_guard lock(m);
                served = false;
            }
            QMetaObject::invokeMethod(
                AOwner,
                [&] {
                    {
                        std::lock_guard lock(m);
                        served = true;
                    }
                    cv.notify_all();
                },
                Qt::QueuedConnection);
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return served; });
        }
        QMetaObject::invokeMethod(AOwner, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    worker.join();
    return double(t.nsecsElapsed()) / 1e3 / AN;
}

bool OpenOurs(TModBusClient &AClient, uint16_t APort)
{
    bool opened = false;
    QEventLoop loop;
    AClient.OpenPortTCP(QStringLiteral("127.0.0.1"), APort, [&](bool AOpened, const QString &) {
        opened = AOpened;
        loop.quit();
    });
    loop.exec();
    return opened;
}

struct TRow
{
    QString Peer;
    TOp Op;
    std::vector<double> Ref, Ours, Ratio;
    const char *Path = "ours";
};

void PrintRow(QTextStream &AOut, const TRow &ARow, const char *ARefName)
{
    const TStats ref = Summarize(ARow.Ref), ours = Summarize(ARow.Ours), ratio = Summarize(ARow.Ratio);
    AOut << QStringLiteral("%1 | %2 | %3 µs (%4/s) | %8 %5 µs (%6/s) | ratio %7\n")
                .arg(ARow.Peer, -9)
                .arg(QString::fromLatin1(OpName(ARow.Op)), -15)
                .arg(QStringLiteral("%1 %2").arg(QString::fromLatin1(ARefName), Triple(ref)))
                .arg(ref.Median > 0 ? 1e6 / ref.Median : 0, 0, 'f', 0)
                .arg(Triple(ours))
                .arg(ours.Median > 0 ? 1e6 / ours.Median : 0, 0, 'f', 0)
                .arg(Triple(ratio, 2))
                .arg(QString::fromLatin1(ARow.Path), -8);
    AOut.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int serverCpu = CpuOption(args, QStringLiteral("--server-cpu"));
    const int clientCpu = CpuOption(args, QStringLiteral("--client-cpu"));
    const int workerCpu = CpuOption(args, QStringLiteral("--worker-cpu"));
    const int n = IntOption(args, QStringLiteral("-n"), 5000);
    const int reps = IntOption(args, QStringLiteral("-r"), 7);
    const QString peers = TextOption(args, QStringLiteral("--peer"), QStringLiteral("both"));
    // For profiling one side alone: the other side's figures read 1.
    const QStringList ops = TextOption(args, QStringLiteral("--ops"), QStringLiteral("r13,r125,w67,handover")).split(u',');
    const QString clients = TextOption(args, QStringLiteral("--clients"), QStringLiteral("both"));
    QTextStream out(stdout);

    try {
        PinThread(0, clientCpu);
        const std::set<pid_t> before = ThreadIds();
        TModBusClient ours;
        TModBusClient headless(mbcWorkerThread);
        TModBusClient idle; // never opened: its requests complete without I/O
        TModBusClient idleHeadless(mbcWorkerThread);
        for (pid_t tid : ThreadIds())
            if (!before.count(tid)) PinThread(tid, workerCpu >= 0 ? workerCpu : clientCpu);

        QString scase;
        const int worker = workerCpu >= 0 ? workerCpu : clientCpu;
        if (serverCpu < 0 || clientCpu < 0)
            scase = QStringLiteral("scheduler's choice");
        else if (serverCpu == clientCpu && worker == clientCpu)
            scase = QStringLiteral("same core");
        else if (worker == clientCpu)
            scase = QStringLiteral("different cores (server | client threads together)");
        else
            scase = QStringLiteral("different cores (worker thread apart from owner thread)");
        out << QStringLiteral("Modbus TCP on 127.0.0.1, %1 transactions per sample, %2 samples\n").arg(n).arg(reps)
            << QStringLiteral("CPUs: server %1, client %2, our worker %3 -> %4\n")
                   .arg(CpuText(serverCpu), CpuText(clientCpu), CpuText(worker), scase)
            << "peer      | operation       | reference min / median / max     | ours min / median / max | ratio ref/ours min / median / max\n";
        out.flush();

        // Hand-over alone first: it does not need a peer.
        if (ops.contains(QStringLiteral("handover"))) {
            TRow row{QStringLiteral("none"), TOp::HandOver, {}, {}, {}};
            RunOurs(idle, TOp::HandOver, 500);
            for (int r = 0; r < reps; ++r) {
                const double ref = RunPlainHandOver(&app, n);
                const double us = RunOurs(idle, TOp::HandOver, n);
                row.Ref.push_back(ref);
                row.Ours.push_back(us);
                row.Ratio.push_back(ref / us);
            }
            PrintRow(out, row, "plain");
            // Headless, nothing is handed over: enqueue and worker wake-up.
            TRow direct{QStringLiteral("none"), TOp::HandOver, {}, {}, {}, "headless"};
            RunHeadless(idleHeadless, TOp::HandOver, 500);
            for (int r = 0; r < reps; ++r) {
                const double ref = RunPlainHandOver(&app, n);
                const double us = RunHeadless(idleHeadless, TOp::HandOver, n);
                direct.Ref.push_back(ref);
                direct.Ours.push_back(us);
                direct.Ratio.push_back(ref / us);
            }
            PrintRow(out, direct, "plain");
        }
        const bool runLib = clients != QStringLiteral("ours") && clients != QStringLiteral("headless");
        const bool runOurs = clients != QStringLiteral("lib") && clients != QStringLiteral("headless");
        const bool runHeadless = clients != QStringLiteral("lib") && clients != QStringLiteral("ours");

        struct TPeerSpec
        {
            QString Name;
            QString Program;
            QStringList Args;
        };
        std::vector<TPeerSpec> peerDefs;
        if (peers != QStringLiteral("sim"))
            peerDefs.push_back({QStringLiteral("libmodbus"), QStringLiteral(ROVAV_BENCH_MBSERVER), {}});
        if (peers != QStringLiteral("lib"))
            peerDefs.push_back({QStringLiteral("dur207-sim"), QStringLiteral(ROVAV_BENCH_SIM),
                             {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--seed"),
                              QStringLiteral("1")}});

        for (const TPeerSpec &peerDef : peerDefs) {
            TPeer peer(peerDef.Program, peerDef.Args, serverCpu);
            const uint16_t port = peer.TcpPort();
            modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
            if (ctx == nullptr || modbus_connect(ctx) != 0) throw std::runtime_error("libmodbus cannot connect");
            modbus_set_slave(ctx, 1);
            if (!OpenOurs(ours, port)) throw std::runtime_error("our client cannot connect");
            if (!OpenHeadless(headless, port)) throw std::runtime_error("our headless client cannot connect");
            for (TOp op : {TOp::Read13, TOp::Read125, TOp::Write67}) {
                if (!ops.contains(QLatin1String(OpKey(op)))) continue;
                TRow row{peerDef.Name, op, {}, {}, {}};
                TRow direct{peerDef.Name, op, {}, {}, {}, "headless"};
                // Warm every path (caches, branch predictors, TCP windows).
                if (RunLibModbus(ctx, op, 500) < 0 || RunOurs(ours, op, 500) < 0 || RunHeadless(headless, op, 500) < 0)
                    throw std::runtime_error(std::string("warm-up failed: ") + OpName(op));
                // Samples alternate, so all three see the same noise.
                for (int r = 0; r < reps; ++r) {
                    const double ref = runLib ? RunLibModbus(ctx, op, n) : 1;
                    const double us = runOurs ? RunOurs(ours, op, n) : 1;
                    const double hl = runHeadless ? RunHeadless(headless, op, n) : 1;
                    if (ref < 0 || us < 0 || hl < 0)
                        throw std::runtime_error(std::string("transaction failed: ") + OpName(op));
                    row.Ref.push_back(ref);
                    row.Ours.push_back(us);
                    row.Ratio.push_back(ref / us);
                    direct.Ref.push_back(ref);
                    direct.Ours.push_back(hl);
                    direct.Ratio.push_back(ref / hl);
                }
                if (runOurs) PrintRow(out, row, "libmodbus");
                if (runHeadless) PrintRow(out, direct, "libmodbus");
            }
            QEventLoop loop;
            ours.ClosePort([&](bool, const QString &) { loop.quit(); });
            loop.exec();
            CloseHeadless(headless);
            modbus_close(ctx);
            modbus_free(ctx);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_modbus_tcp: %s\n", e.what());
        return 1;
    }
    return 0;
}
