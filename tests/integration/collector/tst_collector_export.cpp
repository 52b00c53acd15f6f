// rovav-collector's live data in other people's tools, all on 127.0.0.1:
// its /metrics read by promtool, by the Python Prometheus client and by a
// real Prometheus server, compared with the archive's latest live rows.

#include "ExportPeers.h"

#include "archive/Archive.h"
#include "common/SimProcess.h"
#include "devices/ZurList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <cmath>
#include <sys/stat.h>

namespace {

// Path of the collector binary, taken from a build-time macro; every test that starts a collector
// runs this program.
const QString kCollector = QStringLiteral(ROVAV_COLLECTOR_PROGRAM);
// Simulator arguments shared by every meter. initTestCase adds the address and the meter count
// before them.
const QStringList kSimArgs{"--seed", "11", "--history-days", "1", "--capacity", "50,20,5,2",
                           "--start", "2024-05-10 12:02:00"};

// Writes a meter list with one TCP entry per simulated meter to meters.zur in ADir and returns its
// path for --list. An empty vector gives a list with no meters, which the credentials test uses
// when only startup checks matter.
QString WriteList(const QString &ADir, const std::vector<TSimProcessMeter> &AMeters)
{
    TQALList list;
    for (const auto &m : AMeters) {
        TQALObj *e = list.Insert();
        // User text, with what label values must escape.
        e->Caption = QStringLiteral("Rozvaděč \"%1\"\\%2").arg(m.Serial).arg(m.Unit);
        // Each entry points at the simulator's local TCP port and unit id, so the collector polls
        // the simulated meter.
        e->PortType = qptTCP;
        e->Host = QStringLiteral("127.0.0.1");
        e->Port = m.TcpPort;
        e->UnitID = m.Unit;
    }
    const QString path = ADir + QStringLiteral("/meters.zur");
    list.SaveToFile(path);
    return path;
}

// The exposition parsed by the Python client: every sample as
// [family, type, sample name, labels, value].
const char *kParse = R"(
import json, sys
from prometheus_client.parser import text_string_to_metric_families
out = []
for f in text_string_to_metric_families(sys.stdin.read()):
    for s in f.samples:
        out.append([f.name, f.type, s.name, s.labels, s.value if s.value == s.value else "NaN"])
print(json.dumps(out))
)";

// Runs openssl; false when it fails.
bool OpenSsl(const QStringList &AArgs)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), AArgs);
    // Also false when openssl cannot start, crashes or runs past 30 s. The caller's QVERIFY then
    // stops the test before it uses missing key or certificate files.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// Every slot shares the simulator and the collector that initTestCase starts, and Qt Test runs the
// slots in declaration order. The scrape tests read the shared collector's metrics URL. The MQTT
// tests start their own collectors and brokers but poll the same simulated meters. mqttPublishing
// stops the simulator, so it has to stay the last slot; any slot declared after it would find no
// meters answering.
class TstCollectorExport : public QObject
{
    Q_OBJECT
private:
    // Holds the shared collector's meter list and archive for the whole run.
    QTemporaryDir FDir;
    TSimProcess FSim;
    // The shared collector: it writes FDb and serves FMetricsUrl for the scrape and Prometheus
    // tests.
    TPeer FCollector;
    // Archive spec with the "sqlite:" prefix. The collector and TArchive::Open both take it in
    // this form.
    QString FDb;
    QString FMetricsUrl;
    // Port part of FMetricsUrl, used as the Prometheus scrape target.
    quint16 FMetricsPort = 0;

