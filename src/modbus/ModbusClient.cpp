/*
 * Runs Modbus master requests on one worker thread. Each public call builds a TModbusRequest on
 * the caller's thread and queues it. The worker takes requests in order and either opens or closes
 * the link or runs one transaction over serial RTU, TCP or UDP. It then hands the outcome to
 * onError, the client's events and the request's own callback through TModbusHandOver, on the
 * owner thread or, in direct mode, on the worker. BreakRequests marks what is queued and cancels
 * the transaction in progress, and every port open or close breaks first.
 */
#include "modbus/ModbusClient.h"

#include "modbus/ModbusFrames.h"
#include "modbus/ModbusHandOver.h"
#include "modbus/ModbusMonitor.h"
#include "modbus/ModbusTransport.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

// Only warnings and above are enabled by default, so the qCDebug frame dumps stay silent unless
// the category is enabled.
Q_LOGGING_CATEGORY(lcModbus, "rovav.modbus", QtWarningMsg)

using namespace std::chrono;
using K = TModbusRequestKind;

namespace {

// One queued request; owned by the queue, then by the worker that took it.
struct TModbusRequest
{
    // Kind plus the addresses, counts and values that the request PDU is built from and the answer
    // is decoded against.
    TModbusRequestParams Params;
    // Set by BreakAll while the request waits in the queue; GetRequest copies it into Break when
    // the request is taken.
    bool Breaked = false;
    // 0 means the client's Timeout at the moment the worker takes the request.
    uint32_t Timeout = 0;
    // Unit address. With 0 the request is sent and no answer is awaited, and ProcessData skips
    // decoding.
    uint8_t ID = 0;
    QString Host; // TCP/UDP host or serial port name
    uint16_t NetPort = 0;
    TComPortBaudRate Baud = br9600;
    TComPortParity Parity = ptNONE;
    // Only the callback matching Params.Kind is called; the others stay empty.
    TMBCBOpenClosePort OnOpenClose;
    TMBCBReadRegisters OnRegisters;
    TMBCBReadBools OnBools;
    TMBCBReadFileRecord OnFileRecord;
    TMBCBWriteOne OnWriteOne;
    TMBCBWriteMore OnWriteMore;
    TMBCBReadWrite OnReadWrite;

    // Lets a successful request with no callback skip the hand-over entirely.
    bool HasCallback() const
    {
        return OnOpenClose || OnRegisters || OnBools || OnFileRecord || OnWriteOne || OnWriteMore ||
               OnReadWrite;
    }
    // Runs inside the delivered work, so whatever the callbacks captured is destroyed on the owner
    // thread rather than on the worker.
    void ClearCallbacks()
    {
        OnOpenClose = nullptr;
        OnRegisters = nullptr;
        OnBools = nullptr;
        OnFileRecord = nullptr;
        OnWriteOne = nullptr;
        OnWriteMore = nullptr;
        OnReadWrite = nullptr;
    }
};

// An exception with an empty what() still yields a readable text.
QString ExceptionText(const std::exception &AError)
{
    const QString text = QString::fromUtf8(AError.what());
    return text.isEmpty() ? MBErrorText(cbeException) : text;
}

} // namespace

// Shared by the owner thread and the worker. QueueMutex or atomics guard the queue and cancel
// flags, StateMutex guards the published port state, and MonitorMutex guards the monitor. The
// links and per-transaction buffers belong to the worker alone.
struct TModBusClient::TPrivate
{
    // ADirect selects completions on the worker; Completion() reads the choice back.
    TPrivate(TModBusClient *AOwner, bool ADirect) : Owner(AOwner), HandOver(AOwner, ADirect) {}

    TModBusClient *Owner;

    // Queue with its own lock and an auto-reset event.
    mutable std::mutex QueueMutex;
    std::condition_variable QueueEvent;
    // Auto-reset flag for QueueEvent. Add and StopWorker set it under QueueMutex and the worker
    // clears it as it wakes, so a notify sent while the worker is busy is not lost.
    bool Signalled = false;
    // Requests in arrival order; the worker pops from the front.
    std::deque<std::unique_ptr<TModbusRequest>> Queue;

    // Set once, by StopWorker. From then on Add drops requests and the worker leaves both of its
    // loops.
    std::atomic<bool> Terminated{false};
    // Cancel flag of the request in progress, polled through Cancelled during every wait.
    std::atomic<bool> Break{false};
    std::atomic<uint32_t> Timeout{kDefaultTimeout};
    // Added only to the timeout of TCP and UDP transactions.
    std::atomic<uint32_t> NetworkExtra{kNetworkExtraTimeout};

    // Port: the links are touched by the worker only; the published copy of
    // the state is read by the owner thread.
    TSerialLink Serial;
    TNetLink Net;
    QString LinkError; // worker only: the socket's message when a transaction found the link lost
    // The worker writes it and PortOpened() reads it without a lock; the rest of the port state
    // sits behind StateMutex.
    std::atomic<bool> PortOpened{false};
    mutable std::mutex StateMutex;
    TModbusPortType PortType = mbpSerial;
    QString Host;
    QString Port;
    TComPortBaudRate Baud = br9600;
    TComPortParity Parity = ptNONE;
    // Incremented before each TCP or UDP frame, wrapping from 65535 to 0.
    uint16_t TransactionID = 0; // worker only

    // Completions to the owner thread (or on the worker in direct mode).
    TModbusHandOver HandOver;

