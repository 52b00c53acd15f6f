// TMainForm: the connection with one meter - opening and closing the port,
// the connected state, the polling timer and refresh pass, the fan-out of
// answers to the pages, the error line, the PIN check and offline mode.

#include "app/FormMain.h"

#include "app/FormPageZur.h"
#include "app/ShellSettings.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "storage/DUR207Storage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTabWidget>

namespace {
// Protocol revisions this program reads from a card copy (below this one).
constexpr uint32_t kCardCompatibleProtoBelow = 1200604;
}

uint32_t TMainForm::Ticks() const
{
    return static_cast<uint32_t>(FTickBase.elapsed());
}

void TMainForm::AttachClientHandlers()
{
    TDUR207Client &c = *FClient;
    c.SetOnPortOpenClose([this](bool AOpened, const QString &AText) { onPortOpenClose(AOpened, AText); });
    c.SetOnError([this](TMBCBError ACode, const QString &AText) { onError(ACode, AText); });
    c.SetOnInvalidData({});
    c.on_zur_read_config_factory = [this](uint8_t AID, TMBCBError AErr, const QString &AText,
                                          const TDUR207_config_factory &Adata, bool ACompatible) {
        FanOut(Fzur_config_factory, AID, AErr, AText, Adata, [&](TPageZurForm *APage) {
            APage->on_zur_read_config_factory(AID, AErr, AText, Adata, ACompatible);
        });
    };
#define ROVAV_ATTACH(EVENT, CACHE, RECORD)                                                                     \
    c.EVENT = [this](uint8_t AID, TMBCBError AErr, const QString &AText, const RECORD &Adata) {                \
        FanOut(CACHE, AID, AErr, AText, Adata, [&](TPageZurForm *APage) { APage->EVENT(AID, AErr, AText, Adata); }); \
    }
    ROVAV_ATTACH(on_zur_read_config_user, Fzur_config_user, TDUR207_config_user);
    ROVAV_ATTACH(on_zur_read_rtc, Fzur_RTC, TDUR207_RTC);
    ROVAV_ATTACH(on_zur_read_measurement_values, Fzur_measurement_values, TDUR207_measurement_values);
    ROVAV_ATTACH(on_zur_read_status, Fzur_status, TDUR207_status);
    ROVAV_ATTACH(on_zur_read_energy, Fzur_energy, TDUR207_energy);
    ROVAV_ATTACH(on_zur_read_statistics, Fzur_statistics, TDUR207_statistics);
    ROVAV_ATTACH(on_zur_read_statistics_dt, Fzur_statistics_dt, TDUR207_statistics_dt);
    ROVAV_ATTACH(on_zur_read_statistics_MB, Fzur_statistics_MB, TDUR207_statistics_MB);
    ROVAV_ATTACH(on_zur_read_storage_info, Fzur_storage_info, TDUR207_storage_info);
    ROVAV_ATTACH(on_zur_read_fw_update_info, Fzur_fw_update_info, TDUR207_fw_update_info);
    ROVAV_ATTACH(on_zur_read_dft_hr_i, Fzur_dft_hr_i, TDUR207_DFT_HR_I);
    ROVAV_ATTACH(on_zur_read_dft_hr_u, Fzur_dft_hr_u, TDUR207_DFT_HR_U);
#undef ROVAV_ATTACH
}

template <class TRecord, class TCall>
void TMainForm::FanOut(TRecord &ACache, uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                       const TRecord &Adata, TCall ACall)
{
    if (ValidResponse(AID, AErrorCode, AErrorText)) {
        ACache = Adata;
        if constexpr (std::is_same_v<TRecord, TDUR207_config_factory>) {
            RefreshPortStatus();
        } else if constexpr (std::is_same_v<TRecord, TDUR207_config_user>) {
            setWindowTitle(WindowCaption(PortState(), ZurDescription()));
        }
    }
    // Valid or not, every page sees every answer, in tab order.
    for (TPageZurForm *page : Pages())
        ACall(page);
}

const TQALObj &TMainForm::ZurActive() const
{
    return *FActive;
}

uint8_t TMainForm::ZurUnitID() const
{
    return FActive->UnitID;
}

TDUR207Client &TMainForm::ZurClient()
{
    return *FClient;
}

bool TMainForm::PortOpened() const
{
    return FClient && FClient->PortOpened();
}

