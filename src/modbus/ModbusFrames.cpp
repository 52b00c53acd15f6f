/*
 * Builds Modbus request PDUs from request parameters, checks counts before a request is queued,
 * and checks and decodes answers for each request kind. It also wraps a PDU into an RTU frame
 * (unit id, PDU, CRC) or an MBAP frame and unwraps received ones. On sending, CheckEnqueueLimits
 * runs first, then BuildRequestPdu, then BuildRtuFrame or BuildMbapFrame. On receiving,
 * RtuExpectedLength or MbapAnnouncedLength tells when enough bytes have come; ParseRtuFrame or
 * ParseMbapFrame yields the PDU; CheckAnswerFunction handles the echo and exception replies;
 * DecodeAnswer then fills the values. No function keeps state, so every call depends only on its
 * arguments.
 */
#include "modbus/ModbusFrames.h"

#include "modbus/ModbusCRC.h"

#include <algorithm>
#include <cstring>

namespace {

using K = TModbusRequestKind;

// Writes big-endian, so 0x1234 becomes 0x12, 0x34. A word that would pass the 252-byte data buffer
// is dropped silently, so DataLen never exceeds kModbusMaxPduData.
void PutWord(TModbusPdu &APdu, uint16_t AValue)
{
    if (APdu.DataLen + 2u > kModbusMaxPduData) return;
    APdu.Data[APdu.DataLen++] = uint8_t(AValue >> 8);
    APdu.Data[APdu.DataLen++] = uint8_t(AValue);
}

// Bounded like PutWord: a byte past the buffer is dropped.
void PutByte(TModbusPdu &APdu, uint8_t AValue)
{
    if (APdu.DataLen + 1u > kModbusMaxPduData) return;
    APdu.Data[APdu.DataLen++] = AValue;
}

// Reads a big-endian word, the byte order of every Modbus field here.
uint16_t GetWord(const uint8_t *AData)
{
    return uint16_t((AData[0] << 8) | AData[1]);
}

// Single and multiple reads of one table share a function code and differ only in the count sent.
// Port kinds build no PDU and fall through to 0.
uint8_t FunctionOf(K AKind)
{
    switch (AKind) {
    case K::ReadBoolOutput:
    case K::ReadBoolOutputs:
        return 1;
    case K::ReadBoolInput:
    case K::ReadBoolInputs:
        return 2;
    case K::ReadHoldingRegister:
    case K::ReadHoldingRegisters:
        return 3;
    case K::ReadInputRegister:
    case K::ReadInputRegisters:
        return 4;
    case K::WriteBoolOutput:
        return 5;
    case K::WriteRegister:
        return 6;
    case K::WriteBoolOutputs:
        return 15;
    case K::WriteRegisters:
        return 16;
    case K::ReadFileRecord:
        return 20;
    case K::ReadWriteRegisters:
        return 23;
    case K::PortOpenSerial:
    case K::PortOpenTCP:
    case K::PortOpenUDP:
    case K::PortClose:
        break;
    }
    return 0;
}

// These kinds always send and expect a count of 1; AParams.Count is ignored for them.
bool IsSingleRead(K AKind)
{
    return AKind == K::ReadBoolOutput || AKind == K::ReadBoolInput || AKind == K::ReadHoldingRegister ||
           AKind == K::ReadInputRegister;
}

[[noreturn]] void Fail(const char *AFormat, unsigned AValue)
{
    throw EModbusError(QString::asprintf(AFormat, AValue));
}

[[noreturn]] void FailValues(const char *AOperation, unsigned ACount, size_t AGiven)
{
    throw EModbusError(
        QString::asprintf("%s: count=%u, but only %u values given!", AOperation, ACount, unsigned(AGiven)));
}

// Rounds up to whole bytes: 10 bits give 2 bytes, 8 give 1, 0 give 0.
int BitBytes(unsigned ACount)
{
    return int((ACount + 7) / 8);
}

} // namespace

// Port kinds open or close the connection and never produce a frame.
bool IsPortRequest(TModbusRequestKind AKind)
{
    return AKind == K::PortOpenSerial || AKind == K::PortOpenTCP || AKind == K::PortOpenUDP ||
           AKind == K::PortClose;
}

