// record FILE [--seconds N]: a headless logger of the meter's measurement
// history. It runs the live page's reading chain (a status every 2000 ms,
// then the ring records it has not read yet) and writes the same CSV as the
// page's recording, until N seconds have passed or SIGINT / SIGTERM arrives;
// the file is closed cleanly either way.

#include "CliConnection.h"
#include "CliVerbs.h"

#include "pages/VAWLiveData.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace cli {

namespace {

// The poll below sends a status only when the port is open and the request queue is empty, so the
// 2000 ms period is a minimum spacing, not a fixed rate.
constexpr int kStatusPeriodMs = 2000;

// Write end of the self-pipe that turns a signal into an event-loop wake-up;
// the one piece of state a signal handler can reach.
volatile sig_atomic_t gStopPipe = -1;

// Only write(2) of one byte is done here, which is allowed inside a signal handler. With gStopPipe
// at -1 (no pipe, or after the destructor) a signal does nothing.
void OnStopSignal(int)
{
    if (gStopPipe >= 0) {
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(gStopPipe, &c, 1);
    }
}

// Restores the previous handlers and closes the pipe on every way out.
class TStopSignals
{
public:
    // If pipe() fails, both ends become -1, so ReadFd() reports no pipe and the handler writes
    // nothing.
    TStopSignals()
    {
        if (::pipe(FPipe) != 0)
            FPipe[0] = FPipe[1] = -1;
        // The write end is published before the handlers are installed, so a signal arriving right
        // after sigaction already finds the pipe.
        gStopPipe = FPipe[1];
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        // The previous dispositions are kept so the destructor can put them back.
        sigaction(SIGINT, &sa, &FOldInt);
        sigaction(SIGTERM, &sa, &FOldTerm);
    }
    // Handlers are restored first and the global cleared before the descriptors close, so
    // OnStopSignal cannot write to a descriptor already closed.
    ~TStopSignals()
    {
        sigaction(SIGINT, &FOldInt, nullptr);
        sigaction(SIGTERM, &FOldTerm, nullptr);
        gStopPipe = -1;
        for (int fd : FPipe)
            if (fd >= 0)
                ::close(fd);
    }
    // A copy would restore the handlers and close the same two descriptors a second time.
    TStopSignals(const TStopSignals &) = delete;
    TStopSignals &operator=(const TStopSignals &) = delete;
    int ReadFd() const { return FPipe[0]; }

private:
    int FPipe[2];
    struct sigaction FOldInt {};
    struct sigaction FOldTerm {};
};

// Reads one configuration record, running the event loop until it came.
template <class TRecord, class TEvent, class... TExtra>
QString ReadConfig(TDUR207Client &AClient, uint8_t AUnit, void (TDUR207Client::*AOp)(uint8_t),
                   TClientEvent<TEvent> TDUR207Client::*AEvent, TRecord &AOut)
{
    // The done flag matters because the answer may be raised inside the call to AOp: quit() before
    // exec() has no effect, and exec() would then wait for nothing.
    QEventLoop loop;
    bool done = false;
    QString error;
    const TBinding binding = AClient.Bind(AClient.*AEvent, [&](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                               const TRecord &AData, TExtra...) {
        // An empty error text falls back to MBErrorText of the code. An answer from another unit
        // is reported with its id, and only an answer from AUnit is copied into AOut.
        if (ACode != cbeNoError)
            error = AText.isEmpty() ? MBErrorText(ACode) : AText;
        else if (AID != AUnit)
            error = QCoreApplication::translate("CliRecord", "odpověď od jednotky %1").arg(AID);
        else
            AOut = AData;
        done = true;
        loop.quit();
    });
    (AClient.*AOp)(AUnit);
    if (!done)
        loop.exec();
    return error;
}

} // namespace

