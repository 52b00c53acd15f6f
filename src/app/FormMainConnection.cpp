// TMainForm: the window's side of the meter session - its state in the
// status bar, caption and menus, the error line, the PIN dialog and the
// choice of a card file for offline mode. The session itself (TZurSession)
// keeps the connection, the records and the polling.

#include "app/FormMain.h"

#include "app/FormArchiveMode.h"
#include "report/ReportJob.h"
#include "storage/FormPageStorage.h"
#include "app/ShellSettings.h"
#include "archive/ArchiveMeterSource.h"
#include "devices/ZurList.h"
#include "storage/DUR207Storage.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>

// Each call adds another set of connections, so calling it a second time would make every session
// signal run its handler twice.
void TMainForm::ConnectSession()
{
    TZurSession &s = *FSession;
    // One state change refreshes the status panel, the caption and the menus together through
    // RefreshPortStatus.
    connect(&s, &TZurSession::StateChanged, this, &TMainForm::RefreshPortStatus);
    connect(&s, &TZurSession::DescriptionChanged, this,
            [this] { setWindowTitle(WindowCaption(PortState(), ZurDescription())); });
    // The error code is ignored. The status line shows whatever FErrors.Next makes of the text,
    // not the raw text, and the menus are refreshed because a failed link can change what is
    // enabled.
    connect(&s, &TZurSession::LinkError, this, [this](TMBCBError, const QString &AText) {
        UpdateStatusBarText(FErrors.Next(AText));
        UpdateMenuStates();
    });
    // Only the second panel is emptied; the first panel keeps showing the port state.
    connect(&s, &TZurSession::ValuesCleared, this, [this] { FPanel1->clear(); });
}

void TMainForm::Connect(const TQALObj *AZurObj)
{
    // A null entry is ignored and archive mode is left as it is. Otherwise archive mode is dropped
    // before the session starts its connection.
    if (AZurObj) {
        FArchiveMode->Drop();
        FSession->Connect(*AZurObj);
    }
}

void TMainForm::Disconnect(bool AWait)
{
    FSession->Disconnect(AWait);
}

void TMainForm::ZurTimerTick()
{
    FSession->TimerTick();
}

void TMainForm::RefreshPass()
{
    FSession->RefreshPass();
}

// Page messages and link errors share this one panel, so each new text replaces the last after
// passing through StatusBarText.
void TMainForm::UpdateStatusBarText(const QString &AText)
{
    FPanel1->setText(StatusBarText(AText));
}

// This builds the snapshot that both PortStatusText and WindowCaption read, so the panel and the
// caption always describe the same state.
TShellPortState TMainForm::PortState() const
{
    TShellPortState s;
    s.OfflineMode = FSession->OfflineMode();
    s.PortOpened = FSession->PortOpened();
    s.Pending = FSession->Pending();
    s.Connected = FSession->Connected();
    s.PortDesc = FSession->Active().GetPortDesc();
    s.DataFolder = QDir::toNativeSeparators(FSession->Storage().DataDir());
    // FArchiveMode starts as null, so the archive text stays empty until the controller exists.
    s.Archive = FArchiveMode ? FArchiveMode->StatusText() : QString();
    return s;
}

void TMainForm::RefreshPortStatus()
{
    const TShellPortState s = PortState();
    const QString text = PortStatusText(s);
    FPanel0->setText(text);
    // The panel is sized to its text plus 50 pixels, so it grows and shrinks with each state. For
    // example, text 180 px wide gives a 230 px panel.
    FPanel0->setFixedWidth(QFontMetrics(FPanel0->font()).horizontalAdvance(text) + 50);
    setWindowTitle(WindowCaption(s, ZurDescription()));
    UpdateMenuStates();
}

// ---- PIN ----

bool TMainForm::WritePin(uint32_t APin)
{
    return FSession->WritePin(APin);
}

bool TMainForm::CheckPIN()
{
    bool asked = false;
    // The callback runs only when the session asks for a PIN. The refusal box appears only when a
    // PIN was actually entered, so cancelling the dialog shows no error.
    const bool accepted = FSession->CheckPIN([this, &asked](uint32_t &APin) {
        asked = FDialogs->AskPIN(this, APin);
        return asked;
    });
    if (asked && FSession->PinRefused())
        FDialogs->ShowErrorMessage(this, tr("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!"));
    return accepted;
}

// ---- Online and offline ----

QString TMainForm::ProposeDataFolder()
{
    // The media roots are searched only while no folder is known. A folder that was found or set
    // sticks, while an empty result is searched again next time.
    if (FOfflineFolder.isEmpty() && FMediaRoots)
        FOfflineFolder = FindDUR207Folder(FMediaRoots());
    return FOfflineFolder;
}

TArchiveMeterSource *TMainForm::ArchiveSource()
{
    // The archive's source reaches the pages only while the session is offline.
    return FArchiveMode && FSession->OfflineMode() ? FArchiveMode->Source() : nullptr;
}

QString TMainForm::ZurDescription() const
{
    // In archive mode the meter is named by the archive (its last caption).
    if (const TArchiveMeterSource *source = FArchiveMode && FSession->OfflineMode() ? FArchiveMode->Source() : nullptr)
        return source->Meter().Caption.isEmpty() ? source->Serial() : source->Meter().Caption;
    return FSession->Description();
}

void TMainForm::ArchiveModeChanged()
{
    // "Sestava..." on the Data page reports from the archive while it is shown.
    if (auto *dataPage = qobject_cast<TPageStorageForm *>(Page(tabStorage)))
        dataPage->SetReportFeedFactory(FArchiveMode->Active() ? TPageStorageForm::TReportFeedFactory(
                                                                [this] { return FArchiveMode->MakeReportFeed(); })
                                                          : nullptr);
    // Entering archive mode hides the device list and jumps to the Data tab; leaving it restores
    // neither.
    if (FArchiveMode->Active()) {
        SetLeftPanelVisible(false);
        FTabs->setCurrentWidget(FTabSheets[tabStorage]);
    }
    RefreshPortStatus();
}

void TMainForm::OnlineOfflineSwitch(bool AOffline)
{
    // Leaving archive mode for the mode it came from restores that mode.
    if (FArchiveMode->LeaveTo(AOffline))
        return;
    if (AOffline) {
        // The session goes offline before the file dialog opens, so cancelling leaves it offline
        // without a card file.
        FSession->EnterOffline();
        const QString file = FDialogs->OpenFileName(
            this, {tr("Otevřít datový soubor elektroměru"), tr("Datové soubory DUR207 (*.qld)"),
                   QStringLiteral("dat"), ProposeDataFolder(), QString(), false});
        if (!file.isEmpty()) {
            try {
                // A failing open shows the exception's text and keeps the left panel visible.
                FSession->OpenCardFile(file);
                SetLeftPanelVisible(false);
            } catch (const std::exception &e) {
                FDialogs->ShowErrorMessage(this, QString::fromUtf8(e.what()));
            }
        }
    } else {
        FSession->LeaveOffline();
    }
    // The check marks follow the session's actual mode, not AOffline, so they stay right even when
    // the switch did not take effect.
    FActOnline->setChecked(!FSession->OfflineMode());
    FActOffline->setChecked(FSession->OfflineMode());
    RefreshPortStatus();
}
