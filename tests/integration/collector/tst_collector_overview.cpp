// The fleet overview on a running collector: two simulated meters, each in
// its own simulator process, read every 2 s into a fresh SQLite archive;
// the overview's refresher shows both as read on time, and a meter whose
// simulator is stopped turns "not answering" (with the collector's error
// text) within its interval while the other stays on time.

#include "archive/FleetOverview.h"
#include "common/SimProcess.h"
#include "devices/ZurList.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kCollector = QStringLiteral(ROVAV_COLLECTOR_PROGRAM);
constexpr int kIntervalS = 2;

} // namespace

class TestCollectorOverview : public QObject
{
    Q_OBJECT

private slots:
    void stoppedMeterTurnsNotAnswering()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TSimProcess sims[2];
        TQALList list;
        for (int k = 0; k < 2; ++k) {
            QVERIFY2(sims[k].Start({"--tcp", "127.0.0.1:0", "--serial-number", QString::number(2070001 + k), "--seed",
                                    QString::number(30 + k), "--history-days", "1", "--capacity", "50,100,5,2"}),
                     qPrintable(sims[k].Output()));
            TQALObj *e = list.Insert();
            e->Caption = QStringLiteral("Meter %1").arg(k + 1);
            e->PortType = qptTCP;
            e->Host = QStringLiteral("127.0.0.1");
            e->Port = sims[k].Port();
            e->UnitID = 1;
        }
        const QString listFile = dir.filePath(QStringLiteral("meters.zur"));
        list.SaveToFile(listFile);
        const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("archive.sqlite"));

        QProcess collector;
        collector.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        collector.start(kCollector, {"--list", listFile, "--db", url, "--profiles", "2", "--live-interval",
                                     QString::number(kIntervalS)});
        QVERIFY(collector.waitForStarted(5000));

        TFleetOverviewModel model;
        TFleetOverviewRefresher refresher;
        connect(&refresher, &TFleetOverviewRefresher::RowsRead, &model, &TFleetOverviewModel::SetRows);
        refresher.Start(url, 200);
        auto state = [&model](const QString &ASerial) {
            const int row = model.RowOf(ASerial);
            return row < 0 ? -1 : int(model.State(row));
        };
        QTRY_VERIFY_WITH_TIMEOUT(state("2070001") == ovsOk && state("2070002") == ovsOk, 60000);
        const int row = model.RowOf("2070002");
        QCOMPARE(model.Row(row).Meter.Caption, QStringLiteral("Meter 2"));
        QVERIFY(model.Row(row).NewestP2 != 0);
        QVERIFY(model.Row(row).LiveUtcMs != 0);

        sims[1].Stop();
        QElapsedTimer stopped;
        stopped.start();
        // The next pass comes within the interval; the refresher and the
        // write of the attempt add a fraction of a second.
        QTRY_VERIFY_WITH_TIMEOUT(state("2070002") == ovsNotAnswering, 2 * kIntervalS * 1000 + 2000);
        qInfo("not answering after %lld ms", stopped.elapsed());
        const QString text = model.index(model.RowOf("2070002"), TFleetOverviewModel::ocState).data().toString();
        QVERIFY2(text.startsWith(QStringLiteral("neodpovídá: ")) && text.size() > 12, qPrintable(text));
        QCOMPARE(state("2070001"), int(ovsOk));

        refresher.Stop();
        collector.terminate();
        QVERIFY(collector.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestCollectorOverview)
#include "tst_collector_overview.moc"