// Only the listed kinds are checked; every other kind, including the multiple reads other than
// ReadBoolOutputs, passes unchecked. The limits keep each request inside the 252-byte PDU: 1968
// coils give 5 + 246 = 251 data bytes, 123 registers 5 + 246 = 251, and 121 write registers 9 +
// 242 = 251. A Values or Bools vector longer than the count is accepted, and BuildRequestPdu
// ignores the extra entries.
void CheckEnqueueLimits(const TModbusRequestParams &AParams)
{
    switch (AParams.Kind) {
    case K::ReadBoolOutputs:
        if (AParams.Count < 1 || AParams.Count > 2000)
            Fail("ReadBoolOutputs: count=%u, required <1..2000>!", AParams.Count);
        break;
    case K::WriteBoolOutputs:
        if (AParams.Count < 1 || AParams.Count > 1968)
            Fail("WriteBoolOutputs: count=%u, required <1..1968>!", AParams.Count);
        if (AParams.Bools.size() < AParams.Count)
            FailValues("WriteBoolOutputs", AParams.Count, AParams.Bools.size());
        break;
    case K::WriteRegisters:
        if (AParams.Count < 1 || AParams.Count > 123)
            Fail("WriteHoldingRegisters: count=%u, required <1..123>!", AParams.Count);
        if (AParams.Values.size() < AParams.Count)
            FailValues("WriteHoldingRegisters", AParams.Count, AParams.Values.size());
        break;
    case K::ReadWriteRegisters:
        if (AParams.ReadCount < 1 || AParams.ReadCount > 125)
            Fail("ReadWriteRegisters: read_count=%u, required <1..125>!", AParams.ReadCount);
        if (AParams.WriteCount < 1 || AParams.WriteCount > 121)
            Fail("ReadWriteRegisters: write_count=%u, required <1..121>!", AParams.WriteCount);
        if (AParams.Values.size() < AParams.WriteCount)
            FailValues("ReadWriteRegisters", AParams.WriteCount, AParams.Values.size());
        break;
    case K::ReadFileRecord:
        // RecLen 0 passes; only the upper bound is enforced.
        if (AParams.RecLen > 123) Fail("ReadFileRecord: RecLen=%u, Max=123!", AParams.RecLen);
        break;
    default:
        break;
    }
}

// The PDU starts with DataLen 0, and every field is appended in wire order, so the order of the
// Put calls is the byte layout.
TModbusPdu BuildRequestPdu(const TModbusRequestParams &AParams)
{
    TModbusPdu pdu;
    pdu.Func = FunctionOf(AParams.Kind);
    switch (AParams.Kind) {
    case K::ReadBoolOutput:
    case K::ReadBoolInput:
    case K::ReadHoldingRegister:
    case K::ReadInputRegister:
        PutWord(pdu, AParams.Addr);
        PutWord(pdu, 1);
        break;
    case K::ReadBoolOutputs:
    case K::ReadBoolInputs:
    case K::ReadHoldingRegisters:
    case K::ReadInputRegisters:
        PutWord(pdu, AParams.Addr);
        PutWord(pdu, AParams.Count);
        break;
    case K::WriteBoolOutput:
        PutWord(pdu, AParams.Addr);
        // Modbus encodes a single coil as 0xFF00 for on and 0x0000 for off.
        PutWord(pdu, AParams.BoolValue ? 0xFF00 : 0x0000);
        break;
    case K::WriteRegister:
        PutWord(pdu, AParams.Addr);
        PutWord(pdu, AParams.Value);
        break;
    case K::WriteBoolOutputs: {
        // Bools are packed LSB first: entry i goes to byte i/8, bit i%8. With Count 10 and only
        // Bools[0] and Bools[9] true, the bytes are 0x01 and 0x02.
        const int bytes = BitBytes(AParams.Count);
        PutWord(pdu, AParams.Addr);
        PutWord(pdu, AParams.Count);
        PutByte(pdu, uint8_t(bytes));
        for (int b = 0; b < bytes; ++b) {
            uint8_t packed = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const size_t i = size_t(b) * 8 + size_t(bit);
                if (i < AParams.Count && i < AParams.Bools.size() && AParams.Bools[i])
                    packed |= uint8_t(1u << bit);
            }
            PutByte(pdu, packed);
        }
        break;
    }
    case K::WriteRegisters:
        PutWord(pdu, AParams.Addr);
        PutWord(pdu, AParams.Count);
        // The byte count is two per register; a Count within the checked limit of 123 gives at
        // most 246, which fits the uint8_t.
        PutByte(pdu, uint8_t(AParams.Count * 2));
        for (size_t i = 0; i < AParams.Count && i < AParams.Values.size(); ++i)
            PutWord(pdu, AParams.Values[i]);
        break;
    case K::ReadFileRecord:
        // One sub-request: its byte count 7 (the reference type plus three words), then reference
        // type 6, file number, record number and record length.
        PutByte(pdu, 7);
        PutByte(pdu, 6);
        PutWord(pdu, AParams.FileNo);
        PutWord(pdu, AParams.RecNo);
        PutWord(pdu, AParams.RecLen);
        break;
    case K::ReadWriteRegisters:
        PutWord(pdu, AParams.ReadAddr);
        PutWord(pdu, AParams.ReadCount);
        PutWord(pdu, AParams.WriteAddr);
        PutWord(pdu, AParams.WriteCount);
        PutByte(pdu, uint8_t(AParams.WriteCount * 2));
        for (size_t i = 0; i < AParams.WriteCount && i < AParams.Values.size(); ++i)
            PutWord(pdu, AParams.Values[i]);
        break;
    case K::PortOpenSerial:
    case K::PortOpenTCP:
    case K::PortOpenUDP:
    case K::PortClose:
        break;
    }
    return pdu;
}