    // Frame monitor: set from any thread; the flag keeps the worker's path
    // free of the lock while no monitor is attached.
    std::mutex MonitorMutex;
    std::shared_ptr<TModbusMonitor> Monitor;
    // Mirrors Monitor != nullptr. It is written under MonitorMutex and read without it.
    std::atomic<bool> HasMonitor{false};
    // worker only: the monitor of the transaction in progress and its request
    std::shared_ptr<TModbusMonitor> TxMonitor;
    TModbusMonitor::TPending TxPending;
    // True once the request frame went to TxMonitor, so an outcome is recorded only for a recorded
    // request.
    bool TxRecorded = false;
    // Copy of the received bytes for the monitor, cut at kMbapMaxFrame.
    uint8_t RxBytes[kMbapMaxFrame];
    size_t RxLen = 0;
    void MonitorTx(TModbusPortType APort, const uint8_t *AFrame, size_t ALen)
    {
        if (!TxMonitor) return;
        TxPending = TxMonitor->RecordRequest(APort, AFrame, ALen);
        TxRecorded = true;
    }
    void MonitorRx(const uint8_t *AFrame, size_t ALen)
    {
        if (!TxMonitor) return;
        // Each call overwrites the copy, so only the last call of a transaction counts.
        RxLen = std::min(ALen, sizeof RxBytes);
        std::memcpy(RxBytes, AFrame, RxLen);
    }

    // Started in the constructor and joined in StopWorker.
    std::thread Worker;

    // ---- owner thread ----
    void Add(std::unique_ptr<TModbusRequest> ARequest);
    void BreakAll();
    void NotifyError(TMBCBError ACode, const QString &AText) const;
    template <typename F> void Guarded(F &&ACall) const;

    // ---- worker thread ----
    void Execute();
    std::unique_ptr<TModbusRequest> GetRequest();
    template <typename F> void Deliver(F &&AWork) { HandOver.Run(std::forward<F>(AWork)); }
    void ProcessRequest(TModbusRequest &ARequest);
    void ProcessPortOpen(TModbusRequest &ARequest);
    void ProcessPortClose(TModbusRequest &ARequest);
    void AnnouncePort(const QString &AText, bool ANotifyError, TMBCBOpenClosePort ACallback);
    void ProcessData(TModbusRequest &ARequest);
    void PortClose(QString &AText);
    void PublishState(TModbusPortType AType, const QString &AHost, const QString &APort,
                      TComPortBaudRate ABaud, TComPortParity AParity);
    bool SamePortOpen(TModbusPortType AType, const QString &AHost, const QString &APort) const;
    // Either flag ends a wait: termination of the client, or a break of the current request.
    bool Cancelled() const { return Terminated || Break; }
    TMBCBError ProcessTransaction(uint8_t &AID, const TModbusPdu &ARequest, uint32_t ATimeout,
                                  TModbusPdu &AAnswer, bool &AHasAnswer);
    TMBCBError TransactionSerial(uint8_t &AID, const TModbusPdu &ARequest, uint32_t ATimeout,
                                 TModbusPdu &AAnswer, bool &AHasAnswer);
    TMBCBError TransactionTCP(uint8_t &AID, const TModbusPdu &ARequest, uint32_t ATimeout,
                              TModbusPdu &AAnswer, bool &AHasAnswer);
    TMBCBError TransactionUDP(uint8_t &AID, const TModbusPdu &ARequest, uint32_t ATimeout,
                              TModbusPdu &AAnswer, bool &AHasAnswer);
    void InvalidData(const uint8_t *ABuffer, size_t ASize, TMBCBError ACode);
};

// ---- queue -----------------------------------------------------------------

void TModBusClient::TPrivate::Add(std::unique_ptr<TModbusRequest> ARequest)
{
    // The request, callbacks included, is destroyed here on the caller's thread.
    if (Terminated) return; // destruction has begun: dropped without a completion
    {
        std::lock_guard lock(QueueMutex);
        Queue.push_back(std::move(ARequest));
        // Signalled is set under the lock before notifying, so the worker's wait predicate sees it
        // even if the worker was not yet waiting.
        Signalled = true;
    }
    QueueEvent.notify_one();
}

void TModBusClient::TPrivate::BreakAll()
{
    // Taken under QueueMutex, like GetRequest, so a break always marks either the queued request
    // or the one just taken, never neither.
    std::lock_guard lock(QueueMutex);
    Break = true;
    for (auto &request : Queue)
        request->Breaked = true;
}

std::unique_ptr<TModbusRequest> TModBusClient::TPrivate::GetRequest()
{
    std::lock_guard lock(QueueMutex);
    // An empty queue leaves Break as the last taken request set it.
    if (Queue.empty()) return nullptr;
    auto request = std::move(Queue.front());
    Queue.pop_front();
    // Taken under the lock, so a break cannot fall between taking the
    // request and adopting its flag.
    Break = request->Breaked;
    return request;
}

// ---- hand-over -------------------------------------------------------------

void TModBusClient::TPrivate::NotifyError(TMBCBError ACode, const QString &AText) const
{
    // Exceptions from onError are swallowed, so error reporting itself cannot throw.
    if (!Owner->onError) return;
    try {
        Owner->onError(ACode, AText);
    } catch (...) {
    }
}

template <typename F> void TModBusClient::TPrivate::Guarded(F &&ACall) const
{
    // Any exception from a handler becomes an onError with cbeException, so it never reaches the
    // worker loop or the hand-over.
    try {
        ACall();
    } catch (const std::exception &e) {
        NotifyError(cbeException, ExceptionText(e));
    } catch (...) {
        NotifyError(cbeException, MBErrorText(cbeException));
    }
}

// ---- worker ----------------------------------------------------------------

