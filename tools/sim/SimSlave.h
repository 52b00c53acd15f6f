#pragma once
// The Modbus slave side of the simulated meter, independent of transport:
// the register space a meter exposes (TSimDevice), the per-connection state
// (TSimSession), the PDU dispatcher that turns a request PDU into an answer
// PDU, and the RTU frame rules the serial transport needs.

#include <QByteArray>

#include <cstdint>
#include <vector>

// Modbus exception codes the meter answers with.
constexpr uint8_t kExIllegalFunction = 1;
constexpr uint8_t kExIllegalDataAddress = 2;
constexpr uint8_t kExIllegalDataValue = 3;
constexpr uint8_t kExServerDeviceFailure = 4;

// State that a meter keeps per connection (TCP connection, UDP peer, or the
// serial line): what has been unlocked on it.
struct TSimSession
{
    bool PinGranted = false;
    bool FactoryGranted = false;
    bool RestartArmed = false; // first half of the restart sequence seen
    uint32_t Generation = 0;   // the device's restart count when the grants were made
    // Several meters behind one connection (a gateway, a multi-drop line):
    // each meter keeps its own grants, indexed by the meter.
    std::vector<TSimSession> Meters;
};

// A register space. Every call returns 0 or a Modbus exception code; on an
// exception nothing has changed.
class TSimDevice
{
public:
    virtual ~TSimDevice() = default;
    // Function 3 or 4 (AFunction tells which); AValues gets ACount values.
    virtual uint8_t ReadRegisters(uint8_t AFunction, uint16_t AAddr, uint16_t ACount,
                                  std::vector<uint16_t> &AValues, TSimSession &ASession) = 0;
    // Functions 6, 16 and the write half of 23. ABroadcast: unit id 0, the
    // answer will not be sent.
    virtual uint8_t WriteRegisters(uint16_t AAddr, const std::vector<uint16_t> &AValues, TSimSession &ASession,
                                   bool ABroadcast) = 0;
    // One sub-request of function 20; AData gets 2 x ALength bytes.
    virtual uint8_t ReadFileRecord(uint16_t AFile, uint16_t ARecord, uint16_t ALength, QByteArray &AData,
                                   TSimSession &ASession) = 0;
};

// Answer PDU (function code and data) for a request PDU; an exception answer
// when the request is malformed, unsupported or refused. Functions 1, 2, 5
// and 15 are answered harmlessly: coils and inputs read as 0, writes echo.
QByteArray SimDispatchPdu(TSimDevice &ADevice, const QByteArray &APdu, TSimSession &ASession, bool ABroadcast);

inline bool SimIsException(const QByteArray &AAnswerPdu)
{
    return !AAnswerPdu.isEmpty() && (static_cast<uint8_t>(AAnswerPdu[0]) & 0x80) != 0;
}

inline QByteArray SimExceptionPdu(uint8_t AFunction, uint8_t ACode)
{
    QByteArray pdu(2, '\0');
    pdu[0] = static_cast<char>(AFunction | 0x80);
    pdu[1] = static_cast<char>(ACode);
    return pdu;
}

// Total length of an RTU request frame (unit id to CRC) as far as the bytes
// received so far tell it: > 0 the length, 0 not known yet (too few bytes),
// -1 the function has no length rule (the frame ends by line silence).
int SimRtuRequestLength(const QByteArray &AFrame);

// Appends the CRC (low byte first) to unit id + PDU.
QByteArray SimRtuFrame(uint8_t AUnit, const QByteArray &APdu);
// True when the last two bytes are the CRC of the others.
bool SimRtuCrcOk(const QByteArray &AFrame);

// MBAP frame: transaction id, protocol 0, length, unit id, PDU.
QByteArray SimMbapFrame(uint16_t ATransaction, uint8_t AUnit, const QByteArray &APdu);
