// The setup and calibration pages against the simulated meter: reading the
// configuration into the form, the write paths with their PIN, access code
// and answers, the address broadcast, the calibration steps and the
// page settings.

#include "DUR207Simulator.h"
#include "common/TestPageHost.h"
#include "base/IniFileLS.h"
#include "service/FormPageCalibr.h"
#include "service/FormPageSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <cstring>

namespace {

// The PIN and access code configured into the simulated meter. The tests treat these as the
// correct values and anything else as wrong.
constexpr uint32_t kPin = 1234;
constexpr uint32_t kAccessCode = 20700;

// Port 0 lets the system choose a free port. The meter answers as unit 1, the unit the hand-made
// answers below use. A fixed start time and one day of history keep its data repeatable.
TSimOptions SimOptions()
{
    TSimOptions o;
    o.TcpPort = 0;
    o.Meter.Unit = 1;
    o.Meter.Pin = kPin;
    o.Meter.AccessCode = kAccessCode;
    o.Meter.HistoryDays = 1;
    ParseSimDateTime(QStringLiteral("2026-06-01 12:00:00"), o.Meter.Start);
    return o;
}

// Gives each test one meter, one host and both pages. Members are destroyed in reverse order, so
// Tabs and the sheets it owns go before Host, and Host goes before Sim.
struct TRig
{
    TDUR207Simulator Sim{SimOptions()};
    TTestPageHost Host;
    QTabWidget Tabs;
    TPageSetupForm *Setup;
    TPageCalibrForm *Calibr;

    TRig()
    {
        // The sheets have no parent until addTab hands them to Tabs; each page is then created on
        // its sheet with the host as its TPageHost.
        auto *setupSheet = new QWidget;
        auto *calibrSheet = new QWidget;
        Tabs.addTab(setupSheet, QStringLiteral("Nastavení"));
        Tabs.addTab(calibrSheet, QStringLiteral("Kalibrace"));
        Setup = TPageForm::CreatePageDockForm<TPageSetupForm>(setupSheet, &Host);
        Calibr = TPageForm::CreatePageDockForm<TPageCalibrForm>(calibrSheet, &Host);
        Tabs.resize(1300, 800);
    }

    bool Open()
    {
        // The simulator is started first so that TcpPort reports the port it actually listens on,
        // since port 0 was requested.
        Sim.Start();
        return Host.Open(Sim.TcpPort());
    }

    template <class T>
    T *Child(QWidget *APage, const char *AName)
    {
        // Searches all descendants by object name. A missing control aborts the whole run through
        // qFatal instead of returning null.
        T *w = APage->findChild<T *>(QString::fromLatin1(AName));
        if (!w)
            qFatal("no control %s", AName);
        return w;
    }
    QLineEdit *SetupEdit(const char *AName) { return Child<QLineEdit>(Setup, AName); }
    QPushButton *SetupButton(const char *AName) { return Child<QPushButton>(Setup, AName); }
    QLineEdit *CalibrEdit(const char *AName) { return Child<QLineEdit>(Calibr, AName); }
    QPushButton *CalibrButton(const char *AName) { return Child<QPushButton>(Calibr, AName); }
    QString Status() { return Child<QLabel>(Calibr, "PanelStatus")->text(); }

