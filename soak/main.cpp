// rovav-soak: the viewer's main window, offscreen, against a faulty
// dur207-sim for a given time, as an operator would use it: every tab in
// turn, profile downloads P1..P4, recordings on the "V, A, W" page, and now
// and then a disconnect and reconnect; over TCP and, when socat is there,
// over RTU through a pseudo-terminal pair for the second half. It prints a
// status line every 30 s and a summary at the end, and fails on a hang, a
// request queue that grows without bound or an unexpected dialog.
//
//   rovav-soak [MINUTES] [--faults LIST] [--seed N] [--no-rtu] [--sim PATH] [--no-teardown]

#include "SoakDialogs.h"
#include "SoakMonitor.h"
#include "SoakSimulator.h"

#include "app/FormMain.h"
#include "app/FormPageZur.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "pages/FormPageVAW.h"
#include "storage/FormPageStorage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include <malloc.h>
#include <sys/types.h>

namespace {

constexpr const char *kDefaultFaults = "noanswer:p=0.01,delay:300:p=0.02,split:50:p=0.02,badcrc:p=0.02";
constexpr int kTabDwellMs = 3000;      // more than one 2000 ms polling pass
constexpr int kRecordingMs = 5000;
constexpr int kConnectWaitMs = 30000;
constexpr int kDownloadWaitMs = 120000;
constexpr int kReconnectEveryCycles = 2;

void Print(const QString &AText)
{
    std::printf("%s\n", qPrintable(AText));
    std::fflush(stdout);
}

// Ends the process when the user-interface thread stops beating: a stuck
// event loop runs none of the monitor's checks. The peers are stopped by
// their process ids first.
class TSoakWatchdog
{
public:
    explicit TSoakWatchdog(std::vector<qint64> APids) : FPids(std::move(APids)) { Beat(); }
    ~TSoakWatchdog()
    {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }
    void Start() { FThread = std::thread([this] { Run(); }); }
    void Beat() { FBeat = Now(); }

private:
    static int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Run()
    {
        std::unique_lock lock(FMutex);
        while (!FWake.wait_for(lock, std::chrono::seconds(1), [this] { return FStop; })) {
            if (Now() - FBeat > TSoakMonitor::kHangSeconds * 1000) {
                std::fprintf(stdout, "HANG: the user-interface thread has not run for %d s\n",
                             TSoakMonitor::kHangSeconds);
                std::fflush(stdout);
                for (qint64 pid : FPids)
                    if (pid > 0)
                        ::kill(pid_t(pid), SIGTERM);
                std::_Exit(4);
            }
        }
    }

    std::vector<qint64> FPids;
    std::atomic<int64_t> FBeat{0};
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

// Counts the client's completions: each is handed to the user-interface
// thread as one queued call on the client object.
class TCompletionCounter : public QObject
{
public:
    explicit TCompletionCounter(TSoakMonitor &AMonitor) : FMonitor(AMonitor) {}

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::MetaCall)
            FMonitor.NoteCompletion();
        return QObject::eventFilter(AObject, AEvent);
    }

private:
    TSoakMonitor &FMonitor;
};

class TSoakRun
{
public:
    TSoakRun(TMainForm &AForm, TSoakMonitor &AMonitor, TSoakDialogs &ADialogs, const QString &ADir,
             double ASeconds)
        : FForm(AForm), FMonitor(AMonitor), FDialogs(ADialogs), FDir(ADir), FSeconds(ASeconds)
    {
        FStorage = qobject_cast<TPageStorageForm *>(FForm.Page(TMainForm::tabStorage));
        FVAW = qobject_cast<TPageVAWForm *>(FForm.Page(TMainForm::tabVAW));
        QObject::connect(&FStorage->LoadData(), &TPSLoadData::Finished, &FContext, [this] {
            const TPSLoadData &load = FStorage->LoadData();
            FMonitor.NoteDownload(load.LoadedCount(), load.LastMessage());
            if (!load.LastMessage().isEmpty())
                FDialogs.ExpectError(load.LastMessage());
        });
    }

