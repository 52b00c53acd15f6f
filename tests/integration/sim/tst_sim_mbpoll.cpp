// dur207-sim as a process, read by an independent master (mbpoll) over
// Modbus TCP and over RTU through a socat pseudo-terminal pair; the card
// folder option and the command-line errors.

#include "common/PtyPair.h"
#include "common/SimProcess.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs mbpoll once and returns its "[reference]: value" lines as a map.
QMap<int, QString> MbPoll(const QStringList &AArgs)
{
    // If mbpoll does not finish within 15 s, it is killed and an empty map is returned. A device
    // that does not answer also prints no matching lines, giving an empty map.
    QProcess p;
    p.start(QStringLiteral("mbpoll"), AArgs);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(3000);
        return {};
    }
    QMap<int, QString> values;
    // MultilineOption makes ^ match at each line start. Lines not starting "[n]:" are ignored, and
    // a repeated reference keeps its last value.
    static const QRegularExpression re(QStringLiteral("^\\[(\\d+)\\]:\\s+(\\S+)"), QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(QString::fromLocal8Bit(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        values[m.captured(1).toInt()] = m.captured(2);
    }
    return values;
}

} // namespace

class TstSimMbpoll : public QObject
{
    Q_OBJECT
private:
    // mbpoll numbers registers from 1: reference r is register r - 1.
    static void CheckStatusBlock(const QMap<int, QString> &AValues)
    {
        // References 689 to 701 are registers 688 to 700, the status block.
        QCOMPARE(AValues.size(), 13);
        QCOMPARE(AValues.value(698), QStringLiteral("8"));   // mfile_rec_count (register 697)
        QVERIFY(AValues.value(697).toInt() < 8);             // mfile_last_index
        // References 692 and 693 are the low and high words of the RTC. The year sits from bit 26
        // up and the month in bits 22 to 25, the same layout the embedded test checks.
        const uint32_t rtc = AValues.value(692).toUInt() | (AValues.value(693).toUInt() << 16);
        QCOMPARE(rtc >> 26, 4u);                             // year 2024
        QCOMPARE((rtc >> 22) & 0xF, 4u);                     // April
    }

private slots:
    void tcpStatusBlock()
    {
        TSimProcess sim;
        QVERIFY(sim.Start({"--tcp", "127.0.0.1:0", "--seed", "3", "--start", "2024-04-04 10:00:00",
                           "--history-days", "1"}));
        // With port 0 the process picks the port; the check prints the process output if Port() is
        // still 0.
        QVERIFY2(sim.Port() != 0, qPrintable(sim.Output()));
        const QString port = QString::number(sim.Port());
        CheckStatusBlock(MbPoll({"-m", "tcp", "-a", "1", "-r", "689", "-c", "13", "-1", "-p", port, "127.0.0.1"}));
        // Phase voltages as floats, low word first.
        const auto u = MbPoll({"-m", "tcp", "-a", "1", "-r", "545", "-c", "3", "-t", "4:float", "-1", "-p", port,
                               "127.0.0.1"});
        QCOMPARE(u.size(), 3);
        for (const QString &v : u)
            QVERIFY2(std::abs(v.toDouble() - 230.0) < 30.0, qPrintable(v));
        // Another unit id gets no answer.
        QVERIFY(MbPoll({"-m", "tcp", "-a", "2", "-r", "689", "-c", "1", "-1", "-o", "0.3", "-p", port, "127.0.0.1"})
                    .isEmpty());
    }

    void rtuStatusBlock()
    {
        TPtyPair pty;
        TSimProcess sim;
        QVERIFY(pty.Start());
        // The device argument carries baud and parity after colons, matching mbpoll's -b 19200 -P
        // even. The meter answers as unit 7, which mbpoll addresses with -a 7.
        QVERIFY(sim.Start({"--rtu", pty.Paths[0] + ":19200:E", "--unit", "7", "--seed", "3", "--start",
                           "2024-04-04 10:00:00", "--history-days", "0"}));
        CheckStatusBlock(MbPoll({"-m", "rtu", "-b", "19200", "-P", "even", "-a", "7", "-r", "689", "-c", "13",
                                 "-1", pty.Paths[1]}));
    }

    void cardFolder()
    {
        QTemporaryDir tmp;
        // Only writes the card folder and exits. file2.qld must be 6 + 20*170 = 3406 bytes, where
        // 20 is the second --capacity value.
        const TProgramRun r = RunProgram(SimProgram(), {"--card", tmp.filePath("DUR207"), "--seed", "1",
                                                        "--history-days", "2", "--capacity", "10,20,5,3"});
        QCOMPARE(r.Exit, 0);
        QCOMPARE(QFileInfo(tmp.filePath("DUR207/file2.qld")).size(), qint64(6 + 20 * 170));
        for (const char *name : {"file1.qli", "QCFGF.BIN", "QCFGU.BIN", "QKWH.BIN", "QSTAT.BIN", "QSTATDT.BIN"})
            QVERIFY2(QFileInfo::exists(tmp.filePath(QStringLiteral("DUR207/") + name)), name);
    }

    void commandLineErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--tcp", "0", "--bogus", "1"} << "Unknown option: --bogus";
        QTest::newRow("voltage class") << QStringList{"--voltage", "110"} << "--voltage: 230 or 57 expected";
        QTest::newRow("start date") << QStringList{"--start", "2024-02-30 00:00:00"} << "--start: expected";
        QTest::newRow("fault list") << QStringList{"--tcp", "0", "--faults", "hiccup"} << "Unknown fault: hiccup";
        QTest::newRow("no transport") << QStringList{"--seed", "1"} << "no transport given";
    }
    void commandLineErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const TProgramRun r = RunProgram(SimProgram(), args, 15000);
        // Any positive exit code passes; the message only has to appear somewhere in the error
        // text.
        QVERIFY(r.Exit > 0);
        const QString err = r.ErrText();
        QVERIFY2(err.contains(message), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TstSimMbpoll)
#include "tst_sim_mbpoll.moc"