void TModBusClient::TPrivate::Execute()
{
    while (!Terminated) {
        {
            std::unique_lock lock(QueueMutex);
            // Wakes on Signalled or termination; the predicate sends spurious wake-ups back to
            // waiting.
            QueueEvent.wait(lock, [this] { return Signalled || Terminated; });
            Signalled = false;
        }
        // Drains the queue before waiting again. A stop leaves unprocessed requests queued for
        // StopWorker to drop.
        while (!Terminated) {
            std::unique_ptr<TModbusRequest> request = GetRequest();
            if (!request) break;
            try {
                // An exception that escapes the request path is reported through onError, and the
                // loop goes on with the next request.
                ProcessRequest(*request);
            } catch (const std::exception &e) {
                const QString text = ExceptionText(e);
                Deliver([&] { NotifyError(cbeException, text); });
            }
        }
    }
    // On exit the link is closed. If it had been open, onPortOpenClose reports the state after
    // closing, with any close error text.
    const bool wasOpen = PortOpened;
    QString text;
    PortClose(text);
    if (wasOpen) {
        const bool opened = PortOpened;
        Deliver([&] {
            if (Owner->onPortOpenClose) Guarded([&] { Owner->onPortOpenClose(opened, text); });
        });
    }
    // Pairs with ServeUntilWorkerEnded in StopWorker, after the last delivery.
    HandOver.WorkerEnded();
}

void TModBusClient::TPrivate::ProcessRequest(TModbusRequest &ARequest)
{
    // Resolved at processing time, so SetTimeout also affects requests already queued with timeout
    // 0.
    if (ARequest.Timeout == 0) ARequest.Timeout = Timeout;
    switch (ARequest.Params.Kind) {
    case K::PortOpenSerial:
    case K::PortOpenTCP:
    case K::PortOpenUDP:
        ProcessPortOpen(ARequest);
        break;
    case K::PortClose:
        ProcessPortClose(ARequest);
        break;
    default:
        ProcessData(ARequest);
        break;
    }
}

void TModBusClient::TPrivate::PublishState(TModbusPortType AType, const QString &AHost, const QString &APort,
                                           TComPortBaudRate ABaud, TComPortParity AParity)
{
    std::lock_guard lock(StateMutex);
    PortType = AType;
    Host = AHost;
    Port = APort;
    Baud = ABaud;
    Parity = AParity;
}

bool TModBusClient::TPrivate::SamePortOpen(TModbusPortType AType, const QString &AHost,
                                           const QString &APort) const
{
    // The port kind takes part too: a TCP open must not be satisfied by a
    // UDP socket to the same host and port.
    std::lock_guard lock(StateMutex);
    return PortOpened && PortType == AType && Host == AHost && Port == APort;
}

void TModBusClient::TPrivate::PortClose(QString &AText)
{
    // If Close throws, PortOpened stays true and AText carries the message. Both links are closed
    // whatever the port type.
    AText.clear();
    if (!PortOpened) return;
    try {
        Serial.Close();
        Net.Close();
        PortOpened = false;
    } catch (const std::exception &e) {
        AText = ExceptionText(e);
    }
}

void TModBusClient::TPrivate::AnnouncePort(const QString &AText, bool ANotifyError,
                                           TMBCBOpenClosePort ACallback)
{
    // Read on the worker before the hand-over, so the callbacks see the state this request left.
    const bool opened = PortOpened;
    // Order of calls: onError when there is error text, then the onPortOpenClose event, then the
    // request's callback.
    Deliver([&] {
        if (ANotifyError) NotifyError(cbeException, AText);
        if (Owner->onPortOpenClose) Guarded([&] { Owner->onPortOpenClose(opened, AText); });
        if (ACallback) Guarded([&] { ACallback(opened, AText); });
        ACallback = nullptr; // what it captured dies on the owner thread
    });
}

void TModBusClient::TPrivate::ProcessPortOpen(TModbusRequest &ARequest)
{
    QString text;
    try {
        const K kind = ARequest.Params.Kind;
        if (kind == K::PortOpenSerial) {
            // A serial port counts as already open only with the same name, speed and parity. In
            // that case nothing is reopened and the callback reports it open with empty text.
            const bool same = [&] {
                std::lock_guard lock(StateMutex);
                return PortOpened && PortType == mbpSerial && Port == ARequest.Host &&
                       Baud == ARequest.Baud && Parity == ARequest.Parity;
            }();
            if (!same) {
                QString closeText;
                PortClose(closeText);
                // A failed close aborts the open; the exception text then goes to onError and to
                // the callbacks.
                if (!closeText.isEmpty()) throw EModbusError(closeText);
                Serial.Open(ARequest.Host, ARequest.Baud, ARequest.Parity);
                // The state is published before PortOpened turns true, so a reader that sees the
                // flag also reads matching settings. The serial port name goes into Port and Host
                // stays empty.
                PublishState(mbpSerial, QString(), ARequest.Host, ARequest.Baud, ARequest.Parity);
                PortOpened = true;
            }
        } else {
            const TModbusPortType type = kind == K::PortOpenTCP ? mbpTCP : mbpUDP;
            const QString port = QString::number(ARequest.NetPort);
            if (!SamePortOpen(type, ARequest.Host, port)) {
                QString closeText;
                PortClose(closeText);
                if (!closeText.isEmpty()) throw EModbusError(closeText);
                // The cancel predicate lets a break or a stop end a connection attempt; TCP and
                // UDP share kTcpConnectTimeout.
                Net.Open(type == mbpTCP ? TNetLink::TKind::Tcp : TNetLink::TKind::Udp, ARequest.Host,
                         ARequest.NetPort, kTcpConnectTimeout, [this] { return Cancelled(); });
                // A network link records its host and numeric port, and the serial settings reset
                // to br9600 and ptNONE.
                PublishState(type, ARequest.Host, port, br9600, ptNONE);
                PortOpened = true;
            }
        }
    } catch (const std::exception &e) {
        text = ExceptionText(e);
    }
    qCDebug(lcModbus) << "open" << ARequest.Host << "->" << bool(PortOpened) << text;
    AnnouncePort(text, !text.isEmpty(), std::move(ARequest.OnOpenClose));
}

