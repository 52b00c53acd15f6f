/*
 * Holds one meter connection: it owns the client, the entry being connected to and the card
 * storage, and spreads every record answer to the registered sinks. BindClient ties each record
 * table entry's client event to FanOut, which stores valid answers in FValues and passes every
 * answer to each sink. A port open leads to a config_factory read, and its valid answer sets the
 * connected state, which starts a refresh pass. The timer then repeats passes in which the sinks
 * say which records they want, and it drops the connection when no valid answer arrives within the
 * timeout. In offline mode a card file's records are sent through the same client events, so sinks
 * see them as answers.
 */
#include "session/ZurSession.h"

#include "devices/ZurList.h"
#include "storage/DUR207Storage.h"

#include <QCoreApplication>

namespace {
// Protocol revisions this program reads from a card copy (below this one).
constexpr uint32_t kCardCompatibleProtoBelow = 1200604;
} // namespace

// The sink's defaults: a sink overrides what it shows.
void TZurSessionSink::RefreshValues(TPageZurRefreshDataSet &) {}
void TZurSessionSink::ClearValues() {}
void TZurSessionSink::on_zur_read_config_factory(uint8_t, TMBCBError, const QString &,
                                                 const TDUR207_config_factory &, bool)
{
}
// One empty body for each record handler without the compatibility flag; config_factory's handler
// is written out above because it takes the extra bool.
#define ROVAV_SINK_HANDLER_IMPL(NAME, RECORD) \
    void TZurSessionSink::NAME(uint8_t, TMBCBError, const QString &, const RECORD &) {}
ROVAV_SINK_HANDLER_IMPL(on_zur_read_config_user, TDUR207_config_user)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_rtc, TDUR207_RTC)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_measurement_values, TDUR207_measurement_values)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_status, TDUR207_status)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_energy, TDUR207_energy)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_statistics, TDUR207_statistics)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_statistics_dt, TDUR207_statistics_dt)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_statistics_MB, TDUR207_statistics_MB)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_storage_info, TDUR207_storage_info)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_fw_update_info, TDUR207_fw_update_info)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_dft_hr_i, TDUR207_DFT_HR_I)
ROVAV_SINK_HANDLER_IMPL(on_zur_read_dft_hr_u, TDUR207_DFT_HR_U)
#undef ROVAV_SINK_HANDLER_IMPL

TZurSession::TZurSession(TMBCompletion ACompletion, QObject *AParent)
    : QObject(AParent),
      FClient(std::make_unique<TDUR207Client>(ACompletion)),
      FActive(std::make_unique<TQALObj>()),
      FStorage(std::make_unique<TDUR207Storage>())
{
    FTickBase.start();
    // Named so that tests can hold the polling still while they count requests.
    FTimer.setObjectName(QStringLiteral("ZurTimer"));
    FTimer.setParent(this);
    FTimer.setInterval(int(kTimerInterval));
    connect(&FTimer, &QTimer::timeout, this, &TZurSession::TimerTick);
    // Bound here, before any port can be opened, so no answer arrives unbound.
    BindClient();
}

TZurSession::~TZurSession()
{
    // Stopped first so no tick sends reads while the members are torn down.
    FTimer.stop();
    // The client's worker announces the closed port while it stops. On the
    // owner thread the session's handlers are gone by then; on the worker
    // the worker ends first (its last answers still find the session whole).
    if (FClient->Completion() == mbcWorkerThread)
        FClient.reset();
    FClientBindings.clear();
    FSinkHolder.EndAll();
    FSinks.clear();
}

TBinding TZurSession::AddSink(TZurSessionSink &ASink)
{
    FSinks.push_back(&ASink);
    TZurSessionSink *sink = &ASink;
    // The ended binding nulls every entry equal to this sink, so a sink added twice loses both
    // entries. The entries are erased at once only when no fan-out is walking the list; otherwise
    // ForEachSink erases them after the outermost walk.
    return FSinkHolder.Make([this, sink] {
        for (auto &s : FSinks)
            if (s == sink)
                s = nullptr;
        if (FFanOutDepth == 0)
            std::erase(FSinks, nullptr);
    });
}

