#pragma once
// TModBusClient: Modbus master that owns one port (RTU over a serial line,
// Modbus TCP or Modbus over UDP) and one worker thread.
//
// Threading: the object lives on the thread that creates it (the owner).
// Every public operation is called on the owner thread and only enqueues.
// The worker performs the requests one at a time in arrival order. Where
// completions run is chosen once, at construction:
//  - mbcOwnerThread (the default, for the viewer): the worker hands every
//    completion to the owner thread and waits until the callback has
//    returned (TModbusHandOver); so every callback and event runs on the
//    owner thread, which must run its event loop for completions to arrive.
//    A callback must never wait for the worker nor destroy the client.
//  - mbcWorkerThread (headless programs: the collector, the command line):
//    callbacks and events run on the worker thread itself, with no hand-over
//    and no event loop needed. They must not touch owner-thread objects
//    without their own locking, must not block for long (the link waits)
//    and must not destroy the client. Enqueueing further requests from a
//    callback is fine. Bind events before the first request and release
//    the bindings only after the last completion (or after the client).
//
// Every request completes exactly once (except requests still queued when
// destruction begins, which are dropped silently): onError first when the
// code is not cbeNoError, then the request's callback when set. Link and
// meter failures are result codes; count limits violated by the caller are
// EModbusError exceptions thrown by the enqueue operation, nothing queued.
//
// Events are slots with one handler each, filled by Bind: the returned
// TBinding empties the slot when its owner goes (ClientBinding.h).

#include "modbus/ClientBinding.h"
#include "modbus/ModbusTypes.h"
#include "modbus/SerialPortTypes.h"

class TModbusMonitor;

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// Completion and event types. Callbacks that carry a result take: unit id of
// the accepted answer (the request's unit id when none was accepted), error
// code, error text, data. Values are all zero after a failure.
using TMBCBOpenClosePort = std::function<void(bool APortOpened, const QString &AErrorText)>;
using TMBCBErrorProc = std::function<void(TMBCBError AErrorCode, const QString &AErrorText)>;
using TMBCBInvalidData = std::function<void(const uint8_t *Buf, int32_t BufSize, TMBCBError ECode)>;
using TMBCBReadRegisters =
    std::function<void(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, uint16_t AAddr,
                       uint16_t ACount, const std::vector<uint16_t> &AValues)>;
using TMBCBReadBools = std::function<void(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                          uint16_t AAddr, uint16_t ACount, const std::vector<bool> &AValues)>;
using TMBCBReadFileRecord = std::function<void(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                               const TModbusReadFileRecResponseData &AFileRec)>;
using TMBCBWriteOne = std::function<void(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                         uint16_t AAddr, uint16_t AValue)>;
using TMBCBWriteMore = std::function<void(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                          uint16_t AAddr, uint16_t ACount)>;
using TMBCBReadWrite =
    std::function<void(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, uint16_t AAddr,
                       uint16_t ACount, const std::vector<uint16_t> &AValues)>;

// Where completions run (see the header comment).
enum TMBCompletion : uint8_t
{
    mbcOwnerThread = 0,
    mbcWorkerThread = 1,
};

class TModBusClient : public QObject
{
    Q_OBJECT
public:
    static constexpr uint32_t kDefaultTimeout = 2000;      // ms
    static constexpr uint32_t kNetworkExtraTimeout = 5000; // added on TCP and UDP
    static constexpr int kTcpConnectTimeout = 10000;       // ms

    explicit TModBusClient(QObject *AParent = nullptr); // mbcOwnerThread
    explicit TModBusClient(TMBCompletion ACompletion, QObject *AParent = nullptr);
    // Stops the worker (see StopWorker) and drops requests still queued.
    ~TModBusClient() override;

    TModBusClient(const TModBusClient &) = delete;
    TModBusClient &operator=(const TModBusClient &) = delete;

    // Port requests. Each breaks the waiting requests first, and is announced
    // exactly once at its end through onPortOpenClose and then ACallback with
    // the resulting state and the error text of a failure. A serial name
    // without '/' means /dev/<name>.
    void OpenPortSerial(const QString &APort, TComPortBaudRate ABaud, TComPortParity AParity,
                        TMBCBOpenClosePort ACallback = {});
    void OpenPortTCP(const QString &AHost, uint16_t APort, TMBCBOpenClosePort ACallback = {});
    void OpenPortUDP(const QString &AHost, uint16_t APort, TMBCBOpenClosePort ACallback = {});
    void ClosePort(TMBCBOpenClosePort ACallback = {});