void TModBusClient::TPrivate::ProcessPortClose(TModbusRequest &ARequest)
{
    QString text;
    PortClose(text);
    // After an orderly close the callback gets false; a close error leaves it true, with the
    // message.
    AnnouncePort(text, !text.isEmpty(), std::move(ARequest.OnOpenClose));
}

void TModBusClient::TPrivate::InvalidData(const uint8_t *ABuffer, size_t ASize, TMBCBError ACode)
{
    // The frame and its error code reach onInvalidData; the hex dump appears only with debug
    // logging on.
    QByteArray bytes(reinterpret_cast<const char *>(ABuffer), qsizetype(ASize));
    qCDebug(lcModbus) << "invalid frame" << bytes.toHex(' ') << ACode;
    Deliver([&] {
        if (Owner->onInvalidData)
            Guarded([&] {
                Owner->onInvalidData(reinterpret_cast<const uint8_t *>(bytes.constData()), int32_t(bytes.size()),
                              ACode);
            });
    });
}

// Builds the request PDU, runs the transaction, decodes the answer into values, and hands code,
// text and values to onError and the request's callback. Any failure leaves values as
// EmptyAnswerValues gives them.
void TModBusClient::TPrivate::ProcessData(TModbusRequest &ARequest)
{
    const TModbusRequestParams &params = ARequest.Params;
    TModbusAnswerValues values = EmptyAnswerValues(params);
    uint8_t id = ARequest.ID;
    TMBCBError code = cbeNoError;
    QString text;
    // Per-transaction state is reset so nothing from the previous request leaks into the text or
    // the monitor.
    LinkError.clear();
    TxRecorded = false;
    RxLen = 0;
    // The flag spares the lock when no monitor is set. The snapshot is kept for the whole
    // transaction, so SetMonitor takes effect from the next request.
    if (HasMonitor) {
        std::lock_guard lock(MonitorMutex);
        TxMonitor = Monitor;
    } else {
        TxMonitor.reset();
    }
    try {
        const TModbusPdu request = BuildRequestPdu(params);
        TModbusPdu answer;
        bool hasAnswer = false;
        code = ProcessTransaction(id, request, ARequest.Timeout, answer, hasAnswer);
        // Decoding needs an answer, and an address-0 request succeeds as soon as the frame is
        // sent. A decode failure becomes cbeResponseMismatch with empty values.
        if (code == cbeNoError && ARequest.ID != 0 && hasAnswer && !DecodeAnswer(params, answer, values)) {
            code = cbeResponseMismatch;
            values = EmptyAnswerValues(params);
        }
    } catch (const std::exception &e) {
        code = cbeException;
        text = ExceptionText(e);
        values = EmptyAnswerValues(params);
    }
    // Recorded with the final code, including a decode mismatch found after the transaction.
    if (TxRecorded) TxMonitor->RecordOutcome(TxPending, code, RxBytes, RxLen);
    TxMonitor.reset();
    text = MBErrorText(code, text);
    // A lost link keeps cbePortClosed but adds the socket's message in brackets to the text.
    if (code == cbePortClosed && !LinkError.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(LinkError);
        qCDebug(lcModbus) << "link lost:" << LinkError;
    }
    // A failure is handed over even without a callback, so onError still hears of it.
    if (code == cbeNoError && !ARequest.HasCallback()) return;

    Deliver([&] {
        if (code != cbeNoError) NotifyError(code, text);
        const TModbusRequestParams &p = ARequest.Params;
        Guarded([&] {
            switch (p.Kind) {
            case K::ReadHoldingRegister:
            case K::ReadInputRegister:
                if (ARequest.OnRegisters) ARequest.OnRegisters(id, code, text, p.Addr, 1, values.Registers);
                break;
            case K::ReadHoldingRegisters:
            case K::ReadInputRegisters:
                if (ARequest.OnRegisters)
                    ARequest.OnRegisters(id, code, text, p.Addr, p.Count, values.Registers);
                break;
            case K::ReadBoolInput:
            case K::ReadBoolOutput:
                if (ARequest.OnBools) ARequest.OnBools(id, code, text, p.Addr, 1, values.Bools);
                break;
            case K::ReadBoolInputs:
            case K::ReadBoolOutputs:
                if (ARequest.OnBools) ARequest.OnBools(id, code, text, p.Addr, p.Count, values.Bools);
                break;
            case K::ReadFileRecord:
                if (ARequest.OnFileRecord) ARequest.OnFileRecord(id, code, text, values.FileRec);
                break;
            case K::WriteRegister:
                if (ARequest.OnWriteOne) ARequest.OnWriteOne(id, code, text, p.Addr, p.Value);
                break;
            case K::WriteBoolOutput:
                // A coil write reports its value as 1 or 0.
                if (ARequest.OnWriteOne) ARequest.OnWriteOne(id, code, text, p.Addr, p.BoolValue ? 1 : 0);
                break;
            case K::WriteRegisters:
            case K::WriteBoolOutputs:
                if (ARequest.OnWriteMore) ARequest.OnWriteMore(id, code, text, p.Addr, p.Count);
                break;
            case K::ReadWriteRegisters:
                if (ARequest.OnReadWrite)
                    ARequest.OnReadWrite(id, code, text, p.ReadAddr, p.ReadCount, values.Registers);
                break;
            default:
                break;
            }
        });
        ARequest.ClearCallbacks(); // what they captured dies on the owner thread
    });
}