// Gives zero-filled results of the size the kind will answer with, so a caller has correctly sized
// values even when no answer passes. Write kinds and ReadFileRecord get empty vectors.
TModbusAnswerValues EmptyAnswerValues(const TModbusRequestParams &AParams)
{
    TModbusAnswerValues values;
    switch (AParams.Kind) {
    case K::ReadHoldingRegister:
    case K::ReadInputRegister:
        values.Registers.assign(1, 0);
        break;
    case K::ReadHoldingRegisters:
    case K::ReadInputRegisters:
        values.Registers.assign(AParams.Count, 0);
        break;
    case K::ReadWriteRegisters:
        values.Registers.assign(AParams.ReadCount, 0);
        break;
    case K::ReadBoolOutput:
    case K::ReadBoolInput:
        values.Bools.assign(1, false);
        break;
    case K::ReadBoolOutputs:
    case K::ReadBoolInputs:
        values.Bools.assign(AParams.Count, false);
        break;
    default:
        break;
    }
    return values;
}

// AOut is touched only after a kind's length and header checks pass, so a false result leaves the
// previous values in place. Port kinds and any unmatched kind return false.
bool DecodeAnswer(const TModbusRequestParams &AParams, const TModbusPdu &AAnswer, TModbusAnswerValues &AOut)
{
    const uint8_t *d = AAnswer.Data.data();
    const int len = AAnswer.DataLen;
    switch (AParams.Kind) {
    case K::ReadBoolOutput:
    case K::ReadBoolInput:
    case K::ReadBoolOutputs:
    case K::ReadBoolInputs: {
        const unsigned count = IsSingleRead(AParams.Kind) ? 1u : AParams.Count;
        const int n = BitBytes(count);
        // A bit answer is a byte count followed by the packed bits: Count 10 needs n = 2, so len
        // must be 3 and d[0] must be 2.
        if (len != n + 1 || d[0] != n) return false;
        AOut.Bools.assign(count, false);
        for (unsigned i = 0; i < count; ++i)
            AOut.Bools[i] = (d[1 + i / 8] >> (i % 8)) & 1;
        return true;
    }
    case K::ReadHoldingRegister:
    case K::ReadInputRegister:
    case K::ReadHoldingRegisters:
    case K::ReadInputRegisters:
    case K::ReadWriteRegisters: {
        const unsigned count = IsSingleRead(AParams.Kind)              ? 1u
                               : AParams.Kind == K::ReadWriteRegisters ? AParams.ReadCount
                                                                       : AParams.Count;
        // A register answer is a byte count followed by two bytes per register: count 3 requires
        // len 7 and d[0] 6.
        if (len != int(2 * count + 1) || d[0] != int(2 * count)) return false;
        AOut.Registers.assign(count, 0);
        for (unsigned i = 0; i < count; ++i)
            AOut.Registers[i] = GetWord(d + 1 + 2 * i);
        return true;
    }
    case K::WriteBoolOutput:
        // A single write answers with an echo of the request's address and value, so both must
        // match.
        return len == 4 && GetWord(d) == AParams.Addr && GetWord(d + 2) == (AParams.BoolValue ? 0xFF00 : 0);
    case K::WriteRegister:
        return len == 4 && GetWord(d) == AParams.Addr && GetWord(d + 2) == AParams.Value;
    case K::WriteBoolOutputs:
    case K::WriteRegisters:
        // Multiple writes echo only the start address and the quantity, not the values.
        return len == 4 && GetWord(d) == AParams.Addr && GetWord(d + 2) == AParams.Count;
    case K::ReadFileRecord: {
        const int recBytes = 2 * AParams.RecLen;
        // The answer starts with the response length, the sub-response length and the reference
        // type 6. RecLen 2 gives recBytes 4, so d[0] must be 6, d[1] 5, d[2] 6, and len at least
        // 7.
        if (len < recBytes + 3 || d[0] != recBytes + 2 || d[1] != recBytes + 1 || d[2] != 6) return false;
        AOut.FileRec = {};
        // Copies the raw answer, starting at its length byte, capped at the struct size. Clearing
        // first leaves any bytes beyond a short answer at zero.
        std::memcpy(&AOut.FileRec, d, std::min<size_t>(size_t(len), sizeof(AOut.FileRec)));
        return true;
    }
    case K::PortOpenSerial:
    case K::PortOpenTCP:
    case K::PortOpenUDP:
    case K::PortClose:
        break;
    }
    return false;
}