int RunRecord(const QStringList &AArgs)
{
    QStringList args = AArgs;
    TCliConnection conn;
    if (const QString error = TakeConnectionOptions(args, conn); !error.isEmpty())
        return UsageError(error);
    quint64 seconds = 0;
    // After removing the option and its value, i is stepped back so the element moved into place i
    // is also examined. For "--seconds=90", mid(10) skips the 10 characters of "--seconds=" and
    // leaves "90".
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            value = args[i + 1];
            args.remove(i, 2);
        } else if (args[i].startsWith(QLatin1String("--seconds="))) {
            value = args[i].mid(10);
            args.remove(i);
        } else {
            continue;
        }
        // The range 1..31,536,000 seconds is 365 days. A trailing "--seconds" with no value is not
        // taken here and fails the check below as a second argument.
        if (!ParseUInt(value, 1, 365ull * 86400, seconds))
            return UsageError(
                QCoreApplication::translate("CliRecord", "--seconds očekává celý počet sekund"));
        --i;
    }
    // Exactly one positional argument must remain, the output file, and it must not look like an
    // option.
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return UsageError(QCoreApplication::translate("CliRecord", "record očekává SOUBOR [--seconds N]"));
    const QString fileName = args[0];

    QTextStream err(stderr);
    TDUR207Client client;
    client.SetOperationTimeout(conn.timeout);
    if (const QString error = OpenClientPort(client, conn); !error.isEmpty()) {
        err << "rovav-cli: " << error << "\n";
        return kExitFailed;
    }

    // The scale of the recording comes from both configurations.
    TDUR207_config_factory factory{};
    TDUR207_config_user user{};
    // The template arguments are spelled out because the factory answer has one extra bool, and
    // the TExtra pack cannot be deduced; for the user configuration the pack stays empty and
    // everything is deduced.
    QString error = ReadConfig<TDUR207_config_factory, TDUR207Client::Ton_zur_read_config_factory, bool>(
        client, conn.unit, &TDUR207Client::zur_read_config_factory, &TDUR207Client::on_zur_read_config_factory,
        factory);
    // The user configuration is read only after the factory one succeeded, so a single error is
    // reported.
    if (error.isEmpty())
        error = ReadConfig(client, conn.unit, &TDUR207Client::zur_read_config_user,
                           &TDUR207Client::on_zur_read_config_user, user);
    if (!error.isEmpty()) {
        err << "rovav-cli: " << QCoreApplication::translate("CliRecord", "konfigurace: %1").arg(error)
            << "\n";
        return kExitFailed;
    }

    TVAWLiveData live;
    // The scales must be set before StartLog, which receives Scale.
    live.Scale.UpdateScales(user, factory);
    // A log that cannot be started throws EMeasurementLogError; the run then ends before any
    // request is sent.
    try {
        live.Log.StartLog(fileName, live.History, live.Scale);
    } catch (const EMeasurementLogError &e) {
        err << "rovav-cli: " << e.Message() << "\n";
        return kExitFailed;
    }

    QEventLoop loop;
    int exitCode = kExitOk;
    TDUR207_status status{};
    // Only an nsRead step sends a request. Any other step leaves the chain idle until the next
    // status answer starts it again.
    auto read = [&](const TMFileReader::TStep &AStep) {
        if (AStep.Next == TMFileReader::nsRead)
            client.zur_read_filerec_mfile(conn.unit, static_cast<uint16_t>(AStep.RecNo));
    };
    // No answer may arrive into the handlers after this frame is gone.
    std::vector<TBinding> bindings;
    bindings.push_back(client.Bind(client.on_zur_read_status, [&](uint8_t AID, TMBCBError ACode, const QString &,
                                                                  const TDUR207_status &AData) {
        // Errors, answers from another unit and an empty ring are ignored. The last good status is
        // kept because each record answer is handled against it.
        if (ACode != cbeNoError || AID != conn.unit || AData.mfile_rec_count == 0)
            return;
        status = AData;
        read(live.OnStatus(AData, NowDateTime()));
    }));
    bindings.push_back(client.Bind(client.on_zur_read_filerec_mfile, [&](uint8_t AID, TMBCBError ACode, const QString &,
                                                                         const TDUR207_measurement_values &AData) {
        // Failed or foreign answers are still passed to OnAnswer, with false, and its returned
        // step decides what to read next.
        const auto r = live.OnAnswer(ACode == cbeNoError && AID == conn.unit, ACode, AData, status, NowDateTime());
        // A failed CSV write stops the recording with a failure exit code.
        if (!r.LogError.isEmpty()) {
            err << "rovav-cli: " << r.LogError << "\n";
            exitCode = kExitFailed;
            loop.quit();
            return;
        }
        read(r.Step);
    }));

    QTimer poll;
    poll.setInterval(kStatusPeriodMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (client.PortOpened() && client.RequestQueueIsEmpty())
            client.zur_read_status(conn.unit);
    });
    // Only a closing port ends the recording. Its text, when present, is appended to the message.
    bindings.push_back(client.Bind(client.onPortOpenClose, [&](bool AOpened, const QString &AText) {
        if (!AOpened) {
            err << "rovav-cli: "
                << (AText.isEmpty() ? QCoreApplication::translate("CliRecord", "port uzavřen")
                                    : QCoreApplication::translate("CliRecord", "port uzavřen: %1").arg(AText))
                << "\n";
            exitCode = kExitFailed;
            loop.quit();
        }
    }));
    TStopSignals stopSignals;
    std::unique_ptr<QSocketNotifier> stop;
    // The handler's byte makes the read end readable, and activated() quits the loop. Without a
    // pipe there is no notifier.
    if (stopSignals.ReadFd() >= 0) {
        stop = std::make_unique<QSocketNotifier>(stopSignals.ReadFd(), QSocketNotifier::Read);
        QObject::connect(stop.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    // Without --seconds, seconds stays 0, so only a signal, a closed port or a log error ends the
    // loop.
    if (seconds > 0)
        QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);

    err << "rovav-cli: " << QCoreApplication::translate("CliRecord", "záznam do %1").arg(fileName) << "\n";
    err.flush();
    // The first status goes out at once instead of after the first 2000 ms timer period.
    client.zur_read_status(conn.unit);
    poll.start();
    loop.exec();
    poll.stop();

    // The handlers are dropped before the log is closed, so no late answer can feed rows into a
    // closed log.
    bindings.clear();
    // The row count is taken from History before StopLog.
    const int rows = live.History.ValuesCount();
    live.Log.StopLog();
    err << "rovav-cli: " << QCoreApplication::translate("CliRecord", "zapsáno záznamů: %1").arg(rows) << "\n";
    return exitCode;
}

} // namespace cli