TMBCBError TModBusClient::TPrivate::ProcessTransaction(uint8_t &AID, const TModbusPdu &ARequest,
                                                       uint32_t ATimeout, TModbusPdu &AAnswer,
                                                       bool &AHasAnswer)
{
    // Checked in this order, so a break wins over a closed port.
    AHasAnswer = false;
    if (Cancelled()) return cbeBreaked;
    if (!PortOpened) return cbePortClosed;
    TModbusPortType type;
    {
        std::lock_guard lock(StateMutex);
        type = PortType;
    }
    TMBCBError code;
    switch (type) {
    case mbpSerial:
        code = TransactionSerial(AID, ARequest, ATimeout, AAnswer, AHasAnswer);
        break;
    case mbpTCP:
        // Network transactions wait longer: with Timeout 1000 and NetworkExtra 500, TCP waits 1500
        // ms.
        code = TransactionTCP(AID, ARequest, ATimeout + NetworkExtra, AAnswer, AHasAnswer);
        break;
    case mbpUDP:
        code = TransactionUDP(AID, ARequest, ATimeout + NetworkExtra, AAnswer, AHasAnswer);
        break;
    default:
        throw EModbusError(std::string("Unknown port type!"));
    }
    if (code != cbeNoError || !AHasAnswer) return code;
    // The function code is checked only for a successful, answered exchange, so a timeout keeps
    // its own code.
    return CheckAnswerFunction(ARequest.Func, AAnswer);
}

TMBCBError TModBusClient::TPrivate::TransactionSerial(uint8_t &AID, const TModbusPdu &ARequest,
                                                      uint32_t ATimeout, TModbusPdu &AAnswer,
                                                      bool &AHasAnswer)
{
    if (!Serial.IsOpen()) return cbePortClosed;
    uint8_t frame[kRtuMaxFrame];
    const size_t frameLen = BuildRtuFrame(AID, ARequest, frame);
    // Stale bytes from earlier answers are purged before sending, so the reply read next belongs
    // to this request.
    Serial.Purge();
    qCDebug(lcModbus) << "rtu tx"
                      << QByteArray(reinterpret_cast<const char *>(frame), qsizetype(frameLen)).toHex(' ');
    if (!Serial.Write(frame, frameLen))
        throw EModbusError(std::string("TModBusClient.ProcessTransactionSerial: Serial Port Write Error!"));
    // Recorded only after a successful write.
    MonitorTx(mbpSerial, frame, frameLen);
    // With address 0 no answer is awaited.
    if (AID == 0) return cbeNoError;

    uint8_t buf[kRtuMaxFrame];
    // The first 4 bytes are gathered before the frame length is judged.
    size_t got = 0;
    const auto deadline = TModbusClock::now() + milliseconds(ATimeout);
    while (TModbusClock::now() < deadline) {
        if (Cancelled()) return cbeBreaked;
        // A read never outlasts the answer timeout, so a short timeout (the
        // bus scan's) is kept to the millisecond.
        const auto left = duration_cast<milliseconds>(deadline - TModbusClock::now()).count();
        // Each read waits at most the time left and at least 1 ms, so a deadline that was just
        // reached still gets one short read.
        got += Serial.Read(buf + got, 4 - got, int(std::max<long long>(left, 1)));
        if (got >= 4) break;
    }
    // No byte at all is a timeout. One to three bytes are an incomplete frame, which is also shown
    // to onInvalidData.
    if (got == 0) return cbeTimeout;
    if (got < 4) {
        MonitorRx(buf, got);
        InvalidData(buf, got, cbeIncomplete);
        return cbeIncomplete;
    }
    const int expected = RtuExpectedLength(buf);
    // When the header gives no usable length, reading goes on up to kRtuMaxFrame and only the gap
    // ends the frame.
    const size_t limit = (expected > 0 && size_t(expected) <= kRtuMaxFrame) ? size_t(expected) : kRtuMaxFrame;
    // The gap deadline starts once the first 4 bytes are in.
    auto gapDeadline = TModbusClock::now() + milliseconds(60);
    while (got < limit) {
        if (Cancelled()) return cbeBreaked;
        // Each read waits no longer than the rest of the 60 ms gap, so a
        // pause above 60 ms ends the frame whatever length is still missing.
        const int gapLeft = int(duration_cast<milliseconds>(gapDeadline - TModbusClock::now()).count());
        const size_t n = Serial.Read(buf + got, limit - got, std::max(gapLeft, 1));
        got += n;
        // Every byte received restarts the 60 ms gap: bytes arriving at 0, 40 and 90 ms keep the
        // frame open until 150 ms.
        if (n > 0)
            gapDeadline = TModbusClock::now() + milliseconds(60);
        else if (TModbusClock::now() > gapDeadline)
            break;
    }
    qCDebug(lcModbus) << "rtu rx"
                      << QByteArray(reinterpret_cast<const char *>(buf), qsizetype(got)).toHex(' ');
    MonitorRx(buf, got);
    // A copy, so AID changes only when the frame parses cleanly.
    uint8_t id = AID;
    // Gets the expected length, so a frame cut short by the gap is reported through its code and
    // also shown to onInvalidData.
    const TMBCBError code = ParseRtuFrame(buf, got, expected, id, AAnswer);
    if (code != cbeNoError) {
        InvalidData(buf, got, code);
        return code;
    }
    AID = id;
    AHasAnswer = true;
    return cbeNoError;
}

