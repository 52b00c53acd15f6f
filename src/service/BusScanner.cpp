/*
 * Runs a scan as a chain of asynchronous callbacks. Start checks and resets the state, and
 * OpenSetting opens the port for the current setting. AskNext sends one identity read per unit id,
 * and OnAnswer records a hit and calls AskNext again. NextSetting moves on to the next serial
 * setting or ends through Finish. A generation counter is captured by every completion lambda and
 * raised by Start and the destructor, so answers of an earlier scan or of a destroyed scanner are
 * ignored. Timeouts and the time-left estimate come from the wire time of characters at the
 * setting's baud rate and parity.
 */
#include "service/BusScanner.h"

#include "devices/ZurList.h"
#include "meter/DUR207Records.h"
#include "modbus/ModbusClient.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>

// Only warnings are shown by default; the debug lines per setting and per unit appear only when
// the category is enabled.
Q_LOGGING_CATEGORY(lcBusScan, "rovav.scan", QtWarningMsg)

namespace {

// finished() carries it untranslated: rovav-cli puts it into its JSON
// summary, which reads the same in every language. ShownError translates it.
const char *const kOpenFailed = QT_TRANSLATE_NOOP("TBusScanner", "Port se nepodařilo otevřít.");

// 115200 ranks 0, 19200 ranks 1 and 9600 ranks 2. Any other rate ranks 3 plus how far its enum
// value lies below br115200.
int BaudRank(TComPortBaudRate ABaud)
{
    switch (ABaud) {
    case br115200: return 0;
    case br19200: return 1;
    case br9600: return 2;
    default: return 3 + (br115200 - int(ABaud)); // then fast to slow
    }
}

// Every parity other than none and even ranks 2.
int ParityRank(TComPortParity AParity)
{
    switch (AParity) {
    case ptNONE: return 0;
    case ptEVEN: return 1;
    default: return 2;
    }
}

} // namespace

TBusScanner::TBusScanner(QObject *AParent) : QObject(AParent) {}

TBusScanner::~TBusScanner()
{
    // Completions that still run while the client stops must not reach a
    // half-destroyed scanner.
    ++FGeneration;
    // Because the generation was raised first, a completion that runs while the client is
    // destroyed fails its generation check and returns.
    FClient.reset();
}

int TBusScanner::CharBits(TComPortParity AParity)
{
    // 10 bits without parity (start, 8 data, stop), 11 with the parity bit.
    return AParity == ptNONE ? 10 : 11;
}

double TBusScanner::WireMs(const TBusScanSetting &ASetting, int AChars)
{
    const uint32_t bps = BaudRateBitsPerSecond(ASetting.Baud);
    // A rate with 0 bits per second gives 0 ms rather than dividing by zero.
    if (bps == 0)
        return 0;
    return double(AChars) * CharBits(ASetting.Parity) * 1000.0 / bps;
}

uint32_t TBusScanner::AddressTimeoutMs(const TBusScanSetting &ASetting, int AMarginMs)
{
    // Example at 115200 Bd with no parity: 69 characters of 10 bits take about 5.99 ms, and 3.5
    // characters add about 0.30 ms. The sum rounds up to 7 ms, and the default serial margin of 50
    // makes 57 ms. A negative margin counts as 0.
    const double physical = WireMs(ASetting, kRequestChars + kAnswerChars) + 3.5 * CharBits(ASetting.Parity) *
                                                                                  1000.0 /
                                                                                  std::max<uint32_t>(1, BaudRateBitsPerSecond(ASetting.Baud));
    return uint32_t(std::ceil(physical)) + uint32_t(std::max(0, AMarginMs));
}

int TBusScanner::DefaultMarginMs(TModbusPortType AType)
{
    return AType == mbpSerial ? kDefaultSerialMarginMs : kDefaultNetMarginMs;
}

std::vector<TBusScanSetting> TBusScanner::OrderSettings(std::vector<TBusScanSetting> ASettings)
{
    // The key is baud rank × 3 + parity rank, so the parities of one rate stay together in the
    // order none, even, other. stable_sort keeps the input order among equal keys.
    std::stable_sort(ASettings.begin(), ASettings.end(), [](const TBusScanSetting &A, const TBusScanSetting &B) {
        const int ra = BaudRank(A.Baud) * 3 + ParityRank(A.Parity);
        const int rb = BaudRank(B.Baud) * 3 + ParityRank(B.Parity);
        return ra < rb;
    });
    // std::unique keeps the first of each run of equal neighbours in the sorted list.
    ASettings.erase(std::unique(ASettings.begin(), ASettings.end()), ASettings.end());
    return ASettings;
}

