#include "modbus/ModbusClient.h"

#include <atomic>

// Interim body: keeps the public interface building while the worker is
// written. Requests are accepted and dropped.
struct TModBusClient::TPrivate
{
    std::atomic<uint32_t> Timeout{kDefaultTimeout};
    TMBCBOpenClosePort OnPortOpenClose;
    TMBCBErrorProc OnError;
    TMBCBInvalidData OnInvalidData;
};

TModBusClient::TModBusClient(QObject *AParent) : QObject(AParent), FPrivate(std::make_unique<TPrivate>()) {}
TModBusClient::~TModBusClient() { StopWorker(); }
void TModBusClient::StopWorker() {}

void TModBusClient::OpenPortSerial(const QString &, TComPortBaudRate, TComPortParity, TMBCBOpenClosePort) {}
void TModBusClient::OpenPortTCP(const QString &, uint16_t, TMBCBOpenClosePort) {}
void TModBusClient::OpenPortUDP(const QString &, uint16_t, TMBCBOpenClosePort) {}
void TModBusClient::ClosePort(TMBCBOpenClosePort) {}
void TModBusClient::ReadHoldingRegister(uint8_t, uint16_t, TMBCBReadRegisters, uint32_t) {}
void TModBusClient::ReadInputRegister(uint8_t, uint16_t, TMBCBReadRegisters, uint32_t) {}
void TModBusClient::ReadBoolInput(uint8_t, uint16_t, TMBCBReadBools, uint32_t) {}
void TModBusClient::ReadBoolOutput(uint8_t, uint16_t, TMBCBReadBools, uint32_t) {}
void TModBusClient::ReadHoldingRegisters(uint8_t, uint16_t, uint16_t, TMBCBReadRegisters, uint32_t) {}
void TModBusClient::ReadInputRegisters(uint8_t, uint16_t, uint16_t, TMBCBReadRegisters, uint32_t) {}
void TModBusClient::ReadBoolInputs(uint8_t, uint16_t, uint16_t, TMBCBReadBools, uint32_t) {}
void TModBusClient::ReadBoolOutputs(uint8_t, uint16_t, uint16_t, TMBCBReadBools, uint32_t) {}
void TModBusClient::ReadFileRecord(uint8_t, uint16_t, uint16_t, uint16_t, TMBCBReadFileRecord, uint32_t) {}
void TModBusClient::WriteHoldingRegister(uint8_t, uint16_t, uint16_t, TMBCBWriteOne, uint32_t) {}
void TModBusClient::WriteHoldingRegisters(uint8_t, uint16_t, std::span<const uint16_t>, uint16_t, TMBCBWriteMore,
                                          uint32_t)
{
}
void TModBusClient::ReadWriteRegisters(uint8_t, uint16_t, uint16_t, uint16_t, uint16_t, std::span<const uint16_t>,
                                       TMBCBReadWrite, uint32_t)
{
}
void TModBusClient::WriteBoolOutput(uint8_t, uint16_t, bool, TMBCBWriteOne, uint32_t) {}
void TModBusClient::WriteBoolOutputs(uint8_t, uint16_t, const std::vector<bool> &, uint16_t, TMBCBWriteMore,
                                     uint32_t)
{
}
void TModBusClient::BreakRequests() {}
bool TModBusClient::RequestQueueIsEmpty() const { return true; }
bool TModBusClient::PortOpened() const { return false; }
TModbusPortType TModBusClient::PortType() const { return mbpSerial; }
TComPortBaudRate TModBusClient::SerialBaudrate() const { return br9600; }
TComPortParity TModBusClient::SerialParity() const { return ptNONE; }
QString TModBusClient::Host() const { return {}; }
QString TModBusClient::Port() const { return {}; }
uint32_t TModBusClient::Timeout() const { return FPrivate->Timeout; }
void TModBusClient::SetTimeout(uint32_t AValue) { FPrivate->Timeout = AValue; }
const TMBCBOpenClosePort &TModBusClient::onPortOpenClose() const { return FPrivate->OnPortOpenClose; }
void TModBusClient::SetOnPortOpenClose(TMBCBOpenClosePort AHandler) { FPrivate->OnPortOpenClose = std::move(AHandler); }
const TMBCBErrorProc &TModBusClient::onError() const { return FPrivate->OnError; }
void TModBusClient::SetOnError(TMBCBErrorProc AHandler) { FPrivate->OnError = std::move(AHandler); }
const TMBCBInvalidData &TModBusClient::onInvalidData() const { return FPrivate->OnInvalidData; }
void TModBusClient::SetOnInvalidData(TMBCBInvalidData AHandler) { FPrivate->OnInvalidData = std::move(AHandler); }
