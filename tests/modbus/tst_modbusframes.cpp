// Frames, answer checks and limits of the Modbus master against byte vectors
// written from the protocol tables.

#include "modbus/ModbusCRC.h"
#include "modbus/ModbusFrames.h"
#include "modbus/SerialPortTypes.h"

#include <QtTest>

// Lets TModbusRequestParams serve as a column type in the data-driven tests.
Q_DECLARE_METATYPE(TModbusRequestParams)

namespace {

using K = TModbusRequestKind;

// Builds a request of one kind with address and count; other fields keep their defaults.
// Single-item kinds ignore Count: "one coil" is built with Count 0 yet encodes a count of 1.
TModbusRequestParams Req(K AKind, uint16_t AAddr = 0, uint16_t ACount = 0)
{
    TModbusRequestParams p;
    p.Kind = AKind;
    p.Addr = AAddr;
    p.Count = ACount;
    return p;
}

// Returns a copy of AParams with its write values replaced.
TModbusRequestParams Values(TModbusRequestParams AParams, std::vector<uint16_t> AValues)
{
    AParams.Values = std::move(AValues);
    return AParams;
}

// File record read; Addr and Count stay 0.
TModbusRequestParams FileRec(uint16_t AFileNo, uint16_t ARecNo, uint16_t ARecLen)
{
    TModbusRequestParams p = Req(K::ReadFileRecord);
    p.FileNo = AFileNo;
    p.RecNo = ARecNo;
    p.RecLen = ARecLen;
    return p;
}

// Read/write request in which Addr and Count mirror the read fields. With no values given,
// WriteCount zeros are filled in so the values-count check does not refuse the request.
TModbusRequestParams ReadWrite(uint16_t AReadAddr, uint16_t AReadCount, uint16_t AWriteAddr,
                               uint16_t AWriteCount, std::vector<uint16_t> AValues = {})
{
    TModbusRequestParams p = Req(K::ReadWriteRegisters, AReadAddr, AReadCount);
    p.ReadAddr = AReadAddr;
    p.ReadCount = AReadCount;
    p.WriteAddr = AWriteAddr;
    p.WriteCount = AWriteCount;
    p.Values = AValues.empty() ? std::vector<uint16_t>(AWriteCount, 0) : std::move(AValues);
    return p;
}

// The function byte followed by the DataLen data bytes, as the PDU appears on the line.
QByteArray PduBytes(const TModbusPdu &APdu)
{
    QByteArray out(1, char(APdu.Func));
    out.append(reinterpret_cast<const char *>(APdu.Data.data()), APdu.DataLen);
    return out;
}

// RTU frame of unit 1 with the CRC appended (the CRC itself is checked
// against its published vector in tst_modbuscrc).
QByteArray WithCrc(const QByteArray &ABody)
{
    const uint16_t crc =
        ModbusCRC16(reinterpret_cast<const uint8_t *>(ABody.constData()), size_t(ABody.size()));
    QByteArray out = ABody;
    // Low byte first, then high byte, matching the RTU CRC order that framing() checks.
    out.append(char(crc & 0xFF));
    out.append(char(crc >> 8));
    return out;
}

// Views the array's bytes as uint8_t. The pointer is valid only while A lives and is unchanged.
const uint8_t *Bytes(const QByteArray &A)
{
    return reinterpret_cast<const uint8_t *>(A.constData());
}

} // namespace