void TBusScanner::Start(const TBusScanOptions &AOptions)
{
    if (FRunning)
        throw EBusScanError(tr("Hledání již probíhá."));
    // FirstUnit equal to LastUnit scans a single address.
    if (AOptions.FirstUnit < 1 || AOptions.LastUnit > 247 || AOptions.FirstUnit > AOptions.LastUnit)
        throw EBusScanError(tr("Rozsah adres musí ležet v 1..247 a začínat nejvýše na svém konci."));
    TBusScanOptions o = AOptions;
    if (o.PortType == mbpSerial) {
        if (o.Device.isEmpty())
            throw EBusScanError(tr("Není zadán sériový port."));
        o.Settings = OrderSettings(o.Settings);
        if (o.Settings.empty())
            throw EBusScanError(tr("Není zadána žádná rychlost a parita."));
    } else {
        if (o.Host.isEmpty() || o.Port == 0)
            throw EBusScanError(tr("Není zadán server a port."));
        // Network scans ignore the settings; their FSettingCount is 1.
        o.Settings.clear();
    }
    // Any negative margin, not only -1, selects the default of the port type.
    if (o.MarginMs < 0)
        o.MarginMs = DefaultMarginMs(o.PortType);

    // Completions still pending from a previous scan become stale before the new state is set.
    ++FGeneration;
    // One client for every scan: a scan may be started again from the
    // finished signal, which runs inside the client's completion.
    if (!FClient) {
        FClient = std::make_unique<TModBusClient>();
        // A silent unit id behind a gateway costs only the scan's own timeout.
        FClient->SetNetworkExtraTimeout(0);
    }
    FOptions = o;
    FHits.clear();
    FSetting = 0;
    FSettingCount = o.PortType == mbpSerial ? int(o.Settings.size()) : 1;
    FDone = 0;
    FSent = 0;
    FSendNs = 0;
    FLineFreeNs = 0;
    FFoundOnSetting = false;
    FRetried = false;
    FStopping = false;
    FRunning = true;
    FElapsed.start();
    // The first request goes out from the open callback, not from here.
    OpenSetting();
}

void TBusScanner::Stop()
{
    // Stop is a no-op when idle or already stopping. The scan actually ends when the broken
    // request's completion reaches OnAnswer.
    if (!FRunning || FStopping)
        return;
    FStopping = true;
    if (FClient)
        FClient->BreakRequests();
}

uint32_t TBusScanner::TimeoutOf(int ASettingIndex) const
{
    // On TCP/UDP the whole per-address timeout is the margin, at least 1 ms.
    if (FOptions.PortType != mbpSerial)
        return uint32_t(std::max(1, FOptions.MarginMs));
    return AddressTimeoutMs(FOptions.Settings[size_t(ASettingIndex)], FOptions.MarginMs);
}

void TBusScanner::OpenSetting()
{
    FUnit = FOptions.FirstUnit;
    FFoundOnSetting = false;
    const uint64_t generation = FGeneration;
    auto opened = [this, generation](bool AOpened, const QString &AError) {
        if (generation != FGeneration || !FRunning)
            return;
        // A failed open ends the scan; it counts as stopped only when Stop was asked meanwhile.
        if (!AOpened) {
            Finish(FStopping, AError.isEmpty() ? QString::fromUtf8(kOpenFailed) : AError);
            return;
        }
        AskNext();
    };
    switch (FOptions.PortType) {
    case mbpSerial: {
        const TBusScanSetting &s = FOptions.Settings[size_t(FSetting)];
        qCDebug(lcBusScan) << "setting" << BaudRateText(s.Baud) << ParityText(s.Parity);
        FClient->OpenPortSerial(FOptions.Device, s.Baud, s.Parity, opened);
        break;
    }
    case mbpTCP:
        FClient->OpenPortTCP(FOptions.Host, FOptions.Port, opened);
        break;
    case mbpUDP:
        FClient->OpenPortUDP(FOptions.Host, FOptions.Port, opened);
        break;
    }
}

