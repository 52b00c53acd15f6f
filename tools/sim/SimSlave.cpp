/*
 * Answers Modbus requests for the simulated meter. SimDispatchPdu takes a PDU whose first byte is
 * the function code, checks sizes and counts per function, hands register and file access to
 * TSimDevice with the session, and returns either the response PDU or an exception PDU. Coil and
 * discrete-input functions never reach the device: reads return zero bits and writes are
 * acknowledged. Helper functions wrap PDUs for RTU (unit, PDU, CRC low byte first) and for TCP
 * (MBAP header), and SimRtuRequestLength tells an RTU receiver how many bytes a request needs.
 */
#include "SimSlave.h"

#include "modbus/ModbusCRC.h"

namespace {

// Reads a big-endian word; callers check the PDU size before using an offset.
uint16_t Word(const QByteArray &APdu, int AOffset)
{
    return static_cast<uint16_t>((static_cast<uint8_t>(APdu[AOffset]) << 8) | static_cast<uint8_t>(APdu[AOffset + 1]));
}

void PutWord(QByteArray &AOut, uint16_t AValue)
{
    AOut.append(static_cast<char>(AValue >> 8));
    AOut.append(static_cast<char>(AValue & 0xFF));
}

QByteArray ReadRegistersAnswer(uint8_t AFunction, const std::vector<uint16_t> &AValues)
{
    QByteArray out;
    out.append(static_cast<char>(AFunction));
    // The byte count is two per register; the callers limit counts to 125, so at most 250 fits the
    // byte.
    out.append(static_cast<char>(AValues.size() * 2));
    for (uint16_t v : AValues)
        PutWord(out, v);
    return out;
}

QByteArray ReadBits(const QByteArray &APdu, uint8_t AFc)
{
    // Five bytes: function code, start address, quantity.
    if (APdu.size() != 5)
        return SimExceptionPdu(AFc, kExIllegalDataValue);
    const uint16_t count = Word(APdu, 3);
    if (count < 1 || count > 2000)
        return SimExceptionPdu(AFc, kExIllegalDataValue);
    QByteArray out;
    out.append(static_cast<char>(AFc));
    // Bits are packed eight per byte and all reported as 0; a count of 10 gives 2 bytes.
    const int n = (count + 7) / 8;
    out.append(static_cast<char>(n));
    out.append(QByteArray(n, '\0'));
    return out;
}

QByteArray ReadRegs(TSimDevice &ADevice, const QByteArray &APdu, uint8_t AFc, TSimSession &ASession)
{
    if (APdu.size() != 5)
        return SimExceptionPdu(AFc, kExIllegalDataValue);
    const uint16_t addr = Word(APdu, 1);
    const uint16_t count = Word(APdu, 3);
    if (count < 1 || count > 125)
        return SimExceptionPdu(AFc, kExIllegalDataValue);
    std::vector<uint16_t> values;
    if (const uint8_t ex = ADevice.ReadRegisters(AFc, addr, count, values, ASession))
        return SimExceptionPdu(AFc, ex);
    // The answer always holds the requested count: missing values become zero and extra ones are
    // dropped.
    values.resize(count);
    return ReadRegistersAnswer(AFc, values);
}

QByteArray WriteOne(TSimDevice &ADevice, const QByteArray &APdu, TSimSession &ASession, bool ABroadcast)
{
    constexpr uint8_t fc = 6;
    if (APdu.size() != 5)
        return SimExceptionPdu(fc, kExIllegalDataValue);
    if (const uint8_t ex = ADevice.WriteRegisters(Word(APdu, 1), {Word(APdu, 3)}, ASession, ABroadcast))
        return SimExceptionPdu(fc, ex);
    // A successful single write echoes the request unchanged.
    return APdu;
}

QByteArray WriteMore(TSimDevice &ADevice, const QByteArray &APdu, TSimSession &ASession, bool ABroadcast)
{
    constexpr uint8_t fc = 16;
    if (APdu.size() < 6)
        return SimExceptionPdu(fc, kExIllegalDataValue);
    const uint16_t addr = Word(APdu, 1);
    const uint16_t count = Word(APdu, 3);
    const int byteCount = static_cast<uint8_t>(APdu[5]);
    // The byte count must equal twice the register count and the PDU must end right after the
    // data; 123 registers give 246 bytes and a 252-byte PDU.
    if (count < 1 || count > 123 || byteCount != 2 * count || APdu.size() != 6 + byteCount)
        return SimExceptionPdu(fc, kExIllegalDataValue);
    std::vector<uint16_t> values(count);
    for (int i = 0; i < count; ++i)
        values[i] = Word(APdu, 6 + 2 * i);
    if (const uint8_t ex = ADevice.WriteRegisters(addr, values, ASession, ABroadcast))
        return SimExceptionPdu(fc, ex);
    // The reply repeats function code, address and quantity, the first five bytes of the request.
    return APdu.left(5);
}

QByteArray ReadWrite(TSimDevice &ADevice, const QByteArray &APdu, TSimSession &ASession, bool ABroadcast)
{
    constexpr uint8_t fc = 23;
    if (APdu.size() < 10)
        return SimExceptionPdu(fc, kExIllegalDataValue);
    const uint16_t readAddr = Word(APdu, 1);
    const uint16_t readCount = Word(APdu, 3);
    const uint16_t writeAddr = Word(APdu, 5);
    const uint16_t writeCount = Word(APdu, 7);
    const int byteCount = static_cast<uint8_t>(APdu[9]);
    // A write count of 121 gives 242 data bytes plus 10 header bytes, which stays inside the
    // 253-byte PDU.
    if (readCount < 1 || readCount > 125 || writeCount < 1 || writeCount > 121 || byteCount != 2 * writeCount
        || APdu.size() != 10 + byteCount)
        return SimExceptionPdu(fc, kExIllegalDataValue);
    std::vector<uint16_t> values(writeCount);
    for (int i = 0; i < writeCount; ++i)
        values[i] = Word(APdu, 10 + 2 * i);
    // The write goes first, so the read sees its effect (search, echo,
    // calibration result).
    if (const uint8_t ex = ADevice.WriteRegisters(writeAddr, values, ASession, ABroadcast))
        return SimExceptionPdu(fc, ex);
    std::vector<uint16_t> read;
    if (const uint8_t ex = ADevice.ReadRegisters(fc, readAddr, readCount, read, ASession))
        return SimExceptionPdu(fc, ex);
    read.resize(readCount);
    return ReadRegistersAnswer(fc, read);
}

QByteArray ReadFile(TSimDevice &ADevice, const QByteArray &APdu, TSimSession &ASession)
{
    constexpr uint8_t fc = 20;
    if (APdu.size() < 2)
        return SimExceptionPdu(fc, kExIllegalDataValue);
    const int byteCount = static_cast<uint8_t>(APdu[1]);
    // Each sub-request is 7 bytes (reference type, file, record, length), so a byte count of 14
    // means two sub-requests; 0xF5 is the largest multiple of 7 the limit allows.
    if (byteCount < 7 || byteCount > 0xF5 || byteCount % 7 != 0 || APdu.size() != 2 + byteCount)
        return SimExceptionPdu(fc, kExIllegalDataValue);
    QByteArray body;
    for (int off = 2; off < 2 + byteCount; off += 7) {
        // Reference type 6 is the only one accepted.
        if (static_cast<uint8_t>(APdu[off]) != 6)
            return SimExceptionPdu(fc, kExIllegalDataAddress);
        const uint16_t file = Word(APdu, off + 1);
        const uint16_t record = Word(APdu, off + 3);
        const uint16_t length = Word(APdu, off + 5);
        QByteArray data;
        if (const uint8_t ex = ADevice.ReadFileRecord(file, record, length, data, ASession))
            return SimExceptionPdu(fc, ex);
        // Data is padded or cut to exactly the requested number of words, and the sub-response
        // length byte also counts the reference-type byte that follows.
        data.resize(2 * length, '\0');
        body.append(static_cast<char>(data.size() + 1));
        body.append('\x06');
        body.append(data);
    }
    // Function code, byte count and body must fit the 253-byte PDU.
    if (body.size() > 251)
        return SimExceptionPdu(fc, kExIllegalDataValue);
    QByteArray out;
    out.append(static_cast<char>(fc));
    out.append(static_cast<char>(body.size()));
    out.append(body);
    return out;
}

QByteArray WriteCoils(const QByteArray &APdu, uint8_t AFc)
{
    if (AFc == 5) {
        if (APdu.size() != 5)
            return SimExceptionPdu(AFc, kExIllegalDataValue);
        const uint16_t v = Word(APdu, 3);
        if (v != 0xFF00 && v != 0x0000)
            return SimExceptionPdu(AFc, kExIllegalDataValue);
        return APdu;
    }
    if (APdu.size() < 6)
        return SimExceptionPdu(AFc, kExIllegalDataValue);
    const uint16_t count = Word(APdu, 3);
    const int byteCount = static_cast<uint8_t>(APdu[5]);
    if (count < 1 || count > 1968 || byteCount != (count + 7) / 8 || APdu.size() != 6 + byteCount)
        return SimExceptionPdu(AFc, kExIllegalDataValue);
    return APdu.left(5);
}

} // namespace

