/*
 * Builds and runs the calibration page for a connected meter: access code, factory settings, a
 * polled reference meter, live per-phase values and step-by-step calibration. The constructor
 * builds the groups and wires their signals. The page framework then calls RefreshValues to queue
 * reads, and the on_zur_* handlers fill the controls from the answers. Buttons send writes through
 * the client, with callbacks guarded by QPointer. A calibration step disables the controls, raises
 * the connect timeout and tags its request with a generation number, so only the answer to the
 * newest request is handled. The flags config_factory_loaded, waiting_for_msr_ref and
 * waiting_for_calibration are shared by the handlers, the timer and ClearValues.
 */
#include "service/FormPageCalibr.h"

#include "base/IniFileLS.h"
#include "meter/DUR207Client.h"
#include "meter/DUR207DateTime.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// SaveINI writes the two reference edits under this section as raw text. LoadINI reads them back
// with an empty default.
const QString kIniSection = QStringLiteral("TPageCalibrForm");
const QString kIniRefUnitID = QStringLiteral("RefUnitID");
const QString kIniRefMeterConst = QStringLiteral("RefMeterConst");

// Index -1 leaves the combo blank until a factory config answer selects a matching item.
// ClearValues resets to this blank state.
QComboBox *NewCombo(const char *AName, const QStringList &AItems, QWidget *AParent)
{
    auto *c = new QComboBox(AParent);
    c->setObjectName(QString::fromLatin1(AName));
    c->addItems(AItems);
    c->setCurrentIndex(-1);
    c->setMinimumWidth(110);
    return c;
}

// Caps the edit's width; 110 pixels unless the caller passes another value.
QLineEdit *NewEdit(const char *AName, QWidget *AParent, int AWidth = 110)
{
    auto *e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setMaximumWidth(AWidth);
    return e;
}

QLabel *NewLabel(const char *AName, const QString &AText, QWidget *AParent)
{
    auto *l = new QLabel(AText, AParent);
    l->setObjectName(QString::fromLatin1(AName));
    return l;
}

} // namespace