void TBusScanner::AskNext()
{
    if (FStopping) {
        Finish(true, {});
        return;
    }
    if (FUnit > FOptions.LastUnit) {
        NextSetting();
        return;
    }
    emit progress(MakeProgress());
    const uint64_t generation = FGeneration;
    const auto unit = uint8_t(FUnit);
    ++FSent;
    // The master keeps the line silent after the last answer before it
    // sends; the round trip counts from the send.
    FSendNs = std::max(FElapsed.nsecsElapsed(), FLineFreeNs);
    // Reads the factory identity block (kRegCount registers at its address) with the current
    // setting's per-address timeout.
    FClient->ReadHoldingRegisters(
        unit, TDUR207_config_factory::kAddr, TDUR207_config_factory::kRegCount,
        [this, generation, unit](uint8_t, TMBCBError ACode, const QString &, uint16_t, uint16_t,
                                 const std::vector<uint16_t> &AValues) {
            if (generation == FGeneration && FRunning)
                OnAnswer(unit, ACode, AValues);
        },
        TimeoutOf(FSetting));
}

void TBusScanner::OnAnswer(uint8_t AUnit, TMBCBError ACode, const std::vector<uint16_t> &AValues)
{
    const qint64 now = FElapsed.nsecsElapsed();
    const double rtt = double(std::max<qint64>(0, now - FSendNs)) / 1e6;
    // Any serial answer except a timeout starts a new silence of kLineSilenceMs.
    if (ACode != cbeTimeout && FOptions.PortType == mbpSerial)
        FLineFreeNs = now + qint64(kLineSilenceMs) * 1000000;
    // A broken request, or any failure once Stop was asked, ends the scan as stopped. A good
    // answer during Stop is still recorded, and the following AskNext finishes.
    if (ACode == cbeBreaked || (FStopping && ACode != cbeNoError)) {
        Finish(true, {});
        return;
    }
    // A garbled answer means something is there (a collision, a noisy
    // line): ask that address once more before moving on.
    if (ACode != cbeNoError && ACode != cbeTimeout && MBErrorRetryable(ACode) && !FRetried) {
        FRetried = true;
        qCDebug(lcBusScan) << "unit" << AUnit << "asked again after" << MBErrorText(ACode);
        AskNext();
        return;
    }
    FRetried = false;
    ++FDone;
    ++FUnit;
    // An answer shorter than the identity block is not taken as a meter.
    if (ACode == cbeNoError && AValues.size() >= TDUR207_config_factory::kRegCount) {
        const auto rec = DUR207RecordFromRegisters<TDUR207_config_factory>(AValues);
        TBusScanHit hit;
        hit.UnitID = AUnit;
        if (FOptions.PortType == mbpSerial)
            hit.Setting = FOptions.Settings[size_t(FSetting)];
        hit.Vendor = DUR207VendorName(rec);
        hit.Product = DUR207ProductName(rec);
        hit.SerialNumber = rec.serial_number;
        hit.FirmwareRevision = rec.revision_fw;
        hit.ProtocolRevision = rec.revision_proto;
        hit.RoundTripMs = rtt;
        FFoundOnSetting = true;
        // One meter heard at two settings (a line that does not tell rates
        // apart) is still one meter.
        const bool known = std::any_of(FHits.begin(), FHits.end(), [&](const TBusScanHit &H) {
            return H.SerialNumber == hit.SerialNumber && H.UnitID == hit.UnitID;
        });
        if (!known) {
            FHits.push_back(hit);
            emit found(hit);
        }
    } else if (ACode != cbeTimeout) {
        // Something answered that is no DUR207, or a garbled answer (a
        // collision, a meter at another setting): not a meter of ours.
        qCDebug(lcBusScan) << "unit" << AUnit << "answered with" << MBErrorText(ACode);
    }
    AskNext();
}

void TBusScanner::NextSetting()
{
    // With StopAtFirst, the scan ends only after the whole range of the setting on which a meter
    // answered.
    if (FOptions.StopAtFirst && FFoundOnSetting) {
        Finish(false, {});
        return;
    }
    if (++FSetting >= FSettingCount) {
        Finish(false, {});
        return;
    }
    OpenSetting();
}

