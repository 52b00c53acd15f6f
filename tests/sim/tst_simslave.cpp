// The simulator's PDU dispatcher and RTU frame rules, against PDUs written
// from the Modbus tables, with a small register space behind them.

#include "SimSlave.h"

#include <QtTest>

namespace {

// Registers 0..99 hold 0x1000 + address; file records hold their record
// number in every byte.
class TFakeDevice : public TSimDevice
{
public:
    // The register space of 100 words behind the dispatcher; the write tests inspect it directly.
    std::vector<uint16_t> Regs;
    TFakeDevice() : Regs(100)
    {
        for (int i = 0; i < 100; ++i)
            Regs[i] = static_cast<uint16_t>(0x1000 + i);
    }
    // A range that runs past register 99 is refused before anything is read. For example, 0x63 + 2
    // = 101 > 100 gives the "83 02" row.
    uint8_t ReadRegisters(uint8_t, uint16_t AAddr, uint16_t ACount, std::vector<uint16_t> &AValues,
                          TSimSession &) override
    {
        if (AAddr + ACount > 100)
            return kExIllegalDataAddress;
        AValues.assign(Regs.begin() + AAddr, Regs.begin() + AAddr + ACount);
        return 0;
    }
    // The bounds check comes before the copy, so a refused write leaves Regs untouched.
    uint8_t WriteRegisters(uint16_t AAddr, const std::vector<uint16_t> &AValues, TSimSession &, bool) override
    {
        if (AAddr + AValues.size() > 100)
            return kExIllegalDataAddress;
        std::copy(AValues.begin(), AValues.end(), Regs.begin() + AAddr);
        return 0;
    }
    // Only file 1 exists. A record of ALength registers comes back as 2 × ALength bytes, each
    // equal to the record number, so record 3 with length 2 gives 03030303.
    uint8_t ReadFileRecord(uint16_t AFile, uint16_t ARecord, uint16_t ALength, QByteArray &AData,
                           TSimSession &) override
    {
        if (AFile != 1)
            return kExIllegalDataAddress;
        AData = QByteArray(2 * ALength, static_cast<char>(ARecord));
        return 0;
    }
};

// Strips the spaces first, so the table rows can group bytes by field.
QByteArray Hex(const char *AText)
{
    return QByteArray::fromHex(QByteArray(AText).replace(' ', ""));
}

} // namespace

