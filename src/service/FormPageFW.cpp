/*
 * Lets the operator compare the meter's firmware revision with a firmware package and replace the
 * firmware. A package is loaded into FFWP, from the built-in resource or from a file, and its
 * version number fills the package field. Answers to the factory configuration then fill the meter
 * fields and raise the page alert when the meter is older. The update button builds a fresh client
 * link and TFWUpdateProcess for each run, and connects the process's signals to the phase list,
 * the status line, the progress bar, the polling switch and UpdateFinished, which restores the
 * buttons. A separate button asks the meter to restart.
 */
#include "service/FormPageFW.h"

#include "app/FormDialogs.h"
#include "meter/DUR207Client.h"
#include "service/FWPTools.h"
#include "service/FWUpdate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The API name a package must carry; a package made for any other device is discarded when it is
// loaded.
const QString kDeviceName = QStringLiteral("DUR207");
const char *const kTxtZurName = QT_TRANSLATE_NOOP("TPageFWForm", "Elektroměr");
const char *const kTxtZurVer = QT_TRANSLATE_NOOP("TPageFWForm", "Verze");
const char *const kTxtFileVer = QT_TRANSLATE_NOOP("TPageFWForm", "Aktualizovat na verzi");
const char *const kTxtOpenHint = QT_TRANSLATE_NOOP("TPageFWForm", "Otevřít jiný soubor...");
const char *const kTxtOpenTitle = QT_TRANSLATE_NOOP("TPageFWForm", "Otevřít soubor s aktualizací");
const char *const kTxtOpenFilter = QT_TRANSLATE_NOOP("TPageFWForm", "Soubory FWP (*.fwp)");
const QString kTxtOpenSuffix = QStringLiteral("fwp");
const char *const kTxtUpdate = QT_TRANSLATE_NOOP("TPageFWForm", "Aktualizovat elektroměr");
const char *const kTxtStop = QT_TRANSLATE_NOOP("TPageFWForm", "Zastavit!");
const char *const kTxtRestart = QT_TRANSLATE_NOOP("TPageFWForm", "Restartovat");
const char *const kTxtPhases = QT_TRANSLATE_NOOP("TPageFWForm", "Fáze aktualizace:");
const char *const kTxtNotForMeter =
    QT_TRANSLATE_NOOP("TPageFWForm", "Zadaný soubor není určen pro tento elektroměr!");
const char *const kTxtAskRestart = QT_TRANSLATE_NOOP("TPageFWForm", "Opravdu chcete elektroměr restartovat?");
const char *const kTxtRestartConfirmed = QT_TRANSLATE_NOOP(
    "TPageFWForm", "Restart elektroměru byl potvrzen, čekejte na jeho provedení (cca 10s)...");
// Left untranslated; %1 is replaced by the field text that failed to parse.
const QString kTxtNotInteger = QStringLiteral("'%1' is not a valid integer value");

constexpr int kArrowWidth = 28;
constexpr int kArrowHeight = 18;

// The arrow in front of the running phase, drawn here so it follows the
// screen's pixel ratio.
QPixmap ArrowPixmap(qreal ARatio)
{
    // The pixmap holds physical pixels scaled by the ratio and reports that ratio, so it still
    // lays out as 28 by 18 logical pixels but stays sharp; at ratio 2 it holds 56 by 36 pixels.
    QPixmap pm(QSize(kArrowWidth, kArrowHeight) * ARatio);
    pm.setDevicePixelRatio(ARatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // For the default size the shaft is 18 × 0.36 = 6.48 high, running from y 5.76 to 12.24, and
    // the head takes 28 × 0.45 = 12.6 of the width, starting at x 15.4. The 1-pixel insets keep
    // the outline inside the pixmap.
    const qreal w = kArrowWidth, h = kArrowHeight, shaft = h * 0.36, head = w * 0.45;
    QPainterPath path;
    path.moveTo(1, (h - shaft) / 2);
    path.lineTo(w - head, (h - shaft) / 2);
    path.lineTo(w - head, 1);
    path.lineTo(w - 1, h / 2);
    path.lineTo(w - head, h - 1);
    path.lineTo(w - head, (h + shaft) / 2);
    path.lineTo(1, (h + shaft) / 2);
    path.closeSubpath();
    p.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 1.0));
    p.setBrush(QColor(0x2E, 0x9D, 0x3A));
    p.drawPath(path);
    return pm;
}

