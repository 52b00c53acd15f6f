// rovav-cli fw-update against the simulator program on 127.0.0.1.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Root of the build tree; if ROVAV_BINARY_DIR is unset every path below starts at "/".
QString BinDir()
{
    return qEnvironmentVariable("ROVAV_BINARY_DIR");
}

} // namespace

// One simulator process is started in initTestCase and shared by both tests; FPort holds the TCP
// port it reports, as text.
class TestCliFwUpdate : public QObject
{
    Q_OBJECT
    QProcess FSim;
    QString FPort;

private slots:
    void initTestCase()
    {
        // Port 0 lets the system pick a free port; the simulator prints the bound address, which
        // the loop below parses.
        FSim.start(BinDir() + "/tools/sim/dur207-sim", {"--tcp", "127.0.0.1:0", "--history-days", "1"});
        QVERIFY(FSim.waitForStarted(5000));
        const QRegularExpression re(QStringLiteral("TCP 127\\.0\\.0\\.1:(\\d+)"));
        QString out;
        // Polls stdout up to 50 times for 100 ms each, about 5 s, and accumulates the text because
        // the address line can arrive in pieces.
        for (int i = 0; i < 50 && FPort.isEmpty(); ++i) {
            FSim.waitForReadyRead(100);
            out += QString::fromUtf8(FSim.readAllStandardOutput());
            if (const auto m = re.match(out); m.hasMatch())
                FPort = m.captured(1);
        }
        // On failure the collected output is shown, to tell a crash from a changed banner.
        QVERIFY2(!FPort.isEmpty(), qPrintable(out));
    }
    void cleanupTestCase()
    {
        // Asks the simulator to stop first and only kills it if it has not ended within 3 s.
        FSim.terminate();
        if (!FSim.waitForFinished(3000))
            FSim.kill();
        FSim.waitForFinished(3000);
    }

    void updateTheBuiltInPackage()
    {
        QProcess cli;
        cli.start(BinDir() + "/tools/cli/rovav-cli",
                  {"--tcp", "127.0.0.1:" + FPort, "fw-update", BinDir() + "/src/service/firmware/DUR207", "--force"});
        // The transfer is allowed up to 60 s; progress lines go to stderr, checked by their first
        // and fifth steps and the closing line.
        QVERIFY(cli.waitForFinished(60000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY2(err.contains(QStringLiteral("1) Kopírování FirmWare do elektroměru...")), qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("5) Čekání na dokončení aktualizace...")));
        QVERIFY(err.trimmed().endsWith(QStringLiteral("Aktualizace byla dokončena!")));
    }

    // A package packed with --api-name DUR999 must be refused by fw-update with exit code 3 and
    // only the one message on stderr.
    void packageForAnotherDevice()
    {
        QTemporaryDir dir;
        const QString hex = dir.filePath("a.hex"), fwp = dir.filePath("b.fwp");
        QFile f(hex);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(":0400000001020304F2\n:00000001FF\n");
        f.close();
        QCOMPARE(QProcess::execute(BinDir() + "/tools/cli/rovav-cli",
                                   {"fwp-pack", fwp, "--api", hex, "--api-name", "DUR999", "--fw-vernum", "1"}),
                 0);
        QProcess cli;
        cli.start(BinDir() + "/tools/cli/rovav-cli", {"--tcp", "127.0.0.1:" + FPort, "fw-update", fwp});
        QVERIFY(cli.waitForFinished(20000));
        QCOMPARE(cli.exitCode(), 3);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardError()).trimmed(),
                 QStringLiteral("Zadaný soubor není určen pro tento elektroměr!"));
    }
};

QTEST_GUILESS_MAIN(TestCliFwUpdate)
#include "tst_clifwupdate.moc"
