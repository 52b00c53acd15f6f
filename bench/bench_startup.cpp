// Start-up and memory of the viewer, offscreen.
//
// Start-up: each run is a fresh process (this program re-executed); the
// clock starts just before the process is spawned and stops when the main
// window's first frame has been painted (also printed: the first expose of
// its window, the moment the window has been built, the QApplication, and
// the part spent before main(): loading and relocating the libraries). Runs alternate between TMainForm and a reference: a bare
// QMainWindow with a QTabWidget of 12 empty tabs in the same binary, so the
// ratio shows what our window costs on top of Qt's own.
//
// Memory: peak resident size (VmHWM) of a fresh process with the main window
// connected to dur207-sim (a separate process, so its memory is not counted)
// after every page has been visited once and has had data; against the same
// figure of the reference after all its tabs were shown.
//
//   bench_startup [-n RUNS] [--no-memory]

#include "BenchCommon.h"

#include "app/FormMain.h"
#include "app/FormPageZur.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

constexpr int kRefTabs = 12;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// kB of one line of /proc/self/status ("VmHWM", "VmRSS").
long StatusKb(const char *AKey)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(AKey) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

std::unique_ptr<QMainWindow> MakeReference()
{
    auto w = std::make_unique<QMainWindow>();
    auto *tabs = new QTabWidget(w.get());
    for (int i = 0; i < kRefTabs; ++i)
        tabs->addTab(new QWidget(tabs), QStringLiteral("Záložka %1").arg(i + 1));
    w->setCentralWidget(tabs);
    w->setWindowTitle(QStringLiteral("reference"));
    return w;
}

// Notes the first expose of any window and the end of the first frame of
// the watched widget (the moment after its first paint has been handled).
class TFirstFrame : public QObject
{
public:
    explicit TFirstFrame(QWidget *AWidget) : FWidget(AWidget) {}
    int64_t Expose = 0;
    int64_t Frame = 0;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Expose && !Expose && qobject_cast<QWindow *>(AObject))
            Expose = NowNs();
        else if (AEvent->type() == QEvent::Paint && AObject == FWidget && !FPaintSeen) {
            FPaintSeen = true;
            QTimer::singleShot(0, this, [this] { Frame = NowNs(); });
        }
        return false;
    }

private:
    QWidget *FWidget;
    bool FPaintSeen = false;
};