template <class F>
void TZurSession::ForEachSink(F &&AFunc)
{
    // A sink may go while the others are served: its entry turns null.
    ++FFanOutDepth;
    // Indexing with the size read on each step keeps working when a sink is added during the walk
    // and the vector reallocates; the new sink is served in the same walk.
    for (size_t i = 0; i < FSinks.size(); ++i)
        if (TZurSessionSink *sink = FSinks[i])
            AFunc(*sink);
    // The depth counts nested walks, such as a sink handler that leads to another fan-out; only
    // the outermost walk erases the nulled entries.
    if (--FFanOutDepth == 0)
        std::erase(FSinks, nullptr);
}

template <class TEntry, class... TArgs>
void TZurSession::FanOut(const TEntry &AEntry, uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                         const typename TEntry::TRecordType &Adata, TArgs... AExtra)
{
    using TRecord = typename TEntry::TRecordType;
    // ValidResponse may set the connected state and start a refresh pass before the record is
    // stored.
    if (ValidResponse(AID, AErrorCode, AErrorText)) {
        std::get<TRecord>(FValues) = Adata;
        // ProductName and VendorName are derived from config_factory and Description from
        // config_user, hence these signals.
        if constexpr (std::is_same_v<TRecord, TDUR207_config_factory>)
            emit StateChanged();
        else if constexpr (std::is_same_v<TRecord, TDUR207_config_user>)
            emit DescriptionChanged();
    }
    // Valid or not, every sink sees every answer.
    ForEachSink([&](TZurSessionSink &ASink) { (ASink.*AEntry.Sink)(AID, AErrorCode, AErrorText, Adata, AExtra...); });
}

void TZurSession::BindClient()
{
    TDUR207Client &c = *FClient;
    FClientBindings.push_back(
        c.Bind(c.onPortOpenClose, [this](bool AOpened, const QString &) { onPortOpenClose(AOpened); }));
    FClientBindings.push_back(
        c.Bind(c.onError, [this](TMBCBError ACode, const QString &AText) { emit LinkError(ACode, AText); }));
    ForEachZurRecord([this, &c](const auto &AEntry) {
        using TEntry = std::remove_cvref_t<decltype(AEntry)>;
        using TRecord = typename TEntry::TRecordType;
        // config_factory's event carries the compatibility flag, which FanOut passes on to the
        // sink call as an extra argument.
        if constexpr (TEntry::kHasCompatibleFlag)
            FClientBindings.push_back(c.Bind(c.*AEntry.Event, [this, AEntry](uint8_t AID, TMBCBError AErr,
                                                                                const QString &AText,
                                                                                const TRecord &Adata, bool ACompat) {
                FanOut(AEntry, AID, AErr, AText, Adata, ACompat);
            }));
        else
            FClientBindings.push_back(c.Bind(
                c.*AEntry.Event, [this, AEntry](uint8_t AID, TMBCBError AErr, const QString &AText,
                                                const TRecord &Adata) { FanOut(AEntry, AID, AErr, AText, Adata); }));
    });
}

uint8_t TZurSession::UnitID() const
{
    return FActive->UnitID;
}

QString TZurSession::ProductName() const
{
    return DUR207ProductName(Record<TDUR207_config_factory>());
}

QString TZurSession::VendorName() const
{
    return DUR207VendorName(Record<TDUR207_config_factory>());
}

QString TZurSession::Description() const
{
    const QString d = DUR207Description(Record<TDUR207_config_user>()).trimmed();
    // A blank description, blanks included, falls back to the entry's caption.
    return d.isEmpty() ? FActive->Caption : d;
}

// ---- Port and connected state ----

