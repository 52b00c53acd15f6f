#pragma once
// TPINForm: "Přihlášení do elektroměru", asks for the meter's PIN or, in the
// PIN-change form, for the current PIN and a new PIN twice. OK is enabled
// only while the fields hold valid numbers; there is no Cancel button,
// closing the window cancels.

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class TPINForm : public QDialog
{
    Q_OBJECT
public:
    TPINForm(bool ANewPIN, QWidget *AParent = nullptr);

    uint32_t FPIN = 0;
    uint32_t FPINnew = 0;

private:
    void CheckEntries();

    bool FAskNew;
    QLineEdit *FEditPIN;
    QLineEdit *FEditNew;
    QLineEdit *FEditNew2;
    QLabel *FLabelNew;
    QLabel *FLabelNew2;
    QPushButton *FBtnOK;
};
