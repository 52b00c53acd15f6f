// The connection dialog's checks and write-back, and the PIN dialog's live
// number check, driven through their controls.

#include "common/RecordingDialogs.h"
#include "app/InputChecks.h"
#include "devices/FormPIN.h"
#include "devices/FormZUREdit.h"
#include "devices/ZurList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Looks up a named control of type T; a missing one ends the whole run with qFatal instead of
// returning null, so a renamed control fails at once.
template <class T>
T *Child(QWidget *AParent, const char *AName)
{
    T *w = AParent->findChild<T *>(QString::fromLatin1(AName));
    if (!w)
        qFatal("no control %s", AName);
    return w;
}

// A TCP entry that also carries COM values, so the tests can see which port type's fields get
// written back.
TQALObj TcpEntry()
{
    TQALObj o;
    o.Caption = QStringLiteral("Rozvaděč 1");
    o.UnitID = 5;
    o.PortType = qptTCP;
    o.Host = QStringLiteral("10.0.0.7");
    o.Port = 1502;
    o.COMPort = QStringLiteral("ttyUSB3");
    o.COMPortBdr = br9600;
    o.COMPortPty = ptEVEN;
    return o;
}

} // namespace

class TTestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void zurEditShowsEntry()
    {
        TQALObj o = TcpEntry();
        TRecordingDialogs d;
        TQALEditForm f(o, d);
        QCOMPARE(f.windowTitle(), QStringLiteral("Parametry připojení elektroměru"));
        QCOMPARE(Child<QLineEdit>(&f, "ECaption")->text(), o.Caption);
        QCOMPARE(Child<QLineEdit>(&f, "EUnitID")->text(), QStringLiteral("5"));
        QCOMPARE(Child<QLineEdit>(&f, "EPort")->text(), QStringLiteral("1502"));
        QVERIFY(Child<QRadioButton>(&f, "RBTCP")->isChecked());
        // The port tab follows the port type: index 1 for TCP and UDP, 0 for COM.
        QCOMPARE(Child<QTabWidget>(&f, "PCPort")->currentIndex(), 1);
        QCOMPARE(Child<QComboBox>(&f, "CBCOMPortBdr")->currentText(), QStringLiteral("9600"));
        QCOMPARE(Child<QComboBox>(&f, "CBCOMPortPty")->currentText(), QStringLiteral("EP"));
        Child<QRadioButton>(&f, "RBCOM")->click();
        QCOMPARE(Child<QTabWidget>(&f, "PCPort")->currentIndex(), 0);
        Child<QRadioButton>(&f, "RBUDP")->click();
        QCOMPARE(Child<QTabWidget>(&f, "PCPort")->currentIndex(), 1);
    }

    void zurEditRefuses_data()
    {
        // Each row puts one bad value into one control; every other field keeps TcpEntry's valid
        // value.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString addr = QStringLiteral("Adresa elektroměru musí být v rozsahu: 1 až 247!");
        // Addresses outside 1..247 and non-numbers all get the same message.
        QTest::newRow("address 0") << "EUnitID" << "0" << addr;
        QTest::newRow("address 248") << "EUnitID" << "248" << addr;
        QTest::newRow("address abc") << "EUnitID" << "abc" << addr;
        // A description of spaces only counts as blank.
        QTest::newRow("blank description") << "ECaption" << "   " << QStringLiteral("Zadejte popis!");
        // Ports 0 and 65536 both lie outside 1..65535 and share one message.
        QTest::newRow("port 65536") << "EPort" << "65536" << QStringLiteral("Neplatné číslo portu!");
        QTest::newRow("port 0") << "EPort" << "0" << QStringLiteral("Neplatné číslo portu!");
        QTest::newRow("no host") << "EHost" << "" << QStringLiteral("Zadejte síťovou adresu!");
    }
    void zurEditRefuses()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TQALObj o = TcpEntry();
        const TQALObj before = o;
        TRecordingDialogs d;
        d.Error();
        TQALEditForm f(o, d);
        Child<QLineEdit>(&f, qPrintable(control))->setText(text);
        Child<QPushButton>(&f, "BtnOK")->click();
        // Exactly one error, with the row's text, and no other error.
        QCOMPARE(d.Texts(QStringLiteral("error")), QStringList{message});
        QVERIFY(f.result() != QDialog::Accepted);
        // A refused OK leaves the entry equal to the copy taken before the form was built.
        QVERIFY(o == before);
    }

    void zurEditWritesOnlySelectedType()
    {
        TQALObj o = TcpEntry();
        TRecordingDialogs d;
        TQALEditForm f(o, d);
        // Fields of both port types are edited while switching between them, but only TCP, the
        // type selected at OK, is written back.
        Child<QRadioButton>(&f, "RBCOM")->click();
        Child<QLineEdit>(&f, "EHost")->setText(QStringLiteral("changed.example"));
        Child<QComboBox>(&f, "CBCOMPort")->setEditText(QStringLiteral("ttyS9"));
        Child<QRadioButton>(&f, "RBTCP")->click();
        Child<QLineEdit>(&f, "EUnitID")->setText(QStringLiteral("247"));
        // The caption is trimmed on write-back, so "  Nový  " is stored as "Nový".
        Child<QLineEdit>(&f, "ECaption")->setText(QStringLiteral("  Nový  "));
        Child<QPushButton>(&f, "BtnOK")->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(o.Caption, QStringLiteral("Nový"));
        QCOMPARE(o.UnitID, uint8_t(247));
        QCOMPARE(o.PortType, qptTCP);
        QCOMPARE(o.Host, QStringLiteral("changed.example"));
        QCOMPARE(o.COMPort, QStringLiteral("ttyUSB3")); // the COM fields keep their values
        // An accepted valid entry goes through without any dialog call.
        QCOMPARE(d.Calls.size(), 0);
    }

    void zurEditUnknownBaudAsksForIt()
    {
        TQALObj o = TcpEntry();
        o.PortType = qptSerial;
        // 42 is not among the offered rates, so the combo shows no selection (-1) and OK asks for
        // a rate.
        o.COMPortBdr = static_cast<TComPortBaudRate>(42); // not in the list
        TRecordingDialogs d;
        d.Error();
        TQALEditForm f(o, d);
        QCOMPARE(Child<QComboBox>(&f, "CBCOMPortBdr")->currentIndex(), -1);
        Child<QPushButton>(&f, "BtnOK")->click();
        QCOMPARE(d.Texts(QStringLiteral("error")), QStringList{QStringLiteral("Zadejte rychlost COM portu!")});
        // Index 12 is expected to be 115200, as the check after OK shows.
        Child<QComboBox>(&f, "CBCOMPortBdr")->setCurrentIndex(12);
        Child<QPushButton>(&f, "BtnOK")->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(o.COMPortBdr, br115200);
        // A serial entry's OK does not touch the TCP host.
        QCOMPARE(o.Host, QStringLiteral("10.0.0.7"));
    }

    void pinOnly_data()
    {
        // Typed one key at a time; field is what the edit holds afterwards.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ok");
        QTest::newRow("digits") << "1234" << "1234" << true;
        // A letter after digits empties the whole field rather than being dropped alone.
        QTest::newRow("letter after digits empties") << "12a" << "" << false;
        QTest::newRow("dollar hex") << "$1F" << "$1F" << true;
        QTest::newRow("0x hex typed char by char") << "0x1f" << "0x1f" << true;
        // A hex prefix alone is kept so typing can go on, but it is not yet a number, so OK stays
        // off.
        QTest::newRow("prefix alone stays, OK off") << "0x" << "0x" << false;
        QTest::newRow("letters only") << "PIN" << "" << false;
    }
    void pinOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(bool, ok);
        // False builds the form for the current PIN only, with the new-PIN fields hidden.
        TPINForm f(false);
        QCOMPARE(f.windowTitle(), QStringLiteral("Přihlášení do elektroměru"));
        QVERIFY(!Child<QPushButton>(&f, "BtnOK")->isEnabled());
        QVERIFY(Child<QLineEdit>(&f, "EPINNew")->isHidden());
        QTest::keyClicks(Child<QLineEdit>(&f, "EPIN"), typed);
        QCOMPARE(Child<QLineEdit>(&f, "EPIN")->text(), field);
        QCOMPARE(Child<QPushButton>(&f, "BtnOK")->isEnabled(), ok);
    }

    void pinOnlyValue()
    {
        TPINForm f(false);
        // "-1" is accepted and stored as its 32-bit unsigned form, 0xFFFFFFFF.
        Child<QLineEdit>(&f, "EPIN")->setText(QStringLiteral("-1"));
        QVERIFY(Child<QPushButton>(&f, "BtnOK")->isEnabled());
        QCOMPARE(f.FPIN, 0xFFFFFFFFu);
        Child<QPushButton>(&f, "BtnOK")->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }

    void pinChange_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<bool>("ok");
        QTest::newRow("all valid and equal") << "1" << "4321" << "4321" << true;
        // "$10" in hex and "16" in decimal are both 16, so the new PINs are compared by value, not
        // by text.
        QTest::newRow("equal as numbers") << "1" << "$10" << "16" << true;
        QTest::newRow("new PINs differ in one digit") << "1" << "4321" << "4322" << false;
        QTest::newRow("empty current PIN") << "" << "4321" << "4321" << false;
    }
    void pinChange()
    {
        QFETCH(QString, pin);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(bool, ok);
        TPINForm f(true);
        QVERIFY(!Child<QLineEdit>(&f, "EPINNew")->isHidden());
        Child<QLineEdit>(&f, "EPIN")->setText(pin);
        Child<QLineEdit>(&f, "EPINNew")->setText(new1);
        Child<QLineEdit>(&f, "EPINNew2")->setText(new2);
        QCOMPARE(Child<QPushButton>(&f, "BtnOK")->isEnabled(), ok);
        if (ok)
            QCOMPARE(f.FPINnew, *ParseIntegerText(new1));
    }

    // Every typed character shows as "*", in all three fields.
    void pinFieldsShowAsterisks()
    {
        TPINForm f(true);
        // The form is shown and exposed so that what is displayed can be checked and a picture
        // grabbed.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        for (const char *name : {"EPIN", "EPINNew", "EPINNew2"}) {
            auto *edit = Child<QLineEdit>(&f, name);
            QTest::keyClicks(edit, QStringLiteral("1234"));
            QCOMPARE(edit->displayText(), QStringLiteral("****"));
        }
        // When ROVAV_SCREENSHOTS names a folder, a picture of the form is saved there.
        const QString dir = qEnvironmentVariable("ROVAV_SCREENSHOTS");
        if (!dir.isEmpty())
            f.grab().save(dir + QStringLiteral("/pin_asterisks.png"));
    }

    void pinOnlyFormIsShorter()
    {
        TPINForm small(false), full(true);
        // adjustSize lets each form settle its layout before the size hints are compared.
        small.adjustSize();
        full.adjustSize();
        // Hiding the new-PIN fields must make the PIN-only form shorter.
        QVERIFY(small.sizeHint().height() < full.sizeHint().height());
    }
};

QTEST_MAIN(TTestDialogs)
#include "tst_dialogs.moc"
