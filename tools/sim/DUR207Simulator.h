#pragma once
// TDUR207Simulator: a simulated DUR207 meter on Modbus TCP, UDP and RTU at
// once. It owns the meter model, the transports and the fault plan, keeps
// the meter's clock running from a monotonic timer, and counts the requests
// it received per function code so tests can check how often a command
// arrived.
//
// Threading: everything runs on the thread that owns the object, driven by
// its event loop (sockets, a notifier on the serial line, timers). Tests
// embed it on their own thread and spin the loop while they wait.

#include "SimFaults.h"
#include "SimMeter.h"
#include "SimOptions.h"
#include "SimTransports.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <memory>

class TDUR207Simulator : public QObject, private TSimRequestSink
{
    Q_OBJECT
public:
    // Throws ESimFaultSyntax for a bad fault list.
    explicit TDUR207Simulator(const TSimOptions &AOptions, QObject *AParent = nullptr);
    ~TDUR207Simulator() override;

    // Opens the transports named in the options; throws std::runtime_error.
    void Start();
    // Bound ports (0 when the transport is off).
    uint16_t TcpPort() const;
    uint16_t UdpPort() const;

    TSimMeter &Meter() { return *FMeter; }
    TSimFaultPlan &Faults() { return FFaults; }

    // Requests addressed to this meter (its unit id or broadcast) that were
    // received, per function code and in all.
    int RequestCount(uint8_t AFunction) const { return FCounts[AFunction]; }
    int TotalRequests() const { return FTotal; }
    void ResetCounters();

signals:
    void RequestReceived(uint8_t AUnit, uint8_t AFunction);

private:
    TSimAnswer HandleRequest(TSimTransport ATransport, uint8_t AUnit, const QByteArray &APdu,
                             TSimSession &ASession) override;
    void HandleLineError(TSimTransport ATransport, TSimLineError AError) override;
    void Advance();

    TSimOptions FOptions;
    std::unique_ptr<TSimMeter> FMeter;
    TSimFaultPlan FFaults;
    QElapsedTimer FClock;
    QTimer FCycle;
    std::unique_ptr<TSimTcpTransport> FTcp;
    std::unique_ptr<TSimUdpTransport> FUdp;
    std::unique_ptr<TSimRtuTransport> FRtu;
    std::array<int, 256> FCounts{};
    int FTotal = 0;
};