// Runs the event loop until the condition holds or the time is up; a short
// timer keeps the loop waking while the worker thread is busy.
bool PumpUntil(const std::function<bool()> &ACondition, int ATimeoutMs)
{
    QTimer wake;
    wake.start(5);
    QElapsedTimer t;
    t.start();
    while (!ACondition()) {
        if (t.elapsed() > ATimeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Whatever a page asks for is answered silently but noted, so that a
// message box can neither block the run nor pass unseen.
class TQuietDialogs : public TDialogProvider
{
public:
    int Messages = 0;
    void ShowErrorMessage(QWidget *, const QString &AText) override { Note("error", AText); }
    void ShowInfoMessage(QWidget *, const QString &AText) override { Note("info", AText); }
    bool AskOkCancel(QWidget *, const QString &AText) override { Note("ask", AText); return false; }
    TAskResult AskYesNoCancel(QWidget *, const QString &AText) override
    {
        Note("ask", AText);
        return arCancel;
    }
    QString OpenFileName(QWidget *, const TFileDialogRequest &) override { return {}; }
    QString SaveFileName(QWidget *, const TFileDialogRequest &) override { return {}; }
    bool AskPIN(QWidget *, uint32_t &) override { return false; }
    bool AskNewPIN(QWidget *, uint32_t &, uint32_t &) override { return false; }
    bool EditZURObj(QWidget *, TQALObj &) override { return false; }
    bool PickColor(QWidget *, QColor &) override { return false; }

private:
    void Note(const char *AKind, const QString &AText)
    {
        ++Messages;
        std::fprintf(stderr, "  (dialog %s: %s)\n", AKind, qPrintable(AText));
    }
};

// ---- child processes ----

// The offscreen platform's notes on every window would bury the figures.
void QuietHandler(QtMsgType AType, const QMessageLogContext &, const QString &AText)
{
    if (AType == QtDebugMsg || AType == QtInfoMsg || AText.contains(QLatin1String("propagateSizeHints")) ||
        AText.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(AText));
}

int ChildStartup(bool AMain, int64_t AMainNs, int &argc, char **argv)
{
    QApplication app(argc, argv);
    const int64_t appNs = NowNs();
    std::unique_ptr<QMainWindow> w;
    if (AMain)
        w = std::make_unique<TMainForm>(TMainForm::TOptions{});
    else
        w = MakeReference();
    w->resize(kWidth, kHeight);
    const int64_t builtNs = NowNs();
    TFirstFrame probe(w.get());
    app.installEventFilter(&probe);
    w->show();
    if (!PumpUntil([&] { return probe.Frame != 0; }, 20000)) return 2;
    std::printf("%" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", AMainNs, appNs, builtNs,
                probe.Expose, probe.Frame);
    std::fflush(stdout);
    return 0;
}

int ChildMemory(bool AMain, int &argc, char **argv)
{
    QApplication app(argc, argv);
    if (!AMain) {
        auto w = MakeReference();
        w->resize(kWidth, kHeight);
        w->show();
        auto *tabs = static_cast<QTabWidget *>(w->centralWidget());
        for (int i = 0; i < kRefTabs; ++i) {
            tabs->setCurrentIndex(i);
            tabs->repaint();
            QCoreApplication::processEvents();
        }
        std::printf("reference: VmHWM %ld kB, VmRSS %ld kB\n", StatusKb("VmHWM"), StatusKb("VmRSS"));
        return 0;
    }

    bench::TPeer sim(QStringLiteral(ROVAV_BENCH_SIM),
                     {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--seed"), QStringLiteral("1")},
                     -1);
    TQuietDialogs dialogs;
    TMainForm::TOptions options;
    options.Dialogs = &dialogs;
    TMainForm form(options);
    form.resize(kWidth, kHeight);
    TFirstFrame probe(&form);
    app.installEventFilter(&probe);
    form.show();
    PumpUntil([&] { return probe.Frame != 0; }, 20000);
    app.removeEventFilter(&probe);
    std::printf("main window shown: VmHWM %ld kB\n", StatusKb("VmHWM"));

    TQALObj entry;
    entry.Caption = QStringLiteral("Simulátor");
    entry.UnitID = 1;
    entry.PortType = qptTCP;
    entry.Host = QStringLiteral("127.0.0.1");
    entry.Port = sim.TcpPort();
    form.Connect(&entry);
    if (!PumpUntil([&] { return form.ZurConnected(); }, 15000)) {
        std::fprintf(stderr, "not connected to the simulator\n");
        return 2;
    }
    std::printf("connected: VmHWM %ld kB\n", StatusKb("VmHWM"));

    form.RevealCalibrationTab();
    QTabWidget *tabs = form.Tabs();
    TDUR207Client &client = form.ZurClient();
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) {
            std::printf("  tab %2d \"%s\" not reachable, skipped\n", i, qPrintable(tabs->tabText(i)));
            continue;
        }
        QElapsedTimer t;
        t.start();
        tabs->setCurrentIndex(i);
        // Polling passes of our own instead of waiting for the 2 s timer.
        // A pass goes out once the queue is empty; when the third has gone
        // out, every answer of the first has been handed to the pages.
        int passes = 0;
        const bool done = PumpUntil(
            [&] {
                if (client.RequestQueueIsEmpty() && !form.PortOpenClosePending()) {
                    if (passes == 3) return true;
                    form.RefreshPass();
                    ++passes;
                }
                return false;
            },
            30000);
        tabs->currentWidget()->repaint();
        std::printf("  tab %2d %-24s %s in %6.1f ms, VmHWM %ld kB\n", i, qPrintable(tabs->tabText(i)),
                    done ? "data" : "TIMEOUT", t.nsecsElapsed() / 1e6, StatusKb("VmHWM"));
    }
    std::printf("every page visited: VmHWM %ld kB, VmRSS %ld kB, still connected: %s, dialogs: %d\n",
                StatusKb("VmHWM"), StatusKb("VmRSS"), form.ZurConnected() ? "yes" : "no", dialogs.Messages);
    form.Disconnect(true);
    return 0;
}

// ---- the driver ----

struct TRun
{
    bool Ok = false;
    std::string Out;
    int64_t Spawn = 0;
};

TRun Spawn(const std::vector<std::string> &AArgs)
{
    TRun r;
    int fd[2];
    if (pipe(fd) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fd[1], 1);
    posix_spawn_file_actions_addclose(&fa, fd[0]);
    std::vector<char *> argv;
    for (const std::string &a : AArgs)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    r.Spawn = NowNs();
    const int rc = posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fd[1]);
    if (rc != 0) {
        close(fd[0]);
        return r;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fd[0], buf, sizeof buf)) > 0)
        r.Out.append(buf, size_t(n));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