// The Build* calls create the buttons and button groups that the connects below use, so they must
// run first. The final UpdateConditionDisplay sets the initial visibility of the calibration
// controls.
TPageCalibrForm::TPageCalibrForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageCalibrForm"));

    // The factory group is built first but added to the layout below the access group.
    auto *factory = new QGroupBox(tr("Tovární nastavení - typ, rozsah, SN"), this);
    BuildFactoryGroup(factory);
    auto *access = new QGroupBox(tr("Přístup"), this);
    {
        auto *l = new QHBoxLayout(access);
        auto *caption = new QLabel(tr("Přístupový kód"), access);
        EAccessCode = NewEdit("EAccessCode", access, 140);
        // Password echo hides the access code; BtnAccessCodeClick still reads the plain text.
        EAccessCode->setEchoMode(QLineEdit::Password);
        caption->setBuddy(EAccessCode);
        BtnAccessCode = new QPushButton(tr("Ověřit"), access);
        BtnAccessCode->setObjectName(QStringLiteral("BtnAccessCode"));
        l->addWidget(caption);
        l->addWidget(EAccessCode);
        l->addWidget(BtnAccessCode);
        l->addStretch(1);
    }
    auto *reference = new QGroupBox(tr("Referenční elektroměr"), this);
    BuildReferenceGroup(reference);
    auto *live = new QGroupBox(tr("Měřené hodnoty"), this);
    BuildLiveGroup(live);
    auto *calibration = new QGroupBox(tr("Kalibrace měření: V, A, W, Wh"), this);
    BuildCalibrationGroup(calibration);

    auto *left = new QVBoxLayout;
    left->addWidget(access);
    left->addWidget(factory);
    left->addWidget(reference);
    left->addWidget(live);
    left->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 0);
    columns->addWidget(calibration, 0);
    columns->addStretch(1);

    // Status panel for every operation's result, set only through ShowCalStatus. It is bold at 1.2
    // times the default size and selectable, so the operator can copy an error text.
    PanelStatus = NewLabel("PanelStatus", QString(), this);
    PanelStatus->setFrameShape(QFrame::StyledPanel);
    PanelStatus->setFrameShadow(QFrame::Sunken);
    PanelStatus->setMinimumHeight(56);
    PanelStatus->setWordWrap(true);
    PanelStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PanelStatus->setContentsMargins(8, 4, 8, 4);
    QFont statusFont = PanelStatus->font();
    statusFont.setBold(true);
    statusFont.setPointSizeF(statusFont.pointSizeF() * 1.2);
    PanelStatus->setFont(statusFont);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(12, 12, 12, 12);
    page->addLayout(columns, 1);
    page->addWidget(PanelStatus);

    // Drives reference meter polling. It runs only while CHB_RefZUR is checked, as the toggled
    // connect below arranges.
    RefUpdateTimer = new QTimer(this);
    RefUpdateTimer->setObjectName(QStringLiteral("RefUpdateTimer"));
    RefUpdateTimer->setInterval(kRefUpdateInterval);

    connect(BtnAccessCode, &QPushButton::clicked, this, &TPageCalibrForm::BtnAccessCodeClick);
    connect(BtnCfgFactory, &QPushButton::clicked, this, &TPageCalibrForm::BtnCfgFactoryClick);
    connect(BtnCalibrate, &QPushButton::clicked, this, &TPageCalibrForm::BtnCalibrateClick);
    connect(BtnNext, &QPushButton::clicked, this, &TPageCalibrForm::BtnNextClick);
    // idToggled fires for the button that turns off as well as the one that turns on. Filtering on
    // AChecked refreshes the display once per change instead of twice.
    connect(FStepButtons, &QButtonGroup::idToggled, this, [this](int, bool AChecked) {
        if (AChecked)
            UpdateConditionDisplay();
    });
    connect(FPhaseButtons, &QButtonGroup::idToggled, this, [this](int, bool AChecked) {
        if (AChecked)
            UpdateConditionDisplay();
    });
    // The bool from toggled is dropped, because UpdateConditionDisplay reads all of its state from
    // the controls.
    connect(CHB_Phase123, &QCheckBox::toggled, this, &TPageCalibrForm::UpdateConditionDisplay);
    connect(CHB_RefZUR, &QCheckBox::toggled, this, [this](bool AChecked) {
        if (AChecked)
            RefUpdateTimer->start();
        else
            RefUpdateTimer->stop();
    });
    connect(RefUpdateTimer, &QTimer::timeout, this, &TPageCalibrForm::RefUpdateTimerTimer);

    UpdateConditionDisplay();
}

