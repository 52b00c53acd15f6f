/*
 * Shows the meter's six energy registers in read-only fields, three for consumption and three for
 * delivery, along with the time of the last clearing and a button that clears them. RefreshValues
 * requests energy and the statistics timestamps only while the page is active. The two read
 * handlers write the fields once ValidResponse accepts a reply. The clear button asks for
 * confirmation and checks that the function is available before it sends the clear request through
 * the client. A callback handles the reply after first checking that the page still exists.
 */
#include "pages/FormPageKWH.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207DateTime.h"
#include "pages/LiveTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// The user-visible texts are marked for translation under the TPageKWHForm context and passed
// through tr() where they are used.
const char *const kTextAskClear =
    QT_TRANSLATE_NOOP("TPageKWHForm", "Opravdu chcete vynulovat hlavní číselníky elektroměru?");
const char *const kTextClearing = QT_TRANSLATE_NOOP("TPageKWHForm", "Nulování číselníků...");
const char *const kTextCleared =
    QT_TRANSLATE_NOOP("TPageKWHForm", "Nulování číselníků elektroměru bylo provedeno!");

} // namespace

TPageKWHForm::TPageKWHForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageKWHForm"));

    // The grid's columns are: 0 caption, 1 value, 2 unit, 3 an empty 24-pixel spacer, 4 the clear
    // button and last-clear time, and 5 a stretch column that takes the remaining width.
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    QFont valueFont = font();
    valueFont.setPixelSize(16);
    int row = 0;
    // Appends one caption/value/unit row at row and advances it. row is captured by reference, so
    // the constructor sees the advanced value after each call.
    const auto addRow = [&](const QString &ACaption, const char *AName, const QString &AUnit) {
        auto *caption = new QLabel(ACaption, this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(AName));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        edit->setFont(valueFont);
        edit->setMinimumWidth(200);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(AUnit, this), row, 2);
        ++row;
        return edit;
    };
    const QString kWh = QStringLiteral("kWh");
    const QString kVAh = QStringLiteral("kVAh");
    EAP = addRow(tr("Činný odběr"), "EAP", kWh);
    EAP_RP = addRow(tr("Jalový odběr (L)"), "EAP_RP", kVAh);
    EAP_RN = addRow(tr("Jalová dodávka (C)"), "EAP_RN", kVAh);
    // A 16-pixel empty row at index 3 separates the consumption rows 0-2 from the delivery rows
    // 4-6. row is left at 7, which becomes the stretch row below.
    grid->setRowMinimumHeight(row++, 16);
    EAN = addRow(tr("Činná dodávka"), "EAN", kWh);
    EAN_RP = addRow(tr("Jalový odběr (C)"), "EAN_RP", kVAh);
    EAN_RN = addRow(tr("Jalová dodávka (L)"), "EAN_RN", kVAh);

    BtnClear = new QPushButton(tr("Vynulovat!"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    QFont bold = BtnClear->font();
    bold.setBold(true);
    BtnClear->setFont(bold);
    grid->setColumnMinimumWidth(3, 24);
    // The button column shares rows 0-2 with the first three registers.
    grid->addWidget(BtnClear, 0, 4);
    grid->addWidget(new QLabel(tr("Poslední nulování:"), this), 1, 4);
    LClearTime = new QLabel(this);
    LClearTime->setObjectName(QStringLiteral("LClearTime"));
    LClearTime->setFont(bold);
    grid->addWidget(LClearTime, 2, 4);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(5, 1);
    connect(BtnClear, &QPushButton::clicked, this, &TPageKWHForm::BtnClearClick);
}

// Blanks all six registers and the last-clear time until new replies arrive.
void TPageKWHForm::ClearValues()
{
    TPageZurForm::ClearValues();
    for (QLineEdit *edit : {EAP, EAP_RP, EAP_RN, EAN, EAN_RP, EAN_RN})
        edit->clear();
    LClearTime->clear();
}

void TPageKWHForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    TPageZurForm::RefreshValues(ARefreshData);
    if (FPageIsActive)
        ARefreshData << refresh_energy << refresh_statistics_dt;
}

// Each register arrives as two fields, a kilo-unit part and a base-unit part, and EnergyText turns
// each pair into one text. An invalid reply leaves all six fields unchanged.
void TPageKWHForm::on_zur_read_energy(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                      const TDUR207_energy &Adata)
{
    TPageZurForm::on_zur_read_energy(AID, AErrorCode, AErrorText, Adata);
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    EAP->setText(EnergyText(Adata.AP_energy_kWh, Adata.AP_energy_Wh));
    EAP_RP->setText(EnergyText(Adata.AP_RP_energy_kVArh, Adata.AP_RP_energy_VArh));
    EAP_RN->setText(EnergyText(Adata.AP_RN_energy_kVArh, Adata.AP_RN_energy_VArh));
    EAN->setText(EnergyText(Adata.AN_energy_kWh, Adata.AN_energy_Wh));
    EAN_RP->setText(EnergyText(Adata.AN_RP_energy_kVArh, Adata.AN_RP_energy_VArh));
    EAN_RN->setText(EnergyText(Adata.AN_RN_energy_kVArh, Adata.AN_RN_energy_VArh));
}

void TPageKWHForm::on_zur_read_statistics_dt(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                             const TDUR207_statistics_dt &Adata)
{
    TPageZurForm::on_zur_read_statistics_dt(AID, AErrorCode, AErrorText, Adata);
    // Only a valid reply changes the label; otherwise it keeps its previous text.
    if (ValidResponse(AID, AErrorCode, AErrorText))
        LClearTime->setText(FormatPackedDateTime(Adata.dt_last_energy_clear));
}

void TPageKWHForm::BtnClearClick()
{
    // Confirmation comes first, so the availability check runs only after the user agrees.
    if (!AskOkCancel(tr(kTextAskClear)) || !CheckFunctionAvailable(true))
        return;
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    SetStatusText(tr(kTextClearing));
    // The reply can arrive after the page has been deleted. The QPointer is then null, and the
    // callback returns without touching the page.
    QPointer<TPageKWHForm> self(this);
    client->zur_clear_energy(ZurUnitID(), [self](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                 uint16_t, uint16_t) {
        if (!self)
            return;
        if (self->ValidResponse(AID, AErrorCode, AErrorText)) {
            self->SetStatusText(tr(kTextCleared));
            self->PostInfoMessage(tr(kTextCleared));
        } else {
            self->PostErrorMessage(AErrorText);
        }
    });
}
