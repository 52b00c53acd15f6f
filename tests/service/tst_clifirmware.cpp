// rovav-cli's offline firmware verbs, run as a process.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one CLI run; exitCode stays -1 when the process timed out or crashed, and both buffers
// then stay empty.
struct TRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts rovav-cli from the build tree named by ROVAV_BINARY_DIR and waits up to 20 s, keeping
// stdout and stderr apart so tests can check each one separately.
TRun RunCli(const QStringList &AArgs)
{
    QProcess p;
    p.start(qEnvironmentVariable("ROVAV_BINARY_DIR") + QStringLiteral("/tools/cli/rovav-cli"), AArgs);
    TRun r;
    // On timeout the process is killed and the default TRun is returned, so a hung CLI fails the
    // exit-code comparison instead of blocking the suite.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(2000);
        return r;
    }
    // A crash also maps to -1, because exitCode() only has meaning after a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

// Every slot writes its fixtures into FDir, a single temporary directory that lives as long as the
// test object, so files with the same name are overwritten between slots and rows.
class TestCliFirmware : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;

    // Returns the fixture's full path, or aborts the whole run through qFatal on a failed open or
    // a short write, since later assertions would be meaningless without the file.
    QString WriteFile(const QString &AName, const QByteArray &AContent)
    {
        const QString path = FDir.filePath(AName);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(AContent) != AContent.size())
            qFatal("cannot write fixture");
        return path;
    }

private slots:
    void hexInfo()
    {
        // CR LF line ends must be accepted; the reader reports EndAddr 65544 for StartAddr 65536,
        // so Size is 65544 - 65536 + 1 = 9.
        const QString hex = WriteFile("a.hex", ":020000021000EC\r\n:090000003132333435363738391A\r\n:00000001FF\r\n");
        const TRun r = RunCli({"hex-info", hex});
        QCOMPARE(r.exitCode, 0);
        // The output is compared byte for byte, so key order and compact number formatting are
        // part of what the CLI must keep; the CRC values equal 0xA69D and 0x340BC6D9, the
        // checksums tst_crc expects for "123456789".
        QCOMPARE(r.out.trimmed(),
                 QByteArray(R"({"StartAddr":65536,"EndAddr":65544,"Size":9,"CRC16":42653,"CRC32":873187033})"));
    }

    // Each row gives one verb and the exact stderr line it must print when it fails with exit code
    // 3.
    void errorsExit3WithTheMessage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("hex-info, bad record") << QStringList{"hex-info", "bad.hex"}
                                              << QByteArray("Error in intelhex record :0100000011EF");
        QTest::newRow("fwp-info, not a package") << QStringList{"fwp-info", "bad.hex"}
                                                 << QByteArray("This is not FirmWare Package File!");
        // fwp-pack reads the --api image before writing, so the intelhex error surfaces with the
        // same text as in hex-info.
        QTest::newRow("fwp-pack, bad image") << QStringList{"fwp-pack", "x.fwp", "--api", "bad.hex"}
                                             << QByteArray("Error in intelhex record :0100000011EF");
    }
    void errorsExit3WithTheMessage()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        // bad.hex is rewritten for every row; any argument containing a dot is taken as a file
        // name and resolved into FDir, which also turns "x.fwp" into a path, while verbs and
        // options have no dot.
        WriteFile("bad.hex", ":0100000011EF\n");
        for (QString &a : args)
            if (a.contains(u'.'))
                a = FDir.filePath(a);
        const TRun r = RunCli(args);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.err.trimmed(), message);
        // Stdout must stay empty on failure, so a caller parsing the JSON gets nothing
        // half-written.
        QVERIFY(r.out.isEmpty());
    }

    void packThenInfo()
    {
        const QString api = WriteFile("api.hex", ":0400000001020304F2\n:00000001FF\n");
        const QString boot = WriteFile("boot.hex", ":020000021000EC\n:03000000112233" "97\n:00000001FF\n");
        const QString out = FDir.filePath("p.fwp");
        const TRun pack = RunCli({"fwp-pack", out, "--api", api, "--boot", boot, "--fw-vernum", "3", "--fw-date",
                                  "15.3.2024", "--fw-modif", "0x10", "--fw-modiftxt", "Oprava", "--hw-vernum", "2",
                                  "--hw-serial", "4294967295", "--hw-upid", "77", "--api-crc32", "0x80000000"});
        QCOMPARE(pack.exitCode, 0);
        const TRun info = RunCli({"fwp-info", out});
        QCOMPARE(info.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(info.out).object();
        // No --api-name is passed, so DUR207 is the name fwp-pack fills in by default.
        QCOMPARE(o["API_Name"].toString(), QStringLiteral("DUR207"));
        QCOMPARE(o["FW"].toObject()["VerNum"].toInt(), 3);
        QCOMPARE(o["FW"].toObject()["VerDate"].toString(), QStringLiteral("15.3.2024"));
        QCOMPARE(o["FW"].toObject()["Modif"].toInt(), 16);
        QCOMPARE(o["FW"].toObject()["ModifTxt"].toString(), QStringLiteral("Oprava"));
        QCOMPARE(o["HW"].toObject()["VerNum"].toInt(), 2);
        // With no --hw-date option the HW date reads back as an empty string.
        QCOMPARE(o["HW"].toObject()["VerDate"].toString(), QString());
        QCOMPARE(o["HW"].toObject()["serial"].toDouble(), 4294967295.0);
        QCOMPARE(o["HW"].toObject()["uPID"].toInt(), 77);
        QCOMPARE(o["API_CRC32"].toDouble(), 2147483648.0);
        QCOMPARE(o["API_CRC16"].toInt(), o["API"].toObject()["CRC16"].toInt()); // default: of the image
        QCOMPARE(o["BOOT_entry"].toInt(), 65536);                                // default: start of the image
        QCOMPARE(o["API"].toObject()["Size"].toInt(), 4);
        QCOMPARE(o["BOOT"].toObject()["Size"].toInt(), 3);
        // 3240315 is FW VerNum 3 followed by year 24, month 03 and day 15 from --fw-date.
        QCOMPARE(o["version_number"].toInt(), 3240315);
    }

    // Reads the package file kept in the build tree; only the name and a non-empty API image are
    // checked, so the package content can change without touching this test.
    void builtInPackageFile()
    {
        const TRun r = RunCli({"fwp-info", qEnvironmentVariable("ROVAV_BINARY_DIR") + "/src/service/firmware/DUR207"});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o["API_Name"].toString(), QStringLiteral("DUR207"));
        QVERIFY(o["API"].toObject()["Size"].toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(TestCliFirmware)
#include "tst_clifirmware.moc"
