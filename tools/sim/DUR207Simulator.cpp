#include "DUR207Simulator.h"

#include <QHostAddress>
#include <QLoggingCategory>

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

} // namespace

TDUR207Simulator::TDUR207Simulator(const TSimOptions &AOptions, QObject *AParent)
    : QObject(AParent), FOptions(AOptions), FMeter(std::make_unique<TSimMeter>(AOptions.Meter)),
      FFaults(TSimFaultPlan::Parse(AOptions.Faults))
{
    FFaults.SetSeed(static_cast<uint32_t>(AOptions.Meter.Seed ^ (AOptions.Meter.Seed >> 32)));
    FClock.start();
    FCycle.setInterval(TSimMeter::kTickMs);
    connect(&FCycle, &QTimer::timeout, this, &TDUR207Simulator::Advance);
    FMeter->OnBaudChanged = [this](int ABaud) {
        if (FRtu)
            FRtu->ChangeBaud(ABaud);
    };
}

TDUR207Simulator::~TDUR207Simulator()
{
    FTcp.reset();
    FUdp.reset();
    FRtu.reset();
}

void TDUR207Simulator::Start()
{
    if (FOptions.TcpPort >= 0) {
        FTcp = std::make_unique<TSimTcpTransport>(static_cast<TSimRequestSink &>(*this));
        FTcp->Listen(ListenAddress(FOptions.TcpHost), static_cast<uint16_t>(FOptions.TcpPort));
    }
    if (FOptions.UdpPort >= 0) {
        FUdp = std::make_unique<TSimUdpTransport>(static_cast<TSimRequestSink &>(*this));
        FUdp->Listen(ListenAddress(FOptions.UdpHost), static_cast<uint16_t>(FOptions.UdpPort));
    }
    if (!FOptions.RtuDevice.isEmpty()) {
        FRtu = std::make_unique<TSimRtuTransport>(static_cast<TSimRequestSink &>(*this));
        FRtu->Open(FOptions.RtuDevice, FOptions.RtuBaud, FOptions.RtuParity);
    }
    FCycle.start();
}

uint16_t TDUR207Simulator::TcpPort() const
{
    return FTcp ? FTcp->Port() : 0;
}

uint16_t TDUR207Simulator::UdpPort() const
{
    return FUdp ? FUdp->Port() : 0;
}

void TDUR207Simulator::ResetCounters()
{
    FCounts.fill(0);
    FTotal = 0;
}

void TDUR207Simulator::Advance()
{
    FMeter->AdvanceTo(FClock.elapsed());
}

TSimAnswer TDUR207Simulator::HandleRequest(TSimTransport ATransport, uint8_t AUnit, const QByteArray &APdu,
                                           TSimSession &ASession)
{
    Advance();
    if (APdu.isEmpty()) {
        FMeter->CountLineError(slcLength);
        return {};
    }
    const bool broadcast = AUnit == 0;
    // Another meter on the same line, or this one busy restarting.
    if ((!broadcast && AUnit != FMeter->UnitId()) || FMeter->IsBooting())
        return {};
    const auto fc = static_cast<uint8_t>(APdu[0]);
    ++FCounts[fc];
    ++FTotal;
    emit RequestReceived(AUnit, fc);

    QByteArray key;
    key.append(static_cast<char>(AUnit));
    key.append(APdu);
    const TSimFaultAction fault = FFaults.Decide(fc, ATransport, key);
    if (fault.NoAnswer) {
        qCDebug(lcSim).noquote() << TransportName(ATransport) << "unit" << AUnit << "<-" << APdu.toHex(' ')
                                 << "(no answer: fault)";
        return {};
    }
    TSimAnswer answer;
    if (fault.Drop) {
        qCDebug(lcSim).noquote() << TransportName(ATransport) << "unit" << AUnit << "<-" << APdu.toHex(' ')
                                 << "(connection dropped: fault)";
        answer.Drop = true;
        answer.DelayMs = fault.DelayMs;
        return answer;
    }
    const QByteArray pdu = fault.ExceptionCode ? SimExceptionPdu(fc & 0x7F, fault.ExceptionCode)
                                               : SimDispatchPdu(*FMeter, APdu, ASession, broadcast);
    const int delay = FMeter->TakeProcessingDelay() + fault.DelayMs;
    qCDebug(lcSim).noquote() << TransportName(ATransport) << "unit" << AUnit << "<-" << APdu.toHex(' ') << "->"
                             << (broadcast ? QByteArray("(broadcast, no answer)") : pdu.toHex(' '));
    if (broadcast)
        return {};
    const bool exception = SimIsException(pdu);
    if (exception && static_cast<uint8_t>(pdu[1]) == kExIllegalFunction && !fault.ExceptionCode)
        FMeter->CountLineError(slcUnsupported);
    FMeter->CountAnswer(exception);
    answer.Send = true;
    answer.Unit = fault.WrongUnit ? static_cast<uint8_t>(AUnit % 247 + 1) : AUnit;
    answer.Pdu = pdu;
    answer.BadCRC = fault.BadCRC;
    answer.DelayMs = delay;
    answer.SplitDelayMs = fault.SplitDelayMs;
    return answer;
}

void TDUR207Simulator::HandleLineError(TSimTransport ATransport, TSimLineError AError)
{
    qCDebug(lcSim) << TransportName(ATransport) << "line error" << AError;
    switch (AError) {
    case sleCRC: FMeter->CountLineError(slcCRC); break;
    case sleLength: FMeter->CountLineError(slcLength); break;
    case sleFragment: FMeter->CountLineError(slcFragment); break;
    case sleParity: FMeter->CountLineError(slcParity); break;
    case sleCharOverrun: FMeter->CountLineError(slcCharOverrun); break;
    case sleBufferOverrun: FMeter->CountLineError(slcBufferOverrun); break;
    }
}