QByteArray SimDispatchPdu(TSimDevice &ADevice, const QByteArray &APdu, TSimSession &ASession, bool ABroadcast)
{
    // An empty PDU has no function code, so the exception is built for function 0.
    if (APdu.isEmpty())
        return SimExceptionPdu(0, kExIllegalFunction);
    const auto fc = static_cast<uint8_t>(APdu[0]);
    switch (fc) {
    case 1:
    case 2:
        return ReadBits(APdu, fc);
    case 3:
    case 4:
        return ReadRegs(ADevice, APdu, fc, ASession);
    case 5:
    case 15:
        return WriteCoils(APdu, fc);
    case 6:
        return WriteOne(ADevice, APdu, ASession, ABroadcast);
    case 16:
        return WriteMore(ADevice, APdu, ASession, ABroadcast);
    case 20:
        return ReadFile(ADevice, APdu, ASession);
    case 23:
        return ReadWrite(ADevice, APdu, ASession, ABroadcast);
    default:
        // Unknown codes are masked to seven bits before the exception is built.
        return SimExceptionPdu(fc & 0x7F, kExIllegalFunction);
    }
}

int SimRtuRequestLength(const QByteArray &AFrame)
{
    // AFrame starts with the unit address. The return is 0 while too few bytes have arrived to
    // know the length, -1 for an unsupported function, otherwise the full length including the
    // CRC.
    if (AFrame.size() < 2)
        return 0;
    switch (static_cast<uint8_t>(AFrame[1])) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        // Unit, function, four bytes of address and quantity or value, two CRC bytes.
        return 8;
    case 15:
    case 16:
        // The byte count sits at offset 6 after a 7-byte header; writing 2 registers gives byte
        // count 4 and a 13-byte frame.
        return AFrame.size() < 7 ? 0 : 9 + static_cast<uint8_t>(AFrame[6]);
    case 20:
        // Unit, function and byte count, then the sub-requests and the CRC.
        return AFrame.size() < 3 ? 0 : 5 + static_cast<uint8_t>(AFrame[2]);
    case 23:
        // The write byte count sits at offset 10 after an 11-byte header.
        return AFrame.size() < 11 ? 0 : 13 + static_cast<uint8_t>(AFrame[10]);
    default:
        return -1;
    }
}