// Whole decimal number of a version field; false for an empty or other text.
bool VersionOf(const QString &AText, qint64 &AValue)
{
    bool ok = false;
    // The text is trimmed before parsing, so " 12 " gives 12, while "", "1.2" or "12a" give false
    // and leave AValue at 0.
    AValue = AText.trimmed().toLongLong(&ok);
    return ok;
}

QLineEdit *ReadOnlyField(const char *AName, QWidget *AParent)
{
    auto *e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setReadOnly(true);
    e->setMinimumWidth(220);
    return e;
}

} // namespace

TPageFWForm::TPageFWForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent),
      FFWP(std::make_unique<TFWPData>())
{
    setObjectName(QStringLiteral("PageFWForm"));

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(16, 16, 16, 16);
    main->setSpacing(10);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    EZurName = ReadOnlyField("EZurName", this);
    EZurVer = ReadOnlyField("EZurVer", this);
    EFileVer = ReadOnlyField("EFileVer", this);
    BtnOpen = new QToolButton(this);
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    BtnOpen->setText(QStringLiteral("..."));
    BtnOpen->setToolTip(tr(kTxtOpenHint));
    fields->addWidget(new QLabel(tr(kTxtZurName), this), 0, 0);
    fields->addWidget(EZurName, 0, 1);
    fields->addWidget(new QLabel(tr(kTxtZurVer), this), 1, 0);
    fields->addWidget(EZurVer, 1, 1);
    fields->addWidget(new QLabel(tr(kTxtFileVer), this), 2, 0);
    fields->addWidget(EFileVer, 2, 1);
    fields->addWidget(BtnOpen, 2, 2);
    fields->setColumnStretch(3, 1);
    main->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    BtnUpdate = new QPushButton(tr(kTxtUpdate), this);
    BtnUpdate->setObjectName(QStringLiteral("BtnUpdate"));
    // Wide enough for both captions, so "Zastavit!" does not shrink it.
    BtnUpdate->setMinimumWidth(BtnUpdate->sizeHint().width() + 16);
    BtnRestart = new QPushButton(tr(kTxtRestart), this);
    BtnRestart->setObjectName(QStringLiteral("BtnRestart"));
    buttons->addWidget(BtnUpdate);
    buttons->addWidget(BtnRestart);
    buttons->addStretch(1);
    main->addSpacing(6);
    main->addLayout(buttons);

    LStatus = new QLabel(this);
    LStatus->setObjectName(QStringLiteral("LStatus"));
    LStatus->setWordWrap(true);
    // One text line plus a little, so the empty status label keeps its height and the controls
    // below it do not move when text appears.
    LStatus->setMinimumHeight(LStatus->fontMetrics().height() + 4);
    QFont statusFont = LStatus->font();
    statusFont.setBold(true);
    LStatus->setFont(statusFont);
    main->addWidget(LStatus);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setMaximumWidth(480);
    // Keeps the place of the hidden bar, so the phase list does not jump.
    QSizePolicy keep = ProgressBar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar->setSizePolicy(keep);
    main->addWidget(ProgressBar);

    FPhaseGrid = new QGridLayout;
    FPhaseGrid->setHorizontalSpacing(8);
    FPhaseGrid->setVerticalSpacing(6);
    // Column 0 keeps the arrow's width even while the arrow is hidden, so the phase texts in
    // column 1 never shift sideways.
    FPhaseGrid->setColumnMinimumWidth(0, kArrowWidth);
    LPhases = new QLabel(tr(kTxtPhases), this);
    LPhases->setObjectName(QStringLiteral("LPhases"));
    // Row 0 holds the caption, so phase n sits in grid row n; ShowPhase relies on this when it
    // moves the arrow.
    FPhaseGrid->addWidget(LPhases, 0, 0, 1, 2);
    for (int i = 0; i < kPhaseCount; ++i) {
        LPhase[i] = new QLabel(TFWUpdateProcess::PhaseText(i + 1), this);
        LPhase[i]->setObjectName(QStringLiteral("LPhase%1").arg(i + 1));
        FPhaseGrid->addWidget(LPhase[i], i + 1, 1);
        // Every row as tall as the arrow, so the list stays put as it moves.
        FPhaseGrid->setRowMinimumHeight(i + 1, kArrowHeight);
    }
    ImageArrow = new QLabel(this);
    ImageArrow->setObjectName(QStringLiteral("ImageArrow"));
    // Drawn once, for the pixel ratio the page has when it is constructed.
    ImageArrow->setPixmap(ArrowPixmap(devicePixelRatioF()));
    ImageArrow->setFixedSize(kArrowWidth, kArrowHeight);
    FPhaseGrid->addWidget(ImageArrow, 1, 0, Qt::AlignVCenter);
    FPhaseGrid->setColumnStretch(2, 1);
    main->addSpacing(6);
    main->addLayout(FPhaseGrid);
    main->addStretch(1);

    connect(BtnOpen, &QToolButton::clicked, this, &TPageFWForm::BtnOpenClick);
    connect(BtnUpdate, &QPushButton::clicked, this, &TPageFWForm::BtnUpdateClick);
    connect(BtnRestart, &QPushButton::clicked, this, &TPageFWForm::BtnRestartClick);

    // The state ClearValues gives, also for a page not docked into a tab.
    ProgressBar->setValue(0);
    ProgressBar->hide();
    ShowPhase(0);
    // The built-in package is tried at once, so the version field is filled before the page is
    // first shown.
    LoadDefaultPackage();
}

