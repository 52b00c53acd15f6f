#pragma once
// Byte-exact part of the Modbus master, free of threads and ports: request
// PDUs of every request kind, enqueue limits, answer checks and decoding,
// RTU framing with its expected-length rule, MBAP framing. The worker drives
// these; tests call them directly with byte vectors.

#include "modbus/ModbusTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kModbusMaxPduData = 252; // data bytes after the function code
// Unit id, the largest PDU (function code and 252 data bytes) and the CRC:
// a read of 125 registers answers 255 bytes.
constexpr size_t kRtuMaxFrame = 256;
constexpr size_t kMbapMaxFrame = 259;
constexpr size_t kMbapHeaderSize = 7; // transaction id, protocol id, length, unit id

// Function code plus data; the data length travels beside the buffer.
struct TModbusPdu
{
    uint8_t Func = 0;
    std::array<uint8_t, kModbusMaxPduData> Data{};
    uint16_t DataLen = 0;
};

enum class TModbusRequestKind : uint8_t
{
    PortOpenSerial,
    PortOpenTCP,
    PortOpenUDP,
    PortClose,
    ReadHoldingRegister,
    ReadInputRegister,
    ReadBoolInput,
    ReadBoolOutput,
    ReadHoldingRegisters,
    ReadInputRegisters,
    ReadBoolInputs,
    ReadBoolOutputs,
    ReadFileRecord,
    WriteRegister,
    WriteRegisters,
    ReadWriteRegisters,
    WriteBoolOutput,
    WriteBoolOutputs,
};

bool IsPortRequest(TModbusRequestKind AKind);

// What a data request asks for. Fields a kind does not use stay zero.
struct TModbusRequestParams
{
    TModbusRequestKind Kind = TModbusRequestKind::ReadHoldingRegisters;
    uint16_t Addr = 0;
    uint16_t Count = 0;
    uint16_t Value = 0;           // WriteRegister
    bool BoolValue = false;       // WriteBoolOutput
    std::vector<uint16_t> Values; // WriteRegisters; write values of ReadWriteRegisters
    std::vector<bool> Bools;      // WriteBoolOutputs
    uint16_t FileNo = 0;
    uint16_t RecNo = 0;
    uint16_t RecLen = 0;
    uint16_t ReadAddr = 0;
    uint16_t ReadCount = 0;
    uint16_t WriteAddr = 0;
    uint16_t WriteCount = 0;
};

// Decoded results of a data request; sized for the kind and all zero until
// an answer has passed its checks.
struct TModbusAnswerValues
{
    std::vector<uint16_t> Registers;
    std::vector<bool> Bools;
    TModbusReadFileRecResponseData FileRec{};
};

// Throws EModbusError with the fixed message when a count is out of range or
// exceeds the values given.
void CheckEnqueueLimits(const TModbusRequestParams &AParams);

TModbusPdu BuildRequestPdu(const TModbusRequestParams &AParams);
TModbusAnswerValues EmptyAnswerValues(const TModbusRequestParams &AParams);
// The kind's own answer check (run after the common checks); fills AOut and
// returns true when the answer passes.
bool DecodeAnswer(const TModbusRequestParams &AParams, const TModbusPdu &AAnswer, TModbusAnswerValues &AOut);

TMBCBError ExceptionCodeToError(uint8_t AExceptionCode);
// Function-code echo and exception mapping of an answer to ARequestFunc.
TMBCBError CheckAnswerFunction(uint8_t ARequestFunc, const TModbusPdu &AAnswer);

// RTU: unit id, PDU, CRC low, CRC high. AOut holds at least kRtuMaxFrame
// bytes; returns the frame length (data length + 4).
size_t BuildRtuFrame(uint8_t AID, const TModbusPdu &APdu, uint8_t *AOut);
// Total frame length fixed by the first 4 answer bytes; 0 when unknown.
int RtuExpectedLength(const uint8_t *AHeader);
// Checks a collected RTU frame (ALen >= 4). AExpected is RtuExpectedLength's
// result. On success sets AID and APdu.
TMBCBError ParseRtuFrame(const uint8_t *AFrame, size_t ALen, int AExpected, uint8_t &AID, TModbusPdu &APdu);

// MBAP: transaction id, protocol 0, length, unit id, PDU. AOut holds at
// least kMbapMaxFrame bytes; returns the frame length (data length + 8).
size_t BuildMbapFrame(uint16_t ATransactionID, uint8_t AID, const TModbusPdu &APdu, uint8_t *AOut);
// Whole frame length announced by the first 6 bytes (6 + length field).
size_t MbapAnnouncedLength(const uint8_t *AHeader);
// Checks a received MBAP answer. ATransactionMismatch is set when the frame
// belongs to another transaction (result cbeResponseMismatch then).
TMBCBError ParseMbapFrame(const uint8_t *AFrame, size_t ALen, uint16_t ATransactionID, uint8_t &AID,
                          TModbusPdu &APdu, bool &ATransactionMismatch);
