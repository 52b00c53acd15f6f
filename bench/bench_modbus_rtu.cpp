// Modbus RTU pacing over a pseudo-terminal pair paced like a 115200 Bd wire
// (wirepace): our master against dur207-sim or a libmodbus server, against the protocol's floor,
// the 20 ms line silence before each request plus the bare exchange time
// measured on the same pair with libmodbus's client (no pause).
//
//   bench_modbus_rtu [-n TRANSACTIONS] [-r REPEATS] [--peer sim|lib]
//
// The peer is dur207-sim (default) or bench_mbserver's libmodbus RTU server
// (register reads only).
// Each sample runs, on the same wire and simulator: libmodbus without pause
// (the bare exchange), libmodbus with a 20 ms sleep before each request
// (the usual way to keep the silence by hand), and our master, each request
// queued by the previous callback. Times are per transaction (cycle), the
// median within a sample; the table shows min / median / max over samples.
// The ratio is our cycle / (20 ms + bare exchange), target <= 1.05.

#include "BenchCommon.h"

#include "modbus/ModbusClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

#include <modbus/modbus.h>

#include <thread>

using namespace bench;
using namespace std::chrono;

namespace {

constexpr int kBaud = 115200;
constexpr double kSilenceMs = 20.0;

enum class TOp
{
    Read13,
    Read125,
    FileRec121
};

struct TOpInfo
{
    const char *Name;
    int WireBytes; // request + answer, RTU framing included
};

TOpInfo Info(TOp AOp)
{
    switch (AOp) {
    case TOp::Read13:
        return {"read 13 @688", 8 + 5 + 26};
    case TOp::Read125:
        return {"read 125 @1792", 8 + 5 + 250};
    case TOp::FileRec121:
        return {"file record 121", 12 + 7 + 242};
    }
    return {"", 0};
}

// P1's first file, record 0: a 242-byte profile record (121 registers).
constexpr uint16_t kFileP1 = 1 << 13;

double Median(std::vector<double> AValues)
{
    return Summarize(std::move(AValues)).Median;
}

bool LibTransaction(modbus_t *ACtx, TOp AOp)
{
    uint16_t regs[128];
    switch (AOp) {
    case TOp::Read13:
        return modbus_read_registers(ACtx, 688, 13, regs) == 13;
    case TOp::Read125:
        return modbus_read_registers(ACtx, 1792, 125, regs) == 125;
    case TOp::FileRec121: {
        const uint8_t raw[] = {1,      20, 7, 6, uint8_t(kFileP1 >> 8), uint8_t(kFileP1 & 0xFF), 0, 0, 0,
                               121};
        uint8_t rsp[MODBUS_RTU_MAX_ADU_LENGTH];
        return modbus_send_raw_request(ACtx, raw, sizeof raw) > 0 && modbus_receive_confirmation(ACtx, rsp) > 0;
    }
    }
    return false;
}

// Median ms per cycle of libmodbus, with or without the 20 ms pause before
// each request; negative on failure.
double RunLib(const QString &ADevice, TOp AOp, int AN, bool APause)
{
    const QByteArray dev = ADevice.toLocal8Bit();
    modbus_t *ctx = modbus_new_rtu(dev.constData(), kBaud, 'N', 8, 1);
    if (ctx == nullptr) return -1;
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return -1;
    }
    std::vector<double> cycles;
    bool ok = true;
    auto last = steady_clock::now();
    for (int i = 0; i <= AN && ok; ++i) { // the first cycle only starts the clock
        if (APause) std::this_thread::sleep_for(milliseconds(20));
        ok = LibTransaction(ctx, AOp);
        const auto now = steady_clock::now();
        if (i > 0) cycles.push_back(duration<double, std::milli>(now - last).count());
        last = now;
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return ok ? Median(cycles) : -1;
}

double RunOurs(const QString &ADevice, TOp AOp, int AN)
{
    TModBusClient client;
    bool opened = false;
    {
        QEventLoop loop;
        client.OpenPortSerial(ADevice, br115200, ptNONE, [&](bool AOpened, const QString &) {
            opened = AOpened;
            loop.quit();
        });
        loop.exec();
    }
    if (!opened) return -1;
    std::vector<double> cycles;
    bool failed = false;
    int done = 0;
    auto last = steady_clock::now();
    QEventLoop loop;
    std::function<void()> issue;
    const auto finish = [&](TMBCBError ACode) {
        const auto now = steady_clock::now();
        if (done > 0) cycles.push_back(duration<double, std::milli>(now - last).count());
        last = now;
        if (ACode != cbeNoError) {
            std::fprintf(stderr, "%s: %s\n", Info(AOp).Name, qPrintable(MBErrorText(ACode)));
            failed = true;
        }
        if (failed || ++done > AN)
            loop.quit();
        else
            issue();
    };
    issue = [&] {
        const auto onRegs = [&](uint8_t, TMBCBError ACode, const QString &, uint16_t, uint16_t,
                                const std::vector<uint16_t> &) { finish(ACode); };
        switch (AOp) {
        case TOp::Read13:
            client.ReadHoldingRegisters(1, 688, 13, onRegs);
            break;
        case TOp::Read125:
            client.ReadHoldingRegisters(1, 1792, 125, onRegs);
            break;
        case TOp::FileRec121:
            client.ReadFileRecord(1, kFileP1, 0, 121,
                                  [&](uint8_t, TMBCBError ACode, const QString &,
                                      const TModbusReadFileRecResponseData &) { finish(ACode); });
            break;
        }
    };
    issue();
    loop.exec();
    {
        QEventLoop closeLoop;
        client.ClosePort([&](bool, const QString &) { closeLoop.quit(); });
        closeLoop.exec();
    }
    return failed ? -1 : Median(cycles);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int n = IntOption(args, QStringLiteral("-n"), 30);
    const int reps = IntOption(args, QStringLiteral("-r"), 5);
    const QString peerName = TextOption(args, QStringLiteral("--peer"), QStringLiteral("sim"));
    QTextStream out(stdout);
    try {
        TPeer wire(QStringLiteral(ROVAV_BENCH_WIREPACE), {QString::number(kBaud), QStringLiteral("10"), QStringLiteral("36000")},
                   -1);
        const QStringList paths = wire.FirstLine().split(u' ', Qt::SkipEmptyParts);
        if (paths.size() != 2) throw std::runtime_error("wirepace gave no pty pair");
        const bool onSim = peerName == QStringLiteral("sim");
        const QStringList peerArgs =
            onSim ? QStringList{QStringLiteral("--rtu"), paths[0] + QStringLiteral(":%1:N").arg(kBaud),
                                QStringLiteral("--seed"), QStringLiteral("1")}
                  : QStringList{QStringLiteral("--rtu"), paths[0], QString::number(kBaud)};
        TPeer peer(onSim ? QStringLiteral(ROVAV_BENCH_SIM) : QStringLiteral(ROVAV_BENCH_MBSERVER), peerArgs, -1);
        out << QStringLiteral("Modbus RTU, %1 Bd 8N1 paced pty pair (wirepace), peer %2 (unit 1), %3 cycles "
                              "per sample, %4 samples, scheduler's choice of CPUs\n")
                   .arg(kBaud)
                   .arg(onSim ? QStringLiteral("dur207-sim") : QStringLiteral("libmodbus server"))
                   .arg(n)
                   .arg(reps)
            << "operation       | wire alone | bare exchange (libmodbus) | libmodbus + 20 ms sleep | ours | floor 20 ms + bare | ours / floor\n"
            << "                | ms         | min / median / max ms     | min / median / max ms   | min / median / max ms | ms (median) | min / median / max\n";
        out.flush();
        // libmodbus's server has no file-record read.
        std::vector<TOp> ops{TOp::Read13, TOp::Read125};
        if (onSim) ops.push_back(TOp::FileRec121);
        for (TOp op : ops) {
            std::vector<double> bare, paused, ours, ratio;
            if (RunLib(paths[1], op, 3, false) < 0) throw std::runtime_error(std::string("libmodbus failed: ") + Info(op).Name);
            for (int r = 0; r < reps; ++r) {
                const double b = RunLib(paths[1], op, n, false);
                const double p = RunLib(paths[1], op, n, true);
                const double o = RunOurs(paths[1], op, n);
                if (b < 0 || p < 0 || o < 0) throw std::runtime_error(std::string("transaction failed: ") + Info(op).Name);
                bare.push_back(b);
                paused.push_back(p);
                ours.push_back(o);
                ratio.push_back(o / (kSilenceMs + b));
            }
            const double wireMs = Info(op).WireBytes * 10.0 * 1000.0 / kBaud;
            out << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7\n")
                       .arg(QString::fromLatin1(Info(op).Name), -15)
                       .arg(wireMs, 0, 'f', 2)
                       .arg(Triple(Summarize(bare), 2))
                       .arg(Triple(Summarize(paused), 2))
                       .arg(Triple(Summarize(ours), 2))
                       .arg(kSilenceMs + Summarize(bare).Median, 0, 'f', 2)
                       .arg(Triple(Summarize(ratio), 3));
            out.flush();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_modbus_rtu: %s\n", e.what());
        return 1;
    }
    return 0;
}