void TZurSession::Connect(const TQALObj &AEntry)
{
    if (FPending)
        return;
    // The entry may be a list row that the waits below let the user remove.
    const TQALObj entry = AEntry;
    Disconnect(true);
    if (FPending)
        return; // another connect started while we waited
    LeaveOffline();
    FActive->Assign(&entry);
    FConnectTimeout = kDefaultConnectTimeout;
    // Set before opening; onPortOpenClose clears it when the client announces the result.
    FPending = true;
    emit StateChanged();
    switch (entry.PortType) {
    case qptTCP:
        FClient->OpenPortTCP(entry.Host, entry.Port);
        break;
    case qptUDP:
        FClient->OpenPortUDP(entry.Host, entry.Port);
        break;
    default:
        FClient->OpenPortSerial(entry.COMPort, entry.COMPortBdr, entry.COMPortPty);
        break;
    }
}

void TZurSession::Disconnect(bool AWait)
{
    // Waits out an earlier open or close, so ClosePort is never issued over one still pending.
    if (AWait)
        WaitWhile([this] { return FPending.load(); });
    FPending = true;
    emit StateChanged();
    FClient->ClosePort();
    if (AWait) {
        // With AWait, returns only after the client has announced the close, which clears
        // FPending.
        WaitWhile([this] { return FPending.load(); });
        emit StateChanged();
    }
}

void TZurSession::WaitWhile(const std::function<bool()> &ACondition)
{
    // Every port request is announced exactly once, so these waits end; the
    // events processed meanwhile must tolerate re-entry.
    while (ACondition())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void TZurSession::onPortOpenClose(bool APortOpened)
{
    if (APortOpened) {
        // The first request after an open; its valid answer goes through ValidResponse and sets
        // the connected state.
        FClient->zur_read_config_factory(FActive->UnitID);
    } else {
        FActive->Clear();
        SetConnected(false);
    }
    FPending = false;
    emit StateChanged();
}

bool TZurSession::ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &)
{
    // Card records arrive with unit id 0, which is accepted here; the timestamp and the connected
    // state are left alone.
    if (FOfflineMode)
        return true;
    if (AErrorCode != cbeNoError || AID != FActive->UnitID)
        return false;
    FLastResponseTicks = Ticks();
    SetConnected(true);
    return true;
}

void TZurSession::SetConnected(bool AValue)
{
    if (AValue != FConnected) {
        // Becoming connected runs a pass at once; losing the connection clears every value.
        // StateChanged is emitted even without a change.
        FConnected = AValue;
        if (AValue)
            RefreshPass();
        else
            ClearAllValues();
    }
    emit StateChanged();
}

void TZurSession::ClearAllValues()
{
    // Emitted before the reset, so a listener still reads the old records during the signal.
    emit ValuesCleared();
    FValues = TZurRecordValues{};
    ForEachSink([](TZurSessionSink &ASink) { ASink.ClearValues(); });
}

// ---- Polling ----

void TZurSession::StartPolling()
{
    // With completion on the worker thread the timer is never started here.
    if (FClient->Completion() == mbcOwnerThread)
        FTimer.start();
}

void TZurSession::StopPolling()
{
    FTimer.stop();
}

void TZurSession::TimerTick()
{
    RefreshPass();
    // For example, a last valid answer at tick 1000 and a timeout of 3000 drop the connection on
    // the first tick after 4000.
    if (FConnected && Ticks() - FLastResponseTicks > FConnectTimeout)
        SetConnected(false);
}

TPageZurRefreshDataSet TZurSession::RefreshPass()
{
    TPageZurRefreshDataSet wanted;
    // Skipped while earlier requests are queued, so passes do not pile up reads; the set returned
    // is then empty.
    if (!PortOpened() || !FClient->RequestQueueIsEmpty() || FRefreshDisabled)
        return wanted;
    // Sinks are asked only while connected; otherwise the empty set goes to RefreshPassReads.
    if (FConnected)
        ForEachSink([&wanted](TZurSessionSink &ASink) { ASink.RefreshValues(wanted); });
    for (TPageZurRefreshData read : RefreshPassReads(wanted))
        SendRead(read);
    return wanted;
}