QString TBusScanner::ShownError(const QString &AError)
{
    // Compares against the untranslated source text, which is the form finished carries.
    return AError == QString::fromUtf8(kOpenFailed) ? tr(kOpenFailed) : AError;
}

void TBusScanner::Finish(bool AStopped, const QString &AError)
{
    // The flags are cleared before the port closes and the signals go out, so a slot on finished
    // may call Start again.
    FRunning = false;
    FStopping = false;
    if (FClient)
        FClient->ClosePort();
    TBusScanProgress p = MakeProgress();
    p.TimeLeftMs = 0;
    emit progress(p);
    emit finished(AStopped, AError);
}

TBusScanProgress TBusScanner::MakeProgress() const
{
    TBusScanProgress p;
    // Example: units 1..247 over 3 settings give a Total of 741.
    const int range = FOptions.LastUnit - FOptions.FirstUnit + 1;
    p.SettingIndex = FSetting;
    p.SettingCount = FSettingCount;
    // FUnit passes LastUnit once the range is done, so it is clamped for the progress display.
    p.UnitID = uint8_t(std::min(FUnit, int(FOptions.LastUnit)));
    p.Done = FDone;
    p.Total = range * FSettingCount;
    p.Found = int(FHits.size());
    // Every address left costs at most its timeout plus the request on the
    // wire and the line silence before it, whichever is longer.
    double left = 0;
    for (int s = FSetting; s < FSettingCount; ++s) {
        // On the current setting, the addresses left are LastUnit − FUnit + 1, the one in flight
        // included, and 0 once FUnit has passed LastUnit. Later settings count the full range.
        const int addresses = s == FSetting ? FOptions.LastUnit - std::min(FUnit, FOptions.LastUnit + 1) + 1 : range;
        double per = TimeoutOf(s);
        if (FOptions.PortType == mbpSerial)
            per = std::max(per, double(kLineSilenceMs)) + WireMs(FOptions.Settings[size_t(s)], kRequestChars);
        left += addresses * per;
    }
    p.TimeLeftMs = qint64(std::ceil(left));
    return p;
}

QString BusScanCaption(const TBusScanHit &AHit)
{
    // A blank or whitespace-only product name falls back to DUR207.
    const QString product = AHit.Product.trimmed().isEmpty() ? QStringLiteral("DUR207") : AHit.Product.trimmed();
    return QStringLiteral("%1 %2").arg(product).arg(AHit.SerialNumber);
}

bool BusScanListHasSerial(const TQALList &AList, uint32_t ASerialNumber)
{
    // \W on both sides makes the serial a whole word: 1234 matches "ZUR 1234" but not "ZUR 12345".
    const QRegularExpression word(QStringLiteral("(^|\\W)%1(\\W|$)").arg(ASerialNumber));
    for (int i = 0; i < AList.Count(); ++i)
        if (word.match(AList.Items(i).Caption).hasMatch())
            return true;
    return false;
}

int BusScanAddToList(TQALList &AList, const TBusScanOptions &AOptions, const std::vector<TBusScanHit> &AHits)
{
    int added = 0;
    for (const TBusScanHit &hit : AHits) {
        // An entry inserted earlier in this loop already carries its serial in the caption, so a
        // repeated hit is skipped as well.
        if (BusScanListHasSerial(AList, hit.SerialNumber))
            continue;
        TQALObj *entry = AList.Insert();
        entry->Caption = BusScanCaption(hit);
        entry->UnitID = hit.UnitID;
        switch (AOptions.PortType) {
        case mbpSerial:
            entry->PortType = qptSerial;
            entry->COMPort = AOptions.Device;
            entry->COMPortBdr = hit.Setting.Baud;
            entry->COMPortPty = hit.Setting.Parity;
            break;
        case mbpTCP:
        case mbpUDP:
            // Network entries take the host and port; the hit's serial setting is not used.
            entry->PortType = AOptions.PortType == mbpTCP ? qptTCP : qptUDP;
            entry->Host = AOptions.Host;
            entry->Port = AOptions.Port;
            break;
        }
        ++added;
    }
    return added;
}
