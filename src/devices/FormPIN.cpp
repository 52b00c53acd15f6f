#include "devices/FormPIN.h"

#include "app/InputChecks.h"
#include "app/ShellLogic.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

// A sign or a hexadecimal prefix typed on its way to a number: not a number
// yet, but not a wrong character either, so the field is kept (otherwise a
// hexadecimal PIN could only be pasted, never typed).
bool IsNumberPrefix(const QString &AText)
{
    QString s = AText.trimmed();
    if (s.startsWith(u'-') || s.startsWith(u'+'))
        s.remove(0, 1);
    return s.isEmpty() || s == QStringLiteral("$") || s.compare(QStringLiteral("0x"), Qt::CaseInsensitive) == 0;
}

// The field's number; a text that cannot become one empties the field.
std::optional<uint32_t> FieldNumber(QLineEdit *AEdit)
{
    const auto v = ParseIntegerText(AEdit->text());
    if (!v && !IsNumberPrefix(AEdit->text()))
        AEdit->clear();
    return v;
}

QLineEdit *PinEdit(const QString &AName, QWidget *AParent)
{
    auto *e = new QLineEdit(AParent);
    e->setObjectName(AName);
    e->setEchoMode(QLineEdit::Password);
    // An asterisk per typed character, whatever bullet the style would use.
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return e;
}

} // namespace

TPINForm::TPINForm(bool ANewPIN, QWidget *AParent)
    : QDialog(AParent),
      FAskNew(ANewPIN)
{
    setObjectName(QStringLiteral("PINForm"));
    setWindowTitle(tr("Přihlášení do elektroměru"));
    auto *grid = new QGridLayout(this);
    FEditPIN = PinEdit(QStringLiteral("EPIN"), this);
    FEditNew = PinEdit(QStringLiteral("EPINNew"), this);
    FEditNew2 = PinEdit(QStringLiteral("EPINNew2"), this);
    FLabelNew = new QLabel(tr("Nový PIN"), this);
    FLabelNew2 = new QLabel(tr("Nový PIN (znovu)"), this);
    grid->addWidget(new QLabel(tr("PIN elektroměru"), this), 0, 0);
    grid->addWidget(FEditPIN, 0, 1);
    grid->addWidget(FLabelNew, 1, 0);
    grid->addWidget(FEditNew, 1, 1);
    grid->addWidget(FLabelNew2, 2, 0);
    grid->addWidget(FEditNew2, 2, 1);
    FBtnOK = new QPushButton(QStringLiteral("OK"), this);
    FBtnOK->setObjectName(QStringLiteral("BtnOK"));
    FBtnOK->setDefault(true);
    FBtnOK->setEnabled(false);
    grid->addWidget(FBtnOK, 3, 1, Qt::AlignRight);
    grid->setColumnMinimumWidth(1, 160);
    // The hidden rows take no room, so the PIN-only form is shorter by them.
    FLabelNew->setVisible(FAskNew);
    FEditNew->setVisible(FAskNew);
    FLabelNew2->setVisible(FAskNew);
    FEditNew2->setVisible(FAskNew);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit *e : {FEditPIN, FEditNew, FEditNew2})
        connect(e, &QLineEdit::textChanged, this, &TPINForm::CheckEntries);
    connect(FBtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TPINForm::CheckEntries()
{
    // Every field is checked (and emptied when wrong), not only up to the
    // first failure, so a wrong character never survives in any field.
    const auto pin = FieldNumber(FEditPIN);
    bool ok = pin.has_value();
    if (pin)
        FPIN = *pin;
    if (FAskNew) {
        const auto n1 = FieldNumber(FEditNew);
        const auto n2 = FieldNumber(FEditNew2);
        if (n1)
            FPINnew = *n1;
        ok = ok && n1 && n2 && *n1 == *n2;
    }
    FBtnOK->setEnabled(ok);
}