void TZurSession::SendRead(TPageZurRefreshData ARead)
{
    const uint8_t id = FActive->UnitID;
    TDUR207Client &c = *FClient;
    ForEachZurRecord([&](const auto &AEntry) {
        // A read that no table entry refreshes sends nothing.
        if (AEntry.Refresh == ARead)
            (c.*AEntry.Read)(id);
    });
}

// ---- PIN ----

bool TZurSession::WritePin(uint32_t APin)
{
    // Reset so an earlier result is never returned; the callback clears FPinWaiting, ending the
    // wait below.
    FPinAccepted = false;
    FPinRefused = false;
    FPinWaiting = true;
    FClient->zur_write_pin(FActive->UnitID, APin,
                           [this](uint8_t AID, TMBCBError AErr, const QString &AText, uint16_t, uint16_t) {
                               if (ValidResponse(AID, AErr, AText))
                                   FPinAccepted = true;
                               else
                                   FPinRefused = AErr == cbe_ILLEGAL_DATA_VALUE;
                               FPinWaiting = false;
                           });
    WaitWhile([this] { return FPinWaiting.load(); });
    return FPinAccepted;
}

bool TZurSession::CheckPIN(const std::function<bool(uint32_t &)> &AAskPIN)
{
    WritePin(FPin);
    // The operator is asked only after a refusal for a wrong PIN; other failures return false at
    // once.
    if (FPinAccepted || !FPinRefused)
        return FPinAccepted;
    uint32_t pin = 0;
    if (!AAskPIN || !AAskPIN(pin))
        return false;
    // Kept even if the meter refuses it too.
    FPin = pin;
    return WritePin(FPin);
}

// ---- Offline ----

void TZurSession::EnterOffline()
{
    FOfflineMode = true;
    FStorage->CloseStorage();
    // Offline is set before closing, so the answers processed during the wait are accepted by
    // ValidResponse.
    Disconnect(true);
    ClearAllValues();
}

void TZurSession::LeaveOffline()
{
    const bool changed = FOfflineMode;
    FOfflineMode = false;
    FStorage->CloseStorage();
    // Values are cleared only when the session really leaves offline mode.
    if (changed)
        ClearAllValues();
}

void TZurSession::OpenCardFile(const QString &AFile)
{
    try {
        FStorage->SetDataFile(AFile);
        FStorage->OpenStorage(0);
    } catch (...) {
        // A failed open leaves offline mode with the storage closed and the values cleared, then
        // passes the error on.
        FOfflineMode = false;
        FStorage->CloseStorage();
        ClearAllValues();
        throw;
    }
    const TDUR207Storage &s = *FStorage;
    // A copy counts as compatible when its protocol revision is below 1200604.
    const bool compatible = s.zur_config_factory().revision_proto < kCardCompatibleProtoBelow;
    // The same road as the meter's answers: unit id 0, no error.
    const TDUR207Client &c = *FClient;
    const QString none;
    // Going through the client's events reaches the bindings made in BindClient, so FanOut stores
    // each record and every sink receives it; only these six records are sent.
    c.on_zur_read_config_factory(0, cbeNoError, none, s.zur_config_factory(), compatible);
    c.on_zur_read_config_user(0, cbeNoError, none, s.zur_config_user());
    c.on_zur_read_energy(0, cbeNoError, none, s.zur_energy());
    c.on_zur_read_statistics(0, cbeNoError, none, s.zur_statistics());
    c.on_zur_read_statistics_dt(0, cbeNoError, none, s.zur_statistics_dt());
    c.on_zur_read_storage_info(0, cbeNoError, none, s.zur_storage_info());
}