TPageFWForm::~TPageFWForm() = default;

bool TPageFWForm::UpdateInProgress() const
{
    // False before the first update, when no procedure exists yet. After an update, FProcess is
    // kept, so the answer then comes from that procedure's own state.
    return FProcess && FProcess->InProgress();
}

void TPageFWForm::LoadDefaultPackage()
{
    // Cleared first, so any failure below leaves the field empty, which onPageEnter takes as a
    // sign to try again.
    EFileVer->clear();
    try {
        FFWP->LoadFromResource();
        EFileVer->setText(FFWP->VersionNumber());
    } catch (const std::exception &) {
        // Deployment data: without a usable built-in package the operator
        // chooses a file.
        FFWP->Clear();
    }
}

void TPageFWForm::LoadPackageFile(const QString &AFileName)
{
    // Cleared first for the same reason: a rejected file leaves the field empty, and the next
    // visit to the page falls back to the built-in package.
    EFileVer->clear();
    try {
        FFWP->LoadFromFile(AFileName);
    } catch (const std::exception &e) {
        // A package that failed half-way is not kept: no image may go out
        // with another package's name or checksums.
        FFWP->Clear();
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return;
    }
    // A package for another device is dropped. Its version is shown only when the firmware carries
    // a nonzero version number; otherwise the operator is told the file is not for this meter.
    if (FFWP->API_Name() != kDeviceName)
        FFWP->Clear();
    if (FFWP->FW().VerInfo.VerNum != 0)
        EFileVer->setText(FFWP->VersionNumber());
    else
        ShowErrorMessage(tr(kTxtNotForMeter));
}

void TPageFWForm::onPageEnter()
{
    TPageZurForm::onPageEnter();
    // Nothing is reloaded during an update, so the package being sent is never replaced. A file
    // the operator chose stays, because its version keeps the field filled.
    if (!UpdateInProgress() && EFileVer->text().isEmpty())
        LoadDefaultPackage();
}

void TPageFWForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    TPageZurForm::RefreshValues(ARefreshData);
    // During an update the process decides whether polling runs. Outside one, only the visible
    // page asks for the factory configuration and the update information.
    if (UpdateInProgress()) {
        // Only while waiting for the restarted meter; the copy owns the line.
        if (FProcess->WaitTimerActive())
            ARefreshData << refresh_config_factory << refresh_fw_update_info;
        else
            ARefreshData << refresh_disable;
    } else if (FPageIsActive) {
        ARefreshData << refresh_config_factory << refresh_fw_update_info;
    }
}

void TPageFWForm::ClearValues()
{
    TPageZurForm::ClearValues();
    EZurName->clear();
    EZurVer->clear();
    LStatus->clear();
    ProgressBar->setValue(0);
    ProgressBar->hide();
}

void TPageFWForm::on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                             const TDUR207_config_factory &Adata, bool ACompatibleVersion)
{
    TPageZurForm::on_zur_read_config_factory(AID, AErrorCode, AErrorText, Adata, ACompatibleVersion);
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    EZurName->setText(ZurProductName());
    EZurVer->setText(QString::number(Adata.revision_fw));
    qint64 package = 0;
    // The alert is set only when the package version parses and is positive. Meter 12 with package
    // 15 raises it, meter 15 clears it, and an empty package field leaves the alert as it was.
    if (VersionOf(EFileVer->text(), package) && package > 0)
        SetPageAlert(qint64(Adata.revision_fw) < package);
}

void TPageFWForm::on_zur_read_fw_update_info(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                             const TDUR207_fw_update_info &Adata)
{
    TPageZurForm::on_zur_read_fw_update_info(AID, AErrorCode, AErrorText, Adata);
    // Outside an update these answers are not used here; during one, each valid status is handed
    // to the procedure.
    if (!UpdateInProgress() || !ValidResponse(AID, AErrorCode, AErrorText))
        return;
    FProcess->OnUpdateInfo(Adata.status);
}

void TPageFWForm::ShowPhase(int APhase)
{
    // Phase 0, or any value outside 1..5, hides the caption, the list and the arrow. Phases 1..5
    // make that phase's label bold and move the arrow to its row.
    FShownPhase = APhase;
    for (int i = 0; i < kPhaseCount; ++i) {
        QFont f = LPhase[i]->font();
        f.setBold(i + 1 == APhase);
        LPhase[i]->setFont(f);
    }
    const bool visible = APhase >= 1 && APhase <= kPhaseCount;
    if (visible) {
        // The arrow is taken out of the grid before it is added again in column 0 of the phase's
        // row, so it appears in one cell only.
        FPhaseGrid->removeWidget(ImageArrow);
        FPhaseGrid->addWidget(ImageArrow, APhase, 0, Qt::AlignVCenter);
    }
    ImageArrow->setVisible(visible);
    LPhases->setVisible(visible);
    for (QLabel *l : LPhase)
        l->setVisible(visible);
}

void TPageFWForm::BtnOpenClick()
{
    TFileDialogRequest r;
    r.Title = tr(kTxtOpenTitle);
    r.Filter = tr(kTxtOpenFilter);
    r.DefaultSuffix = kTxtOpenSuffix;
    r.FileName = FFWP->FileName();
    const QString file = Dialogs().OpenFileName(this, r);
    if (!file.isEmpty())
        LoadPackageFile(file);
}

void TPageFWForm::BtnUpdateClick()
{
    // The same button starts an update and, while one runs, cancels it; its caption switches
    // between the two texts.
    if (UpdateInProgress())
        FProcess->Cancel();
    else
        StartUpdate();
}