TMBCBError TModBusClient::TPrivate::TransactionTCP(uint8_t &AID, const TModbusPdu &ARequest,
                                                   uint32_t ATimeout, TModbusPdu &AAnswer, bool &AHasAnswer)
{
    // Bytes still waiting belong to answers that came too late (or are line
    // noise a gateway passed on while the link was idle).
    // A lost link keeps the code callers rely on (cbePortClosed); the
    // socket's own message goes into the text, so a reset can be told from
    // an orderly close.
    const auto linkLost = [this] {
        LinkError = Net.Error();
        return cbePortClosed;
    };
    if (!Net.IsOpen()) return cbePortClosed;
    // A failed discard is taken as a lost link.
    if (!Net.DiscardPending()) return linkLost();
    const uint16_t tid = ++TransactionID;
    uint8_t frame[kMbapMaxFrame];
    const size_t frameLen = BuildMbapFrame(tid, AID, ARequest, frame);
    qCDebug(lcModbus) << "tcp tx"
                      << QByteArray(reinterpret_cast<const char *>(frame), qsizetype(frameLen)).toHex(' ');
    if (!Net.Send(frame, frameLen)) return linkLost();
    MonitorTx(mbpTCP, frame, frameLen);
    if (AID == 0) return cbeNoError;

    // A stream: collect the 6 header bytes, then as many as the length field
    // announces. Each read takes whatever is buffered, so a whole answer
    // usually comes in one call; bytes behind the frame that ends the
    // transaction are dropped, as the next request's discard would drop them.
    uint8_t buf[kMbapMaxFrame];
    size_t got = 0;
    bool droppedOther = false;
    const auto deadline = TModbusClock::now() + milliseconds(ATimeout);
    for (;;) {
        // need is 6 until the header is in, then the total frame length the header announces,
        // capped at the buffer size.
        const size_t need = got < 6 ? 6 : std::min(MbapAnnouncedLength(buf), kMbapMaxFrame);
        if (got >= 6 && got >= need) {
            // A copy, so AID changes only when this transaction's answer parses cleanly.
            uint8_t id = AID;
            bool otherTransaction = false;
            const TMBCBError code = ParseMbapFrame(buf, need, tid, id, AAnswer, otherTransaction);
            // Answers of other transactions are not shown to the monitor.
            if (!otherTransaction) MonitorRx(buf, need);
            if (otherTransaction) {
                // A late answer to an earlier request: drop it and wait on
                // for ours, which may already follow it in the buffer.
                qCDebug(lcModbus) << "tcp dropped answer of another transaction";
                droppedOther = true;
                // Shifts the rest to the front: with 20 bytes held and a foreign frame of 11, the
                // 9 bytes after it become the start of the buffer.
                std::memmove(buf, buf + need, got - need);
                got -= need;
                continue;
            }
            if (code == cbeNoError) {
                AID = id;
                AHasAnswer = true;
            }
            return code;
        }
        const int left = int(duration_cast<milliseconds>(deadline - TModbusClock::now()).count());
        if (left < 0) {
            // At the deadline, no bytes means cbeTimeout, or cbeResponseMismatch when only answers
            // to other transactions came. A partial frame is parsed for its own error code.
            if (got == 0) return droppedOther ? cbeResponseMismatch : cbeTimeout;
            MonitorRx(buf, got);
            bool otherTransaction = false;
            uint8_t id = AID;
            return ParseMbapFrame(buf, got, tid, id, AAnswer, otherTransaction);
        }
        if (Cancelled()) return cbeBreaked;
        // Each receive waits at most left + 1 ms and at most kReceiveSliceMs, so Cancelled is
        // polled between slices. A negative count means the socket failed.
        const int n = Net.Receive(buf + got, sizeof buf - got, std::min(left + 1, TNetLink::kReceiveSliceMs));
        if (n < 0) {
            // A failure before any byte is a lost link; with bytes in hand, the partial frame is
            // parsed instead.
            if (got == 0) return linkLost();
            MonitorRx(buf, got);
            bool otherTransaction = false;
            uint8_t id = AID;
            return ParseMbapFrame(buf, got, tid, id, AAnswer, otherTransaction);
        }
        got += size_t(n);
    }
}

TMBCBError TModBusClient::TPrivate::TransactionUDP(uint8_t &AID, const TModbusPdu &ARequest,
                                                   uint32_t ATimeout, TModbusPdu &AAnswer, bool &AHasAnswer)
{
    if (!Net.IsOpen()) return cbePortClosed;
    // Unlike TCP, a failed discard is ignored here, and a failed send throws and ends as
    // cbeException.
    Net.DiscardPending();
    const uint16_t tid = ++TransactionID;
    uint8_t frame[kMbapMaxFrame];
    const size_t frameLen = BuildMbapFrame(tid, AID, ARequest, frame);
    if (!Net.Send(frame, frameLen))
        throw EModbusError(std::string("TModBusClient.ProcessTransactionUDP: Send Error!"));
    MonitorTx(mbpUDP, frame, frameLen);
    if (AID == 0) return cbeNoError;

    // Each datagram is parsed on its own; bytes of one datagram are never joined to the next.
    uint8_t buf[512];
    bool droppedOther = false;
    const auto deadline = TModbusClock::now() + milliseconds(ATimeout);
    for (;;) {
        const int left = int(duration_cast<milliseconds>(deadline - TModbusClock::now()).count());
        if (left < 0) return droppedOther ? cbeResponseMismatch : cbeTimeout;
        if (Cancelled()) return cbeBreaked;
        const int n = Net.Receive(buf, sizeof buf, std::min(left + 1, TNetLink::kReceiveSliceMs));
        // A receive failure counts as a timeout, not a lost link.
        if (n < 0) return cbeTimeout;
        if (n == 0) continue;
        uint8_t id = AID;
        bool otherTransaction = false;
        const TMBCBError code = ParseMbapFrame(buf, size_t(n), tid, id, AAnswer, otherTransaction);
        if (!otherTransaction) MonitorRx(buf, size_t(n));
        if (otherTransaction) {
            droppedOther = true;
            continue;
        }
        if (code == cbeNoError) {
            AID = id;
            AHasAnswer = true;
        }
        return code;
    }
}

// ---- public interface ------------------------------------------------------

TModBusClient::TModBusClient(QObject *AParent) : TModBusClient(mbcOwnerThread, AParent) {}