    // Latest live row per serial.
    std::map<QString, TArchiveLive> LatestLive()
    {
        // The archive is opened anew on each call, so each call sees rows written since the last
        // one. If opening fails the map is empty, so the size check in initTestCase keeps retrying
        // instead of failing at once.
        std::map<QString, TArchiveLive> rows;
        QString error;
        auto archive = TArchive::Open(FDb, &error);
        if (!archive)
            return rows;
        // A meter with no stored snapshot is left out, so the map's size counts the meters that
        // have one.
        for (const auto &m : FSim.Meters())
            if (auto live = archive->LatestLive(m.Serial))
                rows[m.Serial] = *live;
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // Port 0 lets the system pick each meter's port. WriteList reads the ports back through
        // Meters().
        QVERIFY(FSim.StartMeters(QStringList{"--tcp", "127.0.0.1:0", "--meters", "3"} + kSimArgs, 3));
        const QString list = WriteList(FDir.path(), FSim.Meters());
        FDb = QStringLiteral("sqlite:") + FDir.filePath("archive.sqlite");
        // One snapshot per meter in this test's time: the values stay put.
        QVERIFY(FCollector.Start(kCollector, {"--list", list, "--db", FDb, "--profiles", "2", "--live-interval",
                                              "3600", "--metrics", "127.0.0.1:0"}));
        // With a metrics port of 0 the collector's "metrics: " line is the only way to learn the
        // URL. An empty result means the wait gave up, and the collector's stderr is shown.
        const QString line = FCollector.WaitLine(QStringLiteral("metrics: "));
        QVERIFY2(!line.isEmpty(), qPrintable(FCollector.Err()));
        FMetricsUrl = line.mid(9).trimmed();
        FMetricsPort = quint16(QUrl(FMetricsUrl).port());
        QVERIFY(FMetricsUrl.startsWith(QLatin1String("http://127.0.0.1:")));
        // Every meter's snapshot stored.
        QTRY_VERIFY_WITH_TIMEOUT(LatestLive().size() == 3, 60000);
    }

