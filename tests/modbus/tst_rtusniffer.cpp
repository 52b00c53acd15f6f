// The passive listener's frame cutting against byte vectors of requests and
// answers written from the RTU tables: a request and its answer that arrive
// in one chunk (no silence between them), an exception, a write whose echo
// looks like its request, a garbled answer, and the pairing into monitor
// transactions.

#include "modbus/ModbusCRC.h"
#include "modbus/ModbusMonitor.h"
#include "modbus/ModbusSniffer.h"

#include <QtTest>

namespace {

// Builds RTU frames as QByteArray and checks how TRtuSniffer::Split cuts a chunk into frames.
// Split is given an optional expected unit and function, standing for a request seen in an earlier
// chunk, and each piece is flattened into offset, length, request flag and CRC flag for
// comparison. A second test feeds whole chunks to a sniffer attached to a monitor and checks how
// requests and answers are paired into transactions, timeouts and stray lines.
QByteArray Rtu(QByteArray ABody)
{
    const uint16_t crc = ModbusCRC16(reinterpret_cast<const uint8_t *>(ABody.constData()), size_t(ABody.size()));
    ABody.append(char(crc & 0xFF));
    ABody.append(char(crc >> 8));
    return ABody;
}

// With CRC the frame lengths are: read 8, read answer 9, exception 5, single write 8, multiple
// write 15, and its answer 8.
const QByteArray kReadStatus = Rtu(QByteArray::fromHex("010302b0000d"));             // unit 1, FC 3, 688, 13
const QByteArray kReadAnswer = Rtu(QByteArray::fromHex("0103040001000a"));           // 2 registers
const QByteArray kException = Rtu(QByteArray::fromHex("018302"));                    // illegal data address
const QByteArray kWriteClear = Rtu(QByteArray::fromHex("010600ffc004"));             // FC 6, 255 := 0xC004
const QByteArray kWriteMore = Rtu(QByteArray::fromHex("011007000003060001000200" "03")); // FC 16, 1792, 3 regs
const QByteArray kWriteMoreAnswer = Rtu(QByteArray::fromHex("011007000003"));

using TPieces = QList<QList<int>>; // offset, length, request, crc ok

TPieces Cut(const QByteArray &AChunk, bool AWaiting = false, uint8_t AUnit = 0, uint8_t AFunc = 0)
{
    // When AWaiting is false, expect stays empty and Split is given no earlier request.
    std::optional<TRtuSniffer::TExpect> expect;
    if (AWaiting)
        expect = TRtuSniffer::TExpect{AUnit, AFunc};
    TPieces out;
    for (const auto &p : TRtuSniffer::Split(reinterpret_cast<const uint8_t *>(AChunk.constData()),
                                            size_t(AChunk.size()), expect))
        out << QList<int>{int(p.Offset), int(p.Length), p.Request ? 1 : 0, p.CrcOk ? 1 : 0};
    return out;
}

} // namespace

class TstRtuSniffer : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<TPieces>("pieces");
        QTest::newRow("request alone") << kReadStatus << false << TPieces{{0, 8, 1, 1}};
        QTest::newRow("request and answer without a pause")
            << kReadStatus + kReadAnswer << false << TPieces{{0, 8, 1, 1}, {8, 9, 0, 1}};
        // With an earlier request assumed, the chunk's first bytes are cut as an answer.
        QTest::newRow("answer to a request of the previous chunk") << kReadAnswer << true << TPieces{{0, 9, 0, 1}};
        QTest::newRow("exception") << kReadStatus + kException << false << TPieces{{0, 8, 1, 1}, {8, 5, 0, 1}};
        // The echo has the same bytes as the request; it is cut as an answer only because it
        // follows a request.
        QTest::newRow("write echoed") << kWriteClear + kWriteClear << false << TPieces{{0, 8, 1, 1}, {8, 8, 0, 1}};
        QTest::newRow("write of several registers and its answer")
            << kWriteMore + kWriteMoreAnswer << false << TPieces{{0, 15, 1, 1}, {15, 8, 0, 1}};
        QByteArray garbled = kReadAnswer;
        // XOR 0x55 on the last CRC byte keeps the length at 9 but makes the CRC check fail.
        garbled[garbled.size() - 1] = char(garbled.back() ^ 0x55);
        QTest::newRow("garbled answer") << kReadStatus + garbled << false << TPieces{{0, 8, 1, 1}, {8, 9, 0, 0}};
        // Bytes that match no frame come back as a single 3-byte piece marked as a request with a
        // failed CRC.
        QTest::newRow("noise without a request") << QByteArray::fromHex("ff00ff") << false << TPieces{{0, 3, 1, 0}};
    }
    void split()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(bool, waiting);
        QFETCH(TPieces, pieces);
        // Every row passes unit 1 and function 3, but they are used only in rows where waiting is
        // true.
        QCOMPARE(Cut(chunk, waiting, 1, 3), pieces);
    }

    void transactionsIntoTheMonitor()
    {
        TModbusMonitor monitor;
        TRtuSniffer sniffer(monitor);
        QStringList stray;
        sniffer.onStray = [&](const QString &ALine) { stray << ALine; };
        const auto feed = [&](const QByteArray &AChunk) {
            sniffer.Chunk(reinterpret_cast<const uint8_t *>(AChunk.constData()), size_t(AChunk.size()));
        };
        // Expected trace: read and answer, read and exception, read ended unanswered by the next
        // read, write and echo, then a stray answer that only reaches onStray. The final read ends
        // in AnswerTimeout. That gives five transactions and ten frames, and answers are counted
        // for the answer, the exception and the echo.
        feed(kReadStatus);
        feed(kReadAnswer);         // answer in its own chunk
        feed(kReadStatus + kException);
        feed(kReadStatus);         // unanswered, ended by the next request
        feed(kWriteClear + kWriteClear);
        feed(kReadAnswer);         // nobody asked
        feed(kReadStatus);
        sniffer.AnswerTimeout();   // the line stayed silent

        const auto frames = monitor.Frames();
        QCOMPARE(frames.size(), size_t(10));
        QList<int> codes;
        for (const auto &f : frames)
            if (f.Dir == mfdRx)
                codes << f.Code;
        QCOMPARE(codes, (QList<int>{cbeNoError, cbe_ILLEGAL_DATA_ADDRESS, cbeTimeout, cbeNoError, cbeTimeout}));
        QCOMPARE(stray.size(), 1);
        QVERIFY(stray[0].contains(QLatin1String("without its request")));
        const auto s = monitor.Stats().at(0);
        QCOMPARE(s.Requests, uint64_t(5));
        QCOMPARE(s.Answers, uint64_t(3));
        QCOMPARE(s.Timeouts, uint64_t(2));
    }
};

QTEST_GUILESS_MAIN(TstRtuSniffer)
#include "tst_rtusniffer.moc"
