/*
 * Edits the meter's user configuration and runs two related meter commands. The configuration is
 * requested while the page is visible, until one valid answer has filled the form. The
 * config_readed flag gates both the request and the filling, and a write or a reload clears it so
 * the meter's values are read back. Field texts travel as a TSetupInput, which is validated
 * against the cached factory nominal voltage and turned into a record together with the cached
 * user configuration before the write. The derived labels beside the ratios and thresholds are
 * recomputed from the form on every edit. The PIN change and the address assignment by serial
 * number send their own commands and handle their own answers.
 */
#include "service/FormPageSetup.h"

#include "app/FormDialogs.h"
#include "meter/DUR207Client.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const char *const kNote = QT_TRANSLATE_NOOP(
    "TPageSetupForm",
    "(*) Stejný čas jako je nastaven u parametru: \"Min. doba trvání přetížení\" je použit pro interval "
    "průměrování proudu. V křivce: \"Zatížení [A]\" se objevují maximální hodnoty tohoto klouzavého průměru...");

// A width of 0 or less leaves the field without a maximum width; the description, new address and
// serial number fields use this.
QLineEdit *NewEdit(const char *AName, QWidget *AParent, int AWidth = 110)
{
    auto *e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    if (AWidth > 0)
        e->setMaximumWidth(AWidth);
    return e;
}

QLabel *NewLabel(const char *AName, QWidget *AParent)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    l->setMinimumWidth(110);
    return l;
}

// Dark palettes fill an empty check box with the list's own background, so
// unchecked entries showed no box at all; a frame in the text colour keeps
// every box visible in any theme.
class TFramedCheckDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The default painting comes first, so the frame is drawn over the finished check box and only
    // adds an outline.
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
        if (!(AIndex.flags() & Qt::ItemIsUserCheckable))
            return;
        QStyleOptionViewItem opt = AOption;
        // initStyleOption fills in this item's check features and state; without them the style
        // could not locate the indicator.
        initStyleOption(&opt, AIndex);
        const QWidget *view = opt.widget;
        // Falls back to the application style when the option carries no widget.
        QStyle *style = view ? view->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
        if (!box.isValid())
            return;
        QColor frame = opt.palette.color(QPalette::Text);
        // The text colour at 55% opacity gives a frame that shows on light and dark backgrounds
        // alike.
        frame.setAlphaF(0.55f);
        APainter->save();
        APainter->setRenderHint(QPainter::Antialiasing, false);
        APainter->setPen(QPen(frame, 1));
        APainter->setBrush(Qt::NoBrush);
        // With antialiasing off, a 1-pixel pen draws a rectangle one pixel wider and taller than
        // the one given, so shrinking it by one keeps the frame on the indicator's own pixels. For
        // example, a 13 by 13 box at (x, y) is outlined from (x, y) to (x+12, y+12).
        APainter->drawRect(box.adjusted(0, 0, -1, -1));
        APainter->restore();
    }
};

} // namespace