class TstSimSlave : public QObject
{
    Q_OBJECT
private slots:
    // Each row is a request PDU and its expected answer, function code first. An exception answer
    // sets the code's top bit (03 → 83, 10 → 90) followed by 01 illegal function, 02 illegal data
    // address or 03 illegal data value.
    void dispatch_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("fc3 two registers") << Hex("03 0002 0002") << Hex("03 04 1002 1003");
        QTest::newRow("fc4 as fc3") << Hex("04 0000 0001") << Hex("04 02 1000");
        QTest::newRow("fc3 count 0") << Hex("03 0000 0000") << Hex("83 03");
        // 126 registers is one more than an fc3 read may ask for, so the answer is 03, not a range
        // error.
        QTest::newRow("fc3 count 126") << Hex("03 0000 007E") << Hex("83 03");
        QTest::newRow("fc3 unmapped") << Hex("03 0063 0002") << Hex("83 02");
        QTest::newRow("fc3 short pdu") << Hex("03 00") << Hex("83 03");
        QTest::newRow("fc6 echoes") << Hex("06 0005 1234") << Hex("06 0005 1234");
        QTest::newRow("fc16 writes") << Hex("10 0001 0002 04 AAAA BBBB") << Hex("10 0001 0002");
        QTest::newRow("fc16 byte count off") << Hex("10 0001 0002 03 AAAA BB") << Hex("90 03");
        // 124 registers is one more than an fc16 write may carry, even though the byte count F8 =
        // 248 matches.
        QTest::newRow("fc16 count 124") << Hex("10 0000 007C F8") + QByteArray(248, '\0') << Hex("90 03");
        // The request reads 2 registers from 0 and writes ABCD to register 1. The answer 1000 ABCD
        // shows the write lands before the read.
        QTest::newRow("fc23 writes before reading") << Hex("17 0000 0002 0001 0001 02 ABCD") << Hex("17 04 1000 ABCD");
        QTest::newRow("fc23 write count 0") << Hex("17 0000 0001 0000 0000 00") << Hex("97 03");
        // Byte count 0E covers two 7-byte sub-requests: file 1 record 2 length 1, and file 1
        // record 3 length 2. Each answer part is a length byte, reference 06 and the data: 03 06
        // 0202 and 05 06 03030303, 0A bytes in all.
        QTest::newRow("fc20 two sub-requests")
            << Hex("14 0E 06 0001 0002 0001 06 0001 0003 0002") << Hex("14 0A 03 06 0202 05 06 03030303");
        QTest::newRow("fc20 reference type 5") << Hex("14 07 05 0001 0002 0001") << Hex("94 02");
        QTest::newRow("fc20 unknown file") << Hex("14 07 06 0002 0002 0001") << Hex("94 02");
        // Record 0 with 0x7B = 123 registers is 246 bytes. 2 + (2 + 246) + (2 + 4) = 256 bytes
        // exceeds 253, so the whole request is refused with 03.
        QTest::newRow("fc20 answer beyond 253 bytes")
            << Hex("14 0E 06 0001 0000 007B 06 0001 0001 0002") << Hex("94 03");
        // Ten coils fill two bytes, all reported off.
        QTest::newRow("fc1 reads zeros") << Hex("01 0000 000A") << Hex("01 02 0000");
        QTest::newRow("fc2 reads zeros") << Hex("02 0010 0001") << Hex("02 01 00");
        QTest::newRow("fc5 echoes") << Hex("05 0003 FF00") << Hex("05 0003 FF00");
        QTest::newRow("fc5 bad value") << Hex("05 0003 1234") << Hex("85 03");
        QTest::newRow("fc15 echoes count") << Hex("0F 0000 000A 02 FF03") << Hex("0F 0000 000A");
        QTest::newRow("fc8 unsupported") << Hex("08 0000 1234") << Hex("88 01");
        QTest::newRow("fc43 unsupported") << Hex("2B 0E 01 00") << Hex("AB 01");
    }
    // Compares hex text rather than raw bytes, so a mismatch prints readably.
    void dispatch()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        TFakeDevice device;
        TSimSession session;
        QCOMPARE(SimDispatchPdu(device, request, session, false).toHex(' '), answer.toHex(' '));
    }

    // 0x62 + 3 = 101 > 100, so the whole write is refused. Register 98 keeps its initial 0x1000 +
    // 98 = 0x1062.
    void refusedWriteChangesNothing()
    {
        TFakeDevice device;
        TSimSession session;
        QCOMPARE(SimDispatchPdu(device, Hex("10 0062 0003 06 0001 0002 0003"), session, false), Hex("90 02"));
        QCOMPARE(device.Regs[98], uint16_t(0x1062));
    }

    // The length of a complete RTU request from its first bytes: 0 means more bytes are needed,
    // and -1 means only a silence ends the frame. For example, fc16 is 7 header bytes + byte count
    // 4 + 2 CRC = 13, and fc23 is 11 + 4 + 2 = 17.
    void rtuRequestLength_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("length");
        QTest::newRow("one byte") << Hex("01") << 0;
        QTest::newRow("fc3") << Hex("01 03") << 8;
        QTest::newRow("fc16 before byte count") << Hex("01 10 0000 0002") << 0;
        QTest::newRow("fc16") << Hex("01 10 0000 0002 04") << 13;
        // fc20: 3 bytes up to the byte count, 07 data bytes and 2 CRC give 12.
        QTest::newRow("fc20") << Hex("01 14 07") << 12;
        QTest::newRow("fc23") << Hex("01 17 0000 0001 0000 0002 04") << 17;
        QTest::newRow("fc8 by silence") << Hex("01 08") << -1;
    }
    void rtuRequestLength()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, length);
        QCOMPARE(SimRtuRequestLength(frame), length);
    }

    // The CRC is appended low byte first.
    void framing()
    {
        // The standard's example: 01 03 00 00 00 01 is followed by 84 0A.
        const QByteArray frame = SimRtuFrame(1, Hex("03 0000 0001"));
        QCOMPARE(frame, Hex("01 03 0000 0001 840A"));
        QVERIFY(SimRtuCrcOk(frame));
        QByteArray broken = frame;
        broken[2] = 1;
        QVERIFY(!SimRtuCrcOk(broken));
        // The MBAP header holds transaction 1234, protocol 0 and length 5, which counts the unit
        // byte plus the 4-byte PDU.
        QCOMPARE(SimMbapFrame(0x1234, 7, Hex("03 02 ABCD")), Hex("1234 0000 0005 07 03 02 ABCD"));
    }
};

QTEST_GUILESS_MAIN(TstSimSlave)
#include "tst_simslave.moc"