// Maps the standard Modbus exception codes; 7, 9 and any other value map to cbe_Unknown.
TMBCBError ExceptionCodeToError(uint8_t AExceptionCode)
{
    switch (AExceptionCode) {
    case 1:
        return cbe_ILLEGAL_FUNCTION;
    case 2:
        return cbe_ILLEGAL_DATA_ADDRESS;
    case 3:
        return cbe_ILLEGAL_DATA_VALUE;
    case 4:
        return cbe_SERVER_DEVICE_FAILURE;
    case 5:
        return cbe_ACKNOWLEDGE;
    case 6:
        return cbe_SERVER_DEVICE_BUSY;
    case 8:
        return cbe_MEMORY_PARITY_ERROR;
    case 10:
        return cbe_GATEWAY_PATH_UNAVAILABLE;
    case 11:
        return cbe_GATEWAY_TARGET_DEVICE_FAILED_TO_RESPO;
    case 12:
        return cbe_GATEWAY_TIMEOUT;
    default:
        return cbe_Unknown;
    }
}

TMBCBError CheckAnswerFunction(uint8_t ARequestFunc, const TModbusPdu &AAnswer)
{
    // Only the low 7 bits are compared, so an exception reply (function | 0x80) still counts as
    // the answer to its request.
    if ((AAnswer.Func & 0x7F) != (ARequestFunc & 0x7F)) return cbeResponseMismatch;
    // An exception reply to function 3 with data 02 gives cbe_ILLEGAL_DATA_ADDRESS. Without a data
    // byte, code 0 is used, which maps to cbe_Unknown.
    if (AAnswer.Func & 0x80) return ExceptionCodeToError(AAnswer.DataLen > 0 ? AAnswer.Data[0] : 0);
    return cbeNoError;
}

size_t BuildRtuFrame(uint8_t AID, const TModbusPdu &APdu, uint8_t *AOut)
{
    // Data is capped at kRtuMaxFrame - 4 = 252, so the unit id, function code and CRC still fit in
    // a 256-byte buffer.
    const size_t dataLen = std::min<size_t>(APdu.DataLen, kRtuMaxFrame - 4);
    AOut[0] = AID;
    AOut[1] = APdu.Func;
    std::memcpy(AOut + 2, APdu.Data.data(), dataLen);
    // The CRC covers the unit id, function code and data, and is stored low byte first. A 4-byte
    // data block gives an 8-byte frame.
    const uint16_t crc = ModbusCRC16(AOut, dataLen + 2);
    AOut[dataLen + 2] = uint8_t(crc);
    AOut[dataLen + 3] = uint8_t(crc >> 8);
    return dataLen + 4;
}