void TPageCalibrForm::BuildFactoryGroup(QGroupBox *ABox)
{
    auto *grid = new QGridLayout(ABox);
    // Item texts must match QString::number of the factory fields, since
    // on_zur_read_config_factory selects items with findText.
    CBProductCode = NewCombo("CBProductCode", {QStringLiteral("107"), QStringLiteral("207")}, ABox);
    CBVnom = NewCombo("CBVnom", {QStringLiteral("230"), QStringLiteral("57")}, ABox);
    CBInom = NewCombo("CBInom", {QStringLiteral("5000"), QStringLiteral("1000"), QStringLiteral("25000")}, ABox);
    CBVerHW = NewCombo("CBVerHW", {QStringLiteral("1200423")}, ABox);
    ESN = NewEdit("ESN", ABox, 140);
    BtnCfgFactory = new QPushButton(tr("Nastavit"), ABox);
    BtnCfgFactory->setObjectName(QStringLiteral("BtnCfgFactory"));
    // Row order sets the grid rows; the Nastavit button goes in the row after the last one, in the
    // field column.
    const std::pair<QString, QWidget *> rows[] = {
        {tr("Kategorie ZUR"), CBProductCode}, {tr("Napětí (V)"), CBVnom},
        {tr("Proud (mA)"), CBInom},           {tr("Verze HW"), CBVerHW},
        {tr("Výrobní číslo"), ESN},
    };
    int row = 0;
    for (const auto &[caption, field] : rows) {
        auto *l = new QLabel(caption, ABox);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->addWidget(BtnCfgFactory, row, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
}

void TPageCalibrForm::BuildCalibrationGroup(QGroupBox *ABox)
{
    auto *box = new QVBoxLayout(ABox);

    RGCalStep = new QGroupBox(tr("Krok:"), ABox);
    RGCalStep->setObjectName(QStringLiteral("RGCalStep"));
    auto *steps = new QVBoxLayout(RGCalStep);
    FStepButtons = new QButtonGroup(this);
    // Each button id equals its index in CalibrStepItems, so Selection can cast checkedId straight
    // to TCalibrationStep.
    const QStringList stepItems = CalibrStepItems();
    for (int i = 0; i < stepItems.size(); ++i) {
        auto *b = new QRadioButton(stepItems[i], RGCalStep);
        b->setObjectName(QStringLiteral("RGCalStep%1").arg(i));
        FStepButtons->addButton(b, i);
        steps->addWidget(b);
    }
    // Checks csDefault as the initial step. This emits idToggled before the connects exist, so the
    // constructor's final UpdateConditionDisplay is what shows it.
    FStepButtons->button(csDefault)->setChecked(true);
    box->addWidget(RGCalStep);

    RGCalPhase = new QGroupBox(tr("Fáze"), ABox);
    RGCalPhase->setObjectName(QStringLiteral("RGCalPhase"));
    auto *phases = new QHBoxLayout(RGCalPhase);
    // Phase ids are 0-based, and Selection adds 1. No phase starts checked; UpdateConditionDisplay
    // checks button 0.
    FPhaseButtons = new QButtonGroup(this);
    const QStringList phaseItems = CalibrPhaseItems();
    for (int i = 0; i < phaseItems.size(); ++i) {
        auto *b = new QRadioButton(phaseItems[i], RGCalPhase);
        b->setObjectName(QStringLiteral("RGCalPhase%1").arg(i));
        FPhaseButtons->addButton(b, i);
        phases->addWidget(b);
    }
    box->addWidget(RGCalPhase);

    CHB_Phase123 = new QCheckBox(tr("Všechny fáze 1+2+3 kalibrovat současně"), ABox);
    CHB_Phase123->setObjectName(QStringLiteral("CHB_Phase123"));
    CHB_Phase123->setChecked(true);
    box->addWidget(CHB_Phase123);

    auto *grid = new QGridLayout;
    LCond = NewLabel("LCond", tr("Podmínky:"), ABox);
    LConditions = NewLabel("LConditions", QString(), ABox);
    QFont bold = LConditions->font();
    bold.setBold(true);
    LConditions->setFont(bold);
    grid->addWidget(LCond, 0, 0);
    grid->addWidget(LConditions, 0, 1, 1, 2);
    LRefValue = NewLabel("LRefValue", tr("Ref. hodnota"), ABox);
    ERefValue = NewEdit("ERefValue", ABox);
    LRefValueUnit = NewLabel("LRefValueUnit", QString(), ABox);
    LRefValue->setBuddy(ERefValue);
    grid->addWidget(LRefValue, 1, 0);
    grid->addWidget(ERefValue, 1, 1);
    grid->addWidget(LRefValueUnit, 1, 2);
    LRefMeterConst = NewLabel("LRefMeterConst", tr("Ref. elektroměr"), ABox);
    ERefMeterConst = NewEdit("ERefMeterConst", ABox);
    // Default meter constant of 100000 imp./kWh. LoadINI replaces it with the stored text.
    ERefMeterConst->setText(QStringLiteral("100000"));
    LRefMeterConstUnit = NewLabel("LRefMeterConstUnit", QStringLiteral("imp./kWh"), ABox);
    LRefMeterConst->setBuddy(ERefMeterConst);
    grid->addWidget(LRefMeterConst, 2, 0);
    grid->addWidget(ERefMeterConst, 2, 1);
    grid->addWidget(LRefMeterConstUnit, 2, 2);
    LRefMeterValue = NewLabel("LRefMeterValue", tr("Ref. elektroměr"), ABox);
    ERefMeterValue = NewEdit("ERefMeterValue", ABox);
    // Read-only; on_zur_read_status fills it with the meter's ref_meter_counter.
    ERefMeterValue->setReadOnly(true);
    LRefMeterValueUnit = NewLabel("LRefMeterValueUnit", QStringLiteral("imp."), ABox);
    grid->addWidget(LRefMeterValue, 3, 0);
    grid->addWidget(ERefMeterValue, 3, 1);
    grid->addWidget(LRefMeterValueUnit, 3, 2);
    grid->setColumnStretch(2, 1);
    box->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    BtnCalibrate = new QPushButton(tr("Provést!"), ABox);
    BtnCalibrate->setObjectName(QStringLiteral("BtnCalibrate"));
    BtnCalibrate->setMinimumWidth(120);
    BtnNext = new QPushButton(tr("Další..."), ABox);
    BtnNext->setObjectName(QStringLiteral("BtnNext"));
    buttons->addWidget(BtnCalibrate);
    buttons->addWidget(BtnNext);
    buttons->addStretch(1);
    box->addLayout(buttons);
    CHB_AutoNext = new QCheckBox(tr("Automaticky přejít na další krok..."), ABox);
    CHB_AutoNext->setObjectName(QStringLiteral("CHB_AutoNext"));
    CHB_AutoNext->setChecked(true);
    box->addWidget(CHB_AutoNext);
    box->addStretch(1);
}

void TPageCalibrForm::BuildReferenceGroup(QGroupBox *ABox)
{
    auto *l = new QHBoxLayout(ABox);
    CHB_RefZUR = new QCheckBox(tr("Ref. ZUR"), ABox);
    CHB_RefZUR->setObjectName(QStringLiteral("CHB_RefZUR"));
    ERefUnitID = NewEdit("ERefUnitID", ABox, 60);
    // Default reference unit id 100. LoadINI overwrites it, with an empty text if the key is
    // absent.
    ERefUnitID->setText(QStringLiteral("100"));
    LRefState = NewLabel("LRefState", QString(), ABox);
    LRefState->setMinimumWidth(120);
    l->addWidget(CHB_RefZUR);
    l->addWidget(ERefUnitID);
    l->addWidget(LRefState, 1);
}

void TPageCalibrForm::BuildLiveGroup(QGroupBox *ABox)
{
    auto *grid = new QGridLayout(ABox);
    grid->setHorizontalSpacing(24);
    // One row per phase, L1 to L3. Index k of LU, LI and LPF holds phase k+1.
    for (int k = 0; k < 3; ++k) {
        LU[k] = NewLabel(qPrintable(QStringLiteral("LU%1").arg(k + 1)), QString(), ABox);
        LI[k] = NewLabel(qPrintable(QStringLiteral("LI%1").arg(k + 1)), QString(), ABox);
        LPF[k] = NewLabel(qPrintable(QStringLiteral("LPF%1").arg(k + 1)), QString(), ABox);
        for (QLabel *l : {LU[k], LI[k], LPF[k]}) {
            l->setMinimumWidth(80);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        grid->addWidget(new QLabel(QStringLiteral("L%1").arg(k + 1), ABox), k, 0);
        grid->addWidget(LU[k], k, 1);
        grid->addWidget(LI[k], k, 2);
        grid->addWidget(LPF[k], k, 3);
    }
    grid->setColumnStretch(4, 1);
}

// ---- Page framework ----

void TPageCalibrForm::onPageEnter()
{
    // Clearing the flag makes the next RefreshValues request the factory config again, so each
    // visit shows the meter's current values.
    TPageZurForm::onPageEnter();
    config_factory_loaded = false;
}

// Queues reads only while the page is active. The factory config is requested until one valid
// answer arrives; measurements and status are requested on every refresh.
void TPageCalibrForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    TPageZurForm::RefreshValues(ARefreshData);
    if (!FPageIsActive)
        return;
    if (!config_factory_loaded)
        ARefreshData << refresh_config_factory;
    ARefreshData << refresh_measurement_values << refresh_status;
}

void TPageCalibrForm::ClearValues()
{
    // Blanks everything read from the meter. Resetting waiting_for_msr_ref lets the timer poll
    // again, since an answer still pending may never arrive.
    TPageZurForm::ClearValues();
    for (QComboBox *c : {CBProductCode, CBVnom, CBInom})
        c->setCurrentIndex(-1);
    ESN->clear();
    ERefMeterValue->clear();
    LRefState->clear();
    for (int k = 0; k < 3; ++k) {
        LU[k]->clear();
        LI[k]->clear();
        LPF[k]->clear();
    }
    PanelStatus->clear();
    config_factory_loaded = false;
    waiting_for_msr_ref = false;
    // A lost connection ends a pending step; its late answer is ignored, so
    // the controls and the connect timeout must come back here.
    if (waiting_for_calibration)
        EndCalibrationWait();
}

void TPageCalibrForm::on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                 const TDUR207_config_factory &Adata, bool ACompatibleVersion)
{
    TPageZurForm::on_zur_read_config_factory(AID, AErrorCode, AErrorText, Adata, ACompatibleVersion);
    // Only the first valid answer after a reset fills the controls, so a later answer cannot
    // overwrite the operator's edits.
    if (!ValidResponse(AID, AErrorCode, AErrorText) || config_factory_loaded)
        return;
    // Kept as the base that BuildFactoryConfig applies the edited fields to.
    config_factory = Adata;
    config_factory_loaded = true;
    // findText gives -1 for a value not in the list, which blanks the combo. For example,
    // nominal_voltage_V 230 selects "230", while 400 shows nothing.
    CBProductCode->setCurrentIndex(CBProductCode->findText(QString::number(Adata.product_spec)));
    CBVnom->setCurrentIndex(CBVnom->findText(QString::number(Adata.nominal_voltage_V)));
    CBInom->setCurrentIndex(CBInom->findText(QString::number(Adata.nominal_current_mA)));
    CBVerHW->setCurrentIndex(CBVerHW->findText(QString::number(Adata.revision_hw)));
    ESN->setText(QString::number(Adata.serial_number));
}

void TPageCalibrForm::on_zur_read_measurement_values(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                     const TDUR207_measurement_values &Adata)
{
    TPageZurForm::on_zur_read_measurement_values(AID, AErrorCode, AErrorText, Adata);
    // An answer accepted by ValidResponse belongs to the page's meter. Voltage is shown with 1
    // decimal, current and power factor with 3.
    if (ValidResponse(AID, AErrorCode, AErrorText)) {
        const float u[3] = {Adata.UrmsA, Adata.UrmsB, Adata.UrmsC};
        const float i[3] = {Adata.IrmsA, Adata.IrmsB, Adata.IrmsC};
        const float pf[3] = {Adata.PFmeanA, Adata.PFmeanB, Adata.PFmeanC};
        for (int k = 0; k < 3; ++k) {
            LU[k]->setText(FormatFixed(u[k], 1) + QStringLiteral(" V"));
            LI[k]->setText(FormatFixed(i[k], 3) + QStringLiteral(" A"));
            LPF[k]->setText(FormatFixed(pf[k], 3));
        }
        return;
    }
    // Otherwise the answer is taken as the reference meter's only if it comes from FRefUnitID
    // while a reference read is pending.
    if (AID != FRefUnitID || !waiting_for_msr_ref)
        return;
    // The reference meter's answer.
    waiting_for_msr_ref = false;
    if (AErrorCode != cbeNoError) {
        LRefState->setText(AErrorText);
        return;
    }
    LRefState->setText(CalibrText::Tr(CalibrText::kRefOk));
    // When CalibrReferenceText gives nothing, ERefValue keeps whatever the operator typed.
    if (const std::optional<QString> ref = CalibrReferenceText(Selection(), Adata))
        ERefValue->setText(*ref);
}

void TPageCalibrForm::on_zur_read_status(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                         const TDUR207_status &Adata)
{
    TPageZurForm::on_zur_read_status(AID, AErrorCode, AErrorText, Adata);
    // The counter goes into the read-only field labelled imp.
    if (ValidResponse(AID, AErrorCode, AErrorText))
        ERefMeterValue->setText(QString::number(Adata.ref_meter_counter));
}

void TPageCalibrForm::SaveINI(TIniFileLocaleSafe &AIni)
{
    TPageZurForm::SaveINI(AIni);
    AIni.WriteString(kIniSection, kIniRefUnitID, ERefUnitID->text());
    AIni.WriteString(kIniSection, kIniRefMeterConst, ERefMeterConst->text());
}

void TPageCalibrForm::LoadINI(TIniFileLocaleSafe &AIni)
{
    TPageZurForm::LoadINI(AIni);
    ERefUnitID->setText(AIni.ReadString(kIniSection, kIniRefUnitID, QString()));
    ERefMeterConst->setText(AIni.ReadString(kIniSection, kIniRefMeterConst, QString()));
}

// ---- Selection and display ----

TCalibrSelection TPageCalibrForm::Selection() const
{
    // A missing or out-of-range step id falls back to step 0, and a missing phase to phase 1. For
    // example, phase button id 2 gives Phase 3.
    TCalibrSelection sel;
    const int step = FStepButtons->checkedId();
    sel.Step = static_cast<TCalibrationStep>(step >= 0 && step < kCalibrationStepCount ? step : 0);
    const int phase = FPhaseButtons->checkedId();
    sel.Phase = phase >= 0 ? phase + 1 : 1;
    sel.AllPhases = CHB_Phase123->isChecked();
    return sel;
}

void TPageCalibrForm::SetSelection(const TCalibrSelection &ASel)
{
    // Phase is 1-based here and button ids are 0-based. Checking a different button already
    // triggers UpdateConditionDisplay through idToggled; the explicit call covers a selection that
    // did not change.
    FStepButtons->button(ASel.Step)->setChecked(true);
    FPhaseButtons->button(ASel.Phase - 1)->setChecked(true);
    UpdateConditionDisplay();
}

void TPageCalibrForm::UpdateConditionDisplay()
{
    // An empty phase selection counts as phase 1, and shows so.
    if (FPhaseButtons->checkedId() < 0)
        FPhaseButtons->button(0)->setChecked(true);
    const TCalibrDisplay d = CalibrDisplay(Selection());
    LConditions->setText(d.Conditions);
    LCond->setVisible(d.ConditionsVisible);
    LConditions->setVisible(d.ConditionsVisible);
    LRefValueUnit->setText(d.RefValueUnit);
    // The reference value row and the six reference meter widgets are each shown or hidden
    // together, as CalibrDisplay decides for the selected step.
    for (QWidget *w : std::initializer_list<QWidget *>{LRefValue, ERefValue, LRefValueUnit})
        w->setVisible(d.RefValueVisible);
    for (QWidget *w : std::initializer_list<QWidget *>{LRefMeterConst, ERefMeterConst, LRefMeterConstUnit,
                                                       LRefMeterValue, ERefMeterValue, LRefMeterValueUnit})
        w->setVisible(d.RefMeterVisible);
    CHB_Phase123->setVisible(d.Phase123Visible);
    RGCalPhase->setVisible(d.PhaseListVisible);
}

void TPageCalibrForm::ShowCalStatus(const QString &AText, TCalSound ASound)
{
    PanelStatus->setText(AText);
    // The desktop has no separate information sound; only errors beep.
    if (ASound == calSoundError)
        QApplication::beep();
}

// EAccessCode, CHB_AutoNext and CHB_RefZUR are not in this list and stay enabled during a
// calibration wait.
void TPageCalibrForm::SetCalibrationControlsEnabled(bool AEnabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{BtnAccessCode, BtnCfgFactory, BtnCalibrate, BtnNext, RGCalStep,
                                                       RGCalPhase, ERefValue, ERefMeterConst})
        w->setEnabled(AEnabled);
}

