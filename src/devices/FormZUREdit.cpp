/*
 * Edits one TQALObj, held by reference, in a modal dialog. The constructor builds the widgets,
 * fills the serial combos and copies the entry in with ShowValues, and the port-type radios switch
 * between the COM tab and the network tab. OK runs TryAccept, which gathers every field into a
 * TZurEditInput and has CheckZurEditInput judge it. On failure it focuses the blamed field and
 * shows the message. On success it writes back the fields of the chosen port type and accepts.
 * EditZURObj runs the dialog and reports whether it ended with OK.
 */
#include "devices/FormZUREdit.h"

#include "app/FormDialogs.h"
#include "app/InputChecks.h"
#include "devices/ZurList.h"
#include "modbus/SerialPortTypes.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TQALEditForm::TQALEditForm(TQALObj &AQAL, TDialogProvider &ADialogs, QWidget *AParent)
    : QDialog(AParent),
      FQAL(AQAL),
      FDialogs(ADialogs)
{
    setObjectName(QStringLiteral("QALEditForm"));
    setWindowTitle(tr("Parametry připojení elektroměru"));
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    FEditCaption = new QLineEdit(this);
    FEditCaption->setObjectName(QStringLiteral("ECaption"));
    FEditUnitID = new QLineEdit(this);
    FEditUnitID->setObjectName(QStringLiteral("EUnitID"));
    form->addRow(tr("Popis elektroměru"), FEditCaption);
    form->addRow(tr("Adresa MODBUS (1..247)"), FEditUnitID);
    auto *radios = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    // Button ids equal the loop index, so 0, 1 and 2 line up with qptSerial, qptTCP and qptUDP;
    // ShowValues indexes FRadio by the port type and TryAccept casts the selected index back.
    const char *const radioNames[3] = {"RBCOM", "RBTCP", "RBUDP"};
    const QString radioTexts[3] = {QStringLiteral("COM"), QStringLiteral("TCP"), QStringLiteral("UDP")};
    for (int i = 0; i < 3; ++i) {
        FRadio[i] = new QRadioButton(radioTexts[i], this);
        FRadio[i]->setObjectName(QString::fromLatin1(radioNames[i]));
        group->addButton(FRadio[i], i);
        radios->addWidget(FRadio[i]);
        // A switch turns one radio off and another on; reacting only to the one turning on runs
        // PortTypeChosen once per switch.
        connect(FRadio[i], &QRadioButton::toggled, this, [this](bool AOn) {
            if (AOn)
                PortTypeChosen();
        });
    }
    form->addRow(tr("Typ portu"), radios);
    top->addLayout(form);

    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("PCPort"));
    FTabCOM = new QWidget;
    auto *comForm = new QFormLayout(FTabCOM);
    FComboPort = new QComboBox(FTabCOM);
    FComboPort->setObjectName(QStringLiteral("CBCOMPort"));
    // Editable so a port the enumeration did not list can be typed; TryAccept reads the typed
    // text.
    FComboPort->setEditable(true);
    FComboBaud = new QComboBox(FTabCOM);
    FComboBaud->setObjectName(QStringLiteral("CBCOMPortBdr"));
    FComboParity = new QComboBox(FTabCOM);
    FComboParity->setObjectName(QStringLiteral("CBCOMPortPty"));
    comForm->addRow(QStringLiteral("&Port"), FComboPort);
    comForm->addRow(tr("&Rychlost"), FComboBaud);
    comForm->addRow(tr("Pari&ta"), FComboParity);
    FTabNet = new QWidget;
    auto *netForm = new QFormLayout(FTabNet);
    FEditHost = new QLineEdit(FTabNet);
    FEditHost->setObjectName(QStringLiteral("EHost"));
    FEditPort = new QLineEdit(FTabNet);
    FEditPort->setObjectName(QStringLiteral("EPort"));
    netForm->addRow(tr("Adresa"), FEditHost);
    netForm->addRow(QStringLiteral("Port"), FEditPort);
    FTabs->addTab(FTabCOM, QStringLiteral("COM"));
    FTabs->addTab(FTabNet, QStringLiteral("TCP, UDP"));
    top->addWidget(FTabs);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
    // OK goes to TryAccept rather than accept, so a failed check keeps the dialog open with the
    // user's input.
    connect(buttons, &QDialogButtonBox::accepted, this, &TQALEditForm::TryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));

    // The combos must be filled before ShowValues, whose findText calls look the stored values up
    // among these items. Baud and parity positions are later cast straight to the enum values, so
    // the item order is taken as the enum order.
    QStringList items;
    EnumSerialPorts(items);
    FComboPort->addItems(items);
    FillBaudRateList(items);
    FComboBaud->addItems(items);
    FillParityList(items);
    FComboParity->addItems(items);
    ShowValues();
}