struct TSeries
{
    std::vector<double> Load, App, Built, Expose, Frame;
};

void PrintSeries(const char *AName, const TSeries &AS)
{
    std::printf("%-10s spawn→main %s | →QApplication %s | →window built %s | →expose %s | →first frame %s ms\n",
                AName, qPrintable(bench::Triple(bench::Summarize(AS.Load))),
                qPrintable(bench::Triple(bench::Summarize(AS.App))),
                qPrintable(bench::Triple(bench::Summarize(AS.Built))),
                qPrintable(bench::Triple(bench::Summarize(AS.Expose))),
                qPrintable(bench::Triple(bench::Summarize(AS.Frame))));
}

} // namespace

int main(int argc, char *argv[])
{
    const int64_t mainNs = NowNs();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.value(0) == QLatin1String("--child") || args.value(0) == QLatin1String("--memory")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(QuietHandler);
        const bool ours = args.value(1) == QLatin1String("main");
        return args.value(0) == QLatin1String("--child") ? ChildStartup(ours, mainNs, argc, argv)
                                                         : ChildMemory(ours, argc, argv);
    }

    const int runs = bench::IntOption(args, QStringLiteral("-n"), 15);
    // The children inherit the platform; set it before the first spawn.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::printf("start-up, offscreen, %dx%d, %d runs each, alternating (min / median / max):\n", kWidth, kHeight,
                runs);
    TSeries ours, ref;
    // One unmeasured run of each to warm the page cache.
    Spawn({argv[0], "--child", "main"});
    Spawn({argv[0], "--child", "ref"});
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool isMain = k == 0;
            const TRun r = Spawn({argv[0], "--child", isMain ? "main" : "ref"});
            long long m = 0, a = 0, b = 0, e = 0, f = 0;
            if (!r.Ok || std::sscanf(r.Out.c_str(), "%lld %lld %lld %lld %lld", &m, &a, &b, &e, &f) != 5) {
                std::fprintf(stderr, "run %d (%s) failed\n", i, isMain ? "main" : "ref");
                continue;
            }
            TSeries &s = isMain ? ours : ref;
            s.Load.push_back((m - r.Spawn) / 1e6);
            s.App.push_back((a - r.Spawn) / 1e6);
            s.Built.push_back((b - r.Spawn) / 1e6);
            s.Expose.push_back((e - r.Spawn) / 1e6);
            s.Frame.push_back((f - r.Spawn) / 1e6);
        }
    }
    PrintSeries("TMainForm", ours);
    PrintSeries("reference", ref);
    if (!ours.Frame.empty() && !ref.Frame.empty()) {
        const double o = bench::Summarize(ours.Frame).Median, r = bench::Summarize(ref.Frame).Median;
        std::printf("first frame, medians: ours %.1f ms, reference %.1f ms, ratio %.2f, ours - reference %.1f ms "
                    "(target ≤ 400 ms: %s)\n",
                    o, r, o / r, o - r, o <= 400 ? "met" : "missed");
    }

    if (args.contains(QStringLiteral("--no-memory"))) return 0;
    std::printf("\npeak memory:\n");
    for (const char *kind : {"ref", "main"}) {
        const TRun r = Spawn({argv[0], "--memory", kind});
        std::fputs(r.Out.c_str(), stdout);
        if (!r.Ok) std::printf("memory run (%s) failed\n", kind);
    }
    return 0;
}