TPageSetupForm::TPageSetupForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageSetupForm"));

    // ---- Configuration fields ----
    auto *cfg = new QGroupBox(tr("Konfigurace elektroměru"), this);
    auto *grid = new QGridLayout(cfg);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Each call puts the caption, the field and an optional unit or derived label into the next
    // row, since row is captured by reference. The caption is the field's buddy, so its shortcut
    // focuses the field.
    auto addRow = [&](const QString &ACaption, QWidget *AField, QWidget *ABeside = nullptr) {
        auto *caption = new QLabel(ACaption, cfg);
        caption->setBuddy(AField);
        grid->addWidget(caption, row, 0);
        grid->addWidget(AField, row, 1);
        if (ABeside)
            grid->addWidget(ABeside, row, 2);
        ++row;
    };
    auto unit = [cfg](const QString &AText) { return new QLabel(AText, cfg); };

    Emodbus_address = NewEdit("Emodbus_address", cfg);
    addRow(tr("Adresa elektroměru (MODBUS)"), Emodbus_address, unit(QStringLiteral("1-247")));
    CBmodbus_baudrate = new QComboBox(cfg);
    CBmodbus_baudrate->setObjectName(QStringLiteral("CBmodbus_baudrate"));
    CBmodbus_baudrate->setMinimumWidth(110);
    addRow(tr("Rychlost komunikace"), CBmodbus_baudrate);
    ECTR = NewEdit("ECTR", cfg);
    LCTR = NewLabel("LCTR", cfg);
    addRow(tr("Převod MTP"), ECTR, LCTR);
    EVTR = NewEdit("EVTR", cfg);
    LVTR = NewLabel("LVTR", cfg);
    addRow(tr("Převod MTN"), EVTR, LVTR);
    EMC = NewEdit("EMC", cfg);
    addRow(tr("Konstanta elektroměru"), EMC, unit(QStringLiteral("imp./kWh")));
    CBmode_3p3w = new QComboBox(cfg);
    CBmode_3p3w->setObjectName(QStringLiteral("CBmode_3p3w"));
    CBmode_3p3w->setMinimumWidth(170);
    addRow(tr("Způsob zapojení"), CBmode_3p3w);
    Evoltage_over_Th = NewEdit("Evoltage_over_Th", cfg);
    LVover = NewLabel("LVover", cfg);
    addRow(tr("Práh přepětí (%Un)"), Evoltage_over_Th, LVover);
    Evoltage_sag_Th = NewEdit("Evoltage_sag_Th", cfg);
    LVsag = NewLabel("LVsag", cfg);
    addRow(tr("Práh podpětí (%Un)"), Evoltage_sag_Th, LVsag);
    Evoltage_loss_Th = NewEdit("Evoltage_loss_Th", cfg);
    LVloss = NewLabel("LVloss", cfg);
    addRow(tr("Práh výpadku (%Un)"), Evoltage_loss_Th, LVloss);
    Ecurrent_over_Th = NewEdit("Ecurrent_over_Th", cfg);
    LIover = NewLabel("LIover", cfg);
    addRow(tr("Práh proudového přetížení (%In)"), Ecurrent_over_Th, LIover);
    Eoverload_duration = NewEdit("Eoverload_duration", cfg);
    addRow(tr("Min. doba trvání přetížení (*)"), Eoverload_duration, unit(QStringLiteral("s")));
    ETHD_voltage_Th = NewEdit("ETHD_voltage_Th", cfg);
    addRow(tr("Práh THD pro napětí"), ETHD_voltage_Th, unit(QStringLiteral("%")));
    ETHD_current_Th = NewEdit("ETHD_current_Th", cfg);
    addRow(tr("Práh THD pro proud"), ETHD_current_Th, unit(QStringLiteral("%")));
    EMaxkW = NewEdit("EMaxkW", cfg);
    addRow(tr("Limitní výkon (1/4h)"), EMaxkW, unit(QStringLiteral("kW")));
    // An empty 6-pixel row separates the numeric fields from the description.
    grid->setRowMinimumHeight(row++, 6);
    auto *descCaption = new QLabel(tr("Popis, označení elektroměru:"), cfg);
    grid->addWidget(descCaption, row++, 0, 1, 3);
    EDesc = NewEdit("EDesc", cfg, 0);
    EDesc->setMinimumWidth(300);
    descCaption->setBuddy(EDesc);
    grid->addWidget(EDesc, row++, 0, 1, 3);
    // The stretch row below the description keeps all rows packed at the top of the group.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    // ---- Profile 1 quantities ----
    auto *stream = new QGroupBox(tr("Profil 1, neagregovaná data:"), this);
    auto *streamLayout = new QVBoxLayout(stream);
    CHLBmstream = new QListWidget(stream);
    CHLBmstream->setObjectName(QStringLiteral("CHLBmstream"));
    // Items are checkable and enabled but not selectable, so a click only toggles the check.
    // FillForm and FormInput address the first kMStreamCount items by position, so the list order
    // must match TSetupInput::mstream.
    for (const QString &text : SetupMStreamItems()) {
        auto *item = new QListWidgetItem(text, CHLBmstream);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The list is the delegate's parent and so owns it.
    CHLBmstream->setItemDelegate(new TFramedCheckDelegate(CHLBmstream));
    CHLBmstream->setMinimumWidth(230);
    streamLayout->addWidget(CHLBmstream, 1);
    auto *allNone = new QHBoxLayout;
    auto *btnAll = new QPushButton(tr("[x] Vše"), stream);
    btnAll->setObjectName(QStringLiteral("BtnMStreamAll"));
    auto *btnNone = new QPushButton(tr("[ ] Nic"), stream);
    btnNone->setObjectName(QStringLiteral("BtnMStreamNone"));
    allNone->addWidget(btnAll);
    allNone->addWidget(btnNone);
    allNone->addStretch(1);
    streamLayout->addLayout(allNone);

    // ---- PIN and address by serial number ----
    auto *side = new QVBoxLayout;
    auto *pinBox = new QGroupBox(QStringLiteral("PIN"), this);
    auto *pinLayout = new QVBoxLayout(pinBox);
    BtnChangePIN = new QPushButton(tr("Změnit PIN"), pinBox);
    BtnChangePIN->setObjectName(QStringLiteral("BtnChangePIN"));
    pinLayout->addWidget(BtnChangePIN);
    side->addWidget(pinBox);

    auto *idBox = new QGroupBox(tr("Adresa dle výrobního čísla"), this);
    auto *idGrid = new QGridLayout(idBox);
    ENewAddr = NewEdit("ENewAddr", idBox, 0);
    ESN = NewEdit("ESN", idBox, 0);
    auto *addrCaption = new QLabel(tr("Adresa"), idBox);
    addrCaption->setBuddy(ENewAddr);
    auto *snCaption = new QLabel(QStringLiteral("SN"), idBox);
    snCaption->setBuddy(ESN);
    idGrid->addWidget(addrCaption, 0, 0);
    idGrid->addWidget(ENewAddr, 0, 1);
    idGrid->addWidget(snCaption, 1, 0);
    idGrid->addWidget(ESN, 1, 1);
    BtnSetID = new QPushButton(tr("Přidělit adresu dle výrobního čísla"), idBox);
    BtnSetID->setObjectName(QStringLiteral("BtnSetID"));
    idGrid->addWidget(BtnSetID, 2, 0, 1, 2);
    side->addWidget(idBox);
    side->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(cfg, 0);
    top->addWidget(stream, 0);
    top->addLayout(side, 0);
    top->addStretch(1);

    // ---- Note and the write buttons ----
    auto *note = new QLabel(tr(kNote), this);
    note->setObjectName(QStringLiteral("LNote"));
    note->setWordWrap(true);
    BtnSetup = new QPushButton(tr("Nastavit!"), this);
    BtnSetup->setObjectName(QStringLiteral("BtnSetup"));
    BtnSetup->setDefault(true);
    BtnSetup->setAutoDefault(true);
    BtnSetup->setMinimumWidth(140);
    BtnReload = new QPushButton(tr("Zrušit změny, znovu načíst..."), this);
    BtnReload->setObjectName(QStringLiteral("BtnReload"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnSetup);
    buttons->addWidget(BtnReload);
    buttons->addStretch(1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(12, 12, 12, 12);
    page->addLayout(top, 1);
    page->addWidget(note);
    page->addLayout(buttons);

    // Derived labels follow every change and every focus loss.
    for (QLineEdit *e : {ECTR, EVTR, Evoltage_over_Th, Evoltage_sag_Th, Evoltage_loss_Th, Ecurrent_over_Th}) {
        connect(e, &QLineEdit::textChanged, this, &TPageSetupForm::UpdateDerivedLabels);
        connect(e, &QLineEdit::editingFinished, this, &TPageSetupForm::UpdateDerivedLabels);
    }
    // The connection mode is part of FormInput too, so switching it recomputes the labels.
    connect(CBmode_3p3w, &QComboBox::currentIndexChanged, this, &TPageSetupForm::UpdateDerivedLabels);
    connect(btnAll, &QPushButton::clicked, this, [this] { SetAllMStream(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { SetAllMStream(false); });
    connect(BtnSetup, &QPushButton::clicked, this, &TPageSetupForm::BtnSetupClick);
    connect(BtnReload, &QPushButton::clicked, this, &TPageSetupForm::BtnReloadClick);
    connect(BtnChangePIN, &QPushButton::clicked, this, &TPageSetupForm::BtnChangePINClick);
    connect(BtnSetID, &QPushButton::clicked, this, &TPageSetupForm::BtnSetIDClick);
}

void TPageSetupForm::onPageEnter()
{
    TPageZurForm::onPageEnter();
    config_readed = false; // read again on every visit
}

void TPageSetupForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    TPageZurForm::RefreshValues(ARefreshData);
    // Once config_readed is set the request stops, so the form is not refilled while the operator
    // edits. onPageEnter, ClearValues and a successful write reset the flag.
    if (FPageIsActive && !config_readed)
        ARefreshData << refresh_config_user;
}

void TPageSetupForm::ClearValues()
{
    TPageZurForm::ClearValues();
    config_readed = false;
    // findChildren reaches every line edit of the page, including the address and serial fields of
    // the address group, not just the configuration fields.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    // Emptied combo boxes have index -1, which FormInput passes on until FillForm refills them.
    CBmodbus_baudrate->clear();
    CBmode_3p3w->clear();
    SetAllMStream(false);
    // The labels are cleared last, because clearing the edits and combos above emits change
    // signals that recompute the labels from the emptied form.
    for (QLabel *l : {LCTR, LVTR, LVover, LVsag, LVloss, LIover})
        l->clear();
}

void TPageSetupForm::on_zur_read_config_user(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                             const TDUR207_config_user &Adata)
{
    TPageZurForm::on_zur_read_config_user(AID, AErrorCode, AErrorText, Adata);
    // Other pages ask for the user configuration too; once the form holds
    // one, their answers must not overwrite what the operator is typing.
    if (!ValidResponse(AID, AErrorCode, AErrorText) || config_readed)
        return;
    config_readed = true;
    FillForm(Adata);
}

void TPageSetupForm::FillForm(const TDUR207_config_user &AConfig)
{
    const TSetupInput in = SetupInputFromRecord(AConfig);
    Emodbus_address->setText(in.modbus_address);
    // The combos are refilled on every fill because ClearValues leaves them empty; setting the
    // index only takes effect once the items exist.
    CBmodbus_baudrate->clear();
    CBmodbus_baudrate->addItems(SetupBaudItems());
    CBmodbus_baudrate->setCurrentIndex(in.modbus_baudrate);
    ECTR->setText(in.CTR);
    EVTR->setText(in.VTR);
    EMC->setText(in.meter_constant);
    CBmode_3p3w->clear();
    CBmode_3p3w->addItems(SetupConnectionItems());
    CBmode_3p3w->setCurrentIndex(in.mode_3p3w);
    Evoltage_over_Th->setText(in.voltage_over_Th);
    Evoltage_sag_Th->setText(in.voltage_sag_Th);
    Evoltage_loss_Th->setText(in.voltage_loss_Th);
    Ecurrent_over_Th->setText(in.current_over_Th);
    Eoverload_duration->setText(in.overload_duration);
    ETHD_voltage_Th->setText(in.THD_voltage_Th);
    ETHD_current_Th->setText(in.THD_current_Th);
    EMaxkW->setText(in.max_power_kW);
    // The list must hold at least kMStreamCount items, as built in the constructor from
    // SetupMStreamItems.
    for (int i = 0; i < TSetupInput::kMStreamCount; ++i)
        CHLBmstream->item(i)->setCheckState(in.mstream[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    EDesc->setText(in.description);
    // Each setText above already recomputed the labels from a partly filled form; this final call
    // computes them from the complete one.
    UpdateDerivedLabels();
}

TSetupInput TPageSetupForm::FormInput() const
{
    TSetupInput in;
    in.modbus_address = Emodbus_address->text();
    // -1 while the combo is empty.
    in.modbus_baudrate = CBmodbus_baudrate->currentIndex();
    in.CTR = ECTR->text();
    in.VTR = EVTR->text();
    in.meter_constant = EMC->text();
    in.mode_3p3w = CBmode_3p3w->currentIndex();
    in.voltage_over_Th = Evoltage_over_Th->text();
    in.voltage_sag_Th = Evoltage_sag_Th->text();
    in.voltage_loss_Th = Evoltage_loss_Th->text();
    in.current_over_Th = Ecurrent_over_Th->text();
    in.overload_duration = Eoverload_duration->text();
    in.THD_voltage_Th = ETHD_voltage_Th->text();
    in.THD_current_Th = ETHD_current_Th->text();
    in.max_power_kW = EMaxkW->text();
    for (int i = 0; i < TSetupInput::kMStreamCount; ++i)
        in.mstream[size_t(i)] = CHLBmstream->item(i)->checkState() == Qt::Checked;
    in.description = EDesc->text();
    return in;
}

void TPageSetupForm::UpdateDerivedLabels()
{
    // Built from the form as it stands and from the cached factory configuration, so the labels
    // follow edits before anything is written.
    const TSetupLabels l = SetupDerivedLabels(FormInput(), zur_config_factory());
    LCTR->setText(l.LCTR);
    LVTR->setText(l.LVTR);
    LVover->setText(l.LVover);
    LVsag->setText(l.LVsag);
    LVloss->setText(l.LVloss);
    LIover->setText(l.LIover);
}

QWidget *TPageSetupForm::FieldWidget(TSetupField AField) const
{
    switch (AField) {
    case sfModbusAddress: return Emodbus_address;
    case sfBaudrate: return CBmodbus_baudrate;
    case sfCTR: return ECTR;
    case sfVTR: return EVTR;
    case sfMC: return EMC;
    case sfMode3p3w: return CBmode_3p3w;
    case sfVoltageOver: return Evoltage_over_Th;
    case sfVoltageSag: return Evoltage_sag_Th;
    case sfVoltageLoss: return Evoltage_loss_Th;
    case sfCurrentOver: return Ecurrent_over_Th;
    case sfOverloadDuration: return Eoverload_duration;
    case sfTHDVoltage: return ETHD_voltage_Th;
    case sfTHDCurrent: return ETHD_current_Th;
    case sfMaxkW: return EMaxkW;
    case sfDesc: return EDesc;
    case sfNewAddr: return ENewAddr;
    case sfSN: return ESN;
    case sfNone: break;
    }
    // sfNone yields nullptr; FailCheck then only shows the message.
    return nullptr;
}

void TPageSetupForm::FailCheck(const TSetupCheck &ACheck)
{
    // Focus goes to the failing field, so that is the one the operator corrects.
    if (QWidget *w = FieldWidget(ACheck.Field))
        w->setFocus();
    ShowErrorMessage(ACheck.Message);
}

void TPageSetupForm::SetAllMStream(bool AChecked)
{
    for (int i = 0; i < CHLBmstream->count(); ++i)
        CHLBmstream->item(i)->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

void TPageSetupForm::BtnSetupClick()
{
    const TSetupInput in = FormInput();
    // Validation needs the nominal voltage from the cached factory configuration; nothing is sent
    // if any field fails.
    const TSetupCheck check = ValidateSetup(in, zur_config_factory().nominal_voltage_V);
    if (!check.Ok()) {
        FailCheck(check);
        return;
    }
    const TDUR207_config_user cached = zur_config_user();
    // Both the input and the cached record go into the new record, and the confirmation text
    // receives the new and the cached record.
    const TDUR207_config_user config = SetupRecordFromInput(in, cached);
    // Nothing is written if the operator declines or the function is unavailable; the question
    // comes first.
    if (!AskOkCancel(SetupConfirmText(config, cached)) || !CheckFunctionAvailable(true))
        return;
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    SetStatusText(SetupText::Tr(SetupText::kWriting));
    // The write answer may come after the page is destroyed; the guarded pointer makes the
    // callback do nothing then.
    QPointer<TPageSetupForm> self(this);
    client->zur_write_config_user(ZurUnitID(), config, [self](uint8_t AID, TMBCBError AErrorCode,
                                                              const QString &AErrorText, uint16_t, uint16_t) {
        if (!self)
            return;
        if (self->ValidResponse(AID, AErrorCode, AErrorText)) {
            self->SetStatusText(SetupText::Tr(SetupText::kWritten));
            self->PostInfoMessage(SetupText::Tr(SetupText::kWritten));
            self->config_readed = false; // read back what the meter took
        } else {
            // On failure config_readed stays set, so the operator's values remain in the form for
            // another try.
            self->PostErrorMessage(AErrorText);
        }
    });
}

void TPageSetupForm::BtnReloadClick()
{
    // Discarding the edits means clearing the form and resetting the flag; the next refresh while
    // the page is active reads the meter again.
    ClearValues();
}

void TPageSetupForm::BtnChangePINClick()
{
    if (!CheckFunctionAvailable(false))
        return;
    uint32_t pin = 0;
    uint32_t newPin = 0;
    // Nothing happens if the dialog is cancelled. pin is the PIN entered as the current one and is
    // sent with newPin.
    if (!Dialogs().AskNewPIN(this, pin, newPin))
        return;
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    // Stored at once, so the next PIN check already sends the new PIN.
    const uint32_t previous = zur_pin();
    Set_zur_pin(newPin);
    QPointer<TPageSetupForm> self(this);
    // previous and newPin are captured so that the answer can undo only its own change.
    client->zur_write_pin_new(ZurUnitID(), pin, newPin, [self, previous, newPin](uint8_t AID, TMBCBError AErrorCode,
                                                                                 const QString &AErrorText, uint16_t,
                                                                                 uint16_t) {
        if (!self)
            return;
        if (self->ValidResponse(AID, AErrorCode, AErrorText)) {
            self->SetStatusText(SetupText::Tr(SetupText::kPinChanged));
            self->PostInfoMessage(SetupText::Tr(SetupText::kPinChanged));
            return;
        }
        // A refused change left the meter's PIN as it was; keeping the new
        // one would make every later PIN check fail first.
        if (AErrorCode == cbe_ILLEGAL_DATA_VALUE && self->zur_pin() == newPin)
            self->Set_zur_pin(previous);
        self->PostErrorMessage(PinChangeErrorText(AErrorCode, AErrorText));
    });
}

void TPageSetupForm::BtnSetIDClick()
{
    TSetIDInput id;
    // ValidateSetID parses both texts into id; on failure the check names the field to focus.
    const TSetupCheck check = ValidateSetID(ENewAddr->text(), ESN->text(), id);
    if (!check.Ok()) {
        FailCheck(check);
        return;
    }
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    // Disabled until the answer comes, so one click sends one request.
    BtnSetID->setEnabled(false);
    QPointer<TPageSetupForm> self(this);
    // Addressed by serial number rather than by the current unit ID, so the unit ID passed to the
    // callback is ignored.
    client->zur_change_unit_id(id.NewAddr, id.SerialNumber, [self](uint8_t, TMBCBError AErrorCode,
                                                                   const QString &AErrorText, uint16_t, uint16_t) {
        if (!self)
            return;
        self->BtnSetID->setEnabled(true);
        // A broadcast has no answer; only a request that never left (port
        // closed) is worth telling about.
        if (AErrorCode != cbeNoError)
            self->PostErrorMessage(AErrorText);
    });
}
