// The pages that own the line themselves, driven through the main window
// against the simulated meter's injected faults: the Status page's echo test
// counts exactly the echoes the meter swallowed or spoiled, and a firmware
// update under lost and late answers ends in bounded time, applied or with
// one of its own messages, and leaves the page ready for the next update.

#include "common/PtyPair.h"
#include "common/RecordingDialogs.h"
#include "DUR207Simulator.h"

#include "app/FormMain.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "pages/FormPageStatus.h"
#include "service/FWPTools.h"
#include "service/FWUpdate.h"
#include "service/FormPageFW.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kDone = QStringLiteral("Aktualizace byla dokončena!");
const QString kUpdate = QStringLiteral("Aktualizovat elektroměr");

// Every message an update may end with: the procedure's own texts and the
// link's error texts.
QSet<QString> UpdateMessages()
{
    QSet<QString> texts{QStringLiteral("Aktualizace se nezdařila - čas vypršel!")};
    for (uint16_t status : {3, 4, 5, 6})
        texts << QStringLiteral("Aktualizace se nezdařila - %1!").arg(TFWUpdateProcess::UpdateStatusText(status));
    for (int code = 1; code < kMBCBErrorCount; ++code)
        texts << MBErrorText(TMBCBError(code));
    return texts;
}

// A package newer than the simulated meter with a 256-byte image: four
// records copied, four verified, then the activation.
QString WritePackage(const QString &APath)
{
    QByteArray image(256, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 5 + 1);
    TFWPData fwp;
    fwp.SetAPI_Name(QStringLiteral("DUR207"));
    fwp.API().SetIntelhex(TIntelHex::MakeIntelhex(0, image));
    fwp.SetAPI_CRC32(fwp.API().CRC32());
    fwp.SetFW(TFWInfo{{2, double(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 1))), 0}, QStringLiteral("test")});
    fwp.SaveToFile(APath);
    return APath;
}

int FiredTotal(const TSimFaultPlan &APlan)
{
    int n = 0;
    for (int k = 0; k < kSimFaultKindCount; ++k)
        n += APlan.Fired(TSimFaultKind(k));
    return n;
}

// The main window with its recording dialogs, connected to an embedded
// simulator over TCP or over a socat pty pair (RTU).
struct TRig
{
    TPtyPair Pty;
    std::unique_ptr<TDUR207Simulator> Sim;
    TRecordingDialogs D;
    std::unique_ptr<TMainForm> Form;

    ~TRig()
    {
        if (Form)
            Form->Disconnect(true);
    }
    // False with a skip reason in ASkip when socat is missing.
    bool Start(bool ARtu, QString &ASkip)
    {
        TSimOptions o;
        o.Meter.Unit = 1;
        o.Meter.Seed = 5;
        o.Meter.HistoryDays = 1;
        TQALObj e;
        e.Caption = QStringLiteral("Simulátor");
        e.UnitID = 1;
        if (ARtu) {
            if (!Pty.Start()) {
                ASkip = QStringLiteral("socat is not available");
                return false;
            }
            o.RtuDevice = Pty.Paths[0];
            e.PortType = qptSerial;
            e.COMPort = Pty.Paths[1];
            e.COMPortBdr = br115200;
            e.COMPortPty = ptNONE;
        } else {
            o.TcpPort = 0;
        }
        Sim = std::make_unique<TDUR207Simulator>(o);
        Sim->Start();
        if (!ARtu) {
            e.PortType = qptTCP;
            e.Host = QStringLiteral("127.0.0.1");
            e.Port = Sim->TcpPort();
        }
        Form = std::make_unique<TMainForm>(TMainForm::TOptions{QString(), &D});
        Form->resize(1200, 800);
        Form->show();
        Form->Connect(&e);
        return QTest::qWaitFor([this] { return Form->ZurConnected(); }, 5000);
    }
    template <typename T> T *Find(QWidget *APage, const char *AName) const
    {
        return APage->findChild<T *>(QString::fromLatin1(AName));
    }
};

} // namespace