    // The setup page entered and filled from the meter.
    bool SetupFilled()
    {
        // The page is entered before the port opens. Passes then run until the page reports its
        // configuration read, within PollUntil's default 8 s.
        Setup->onPageEnter();
        return Open() && Host.PollUntil([this] { return Setup->ConfigReaded(); });
    }
    // The calibration page entered, with the factory data and live values.
    bool CalibrFilled()
    {
        Calibr->onPageEnter();
        // A phase-A voltage above zero shows that a measurement answer has reached the cache. The
        // host's fallback pass never requests one, so this also proves the calibration page's own
        // refresh set is in effect.
        return Open() && Host.PollUntil([this] {
                   return Calibr->ConfigFactoryLoaded() && Host.zur_measurement_values().UrmsA > 0;
               });
    }
    bool GrantAccess()
    {
        CalibrEdit("EAccessCode")->setText(QString::number(kAccessCode));
        CalibrButton("BtnAccessCode")->click();
        // Waits up to 8 s for the page's granted status after the meter checks the code.
        return QTest::qWaitFor([this] { return Status() == CalibrText::kAccessGranted; }, 8000);
    }
    void SelectStep(int AStep, int APhase, bool AAllPhases)
    {
        Child<QCheckBox>(Calibr, "CHB_Phase123")->setChecked(AAllPhases);
        Child<QRadioButton>(Calibr, qPrintable(QStringLiteral("RGCalStep%1").arg(AStep)))->setChecked(true);
        // APhase is counted from 1 while the radio buttons are numbered from 0, so phase 1 checks
        // RGCalPhase0.
        Child<QRadioButton>(Calibr, qPrintable(QStringLiteral("RGCalPhase%1").arg(APhase - 1)))->setChecked(true);
    }
};

QString Description(const TDUR207_config_user &ARec)
{
    // description is a fixed char array that need not be terminated. qstrnlen stops at the first
    // zero or at the array end, so a field filled to its last byte is still read within bounds.
    return QString::fromUtf8(ARec.description, qstrnlen(ARec.description, sizeof ARec.description));
}

} // namespace

class TestSetupPages : public QObject
{
    Q_OBJECT
private slots:
    void setupFormFromMeter()
    {
        TRig rig;
        QVERIFY(rig.SetupFilled());
        const TDUR207_config_user &meter = rig.Sim.Meter().ConfigUser();
        // Each control must match the simulator's own user configuration. The baud combo has 5
        // entries, and the stream list has 36 rows, each compared with DUR207MStreamEnabled at the
        // same index.
        QCOMPARE(rig.SetupEdit("Emodbus_address")->text(), QString::number(meter.modbus_address));
        auto *baud = rig.Child<QComboBox>(rig.Setup, "CBmodbus_baudrate");
        QCOMPARE(baud->count(), 5);
        QCOMPARE(baud->currentIndex(), int(meter.modbus_baudrate));
        QCOMPARE(rig.Child<QComboBox>(rig.Setup, "CBmode_3p3w")->currentIndex(), int(meter.mode_3p3w));
        QCOMPARE(rig.SetupEdit("Eoverload_duration")->text(), OverloadDurationText(meter.overload_duration));
        QCOMPARE(rig.SetupEdit("EDesc")->text(), Description(meter));
        auto *stream = rig.Child<QListWidget>(rig.Setup, "CHLBmstream");
        QCOMPARE(stream->count(), 36);
        for (int i = 0; i < 36; ++i)
            QCOMPARE(stream->item(i)->checkState() == Qt::Checked, DUR207MStreamEnabled(meter, i));

        // An answer to another page's read leaves the operator's input alone.
        rig.SetupEdit("EDesc")->setText(QStringLiteral("upraveno"));
        // A hand-made empty answer from unit 1, arriving after the form is filled, must not
        // overwrite the text the operator typed.
        rig.Setup->on_zur_read_config_user(1, cbeNoError, {}, TDUR207_config_user{});
        QCOMPARE(rig.SetupEdit("EDesc")->text(), QStringLiteral("upraveno"));

        // The derived labels follow the typing.
        auto *lctr = rig.Child<QLabel>(rig.Setup, "LCTR");
        // Worked numbers: a CTR of 100 gives 500/5 A, and 120 in the overcurrent field then gives
        // 600 A. A CTR of 1 drops the ratio form and shows just 5 A.
        rig.SetupEdit("ECTR")->setText(QStringLiteral("100"));
        QCOMPARE(lctr->text(), QStringLiteral("500/5 A"));
        rig.SetupEdit("Ecurrent_over_Th")->setText(QStringLiteral("120"));
        QCOMPARE(rig.Child<QLabel>(rig.Setup, "LIover")->text(), QStringLiteral("600 A"));
        rig.SetupEdit("ECTR")->setText(QStringLiteral("1"));
        QCOMPARE(lctr->text(), QStringLiteral("5 A"));
        QCOMPARE(rig.Child<QLabel>(rig.Setup, "LVTR")->text(), QStringLiteral("230 V"));

        // "Zrušit změny, znovu načíst..." empties the form and reads it again.
        rig.SetupButton("BtnReload")->click();
        // Reload empties every control, combo entries included, and clears ConfigReaded before
        // reading again; the passes then fill the form back.
        QVERIFY(rig.SetupEdit("Emodbus_address")->text().isEmpty());
        QCOMPARE(baud->count(), 0);
        QVERIFY(lctr->text().isEmpty());
        QVERIFY(!rig.Setup->ConfigReaded());
        QVERIFY(rig.Host.PollUntil([&] { return rig.Setup->ConfigReaded(); }));
        // The same rule as above, applied to the meter's CTR: above 1 the label shows 5·CTR/5 A,
        // otherwise 5 A.
        QCOMPARE(lctr->text(), meter.CTR > 1 ? QStringLiteral("%1/5 A").arg(5 * meter.CTR) : QStringLiteral("5 A"));
    }

