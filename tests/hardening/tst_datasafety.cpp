// Stored files survive a kill -9 of the program at any moment: the device
// list and the settings file are always either the previous or the new
// complete file, and a recording loses at most the row being written.
//
// The test runs itself as a writer child that saves in a loop and reports
// every completed save on stdout; the parent kills it after a varying number
// of saves, so the kill lands at a different point of a save each round.

#include "base/IniFileLS.h"
#include "devices/ZurList.h"
#include "pages/MeasurementHistory.h"
#include "pages/MeasurementLog.h"
#include "pages/VAWMeasure.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Two contents of clearly different size, so a file cut at either length or
// mixed from both is told apart from a complete one.
void FillList(TQALList &AList, int AVariant)
{
    AList.Clear();
    const int n = AVariant == 0 ? 3 : 40;
    for (int i = 0; i < n; ++i) {
        TQALObj *o = AList.Insert();
        o->Caption = QStringLiteral("Elektroměr %1 varianta %2").arg(i).arg(AVariant);
        o->PortType = i % 2 ? qptTCP : qptSerial;
        o->Host = QStringLiteral("10.0.0.%1").arg(i);
        o->UnitID = uint8_t(1 + i);
    }
}

void FillIni(TIniFileLocaleSafe &AIni, int AVariant)
{
    AIni.Clear();
    const int n = AVariant == 0 ? 4 : 300;
    AIni.WriteInteger(QStringLiteral("ROVAV"), QStringLiteral("Variant"), AVariant);
    for (int i = 0; i < n; ++i)
        AIni.WriteString(QStringLiteral("Sekce%1").arg(i % 7), QStringLiteral("Klic%1").arg(i),
                         QStringLiteral("hodnota %1 / %2").arg(i).arg(AVariant));
}

TVAWScale Scale()
{
    TVAWScale s;
    TDUR207_config_user u{};
    u.VTR = 1;
    u.CTR = 1;
    TDUR207_config_factory f{};
    f.nominal_voltage_V = 230;
    f.nominal_current_mA = 5000;
    s.UpdateScales(u, f);
    return s;
}

void Report(int ACount)
{
    std::printf("%d\n", ACount);
    std::fflush(stdout);
}

// The writer child: saves until killed.
int RunWriter(const QString &AKind, const QString &AFile)
{
    if (AKind == QLatin1String("zur")) {
        TQALList list;
        for (int i = 0;; ++i) {
            FillList(list, i % 2);
            list.SaveToFile(AFile);
            Report(i + 1);
        }
    }
    if (AKind == QLatin1String("ini")) {
        TIniFileLocaleSafe ini;
        for (int i = 0;; ++i) {
            FillIni(ini, i % 2);
            ini.SaveToFile(AFile);
            Report(i + 1);
        }
    }
    if (AKind == QLatin1String("csv")) {
        const TVAWScale scale = Scale();
        TMeasurementHistory history;
        TMeasurementLog log;
        log.StartLog(AFile, history, scale);
        TDUR207_measurement_values m{};
        for (int i = 0;; ++i) {
            m.UrmsA = float(i);
            m.system_time_ms = uint32_t(i);
            log.WriteLogRow(m, 45000.0 + i / 86400.0, scale);
            Report(i + 1);
        }
    }
    return 2;
}

} // namespace

class TDataSafetyTest : public QObject
{
    Q_OBJECT

    // Starts the writer, waits until it reports AAfterSaves completed saves
    // and kills it with SIGKILL. Returns the last reported count.
    int KillWriterAfter(const QString &AKind, const QString &AFile, int AAfterSaves)
    {
        QProcess p;
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({QStringLiteral("--writer"), AKind, AFile});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        if (!p.waitForStarted(5000)) return -1;
        int last = 0;
        QByteArray pending;
        while (last < AAfterSaves && p.state() == QProcess::Running) {
            if (!p.waitForReadyRead(10000)) break;
            pending += p.readAllStandardOutput();
            int nl;
            while ((nl = int(pending.indexOf('\n'))) >= 0) {
                last = pending.left(nl).toInt();
                pending.remove(0, nl + 1);
            }
        }
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        pending += p.readAllStandardOutput();
        for (const QByteArray &line : pending.split('\n'))
            if (!line.isEmpty()) last = line.toInt();
        return last;
    }

private slots:
    void killedWhileSaving_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("device list") << QStringLiteral("zur");
        QTest::newRow("settings") << QStringLiteral("ini");
    }

    // The file on disk always equals one of the two complete contents.
    void killedWhileSaving()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(kind == QLatin1String("zur") ? "seznam.zur" : "ROVAV.ini");

        QByteArray expected[2];
        if (kind == QLatin1String("zur")) {
            for (int v = 0; v < 2; ++v) {
                TQALList l;
                FillList(l, v);
                expected[v] = l.SaveToBytes();
            }
        } else {
            for (int v = 0; v < 2; ++v) {
                TIniFileLocaleSafe ini;
                FillIni(ini, v);
                expected[v] = ini.Text().toUtf8();
            }
        }

        for (int round = 0; round < 12; ++round) {
            const int reported = KillWriterAfter(kind, file, 1 + round * 7);
            QVERIFY2(reported >= 1, "writer made no save");
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray got = f.readAll();
            QVERIFY2(got == expected[0] || got == expected[1],
                     qPrintable(QStringLiteral("round %1: %2 bytes, neither complete content").arg(round).arg(got.size())));
            // The readers take the surviving file.
            if (kind == QLatin1String("zur")) {
                TQALList l;
                l.LoadFromFile(file);
                QVERIFY(l.Count() == 3 || l.Count() == 40);
            } else {
                TIniFileLocaleSafe ini(file);
                QVERIFY(ini.SectionExists(QStringLiteral("ROVAV")));
            }
        }
    }

    // Every row reported as written is in the file, complete; only the row
    // being written when the kill came may be missing or cut.
    void recordingKilled()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("zaznam.csv");
        for (int round = 0; round < 6; ++round) {
            const int reported = KillWriterAfter(QStringLiteral("csv"), file, 1 + round * 53);
            QVERIFY(reported >= 1);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray got = f.readAll();
            QList<QByteArray> lines = got.split('\n');
            const bool cutLast = !got.endsWith('\n');
            if (lines.last().isEmpty()) lines.removeLast();
            QVERIFY(lines.size() >= 1);
            QCOMPARE(lines.first(), TMeasurementLog::HeaderLine() + '\r');
            const int completeRows = int(lines.size()) - 1 - (cutLast ? 1 : 0);
            QVERIFY2(completeRows >= reported,
                     qPrintable(QStringLiteral("%1 complete rows, %2 reported").arg(completeRows).arg(reported)));
            QVERIFY(completeRows <= reported + 1);
            for (int i = 1; i <= completeRows; ++i) {
                QVERIFY(lines[i].endsWith('\r'));
                QCOMPARE(int(lines[i].count(';')), TMeasurementLog::kFieldCount - 1);
            }
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--writer") == 0)
        return RunWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TDataSafetyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datasafety.moc"