// Restores the connect timeout that BtnCalibrateClick saved before it raised the timeout.
void TPageCalibrForm::EndCalibrationWait()
{
    waiting_for_calibration = false;
    SetZurConnectTimeout(saved_zur_connect_timeout);
    SetCalibrationControlsEnabled(true);
}

// ---- Operations ----

void TPageCalibrForm::BtnAccessCodeClick()
{
    bool ok = false;
    // The code must be a base-10 integer after trimming; any other text fails and focuses the
    // edit.
    const qlonglong code = EAccessCode->text().trimmed().toLongLong(&ok, 10);
    if (!ok) {
        EAccessCode->setFocus();
        ShowCalStatus(CalibrText::Tr(CalibrText::kAccessInvalid), calSoundError);
        return;
    }
    TDUR207Client *client = ZurClient();
    if (!ZurConnected() || !client) {
        ShowCalStatus(CalibrText::Tr(CalibrText::kNotConnected), calSoundError);
        return;
    }
    ShowCalStatus(CalibrText::Tr(CalibrText::kAccessChecking), calSoundNone);
    // The QPointer becomes null if the page is destroyed, so a late answer does nothing.
    QPointer<TPageCalibrForm> self(this);
    client->zur_write_factory_access_code(
        ZurUnitID(), static_cast<uint32_t>(code),
        [self](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, uint16_t, uint16_t) {
            if (!self)
                return;
            const bool valid = self->ValidResponse(AID, AErrorCode, AErrorText);
            // The second argument tells AccessAnswerStatus whether the answer came from the unit
            // the page is talking to.
            self->ShowCalStatus(AccessAnswerStatus(valid, AID == self->ZurUnitID(), AErrorCode, AErrorText));
        });
}

