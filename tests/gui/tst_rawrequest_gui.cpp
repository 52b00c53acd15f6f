// The "Ruční požadavek" window on the test host's real session, connected to
// the embedded simulator: a read shows the registers and the record, a write
// asks first and goes out only on "yes" behind the PIN gate, an exception
// answer and a missing meter show as texts in the window.

#include "app/FormRawRequest.h"
#include "common/TestPageHost.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

class TstRawRequestGui : public QObject
{
    Q_OBJECT

    struct TUi
    {
        QComboBox *Func;
        QLineEdit *Addr;
        QLineEdit *Values;
        QLabel *Status;
        QPlainTextEdit *Answer;
    };
    static TUi Ui(TRawRequestForm *AForm)
    {
        return {AForm->findChild<QComboBox *>(QStringLiteral("CBFunc")),
                AForm->findChild<QLineEdit *>(QStringLiteral("EditAddr")),
                AForm->findChild<QLineEdit *>(QStringLiteral("EditValues")),
                AForm->findChild<QLabel *>(QStringLiteral("LblStatus")),
                AForm->findChild<QPlainTextEdit *>(QStringLiteral("MemoAnswer"))};
    }
    static void Compose(const TUi &AUi, int AFunc, const QString &AAddr, const QString &AValues)
    {
        AUi.Func->setCurrentIndex(AUi.Func->findData(AFunc));
        AUi.Addr->setText(AAddr);
        AUi.Values->setText(AValues);
    }
    // Sends and waits for the answer (or for the window to refuse).
    static bool Send(TRawRequestForm *AForm)
    {
        AForm->SendClick();
        return QTest::qWaitFor([AForm] { return !AForm->Busy(); }, 5000);
    }

    // Reads one register through the window: its answer line.
    static QString ReadBack(TRawRequestForm *AForm, const TUi &AUi, const QString &AAddr)
    {
        Compose(AUi, 3, AAddr, QStringLiteral("1"));
        AUi.Answer->clear();
        if (!Send(AForm))
            return {};
        return AUi.Answer->toPlainText().section(u'\n', 1, 1);
    }

private slots:
    void readWriteAndErrors()
    {
        TTestPageHost host;
        QVERIFY(host.ConnectToSimulator());
        QWidget main;
        QPointer<TRawRequestForm> form = ShowRawRequestWindow(&main, host);
        const TUi ui = Ui(form);

        // The status record (688, 13 registers) in hex, as registers and as the record.
        Compose(ui, 3, QStringLiteral("0x2B0"), QStringLiteral("13"));
        QVERIFY(Send(form));
        QTRY_VERIFY(ui.Answer->toPlainText().contains(QStringLiteral("record status {")));
        const QStringList lines = ui.Answer->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 1 + 13 + 1); // head, registers, record
        QVERIFY(lines[0].startsWith(QStringLiteral("unit 1 fc 3 address 688")));
        QVERIFY(lines[1].startsWith(QStringLiteral("688 0x")));
        QVERIFY(ui.Status->text().startsWith(QStringLiteral("Odpověď v pořádku")));

        // A write of CTR (259): "no" sends nothing, "yes" passes the PIN and writes.
        const QString before = ReadBack(form, ui, QStringLiteral("259"));
        QVERIFY(before.startsWith(QStringLiteral("259 0x")) && before != QStringLiteral("259 0x0032 50"));
        Compose(ui, 6, QStringLiteral("259"), QStringLiteral("$32"));
        host.Dlg.OkCancel(false);
        ui.Answer->clear();
        QVERIFY(Send(form));
        QCOMPARE(ui.Status->text(), QStringLiteral("Zápis zrušen."));
        QVERIFY(ui.Answer->toPlainText().isEmpty());
        QCOMPARE(ReadBack(form, ui, QStringLiteral("259")), before);

        Compose(ui, 6, QStringLiteral("259"), QStringLiteral("$32"));
        host.Dlg.OkCancel(true);
        QVERIFY(Send(form));
        QTRY_VERIFY(ui.Status->text().startsWith(QStringLiteral("Odpověď v pořádku")));
        QCOMPARE(host.Dlg.Texts(QStringLiteral("okcancel")).last(),
                 QStringLiteral("Zapsat do elektroměru 1 (funkce 6, adresa 259, hodnoty 50)?"));
        // The meter takes a set-up write only after the PIN, so this shows it was sent.
        QCOMPARE(ReadBack(form, ui, QStringLiteral("259")), QStringLiteral("259 0x0032 50"));

        // An exception answer: its text, no record.
        Compose(ui, 3, QStringLiteral("240"), QStringLiteral("2"));
        QVERIFY(Send(form));
        QTRY_VERIFY(ui.Status->text().startsWith(QStringLiteral("Chyba: ")));
        QVERIFY(ui.Status->text().contains(QStringLiteral("ILLEGAL_DATA_ADDRESS")));

        // Bad input never reaches the meter.
        Compose(ui, 3, QStringLiteral("688"), QStringLiteral("200"));
        QVERIFY(Send(form));
        QVERIFY(ui.Status->text().startsWith(QStringLiteral("Chybný požadavek: ")));

        if (qEnvironmentVariableIsSet("ROVAV_RAWREQUEST_SHOT")) {
            Compose(ui, 3, QStringLiteral("0x2B0"), QStringLiteral("13"));
            QVERIFY(Send(form));
            QTRY_VERIFY(ui.Answer->toPlainText().contains(QStringLiteral("record status")));
            form->grab().save(qEnvironmentVariable("ROVAV_RAWREQUEST_SHOT"));
        }

        // Repeated every 10 ms until stopped, without stacking requests.
        Compose(ui, 4, QStringLiteral("512"), QStringLiteral("2"));
        form->findChild<QSpinBox *>(QStringLiteral("SEPeriod"))->setValue(10);
        auto *repeat = form->findChild<QPushButton *>(QStringLiteral("BtnRepeat"));
        QSignalSpy answers(ui.Answer, &QPlainTextEdit::textChanged);
        repeat->setChecked(true);
        QCOMPARE(repeat->text(), QStringLiteral("Zastavit"));
        QTRY_VERIFY(answers.count() >= 3);
        repeat->setChecked(false);
        QCOMPARE(repeat->text(), QStringLiteral("Opakovat"));
        QTRY_VERIFY(!form->Busy());

        // Without a meter: a clear message, nothing sent.
        host.Session.Disconnect(true);
        QVERIFY(Send(form));
        QCOMPARE(ui.Status->text(), QStringLiteral("Elektroměr není připojen."));
        QCOMPARE(host.Dlg.Remaining(), 0);
    }
};

QTEST_MAIN(TstRawRequestGui)
#include "tst_rawrequest_gui.moc"
