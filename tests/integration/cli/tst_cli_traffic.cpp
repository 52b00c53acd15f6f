// The traffic verbs of rovav-cli end to end against the simulated meter:
// --monitor beside a verb, the raw request (reads, the record it decodes,
// writes with their confirmation and PIN check), and the passive listener
// on a paced serial line where rovav-cli as a second master polls the
// simulator. The line is a small bus built in the test: the master and the
// simulator each sit behind a paced wire (wirepace), the test joins the two
// far ends and copies both directions to a third pseudo-terminal on which
// "sniff" listens, as a listener on an RS-485 pair hears both sides. The
// line runs at 2400 Bd, so the hub's copying latency stays well inside the
// 3.5-character pause (16 ms) that ends a frame for the simulator and the
// listener, even on a busy machine.

#include "common/PtyPair.h"
#include "common/SimProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

TProgramRun Cli(const TSimProcess &ASim, const QStringList &AArgs)
{
    return RunProgram(CliProgram(), QStringList{"--tcp", ASim.Address()} + AArgs);
}

// A wirepace process: two pseudo-terminals joined by a paced wire.
class TPacedWire
{
public:
    ~TPacedWire()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(3000);
        }
    }
    bool Start(int ABaud)
    {
        FProcess.start(QStringLiteral(ROVAV_WIREPACE_PROGRAM), {QString::number(ABaud), "10", "120"});
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains('\n') && t.elapsed() < 5000 && FProcess.state() != QProcess::NotRunning) {
            FProcess.waitForReadyRead(100);
            out += FProcess.readAllStandardOutput();
        }
        Paths = QString::fromLocal8Bit(out).split(u' ', Qt::SkipEmptyParts);
        for (QString &p : Paths)
            p = p.trimmed();
        return Paths.size() == 2;
    }
    QStringList Paths;

private:
    QProcess FProcess;
};