void TPageCalibrForm::BtnCfgFactoryClick()
{
    const TFactoryInput in{CBProductCode->currentText(), CBVnom->currentText(), CBInom->currentText(),
                           CBVerHW->currentText(), ESN->text()};
    TDUR207_config_factory config{};
    // Applies the edited texts onto the last loaded config. check.Field selects the control to
    // focus, with 0 meaning none.
    const TFactoryCheck check = BuildFactoryConfig(in, config_factory, config);
    if (!check.Ok()) {
        // The order must match the Field numbering used by BuildFactoryConfig.
        QWidget *focus[] = {nullptr, CBProductCode, CBVnom, CBInom, CBVerHW, ESN};
        if (QWidget *w = focus[check.Field])
            w->setFocus();
        ShowCalStatus(check.Message, calSoundError);
        return;
    }
    TDUR207Client *client = ZurClient();
    if (!ZurConnected() || !client) {
        ShowCalStatus(CalibrText::Tr(CalibrText::kNotConnected), calSoundError);
        return;
    }
    // config_factory takes the written values at once, before the meter answers.
    config_factory = config;
    ShowCalStatus(CalibrText::Tr(CalibrText::kFactoryWriting), calSoundNone);
    QPointer<TPageCalibrForm> self(this);
    client->zur_write_config_factory(
        ZurUnitID(), config_factory,
        [self](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText, uint16_t, uint16_t) {
            if (!self)
                return;
            const bool valid = self->ValidResponse(AID, AErrorCode, AErrorText);
            if (valid)
                self->config_factory_loaded = false; // show what the meter took
            self->ShowCalStatus(FactoryAnswerStatus(valid, AID == self->ZurUnitID(), AErrorCode, AErrorText));
        });
}