class TestModbusFrames : public QObject
{
    Q_OBJECT
private slots:
    void requestPdu_data()
    {
        QTest::addColumn<TModbusRequestParams>("params");
        QTest::addColumn<QByteArray>("pdu");
        // Ten coils pack into two bytes with the first coil in the lowest bit: 0xCD, then 0x01
        // with its spare bits zero.
        auto coils = Req(K::WriteBoolOutputs, 0x13, 10);
        coils.Bools = {true, false, true, true, false, false, true, true, true, false};
        auto coilOn = Req(K::WriteBoolOutput, 0xAC);
        coilOn.BoolValue = true;
        auto reg = Req(K::WriteRegister, 1);
        reg.Value = 3;
        QTest::newRow("one coil") << Req(K::ReadBoolOutput, 0x13) << QByteArray::fromHex("0100130001");
        QTest::newRow("coils") << Req(K::ReadBoolOutputs, 0x13, 19) << QByteArray::fromHex("0100130013");
        QTest::newRow("one input") << Req(K::ReadBoolInput, 0xC4) << QByteArray::fromHex("0200C40001");
        QTest::newRow("inputs") << Req(K::ReadBoolInputs, 0xC4, 22) << QByteArray::fromHex("0200C40016");
        QTest::newRow("one holding") << Req(K::ReadHoldingRegister, 0) << QByteArray::fromHex("0300000001");
        QTest::newRow("holdings") << Req(K::ReadHoldingRegisters, 0x6B, 3)
                                  << QByteArray::fromHex("03006B0003");
        QTest::newRow("one input reg") << Req(K::ReadInputRegister, 8) << QByteArray::fromHex("0400080001");
        QTest::newRow("input regs") << Req(K::ReadInputRegisters, 688, 13)
                                    << QByteArray::fromHex("0402B0000D");
        // A coil set on is sent as FF00 and a coil set off as 0000.
        QTest::newRow("coil on") << coilOn << QByteArray::fromHex("0500ACFF00");
        QTest::newRow("coil off") << Req(K::WriteBoolOutput, 0xAC) << QByteArray::fromHex("0500AC0000");
        QTest::newRow("write register") << reg << QByteArray::fromHex("0600010003");
        QTest::newRow("write coils, spare bits 0") << coils << QByteArray::fromHex("0F0013000A02CD01");
        QTest::newRow("write registers") << Values(Req(K::WriteRegisters, 1, 2), {0x000A, 0x0102})
                                         << QByteArray::fromHex("100001000204000A0102");
        // Byte count 7, reference type 6, file 4, record 1, length 2.
        QTest::newRow("file record") << FileRec(4, 1, 2) << QByteArray::fromHex("140706000400010002");
        // Reads 6 from 3 and writes 3 to 0x0E, with byte count 6 before the three values.
        QTest::newRow("read/write") << ReadWrite(3, 6, 0x0E, 3, {0xFF, 0xFF, 0xFF})
                                    << QByteArray::fromHex("1700030006000E00030600FF00FF00FF");
    }
    void requestPdu()
    {
        QFETCH(TModbusRequestParams, params);
        QFETCH(QByteArray, pdu);
        // Both sides are compared as hex, so a failure prints readable bytes.
        QCOMPARE(PduBytes(BuildRequestPdu(params)).toHex(), pdu.toHex());
    }