// The worker starts last, once FPrivate is complete. Its raw pointer stays valid because the
// destructor joins the thread before FPrivate is destroyed.
TModBusClient::TModBusClient(TMBCompletion ACompletion, QObject *AParent)
    : QObject(AParent),
      FPrivate(std::make_unique<TPrivate>(this, ACompletion == mbcWorkerThread))
{
    FPrivate->Worker = std::thread([p = FPrivate.get()] { p->Execute(); });
}

TModBusClient::~TModBusClient()
{
    StopWorker();
}

// Runs once, since a joined thread is no longer joinable. Terminated goes first so Add drops new
// requests; the break cancels the transaction in progress and the wake ends the worker's wait.
// ServeUntilWorkerEnded then runs pending hand-overs until the worker signals its end, and only
// then is the thread joined.
void TModBusClient::StopWorker()
{
    TPrivate &d = *FPrivate;
    if (!d.Worker.joinable()) return;
    d.Terminated = true;
    BreakRequests();
    {
        std::lock_guard lock(d.QueueMutex);
        d.Signalled = true;
    }
    d.QueueEvent.notify_one();
    d.HandOver.ServeUntilWorkerEnded();
    d.Worker.join();
    // Requests still queued are moved out under the lock and destroyed outside it, with no
    // completion.
    std::deque<std::unique_ptr<TModbusRequest>> left;
    {
        std::lock_guard lock(d.QueueMutex);
        left.swap(d.Queue);
    }
}

namespace {

std::unique_ptr<TModbusRequest> NewRequest(K AKind, uint8_t AID, uint16_t AAddr, uint16_t ACount,
                                           uint32_t ATimeout)
{
    auto request = std::make_unique<TModbusRequest>();
    request->Params.Kind = AKind;
    request->Params.Addr = AAddr;
    request->Params.Count = ACount;
    request->ID = AID;
    request->Timeout = ATimeout;
    return request;
}

} // namespace