    void scrapeCheckedAndParsed()
    {
        bool ok = false;
        // The exposition is scraped once, so promtool and the Python parser judge the same text.
        const QByteArray text = HttpGet(FMetricsUrl, &ok);
        QVERIFY(ok);

        QProcess promtool;
        // "check metrics" reads stdin. Closing the write channel sends end of input; without it
        // promtool would wait until the timeout.
        promtool.start(QStringLiteral("promtool"), {"check", "metrics"});
        QVERIFY(promtool.waitForStarted());
        promtool.write(text);
        promtool.closeWriteChannel();
        QVERIFY(promtool.waitForFinished(30000));
        const QString lint = QString::fromUtf8(promtool.readAllStandardOutput() + promtool.readAllStandardError());
        // Energy counters are in watt hours (what meters, tariffs and
        // dashboards count in), where the linter would have seconds (joules):
        // that one finding is allowed, any other fails.
        static const QRegularExpression hours(
            QStringLiteral("^rovav_meter_\\w+_energy_\\w+_hours_total use base unit \"seconds\" instead of \"hours\"$"));
        // Every non-empty line of stdout and stderr must be the allowed watt-hours finding. Empty
        // output passes.
        for (const QString &finding : lint.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(hours.match(finding).hasMatch(), qPrintable(lint));
        // promtool exits non-zero when it reports findings. That exit is accepted only when there
        // is output, which the loop above has already limited to the allowed finding.
        QVERIFY2(promtool.exitCode() == 0 || !lint.trimmed().isEmpty(), qPrintable(lint));

        QProcess python;
        // Runs kParse through python3 -c, which needs prometheus_client installed. Python's
        // json.dumps writes NaN as a bare token that is not valid JSON, so kParse sends NaN as the
        // string "NaN" to keep QJsonDocument parsing.
        python.start(QStringLiteral("/usr/bin/python3"), {"-c", QString::fromLatin1(kParse)});
        QVERIFY(python.waitForStarted());
        python.write(text);
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished(30000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // Each element is [family, type, sample name, labels, value]. Unparsable output gives an
        // empty array, which the next check catches.
        const QJsonArray samples = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        QVERIFY(!samples.isEmpty());

        const auto rows = LatestLive();
        QCOMPARE(rows.size(), size_t(3));
        // (family, phase) -> value from the archive's row, in base units.
        struct TCheck
        {
            const char *Family;
            const char *Type;
            const char *Phase;
            double (*Get)(const TArchiveLive &);
        };
        // Worked units: a PmeanT of 1.5 becomes 1500 watts. An energy of 12 kWh plus 345 Wh
        // becomes 12 × 1000 + 345 = 12345 watt hours.
        const TCheck checks[] = {
            {"rovav_meter_voltage_volts", "gauge", "L1", [](const TArchiveLive &L) { return double(L.Values.UrmsA); }},
            {"rovav_meter_voltage_volts", "gauge", "L3", [](const TArchiveLive &L) { return double(L.Values.UrmsC); }},
            {"rovav_meter_current_amperes", "gauge", "L2", [](const TArchiveLive &L) { return double(L.Values.IrmsB); }},
            {"rovav_meter_active_power_watts", "gauge", "total",
             [](const TArchiveLive &L) { return L.Values.PmeanT * 1000.0; }},
            {"rovav_meter_frequency_hertz", "gauge", nullptr, [](const TArchiveLive &L) { return double(L.Values.Freq); }},
            {"rovav_meter_active_energy_import_watt_hours", "counter", nullptr,
             [](const TArchiveLive &L) { return L.Energy.AP_energy_kWh * 1000.0 + L.Energy.AP_energy_Wh; }},
        };
        // Counts each (serial, check) pair that has a sample. With 3 meters and 6 checks, 18 are
        // expected.
        int matched = 0;
        for (const auto &[serial, row] : rows) {
            // Only the part up to the backslash is compared, because rows are keyed by serial and
            // the unit is not known here. For serial "A7" the prefix is Rozvaděč "A7"\, so the
            // quote and backslash must survive exposition escaping and parsing.
            const QString caption = QStringLiteral("Rozvaděč \"%1\"\\").arg(serial);
            for (const TCheck &c : checks) {
                bool found = false;
                for (const QJsonValue &v : samples) {
                    const QJsonArray s = v.toArray();
                    const QJsonObject labels = s[3].toObject();
                    // Several samples can pass these filters, as with frequency, which has no
                    // phase filter. Each of them is checked against the row.
                    if (s[0].toString() != QLatin1String(c.Family) || labels["serial"].toString() != serial)
                        continue;
                    if (c.Phase && labels["phase"].toString() != QLatin1String(c.Phase))
                        continue;
                    found = true;
                    QCOMPARE(s[1].toString(), QString::fromLatin1(c.Type));
                    QVERIFY2(labels["caption"].toString().startsWith(caption),
                             qPrintable(labels["caption"].toString()));
                    // QCOMPARE on doubles uses Qt's fuzzy compare, so the scaled values need not
                    // match bit for bit.
                    QCOMPARE(s[4].toDouble(), c.Get(row));
                }
                QVERIFY2(found, c.Family);
                ++matched;
            }
            // up is matched by sample name rather than family. The last matching sample decides,
            // and it must be exactly 1.
            bool up = false;
            for (const QJsonValue &v : samples) {
                const QJsonArray s = v.toArray();
                if (s[2].toString() == QLatin1String("rovav_meter_up") && s[3].toObject()["serial"].toString() == serial)
                    up = s[4].toDouble() == 1.0;
            }
            QVERIFY(up);
        }
        QCOMPARE(matched, 3 * int(std::size(checks)));
    }

    // A real Prometheus server scrapes the collector every second; its query
    // API gives the meters' voltages.
    void prometheusServer()
    {
        // Holds the Prometheus config and its TSDB; both are removed when the test returns.
        QTemporaryDir dir;
        // Port for Prometheus's own web API, separate from the collector's metrics port.
        const quint16 port = FreePort();
        QFile config(dir.filePath("prometheus.yml"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // Scrapes every second with the default /metrics path at the shared collector's port.
        config.write(QStringLiteral("global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                                    "scrape_configs:\n  - job_name: rovav\n    static_configs:\n"
                                    "      - targets: ['127.0.0.1:%1']\n")
                         .arg(FMetricsPort)
                         .toUtf8());
        config.close();
        TPeer prometheus;
        QVERIFY(prometheus.Start(QStringLiteral("prometheus"),
                                 {"--config.file=" + config.fileName(), "--storage.tsdb.path=" + dir.filePath("data"),
                                  QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port)}));
        // Instant query for the voltage family across all meters and phases.
        const QString query = QStringLiteral("http://127.0.0.1:%1/api/v1/query?query=rovav_meter_voltage_volts").arg(port);
        QJsonArray result;
        QElapsedTimer t;
        t.start();
        // Polls every 250 ms for up to 60 s. It stops early if Prometheus exits, so a bad config
        // fails fast.
        while (t.elapsed() < 60000 && prometheus.Running()) {
            bool ok = false;
            const QByteArray body = HttpGet(query, &ok);
            // Before the server answers, the body is not JSON and the result is an empty array.
            result = QJsonDocument::fromJson(body).object()["data"].toObject()["result"].toArray();
            // 9 series are expected: 3 meters times phases L1, L2 and L3.
            if (ok && result.size() == 9)
                break;
            QTest::qWait(250);
        }
        // Only the last 2000 characters of Prometheus's stderr are shown.
        QVERIFY2(result.size() == 9, qPrintable(prometheus.Err().right(2000)));
        const auto rows = LatestLive();
        for (const QJsonValue &v : result) {
            const QJsonObject metric = v.toObject()["metric"].toObject();
            const QString serial = metric["serial"].toString();
            QVERIFY(rows.count(serial));
            const TArchiveLive &row = rows.at(serial);
            const QString phase = metric["phase"].toString();
            // Any phase other than L1 or L2 is taken as L3.
            const double expected = phase == QLatin1String("L1")   ? row.Values.UrmsA
                                    : phase == QLatin1String("L2") ? row.Values.UrmsB
                                                                   : row.Values.UrmsC;
            // An instant-vector value is [timestamp, "number as string"], so element 1 is
            // converted from text. The shared collector's 3600 s live interval keeps the archive
            // row equal to what was scraped.
            QCOMPARE(v.toObject()["value"].toArray()[1].toString().toDouble(), expected);
        }
    }
    // mqtts:// with a CA the test made: the collector trusts the broker's
    // certificate through --mqtt-ca and its state arrives.
    void mqttTls()
    {
        QTemporaryDir dir;
        // All certificate material lives in this temporary directory, and -CAcreateserial writes
        // its serial file there too.
        const QString ca = dir.filePath("ca.crt"), caKey = dir.filePath("ca.key");
        const QString crt = dir.filePath("broker.crt"), key = dir.filePath("broker.key"), csr = dir.filePath("broker.csr");
        QFile ext(dir.filePath("san.ext"));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=IP:127.0.0.1\n");
        ext.close();
        // Self-signed CA with an unencrypted key (-nodes), so the later signing step needs no
        // passphrase.
        QVERIFY(OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca, "-days", "2",
                         "-subj", "/CN=rovav test CA"}));
        QVERIFY(OpenSsl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1"}));
        // Signs the broker request with the test CA and adds the SAN from the extension file.
        QVERIFY(OpenSsl({"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out", crt, "-days",
                         "2", "-extfile", ext.fileName()}));
        TBroker broker;
        // The subscriber uses the plain port and the collector the TLS port; both reach the same
        // broker.
        const quint16 port = FreePort(), tlsPort = FreePort();
        QVERIFY2(broker.Start(dir.path(), port, tlsPort, ca, crt, key), qPrintable(broker.Err()));
        TSubscriber sub;
        QVERIFY(sub.Start(port, {"rovav/#"}));
        const QString serial = FSim.Meters().front().Serial;
        TPeer collector;
        // A separate collector with its own archive, so the shared collector is left untouched.
        QVERIFY(collector.Start(kCollector, {"--list", WriteList(dir.path(), FSim.Meters()), "--db",
                                             "sqlite:" + dir.filePath("a.sqlite"), "--profiles", "4", "--mqtt",
                                             QStringLiteral("mqtts://127.0.0.1:%1").arg(tlsPort), "--mqtt-ca", ca}));
        // Waits for the connection line first, so a TLS failure shows the collector's stderr
        // instead of a bare timeout.
        QVERIFY2(!collector.WaitLine(QStringLiteral("mqtt: connected to 127.0.0.1")).isEmpty(), qPrintable(collector.Err()));
        QTRY_VERIFY_WITH_TIMEOUT(!sub.Last("rovav/" + serial + "/state").isEmpty(), 30000);
        QCOMPARE(sub.Last("rovav/collector/availability"), QByteArray("online"));
    }

    // A credentials file others can read is refused before anything else.
    void mqttCredentialsMode_data()
    {
        // Both group-readable and world-readable modes must be refused; only 0600 is taken.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");
        QTest::newRow("0644 refused") << 0644 << true;
        QTest::newRow("0640 refused") << 0640 << true;
        QTest::newRow("0600 taken") << 0600 << false;
    }
    void mqttCredentialsMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString file = dir.filePath("mqtt.cred");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("user rovav\npassword s3cret\n");
        f.close();
        // chmod after writing sets the exact bits, whatever the umask gave at creation.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
        TPeer collector;
        // An empty meter list and a free port with no broker, so only the credentials check can
        // decide how startup goes.
        QVERIFY(collector.Start(kCollector, {"--list", WriteList(dir.path(), {}), "--db",
                                             "sqlite:" + dir.filePath("a.sqlite"), "--mqtt",
                                             QStringLiteral("mqtt://127.0.0.1:%1").arg(FreePort()),
                                             "--mqtt-credentials", file}));
        if (refused) {
            // A refused file must end the collector within 10 s with exit code 2. The message must
            // name the problem and the 0600 mode and must not echo the password.
            QVERIFY(collector.Process().waitForFinished(10000));
            QCOMPARE(collector.ExitCode(), 2);
            const QString err = collector.Err();
            QVERIFY2(err.contains(QLatin1String("lets other users read the password")) && err.contains(QLatin1String("0600")),
                     qPrintable(err));
            QVERIFY(!err.contains(QLatin1String("s3cret")));
        } else {
            // Taken: the collector runs (and waits for its broker).
            QVERIFY(!collector.Process().waitForFinished(1500));
            QVERIFY(!collector.Err().contains(QLatin1String("mqtt-credentials")));
        }
    }

    // Plain MQTT end to end: discovery, state equal to the archive, broker
    // gone and back, a meter that stops answering, the collector killed.
    void mqttPublishing()
    {
        QTemporaryDir dir;
        TBroker broker;
        const quint16 port = FreePort();
        // Plain MQTT broker on a free port; its data lives in this test's directory and is reused
        // after the restart below.
        QVERIFY2(broker.Start(dir.path(), port), qPrintable(broker.Err()));
        TSubscriber sub;
        // Subscribing before the collector starts means configs published at startup arrive
        // whether or not they are retained.
        QVERIFY(sub.Start(port, {"rovav/#", "homeassistant/#"}));
        const QString db = "sqlite:" + dir.filePath("mqtt.sqlite");
        TPeer collector;
        // A 2 s live interval keeps new snapshots coming, so the state comparison below has to
        // match timestamps.
        QVERIFY(collector.Start(kCollector, {"--list", WriteList(dir.path(), FSim.Meters()), "--db", db, "--profiles",
                                             "4", "--live-interval", "2", "--mqtt",
                                             QStringLiteral("mqtt://127.0.0.1:%1").arg(port)}));
        const auto &meters = FSim.Meters();
        auto allStates = [&] {
            for (const auto &m : meters)
                if (sub.Last("rovav/" + m.Serial + "/state").isEmpty())
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allStates(), 60000);

        // Discovery: one config per quantity, the keys Home Assistant needs.
        int configs = 0;
        // Only Home Assistant sensor configs are counted; other topics are skipped.
        for (const auto &[topic, payload] : sub.Topics()) {
            if (!topic.startsWith(QLatin1String("homeassistant/sensor/rovav_")))
                continue;
            ++configs;
            QVERIFY(topic.endsWith(QLatin1String("/config")));
            QJsonParseError error{};
            const QJsonObject c = QJsonDocument::fromJson(payload, &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, payload.constData());
            // power_factor configs may lack device_class; every other key is required for every
            // config.
            for (const char *key : {"name", "unique_id", "state_topic", "value_template", "device_class", "state_class",
                                    "device", "availability"})
                QVERIFY2(c.contains(QLatin1String(key)) || (QLatin1String(key) == QLatin1String("device_class")
                                                             && c["unique_id"].toString().endsWith("power_factor")),
                         qPrintable(topic + ": " + key));
            // A unique_id has the form rovav_<serial>_<quantity>. section(_, 2) keeps the rest
            // whole, so rovav_A7_energy_import gives serial A7 and quantity energy_import. A
            // serial containing '_' would split wrongly.
            const QString quantity = c["unique_id"].toString().section(QLatin1Char('_'), 2);
            // energy_* quantities only grow, so they use total_increasing; every other quantity
            // uses measurement.
            QCOMPARE(c["state_class"].toString(), quantity.startsWith(QLatin1String("energy_"))
                                                      ? QStringLiteral("total_increasing")
                                                      : QStringLiteral("measurement"));
            const QJsonObject device = c["device"].toObject();
            const QString serial = c["unique_id"].toString().section(QLatin1Char('_'), 1, 1);
            QCOMPARE(device["identifiers"].toArray().first().toString(), "rovav_" + serial);
            QVERIFY(!device["manufacturer"].toString().isEmpty());
            QVERIFY(!device["model"].toString().isEmpty());
            QVERIFY(!device["sw_version"].toString().isEmpty());
            QCOMPARE(c["state_topic"].toString(), "rovav/" + serial + "/state");
            QVERIFY(c["value_template"].toString().contains("value_json." + quantity));
        }
        // At least 10 configs per meter, for 3 meters.
        QVERIFY(configs >= 3 * 10);
        QCOMPARE(sub.Last("rovav/collector/availability"), QByteArray("online"));
        for (const auto &m : meters)
            QCOMPARE(sub.Last("rovav/" + m.Serial + "/availability"), QByteArray("online"));

        // State equal to the archive's latest live row (the one of the same
        // moment; new snapshots keep coming every 2 s).
        auto stateMatches = [&](const QString &ASerial) {
            // Compares only when the state's time equals the row's TakenUtc in ISO form. A state
            // from an earlier snapshot returns false and QTRY retries.
            const QJsonObject state = QJsonDocument::fromJson(sub.Last("rovav/" + ASerial + "/state")).object();
            QString error;
            auto archive = TArchive::Open(db, &error);
            const auto row = archive ? archive->LatestLive(ASerial) : std::nullopt;
            if (!row || row->TakenUtc.toString(Qt::ISODate) != state["time"].toString())
                return false;
            // Unlike the metrics, MQTT keeps power unscaled and gives energy in kWh. Energy gets a
            // 1e-9 tolerance because the Wh part is divided by 1000.
            return state["voltage_l1"].toDouble() == double(row->Values.UrmsA)
                   && state["current_l3"].toDouble() == double(row->Values.IrmsC)
                   && state["power"].toDouble() == double(row->Values.PmeanT)
                   && state["frequency"].toDouble() == double(row->Values.Freq)
                   && std::abs(state["energy_import"].toDouble()
                               - (row->Energy.AP_energy_kWh + row->Energy.AP_energy_Wh / 1000.0)) < 1e-9;
        };
        // Each meter gets up to 20 s for a state and a row of the same moment to line up.
        for (const auto &m : meters)
            QTRY_VERIFY_WITH_TIMEOUT(stateMatches(m.Serial), 20000);

        // The broker goes away and comes back on the same port: the
        // collector lives on and says it all again.
        broker.Stop();
        // The subscriber is stopped with the broker, since its connection goes too.
        sub.Stop();
        // The collector logs "mqtt: connection to" when it loses the broker; it must keep running
        // after that.
        QTRY_VERIFY_WITH_TIMEOUT(collector.Err().contains(QLatin1String("mqtt: connection to")), 10000);
        QVERIFY(collector.Running());
        // Same port and directory, so the collector's configured URL reaches the new broker.
        QVERIFY2(broker.Start(dir.path(), port), qPrintable(broker.Err()));
        TSubscriber again;
        QVERIFY(again.Start(port, {"rovav/#"}));
        // The long wait leaves room for the collector's reconnect attempts before it publishes
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!again.Last("rovav/" + meters.front().Serial + "/state").isEmpty(), 90000);
        QCOMPARE(again.Last("rovav/collector/availability"), QByteArray("online"));
        QVERIFY(collector.Running());

        // The meters stop answering: offline, one by one.
        FSim.Stop();
        for (const auto &m : meters)
            QTRY_COMPARE_WITH_TIMEOUT(again.Last("rovav/" + m.Serial + "/availability"), QByteArray("offline"), 30000);

        // The collector killed without a goodbye: its last will.
        collector.Kill(true);
        // The collector has no chance to send "offline" itself, so this value must come from the
        // broker publishing its last will; 30 s allows for the broker noticing the dropped
        // connection.
        QTRY_COMPARE_WITH_TIMEOUT(again.Last("rovav/collector/availability"), QByteArray("offline"), 30000);
    }
};

// A GUI-less main is enough: QProcess, HTTP and the QTRY waits need only the core event loop. The
// moc include is needed because Q_OBJECT is declared in this .cpp.
QTEST_GUILESS_MAIN(TstCollectorExport)
#include "tst_collector_export.moc"
