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

namespace {

const QString kCollector = QStringLiteral(ROVAV_COLLECTOR_PROGRAM);
const QStringList kSimArgs{"--seed", "11", "--history-days", "1", "--capacity", "50,20,5,2",
                           "--start", "2024-05-10 12:02:00"};

QString WriteList(const QString &ADir, const std::vector<TSimProcessMeter> &AMeters)
{
    TQALList list;
    for (const auto &m : AMeters) {
        TQALObj *e = list.Insert();
        // User text, with what label values must escape.
        e->Caption = QStringLiteral("Rozvaděč \"%1\"\\%2").arg(m.Serial).arg(m.Unit);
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

} // namespace

class TstCollectorExport : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir FDir;
    TSimProcess FSim;
    TPeer FCollector;
    QString FDb;
    QString FMetricsUrl;
    quint16 FMetricsPort = 0;

    // Latest live row per serial.
    std::map<QString, TArchiveLive> LatestLive()
    {
        std::map<QString, TArchiveLive> rows;
        QString error;
        auto archive = TArchive::Open(FDb, &error);
        if (!archive)
            return rows;
        for (const auto &m : FSim.Meters())
            if (auto live = archive->LatestLive(m.Serial))
                rows[m.Serial] = *live;
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(FSim.StartMeters(QStringList{"--tcp", "127.0.0.1:0", "--meters", "3"} + kSimArgs, 3));
        const QString list = WriteList(FDir.path(), FSim.Meters());
        FDb = QStringLiteral("sqlite:") + FDir.filePath("archive.sqlite");
        // One snapshot per meter in this test's time: the values stay put.
        QVERIFY(FCollector.Start(kCollector, {"--list", list, "--db", FDb, "--profiles", "2", "--live-interval",
                                              "3600", "--metrics", "127.0.0.1:0"}));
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
        const QByteArray text = HttpGet(FMetricsUrl, &ok);
        QVERIFY(ok);

        QProcess promtool;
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
        for (const QString &finding : lint.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(hours.match(finding).hasMatch(), qPrintable(lint));
        QVERIFY2(promtool.exitCode() == 0 || !lint.trimmed().isEmpty(), qPrintable(lint));

        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {"-c", QString::fromLatin1(kParse)});
        QVERIFY(python.waitForStarted());
        python.write(text);
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished(30000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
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
        int matched = 0;
        for (const auto &[serial, row] : rows) {
            const QString caption = QStringLiteral("Rozvaděč \"%1\"\\").arg(serial);
            for (const TCheck &c : checks) {
                bool found = false;
                for (const QJsonValue &v : samples) {
                    const QJsonArray s = v.toArray();
                    const QJsonObject labels = s[3].toObject();
                    if (s[0].toString() != QLatin1String(c.Family) || labels["serial"].toString() != serial)
                        continue;
                    if (c.Phase && labels["phase"].toString() != QLatin1String(c.Phase))
                        continue;
                    found = true;
                    QCOMPARE(s[1].toString(), QString::fromLatin1(c.Type));
                    QVERIFY2(labels["caption"].toString().startsWith(caption),
                             qPrintable(labels["caption"].toString()));
                    QCOMPARE(s[4].toDouble(), c.Get(row));
                }
                QVERIFY2(found, c.Family);
                ++matched;
            }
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
        QTemporaryDir dir;
        const quint16 port = FreePort();
        QFile config(dir.filePath("prometheus.yml"));
        QVERIFY(config.open(QIODevice::WriteOnly));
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
        const QString query = QStringLiteral("http://127.0.0.1:%1/api/v1/query?query=rovav_meter_voltage_volts").arg(port);
        QJsonArray result;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && prometheus.Running()) {
            bool ok = false;
            const QByteArray body = HttpGet(query, &ok);
            result = QJsonDocument::fromJson(body).object()["data"].toObject()["result"].toArray();
            if (ok && result.size() == 9)
                break;
            QTest::qWait(250);
        }
        QVERIFY2(result.size() == 9, qPrintable(prometheus.Err().right(2000)));
        const auto rows = LatestLive();
        for (const QJsonValue &v : result) {
            const QJsonObject metric = v.toObject()["metric"].toObject();
            const QString serial = metric["serial"].toString();
            QVERIFY(rows.count(serial));
            const TArchiveLive &row = rows.at(serial);
            const QString phase = metric["phase"].toString();
            const double expected = phase == QLatin1String("L1")   ? row.Values.UrmsA
                                    : phase == QLatin1String("L2") ? row.Values.UrmsB
                                                                   : row.Values.UrmsC;
            QCOMPARE(v.toObject()["value"].toArray()[1].toString().toDouble(), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TstCollectorExport)
#include "tst_collector_export.moc"