    void setupWriteNeedsPIN()
    {
        TRig rig;
        QVERIFY(rig.SetupFilled());
        const QString newDesc = QStringLiteral("Rozvodna č. 2");
        rig.SetupEdit("EDesc")->setText(newDesc);

        // The stored PIN is wrong and the PIN dialog is cancelled: nothing written.
        rig.Host.Dlg.OkCancel(true).Pin(false);
        // The host's stored Pin is still 0, which the simulator refuses against kPin. CheckPIN
        // therefore goes to the dialog, and the dialog is cancelled.
        rig.SetupButton("BtnSetup")->click();
        QCOMPARE(rig.Host.Dlg.Texts(QStringLiteral("okcancel")), QStringList{SetupText::kConfirmSame});
        QCOMPARE(rig.Host.Dlg.Texts(QStringLiteral("pin")).size(), 1);
        QVERIFY(Description(rig.Sim.Meter().ConfigUser()) != newDesc);

        // Second attempt: the dialog supplies kPin and the retry succeeds. The page reports the
        // write in an info box and, last of all, in the status bar.
        rig.Host.Dlg.OkCancel(true).Pin(true, kPin).Info();
        rig.SetupButton("BtnSetup")->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Host.Dlg.Texts(QStringLiteral("info")), QStringList{SetupText::kWritten}, 8000);
        QVERIFY(rig.Host.Dlg.Texts(QStringLiteral("error")).isEmpty());
        QCOMPARE(Description(rig.Sim.Meter().ConfigUser()), newDesc);
        QVERIFY(rig.Host.StatusTexts.contains(SetupText::kWriting));
        QCOMPARE(rig.Host.StatusTexts.last(), SetupText::kWritten);
        // Read back at the next pass.
        QVERIFY(!rig.Setup->ConfigReaded());
        QVERIFY(rig.Host.PollUntil([&] { return rig.Setup->ConfigReaded(); }));
        QCOMPARE(rig.SetupEdit("EDesc")->text(), newDesc);
    }

    void setupCheckedBeforeAsking_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Each row puts one unacceptable value into one control. The page must reject it with that
        // exact error before asking for confirmation.
        QTest::newRow("meter constant") << "EMC" << "1250" << SetupText::kMeterConstant;
        QTest::newRow("voltage ratio on 230 V") << "EVTR" << "2" << SetupText::kVTRRefused;
        QTest::newRow("overload") << "Eoverload_duration" << "3201" << "Zadejte hodnotu 0 až 3200";
        // 17 characters, but 34 bytes in UTF-8.
        QTest::newRow("description") << "EDesc" << "ěščřžýáíéůúťďňóěš" << SetupText::kDescTooLong;
    }

    void setupCheckedBeforeAsking()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TRig rig;
        QVERIFY(rig.SetupFilled());
        rig.SetupEdit(qPrintable(control))->setText(text);
        // The counters are reset after the form was read, so the check below counts only requests
        // caused by the click; none with code 16 may reach the meter.
        rig.Sim.ResetCounters();
        rig.Host.Dlg.Error();
        rig.SetupButton("BtnSetup")->click();
        QCOMPARE(rig.Host.Dlg.Texts(QStringLiteral("error")), QStringList{message});
        QVERIFY(rig.Host.Dlg.Texts(QStringLiteral("okcancel")).isEmpty());
        QCOMPARE(rig.Sim.RequestCount(16), 0);
    }

    void setupAddressChangeWarns()
    {
        TRig rig;
        QVERIFY(rig.SetupFilled());
        // Cancel is scripted, so the write stops at the address warning.
        rig.Host.Dlg.OkCancel(false);
        rig.SetupEdit("Emodbus_address")->setText(QStringLiteral("9"));
        rig.SetupButton("BtnSetup")->click();
        const QStringList questions = rig.Host.Dlg.Texts(QStringLiteral("okcancel"));
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions[0].startsWith(QStringLiteral("Pozor! Změna adresy nebo rychlosti komunikace!")));
        QVERIFY(rig.Host.Dlg.Texts(QStringLiteral("pin")).isEmpty()); // cancelled before the PIN check
    }

    void changePIN()
    {
        TRig rig;
        QVERIFY(rig.SetupFilled());
        // The stored PIN is set to the meter's real PIN, so only the values given to the new-PIN
        // dialog decide the outcome.
        rig.Host.Set_zur_pin(kPin);

        rig.Host.Dlg.NewPin(true, 1111u, 4321u).Error(); // wrong current PIN
        rig.SetupButton("BtnChangePIN")->click();
        // The page stores the new PIN in the host before the meter answers, and puts the previous
        // one back when the meter refuses.
        QCOMPARE(rig.Host.zur_pin(), 4321u); // stored at once
        QTRY_COMPARE_WITH_TIMEOUT(rig.Host.Dlg.Texts(QStringLiteral("error")),
                                  QStringList{QStringLiteral("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!")},
                                  8000);
        QCOMPARE(rig.Host.zur_pin(), kPin); // the meter kept its PIN, so does the program
        QCOMPARE(rig.Sim.Meter().Pin(), kPin);

        rig.Host.Dlg.NewPin(true, kPin, 4321u).Info();
        rig.SetupButton("BtnChangePIN")->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Host.Dlg.Texts(QStringLiteral("info")), QStringList{SetupText::kPinChanged}, 8000);
        QCOMPARE(rig.Sim.Meter().Pin(), 4321u);
        QCOMPARE(rig.Host.zur_pin(), 4321u);
    }

    void addressBySerialNumber()
    {
        TRig rig;
        QVERIFY(rig.Open()); // neither connected nor a PIN needed
        auto *button = rig.SetupButton("BtnSetID");
        // 248 lies outside 1 to 247 and is rejected on the page before anything is sent.
        rig.SetupEdit("ENewAddr")->setText(QStringLiteral("248"));
        rig.SetupEdit("ESN")->setText(QString::number(rig.Sim.Meter().ConfigFactory().serial_number));
        rig.Host.Dlg.Error();
        button->click();
        QCOMPARE(rig.Host.Dlg.Texts(QStringLiteral("error")), QStringList{SetupRangeMessage(1, 247)});

        // No connection or PIN is needed for this change. The button stays disabled until the
        // request finishes, then the meter with the matching serial number takes address 7. The
        // error count staying at 1 means this change showed no error.
        rig.SetupEdit("ENewAddr")->setText(QStringLiteral("7"));
        button->click();
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.Sim.Meter().UnitId()), 7, 8000);
        QCOMPARE(rig.Host.Dlg.Texts(QStringLiteral("error")).size(), 1);
    }

    void factorySetup()
    {
        TRig rig;
        QVERIFY(rig.CalibrFilled());
        const TDUR207_config_factory before = rig.Sim.Meter().ConfigFactory();
        QCOMPARE(rig.Child<QComboBox>(rig.Calibr, "CBVnom")->currentText(), QStringLiteral("230"));
        QCOMPARE(rig.Child<QComboBox>(rig.Calibr, "CBInom")->currentText(), QStringLiteral("5000"));
        QCOMPARE(rig.CalibrEdit("ESN")->text(), QString::number(before.serial_number));
        QVERIFY(rig.Child<QLabel>(rig.Calibr, "LU1")->text().endsWith(QStringLiteral(" V")));

        // Access code: not a number, then a wrong one.
        rig.CalibrEdit("EAccessCode")->setText(QStringLiteral("12a"));
        rig.CalibrButton("BtnAccessCode")->click();
        QCOMPARE(rig.Status(), CalibrText::kAccessInvalid);
        rig.CalibrEdit("EAccessCode")->setText(QStringLiteral("1"));
        rig.CalibrButton("BtnAccessCode")->click();
        // A numeric code switches the status to checking at once; the meter's answer then turns it
        // to invalid.
        QCOMPARE(rig.Status(), CalibrText::kAccessChecking);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), CalibrText::kAccessInvalid, 8000);

        // Without access the meter refuses the factory write.
        auto *inom = rig.Child<QComboBox>(rig.Calibr, "CBInom");
        inom->setCurrentIndex(1); // 1000 mA
        rig.CalibrEdit("ESN")->setText(QStringLiteral("2070099"));
        // The page sends the write even without access. The refusal comes back as the
        // invalid-access status, and the serial number stays unchanged.
        rig.CalibrButton("BtnCfgFactory")->click();
        QCOMPARE(rig.Status(), CalibrText::kFactoryWriting);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), CalibrText::kAccessInvalid, 8000);
        QCOMPARE(rig.Sim.Meter().ConfigFactory().serial_number, before.serial_number);

        QVERIFY(rig.GrantAccess());
        // With no nominal current selected, the page refuses the write itself and asks the
        // operator to specify it.
        inom->setCurrentIndex(-1);
        rig.CalibrButton("BtnCfgFactory")->click();
        QCOMPARE(rig.Status(), CalibrText::kSpecify);
        inom->setCurrentIndex(1);
        rig.CalibrButton("BtnCfgFactory")->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), CalibrText::kFactoryWritten, 8000);
        const TDUR207_config_factory after = rig.Sim.Meter().ConfigFactory();
        QCOMPARE(after.serial_number, 2070099u);
        QCOMPARE(after.nominal_current_mA, uint16_t(1000));
        // The product name follows the chosen nominal values, while the first 10 bytes of the
        // vendor name stay as they were.
        QCOMPARE(QByteArray(after.product_name), QByteArray("ZUR207-230V1A"));
        QCOMPARE(QByteArray(after.vendor_name, 10), QByteArray(before.vendor_name, 10));
        QVERIFY(!rig.Calibr->ConfigFactoryLoaded()); // read again
    }

    void calibrationSteps()
    {
        TRig rig;
        QVERIFY(rig.CalibrFilled());
        auto *run = rig.CalibrButton("BtnCalibrate");

        // Without access the meter refuses the step.
        rig.SelectStep(csDefault, 1, true);
        run->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), CalibrText::kAccessInvalid, 15000);

        QVERIFY(rig.GrantAccess());
        // While a step runs, the page raises the host's connect timeout to 60000 ms and locks both
        // Run and Next. On success it restores 20000 ms and moves on to the next step with phase
        // 1.
        run->click();
        QCOMPARE(rig.Status(), QStringLiteral("Probíhá: 0) Nastavit výchozí hodnoty ..."));
        QVERIFY(rig.Calibr->WaitingForCalibration());
        QCOMPARE(rig.Host.ZurConnectTimeout(), 60000u);
        QVERIFY(!run->isEnabled());
        QVERIFY(!rig.CalibrButton("BtnNext")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), QStringLiteral("Krok: 0) Nastavit výchozí hodnoty proběhl úspěšně!"),
                                  15000);
        QCOMPARE(rig.Host.ZurConnectTimeout(), 20000u);
        QVERIFY(run->isEnabled());
        QCOMPARE(int(rig.Calibr->Selection().Step), int(csOffsetUI)); // automatic next step
        QCOMPARE(rig.Calibr->Selection().Phase, 1);

        // Conditions not met on the page: nothing is sent.
        rig.SelectStep(csWhPF05, 1, true);
        // This step with a reference meter constant of 100000 leaves a page condition unmet, so no
        // request with code 23 goes out.
        rig.CalibrEdit("ERefMeterConst")->setText(QStringLiteral("100000"));
        rig.Sim.ResetCounters();
        run->click();
        QVERIFY(rig.Status().startsWith(QStringLiteral("Nesplněné výchozí podmínky: ")));
        QVERIFY(!rig.Calibr->WaitingForCalibration());
        QCOMPARE(rig.Sim.RequestCount(23), 0);

        // The page's conditions hold, but the bench waits for another step:
        // the meter answers result 2.
        rig.SelectStep(csGainU, 2, false);
        rig.CalibrEdit("ERefValue")->setText(QStringLiteral("230"));
        run->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), QStringLiteral("Chyba kalibrace: nesplěné podmínky"), 15000);
        QCOMPARE(int(rig.Calibr->Selection().Step), int(csGainU)); // no automatic step after an error
        // Exactly one code-23 request was sent, the one the meter answered with result 2.
        QCOMPARE(rig.Sim.RequestCount(23), 1);
    }

    void clearingEndsPendingStep()
    {
        TRig rig;
        QVERIFY(rig.CalibrFilled());
        QVERIFY(rig.GrantAccess());
        rig.SelectStep(csDefault, 1, true);
        rig.CalibrButton("BtnCalibrate")->click();
        QVERIFY(rig.Calibr->WaitingForCalibration());
        // ClearValues must end the pending step as if it had finished: the timeout goes back to
        // 20000 ms and the step controls are enabled again.
        rig.Calibr->ClearValues(); // the connection was lost
        QVERIFY(!rig.Calibr->WaitingForCalibration());
        QCOMPARE(rig.Host.ZurConnectTimeout(), 20000u);
        QVERIFY(rig.CalibrButton("BtnCalibrate")->isEnabled());
        QVERIFY(rig.Child<QWidget>(rig.Calibr, "RGCalStep")->isEnabled());
    }

    void referenceMeter()
    {
        TRig rig;
        QVERIFY(rig.CalibrFilled());
        rig.SelectStep(csGainU, 1, true);
        rig.CalibrEdit("ERefUnitID")->setText(QStringLiteral("100"));
        rig.Child<QCheckBox>(rig.Calibr, "CHB_RefZUR")->setChecked(true);
        // The reading of unit 100 goes out on the next tick; nobody answers it
        // on this line, so its answer is made up here while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(rig.Calibr->WaitingForMsrRef(), 5000);
        // A made-up answer from unit 100 reading 231.26 V; the page shows it with one decimal as
        // 231,3 and stops waiting.
        TDUR207_measurement_values ref{};
        ref.UrmsA = 231.26f;
        rig.Calibr->on_zur_read_measurement_values(100, cbeNoError, {}, ref);
        QCOMPARE(rig.Child<QLabel>(rig.Calibr, "LRefState")->text(), QStringLiteral("OK!"));
        QCOMPARE(rig.CalibrEdit("ERefValue")->text(), QStringLiteral("231,3"));
        QVERIFY(!rig.Calibr->WaitingForMsrRef());
        rig.Child<QCheckBox>(rig.Calibr, "CHB_RefZUR")->setChecked(false);
    }

    void settingsKeys()
    {
        TRig rig;
        // These are the defaults before any settings are loaded.
        QCOMPARE(rig.CalibrEdit("ERefUnitID")->text(), QStringLiteral("100"));
        QCOMPARE(rig.CalibrEdit("ERefMeterConst")->text(), QStringLiteral("100000"));
        TIniFileLocaleSafe ini;
        ini.SetText(QStringLiteral("[TPageCalibrForm]\r\nRefUnitID=12\r\n"));
        rig.Calibr->LoadINI(ini);
        QCOMPARE(rig.CalibrEdit("ERefUnitID")->text(), QStringLiteral("12"));
        QCOMPARE(rig.CalibrEdit("ERefMeterConst")->text(), QString()); // absent key empties it
        rig.CalibrEdit("ERefMeterConst")->setText(QStringLiteral("5000"));
        TIniFileLocaleSafe saved;
        // SaveINI writes both keys under the section named after the class, which is where LoadINI
        // reads them.
        rig.Calibr->SaveINI(saved);
        QCOMPARE(saved.ReadString(QStringLiteral("TPageCalibrForm"), QStringLiteral("RefUnitID"), {}),
                 QStringLiteral("12"));
        QCOMPARE(saved.ReadString(QStringLiteral("TPageCalibrForm"), QStringLiteral("RefMeterConst"), {}),
                 QStringLiteral("5000"));
    }
};

// QTEST_MAIN creates the application object the widgets need. The moc include supplies the
// Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(TestSetupPages)
#include "tst_setuppages.moc"
