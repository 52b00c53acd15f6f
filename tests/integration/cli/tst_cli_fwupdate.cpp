// rovav-cli fw-update against the simulator program on 127.0.0.1.

#include "common/SimProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString BinDir()
{
    // Returns an empty string when the variable is unset.
    return qEnvironmentVariable("ROVAV_BINARY_DIR");
}

} // namespace

class TestCliFwUpdate : public QObject
{
    Q_OBJECT
    TSimProcess FSim;

private slots:
    void initTestCase()
    {
        QVERIFY2(FSim.Start({"--tcp", "127.0.0.1:0", "--history-days", "1"}), qPrintable(FSim.Output()));
    }

    void updateTheBuiltInPackage()
    {
        // --force and a 60 s limit. The progress steps go to stderr, which is checked for the
        // first step, the fifth step and the final message.
        const TProgramRun cli = RunProgram(
            CliProgram(), {"--tcp", FSim.Address(), "fw-update", BinDir() + "/src/service/firmware/DUR207", "--force"},
            60000);
        const QString err = cli.ErrText();
        QCOMPARE(cli.Exit, 0);
        QVERIFY2(err.contains(QStringLiteral("1) Kopírování FirmWare do elektroměru...")), qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("5) Čekání na dokončení aktualizace...")));
        QVERIFY(err.trimmed().endsWith(QStringLiteral("Aktualizace byla dokončena!")));
    }

    void packageForAnotherDevice()
    {
        QTemporaryDir dir;
        const QString hex = dir.filePath("a.hex"), fwp = dir.filePath("b.fwp");
        QFile f(hex);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(":0400000001020304F2\n:00000001FF\n");
        f.close();
        // A package whose API name differs from DUR207 must be refused with exit code 3 and only
        // the refusal text.
        QCOMPARE(RunProgram(CliProgram(), {"fwp-pack", fwp, "--api", hex, "--api-name", "DUR999", "--fw-vernum", "1"})
                     .Exit,
                 0);
        const TProgramRun cli = RunProgram(CliProgram(), {"--tcp", FSim.Address(), "fw-update", fwp}, 20000);
        QCOMPARE(cli.Exit, 3);
        QCOMPARE(cli.ErrText().trimmed(),
                 QStringLiteral("Zadaný soubor není určen pro tento elektroměr!"));
    }
};

QTEST_GUILESS_MAIN(TestCliFwUpdate)
#include "tst_cli_fwupdate.moc"
