/*
 * Gives each meter page its view of the main window's session through a TPageHost. Every accessor
 * falls back to an empty, zero or null value when the page has no host. Created clears the page
 * and registers it as a session sink, keeping the binding in FSinkBinding; the virtual refresh and
 * settings hooks do nothing here, and clearing only removes the alert mark. Messages can be posted
 * to appear after the current event, chart fonts can be scaled to the chart's size, and dialogs
 * come from the page's own provider, else the host's.
 */
#include "app/FormPageZur.h"

#include "app/FormDialogs.h"
#include "app/PageHost.h"
#include "devices/ZurList.h"

#include <QAbstractAxis>
#include <QChart>
#include <QLegend>
#include <QMetaObject>

#include <cmath>

TPageZurForm::TPageZurForm(TPageHost *AHost, QWidget *AParent)
    : TPageForm(AParent),
      FHost(AHost)
{
}

void TPageZurForm::Created()
{
    // The page is cleared before it registers, so the first answers the sink receives land on an
    // emptied page.
    ClearValues();
    if (FHost)
        FSinkBinding = FHost->AddSink(*this);
}

void TPageZurForm::RefreshValues(TPageZurRefreshDataSet &) {}

void TPageZurForm::ClearValues()
{
    SetPageAlert(false);
}


void TPageZurForm::SaveINI(TIniFileLocaleSafe &) {}
void TPageZurForm::LoadINI(TIniFileLocaleSafe &) {}

const TQALObj &TPageZurForm::ZurActive() const
{
    // A single immutable entry, created once, is shared by every hostless page.
    static const TQALObj none; // immutable: the empty entry of a page without main window
    return FHost ? FHost->ZurActive() : none;
}

// Without a host, the unit ID comes from that empty entry.
uint8_t TPageZurForm::ZurUnitID() const { return FHost ? FHost->ZurUnitID() : ZurActive().UnitID; }
TDUR207Client *TPageZurForm::ZurClient() const { return FHost ? &FHost->ZurClient() : nullptr; }
bool TPageZurForm::ZurConnected() const { return FHost && FHost->ZurConnected(); }
bool TPageZurForm::PortOpened() const { return FHost && FHost->PortOpened(); }
bool TPageZurForm::OfflineMode() const { return FHost && FHost->OfflineMode(); }
TDUR207Storage *TPageZurForm::ZurStorage() const { return FHost ? &FHost->ZurStorage() : nullptr; }
TArchiveMeterSource *TPageZurForm::ArchiveSource() const { return FHost ? FHost->ArchiveSource() : nullptr; }
QString TPageZurForm::ZurProductName() const { return FHost ? FHost->ZurProductName() : QString(); }
QString TPageZurForm::ZurVendorName() const { return FHost ? FHost->ZurVendorName() : QString(); }
QString TPageZurForm::ZurDescription() const { return FHost ? FHost->ZurDescription() : QString(); }
uint32_t TPageZurForm::ZurConnectTimeout() const { return FHost ? FHost->ZurConnectTimeout() : 0; }

void TPageZurForm::SetZurConnectTimeout(uint32_t AValue)
{
    if (FHost)
        FHost->SetZurConnectTimeout(AValue);
}

uint32_t TPageZurForm::zur_pin() const { return FHost ? FHost->zur_pin() : 0; }

void TPageZurForm::Set_zur_pin(uint32_t AValue)
{
    if (FHost)
        FHost->Set_zur_pin(AValue);
}

bool TPageZurForm::RefreshDisabled() const { return FHost && FHost->RefreshDisabled(); }

void TPageZurForm::SetRefreshDisabled(bool AValue)
{
    if (FHost)
        FHost->SetRefreshDisabled(AValue);
}

#define ROVAV_RECORD_ACCESSOR(RECORD, NAME) \
    RECORD TPageZurForm::NAME() const { return FHost ? FHost->NAME() : RECORD{}; }
ROVAV_RECORD_ACCESSOR(TDUR207_config_factory, zur_config_factory)
ROVAV_RECORD_ACCESSOR(TDUR207_config_user, zur_config_user)
ROVAV_RECORD_ACCESSOR(TDUR207_RTC, zur_RTC)
ROVAV_RECORD_ACCESSOR(TDUR207_measurement_values, zur_measurement_values)
ROVAV_RECORD_ACCESSOR(TDUR207_status, zur_status)
ROVAV_RECORD_ACCESSOR(TDUR207_energy, zur_energy)
ROVAV_RECORD_ACCESSOR(TDUR207_statistics, zur_statistics)
ROVAV_RECORD_ACCESSOR(TDUR207_statistics_dt, zur_statistics_dt)
ROVAV_RECORD_ACCESSOR(TDUR207_statistics_MB, zur_statistics_MB)
ROVAV_RECORD_ACCESSOR(TDUR207_storage_info, zur_storage_info)
ROVAV_RECORD_ACCESSOR(TDUR207_fw_update_info, zur_fw_update_info)
ROVAV_RECORD_ACCESSOR(TDUR207_DFT_HR_I, zur_dft_hr_i)
ROVAV_RECORD_ACCESSOR(TDUR207_DFT_HR_U, zur_dft_hr_u)
#undef ROVAV_RECORD_ACCESSOR