QByteArray SimRtuFrame(uint8_t AUnit, const QByteArray &APdu)
{
    QByteArray frame;
    frame.append(static_cast<char>(AUnit));
    frame.append(APdu);
    // The CRC covers unit and PDU and is appended low byte first.
    const uint16_t crc = ModbusCRC16(reinterpret_cast<const uint8_t *>(frame.constData()), frame.size());
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

bool SimRtuCrcOk(const QByteArray &AFrame)
{
    // Four bytes is the smallest frame: unit, function code and two CRC bytes.
    if (AFrame.size() < 4)
        return false;
    const auto n = AFrame.size() - 2;
    const uint16_t crc = ModbusCRC16(reinterpret_cast<const uint8_t *>(AFrame.constData()), n);
    return static_cast<uint8_t>(AFrame[n]) == (crc & 0xFF) && static_cast<uint8_t>(AFrame[n + 1]) == (crc >> 8);
}

QByteArray SimMbapFrame(uint16_t ATransaction, uint8_t AUnit, const QByteArray &APdu)
{
    QByteArray frame;
    PutWord(frame, ATransaction);
    // Protocol id 0, then a length counting the unit byte plus the PDU.
    PutWord(frame, 0);
    PutWord(frame, static_cast<uint16_t>(APdu.size() + 1));
    frame.append(static_cast<char>(AUnit));
    frame.append(APdu);
    return frame;
}