void TPageCalibrForm::BtnCalibrateClick()
{
    // A second click while a step is pending is ignored.
    if (waiting_for_calibration)
        return;
    const TCalibrSelection sel = Selection();
    const TCalibrCheck check = CheckCalibrationConditions(sel, ERefValue->text(), ERefMeterConst->text(),
                                                          ZurConnected(), config_factory, zur_measurement_values());
    TDUR207Client *client = ZurClient();
    if (!check.Ok() || !client) {
        // When the conditions pass but there is no client, the step-not-connected text is shown
        // instead of check.Message.
        ShowCalStatus(check.Ok() ? CalibrText::Tr(CalibrText::kStepNotConnected) : check.Message, calSoundError);
        return;
    }
    ShowCalStatus(tr("Probíhá: %1 ...").arg(CalibrStepDescription(sel)), calSoundNone);
    FRunning = sel;
    // Each request gets a new generation number. If step 5 is sent, the link drops (ClearValues
    // ends the wait) and step 6 is sent, the late answer tagged 5 is ignored.
    const uint32_t generation = ++FCalGeneration;
    QPointer<TPageCalibrForm> self(this);
    client->zur_do_calibration(ZurUnitID(), check.Params,
                               [self, generation](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                  uint16_t, uint16_t, const std::vector<uint16_t> &AValues) {
                                   if (self)
                                       self->OnCalibrationAnswer(generation, AID, AErrorCode, AErrorText,
                                                                 AValues.empty() ? uint16_t(0xFFFF) : AValues[0]);
                               });
    waiting_for_calibration = true;
    // The current timeout is saved before it is raised, so EndCalibrationWait can restore it.
    saved_zur_connect_timeout = ZurConnectTimeout();
    SetZurConnectTimeout(kCalibrationConnectTimeout);
    SetCalibrationControlsEnabled(false);
}