// Joins two line ends and copies everything to a listener's end, on a
// thread of its own so the copies keep the line's timing while the test
// waits for its programs.
class TBusHub
{
public:
    ~TBusHub()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        for (int fd : FFds)
            if (fd >= 0)
                ::close(fd);
    }
    bool Open(const QString &AMaster, const QString &ASlave, const QString &AListener)
    {
        for (const QString &p : {AMaster, ASlave, AListener})
            FFds.push_back(::open(p.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        for (int fd : FFds)
            if (fd < 0)
                return false;
        FThread = std::thread([this] { Run(); });
        return true;
    }

private:
    void Run()
    {
        while (!FStop) {
            pollfd p[2] = {{FFds[0], POLLIN, 0}, {FFds[1], POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            for (int side = 0; side < 2; ++side) {
                if (!(p[side].revents & POLLIN))
                    continue;
                char buf[1024];
                const ssize_t n = ::read(FFds[size_t(side)], buf, sizeof buf);
                if (n <= 0)
                    continue;
                WriteAll(FFds[size_t(1 - side)], buf, n);
                WriteAll(FFds[2], buf, n);
            }
        }
    }
    static void WriteAll(int AFd, const char *ABuf, ssize_t ALen)
    {
        for (ssize_t done = 0; done < ALen;) {
            const ssize_t w = ::write(AFd, ABuf + done, size_t(ALen - done));
            if (w <= 0)
                return; // a full listener loses bytes, as a deaf one would
            done += w;
        }
    }
    std::vector<int> FFds;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

} // namespace

class TestCliTraffic : public QObject
{
    Q_OBJECT

    TSimProcess FSim;

private slots:
    void initTestCase()
    {
        QVERIFY2(FSim.Start({"--tcp", "127.0.0.1:0", "--seed", "5", "--pin", "1234"}), qPrintable(FSim.Output()));
    }
    void cleanup() { qunsetenv("ROVAV_PIN"); }

    void monitorFileBesideAVerb()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("frames.txt"));
        const TProgramRun r = Cli(FSim, {"--monitor", file, "read", "status"});
        QCOMPARE(r.Exit, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // MBAP: 7 header bytes + FC 3 request of 5 bytes; answer 7 + 2 + 26.
        QVERIFY2(lines[0].contains(QLatin1String(" TX unit 1 fc 3 zur_read_status 12 B answer | ")), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QLatin1String(" RX unit 1 fc 3 zur_read_status 35 B answer ")), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QLatin1String("# unit 1: requests 1, answers 1,")), qPrintable(lines[2]));

        const TProgramRun bad = Cli(FSim, {"--monitor", dir.filePath("no/such/dir/x"), "read", "status"});
        QCOMPARE(bad.Exit, 3);
        QVERIFY2(bad.ErrText().contains(QStringLiteral("soubor komunikace")), qPrintable(bad.ErrText()));
    }

    void rawRead_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a record's block, hex address")
            << QStringList{"raw", "3", "0x2B0", "13"} << 0 << "unit 1 fc 3 address 688 (zur_read_status): answer"
            << "record status {\"system_time_ms\":";
        QTest::newRow("inside a block")
            << QStringList{"raw", "4", "514", "2"} << 0 << "unit 1 fc 4 address 514 (measurement_values+2, 2 reg): answer"
            << "515 0x";
        QTest::newRow("write-only register")
            << QStringList{"raw", "3", "240", "2"} << 3
            << "unit 1 fc 3 address 240 (pin, 2 reg): Device error: ILLEGAL_DATA_ADDRESS" << "";
    }
    void rawRead()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QString, head);
        QFETCH(QString, expected);
        const TProgramRun r = Cli(FSim, args);
        QCOMPARE(r.Exit, exit);
        const QString out = QString::fromUtf8(r.Out);
        QVERIFY2(out.startsWith(head), qPrintable(out));
        QVERIFY2(out.contains(expected), qPrintable(out));
    }

    void rawWriteNeedsConfirmationAndThePin()
    {
        // Clear the energy counters: FC 6, register 255 := 0xC004.
        const QStringList clear{"raw", "6", "255", "0xC004"};
        const TProgramRun unconfirmed = Cli(FSim, clear);
        QCOMPARE(unconfirmed.Exit, 2);
        QVERIFY2(unconfirmed.ErrText().contains(QLatin1String("--yes")), qPrintable(unconfirmed.ErrText()));

        qputenv("ROVAV_PIN", "1233");
        const TProgramRun wrongPin = Cli(FSim, clear + QStringList{"--yes"});
        QCOMPARE(wrongPin.Exit, 3);
        QVERIFY2(wrongPin.ErrText().contains(QStringLiteral("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!")),
                 qPrintable(wrongPin.ErrText()));
        QVERIFY(wrongPin.Out.isEmpty()); // nothing was written

        qputenv("ROVAV_PIN", "$4D2"); // 1234 in the program's hexadecimal syntax
        const TProgramRun granted = Cli(FSim, clear + QStringList{"--yes"});
        QCOMPARE(granted.Exit, 0);
        QVERIFY2(granted.Out.startsWith("unit 1 fc 6 address 255 (zur_clear_energy): answer"), granted.Out.constData());

        const TProgramRun badValue = Cli(FSim, {"raw", "16", "1792", "70000", "--yes"});
        QCOMPARE(badValue.Exit, 2);
    }

    void rawRepeats()
    {
        const TProgramRun r = Cli(FSim, {"raw", "3", "496", "6", "--repeat", "50", "--times", "3"});
        QCOMPARE(r.Exit, 0);
        QCOMPARE(QString::fromUtf8(r.Out).count(QLatin1String("record rtc ")), 3);
    }

    void sniffAnotherMasterOnAPacedLine()
    {
        TPacedWire masterWire, slaveWire;
        QVERIFY(masterWire.Start(2400));
        QVERIFY(slaveWire.Start(2400));
        TPtyPair listen;
        QVERIFY(listen.Start());
        TBusHub hub;
        QVERIFY(hub.Open(masterWire.Paths[1], slaveWire.Paths[0], listen.Paths[0]));

        TSimProcess sim;
        QVERIFY2(sim.Start({"--rtu", slaveWire.Paths[1] + ":2400", "--seed", "5", "--faults", "noanswer:n=1:fc=4"}),
                 qPrintable(sim.Output()));
        QProcess sniff;
        sniff.start(CliProgram(), {"sniff", "--rtu", listen.Paths[1], "--baud", "2400", "--answer-timeout", "500"});
        QVERIFY(sniff.waitForStarted(5000));
        QTest::qWait(300); // the listener opens its line (nothing on the line yet)

        const QString line = masterWire.Paths[0] + ":2400";
        const TProgramRun read = RunProgram(CliProgram(), {"--rtu", line, "read", "status"});
        QVERIFY2(read.Exit == 0, qPrintable(QStringLiteral("exit %1: %2 %3").arg(read.Exit).arg(QString::fromUtf8(read.Out), read.ErrText())));
        const TProgramRun exception = RunProgram(CliProgram(), {"--rtu", line, "raw", "3", "240", "2"});
        QVERIFY2(exception.Out.contains("ILLEGAL_DATA_ADDRESS"), exception.Out.constData());
        const TProgramRun silent = RunProgram(CliProgram(), {"--rtu", line, "--timeout", "400", "raw", "4", "688", "13"});
        QVERIFY2(silent.Out.contains("No response"), silent.Out.constData());
        QEventLoop settle; // the listener's answer timeout passes
        QTimer::singleShot(800, &settle, &QEventLoop::quit);
        settle.exec();
        sniff.terminate(); // SIGTERM: the statistics are printed on the way out
        QTRY_COMPARE_WITH_TIMEOUT(sniff.state(), QProcess::NotRunning, 5000);
        const QString out = QString::fromUtf8(sniff.readAllStandardOutput());
        const QStringList expected{
            " TX unit 1 fc 3 zur_read_status 8 B answer | 01 03 02 b0 00 0d",
            " RX unit 1 fc 3 zur_read_status 31 B answer ",
            " TX unit 1 fc 3 pin, 2 reg 8 B exception 2 ",
            " RX unit 1 fc 3 pin, 2 reg 5 B exception 2 (Device error: ILLEGAL_DATA_ADDRESS) ",
            " RX unit 1 fc 4 zur_read_status 0 B timeout ",
            "# unit 1: requests 3, answers 2, exceptions 1, timeouts 1, CRC errors 0,",
        };
        for (const QString &e : expected)
            QVERIFY2(out.contains(e), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(e, out)));
        QVERIFY2(!out.contains(QLatin1String("# garbled")) && !out.contains(QLatin1String("without its request")),
                 qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestCliTraffic)
#include "tst_cli_traffic.moc"