    void framing()
    {
        const TModbusPdu pdu = BuildRequestPdu(Req(K::ReadHoldingRegister, 0));
        uint8_t buf[kMbapMaxFrame];
        // The RTU frame appends the CRC low byte first, so 0x0A84 from the CRC test appears as 84
        // 0a.
        size_t n = BuildRtuFrame(1, pdu, buf);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), qsizetype(n)).toHex(),
                 QByteArray("010300000001840a"));
        // MBAP header: transaction 0xFFFF, protocol 0, and length 6 counting unit 0x11 plus the 5
        // PDU bytes.
        n = BuildMbapFrame(0xFFFF, 0x11, BuildRequestPdu(Req(K::ReadHoldingRegisters, 0x6B, 3)), buf);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), qsizetype(n)).toHex(),
                 QByteArray("ffff00000006110300"
                            "6b0003"));
    }

    // The length comes from the first four bytes. Byte-count answers give 3 + count + 2: 0x14 = 20
    // gives 25, and 0xF8 = 248 gives 253. Fixed answers such as functions 5, 11 and 16 give 8, and
    // functions without a length rule give 0.
    void rtuExpectedLength_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("length");
        // Unit, function, exception code and two CRC bytes.
        QTest::newRow("exception") << QByteArray::fromHex("01830200") << 5;
        QTest::newRow("exception of 0x2B") << QByteArray::fromHex("01AB0100") << 6;
        QTest::newRow("fc3 byte count 20") << QByteArray::fromHex("01031400") << 25;
        QTest::newRow("fc1") << QByteArray::fromHex("01010200") << 7;
        QTest::newRow("fc20 max") << QByteArray::fromHex("0114F8F7") << 253;
        QTest::newRow("fc23") << QByteArray::fromHex("01170200") << 7;
        QTest::newRow("fc12") << QByteArray::fromHex("010C0300") << 8;
        QTest::newRow("fc5") << QByteArray::fromHex("01050000") << 8;
        QTest::newRow("fc16") << QByteArray::fromHex("01100000") << 8;
        QTest::newRow("fc11") << QByteArray::fromHex("010B0000") << 8;
        QTest::newRow("fc7") << QByteArray::fromHex("01070000") << 5;
        QTest::newRow("fc22") << QByteArray::fromHex("01160000") << 10;
        QTest::newRow("fc8 unknown") << QByteArray::fromHex("01080000") << 0;
        QTest::newRow("fc0 unknown") << QByteArray::fromHex("01000000") << 0;
        QTest::newRow("fc25 unknown") << QByteArray::fromHex("01190000") << 0;
    }
    void rtuExpectedLength()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, length);
        QCOMPARE(RtuExpectedLength(Bytes(header)), length);
    }

    void rtuParse_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("pdu");
        QTest::newRow("exception answer")
            << QByteArray::fromHex("018302C0F1") << int(cbeNoError) << QByteArray::fromHex("8302");
        // The same frame as above with its last CRC byte changed.
        QTest::newRow("bad crc, full length")
            << QByteArray::fromHex("018302C0F2") << int(cbeCRC) << QByteArray();
        // Byte count 4 calls for 9 bytes, but only 5 are there.
        QTest::newRow("short of expected length")
            << QByteArray::fromHex("0103040001") << int(cbeIncomplete) << QByteArray();
        // With expected length 0 the frame still goes through the CRC check and fails there.
        QTest::newRow("unknown length, bad crc")
            << QByteArray::fromHex("0108000000") << int(cbeCRC) << QByteArray();
        QByteArray regs = QByteArray::fromHex("03FA");
        for (int i = 0; i < 250; ++i)
            regs.append(char(i));
        // 1 unit byte + 0x03 0xFA + 250 data bytes + 2 CRC bytes = 255. The parsed PDU leaves out
        // the unit and the CRC.
        QTest::newRow("125 registers, 255 bytes") << WithCrc(QByteArray(1, '\x01') + regs) << int(cbeNoError) << regs;
    }
    void rtuParse()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, code);
        QFETCH(QByteArray, pdu);
        uint8_t id = 0;
        TModbusPdu answer;
        const int expected = RtuExpectedLength(Bytes(frame));
        // RtuExpectedLength gets the same bytes, so the expected length comes from the frame
        // itself.
        QCOMPARE(int(ParseRtuFrame(Bytes(frame), size_t(frame.size()), expected, id, answer)), code);
        // Unit id and PDU are checked only on success.
        if (code == cbeNoError) {
            QCOMPARE(int(id), 1);
            QCOMPARE(PduBytes(answer).toHex(), pdu.toHex());
        }
    }

    // An RTU answer through every check the worker runs: frame, function
    // echo and exception mapping, the kind's own check and decoding.
    void answerCheck_data()
    {
        QTest::addColumn<TModbusRequestParams>("params");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("values");
        auto writeReg = Req(K::WriteRegister, 1);
        writeReg.Value = 3;
        auto coilOn = Req(K::WriteBoolOutput, 0xAC);
        coilOn.BoolValue = true;
        const QByteArray twentyBytes(20, '\x11');
        const QByteArray eighteenBytes(18, '\x11');

        // The exception answer maps to cbe_ILLEGAL_DATA_ADDRESS and leaves the zero defaults.
        QTest::newRow("exception 2") << Req(K::ReadHoldingRegisters, 0, 1)
                                     << QByteArray::fromHex("018302C0F1") << int(cbe_ILLEGAL_DATA_ADDRESS)
                                     << QList<int>{0};
        QTest::newRow("fc4 answer to fc3")
            << Req(K::ReadHoldingRegisters, 0, 1) << WithCrc(QByteArray::fromHex("0104020102"))
            << int(cbeResponseMismatch) << QList<int>{0};
        QTest::newRow("registers") << Req(K::ReadHoldingRegisters, 0, 2)
                                   << WithCrc(QByteArray::fromHex("01030401020304")) << int(cbeNoError)
                                   << QList<int>{0x0102, 0x0304};
        // Byte count 18 where 10 registers need 20, so the decode fails and the values stay zero.
        QTest::newRow("10 registers, byte count 18")
            << Req(K::ReadHoldingRegisters, 0, 10) << WithCrc(QByteArray::fromHex("010312") + eighteenBytes)
            << int(cbeResponseMismatch) << QList<int>(10, 0);
        QTest::newRow("10 registers")
            << Req(K::ReadInputRegisters, 0, 10) << WithCrc(QByteArray::fromHex("010414") + twentyBytes)
            << int(cbeNoError) << QList<int>(10, 0x1111);
        QTest::newRow("one register")
            << Req(K::ReadInputRegister, 5) << WithCrc(QByteArray::fromHex("010402ABCD")) << int(cbeNoError)
            << QList<int>{0xABCD};
        // 0xCD and 0x01, read lowest bit first, give 1,0,1,1,0,0,1,1 and then 1,0.
        QTest::newRow("input bit order")
            << Req(K::ReadBoolInputs, 100, 10) << WithCrc(QByteArray::fromHex("010202CD01"))
            << int(cbeNoError) << QList<int>{1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
        // Ten coils need 2 bytes, but the answer gives 1.
        QTest::newRow("coil byte count short")
            << Req(K::ReadBoolOutputs, 0, 10) << WithCrc(QByteArray::fromHex("010101CD"))
            << int(cbeResponseMismatch) << QList<int>(10, 0);
        QTest::newRow("one coil") << Req(K::ReadBoolOutput, 7) << WithCrc(QByteArray::fromHex("01010101"))
                                  << int(cbeNoError) << QList<int>{1};
        QTest::newRow("write echo") << writeReg << WithCrc(QByteArray::fromHex("010600010003"))
                                    << int(cbeNoError) << QList<int>{};
        // A write is checked by its echo, so a different value is a mismatch.
        QTest::newRow("write echo other value") << writeReg << WithCrc(QByteArray::fromHex("010600010004"))
                                                << int(cbeResponseMismatch) << QList<int>{};
        QTest::newRow("coil echo") << coilOn << WithCrc(QByteArray::fromHex("010500ACFF00"))
                                   << int(cbeNoError) << QList<int>{};
        QTest::newRow("registers echo other address")
            << Values(Req(K::WriteRegisters, 1, 2), {1, 2}) << WithCrc(QByteArray::fromHex("011000020002"))
            << int(cbeResponseMismatch) << QList<int>{};
        QTest::newRow("registers echo")
            << Values(Req(K::WriteRegisters, 1, 2), {1, 2}) << WithCrc(QByteArray::fromHex("011000010002"))
            << int(cbeNoError) << QList<int>{};
        QTest::newRow("read/write") << ReadWrite(3, 1, 4, 1) << WithCrc(QByteArray::fromHex("0117021234"))
                                    << int(cbeNoError) << QList<int>{0x1234};
        // Two registers are asked for and one is returned.
        QTest::newRow("read/write short")
            << ReadWrite(3, 2, 4, 1) << WithCrc(QByteArray::fromHex("0117021234")) << int(cbeResponseMismatch)
            << QList<int>{0, 0};
        QTest::newRow("exception 12")
            << Req(K::ReadHoldingRegisters, 0, 1) << WithCrc(QByteArray::fromHex("01830C"))
            << int(cbe_GATEWAY_TIMEOUT) << QList<int>{0};
    }
    void answerCheck()
    {
        QFETCH(TModbusRequestParams, params);
        QFETCH(QByteArray, frame);
        QFETCH(int, code);
        QFETCH(QList<int>, values);
        uint8_t id = 0;
        TModbusPdu answer;
        TMBCBError result =
            ParseRtuFrame(Bytes(frame), size_t(frame.size()), RtuExpectedLength(Bytes(frame)), id, answer);
        QCOMPARE(int(result), int(cbeNoError));
        // Function echo and exception mapping run first, and DecodeAnswer runs only when they
        // pass.
        result = CheckAnswerFunction(BuildRequestPdu(params).Func, answer);
        TModbusAnswerValues decoded = EmptyAnswerValues(params);
        if (result == cbeNoError) {
            // Decoding into a fresh copy keeps decoded at its zero defaults when the decode fails
            // partway.
            TModbusAnswerValues fresh = EmptyAnswerValues(params);
            if (DecodeAnswer(params, answer, fresh))
                decoded = fresh;
            else
                result = cbeResponseMismatch;
        }
        QCOMPARE(int(result), code);
        QList<int> got;
        // Registers first, then bools, flattened into one list for comparison.
        for (uint16_t v : decoded.Registers)
            got.append(v);
        for (bool b : decoded.Bools)
            got.append(b ? 1 : 0);
        QCOMPARE(got, values);
    }

    void fileRecordCheck_data()
    {
        QTest::addColumn<int>("recLen");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("code");
        // Response length 6, sub-response length 5, reference 6, then two registers of data.
        QTest::newRow("two registers") << 2
                                       << WithCrc(QByteArray::fromHex("01140605"
                                                                      "06AABBCCDD"))
                                       << int(cbeNoError);
        QTest::newRow("reference 7") << 2
                                     << WithCrc(QByteArray::fromHex("01140605"
                                                                    "07AABBCCDD"))
                                     << int(cbeResponseMismatch);
        // Response length 7 with one extra byte, so the lengths no longer agree.
        QTest::newRow("response length off") << 2
                                             << WithCrc(QByteArray::fromHex("01140705"
                                                                            "06AABBCCDD00"))
                                             << int(cbeResponseMismatch);
        QTest::newRow("sub-response length off") << 2
                                                 << WithCrc(QByteArray::fromHex("01140604"
                                                                                "06AABBCCDD"))
                                                 << int(cbeResponseMismatch);
        QTest::newRow("data short") << 2
                                    << WithCrc(QByteArray::fromHex("01140605"
                                                                   "06AABB"))
                                    << int(cbeResponseMismatch);
        // 123 registers: the largest answer, 253 bytes on the line.
        QByteArray big = QByteArray::fromHex("0114F8F706");
        // 0xF8 = 248 = 2 * 123 + 2 and 0xF7 = 247 = 2 * 123 + 1, followed by 246 data bytes: 253
        // bytes with unit and CRC.
        for (int i = 0; i < 246; ++i)
            big.append(char(i));
        QTest::newRow("123 registers") << 123 << WithCrc(big) << int(cbeNoError);
    }
    void fileRecordCheck()
    {
        QFETCH(int, recLen);
        QFETCH(QByteArray, frame);
        QFETCH(int, code);
        // Every row must fit in one RTU frame.
        QVERIFY(frame.size() <= int(kRtuMaxFrame));
        const TModbusRequestParams params = FileRec(1, 2, uint16_t(recLen));
        uint8_t id = 0;
        TModbusPdu answer;
        QCOMPARE(int(ParseRtuFrame(Bytes(frame), size_t(frame.size()), RtuExpectedLength(Bytes(frame)), id,
                                   answer)),
                 int(cbeNoError));
        TModbusAnswerValues out = EmptyAnswerValues(params);
        const bool ok = DecodeAnswer(params, answer, out);
        QCOMPARE(ok ? int(cbeNoError) : int(cbeResponseMismatch), code);
        if (ok) {
            // For recLen 2 the response length is 6 and the sub-response length is 5.
            QCOMPARE(int(out.FileRec.response_len), 2 * recLen + 2);
            QCOMPARE(int(out.FileRec.ref_rec_len), 2 * recLen + 1);
            QCOMPARE(int(out.FileRec.ref), 6);
            // record data as received, not swapped
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.FileRec.rec_data), 2 * recLen),
                     frame.mid(5, 2 * recLen));
        }
    }

    void exceptionCodes_data()
    {
        QTest::addColumn<int>("exception");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Exception codes 7, 9, 13 and 255, like 0, have no name and map to cbe_Unknown.
        const QList<std::tuple<int, int, const char *>> rows{
            {0, cbe_Unknown, "Unknown error"},
            {1, cbe_ILLEGAL_FUNCTION, "Device error: ILLEGAL_FUNCTION"},
            {2, cbe_ILLEGAL_DATA_ADDRESS, "Device error: ILLEGAL_DATA_ADDRESS"},
            {3, cbe_ILLEGAL_DATA_VALUE, "Device error: ILLEGAL_DATA_VALUE"},
            {4, cbe_SERVER_DEVICE_FAILURE, "Device error: SERVER_DEVICE_FAILURE"},
            {5, cbe_ACKNOWLEDGE, "Device error: ACKNOWLEDGE"},
            {6, cbe_SERVER_DEVICE_BUSY, "Device error: SERVER_DEVICE_BUSY"},
            {7, cbe_Unknown, "Unknown error"},
            {8, cbe_MEMORY_PARITY_ERROR, "Device error: MEMORY_PARITY_ERROR"},
            {9, cbe_Unknown, "Unknown error"},
            {10, cbe_GATEWAY_PATH_UNAVAILABLE, "Gateway error: PATH_UNAVAILABLE"},
            {11, cbe_GATEWAY_TARGET_DEVICE_FAILED_TO_RESPO,
             "Gateway error: TARGET_DEVICE_FAILED_TO_RESPONSE"},
            {12, cbe_GATEWAY_TIMEOUT, "Gateway error: TIMEOUT"},
            {13, cbe_Unknown, "Unknown error"},
            {255, cbe_Unknown, "Unknown error"},
        };
        for (const auto &[exception, code, text] : rows)
            QTest::addRow("exception %d", exception) << exception << code << QString::fromLatin1(text);
    }
    void exceptionCodes()
    {
        QFETCH(int, exception);
        QFETCH(int, code);
        QFETCH(QString, text);
        TModbusPdu answer;
        answer.Func = 0x83;
        // Function 0x83 is function 3 with the top bit set, the form of an exception answer. Its
        // one data byte is the exception code.
        answer.Data[0] = uint8_t(exception);
        answer.DataLen = 1;
        const TMBCBError result = CheckAnswerFunction(3, answer);
        QCOMPARE(int(result), code);
        QCOMPARE(MBErrorText(result), text);
    }

    void errorTexts()
    {
        // Index i holds the text of TMBCBError(i), and code 0 has empty text.
        const QStringList texts{"",
                                "Port closed",
                                "Breaked",
                                "Exception",
                                "No response (timeout)",
                                "Incomplete modbus frame",
                                "Invalid frame CRC",
                                "Mismatch data response"};
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(MBErrorText(TMBCBError(i)), texts[i]);
        // An exception takes the given text, while a timeout keeps its own and ignores it.
        QCOMPARE(MBErrorText(cbeException, "socket gone"), QString("socket gone"));
        QCOMPARE(MBErrorText(cbeTimeout, "ignored"), QString("No response (timeout)"));
    }

    void mbapParse_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("otherTransaction");
        // Transaction 7, protocol 0, and length 5 covering unit 0x11 and the four PDU bytes.
        QTest::newRow("answer") << QByteArray::fromHex("0007000000051103020102") << int(cbeNoError) << false;
        QTest::newRow("3 bytes") << QByteArray::fromHex("000700") << int(cbeIncomplete) << false;
        QTest::newRow("protocol 1") << QByteArray::fromHex("0007000100051103020102")
                                    << int(cbeResponseMismatch) << false;
        // Transaction 6 where 7 is expected, so it is rejected and flagged as another
        // transaction's answer.
        QTest::newRow("other transaction")
            << QByteArray::fromHex("0006000000051103020102") << int(cbeResponseMismatch) << true;
        // Length 6 but only 5 bytes follow, which counts as incomplete, not as a mismatch.
        QTest::newRow("length disagrees")
            << QByteArray::fromHex("00070000000611030201") << int(cbeIncomplete) << false;
    }
    void mbapParse()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, code);
        QFETCH(bool, otherTransaction);
        uint8_t id = 0;
        bool other = false;
        TModbusPdu pdu;
        // 7 is the expected transaction id.
        QCOMPARE(int(ParseMbapFrame(Bytes(frame), size_t(frame.size()), 7, id, pdu, other)), code);
        QCOMPARE(other, otherTransaction);
        if (code == cbeNoError) {
            QCOMPARE(int(id), 0x11);
            QCOMPARE(PduBytes(pdu).toHex(), QByteArray("03020102"));
        }
    }

    void enqueueLimits_data()
    {
        QTest::addColumn<TModbusRequestParams>("params");
        QTest::addColumn<QString>("message");
        auto writeCoils = [](uint16_t ACount) {
            auto p = Req(K::WriteBoolOutputs, 0, ACount);
            p.Bools.assign(ACount, true);
            return p;
        };
        auto writeRegs = [](uint16_t ACount) {
            return Values(Req(K::WriteRegisters, 0, ACount), std::vector<uint16_t>(ACount, 1));
        };
        // The limits are: read coils 1..2000, write coils 1..1968, write registers 1..123,
        // read/write with 1..125 read and 1..121 written, and file record length up to 123 with 0
        // accepted. Holding register reads are not checked here.
        QTest::newRow("coils 0") << Req(K::ReadBoolOutputs, 0, 0)
                                 << "ReadBoolOutputs: count=0, required <1..2000>!";
        QTest::newRow("coils 2000") << Req(K::ReadBoolOutputs, 0, 2000) << QString();
        QTest::newRow("coils 2001") << Req(K::ReadBoolOutputs, 0, 2001)
                                    << "ReadBoolOutputs: count=2001, required <1..2000>!";
        QTest::newRow("write coils 1968") << writeCoils(1968) << QString();
        QTest::newRow("write coils 1969")
            << writeCoils(1969) << "WriteBoolOutputs: count=1969, required <1..1968>!";
        QTest::newRow("write regs 0") << writeRegs(0) << "WriteHoldingRegisters: count=0, required <1..123>!";
        QTest::newRow("write regs 124")
            << writeRegs(124) << "WriteHoldingRegisters: count=124, required <1..123>!";
        // Both counts are out of range, and only the read count is reported.
        QTest::newRow("read/write 0/200, read first")
            << ReadWrite(0, 0, 0, 200) << "ReadWriteRegisters: read_count=0, required <1..125>!";
        QTest::newRow("read/write 126")
            << ReadWrite(0, 126, 0, 1) << "ReadWriteRegisters: read_count=126, required <1..125>!";
        QTest::newRow("read/write 125/122")
            << ReadWrite(0, 125, 0, 122) << "ReadWriteRegisters: write_count=122, required <1..121>!";
        QTest::newRow("read/write 125/121") << ReadWrite(0, 125, 0, 121) << QString();
        QTest::newRow("file record 123") << FileRec(0, 0, 123) << QString();
        QTest::newRow("file record 124") << FileRec(0, 0, 124) << "ReadFileRecord: RecLen=124, Max=123!";
        QTest::newRow("file record 0") << FileRec(0, 0, 0) << QString();
        QTest::newRow("holding registers unchecked") << Req(K::ReadHoldingRegisters, 0, 500) << QString();
        // Fewer values than Count is refused even when Count is in range.
        QTest::newRow("fewer values than count")
            << Values(Req(K::WriteRegisters, 0, 3), {1, 2})
            << "WriteHoldingRegisters: count=3, but only 2 values given!";
    }
    void enqueueLimits()
    {
        QFETCH(TModbusRequestParams, params);
        QFETCH(QString, message);
        QString got;
        try {
            // An empty message means the request passed.
            CheckEnqueueLimits(params);
        } catch (const EModbusError &e) {
            got = e.Message();
        }
        QCOMPARE(got, message);
    }

    void serialTables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("parity");
        // Each text goes to both parsers, and a text a parser does not know keeps the default
        // given, br19200 or ptNONE.
        QTest::newRow("9600") << "9600" << int(br9600) << int(ptNONE);
        QTest::newRow("9601 keeps default") << "9601" << int(br19200) << int(ptNONE);
        QTest::newRow("ep any case") << "ep" << int(br19200) << int(ptEVEN);
        // "E" alone does not match, while "ep" and "OP" do.
        QTest::newRow("E is no parity text") << "E" << int(br19200) << int(ptNONE);
        QTest::newRow("OP") << "OP" << int(br19200) << int(ptODD);
        QTest::newRow("115200") << "115200" << int(br115200) << int(ptNONE);
    }
    void serialTables()
    {
        QFETCH(QString, text);
        QFETCH(int, baud);
        QFETCH(int, parity);
        QCOMPARE(int(BaudRateFromText(text, br19200)), baud);
        QCOMPARE(int(ParityFromText(text, ptNONE)), parity);
    }

    void serialLists()
    {
        QStringList list{"junk"};
        // The fill replaces the list's contents, so "junk" is gone.
        FillBaudRateList(list);
        QCOMPARE(list, QStringList({"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                                    "38400", "56000", "57600", "115200"}));
        // List position i is the text of TComPortBaudRate(i), so the enum order follows the list.
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(QString::number(BaudRateBitsPerSecond(TComPortBaudRate(i))), list[i]);
        FillParityList(list);
        QCOMPARE(list, QStringList({"NP", "OP", "EP"}));
    }
};

QTEST_GUILESS_MAIN(TestModbusFrames)
#include "tst_modbusframes.moc"
