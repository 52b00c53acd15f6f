// The frame monitor fed directly with RTU frames: the ring stays bounded,
// outcomes and statistics are classified as a technician reads them, and
// filters, pause and the export lines keep what they promise.

#include "modbus/ModbusCRC.h"
#include "modbus/ModbusMonitor.h"

#include <QtTest>

namespace {

// Builds RTU frames by appending the CRC of the body, low byte first, and drives TModbusMonitor
// through a helper that records a request and then its outcome, two frames per transaction. The
// tests check that the ring keeps only the newest frames up to its capacity while sequence numbers
// and per-unit statistics keep counting everything. They also cover the outcome classification,
// round-trip figures, filtering and the since-sequence query, pausing, and the CSV and text export
// lines.
std::vector<uint8_t> Rtu(std::vector<uint8_t> ABody)
{
    const uint16_t crc = ModbusCRC16(ABody.data(), ABody.size());
    ABody.push_back(uint8_t(crc & 0xFF));
    ABody.push_back(uint8_t(crc >> 8));
    return ABody;
}

// unit 1, FC 3, register 512, 78 registers
const std::vector<uint8_t> kReadRequest = Rtu({0x01, 0x03, 0x02, 0x00, 0x00, 0x4E});

// Subtracting ARoundTripUs from the pending request's SentSteadyUs makes the monitor measure a
// round trip of that many microseconds without any real waiting; the default of zero gives an
// instant answer.
void Transaction(TModbusMonitor &AMonitor, const std::vector<uint8_t> &ARequest, TMBCBError ACode,
                 const std::vector<uint8_t> &AAnswer, int64_t ARoundTripUs = 0)
{
    TModbusMonitor::TPending p = AMonitor.RecordRequest(mbpSerial, ARequest.data(), ARequest.size());
    p.SentSteadyUs -= ARoundTripUs;
    AMonitor.RecordOutcome(p, ACode, AAnswer.data(), AAnswer.size());
}

} // namespace

