// The frame monitor on a real link: the meter client talks RTU over a
// pseudo-terminal pair to the embedded simulator with injected faults, and
// every frame and outcome the monitor recorded must match what the
// simulator logged for the same request (its -v log): the request PDU it
// received, the answer PDU it sent (also when it garbled the CRC), and the
// requests it swallowed as timeouts.

#include "DUR207Simulator.h"
#include "common/PtyPair.h"
#include "meter/DUR207Client.h"
#include "meter/DUR207FrameNames.h"
#include "modbus/ModbusMonitor.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The simulator's log lines, collected on the test thread where it runs.
QStringList gSimLog;
QtMessageHandler gPrevious = nullptr;

void CollectSimLog(QtMsgType AType, const QMessageLogContext &AContext, const QString &AText)
{
    if (AContext.category && QLatin1String(AContext.category) == QLatin1String("rovav.sim"))
        gSimLog << AText;
    else if (gPrevious)
        gPrevious(AType, AContext, AText);
}

QByteArray Hex(const TModbusFrame &AFrame, int AFrom, int ADropTail)
{
    return QByteArray(reinterpret_cast<const char *>(AFrame.Bytes.data()) + AFrom, AFrame.Stored - AFrom - ADropTail)
        .toHex(' ');
}

} // namespace

class TstSimMonitor : public QObject
{
    Q_OBJECT
private slots:
    void framesMatchTheSimulatorLog()
    {
        TPtyPair pty;
        QVERIFY(pty.Start());
        gSimLog.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("rovav.sim.debug=true"));
        gPrevious = qInstallMessageHandler(CollectSimLog);
        const auto restore = qScopeGuard([] {
            qInstallMessageHandler(gPrevious);
            QLoggingCategory::setFilterRules(QString());
        });

        TSimOptions o;
        o.RtuDevice = pty.Paths[0];
        o.Meter.Seed = 3;
        o.Faults = QStringLiteral("badcrc:n=1:fc=4,noanswer:n=1:fc=16");
        TDUR207Simulator sim(o);
        sim.Start();

        auto monitor = std::make_shared<TModbusMonitor>(64);
        monitor->SetDecoder(DUR207MonitorDecoder());
        TDUR207Client client;
        client.SetTimeout(300);
        client.SetMonitor(monitor);
        bool opened = false;
        client.OpenPortSerial(pty.Paths[1], br115200, ptNONE, [&](bool AOpened, const QString &) { opened = AOpened; });
        QTRY_VERIFY(opened);

        int done = 0;
        std::vector<TMBCBError> codes;
        const auto regs = [&](uint8_t, TMBCBError ACode, const QString &, uint16_t, uint16_t,
                              const std::vector<uint16_t> &) {
            codes.push_back(ACode);
            ++done;
        };
        client.ReadHoldingRegisters(1, 0, 28, regs);   // an answer
        client.ReadHoldingRegisters(1, 240, 2, regs);  // write-only: exception 2
        client.ReadInputRegisters(1, 688, 13, regs);   // answered with a garbled CRC
        const uint16_t echo[3] = {1, 2, 3};
        client.WriteHoldingRegisters(1, 1792, echo, 3, [&](uint8_t, TMBCBError ACode, const QString &, uint16_t,
                                                          uint16_t) {
            codes.push_back(ACode);
            ++done;
        }); // swallowed: timeout
        QTRY_COMPARE_WITH_TIMEOUT(done, 4, 10000);
        QCOMPARE(codes, (std::vector<TMBCBError>{cbeNoError, cbe_ILLEGAL_DATA_ADDRESS, cbeCRC, cbeTimeout}));

        // One log line per request: "<- REQUEST -> ANSWER" or "<- REQUEST (no answer: fault)".
        static const QRegularExpression line(QStringLiteral("<- ([0-9a-f ]+?) (?:-> ([0-9a-f ]+)|\\(no answer)"));
        QList<QRegularExpressionMatch> logged;
        for (const QString &l : gSimLog)
            if (const auto m = line.match(l); m.hasMatch())
                logged << m;
        QCOMPARE(logged.size(), 4);

        const std::vector<TModbusFrame> frames = monitor->Frames();
        QCOMPARE(frames.size(), size_t(8));
        for (int i = 0; i < 4; ++i) {
            const TModbusFrame &tx = frames[size_t(2 * i)];
            const TModbusFrame &rx = frames[size_t(2 * i + 1)];
            QCOMPARE(tx.Dir, mfdTx);
            QCOMPARE(rx.Dir, mfdRx);
            QCOMPARE(tx.Unit, uint8_t(1));
            QCOMPARE(int(rx.Code), int(codes[size_t(i)]));
            QCOMPARE(Hex(tx, 1, 2), logged[i].captured(1).toLatin1()); // PDU between unit id and CRC
            if (codes[size_t(i)] == cbeTimeout) {
                QVERIFY(logged[i].captured(2).isEmpty());
                QCOMPARE(rx.Stored, uint16_t(0));
            } else {
                QCOMPARE(Hex(rx, 1, 2), logged[i].captured(2).toLatin1());
            }
        }
        QCOMPARE(int(frames[3].ExceptionCode), 2);
        QCOMPARE(monitor->Meaning(frames[0]), QStringLiteral("zur_read_config_factory"));
        QCOMPARE(monitor->Meaning(frames[4]), QStringLiteral("zur_read_status"));
        QCOMPARE(monitor->Meaning(frames[6]), QStringLiteral("write echo+0, 3 reg"));

        const auto stats = monitor->Stats();
        QCOMPARE(stats.size(), size_t(1));
        QCOMPARE(stats[0].Requests, uint64_t(4));
        QCOMPARE(stats[0].Answers, uint64_t(2));
        QCOMPARE(stats[0].Exceptions, uint64_t(1));
        QCOMPARE(stats[0].CRCErrors, uint64_t(1));
        QCOMPARE(stats[0].Timeouts, uint64_t(1));
        QVERIFY(stats[0].MeanRoundTripMs > 0);
    }
};

QTEST_GUILESS_MAIN(TstSimMonitor)
#include "tst_sim_monitor.moc"
