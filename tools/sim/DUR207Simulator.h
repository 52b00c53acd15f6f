#pragma once
// TDUR207Simulator: one or several simulated DUR207 meters on Modbus TCP,
// UDP and RTU at once. It owns the meter models, the transports and the
// fault plan, keeps the meters' clocks running from a monotonic timer, and
// counts the requests it received per function code so tests can check how
// often a command arrived.
//
// Several meters either listen on consecutive ports (one meter per port,
// each answering its own unit id) or share one port or serial line and are
// told apart by unit id, as behind a gateway or on an RS-485 bus.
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
#include <vector>

class TDUR207Simulator : public QObject, private TSimRequestSink
{
    Q_OBJECT
public:
    // Throws ESimFaultSyntax for a bad fault list.
    explicit TDUR207Simulator(const TSimOptions &AOptions, QObject *AParent = nullptr);
    ~TDUR207Simulator() override;

    // Opens the transports named in the options; throws std::runtime_error.
    void Start();
    // Bound ports (0 when the transport is off) of meter AIndex.
    uint16_t TcpPort(int AIndex = 0) const;
    uint16_t UdpPort(int AIndex = 0) const;
    // The serial line: the device, or the pseudo-terminal made for "pty".
    QString RtuPath() const;

    int MeterCount() const { return static_cast<int>(FMeters.size()); }
    TSimMeter &Meter(int AIndex = 0) { return *FMeters.at(static_cast<size_t>(AIndex)); }
    TSimFaultPlan &Faults() { return FFaults; }

    // Requests addressed to this meter (its unit id or broadcast) that were
    // received, per function code and in all.
    int RequestCount(uint8_t AFunction) const { return FCounts[AFunction]; }
    int TotalRequests() const { return FTotal; }
    void ResetCounters();

signals:
    void RequestReceived(uint8_t AUnit, uint8_t AFunction);

private:
    // Hands a transport's requests to one meter (AIndex >= 0) or to the
    // meter with the request's unit id (AIndex < 0).
    class TRoute : public TSimRequestSink
    {
    public:
        TRoute(TDUR207Simulator &ASim, int AIndex) : FSim(ASim), FIndex(AIndex) {}
        TSimAnswer HandleRequest(TSimTransport ATransport, uint8_t AUnit, const QByteArray &APdu,
                                 TSimSession &ASession) override;
        void HandleLineError(TSimTransport ATransport, TSimLineError AError) override;

    private:
        TDUR207Simulator &FSim;
        int FIndex;
    };

    TSimAnswer HandleRequest(TSimTransport ATransport, uint8_t AUnit, const QByteArray &APdu,
                             TSimSession &ASession) override;
    void HandleLineError(TSimTransport ATransport, TSimLineError AError) override;
    TSimAnswer MeterRequest(size_t AIndex, TSimTransport ATransport, uint8_t AUnit, const QByteArray &APdu,
                            TSimSession &ASession);
    void Advance();

    TSimOptions FOptions;
    std::vector<std::unique_ptr<TSimMeter>> FMeters;
    TSimFaultPlan FFaults;
    QElapsedTimer FClock;
    QTimer FCycle;
    std::vector<std::unique_ptr<TRoute>> FRoutes;
    std::vector<std::unique_ptr<TSimTcpTransport>> FTcp;
    std::vector<std::unique_ptr<TSimUdpTransport>> FUdp;
    std::unique_ptr<TSimRtuTransport> FRtu;
    std::array<int, 256> FCounts{};
    int FTotal = 0;
};