void TQALEditForm::ShowValues()
{
    FEditCaption->setText(FQAL.Caption);
    FEditUnitID->setText(QString::number(FQAL.UnitID));
    FEditPort->setText(QString::number(FQAL.Port));
    FEditHost->setText(FQAL.Host);
    FComboPort->setEditText(FQAL.COMPort);
    // A stored value with no matching item gives index -1, which leaves the combo without a
    // selection.
    FComboBaud->setCurrentIndex(FComboBaud->findText(BaudRateText(FQAL.COMPortBdr)));
    FComboParity->setCurrentIndex(FComboParity->findText(ParityText(FQAL.COMPortPty)));
    // A port type above qptUDP checks no radio; the explicit PortTypeChosen call still picks a
    // tab, the network one, because no checked radio reads as -1.
    if (FQAL.PortType <= qptUDP)
        FRadio[FQAL.PortType]->setChecked(true);
    PortTypeChosen();
}

int TQALEditForm::SelectedPortType() const
{
    for (int i = 0; i < 3; ++i)
        if (FRadio[i]->isChecked())
            return i;
    return -1;
}

void TQALEditForm::PortTypeChosen()
{
    FTabs->setCurrentWidget(SelectedPortType() == qptSerial ? FTabCOM : FTabNet);
}

void TQALEditForm::TryAccept()
{
    TZurEditInput in;
    in.Caption = FEditCaption->text();
    in.UnitID = FEditUnitID->text();
    in.PortType = SelectedPortType();
    in.Host = FEditHost->text();
    in.Port = FEditPort->text();
    in.COMPort = FComboPort->currentText();
    in.Baud = FComboBaud->currentIndex();
    in.Parity = FComboParity->currentIndex();
    const TZurEditCheck check = CheckZurEditInput(in);
    if (!check.Ok()) {
        // Puts the cursor in the field the check blamed; a field value not listed here leaves the
        // focus where it is.
        QWidget *focus = nullptr;
        switch (check.Field) {
        case zefCaption: focus = FEditCaption; break;
        case zefUnitID: focus = FEditUnitID; break;
        case zefHost: focus = FEditHost; break;
        case zefPort: focus = FEditPort; break;
        case zefCOMPort: focus = FComboPort; break;
        case zefBaud: focus = FComboBaud; break;
        case zefParity: focus = FComboParity; break;
        default: break;
        }
        if (focus)
            focus->setFocus();
        // The error box is parented to the dialog, the dialog stays open and the entry is
        // untouched.
        FDialogs.ShowErrorMessage(this, check.Message);
        return;
    }
    // Only now is the entry written: the caption trimmed, the unit id parsed again within 1..247
    // after the check has passed.
    FQAL.Caption = in.Caption.trimmed();
    FQAL.UnitID = static_cast<uint8_t>(*ParseWholeNumber(in.UnitID, 1, 247));
    FQAL.PortType = static_cast<TZurPortType>(in.PortType);
    // Only the chosen type's fields are written; the other type's fields keep their earlier
    // values, so switching to TCP leaves COMPort as it was.
    if (FQAL.PortType == qptSerial) {
        FQAL.COMPort = in.COMPort;
        FQAL.COMPortBdr = static_cast<TComPortBaudRate>(in.Baud);
        FQAL.COMPortPty = static_cast<TComPortParity>(in.Parity);
    } else {
        FQAL.Host = in.Host;
        FQAL.Port = static_cast<uint16_t>(*ParseWholeNumber(in.Port, 1, 65535));
    }
    accept();
}

bool EditZURObj(TQALObj &AZurObj, TDialogProvider &ADialogs, QWidget *AParent)
{
    // The dialog lives on the stack and exec blocks until it closes; Cancel or closing the window
    // gives false.
    TQALEditForm dlg(AZurObj, ADialogs, AParent);
    return dlg.exec() == QDialog::Accepted;
}
