// The "Hledat elektroměry na lince..." dialog on a simulated line: the
// controls describe the scan, the meters found are listed checked, "Přidat
// do seznamu" adds them once, and "Zastavit" ends a running scan.

#include "../common/SimProcess.h"
#include "devices/ZurList.h"
#include "service/FormBusScan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

class TestBusScanForm : public QObject
{
    Q_OBJECT
private slots:
    void scanAndAdd();
    void stopButton();

private:
    // Three meters on one pseudo-terminal RTU line, each at 19200 Bd with even parity and no
    // history; fails when the simulator does not start or prints no line path.
    bool StartSim(TSimProcess &ASim, QString &APath)
    {
        if (!ASim.StartMeters({"--rtu", "pty", "--meters", "3", "--meter-lines", "19200:E,19200:E,19200:E",
                               "--history-days", "0"},
                              3))
            return false;
        // Static so the pattern is built once; the capture is the first run of non-space
        // characters after "RTU ".
        static const QRegularExpression re(QStringLiteral("dur207-sim: RTU (\\S+)"));
        APath = re.match(ASim.Output()).captured(1);
        return !APath.isEmpty();
    }
    // Only 19200 E ticked, units 1..AUnits.
    void Describe(TBusScanForm &AForm, const QString &APath, int AUnits)
    {
        // The port box is editable, so a pseudo-terminal path that is not in its list can still be
        // entered.
        AForm.findChild<QComboBox *>("CBCOMPort")->setEditText(APath);
        for (const char *name : {"CB9600", "CB38400", "CB57600", "CB115200", "CBNP", "CBOP"})
            AForm.findChild<QCheckBox *>(name)->setChecked(false);
        AForm.findChild<QCheckBox *>("CB19200")->setChecked(true);
        AForm.findChild<QCheckBox *>("CBEP")->setChecked(true);
        AForm.findChild<QSpinBox *>("ELastUnit")->setValue(AUnits);
    }
};

void TestBusScanForm::scanAndAdd()
{
    TSimProcess sim;
    QString path;
    QVERIFY2(StartSim(sim, path), qPrintable(sim.Output()));
    TQALList list;
    // The same caption as the second meter the scan finds, which is why found item 1 comes up
    // unchecked.
    list.Insert()->Caption = QStringLiteral("ZUR207-230V5A 2070002"); // already in the list
    TBusScanForm form(list);
    Describe(form, path, 5);
    form.findChild<QSpinBox *>("EMargin")->setValue(300);
    // With only 19200 Bd and even parity ticked, the controls must yield exactly one setting.
    const TBusScanOptions o = form.OptionsFromControls();
    QCOMPARE(o.Settings.size(), size_t(1));
    QVERIFY((o.Settings.front() == TBusScanSetting{br19200, ptEVEN}));

    // Spying before the click so a quick finish is not missed.
    QSignalSpy done(&form.Scanner(), &TBusScanner::finished);
    form.findChild<QPushButton *>("BtnStart")->click();
    // Start stays disabled while the scan runs.
    QVERIFY(!form.findChild<QPushButton *>("BtnStart")->isEnabled());
    QVERIFY(done.wait(30000));
    auto *found = form.findChild<QTreeWidget *>("LVFound");
    QCOMPARE(found->topLevelItemCount(), 3);
    // The meter already in the list is offered unchecked.
    QCOMPARE(found->topLevelItem(1)->checkState(0), Qt::Unchecked);
    // Checking it again makes all three rows checked, yet Added() is 2 and the list grows from 1
    // to 3, so the meter already present is not added twice.
    found->topLevelItem(1)->setCheckState(0, Qt::Checked);

    auto *add = form.findChild<QPushButton *>("BtnAddToList");
    QVERIFY(add->isEnabled());
    add->click();
    QCOMPARE(form.Added(), 2);
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.Items(1).Caption, QStringLiteral("ZUR207-230V5A 2070001"));
    // Added entries take the scanned line's path, baud rate and parity; units 1 and 3 end up at
    // indexes 1 and 2.
    QCOMPARE(list.Items(1).COMPort, path);
    QCOMPARE(list.Items(1).COMPortBdr, br19200);
    QCOMPARE(list.Items(1).COMPortPty, ptEVEN);
    QCOMPARE(list.Items(2).UnitID, uint8_t(3));
    QVERIFY(!add->isEnabled()); // nothing left checked
}

void TestBusScanForm::stopButton()
{
    TSimProcess sim;
    QString path;
    QVERIFY2(StartSim(sim, path), qPrintable(sim.Output()));
    TQALList list;
    TBusScanForm form(list);
    // 247 units at a speed where no meter answers keep the scan running long enough to be stopped
    // midway.
    Describe(form, path, 247);
    form.findChild<QCheckBox *>("CB19200")->setChecked(false);
    form.findChild<QCheckBox *>("CB9600")->setChecked(true); // nobody at 9600 Bd
    QSignalSpy progress(&form.Scanner(), &TBusScanner::progress);
    QSignalSpy done(&form.Scanner(), &TBusScanner::finished);
    form.findChild<QPushButton *>("BtnStart")->click();
    // At least three progress signals show the scan is under way before Stop is pressed.
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 3, 10000);
    auto *stop = form.findChild<QPushButton *>("BtnStop");
    QVERIFY(stop->isEnabled());
    stop->click();
    QVERIFY(done.wait(5000));
    // A stopped scan is expected to report true as the first argument of finished.
    QCOMPARE(done.first().at(0).toBool(), true);
    QVERIFY(form.findChild<QPushButton *>("BtnStart")->isEnabled());
    // A scan that found nothing and was stopped adds nothing.
    QCOMPARE(list.Count(), 0);
}

QTEST_MAIN(TestBusScanForm)
#include "tst_busscanform.moc"