class TestFaultsGui : public QObject
{
    Q_OBJECT
private slots:
    void echoLossesCounted_data()
    {
        QTest::addColumn<bool>("rtu");
        QTest::addColumn<QString>("faults");
        QTest::addColumn<int>("echoes"); // echoes sent before the faults are taken away
        QTest::addColumn<QString>("lost"); // the list of lost echoes when it is known
        // Over TCP a lost answer costs the network's extra 5 s, so only two.
        QTest::newRow("TCP, first two swallowed") << false << "noanswer:n=2:fc=23" << 6 << "1 2 ";
        QTest::newRow("TCP, exception answers p=0.2") << false << "exception:4:p=0.2:fc=23" << 60 << QString();
        QTest::newRow("TCP, other unit p=0.2") << false << "wrongunit:p=0.2:fc=23" << 60 << QString();
        QTest::newRow("RTU, swallowed p=0.2") << true << "noanswer:p=0.2:fc=23" << 40 << QString();
        QTest::newRow("RTU, bad CRC p=0.2") << true << "badcrc:p=0.2:fc=23" << 40 << QString();
    }
    // Every echo is one request: the page's count of sent echoes is the
    // meter's count of received ones, its losses are exactly the faults the
    // meter injected, and what it did not lose the meter answered.
    void echoLossesCounted()
    {
        QFETCH(bool, rtu);
        QFETCH(QString, faults);
        QFETCH(int, echoes);
        QFETCH(QString, lost);
        TRig rig;
        QString skip;
        if (!rig.Start(rtu, skip)) {
            if (!skip.isEmpty())
                QSKIP(qPrintable(skip));
            QFAIL("not connected");
        }
        // Room for a loaded machine: a late echo would be a loss nobody injected.
        rig.Form->ZurClient().SetOperationTimeout(400);
        rig.Form->Tabs()->setCurrentIndex(TMainForm::tabStatus);
        auto *page = qobject_cast<TPageStatusForm *>(rig.Form->Page(TMainForm::tabStatus));
        QVERIFY(page);
        auto *button = rig.Find<QPushButton>(page, "BtnTest");
        rig.Sim->Faults() = TSimFaultPlan::Parse(faults);
        rig.Sim->ResetCounters();
        button->click();
        QVERIFY(page->TestActive());
        const TEchoTest &echo = page->EchoTest();
        QTRY_VERIFY_WITH_TIMEOUT(echo.TransCount() >= echoes, 30000);
        // The simulator runs on this thread: no request is being decided now.
        const int injected = FiredTotal(rig.Sim->Faults());
        rig.Sim->Faults() = TSimFaultPlan();
        const int lastFaulty = echo.TransCount();
        // The echo in flight at the switch, lost or not, is settled.
        QTRY_VERIFY_WITH_TIMEOUT(echo.TransCount() >= lastFaulty + 3, 15000);
        button->click();
        QVERIFY(!page->TestActive());
        QVERIFY(!rig.Form->RefreshDisabled());
        // The echo in flight at the stop reaches the meter and is answered,
        // but no longer counted.
        QTRY_COMPARE(rig.Sim->RequestCount(23), echo.TransCount());
        const int sent = echo.TransCount();
        QVERIFY(injected > 0);
        QCOMPARE(echo.TransErrors(), injected);
        QCOMPARE(echo.TransGood() + echo.TransErrors() + 1, sent);
        QCOMPARE(rig.Sim->RequestCount(23) - injected, echo.TransGood() + 1);
        QCOMPARE(echo.LossText().split(u' ', Qt::SkipEmptyParts).size(), injected);
        if (!lost.isEmpty())
            QCOMPARE(echo.LossText(), lost);
        QCOMPARE(rig.Find<QLabel>(page, "LTransCount")->text(),
                 QStringLiteral("%1 / %2").arg(sent - 1).arg(injected));
        QCOMPARE(rig.D.Calls.size(), 0);
        qDebug("%d echoes sent, %d faults injected, %d lost, %d good", sent, injected, echo.TransErrors(),
               echo.TransGood());
    }

