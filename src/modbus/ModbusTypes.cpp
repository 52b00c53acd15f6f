/*
 * Turns a Modbus result code into the fixed English text shown to the user. The two-argument form
 * lets an exception completion carry its own message instead. Both are pure lookups without state.
 */
#include "modbus/ModbusTypes.h"

QString MBErrorText(TMBCBError ACode)
{
    // Every enumerator has its own case and there is no default. A byte outside the enumeration,
    // such as TMBCBError(200), leaves the switch and ends in "Unknown error", the same as
    // cbe_Unknown.
    switch (ACode) {
    case cbeNoError:
        return QString();
    case cbePortClosed:
        return QStringLiteral("Port closed");
    case cbeBreaked:
        return QStringLiteral("Breaked");
    case cbeException:
        return QStringLiteral("Exception");
    case cbeTimeout:
        return QStringLiteral("No response (timeout)");
    case cbeIncomplete:
        return QStringLiteral("Incomplete modbus frame");
    case cbeCRC:
        return QStringLiteral("Invalid frame CRC");
    case cbeResponseMismatch:
        return QStringLiteral("Mismatch data response");
    case cbe_ILLEGAL_FUNCTION:
        return QStringLiteral("Device error: ILLEGAL_FUNCTION");
    case cbe_ILLEGAL_DATA_ADDRESS:
        return QStringLiteral("Device error: ILLEGAL_DATA_ADDRESS");
    case cbe_ILLEGAL_DATA_VALUE:
        return QStringLiteral("Device error: ILLEGAL_DATA_VALUE");
    case cbe_SERVER_DEVICE_FAILURE:
        return QStringLiteral("Device error: SERVER_DEVICE_FAILURE");
    case cbe_ACKNOWLEDGE:
        return QStringLiteral("Device error: ACKNOWLEDGE");
    case cbe_SERVER_DEVICE_BUSY:
        return QStringLiteral("Device error: SERVER_DEVICE_BUSY");
    case cbe_MEMORY_PARITY_ERROR:
        return QStringLiteral("Device error: MEMORY_PARITY_ERROR");
    case cbe_GATEWAY_PATH_UNAVAILABLE:
        return QStringLiteral("Gateway error: PATH_UNAVAILABLE");
    case cbe_GATEWAY_TARGET_DEVICE_FAILED_TO_RESPO:
        return QStringLiteral("Gateway error: TARGET_DEVICE_FAILED_TO_RESPONSE");
    case cbe_GATEWAY_TIMEOUT:
        return QStringLiteral("Gateway error: TIMEOUT");
    case cbe_Unknown:
        break;
    }
    return QStringLiteral("Unknown error");
}

QString MBErrorText(TMBCBError ACode, const QString &AExceptionMessage)
{
    // Only cbeException uses the message. cbeTimeout with a message still gives "No response
    // (timeout)", and cbeException with an empty message gives "Exception".
    if (ACode == cbeException && !AExceptionMessage.isEmpty()) return AExceptionMessage;
    return MBErrorText(ACode);
}