void TModBusClient::OpenPortSerial(const QString &APort, TComPortBaudRate ABaud, TComPortParity AParity,
                                   TMBCBOpenClosePort ACallback)
{
    // Every open or close first breaks the request in progress and all queued ones. The open
    // itself is queued after the break, so it runs normally.
    BreakRequests();
    auto request = NewRequest(K::PortOpenSerial, 0, 0, 0, 0);
    request->Host = APort;
    request->Baud = ABaud;
    request->Parity = AParity;
    request->OnOpenClose = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::OpenPortTCP(const QString &AHost, uint16_t APort, TMBCBOpenClosePort ACallback)
{
    BreakRequests();
    auto request = NewRequest(K::PortOpenTCP, 0, 0, 0, 0);
    request->Host = AHost;
    request->NetPort = APort;
    request->OnOpenClose = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::OpenPortUDP(const QString &AHost, uint16_t APort, TMBCBOpenClosePort ACallback)
{
    BreakRequests();
    auto request = NewRequest(K::PortOpenUDP, 0, 0, 0, 0);
    request->Host = AHost;
    request->NetPort = APort;
    request->OnOpenClose = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ClosePort(TMBCBOpenClosePort ACallback)
{
    BreakRequests();
    auto request = NewRequest(K::PortClose, 0, 0, 0, 0);
    request->OnOpenClose = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadHoldingRegister(uint8_t AID, uint16_t AAddr, TMBCBReadRegisters ACallback,
                                        uint32_t ATimeout)
{
    auto request = NewRequest(K::ReadHoldingRegister, AID, AAddr, 1, ATimeout);
    request->OnRegisters = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadInputRegister(uint8_t AID, uint16_t AAddr, TMBCBReadRegisters ACallback,
                                      uint32_t ATimeout)
{
    auto request = NewRequest(K::ReadInputRegister, AID, AAddr, 1, ATimeout);
    request->OnRegisters = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadBoolInput(uint8_t AID, uint16_t AAddr, TMBCBReadBools ACallback, uint32_t ATimeout)
{
    auto request = NewRequest(K::ReadBoolInput, AID, AAddr, 1, ATimeout);
    request->OnBools = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadBoolOutput(uint8_t AID, uint16_t AAddr, TMBCBReadBools ACallback, uint32_t ATimeout)
{
    auto request = NewRequest(K::ReadBoolOutput, AID, AAddr, 1, ATimeout);
    request->OnBools = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadHoldingRegisters(uint8_t AID, uint16_t AAddr, uint16_t ACount,
                                         TMBCBReadRegisters ACallback, uint32_t ATimeout)
{
    auto request = NewRequest(K::ReadHoldingRegisters, AID, AAddr, ACount, ATimeout);
    request->OnRegisters = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadInputRegisters(uint8_t AID, uint16_t AAddr, uint16_t ACount,
                                       TMBCBReadRegisters ACallback, uint32_t ATimeout)
{
    auto request = NewRequest(K::ReadInputRegisters, AID, AAddr, ACount, ATimeout);
    request->OnRegisters = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadBoolInputs(uint8_t AID, uint16_t AAddr, uint16_t ACount, TMBCBReadBools ACallback,
                                   uint32_t ATimeout)
{
    auto request = NewRequest(K::ReadBoolInputs, AID, AAddr, ACount, ATimeout);
    request->OnBools = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadBoolOutputs(uint8_t AID, uint16_t AAddr, uint16_t ACount, TMBCBReadBools ACallback,
                                    uint32_t ATimeout)
{
    auto request = NewRequest(K::ReadBoolOutputs, AID, AAddr, ACount, ATimeout);
    // Checked on the caller's thread before the request is queued.
    CheckEnqueueLimits(request->Params);
    request->OnBools = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadFileRecord(uint8_t AID, uint16_t AFileNo, uint16_t ARecNo, uint16_t ARecLen,
                                   TMBCBReadFileRecord ACallback, uint32_t ATimeout)
{
    auto request = NewRequest(K::ReadFileRecord, AID, 0, 0, ATimeout);
    request->Params.FileNo = AFileNo;
    request->Params.RecNo = ARecNo;
    request->Params.RecLen = ARecLen;
    CheckEnqueueLimits(request->Params);
    request->OnFileRecord = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::WriteHoldingRegister(uint8_t AID, uint16_t AAddr, uint16_t AValue,
                                         TMBCBWriteOne ACallback, uint32_t ATimeout)
{
    auto request = NewRequest(K::WriteRegister, AID, AAddr, 1, ATimeout);
    request->Params.Value = AValue;
    request->OnWriteOne = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::WriteHoldingRegisters(uint8_t AID, uint16_t AAddr, std::span<const uint16_t> AValues,
                                          uint16_t ACount, TMBCBWriteMore ACallback, uint32_t ATimeout)
{
    auto request = NewRequest(K::WriteRegisters, AID, AAddr, ACount, ATimeout);
    // At most ACount values are copied: ACount 3 with 5 values keeps the first 3.
    request->Params.Values.assign(AValues.begin(),
                                  AValues.begin() + std::min<size_t>(ACount, AValues.size()));
    CheckEnqueueLimits(request->Params);
    request->OnWriteMore = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::ReadWriteRegisters(uint8_t AID, uint16_t AReadAddr, uint16_t AReadCount,
                                       uint16_t AWriteAddr, uint16_t AWriteCount,
                                       std::span<const uint16_t> AValues, TMBCBReadWrite ACallback,
                                       uint32_t ATimeout)
{
    // Addr and Count carry the read part, as do ReadAddr and ReadCount.
    auto request = NewRequest(K::ReadWriteRegisters, AID, AReadAddr, AReadCount, ATimeout);
    request->Params.ReadAddr = AReadAddr;
    request->Params.ReadCount = AReadCount;
    request->Params.WriteAddr = AWriteAddr;
    request->Params.WriteCount = AWriteCount;
    request->Params.Values.assign(AValues.begin(),
                                  AValues.begin() + std::min<size_t>(AWriteCount, AValues.size()));
    CheckEnqueueLimits(request->Params);
    request->OnReadWrite = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::WriteBoolOutput(uint8_t AID, uint16_t AAddr, bool AValue, TMBCBWriteOne ACallback,
                                    uint32_t ATimeout)
{
    auto request = NewRequest(K::WriteBoolOutput, AID, AAddr, 1, ATimeout);
    request->Params.BoolValue = AValue;
    request->OnWriteOne = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::WriteBoolOutputs(uint8_t AID, uint16_t AAddr, const std::vector<bool> &AValues,
                                     uint16_t ACount, TMBCBWriteMore ACallback, uint32_t ATimeout)
{
    auto request = NewRequest(K::WriteBoolOutputs, AID, AAddr, ACount, ATimeout);
    request->Params.Bools.assign(AValues.begin(), AValues.begin() + std::min<size_t>(ACount, AValues.size()));
    CheckEnqueueLimits(request->Params);
    request->OnWriteMore = std::move(ACallback);
    FPrivate->Add(std::move(request));
}

void TModBusClient::BreakRequests()
{
    FPrivate->BreakAll();
}

bool TModBusClient::RequestQueueIsEmpty() const
{
    std::lock_guard lock(FPrivate->QueueMutex);
    // Only a snapshot: the worker may take a request right after the lock is released.
    return FPrivate->Queue.empty();
}

size_t TModBusClient::RequestQueueLength() const
{
    std::lock_guard lock(FPrivate->QueueMutex);
    return FPrivate->Queue.size();
}

bool TModBusClient::PortOpened() const
{
    // A read of the worker's atomic without a lock; the value may change right after.
    return FPrivate->PortOpened;
}

TModbusPortType TModBusClient::PortType() const
{
    std::lock_guard lock(FPrivate->StateMutex);
    return FPrivate->PortType;
}

TComPortBaudRate TModBusClient::SerialBaudrate() const
{
    std::lock_guard lock(FPrivate->StateMutex);
    return FPrivate->Baud;
}

TComPortParity TModBusClient::SerialParity() const
{
    std::lock_guard lock(FPrivate->StateMutex);
    return FPrivate->Parity;
}

QString TModBusClient::Host() const
{
    std::lock_guard lock(FPrivate->StateMutex);
    return FPrivate->Host;
}

QString TModBusClient::Port() const
{
    std::lock_guard lock(FPrivate->StateMutex);
    return FPrivate->Port;
}

uint32_t TModBusClient::Timeout() const
{
    return FPrivate->Timeout;
}
void TModBusClient::SetTimeout(uint32_t AValue)
{
    // Read when a request with timeout 0 is taken, not when it is queued.
    FPrivate->Timeout = AValue;
}
uint32_t TModBusClient::NetworkExtraTimeout() const
{
    return FPrivate->NetworkExtra;
}
void TModBusClient::SetNetworkExtraTimeout(uint32_t AValue)
{
    FPrivate->NetworkExtra = AValue;
}

void TModBusClient::SetMonitor(std::shared_ptr<TModbusMonitor> AMonitor)
{
    TPrivate &d = *FPrivate;
    std::lock_guard lock(d.MonitorMutex);
    // The flag and the pointer change together under MonitorMutex; a transaction in progress keeps
    // the monitor it took.
    d.HasMonitor = AMonitor != nullptr;
    d.Monitor = std::move(AMonitor);
}

std::shared_ptr<TModbusMonitor> TModBusClient::Monitor() const
{
    std::lock_guard lock(FPrivate->MonitorMutex);
    return FPrivate->Monitor;
}

TMBCompletion TModBusClient::Completion() const
{
    return FPrivate->HandOver.Direct() ? mbcWorkerThread : mbcOwnerThread;
}