int RtuExpectedLength(const uint8_t *AHeader)
{
    const uint8_t func = AHeader[1];
    // An exception reply is unit id, function, exception code and a 2-byte CRC, so 5 bytes; 0x2B
    // exceptions are taken as 6.
    if (func & 0x80) return (func & 0x7F) == 0x2B ? 6 : 5;
    switch (func) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 12:
    case 17:
    case 20:
    case 21:
    case 23:
    case 24:
        // These answers carry a byte count at index 2: unit id, function and count byte, then the
        // data, then the CRC. A read of 3 registers has count 6, so the frame is 11 bytes.
        return AHeader[2] + 5;
    case 5:
    case 6:
    case 11:
    case 15:
    case 16:
        return 8;
    case 7:
        return 5;
    case 22:
        return 10;
    default:
        // 0 means the length cannot be known from the header; ParseRtuFrame then reports any CRC
        // failure as cbeCRC.
        return 0;
    }
}

TMBCBError ParseRtuFrame(const uint8_t *AFrame, size_t ALen, int AExpected, uint8_t &AID, TModbusPdu &APdu)
{
    // Clamping to 256 keeps DataLen at most 252, the size of the Data buffer.
    ALen = std::min(ALen, kRtuMaxFrame);
    if (ALen < 4) return cbeIncomplete;
    const uint16_t crc = ModbusCRC16(AFrame, ALen - 2);
    if (crc != uint16_t(AFrame[ALen - 2] | (AFrame[ALen - 1] << 8)))
        return (AExpected > 0 && ALen < size_t(AExpected)) ? cbeIncomplete : cbeCRC;
    AID = AFrame[0];
    APdu = {};
    APdu.Func = AFrame[1];
    // Strips the unit id and function code at the front and the CRC at the end.
    APdu.DataLen = uint16_t(ALen - 4);
    std::memcpy(APdu.Data.data(), AFrame + 2, APdu.DataLen);
    return cbeNoError;
}

size_t BuildMbapFrame(uint16_t ATransactionID, uint8_t AID, const TModbusPdu &APdu, uint8_t *AOut)
{
    // Data is capped at kMbapMaxFrame - 8 so the 8 header bytes still fit in the 259-byte buffer.
    const size_t dataLen = std::min<size_t>(APdu.DataLen, kMbapMaxFrame - 8);
    // The length field counts the unit id and function code plus data; MBAP carries no CRC. 4 data
    // bytes give length 6 and a 12-byte frame.
    const uint16_t length = uint16_t(dataLen + 2);
    AOut[0] = uint8_t(ATransactionID >> 8);
    AOut[1] = uint8_t(ATransactionID);
    AOut[2] = 0;
    AOut[3] = 0;
    AOut[4] = uint8_t(length >> 8);
    AOut[5] = uint8_t(length);
    AOut[6] = AID;
    AOut[7] = APdu.Func;
    std::memcpy(AOut + 8, APdu.Data.data(), dataLen);
    return dataLen + 8;
}

size_t MbapAnnouncedLength(const uint8_t *AHeader)
{
    // The length field counts everything after the first 6 bytes: a length of 6 announces a
    // 12-byte frame.
    return 6u + GetWord(AHeader + 4);
}

TMBCBError ParseMbapFrame(const uint8_t *AFrame, size_t ALen, uint16_t ATransactionID, uint8_t &AID,
                          TModbusPdu &APdu, bool &ATransactionMismatch)
{
    ATransactionMismatch = false;
    if (ALen < 8) return cbeIncomplete;
    // Clamping comes after the 8-byte minimum check, so DataLen is at most 251.
    ALen = std::min(ALen, kMbapMaxFrame);
    // A nonzero protocol id is rejected before the transaction is compared, so such a frame never
    // sets ATransactionMismatch.
    if (GetWord(AFrame + 2) != 0) return cbeResponseMismatch;
    if (GetWord(AFrame) != ATransactionID) {
        ATransactionMismatch = true;
        return cbeResponseMismatch;
    }
    // The announced length must equal the bytes received exactly; both fewer and more are reported
    // as cbeIncomplete.
    if (MbapAnnouncedLength(AFrame) != ALen) return cbeIncomplete;
    AID = AFrame[6];
    APdu = {};
    APdu.Func = AFrame[7];
    APdu.DataLen = uint16_t(ALen - 8);
    std::memcpy(APdu.Data.data(), AFrame + 8, APdu.DataLen);
    return cbeNoError;
}