void TPageFWForm::StartUpdate()
{
    // The checks run in this order: function availability, a client, the procedure's own refusal
    // based on the bootloader version and the package, readable versions in both fields, and last
    // a question the procedure may pose for the version pair, which the operator can decline.
    if (!CheckFunctionAvailable(false))
        return;
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    if (const QString refusal = TFWUpdateProcess::StartRefusal(zur_fw_update_info().bldr_ver, *FFWP);
        !refusal.isEmpty()) {
        ShowErrorMessage(refusal);
        return;
    }
    qint64 meter = 0, package = 0;
    if (!VersionOf(EZurVer->text(), meter)) {
        ShowErrorMessage(kTxtNotInteger.arg(EZurVer->text()));
        return;
    }
    if (!VersionOf(EFileVer->text(), package)) {
        ShowErrorMessage(kTxtNotInteger.arg(EFileVer->text()));
        return;
    }
    if (const QString question = TFWUpdateProcess::VersionQuestion(meter, package);
        !question.isEmpty() && !AskOkCancel(question))
        return;

    // The previous procedure goes first because it was built on the previous link, and that link
    // is replaced on the next line.
    FProcess.reset();
    // The lambda returns the page's current update information each time the link calls it, rather
    // than a copy taken now.
    FLink = std::make_unique<TFWUpdateClientLink>(*client, ZurUnitID(), [this] { return zur_fw_update_info(); });
    // The page's rule: a good answer also keeps the meter connected while
    // the polling is off for a long copy.
    FLink->SetAcceptance([this](uint8_t AID, TMBCBError ACode, const QString &AText) {
        return ValidResponse(AID, ACode, AText);
    });
    FProcess = std::make_unique<TFWUpdateProcess>(*FLink);
    // The link and the process refer to each other; the back pointer can only be set once both
    // exist.
    FLink->SetProcess(FProcess.get());
    TFWUpdateProcess *p = FProcess.get();
    connect(p, &TFWUpdateProcess::PhaseChanged, this, &TPageFWForm::ShowPhase);
    connect(p, &TFWUpdateProcess::StatusTextChanged, LStatus, &QLabel::setText);
    connect(p, &TFWUpdateProcess::ProgressChanged, this, [this](int AValue, bool AVisible) {
        ProgressBar->setValue(AValue);
        ProgressBar->setVisible(AVisible);
    });
    connect(p, &TFWUpdateProcess::RefreshDisabledChanged, this, &TPageFWForm::SetRefreshDisabled);
    connect(p, &TFWUpdateProcess::Finished, this, &TPageFWForm::UpdateFinished);

    // Set before Start, because a Start that fails at once emits Finished, whose restoring of the
    // captions must come last.
    BtnUpdate->setText(tr(kTxtStop));
    BtnRestart->setEnabled(false);
    try {
        p->Start(*FFWP);
    } catch (const std::exception &e) {
        // The procedure has stopped itself (Finished restored the buttons).
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

void TPageFWForm::UpdateFinished(bool ASuccess, const QString &AMessage)
{
    BtnUpdate->setText(tr(kTxtUpdate));
    BtnRestart->setEnabled(true);
    // Usually inside a meter callback: the box comes after it has returned.
    if (AMessage.isEmpty())
        return;
    if (ASuccess)
        PostInfoMessage(AMessage);
    else
        PostErrorMessage(AMessage);
}

void TPageFWForm::BtnRestartClick()
{
    // Asked before the availability check, so declining sends nothing to the meter.
    if (!AskOkCancel(tr(kTxtAskRestart)))
        return;
    if (!CheckFunctionAvailable(true))
        return;
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    // The answer may arrive after the page is gone; the guarded pointer then turns the callback
    // into a no-op.
    QPointer<TPageFWForm> self(this);
    client->zur_restart(ZurUnitID(), [self](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                            uint16_t, uint16_t AValue) {
        if (!self)
            return;
        if (!self->ValidResponse(AID, AErrorCode, AErrorText)) {
            // An answer from another unit carries no text of its own.
            self->PostErrorMessage(AErrorCode == cbeNoError ? MBErrorText(cbeResponseMismatch) : AErrorText);
            return;
        }
        // Only this answer value confirms the restart; any other value shows nothing.
        if (AValue == TDUR207Client::kRestartCode2)
            self->PostInfoMessage(tr(kTxtRestartConfirmed));
    });
}
