#pragma once
// Result codes, port kinds and the file-record answer image shared by the
// Modbus master, its frame functions and every caller of the master.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// Result of every Modbus completion; value = ordinal, one byte.
enum TMBCBError : uint8_t
{
    cbeNoError = 0,
    cbePortClosed,
    cbeBreaked,
    cbeException,
    cbeTimeout,
    cbeIncomplete,
    cbeCRC,
    cbeResponseMismatch,
    cbe_ILLEGAL_FUNCTION,
    cbe_ILLEGAL_DATA_ADDRESS,
    cbe_ILLEGAL_DATA_VALUE,
    cbe_SERVER_DEVICE_FAILURE,
    cbe_ACKNOWLEDGE,
    cbe_SERVER_DEVICE_BUSY,
    cbe_MEMORY_PARITY_ERROR,
    cbe_GATEWAY_PATH_UNAVAILABLE,
    cbe_GATEWAY_TARGET_DEVICE_FAILED_TO_RESPO,
    cbe_GATEWAY_TIMEOUT,
    cbe_Unknown,
};
constexpr int kMBCBErrorCount = 19;

// Transmission failures worth another try of the same request (lost, cut,
// garbled or mismatched answers, a gateway whose target did not answer);
// every other code is final. Loaders that retry share this one list.
constexpr bool MBErrorRetryable(TMBCBError ACode)
{
    switch (ACode) {
    case cbeTimeout:
    case cbeIncomplete:
    case cbeCRC:
    case cbeResponseMismatch:
    case cbe_GATEWAY_TARGET_DEVICE_FAILED_TO_RESPO:
        return true;
    default:
        return false;
    }
}

// Fixed English text of a result code ("" for cbeNoError, "Exception" for
// cbeException; codes outside the enumeration give "Unknown error").
QString MBErrorText(TMBCBError ACode);

// Error text of a completion: the table text, except that a non-empty
// exception message is kept for cbeException.
QString MBErrorText(TMBCBError ACode, const QString &AExceptionMessage);

enum TModbusPortType : uint8_t
{
    mbpSerial = 0,
    mbpTCP = 1,
    mbpUDP = 2,
};

// Answer data of a function-20 read as handed to the caller: the first bytes
// of the answer after the function code, record data unswapped.
#pragma pack(push, 1)
struct TModbusReadFileRecResponseData
{
    uint8_t response_len; // byte count of the answer
    uint8_t ref_rec_len;  // sub-response length = 2 x record length + 1
    uint8_t ref;          // reference type, 6 in an accepted answer
    uint8_t rec_data[248];
};
#pragma pack(pop)
static_assert(sizeof(TModbusReadFileRecResponseData) == 251);
static_assert(offsetof(TModbusReadFileRecResponseData, response_len) == 0);
static_assert(offsetof(TModbusReadFileRecResponseData, ref_rec_len) == 1);
static_assert(offsetof(TModbusReadFileRecResponseData, ref) == 2);
static_assert(offsetof(TModbusReadFileRecResponseData, rec_data) == 3);

// Caller errors found when a request is enqueued (count limits) and open
// failures inside the worker. The message is fixed text, UTF-8.
class EModbusError : public std::runtime_error
{
public:
    explicit EModbusError(const std::string &AMessage) : std::runtime_error(AMessage) {}
    explicit EModbusError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};
