// rovav-cli's offline firmware verbs, run as a process.

#include "common/SimProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TProgramRun RunCli(const QStringList &AArgs)
{
    // Every run gets 20 s before RunProgram gives up.
    return RunProgram(CliProgram(), AArgs, 20000);
}

} // namespace

// FDir lives as long as the test object, so the fixtures written by one slot remain for later
// slots. bad.hex is rewritten for each data row.
class TestCliFirmware : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;

    QString WriteFile(const QString &AName, const QByteArray &AContent)
    {
        const QString path = FDir.filePath(AName);
        QFile f(path);
        // A failed open or a short write aborts the whole test run.
        if (!f.open(QIODevice::WriteOnly) || f.write(AContent) != AContent.size())
            qFatal("cannot write fixture");
        return path;
    }

private slots:
    void hexInfo()
    {
        const QString hex = WriteFile("a.hex", ":020000021000EC\r\n:090000003132333435363738391A\r\n:00000001FF\r\n");
        const TProgramRun r = RunCli({"hex-info", hex});
        QCOMPARE(r.Exit, 0);
        // The reported end is the last address, so Size is 65544 - 65536 + 1 = 9.
        QCOMPARE(r.Out.trimmed(),
                 QByteArray(R"({"StartAddr":65536,"EndAddr":65544,"Size":9,"CRC16":42653,"CRC32":873187033})"));
    }

    void errorsExit3WithTheMessage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        // Every row must exit with 3, print exactly this text on stderr and print nothing on
        // stdout.
        QTest::newRow("hex-info, bad record") << QStringList{"hex-info", "bad.hex"}
                                              << QByteArray("Error in intelhex record :0100000011EF");
        QTest::newRow("fwp-info, not a package") << QStringList{"fwp-info", "bad.hex"}
                                                 << QByteArray("This is not FirmWare Package File!");
        QTest::newRow("fwp-pack, bad image") << QStringList{"fwp-pack", "x.fwp", "--api", "bad.hex"}
                                             << QByteArray("Error in intelhex record :0100000011EF");
    }
    void errorsExit3WithTheMessage()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        WriteFile("bad.hex", ":0100000011EF\n");
        // Arguments containing a dot are taken as file names and moved into FDir. Options such as
        // --api have no dot and stay as they are.
        for (QString &a : args)
            if (a.contains(u'.'))
                a = FDir.filePath(a);
        const TProgramRun r = RunCli(args);
        QCOMPARE(r.Exit, 3);
        QCOMPARE(r.Err.trimmed(), message);
        QVERIFY(r.Out.isEmpty());
    }

    void packThenInfo()
    {
        const QString api = WriteFile("api.hex", ":0400000001020304F2\n:00000001FF\n");
        const QString boot = WriteFile("boot.hex", ":020000021000EC\n:03000000112233" "97\n:00000001FF\n");
        const QString out = FDir.filePath("p.fwp");
        // Hex values are accepted for numeric options: 0x10 must read back as 16, and 0x80000000
        // as 2147483648.
        const TProgramRun pack = RunCli({"fwp-pack", out, "--api", api, "--boot", boot, "--fw-vernum", "3", "--fw-date",
                                  "15.3.2024", "--fw-modif", "0x10", "--fw-modiftxt", "Oprava", "--hw-vernum", "2",
                                  "--hw-serial", "4294967295", "--hw-upid", "77", "--api-crc32", "0x80000000"});
        QCOMPARE(pack.Exit, 0);
        const TProgramRun info = RunCli({"fwp-info", out});
        QCOMPARE(info.Exit, 0);
        const QJsonObject o = QJsonDocument::fromJson(info.Out).object();
        QCOMPARE(o["API_Name"].toString(), QStringLiteral("DUR207"));
        QCOMPARE(o["FW"].toObject()["VerNum"].toInt(), 3);
        QCOMPARE(o["FW"].toObject()["VerDate"].toString(), QStringLiteral("15.3.2024"));
        QCOMPARE(o["FW"].toObject()["Modif"].toInt(), 16);
        QCOMPARE(o["FW"].toObject()["ModifTxt"].toString(), QStringLiteral("Oprava"));
        QCOMPARE(o["HW"].toObject()["VerNum"].toInt(), 2);
        // No hardware date was given, so the field stays empty.
        QCOMPARE(o["HW"].toObject()["VerDate"].toString(), QString());
        QCOMPARE(o["HW"].toObject()["serial"].toDouble(), 4294967295.0);
        QCOMPARE(o["HW"].toObject()["uPID"].toInt(), 77);
        QCOMPARE(o["API_CRC32"].toDouble(), 2147483648.0);
        QCOMPARE(o["API_CRC16"].toInt(), o["API"].toObject()["CRC16"].toInt()); // default: of the image
        QCOMPARE(o["BOOT_entry"].toInt(), 65536);                                // default: start of the image
        QCOMPARE(o["API"].toObject()["Size"].toInt(), 4);
        QCOMPARE(o["BOOT"].toObject()["Size"].toInt(), 3);
        QCOMPARE(o["version_number"].toInt(), 3240315);
    }

    void builtInPackageFile()
    {
        // The package is found under the build directory named by ROVAV_BINARY_DIR.
        const TProgramRun r = RunCli({"fwp-info", qEnvironmentVariable("ROVAV_BINARY_DIR") + "/src/service/firmware/DUR207"});
        QCOMPARE(r.Exit, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.Out).object();
        QCOMPARE(o["API_Name"].toString(), QStringLiteral("DUR207"));
        QVERIFY(o["API"].toObject()["Size"].toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(TestCliFirmware)
#include "tst_cli_firmware.moc"