    // Data requests. AID 0 broadcasts: sent, no answer awaited, cbeNoError.
    // ATimeout 0 means Timeout(); TCP and UDP add NetworkExtraTimeout().
    void ReadHoldingRegister(uint8_t AID, uint16_t AAddr, TMBCBReadRegisters ACallback,
                             uint32_t ATimeout = 0);
    void ReadInputRegister(uint8_t AID, uint16_t AAddr, TMBCBReadRegisters ACallback, uint32_t ATimeout = 0);
    void ReadBoolInput(uint8_t AID, uint16_t AAddr, TMBCBReadBools ACallback, uint32_t ATimeout = 0);
    void ReadBoolOutput(uint8_t AID, uint16_t AAddr, TMBCBReadBools ACallback, uint32_t ATimeout = 0);
    void ReadHoldingRegisters(uint8_t AID, uint16_t AAddr, uint16_t ACount, TMBCBReadRegisters ACallback,
                              uint32_t ATimeout = 0);
    void ReadInputRegisters(uint8_t AID, uint16_t AAddr, uint16_t ACount, TMBCBReadRegisters ACallback,
                            uint32_t ATimeout = 0);
    void ReadBoolInputs(uint8_t AID, uint16_t AAddr, uint16_t ACount, TMBCBReadBools ACallback,
                        uint32_t ATimeout = 0);
    // ACount 1..2000.
    void ReadBoolOutputs(uint8_t AID, uint16_t AAddr, uint16_t ACount, TMBCBReadBools ACallback,
                         uint32_t ATimeout = 0);
    // ARecLen (registers) 0..123.
    void ReadFileRecord(uint8_t AID, uint16_t AFileNo, uint16_t ARecNo, uint16_t ARecLen,
                        TMBCBReadFileRecord ACallback, uint32_t ATimeout = 0);
    void WriteHoldingRegister(uint8_t AID, uint16_t AAddr, uint16_t AValue, TMBCBWriteOne ACallback,
                              uint32_t ATimeout = 0);
    // The first ACount values are sent; ACount 1..123 and at most AValues.size().
    void WriteHoldingRegisters(uint8_t AID, uint16_t AAddr, std::span<const uint16_t> AValues,
                               uint16_t ACount, TMBCBWriteMore ACallback, uint32_t ATimeout = 0);
    // AReadCount 1..125 (checked first), AWriteCount 1..121 and at most
    // AValues.size(). The callback gets the read address, read count and values.
    void ReadWriteRegisters(uint8_t AID, uint16_t AReadAddr, uint16_t AReadCount, uint16_t AWriteAddr,
                            uint16_t AWriteCount, std::span<const uint16_t> AValues, TMBCBReadWrite ACallback,
                            uint32_t ATimeout = 0);
    // The callback's AValue is 1 for true, 0 for false.
    void WriteBoolOutput(uint8_t AID, uint16_t AAddr, bool AValue, TMBCBWriteOne ACallback,
                         uint32_t ATimeout = 0);
    // The first ACount values are sent; ACount 1..1968 and at most AValues.size().
    void WriteBoolOutputs(uint8_t AID, uint16_t AAddr, const std::vector<bool> &AValues, uint16_t ACount,
                          TMBCBWriteMore ACallback, uint32_t ATimeout = 0);

    // The transaction in progress ends as cbeBreaked at its next poll, every
    // queued request as cbeBreaked before anything is sent. The first request
    // enqueued afterwards runs normally.
    void BreakRequests();
    // True when nothing is waiting (a request being processed is not waiting).
    bool RequestQueueIsEmpty() const;
    // Requests waiting (the one being processed not counted).
    size_t RequestQueueLength() const;

    // Port state as the worker last set it; readable from the owner thread.
    bool PortOpened() const;
    TModbusPortType PortType() const;
    TComPortBaudRate SerialBaudrate() const;
    TComPortParity SerialParity() const;
    QString Host() const;
    // TCP/UDP port number as decimal text, or the serial port name.
    QString Port() const;

    uint32_t Timeout() const;
    void SetTimeout(uint32_t AValue);
    // Added to every TCP and UDP timeout (kNetworkExtraTimeout unless set);
    // the bus scan sets 0 so a silent unit id costs only its own timeout.
    uint32_t NetworkExtraTimeout() const;
    void SetNetworkExtraTimeout(uint32_t AValue);

    TMBCompletion Completion() const;

    // Every frame from now on is recorded into AMonitor (null: none). Any
    // thread; the transaction in progress keeps the monitor it started with.
    void SetMonitor(std::shared_ptr<TModbusMonitor> AMonitor);
    std::shared_ptr<TModbusMonitor> Monitor() const;

    // Events, raised where completions run. Called like functions; filled
    // only through Bind.
    TClientEvent<TMBCBOpenClosePort> onPortOpenClose;
    TClientEvent<TMBCBErrorProc> onError; // exceptions it throws are ignored
    TClientEvent<TMBCBInvalidData> onInvalidData;

    // Puts AHandler into AEvent (an event of this client) for as long as the
    // returned binding lives. A taken slot or an empty handler is refused
    // (an assertion in debug builds, EModbusError otherwise).
    template <class F, class THandler>
    [[nodiscard]] TBinding Bind(TClientEvent<F> &AEvent, THandler &&AHandler)
    {
        return FBindings.Bind(AEvent, std::forward<THandler>(AHandler));
    }

protected:
    // Tells the worker to terminate, breaks the requests and waits until the
    // worker has ended, running its hand-overs meanwhile (the worker closes
    // the port and announces it). Idempotent. A derived class whose
    // callbacks reach its own members calls this first in its destructor,
    // so no completion runs on a half-destroyed object.
    void StopWorker();

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> FPrivate;
    TBindingHolder FBindings;
};
