// rovav-collector: keeps every meter of a device list in the history
// archive. See README.md in this folder.

#include "base/Language.h"
#include "Collector.h"
#include "CollectorHttp.h"
#include "CollectorMetrics.h"
#include "CollectorMqtt.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalFd = -1; // write end of the signal pipe; set once before the handlers

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalFd, &c, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rovav"));
    InstallUiLanguage(ResolveUiLanguage(ViewerLanguageChoice()));
    QTextStream out(stdout), err(stderr);
    TCollectorOptions options;
    try {
        options = ParseCollectorOptions(app.arguments().mid(1));
    } catch (const ECollectorUsage &e) {
        err << "rovav-collector: " << e.message() << "\n" << CollectorUsage();
        return kCollectorExitUsage;
    }
    if (options.Help) {
        out << CollectorUsage();
        return kCollectorExitOk;
    }
    if (options.Verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("rovav.collector*.debug=true\nrovav.modbus.debug=true"));

    // SIGINT / SIGTERM end the run from the event loop, never from inside
    // the handler.
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        err << "rovav-collector: "
            << QCoreApplication::translate("CollectorMain", "nelze nastavit obsluhu signálů") << "\n";
        return kCollectorExitFatal;
    }
    gSignalFd = fds[0];
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    auto line = [](QTextStream &AStream) {
        return [&AStream](const QString &AText) { AStream << AText << "\n" << Qt::flush; };
    };
    auto errLine = [&err](const QString &AText) { err << "rovav-collector: " << AText << "\n" << Qt::flush; };
    TCollector collector(options, line(out), errLine);
    std::unique_ptr<TCollectorMqtt> mqtt; // said goodbye to before the collector goes
    QSocketNotifier notifier(fds[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &collector, [&] {
        char buf[16];
        [[maybe_unused]] const ssize_t n = ::read(fds[1], buf, sizeof buf);
        collector.Stop();
    });
    int exitCode = kCollectorExitOk;
    QObject::connect(&collector, &TCollector::Finished, &app, [&](int ACode) {
        exitCode = ACode;
        if (mqtt)
            mqtt->Stop();
        app.quit();
    });
    std::unique_ptr<TCollectorHttp> http;
    if (options.MetricsPort >= 0) {
        http = std::make_unique<TCollectorHttp>([&collector] { return FormatCollectorMetrics(collector.State()); });
        QString error;
        if (!http->Listen(options.MetricsHost, quint16(options.MetricsPort), &error)) {
            errLine(error);
            return kCollectorExitFatal;
        }
        const QString host = options.MetricsHost.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(options.MetricsHost)
                                                                            : options.MetricsHost;
        out << "metrics: http://" << host << ":" << http->Port() << "/metrics\n" << Qt::flush;
    }
    if (!options.MqttUrl.isEmpty()) {
        TMqttSettings settings;
        QString error;
        if (!ParseMqttUrl(options.MqttUrl, settings, &error)
            || (!options.MqttCredentials.isEmpty() && !ReadMqttCredentials(options.MqttCredentials, settings, &error))) {
            errLine(error);
            return kCollectorExitUsage;
        }
        settings.CaFile = options.MqttCaFile;
        mqtt = std::make_unique<TCollectorMqtt>(settings, collector.State(), line(out), errLine);
        if (!mqtt->Start(&error)) {
            errLine(error);
            return kCollectorExitFatal;
        }
    }
    if (!collector.Start())
        return kCollectorExitFatal;
    app.exec();
    return exitCode;
}
