/*
 * Runs the simulated meters behind their Modbus transports. The constructor builds one meter model
 * per configured meter and the fault plan. Start opens the TCP and UDP listeners and the RTU line,
 * and each transport hands its requests either to this object or to a TRoute bound to one meter.
 * Every request ends in MeterRequest, which brings the meter's clock up to date, filters by unit
 * id and boot state, counts the function code, asks the fault plan and builds the answer the
 * transport sends. A timer also advances every meter's clock each kTickMs, so the meters keep
 * running while no request arrives.
 */
#include "DUR207Simulator.h"

#include <QHostAddress>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSim, "rovav.sim", QtWarningMsg)

namespace {

const char *TransportName(TSimTransport AT)
{
    switch (AT) {
    case stTCP: return "TCP";
    case stUDP: return "UDP";
    case stRTU: return "RTU";
    }
    return "?";
}

QHostAddress ListenAddress(const QString &AHost)
{
    if (AHost.isEmpty() || AHost == QLatin1String("*"))
        return QHostAddress(QHostAddress::Any);
    if (AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(AHost);
}

void CountLineError(TSimMeter &AMeter, TSimLineError AError)
{
    switch (AError) {
    case sleCRC: AMeter.CountLineError(slcCRC); break;
    case sleLength: AMeter.CountLineError(slcLength); break;
    case sleFragment: AMeter.CountLineError(slcFragment); break;
    case sleParity: AMeter.CountLineError(slcParity); break;
    case sleCharOverrun: AMeter.CountLineError(slcCharOverrun); break;
    case sleBufferOverrun: AMeter.CountLineError(slcBufferOverrun); break;
    }
}

} // namespace

TDUR207Simulator::TDUR207Simulator(const TSimOptions &AOptions, QObject *AParent)
    : QObject(AParent), FOptions(AOptions), FFaults(TSimFaultPlan::Parse(AOptions.Faults))
{
    // std::max keeps at least one meter even when the options ask for 0 or fewer.
    for (int i = 0; i < std::max(1, AOptions.Meters); ++i) {
        FMeters.push_back(std::make_unique<TSimMeter>(SimMeterOptionsOf(AOptions, i)));
        // A baud change on any meter retunes the shared RTU line; the check covers a simulator
        // without RTU and changes made before Start opened it.
        FMeters.back()->OnBaudChanged = [this](int ABaud) {
            if (FRtu)
                FRtu->ChangeBaud(ABaud);
        };
    }
    // Folds the high 32 bits of the seed into the low ones, so both halves of the seed shape the
    // fault plan's random sequence.
    FFaults.SetSeed(static_cast<uint32_t>(AOptions.Meter.Seed ^ (AOptions.Meter.Seed >> 32)));
    FClock.start();
    FCycle.setInterval(TSimMeter::kTickMs);
    connect(&FCycle, &QTimer::timeout, this, &TDUR207Simulator::Advance);
}

TDUR207Simulator::~TDUR207Simulator()
{
    // Released in the body, while the meters and routes the transports point to are still whole.
    FTcp.clear();
    FUdp.clear();
    FRtu.reset();
}

void TDUR207Simulator::Start()
{
    // One port per meter unless the meters share it and go by unit id.
    const bool perMeterPorts = FMeters.size() > 1 && !FOptions.Gateway;
    const size_t ports = perMeterPorts ? FMeters.size() : 1;
    // Each per-meter port gets its own TRoute. FRoutes is declared before the transport vectors,
    // so the routes outlive the transports that hold them.
    auto sinkOf = [this, perMeterPorts](size_t AIndex) -> TSimRequestSink & {
        if (!perMeterPorts)
            return *this;
        FRoutes.push_back(std::make_unique<TRoute>(*this, static_cast<int>(AIndex)));
        return *FRoutes.back();
    };
    // A base of 0 stays 0 for every index instead of becoming 1, 2 and so on. A base of 5020 gives
    // 5020, 5021 and 5022 for three meters.
    auto portOf = [](int ABase, size_t AIndex) {
        return static_cast<uint16_t>(ABase == 0 ? 0 : ABase + static_cast<int>(AIndex));
    };
    if (FOptions.TcpPort >= 0)
        for (size_t i = 0; i < ports; ++i) {
            FTcp.push_back(std::make_unique<TSimTcpTransport>(sinkOf(i)));
            FTcp.back()->Listen(ListenAddress(FOptions.TcpHost), portOf(FOptions.TcpPort, i));
        }
    if (FOptions.UdpPort >= 0)
        for (size_t i = 0; i < ports; ++i) {
            FUdp.push_back(std::make_unique<TSimUdpTransport>(sinkOf(i)));
            FUdp.back()->Listen(ListenAddress(FOptions.UdpHost), portOf(FOptions.UdpPort, i));
        }
    if (!FOptions.RtuDevice.isEmpty()) {
        // The serial line always goes to this object, because every meter shares it and is told
        // apart by unit id.
        FRtu = std::make_unique<TSimRtuTransport>(static_cast<TSimRequestSink &>(*this));
        FRtu->Open(FOptions.RtuDevice, FOptions.RtuBaud, FOptions.RtuParity);
        // Meters listed in MeterLines get their own baud and parity. When any meter is listed, the
        // rest get the line's default, so every unit has an entry. When none is listed, the map
        // stays empty.
        std::map<uint8_t, std::pair<int, char>> lines;
        for (size_t i = 0; i < FOptions.MeterLines.size() && i < FMeters.size(); ++i)
            lines[FMeters[i]->UnitId()] = {FOptions.MeterLines[i].Baud, FOptions.MeterLines[i].Parity};
        if (!lines.empty())
            for (size_t i = FOptions.MeterLines.size(); i < FMeters.size(); ++i)
                lines[FMeters[i]->UnitId()] = {FOptions.RtuBaud, FOptions.RtuParity};
        FRtu->SetUnitLines(std::move(lines));
    }
    FCycle.start();
}

uint16_t TDUR207Simulator::TcpPort(int AIndex) const
{
    // A single transport serves every index (a shared port). An index past the end gives 0.
    const auto i = static_cast<size_t>(FTcp.size() == 1 ? 0 : AIndex);
    return i < FTcp.size() ? FTcp[i]->Port() : 0;
}

QString TDUR207Simulator::RtuPath() const
{
    if (!FRtu)
        return {};
    return FRtu->PtyPath().isEmpty() ? FOptions.RtuDevice : FRtu->PtyPath();
}

uint16_t TDUR207Simulator::UdpPort(int AIndex) const
{
    const auto i = static_cast<size_t>(FUdp.size() == 1 ? 0 : AIndex);
    return i < FUdp.size() ? FUdp[i]->Port() : 0;
}

void TDUR207Simulator::ResetCounters()
{
    FCounts.fill(0);
    FTotal = 0;
}

void TDUR207Simulator::Advance()
{
    // FClock counts milliseconds since construction, so all meters share one time base.
    for (auto &m : FMeters)
        m->AdvanceTo(FClock.elapsed());
}

TSimAnswer TDUR207Simulator::TRoute::HandleRequest(TSimTransport ATransport, uint8_t AUnit, const QByteArray &APdu,
                                                   TSimSession &ASession)
{
    return FSim.MeterRequest(static_cast<size_t>(FIndex), ATransport, AUnit, APdu, ASession);
}

void TDUR207Simulator::TRoute::HandleLineError(TSimTransport ATransport, TSimLineError AError)
{
    qCDebug(lcSim) << TransportName(ATransport) << "line error" << AError << "meter" << FIndex;
    // A damaged frame on a meter's own port is counted only for that meter.
    CountLineError(*FSim.FMeters[static_cast<size_t>(FIndex)], AError);
}

TSimAnswer TDUR207Simulator::HandleRequest(TSimTransport ATransport, uint8_t AUnit, const QByteArray &APdu,
                                           TSimSession &ASession)
{
    // A single meter keeps the connection's session; meters sharing a
    // connection keep one each.
    auto sessionOf = [&](size_t AIndex) -> TSimSession & {
        if (FMeters.size() == 1)
            return ASession;
        if (ASession.Meters.size() < FMeters.size())
            ASession.Meters.resize(FMeters.size());
        return ASession.Meters[AIndex];
    };
    // A broadcast (unit 0) carrying a PDU is executed by every meter, and nothing is sent back.
    if (AUnit == 0 && !APdu.isEmpty()) {
        for (size_t i = 0; i < FMeters.size(); ++i)
            MeterRequest(i, ATransport, AUnit, APdu, sessionOf(i));
        return {};
    }
    // An empty PDU goes to the first meter, which counts it as a length error. Any other request
    // goes to the first meter whose unit id matches.
    for (size_t i = 0; i < FMeters.size(); ++i) {
        if (FMeters[i]->UnitId() == AUnit || APdu.isEmpty())
            return MeterRequest(i, ATransport, AUnit, APdu, sessionOf(i));
    }
    return {}; // another meter on the same line
}

void TDUR207Simulator::HandleLineError(TSimTransport ATransport, TSimLineError AError)
{
    qCDebug(lcSim) << TransportName(ATransport) << "line error" << AError;
    // Every meter on the line sees the damaged frame.
    for (auto &m : FMeters)
        CountLineError(*m, AError);
}

TSimAnswer TDUR207Simulator::MeterRequest(size_t AIndex, TSimTransport ATransport, uint8_t AUnit,
                                          const QByteArray &APdu, TSimSession &ASession)
{
    TSimMeter &meter = *FMeters[AIndex];
    // The clock is advanced first, so the answer reflects the time of the request and not the last
    // tick.
    meter.AdvanceTo(FClock.elapsed());
    if (APdu.isEmpty()) {
        meter.CountLineError(slcLength);
        return {};
    }
    const bool broadcast = AUnit == 0;
    // Another meter on the same line, or this one busy restarting.
    if ((!broadcast && AUnit != meter.UnitId()) || meter.IsBooting())
        return {};
    const auto fc = static_cast<uint8_t>(APdu[0]);
    // Indexed by the raw function code byte; the 256 entries cover every value.
    ++FCounts[fc];
    ++FTotal;
    emit RequestReceived(AUnit, fc);

    // The key lets the fault plan recognise a repeated request. The meter index is prepended only
    // when there are several meters, so the same unit and PDU sent to different meters give
    // different keys.
    QByteArray key;
    if (FMeters.size() > 1)
        key.append(reinterpret_cast<const char *>(&AIndex), sizeof AIndex);
    key.append(static_cast<char>(AUnit));
    key.append(APdu);
    // Faults are decided before dispatch, so a swallowed, dropped or exception answer leaves the
    // meter's state untouched.
    const TSimFaultAction fault = FFaults.Decide(fc, ATransport, key);
    if (fault.NoAnswer) {
        qCDebug(lcSim).noquote() << TransportName(ATransport) << "unit" << AUnit << "<-" << APdu.toHex(' ')
                                 << "(no answer: fault)";
        return {};
    }
    TSimAnswer answer;
    // A drop carries only the fault's delay, not the meter's processing delay.
    if (fault.Drop) {
        qCDebug(lcSim).noquote() << TransportName(ATransport) << "unit" << AUnit << "<-" << APdu.toHex(' ')
                                 << "(connection dropped: fault)";
        answer.Drop = true;
        answer.DelayMs = fault.DelayMs;
        return answer;
    }
    const QByteArray pdu = fault.ExceptionCode ? SimExceptionPdu(fc & 0x7F, fault.ExceptionCode)
                                               : SimDispatchPdu(meter, APdu, ASession, broadcast);
    // The processing delay is taken even for a broadcast, whose answer is then discarded.
    const int delay = meter.TakeProcessingDelay() + fault.DelayMs;
    qCDebug(lcSim).noquote() << TransportName(ATransport) << "unit" << AUnit << "<-" << APdu.toHex(' ') << "->"
                             << (broadcast ? QByteArray("(broadcast, no answer)") : pdu.toHex(' '));
    if (broadcast)
        return {};
    const bool exception = SimIsException(pdu);
    // Only an illegal-function exception produced by the meter itself counts as an unsupported
    // request; an injected exception does not.
    if (exception && static_cast<uint8_t>(pdu[1]) == kExIllegalFunction && !fault.ExceptionCode)
        meter.CountLineError(slcUnsupported);
    meter.CountAnswer(exception);
    answer.Send = true;
    // AUnit % 247 + 1 always differs from AUnit within 1..247, for example 1 gives 2, 246 gives
    // 247 and 247 gives 1.
    answer.Unit = fault.WrongUnit ? static_cast<uint8_t>(AUnit % 247 + 1) : AUnit;
    answer.Pdu = pdu;
    answer.BadCRC = fault.BadCRC;
    answer.DelayMs = delay;
    answer.SplitDelayMs = fault.SplitDelayMs;
    return answer;
}
