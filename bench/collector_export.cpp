// The collector's exports with 1000 meters (a synthetic state: every meter
// with a snapshot, a few read errors):
//  - GET /metrics: the whole round trip over 127.0.0.1, against the same
//    server handing out a ready-made body of the same size (the floor of
//    Qt HTTP Server and the socket), and the formatting alone;
//  - MQTT: one round of state messages of every meter handed to a local
//    mosquitto until a subscriber got them all, against the same number of
//    ready-made payloads published by the same client library.
// Usage: bench_collector_export [-r ROUNDS]

#include "BenchCommon.h"
#include "CollectorHttp.h"
#include "CollectorMetrics.h"
#include "CollectorMqtt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <mosquitto.h>

#include <cstdio>

namespace {

// The number of meters in the synthetic state. Each subscriber also waits for this many messages.
constexpr int kMeters = 1000;

// Serials run from 2070000 to 2070999; each meter is identified and given one live snapshot.
// Meters with i % 10 == 0, 100 of the 1000, also get a read failure. Captions contain non-ASCII
// letters and double quotes.
void Fill(TCollectorState &AState)
{
    for (int i = 0; i < kMeters; ++i) {
        const QString serial = QString::number(2070000 + i);
        TArchiveMeter id;
        id.Product = QStringLiteral("DUR207");
        id.Firmware = QStringLiteral("1200603");
        AState.Identified(serial, QStringLiteral("Rozvaděč %1 \"patro %2\"").arg(i).arg(i % 7), id);
        TArchiveLive live;
        live.TakenUtc = QDateTime::currentDateTimeUtc();
        // Some values depend on i, so the meters' lines differ: UrmsA cycles from 230.1 to 231.0,
        // IrmsA is 12.25 + i, and the warnings cycle through 0, 1 and 2.
        live.Values.UrmsA = 230.1f + float(i % 10) / 10;
        live.Values.UrmsB = 229.7f;
        live.Values.UrmsC = 231.3f;
        live.Values.IrmsA = 12.25f + float(i);
        live.Values.PmeanT = 8.125f;
        live.Values.Freq = 49.98f;
        live.Values.Temp = 31.5f;
        live.Values.status_warnings = uint16_t(i % 3);
        live.Energy.AP_energy_kWh = uint32_t(100000 + i);
        live.Energy.AP_energy_Wh = 345;
        AState.LiveTaken(serial, live);
        if (i % 10 == 0)
            AState.ReadFailed(serial, QStringLiteral("timeout"));
    }
}

// Performs a blocking GET through a local event loop and returns whatever body arrived. Errors are
// not checked here; a short body is caught by the size check in the timed loop.
QByteArray Get(QNetworkAccessManager &ANam, const QString &AUrl)
{
    QNetworkReply *reply = ANam.get(QNetworkRequest(QUrl(AUrl)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// Listening on port 0 reveals a free port. The port is released when s goes out of scope, and the
// broker binds it afterwards.
quint16 FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int rounds = 30;
    // The loop bound i + 1 < argc ensures -r has a value after it; the round count is at least 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "-r")
            rounds = std::max(1, atoi(argv[++i]));
    TCollectorState state;
    Fill(state);

    // Formatting alone.
    std::vector<double> format;
    QByteArray body;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // body keeps the last formatted text. It serves as the fixed server's answer and as the
        // reference size for the checks.
        body = FormatCollectorMetrics(state);
        format.push_back(t.nsecsElapsed() / 1e6);
    }

    // Our server formats the state anew on every request.
    TCollectorHttp http([&state] { return FormatCollectorMetrics(state); });
    QString error;
    if (!http.Listen(QStringLiteral("127.0.0.1"), 0, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QHttpServer fixed;
    // The fixed server hands out the prepared bytes, with the Prometheus text content type.
    fixed.route(QStringLiteral("/metrics"), [&body] {
        return QHttpServerResponse(QByteArrayLiteral("text/plain; version=0.0.4"), body);
    });
    const quint16 fixedPort = fixed.listen(QHostAddress::LocalHost, 0);
    QNetworkAccessManager nam;
    const QString ours = QStringLiteral("http://127.0.0.1:%1/metrics").arg(http.Port());
    const QString floor = QStringLiteral("http://127.0.0.1:%1/metrics").arg(fixedPort);
    // The warm-up requests are not timed.
    Get(nam, ours);
    Get(nam, floor); // connections warm
    std::vector<double> scrape, reference;
    for (int r = 0; r < rounds; ++r) {
        // Side by side, alternating.
        QElapsedTimer t;
        t.start();
        const QByteArray a = Get(nam, ours);
        scrape.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QByteArray b = Get(nam, floor);
        reference.push_back(t.nsecsElapsed() / 1e6);
        // Our answer only has to reach half the formatted size, while the fixed body must match it
        // exactly. A failed or truncated reply ends the benchmark.
        if (a.size() < body.size() / 2 || b.size() != body.size()) {
            fprintf(stderr, "short answer\n");
            return 1;
        }
    }
    const bench::TStats s = bench::Summarize(scrape), f = bench::Summarize(reference), g = bench::Summarize(format);
    printf("/metrics, %d meters, %lld bytes: scrape %s ms (min / median / max); same-size fixed body %s ms; "
           "formatting alone %s ms; ratio %.2f\n",
           kMeters, static_cast<long long>(body.size()), qPrintable(bench::Triple(s, 2)),
           qPrintable(bench::Triple(f, 2)), qPrintable(bench::Triple(g, 2)), s.Median / f.Median);

    // MQTT against a private mosquitto.
    QTemporaryDir dir;
    const quint16 port = FreePort();
    QFile conf(dir.filePath("m.conf"));
    conf.open(QIODevice::WriteOnly);
    // The broker config turns off persistence, allows anonymous clients and listens only on
    // loopback at the free port. "user root" is added only when the benchmark runs as root.
    conf.write(QStringLiteral("persistence false\nallow_anonymous true\nlistener %1 127.0.0.1\n%2")
                   .arg(port)
                   .arg(geteuid() == 0 ? QStringLiteral("user root\n") : QString())
                   .toUtf8());
    conf.close();
    QProcess broker;
    broker.start(QStringLiteral("/usr/sbin/mosquitto"), {"-c", conf.fileName()});
    broker.waitForStarted();
    // The 300 ms pause gives the broker time to open its listener before any client connects.
    QThread::msleep(300);
    TMqttSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = port;
    // Information messages are dropped and errors go to stderr.
    TCollectorMqtt mqtt(settings, state, [](const QString &) {}, [](const QString &A) { fprintf(stderr, "%s\n", qPrintable(A)); });
    if (!mqtt.Start(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    // Events are processed for up to 10 s while the client connects.
    while (!mqtt.Connected() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents(); // discovery and first states out
    // A subscriber counting the state messages of a round.
    // A subscriber counting the state messages of a round (-R: not the
    // retained ones of earlier rounds).
    auto round = [&](const char *ATopic, const std::function<void()> &APublish) {
        QProcess sub;
        sub.start(QStringLiteral("mosquitto_sub"), {"-h", "127.0.0.1", "-p", QString::number(port), "-t",
                                                   QString::fromLatin1(ATopic), "-R", "-C",
                                                   QString::number(kMeters), "-F", "%t"});
        sub.waitForStarted();
        QThread::msleep(300);
        QElapsedTimer t;
        t.start();
        APublish();
        int got = 0;
        // Reading stops at the full count, after 30 s, or when no output arrives for 5 s. An
        // incomplete round returns -1.
        while (got < kMeters && t.elapsed() < 30000 && sub.waitForReadyRead(5000))
            got += int(sub.readAllStandardOutput().count('\n'));
        const double ms = t.nsecsElapsed() / 1e6;
        sub.kill();
        sub.waitForFinished();
        return got >= kMeters ? ms : -1.0;
    };
    // Reference payloads: the same JSON text, built beforehand.
    std::vector<std::pair<QByteArray, QByteArray>> ready;
    // The reference payloads carry the same state JSON under bench/ topics. They are built before
    // timing, so the raw rounds measure publishing alone.
    for (const auto &[serial, m] : state.Meters())
        ready.emplace_back(QStringLiteral("bench/%1/state").arg(serial).toUtf8(),
                           QJsonDocument(MqttStateJson(m)).toJson(QJsonDocument::Compact));
    mosquitto_lib_init();
    // A clean-session client without a client id; mosquitto_loop_start runs its network traffic on
    // a thread of its own.
    mosquitto *raw = mosquitto_new(nullptr, true, nullptr);
    mosquitto_connect(raw, "127.0.0.1", port, 30);
    mosquitto_loop_start(raw);
    QThread::msleep(300);
    std::vector<double> ourRounds, rawRounds;
    // At most 7 MQTT rounds are run, whatever -r says.
    const int mqttRounds = std::min(rounds, 7);
    for (int r = 0; r < mqttRounds; ++r) {
        const double a = round("rovav/+/state", [&] {
            for (const auto &[serial, m] : state.Meters())
                mqtt.PublishMeter(serial);
        });
        const double b = round("bench/+/state", [&] {
            for (const auto &[topic, payload] : ready)
                mosquitto_publish(raw, nullptr, topic.constData(), int(payload.size()), payload.constData(), 0, true);
        });
        if (a < 0 || b < 0) {
            fprintf(stderr, "messages lost (round %d)\n", r);
            return 1;
        }
        ourRounds.push_back(a);
        rawRounds.push_back(b);
    }
    const bench::TStats o = bench::Summarize(ourRounds), w = bench::Summarize(rawRounds);
    // The rounds-per-interval figure is 10000 / median ms; for example, a 250 ms median gives 40.
    printf("MQTT, %d meters' states, one round handed over and received: %s ms (min / median / max); "
           "ready-made payloads through libmosquitto: %s ms; ratio %.2f; %.0f rounds fit in a 10 s interval\n",
           kMeters, qPrintable(bench::Triple(o, 1)), qPrintable(bench::Triple(w, 1)), o.Median / w.Median,
           10000.0 / o.Median);
    // The raw client is disconnected and its loop stopped before it is destroyed; then our client
    // stops and the broker is terminated.
    mosquitto_disconnect(raw);
    mosquitto_loop_stop(raw, false);
    mosquitto_destroy(raw);
    mqtt.Stop();
    broker.terminate();
    broker.waitForFinished();
    return 0;
}