    bool TimeLeft() const { return FMonitor.Elapsed() < FSeconds && !FMonitor.MustStop(); }

    // Runs the event loop for AMs (less when the run has to end).
    void Pump(int AMs) { WaitFor([] { return false; }, AMs); }

    bool WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs)
    {
        QTimer wake; // keeps the loop turning while the worker is busy
        wake.start(20);
        const double end = FMonitor.Elapsed() + ATimeoutMs / 1000.0;
        while (!ACondition()) {
            if (FMonitor.Elapsed() > end || FMonitor.MustStop())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    bool Connect(int ARow, const char *AWhat)
    {
        FForm.SelectRow(ARow);
        Click(&FForm, "BtnConnect");
        const bool ok = WaitFor([this] { return FForm.ZurConnected(); }, kConnectWaitMs);
        if (!ok && !FMonitor.MustStop())
            FMonitor.NoteNote(QStringLiteral("%1: not connected within %2 s").arg(QLatin1String(AWhat)).arg(kConnectWaitMs / 1000));
        return ok;
    }

    void Reconnect(int ARow)
    {
        Click(&FForm, "BtnDisconnect");
        WaitFor([this] { return !FForm.PortOpened() && !FForm.PortOpenClosePending(); }, kConnectWaitMs);
        Pump(500);
        FMonitor.NoteReconnect(Connect(ARow, "reconnect"));
    }

    // One pass over the visible tabs.
    void Cycle()
    {
        QTabWidget *tabs = FForm.Tabs();
        for (int i = 0; i < tabs->count() && TimeLeft(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            FMonitor.NoteTabVisit();
            if (i == TMainForm::tabStorage)
                Downloads();
            else if (i == TMainForm::tabVAW)
                Recording();
            else
                Pump(kTabDwellMs);
        }
    }

private:
    static void Click(QWidget *AParent, const char *AName)
    {
        if (auto *b = AParent->findChild<QAbstractButton *>(QLatin1String(AName)))
            b->click();
    }

    // P1..P4: the profile's button loads the interval shown, ">>" the newest.
    void Downloads()
    {
        for (int p = 1; p <= 4 && TimeLeft(); ++p) {
            for (const QString &button : {QStringLiteral("BtnP%1").arg(p), QStringLiteral("BtnLast")}) {
                if (!FForm.ZurConnected())
                    break;
                if (auto *b = FStorage->findChild<QAbstractButton *>(button))
                    b->click();
                if (!WaitFor([this] { return !FStorage->LoadData().LoadDataInProgress(); }, kDownloadWaitMs)
                    && !FMonitor.MustStop())
                    FMonitor.NoteNote(QStringLiteral("P%1 download not finished within %2 s")
                                          .arg(p)
                                          .arg(kDownloadWaitMs / 1000));
                // The error box of a download that ended with a message is
                // posted; let it come before the next click.
                Pump(300);
            }
        }
        Pump(kTabDwellMs);
    }

    void Recording()
    {
        const QString file = QStringLiteral("%1/recording_%2.csv").arg(FDir).arg(++FRecordings);
        FDialogs.ArmSaveFile(file);
        auto *start = FVAW->findChild<QAction *>(QStringLiteral("MenuLogStart"));
        auto *stop = FVAW->findChild<QAction *>(QStringLiteral("MenuLogStop"));
        start->trigger();
        if (!FVAW->LiveData().Log.IsActive()) {
            FMonitor.NoteNote(QStringLiteral("recording did not start"));
            Pump(kTabDwellMs);
            return;
        }
        Pump(kRecordingMs);
        stop->trigger();
        if (FVAW->LiveData().Log.IsActive())
            FMonitor.NoteNote(QStringLiteral("recording did not stop"));
        QFile f(file);
        int lines = 0;
        if (f.open(QIODevice::ReadOnly))
            lines = int(f.readAll().count('\n'));
        FMonitor.NoteRecording(lines);
        f.remove();
    }

    QObject FContext; // ends the run's connections with the run, before the window goes
    TMainForm &FForm;
    TSoakMonitor &FMonitor;
    TSoakDialogs &FDialogs;
    QString FDir;
    double FSeconds;
    TPageStorageForm *FStorage = nullptr;
    TPageVAWForm *FVAW = nullptr;
    int FRecordings = 0;
};

// The offscreen platform's notes on every window would bury the figures.
void QuietHandler(QtMsgType AType, const QMessageLogContext &, const QString &AText)
{
    if (AType == QtDebugMsg || AType == QtInfoMsg || AText.contains(QLatin1String("propagateSizeHints"))
        || AText.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(AText));
}

struct TArgs
{
    double Minutes = 10;
    QString Faults = QString::fromLatin1(kDefaultFaults);
    QString Seed = QStringLiteral("207");
    QString Sim = QStringLiteral(ROVAV_SOAK_SIM);
    bool Rtu = true;
    // For heap profilers: end the process right after the summary, so what
    // is still allocated then is what the run has gathered.
    bool NoTeardown = false;
};

bool ParseArgs(const QStringList &AArgs, TArgs &AOut)
{
    for (int i = 1; i < AArgs.size(); ++i) {
        const QString &a = AArgs[i];
        const bool hasValue = i + 1 < AArgs.size();
        if (a == QLatin1String("--faults") && hasValue)
            AOut.Faults = AArgs[++i];
        else if (a == QLatin1String("--seed") && hasValue)
            AOut.Seed = AArgs[++i];
        else if (a == QLatin1String("--sim") && hasValue)
            AOut.Sim = AArgs[++i];
        else if (a == QLatin1String("--no-rtu"))
            AOut.Rtu = false;
        else if (a == QLatin1String("--no-teardown"))
            AOut.NoTeardown = true;
        else {
            bool ok = false;
            AOut.Minutes = a.toDouble(&ok);
            if (!ok || AOut.Minutes <= 0)
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(QuietHandler);
    QApplication app(argc, argv);
    TArgs args;
    if (!ParseArgs(app.arguments(), args)) {
        std::fprintf(stderr, "usage: rovav-soak [MINUTES] [--faults LIST] [--seed N] [--no-rtu] [--sim PATH] [--no-teardown]\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "rovav-soak: no temporary folder\n");
        return 2;
    }

    TSoakPtyPair pty;
    const bool rtu = args.Rtu && pty.Start();
    QStringList simArgs{QStringLiteral("--seed"), args.Seed, QStringLiteral("--history-days"), QStringLiteral("35")};
    if (!args.Faults.isEmpty())
        simArgs << QStringLiteral("--faults") << args.Faults;
    if (rtu)
        simArgs << QStringLiteral("--rtu") << pty.Paths[1] + QStringLiteral(":115200:N");
    TSoakSimulator sim;
    if (!sim.Start(args.Sim, simArgs, dir.path())) {
        std::fprintf(stderr, "rovav-soak: %s\n", qPrintable(sim.Error()));
        return 2;
    }
    const QString heading = QStringLiteral("faults \"%1\", %2")
                                .arg(args.Faults, rtu ? QStringLiteral("TCP then RTU") : QStringLiteral("TCP only"));
    Print(QStringLiteral("rovav-soak: %1 min, dur207-sim pid %2 on 127.0.0.1:%3%4, %5")
              .arg(args.Minutes)
              .arg(sim.Pid())
              .arg(sim.TcpPort())
              .arg(rtu ? QStringLiteral(" and ") + pty.Paths[1] : QString())
              .arg(heading));

    // The device list: the simulator over TCP and over the serial line.
    const QString listFile = dir.path() + QStringLiteral("/soak.zur");
    {
        TQALList list;
        TQALObj *tcp = list.Insert();
        tcp->Caption = QStringLiteral("Simulátor TCP");
        tcp->PortType = qptTCP;
        tcp->Host = QStringLiteral("127.0.0.1");
        tcp->Port = sim.TcpPort();
        if (rtu) {
            TQALObj *serial = list.Insert();
            serial->Caption = QStringLiteral("Simulátor RTU");
            serial->PortType = qptSerial;
            serial->COMPort = pty.Paths[0];
            serial->COMPortBdr = br115200;
            serial->COMPortPty = ptNONE;
        }
        list.SaveToFile(listFile);
    }

    TSoakMonitor monitor;
    TSoakDialogs dialogs(monitor);
    int exitCode = 0;
    {
        TMainForm form({QString(), &dialogs, false});
        form.resize(1280, 800);
        form.show();
        form.ListDocument().Load(listFile);

        TDUR207Client &client = form.ZurClient();
        TCompletionCounter counter(monitor);
        client.installEventFilter(&counter);
        QObject::connect(&form.Session(), &TZurSession::LinkError,
                         [&monitor](TMBCBError, const QString &AText) { monitor.NoteLinkError(AText); });

        const auto *vaw = qobject_cast<TPageVAWForm *>(form.Page(TMainForm::tabVAW));
        TSoakWatchdog watchdog({sim.Pid(), rtu ? pty.Pid() : 0});
        QTimer tick;
        int seconds = 0;
        QObject::connect(&tick, &QTimer::timeout, &form, [&] {
            watchdog.Beat();
            monitor.Sample(client.RequestQueueLength(), form.PortOpened() || form.PortOpenClosePending(),
                           sim.RssKb());
            const TMeasurementHistory &history = vaw->LiveData().History;
            const struct mallinfo2 m = mallinfo2();
            monitor.NoteHeld(long((m.uordblks + m.hblkhd) / 1024), long((m.arena + m.hblkhd) / 1024),
                             long(history.MemoryBytes() / 1024), history.ValuesCount());
            if (!sim.Running())
                monitor.NoteNote(QStringLiteral("dur207-sim has ended"));
            if (++seconds % 30 == 0)
                Print(monitor.StatusLine());
        });
        tick.start(1000);
        watchdog.Start();

        TSoakRun run(form, monitor, dialogs, dir.path(), args.Minutes * 60);
        const double rtuFrom = rtu ? args.Minutes * 30 : args.Minutes * 60 + 1;
        int row = 0;
        if (run.Connect(row, "connect")) {
            for (int cycle = 1; run.TimeLeft(); ++cycle) {
                if (row == 0 && monitor.Elapsed() >= rtuFrom) {
                    row = 1;
                    Print(QStringLiteral("%1 switching to RTU on %2").arg(monitor.ClockText(), pty.Paths[0]));
                    run.Reconnect(row);
                } else if (cycle % kReconnectEveryCycles == 0) {
                    Print(QStringLiteral("%1 reconnect").arg(monitor.ClockText()));
                    run.Reconnect(row);
                }
                run.Cycle();
            }
        }
        if (!monitor.MustStop()) {
            form.Disconnect(true);
            tick.stop();
        }
        Print(monitor.StatusLine());
        for (const QString &line : monitor.Summary(heading))
            Print(line);
        // How much of the resident memory is free memory the allocator keeps:
        // it goes back to the system when asked to.
        malloc_trim(0);
        Print(QStringLiteral("  after malloc_trim(0): RSS %1 kB, held by malloc %2 kB")
                  .arg(ProcStatusKb(QStringLiteral("self"), "VmRSS"))
                  .arg(long((mallinfo2().arena + mallinfo2().hblkhd) / 1024)));
        if (!monitor.Failures().isEmpty())
            exitCode = 1;
        if (monitor.MustStop() || args.NoTeardown) {
            // The worker may be stuck; ending the window would wait for it.
            sim.Stop();
            pty.Stop();
            std::fflush(stdout);
            std::_Exit(monitor.MustStop() ? 3 : exitCode);
        }
    }
    if (!sim.Running())
        Print(QStringLiteral("dur207-sim stderr: ") + sim.ErrorOutput());
    sim.Stop();
    return exitCode;
}