void TPageCalibrForm::OnCalibrationAnswer(uint32_t AGeneration, uint8_t AID, TMBCBError AErrorCode,
                                          const QString &AErrorText, uint16_t AResult)
{
    // Handles an answer only if it has the newest generation, a step is still pending and it comes
    // from the current unit.
    if (AGeneration != FCalGeneration || !waiting_for_calibration || AID != ZurUnitID())
        return;
    EndCalibrationWait();
    const TCalibrAnswer answer =
        CalibrationAnswer(FRunning, ValidResponse(AID, AErrorCode, AErrorText), AErrorCode, AErrorText, AResult);
    ShowCalStatus(answer.Status);
    // Moves on to the next step only after a successful step and only when auto-advance is
    // checked.
    if (answer.Success && CHB_AutoNext->isChecked())
        BtnNextClick();
    BtnCalibrate->setFocus();
}

void TPageCalibrForm::BtnNextClick()
{
    if (waiting_for_calibration)
        return;
    // When CalibrNextStep gives nothing, the selection stays as it is.
    if (const std::optional<TCalibrSelection> next = CalibrNextStep(Selection()))
        SetSelection(*next);
}

void TPageCalibrForm::RefUpdateTimerTimer()
{
    // Polls only one reference read at a time, and never during a calibration step, while the port
    // is open and the page is active.
    if (!FPageIsActive || !CHB_RefZUR->isChecked() || !PortOpened() || waiting_for_msr_ref
        || waiting_for_calibration)
        return;
    // If the id text gives no unit id, or there is no client, this tick sends nothing.
    const std::optional<uint8_t> id = CalibrRefUnitID(ERefUnitID->text(), ZurUnitID());
    TDUR207Client *client = ZurClient();
    if (!id || !client)
        return;
    // Stored so on_zur_read_measurement_values can recognise the reference meter's answer.
    FRefUnitID = *id;
    client->zur_read_measurement_values(FRefUnitID);
    waiting_for_msr_ref = true;
}