TDUR207Storage &TMainForm::ZurStorage()
{
    return *FStorage;
}

QString TMainForm::ZurProductName() const
{
    return DUR207ProductName(Fzur_config_factory);
}

QString TMainForm::ZurVendorName() const
{
    return DUR207VendorName(Fzur_config_factory);
}

QString TMainForm::ZurDescription() const
{
    const QString d = DUR207Description(Fzur_config_user).trimmed();
    return d.isEmpty() ? FActive->Caption : d;
}

// ---- Port and connected state ----

void TMainForm::Connect(const TQALObj *AZurObj)
{
    if (!AZurObj || FPending)
        return;
    // The entry may be a list row that the waits below let the user remove.
    const TQALObj entry = *AZurObj;
    Disconnect(true);
    if (FPending)
        return; // another connect started while we waited
    OnlineOfflineSwitch(false);
    FActive->Assign(&entry);
    FConnectTimeout = kDefaultConnectTimeout;
    FPending = true;
    RefreshPortStatus();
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

void TMainForm::Disconnect(bool AWait)
{
    if (AWait)
        WaitWhile([this] { return FPending; });
    FPending = true;
    RefreshPortStatus();
    FClient->ClosePort();
    if (AWait) {
        WaitWhile([this] { return FPending; });
        RefreshPortStatus();
    }
}

void TMainForm::WaitWhile(const std::function<bool()> &ACondition)
{
    // Every port request is announced exactly once, so these waits end; the
    // events processed meanwhile must tolerate re-entry.
    while (ACondition())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void TMainForm::onPortOpenClose(bool APortOpened, const QString &)
{
    if (APortOpened) {
        FClient->zur_read_config_factory(FActive->UnitID);
    } else {
        FActive->Clear();
        SetZurConnected(false);
    }
    FPending = false;
    RefreshPortStatus();
}

void TMainForm::onError(TMBCBError, const QString &AErrorText)
{
    UpdateStatusBarText(FErrors.Next(AErrorText));
    UpdateMenuStates();
}

void TMainForm::UpdateStatusBarText(const QString &AText)
{
    FPanel1->setText(StatusBarText(AText));
}

bool TMainForm::ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &)
{
    if (FOfflineMode)
        return true;
    if (AErrorCode != cbeNoError || AID != FActive->UnitID)
        return false;
    FLastResponseTicks = Ticks();
    SetZurConnected(true);
    return true;
}

void TMainForm::SetZurConnected(bool AValue)
{
    if (AValue != FZurConnected) {
        FZurConnected = AValue;
        if (AValue)
            RefreshPass();
        else
            ClearAllValues();
    }
    RefreshPortStatus();
}

void TMainForm::ClearAllValues()
{
    FPanel1->clear();
    Fzur_config_factory = {};
    Fzur_config_user = {};
    Fzur_RTC = {};
    Fzur_measurement_values = {};
    Fzur_status = {};
    Fzur_energy = {};
    Fzur_statistics = {};
    Fzur_statistics_dt = {};
    Fzur_statistics_MB = {};
    Fzur_storage_info = {};
    Fzur_fw_update_info = {};
    Fzur_dft_hr_i = {};
    Fzur_dft_hr_u = {};
    for (TPageZurForm *page : Pages())
        page->ClearValues();
}

TShellPortState TMainForm::PortState() const
{
    TShellPortState s;
    s.OfflineMode = FOfflineMode;
    s.PortOpened = PortOpened();
    s.Pending = FPending;
    s.Connected = FZurConnected;
    s.PortDesc = FActive->GetPortDesc();
    s.DataFolder = QDir::toNativeSeparators(FStorage->DataDir());
    return s;
}

void TMainForm::RefreshPortStatus()
{
    const TShellPortState s = PortState();
    const QString text = PortStatusText(s);
    FPanel0->setText(text);
    FPanel0->setFixedWidth(QFontMetrics(FPanel0->font()).horizontalAdvance(text) + 50);
    setWindowTitle(WindowCaption(s, ZurDescription()));
    UpdateMenuStates();
}

// ---- Polling ----

void TMainForm::ZurTimerTick()
{
    RefreshPass();
    if (FZurConnected && Ticks() - FLastResponseTicks > FConnectTimeout)
        SetZurConnected(false);
}

void TMainForm::RefreshPass()
{
    if (!PortOpened() || !FClient->RequestQueueIsEmpty() || FRefreshDisabled)
        return;
    TPageZurRefreshDataSet wanted;
    if (FZurConnected)
        for (TPageZurForm *page : Pages())
            page->RefreshValues(wanted);
    for (TPageZurRefreshData read : RefreshPassReads(wanted))
        SendRead(read);
}

void TMainForm::SendRead(TPageZurRefreshData ARead)
{
    const uint8_t id = FActive->UnitID;
    TDUR207Client &c = *FClient;
    switch (ARead) {
    case refresh_config_factory: c.zur_read_config_factory(id); break;
    case refresh_config_user: c.zur_read_config_user(id); break;
    case refresh_rtc: c.zur_read_rtc(id); break;
    case refresh_measurement_values: c.zur_read_measurement_values(id); break;
    case refresh_status: c.zur_read_status(id); break;
    case refresh_energy: c.zur_read_energy(id); break;
    case refresh_statistics: c.zur_read_statistics(id); break;
    case refresh_statistics_dt: c.zur_read_statistics_dt(id); break;
    case refresh_statistics_MB: c.zur_read_statistics_MB(id); break;
    case refresh_storage_info: c.zur_read_storage_info(id); break;
    case refresh_fw_update_info: c.zur_read_fw_update_info(id); break;
    case refresh_dft_hr_i: c.zur_read_dft_hr_i(id); break;
    case refresh_dft_hr_u: c.zur_read_dft_hr_u(id); break;
    case refresh_disable: break;
    }
}

// ---- PIN ----

bool TMainForm::WritePin(uint32_t APin)
{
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
    WaitWhile([this] { return FPinWaiting; });
    return FPinAccepted;
}

bool TMainForm::CheckPIN()
{
    WritePin(FPin);
    if (FPinAccepted || !FPinRefused)
        return FPinAccepted;
    uint32_t pin = 0;
    if (!FDialogs->AskPIN(this, pin))
        return false;
    FPin = pin;
    WritePin(FPin);
    if (FPinRefused)
        FDialogs->ShowErrorMessage(this, QStringLiteral("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!"));
    return FPinAccepted;
}

// ---- Online and offline ----

QString TMainForm::ProposeDataFolder()
{
    if (FOfflineFolder.isEmpty() && FMediaRoots)
        FOfflineFolder = FindDUR207Folder(FMediaRoots());
    return FOfflineFolder;
}

void TMainForm::OnlineOfflineSwitch(bool AOffline)
{
    const bool changed = AOffline != FOfflineMode;
    FOfflineMode = AOffline;
    FStorage->CloseStorage();
    if (AOffline) {
        Disconnect(true);
        ClearAllValues();
        const QString file = FDialogs->OpenFileName(
            this, {QStringLiteral("Otevřít datový soubor elektroměru"),
                   QStringLiteral("Datové soubory DUR207 (*.qld)"), QStringLiteral("dat"), ProposeDataFolder(),
                   QString(), false});
        if (!file.isEmpty()) {
            try {
                FStorage->SetDataFile(file);
                FStorage->OpenStorage(0);
                FeedFromStorage();
                SetLeftPanelVisible(false);
            } catch (const std::exception &e) {
                FDialogs->ShowErrorMessage(this, QString::fromUtf8(e.what()));
                FOfflineMode = false;
                FStorage->CloseStorage();
                ClearAllValues();
            }
        }
    } else if (changed) {
        ClearAllValues();
    }
    FActOnline->setChecked(!FOfflineMode);
    FActOffline->setChecked(FOfflineMode);
    RefreshPortStatus();
}

void TMainForm::FeedFromStorage()
{
    const TDUR207Storage &s = *FStorage;
    const QString none;
    const bool compatible = s.zur_config_factory().revision_proto < kCardCompatibleProtoBelow;
    auto *c = FClient.get();
    // The same road as the meter's answers: unit id 0, no error.
    c->on_zur_read_config_factory(0, cbeNoError, none, s.zur_config_factory(), compatible);
    c->on_zur_read_config_user(0, cbeNoError, none, s.zur_config_user());
    c->on_zur_read_energy(0, cbeNoError, none, s.zur_energy());
    c->on_zur_read_statistics(0, cbeNoError, none, s.zur_statistics());
    c->on_zur_read_statistics_dt(0, cbeNoError, none, s.zur_statistics_dt());
    c->on_zur_read_storage_info(0, cbeNoError, none, s.zur_storage_info());
}
