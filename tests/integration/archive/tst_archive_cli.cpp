// rovav-cli archive end to end on SQLite and on PostgreSQL: a card folder of
// the simulated meter is imported (twice: the second adds nothing), then the
// archive's table and profile verbs must print byte for byte what the meter
// verbs print for the same records read from the running simulator.

#include "archive/ArchiveTestDb.h"
#include "common/SimProcess.h"

#include "archive/Archive.h"
#include "meter/DUR207DateTime.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Passed both to the card run and to the running simulator, so both produce the same records.
const QStringList kSimClock{QStringLiteral("--start"), QStringLiteral("2024-04-04 22:48:45"), QStringLiteral("--seed"),
                            QStringLiteral("7")};
const QString kSerial = QStringLiteral("2070001");

// Parses one JSON object per non-empty line of output. A line that is not a JSON object yields an
// empty object.
QList<QJsonObject> JsonLines(const QByteArray &AOut)
{
    QList<QJsonObject> out;
    for (const QByteArray &line : AOut.split('\n'))
        if (!line.isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

} // namespace

// initTestCase writes one card, starts one simulator and imports the card once into a SQLite and a
// PostgreSQL database (FImported index 0 and 1), which sameOutputAsMeterVerbs reuses.
// importCardTwiceAddsNothing works on fresh databases instead.
class TestArchiveCli : public QObject
{
    Q_OBJECT

    TTestDbFactory FDbs;
    TSimProcess FSim;
    QTemporaryDir FDir;
    QString FCard;
    TTestDb FImported[2]; // sqlite, postgresql: the card imported once

    TProgramRun Archive(const TTestDb &ADb, const QStringList &AArgs)
    {
        // Prefixes every call with the archive verb and the database URL, so the rows give only
        // the sub-verb and its arguments.
        return RunProgram(CliProgram(), QStringList{QStringLiteral("archive"), QStringLiteral("--db"), ADb.Url} + AArgs);
    }

private slots:
    void initTestCase()
    {
        const QString error = FDbs.StartServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        FCard = FDir.filePath(QStringLiteral("card"));
        // The simulator program writes the card folder into the temporary directory. A failed run
        // stops the test with the program's stderr.
        const TProgramRun card = RunProgram(SimProgram(), kSimClock + QStringList{QStringLiteral("--card"), FCard});
        QVERIFY2(card.Exit == 0, card.Err.constData());
        QVERIFY2(FSim.Start(kSimClock + QStringList{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")}),
                 qPrintable(FSim.Output()));
        for (int pg = 0; pg < 2; ++pg) {
            // pg == 1 asks for a PostgreSQL database, 0 for SQLite, matching the order of
            // FImported.
            FImported[pg] = FDbs.Fresh(pg == 1);
            const TProgramRun run = Archive(FImported[pg], {QStringLiteral("import-card"), FCard});
            QVERIFY2(run.Exit == 0, run.Err.constData());
        }
    }

    void importCardTwiceAddsNothing_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgresql") << true;
    }
    void importCardTwiceAddsNothing()
    {
        QFETCH(bool, postgres);
        // A fresh database, so the gaps stored below and the counts of the first import are not
        // affected by the import in initTestCase.
        const TTestDb db = FDbs.Fresh(postgres);
        // A gap inside the card's P2 span is closed by the import; one before it stays.
        {
            QString error;
            auto archive = TArchive::Open(db.Url, &error);
            QVERIFY2(archive, qPrintable(error));
            // The April gap lies inside the card's P2 span and must be closed by the import. The
            // 2023 gap lies before the history and must survive.
            QVERIFY(archive->StoreGap({kSerial, 2, PackDateTimeParts(2024, 4, 1, 0, 0, 0),
                                       PackDateTimeParts(2024, 4, 2, 0, 0, 0)}));
            QVERIFY(archive->StoreGap({kSerial, 2, PackDateTimeParts(2023, 1, 1, 0, 0, 0),
                                       PackDateTimeParts(2023, 2, 1, 0, 0, 0)}));
        }
        const TProgramRun first = Archive(db, {QStringLiteral("import-card"), FCard});
        QVERIFY2(first.Exit == 0, first.Err.constData());
        const auto firstLines = JsonLines(first.Out);
        // Every line must satisfy stored = read - skipped. For example, read 300 with skipped 12
        // must report stored 288.
        QCOMPARE(firstLines.size(), 4);
        for (const QJsonObject &o : firstLines) {
            QCOMPARE(o.value(QStringLiteral("serial")).toString(), kSerial);
            QVERIFY(o.value(QStringLiteral("stored")).toInt() > 0);
            QCOMPARE(o.value(QStringLiteral("stored")).toInt(),
                     o.value(QStringLiteral("read")).toInt() - o.value(QStringLiteral("skipped")).toInt());
        }
        const TProgramRun second = Archive(db, {QStringLiteral("import-card"), FCard});
        QCOMPARE(second.Exit, 0);
        // Importing the same card again must store nothing on any line.
        for (const QJsonObject &o : JsonLines(second.Out))
            QCOMPARE(o.value(QStringLiteral("stored")).toInt(), 0);

        const auto gaps = JsonLines(Archive(db, {QStringLiteral("gaps")}).Out);
        // Only the 2023 gap remains, on profile 2.
        QCOMPARE(gaps.size(), 1);
        QCOMPARE(gaps[0].value(QStringLiteral("from")).toString(), QStringLiteral("2023-01-01 00:00:00"));
        QCOMPARE(gaps[0].value(QStringLiteral("fid")).toInt(), 2);

        const auto meters = JsonLines(Archive(db, {QStringLiteral("meters")}).Out);
        QCOMPARE(meters.size(), 1);
        QCOMPARE(meters[0].value(QStringLiteral("serial")).toString(), kSerial);
        const QJsonObject newest = meters[0].value(QStringLiteral("newest")).toObject();
        QCOMPARE(newest.value(QStringLiteral("P2")).toString(), QStringLiteral("2024-04-04 22:30:00"));
        QCOMPARE(newest.value(QStringLiteral("P4")).toString(), QStringLiteral("2024-03-01 00:00:00"));
    }

    void sameOutputAsMeterVerbs_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QStringList>("args");
        // Eight cases on two backends give 16 rows, named like "sqlite/profile P2 day".
        const QList<QPair<const char *, QStringList>> cases{
            {"profile P2 day", {"profile", "2", "2024-04-03", "2024-04-03 23:45"}},
            {"profile P1 quarter hour", {"profile", "1", "2024-04-04 22:00", "2024-04-04 22:15"}},
            {"profile P3 span", {"profile", "3", "2024-03-01", "2024-04-30"}},
            {"profile before history", {"profile", "2", "2023-01-01", "2023-01-02"}},
            {"table P2 overview", {"table", "2", "2024-04-03"}},
            {"table P2 voltage group", {"table", "2", "2024-04-02", "--group", "0"}},
            {"table P1", {"table", "1", "2024-04-04 22:30"}},
            {"table P4 year", {"table", "4", "2024-01-01"}},
        };
        for (bool pg : {false, true})
            for (const auto &[name, args] : cases)
                QTest::addRow("%s/%s", pg ? "postgresql" : "sqlite", name) << pg << args;
    }
    void sameOutputAsMeterVerbs()
    {
        QFETCH(bool, postgres);
        QFETCH(QStringList, args);
        // The meter verb reads from the live simulator and the archive verb reads the same
        // arguments for kSerial. Exit codes must match and stdout must be identical byte for byte.
        const TProgramRun meter = RunProgram(CliProgram(), QStringList{QStringLiteral("--tcp"), FSim.Address()} + args);
        const TProgramRun archive =
            Archive(FImported[postgres ? 1 : 0], QStringList{QStringLiteral("--serial"), kSerial} + args);
        QCOMPARE(archive.Exit, meter.Exit);
        // A non-empty meter output keeps two empty outputs from passing the comparison.
        QVERIFY2(!meter.Out.isEmpty(), meter.Err.constData());
        QCOMPARE(archive.Out, meter.Out);
    }

    void usageAndOpenErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        // In these rows, usage mistakes exit with 2, and failures to open or read exit with 3. The
        // message is searched for in stderr.
        QTest::newRow("table without serial") << QStringList{"table", "2", "2024-04-03"} << 2 << "--serial";
        QTest::newRow("unknown sub-verb") << QStringList{"export"} << 2 << "použití";
        QTest::newRow("import without folder")
            << QStringList{"import-card"} << 2 << "import-card očekává SLOŽKU";
        QTest::newRow("password in url")
            << QStringList{"--db", "postgresql://u:pw@127.0.0.1/x", "meters"} << 3 << "PGPASSWORD";
        QTest::newRow("not a card") << QStringList{"import-card", "/nonexistent-card"} << 3 << "rovav-cli";
        QTest::newRow("reader of a missing archive")
            << QStringList{"--db", "sqlite:/nonexistent/archive.sqlite", "meters"} << 3 << "neexistuje";
    }
    void usageAndOpenErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QString, message);
        const QString db = QStringLiteral("sqlite:") + FDir.filePath(QStringLiteral("usage.sqlite"));
        QStringList full{QStringLiteral("archive")};
        // A separate SQLite file is added only when the row brings no --db of its own.
        if (!args.contains(QStringLiteral("--db")))
            full << QStringLiteral("--db") << db;
        const TProgramRun run = RunProgram(CliProgram(), full + args);
        QCOMPARE(run.Exit, exit);
        QVERIFY2(run.ErrText().contains(message), qPrintable(run.ErrText()));
    }
};

QTEST_GUILESS_MAIN(TestArchiveCli)
#include "tst_archive_cli.moc"