bool TPageZurForm::ValidResponse(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText) const
{
    if (FHost)
        return FHost->ValidResponse(AID, AErrorCode, AErrorText);
    // Without a host, only cbeNoError counts as a valid answer.
    return AErrorCode == cbeNoError;
}

bool TPageZurForm::CheckPIN()
{
    return FHost && FHost->CheckPIN();
}

bool TPageZurForm::CheckFunctionAvailable(bool ANeedPIN)
{
    // The offline check comes first, so offline mode reports that message even when nothing is
    // connected. A PIN is asked only after both checks pass.
    if (OfflineMode()) {
        ShowErrorMessage(tr("Tato funkce není dostupná v režimu \"offline\"!"));
        return false;
    }
    if (!ZurConnected()) {
        ShowErrorMessage(tr("Tato funkce není dostupná - elektroměr není připojen!"));
        return false;
    }
    return ANeedPIN ? CheckPIN() : true;
}

void TPageZurForm::SetStatusText(const QString &AText)
{
    if (FHost)
        FHost->UpdateStatusBarText(AText);
}

void TPageZurForm::PostInfoMessage(const QString &AText)
{
    PostMessage(AText, false);
}

void TPageZurForm::PostErrorMessage(const QString &AText)
{
    PostMessage(AText, true);
}

void TPageZurForm::PostMessage(const QString &AText, bool AError)
{
    // There is only one pending slot. Two posts made before the queue runs keep the last text and
    // kind; the first queued call shows it, and the second finds the slot empty.
    FPendingMessage = AText;
    FPendingIsError = AError;
    QMetaObject::invokeMethod(this, [this] { ShowPostedMessage(); }, Qt::QueuedConnection);
}

void TPageZurForm::ShowPostedMessage()
{
    if (FPendingMessage.isEmpty())
        return; // shown already by an earlier post
    // Taken before the box runs its own event loop, so a post made meanwhile
    // gets a box of its own.
    const QString text = std::exchange(FPendingMessage, QString());
    if (FPendingIsError)
        ShowErrorMessage(text);
    else
        ShowInfoMessage(text);
}

void TPageZurForm::ScaleChartFonts(QChart *AChart)
{
    if (!AChart)
        return;
    const QSizeF size = AChart->size();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // s is the rounded geometric mean of the chart's width and height. For example, 800×450 gives
    // 600, so the title is 24 px, the left axis title 18 px, and the legend and labels 12 px; no
    // size is ever below 1 px.
    const double s = std::round(std::sqrt(size.width() * size.height()));
    auto pixels = [s](double AFactor) { return std::max(1, int(std::lround(s * AFactor))); };
    auto withSize = [](QFont AFont, int APixels) {
        AFont.setPixelSize(APixels);
        return AFont;
    };
    AChart->setTitleFont(withSize(AChart->titleFont(), pixels(0.04)));
    if (QLegend *legend = AChart->legend())
        legend->setFont(withSize(legend->font(), pixels(0.02)));
    // Only left-aligned vertical axes get a scaled title, though every vertical axis gets scaled
    // labels. Horizontal axes are scaled only at the bottom, and only their labels.
    for (QAbstractAxis *axis : AChart->axes(Qt::Vertical)) {
        if (axis->alignment() == Qt::AlignLeft)
            axis->setTitleFont(withSize(axis->titleFont(), pixels(0.03)));
        axis->setLabelsFont(withSize(axis->labelsFont(), pixels(0.02)));
    }
    for (QAbstractAxis *axis : AChart->axes(Qt::Horizontal))
        if (axis->alignment() == Qt::AlignBottom)
            axis->setLabelsFont(withSize(axis->labelsFont(), pixels(0.02)));
}

TDialogProvider &TPageZurForm::Dialogs()
{
    TDialogProvider &own = TPageForm::Dialogs();
    // The page's own provider wins when one was set. The default provider counts as unset, so a
    // host's provider replaces it.
    if (&own != &DefaultDialogProvider() || !FHost)
        return own;
    return FHost->Dialogs();
}