class TstModbusMonitor : public QObject
{
    Q_OBJECT
private slots:
    // Each transaction adds a request frame and an outcome frame, so 500000 transactions give
    // LastSeq 1000000. Only 1000 frames are kept, so the oldest is 1000000 - 1000 + 1 = 999001,
    // and every frame is unit 1, so there is one stats entry.
    void ringStaysBoundedOverAMillionFrames()
    {
        TModbusMonitor monitor(1000);
        const std::vector<uint8_t> answer = Rtu({0x01, 0x03, 0x02, 0x12, 0x34});
        for (int i = 0; i < 500000; ++i)
            Transaction(monitor, kReadRequest, cbeNoError, answer);
        QCOMPARE(monitor.LastSeq(), uint64_t(1000000));
        QCOMPARE(monitor.Size(), size_t(1000));
        QCOMPARE(monitor.Capacity(), size_t(1000));
        const std::vector<TModbusFrame> frames = monitor.Frames();
        QCOMPARE(frames.size(), size_t(1000));
        QCOMPARE(frames.front().Seq, uint64_t(999001)); // the newest thousand, oldest first
        QCOMPARE(frames.back().Seq, uint64_t(1000000));
        QCOMPARE(frames.back().Dir, mfdRx);
        const auto stats = monitor.Stats();
        QCOMPARE(stats.size(), size_t(1));
        QCOMPARE(stats[0].Requests, uint64_t(500000));
        QCOMPARE(stats[0].Answers, uint64_t(500000));

        // Shrinking keeps the newest entries in order.
        monitor.SetCapacity(10);
        const auto kept = monitor.Frames();
        QCOMPARE(kept.size(), size_t(10));
        QCOMPARE(kept.front().Seq, uint64_t(999991));
        // After shrinking to 10 the oldest kept frame is 999991; this transaction adds 1000001 and
        // 1000002 and pushes out two old frames, so Size stays 10.
        Transaction(monitor, kReadRequest, cbeNoError, answer);
        QCOMPARE(monitor.Frames().back().Seq, uint64_t(1000002));
        QCOMPARE(monitor.Size(), size_t(10));
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("exceptionCode");
        // The counts column lists the expected per-unit statistics in the order answers,
        // exceptions, timeouts, CRC errors, other errors.
        QTest::addColumn<QList<int>>("counts"); // answers, exceptions, timeouts, CRC errors, other errors

        const auto bytes = [](const std::vector<uint8_t> &AV) {
            return QByteArray(reinterpret_cast<const char *>(AV.data()), qsizetype(AV.size()));
        };
        QTest::newRow("answer") << int(cbeNoError) << bytes(Rtu({0x01, 0x03, 0x02, 0x00, 0x07})) << "answer" << 0
                                << QList<int>{1, 0, 0, 0, 0};
        // 0x83 is function 3 with the high bit set and 0x02 is the exception code, so the expected
        // counts include both an answer and an exception.
        QTest::newRow("illegal data address")
            << int(cbe_ILLEGAL_DATA_ADDRESS) << bytes(Rtu({0x01, 0x83, 0x02}))
            << "exception 2 (Device error: ILLEGAL_DATA_ADDRESS)" << 2 << QList<int>{1, 1, 0, 0, 0};
        QTest::newRow("silence") << int(cbeTimeout) << QByteArray() << "timeout" << 0 << QList<int>{0, 0, 1, 0, 0};
        // The last two bytes are not the CRC of the body; the row expects the frame to keep them
        // exactly as received.
        QTest::newRow("garbled crc keeps the bytes")
            << int(cbeCRC) << QByteArray("\x01\x03\x02\x00\x07\xde\xad", 7) << "CRC error" << 0
            << QList<int>{0, 0, 0, 1, 0};
        QTest::newRow("cut short") << int(cbeIncomplete) << QByteArray("\x01\x03", 2) << "incomplete" << 0
                                   << QList<int>{0, 0, 0, 0, 1};
    }
    void outcomes()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, answer);
        QFETCH(QString, outcome);
        QFETCH(int, exceptionCode);
        QFETCH(QList<int>, counts);
        TModbusMonitor monitor;
        const std::vector<uint8_t> a(answer.begin(), answer.end());
        Transaction(monitor, kReadRequest, TMBCBError(code), a);
        const auto frames = monitor.Frames();
        QCOMPARE(frames.size(), size_t(2));
        const TModbusFrame &tx = frames[0], &rx = frames[1];
        QCOMPARE(tx.Dir, mfdTx);
        QCOMPARE(tx.Transaction, rx.Transaction);
        QCOMPARE(tx.Unit, uint8_t(1));
        QCOMPARE(tx.Func, uint8_t(3));
        QCOMPARE(tx.Addr, uint16_t(512));
        QCOMPARE(tx.Count, uint16_t(78));
        // Eight bytes are the six body bytes of kReadRequest plus the two CRC bytes.
        QCOMPARE(tx.Length, uint16_t(8));
        QCOMPARE(int(tx.Code), code); // the request learns its outcome
        QCOMPARE(rx.Dir, mfdRx);
        QCOMPARE(int(rx.Code), code);
        QCOMPARE(int(rx.ExceptionCode), exceptionCode);
        QCOMPARE(MonitorOutcomeText(rx), outcome);
        // Only the first Stored bytes of rx.Bytes are compared; an empty answer, as in the timeout
        // row, must leave Stored at zero.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(rx.Bytes.data()), rx.Stored), answer);
        const auto s = monitor.Stats().at(0);
        QCOMPARE(s.Requests, uint64_t(1));
        QCOMPARE(QList<int>({int(s.Answers), int(s.Exceptions), int(s.Timeouts), int(s.CRCErrors),
                             int(s.OtherErrors)}),
                 counts);
    }

    void roundTripMeanAndP99()
    {
        TModbusMonitor monitor;
        const std::vector<uint8_t> answer = Rtu({0x01, 0x03, 0x02, 0x00, 0x07});
        // The round trips are 1 to 100 ms, so the mean is 5050 / 100 = 50.5 ms and the 99th
        // percentile falls between 99 and 100 ms. The 2 s timeout must stay out of both figures,
        // or the mean would rise above the accepted range.
        for (int ms = 100; ms >= 1; --ms) // 1..100 ms, in no helpful order
            Transaction(monitor, kReadRequest, cbeNoError, answer, ms * 1000);
        Transaction(monitor, kReadRequest, cbeTimeout, {}, 2000000); // a timeout is no round trip
        const auto s = monitor.Stats().at(0);
        QCOMPARE(s.Answers, uint64_t(100));
        QVERIFY2(s.MeanRoundTripMs >= 50.5 && s.MeanRoundTripMs < 51.5, qPrintable(QString::number(s.MeanRoundTripMs)));
        QVERIFY2(s.P99RoundTripMs >= 99.0 && s.P99RoundTripMs < 100.0, qPrintable(QString::number(s.P99RoundTripMs)));
    }

    void filtersAndPause()
    {
        TModbusMonitor monitor;
        // Unit 2, function 4, register 0x02B0 (688), 13 registers.
        const auto unit2 = Rtu({0x02, 0x04, 0x02, 0xB0, 0x00, 0x0D});
        Transaction(monitor, kReadRequest, cbeNoError, Rtu({0x01, 0x03, 0x02, 0x00, 0x07}));
        Transaction(monitor, unit2, cbeTimeout, {});
        Transaction(monitor, kReadRequest, cbeCRC, {0x01, 0x03, 0x00});

        TModbusMonitorFilter byUnit;
        byUnit.Unit = 2;
        // Unit 2 appears only in the timeout transaction, which is two frames. Function 3 covers
        // the first and third transactions, which is four frames.
        QCOMPARE(monitor.Frames(byUnit).size(), size_t(2));
        TModbusMonitorFilter byFunc;
        byFunc.Func = 3;
        QCOMPARE(monitor.Frames(byFunc).size(), size_t(4));
        TModbusMonitorFilter errors;
        errors.ErrorsOnly = true;
        const auto failed = monitor.Frames(errors);
        // The timeout and the CRC failure each contribute a request and an outcome. The unit 2
        // request comes first because the frames are returned oldest first.
        QCOMPARE(failed.size(), size_t(4)); // request and outcome of both failures
        QCOMPARE(failed[0].Dir, mfdTx);
        QCOMPARE(failed[0].Unit, uint8_t(2));
        // failed[1] is the unit 2 timeout outcome, sequence 4 when numbering starts at 1, so only
        // frames 5 and 6 come after it.
        QCOMPARE(monitor.Frames({}, failed[1].Seq).size(), size_t(2)); // only what came after

        // While paused, no frames enter the ring, so Size stays at 6, but the statistics still
        // count the new timeout.
        monitor.SetPaused(true);
        Transaction(monitor, kReadRequest, cbeTimeout, {});
        QCOMPARE(monitor.Size(), size_t(6));
        QCOMPARE(monitor.Stats().at(0).Timeouts, uint64_t(1)); // still counted
        monitor.SetPaused(false);
        Transaction(monitor, kReadRequest, cbeNoError, Rtu({0x01, 0x03, 0x02, 0x00, 0x07}));
        // Resuming records frames again, so one more transaction brings Size from 6 to 8.
        QCOMPARE(monitor.Size(), size_t(8));
    }

    void exportLines()
    {
        TModbusMonitor monitor;
        // The decoder names only function 3 at register 512 and returns an empty string for
        // anything else.
        monitor.SetDecoder([](uint8_t AFunc, uint16_t AAddr, uint16_t ACount) {
            return AFunc == 3 && AAddr == 512 ? QStringLiteral("measurement_values, %1 reg").arg(ACount) : QString();
        });
        Transaction(monitor, kReadRequest, cbeTimeout, {});
        const auto frames = monitor.Frames();
        const QString csv = monitor.CsvLine(frames[1]);
        QVERIFY2(csv.contains(QLatin1String(",rx,1,3,\"measurement_values, 78 reg\",0,timeout,")), qPrintable(csv));
        // The decoded label contains a comma, so its field is quoted and the line has one more
        // comma than the header.
        QCOMPARE(csv.count(u','), TModbusMonitor::CsvHeader().count(u',') + 1); // one comma is inside quotes
        const QString text = monitor.TextLine(frames[0]);
        // The text line for the request frame shows its decoded label, its length, its outcome and
        // its bytes as lowercase hex.
        QVERIFY2(text.contains(QLatin1String(" TX unit 1 fc 3 measurement_values, 78 reg 8 B timeout | 01 03 02 00 00 4e")),
                 qPrintable(text));
        // One line is expected because every transaction is for unit 1.
        QCOMPARE(monitor.StatsLines().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstModbusMonitor)
#include "tst_modbusmonitor.moc"