    void updateUnderFaults_data()
    {
        QTest::addColumn<bool>("rtu");
        QTest::addColumn<QString>("faults"); // on the records and the activation (16), the restart (6)
        QTest::addColumn<bool>("applied");   // the first attempt must complete
        QTest::newRow("RTU, answers lost p=0.3") << true << "noanswer:p=0.3:fc=16,noanswer:p=0.3:fc=6" << false;
        QTest::newRow("RTU, answers late p=0.3") << true << "delay:700:p=0.3:fc=16,delay:700:p=0.3:fc=6" << false;
        QTest::newRow("RTU, three record answers lost") << true << "noanswer:n=3:fc=16" << false;
        // The repeated restart is answered; the refused second code of the
        // first pair must not end the update.
        QTest::newRow("RTU, first restart write lost") << true << "noanswer:n=1:fc=6" << true;
        // The meter restarts but its answer is spoilt: the repeats find it
        // silent, and its verdict after the restart ends the update.
        QTest::newRow("RTU, first restart answer corrupted") << true << "badcrc:n=1:fc=6" << true;
        QTest::newRow("RTU, restart answered late") << true << "delay:700:fc=6" << false;
        QTest::newRow("TCP, answers lost p=0.2") << false << "noanswer:p=0.2:fc=16,noanswer:p=0.2:fc=6" << false;
        // Beyond the operation's 300 ms and the network's extra 5 s.
        QTest::newRow("TCP, first record answered after the timeout") << false << "delay:6000:n=1:fc=16" << false;
    }
    // The update never hangs: it is applied or stops with one of its own
    // messages, and the page is ready for an update on a sound line.
    void updateUnderFaults()
    {
        QFETCH(bool, rtu);
        QFETCH(QString, faults);
        QFETCH(bool, applied);
        TRig rig;
        QString skip;
        if (!rig.Start(rtu, skip)) {
            if (!skip.isEmpty())
                QSKIP(qPrintable(skip));
            QFAIL("not connected");
        }
        rig.Form->Tabs()->setCurrentIndex(TMainForm::tabFW);
        auto *page = qobject_cast<TPageFWForm *>(rig.Form->Page(TMainForm::tabFW));
        QVERIFY(page);
        QTRY_COMPARE(rig.Form->zur_fw_update_info().bldr_ver, uint16_t(1));
        QTRY_VERIFY(!rig.Find<QLineEdit>(page, "EZurVer")->text().isEmpty());
        QTemporaryDir dir;
        rig.D.OpenFile(WritePackage(dir.filePath(QStringLiteral("new.fwp"))));
        QTest::mouseClick(rig.Find<QWidget>(page, "BtnOpen"), Qt::LeftButton);
        rig.Form->ZurClient().SetOperationTimeout(300);
        auto *update = rig.Find<QPushButton>(page, "BtnUpdate");
        auto *restart = rig.Find<QPushButton>(page, "BtnRestart");
        const QSet<QString> messages = UpdateMessages();

        // AFaults on the first attempt, none on the second.
        for (const QString &attempt : {faults, QString()}) {
            rig.Sim->Faults() = TSimFaultPlan::Parse(attempt);
            rig.Sim->ResetCounters();
            bool finished = false, success = false;
            QString message;
            update->click();
            QVERIFY(page->UpdateInProgress());
            // The box follows the end in a queued call: scripted once the
            // outcome is known.
            connect(page->UpdateProcess(), &TFWUpdateProcess::Finished, page,
                    [&](bool ASuccess, const QString &AMessage) {
                        finished = true;
                        success = ASuccess;
                        message = AMessage;
                        if (ASuccess)
                            rig.D.Info();
                        else
                            rig.D.Error();
                    });
            // Copy, restart and the meter's 4 s verdict, or the wait's 30 s.
            QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
            QTRY_COMPARE(rig.D.Remaining(), 0);
            qDebug("%s: %d record writes, %d restart writes, %d faults, %s",
                   attempt.isEmpty() ? "sound line" : qPrintable(attempt), rig.Sim->RequestCount(16),
                   rig.Sim->RequestCount(6), FiredTotal(rig.Sim->Faults()), qPrintable(message));
            QVERIFY(attempt.isEmpty() || FiredTotal(rig.Sim->Faults()) > 0);
            QCOMPARE(rig.D.Calls.last().Text, message);
            QCOMPARE(rig.Find<QLabel>(page, "LStatus")->text(), message);
            QVERIFY2(success || (!attempt.isEmpty() && !applied), qPrintable(message));
            if (success) {
                QCOMPARE(message, kDone);
                QCOMPARE(rig.Sim->Meter().FwUpdateInfo().status, uint16_t(2));
            } else {
                QVERIFY2(messages.contains(message), qPrintable(message));
            }
            QVERIFY(!page->UpdateInProgress());
            QCOMPARE(update->text(), kUpdate);
            QVERIFY(update->isEnabled());
            QVERIFY(restart->isEnabled());
            QVERIFY(!rig.Form->RefreshDisabled());
            QCOMPARE(page->ShownPhase(), 0);
            // Restart writes the faults left queued may still send the meter
            // down: the next attempt waits for a read the meter answered
            // after everything sent before it.
            QTRY_VERIFY(rig.Form->ZurClient().RequestQueueIsEmpty());
            const auto reads = [&] { return rig.Sim->RequestCount(3) + rig.Sim->RequestCount(4); };
            const int before = reads();
            QTRY_VERIFY_WITH_TIMEOUT(reads() > before && !rig.Sim->Meter().IsBooting() && rig.Form->ZurConnected()
                                         && rig.Form->zur_fw_update_info().bldr_ver == 1
                                         && !rig.Find<QLineEdit>(page, "EZurVer")->text().isEmpty(),
                                     15000);
        }
    }
};

QTEST_MAIN(TestFaultsGui)
#include "tst_echo_fwupdate_faults_gui.moc"
