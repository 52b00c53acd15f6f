// The "FirmWare" page inside the main window against the simulated meter on
// 127.0.0.1: package files, the version fields and the tab alert, the
// refusals before a start, a whole update phase by phase, stopping and a
// failed transmission, and the plain restart.

#include "app/FormMain.h"
#include "common/RecordingDialogs.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "service/FWPTools.h"
#include "service/FWUpdate.h"
#include "service/FormPageFW.h"

#include "DUR207Simulator.h"

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Text the page puts in its status line and in the info box once an update has run to its end;
// wholeUpdate and answerInFlight compare against it.
const QString kDone = QStringLiteral("Aktualizace byla dokončena!");
// Error text shown when a loaded package names another device or carries firmware number 0, as the
// rows of builtInPackageAndFiles expect.
const QString kNotForMeter = QStringLiteral("Zadaný soubor není určen pro tento elektroměr!");
// Versions are printed as the firmware number followed by a two-digit year, month and day, so
// number 1 of 15 March 2024 reads 1240315, the same form the data rows below build.
constexpr uint32_t kMeterRevision = 1240315; // the simulated meter's firmware

// Day count with day 0 at 30 December 1899, the date form the package stores; 31 December 1899
// gives 1.0.
double DayCount(int AYear, int AMonth, int ADay)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(AYear, AMonth, ADay)));
}

// A package file of AImageSize bytes, firmware number ANum of the given date.
QString WritePackage(const QString &APath, const QString &AName, uint32_t ANum, double ADate, int AImageSize = 256)
{
    // Fills the image with i*7+3 wrapped to a byte (3, 10, 17, ...), so the image is not a run of
    // one byte value.
    QByteArray image(AImageSize, '\0');
    for (int i = 0; i < AImageSize; ++i)
        image[i] = char(i * 7 + 3);
    TFWPData fwp;
    fwp.SetAPI_Name(AName);
    // The image goes in as Intel HEX at address 0; the CRC is then taken from that content, so it
    // must follow SetIntelhex or it would describe the empty image.
    fwp.API().SetIntelhex(TIntelHex::MakeIntelhex(0, image));
    fwp.SetAPI_CRC32(fwp.API().CRC32());
    // The firmware number and date set here are what the page turns into the version text; ANum 2
    // with the day count of 1 December 2026 becomes 2261201.
    fwp.SetFW(TFWInfo{{ANum, ADate, 0}, QStringLiteral("test")});
    fwp.SaveToFile(APath);
    return APath;
}

// Fixture for one test: a simulated meter on a loopback TCP port, the main window wired to
// recording dialogs, its FirmWare page, and a temporary folder for package files. Members are
// destroyed in reverse order, so Form goes before D and Sim, which it uses as its dialog provider
// and peer.
struct TRig
{
    std::unique_ptr<TDUR207Simulator> Sim;
    TRecordingDialogs D;
    std::unique_ptr<TMainForm> Form;
    TPageFWForm *Page = nullptr;
    QTemporaryDir Dir;

    explicit TRig(uint32_t APin = 0)
    {
        TSimOptions o;
        // Port 0 lets the simulator pick a free port, which Connect reads back through TcpPort();
        // APin becomes the meter's PIN, which plainRestart sets to something other than the 0 the
        // program tries.
        o.TcpPort = 0;
        o.Meter.Unit = 1;
        o.Meter.Pin = APin;
        o.Meter.Seed = 3;
        o.Meter.HistoryDays = 1;
        Sim = std::make_unique<TDUR207Simulator>(o);
        Sim->Start();
        // The form receives &D, so every dialog it or its pages raise is answered from D's queue.
        Form = std::make_unique<TMainForm>(TMainForm::TOptions{QString(), &D});
        // Null if the FW tab holds another page type; the helpers below dereference Page without
        // checking.
        Page = qobject_cast<TPageFWForm *>(Form->Page(TMainForm::tabFW));
    }
    ~TRig()
    {
        // Form is null after answerInFlight resets it to close the window; otherwise the meter is
        // disconnected before the simulator stops.
        if (Form)
            Form->Disconnect(true);
    }
    bool Connect()
    {
        TQALObj e;
        e.Caption = QStringLiteral("Simulátor");
        e.UnitID = 1;
        e.PortType = qptTCP;
        e.Host = QStringLiteral("127.0.0.1");
        e.Port = Sim->TcpPort();
        // The window has to be shown for the isVisible checks in wholeUpdate, which are false for
        // widgets of a hidden window.
        Form->resize(1200, 800);
        Form->show();
        Form->Connect(&e);
        // Form->Connect only starts the link; this waits up to 5 s for the form to report it
        // connected.
        return QTest::qWaitFor([this] { return Form->ZurConnected(); }, 5000);
    }
    // Connected, the page shown and the update information read once.
    bool ConnectOnPage()
    {
        if (!Connect())
            return false;
        Page->ShowPage();
        // bldr_ver reaching 1 marks the update information as read from the meter; the second wait
        // makes sure EZurVer holds the meter revision too, so each test starts from a settled
        // page.
        return QTest::qWaitFor([this] { return Form->zur_fw_update_info().bldr_ver == 1; }, 5000)
               && QTest::qWaitFor([this] { return Field("EZurVer")->text() == QString::number(kMeterRevision); },
                                  5000);
    }
    // findChild returns null for a missing name and the tests use the result directly, so these
    // names must match the page's object names.
    QLineEdit *Field(const char *AName) const { return Page->findChild<QLineEdit *>(QString::fromLatin1(AName)); }
    QPushButton *Button(const char *AName) const
    {
        return Page->findChild<QPushButton *>(QString::fromLatin1(AName));
    }
    QLabel *Label(const QString &AName) const { return Page->findChild<QLabel *>(AName); }
    QString Status() const { return Label(QStringLiteral("LStatus"))->text(); }
    QProgressBar *Progress() const { return Page->findChild<QProgressBar *>(QStringLiteral("ProgressBar")); }
    // Tab text of the FW page; it gains " (!)" while the loaded package is newer than the meter.
    QString Caption() const { return Form->Tabs()->tabText(TMainForm::tabFW); }
    QString Package(const char *AFile, const QString &AName, uint32_t ANum, double ADate, int ASize = 256)
    {
        return WritePackage(Dir.filePath(QString::fromLatin1(AFile)), AName, ANum, ADate, ASize);
    }
    // Index of the bold phase label (1..5), 0 when none.
    int BoldPhase() const
    {
        // Scans LPhase1 up to LPhase kPhaseCount and returns the first bold one; if several were
        // bold, only the lowest index shows.
        for (int i = 1; i <= TPageFWForm::kPhaseCount; ++i)
            if (Label(QStringLiteral("LPhase%1").arg(i))->font().bold())
                return i;
        return 0;
    }
};

} // namespace

class TestFWPage : public QObject
{
    Q_OBJECT
private slots:
    // Version column: firmware number followed by the package date's yymmdd; an empty error means
    // no error box may appear. A DUR208 package and firmware number 0 are refused with the same
    // text and leave the version field empty.
    void builtInPackageAndFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("num");
        QTest::addColumn<QString>("version"); // EFileVer afterwards
        QTest::addColumn<QString>("error");   // error box, empty: none
        QTest::newRow("number 1 of 15 March 2024") << "DUR207" << 1u << "1240315" << QString();
        QTest::newRow("number 12 of 5 January 2031") << "DUR207" << 12u << "12310105" << QString();
        QTest::newRow("other device") << "DUR208" << 3u << QString() << kNotForMeter;
        QTest::newRow("firmware number 0") << "DUR207" << 0u << QString() << kNotForMeter;
        QTest::newRow("not a package") << QString() << 0u << QString()
                                       << QStringLiteral("This is not FirmWare Package File!");
    }
    void builtInPackageAndFiles()
    {
        QFETCH(QString, name);
        QFETCH(uint, num);
        QFETCH(QString, version);
        QFETCH(QString, error);
        TRecordingDialogs d;
        // A page without a main window, so there is no meter and only file loading is exercised;
        // the dialog provider must be set before the first click.
        TPageFWForm page(nullptr);
        page.SetDialogProvider(&d);
        auto *fileVer = page.findChild<QLineEdit *>(QStringLiteral("EFileVer"));
        // The built-in package is read at creation.
        QCOMPARE(page.FWP().API_Name(), QStringLiteral("DUR207"));
        QCOMPARE(fileVer->text(), page.FWP().VersionNumber());
        // The built-in package is newer than the simulated meter when compared as numbers, which
        // versionFieldsAndTabAlert relies on for the tab alert.
        QVERIFY(fileVer->text().toLongLong() > kMeterRevision);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.fwp"));
        // An empty name stands for a file of 64 'x' bytes that is no package at all.
        if (name.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(64, 'x'));
        } else {
            const double date = num == 12 ? DayCount(2031, 1, 5) : DayCount(2024, 3, 15);
            WritePackage(file, name, num, date);
        }
        // Answers are queued before the click: the file dialog returns the path and, when an error
        // is expected, one error box is accepted; a Remaining of 0 afterwards shows each queued
        // answer was taken.
        d.OpenFile(file);
        if (!error.isEmpty())
            d.Error();
        QTest::mouseClick(page.findChild<QWidget *>(QStringLiteral("BtnOpen")), Qt::LeftButton);
        QCOMPARE(d.Remaining(), 0);
        QCOMPARE(d.FileRequests.size(), 1);
        QCOMPARE(d.FileRequests[0].Title, QStringLiteral("Otevřít soubor s aktualizací"));
        QCOMPARE(d.FileRequests[0].Filter, QStringLiteral("Soubory FWP (*.fwp)"));
        QCOMPARE(d.FileRequests[0].DefaultSuffix, QStringLiteral("fwp"));
        QCOMPARE(d.Texts(QStringLiteral("error")), error.isEmpty() ? QStringList() : QStringList{error});
        // A refused package leaves the field empty; firmware number 0 is refused even though named
        // DUR207, so the check below skips that row.
        QCOMPARE(fileVer->text(), version);
        // A package of another device or an unreadable file leaves no
        // package behind.
        if (!error.isEmpty() && name != QStringLiteral("DUR207")) {
            QCOMPARE(page.FWP().API().Size(), 0u);
            QVERIFY(page.FWP().API_Name() != QStringLiteral("DUR207"));
            // Entering the page again brings the built-in package back.
            page.onPageEnter();
            QCOMPARE(page.FWP().API_Name(), QStringLiteral("DUR207"));
            QVERIFY(!fileVer->text().isEmpty());
        }
    }

    void versionFieldsAndTabAlert()
    {
        TRig rig;
        QCOMPARE(rig.Caption(), QStringLiteral("FirmWare"));
        QVERIFY(rig.ConnectOnPage());
        QVERIFY(!rig.Field("EZurName")->text().isEmpty());
        QCOMPARE(rig.Field("EZurName")->text(), rig.Form->ZurProductName());
        // The built-in package is newer than the meter.
        QTRY_COMPARE(rig.Caption(), QStringLiteral("FirmWare (!)"));
        // Number 1 of 15 March 2024 matches kMeterRevision, so the package is no longer newer than
        // the meter.
        rig.D.OpenFile(rig.Package("same.fwp", QStringLiteral("DUR207"), 1, DayCount(2024, 3, 15)));
        QTest::mouseClick(rig.Page->findChild<QWidget *>(QStringLiteral("BtnOpen")), Qt::LeftButton);
        QCOMPARE(rig.Field("EFileVer")->text(), QString::number(kMeterRevision));
        // A refresh pass is forced so the caption is judged against the new package without
        // waiting for polling.
        rig.Form->RefreshPass();
        QTRY_COMPARE(rig.Caption(), QStringLiteral("FirmWare"));
        // Losing the meter empties the meter's fields, not the package's.
        rig.Form->Disconnect(true);
        QTRY_VERIFY(rig.Field("EZurVer")->text().isEmpty());
        QVERIFY(rig.Field("EZurName")->text().isEmpty());
        QCOMPARE(rig.Field("EFileVer")->text(), QString::number(kMeterRevision));
        // Only the file dialog was raised during the whole test: neither connecting nor
        // disconnecting showed a box.
        QCOMPARE(rig.D.Calls.size(), 1);
    }

    void refusalsBeforeStart_data()
    {
        // Rows run from the earliest refusal (no link) to version questions answered with Cancel;
        // each expects the last dialog's kind and exact text.
        QTest::addColumn<int>("setup");     // 0 not connected, 1 info never read, 2 on the page
        QTest::addColumn<QString>("file");   // package to load first: "", "other", "zero", "same", "older"
        QTest::addColumn<QString>("kind");   // dialog shown on the start
        QTest::addColumn<QString>("text");
        QTest::newRow("not connected") << 0 << QString() << "error"
                                       << QStringLiteral("Tato funkce není dostupná - elektroměr není připojen!");
        QTest::newRow("update information never read")
            << 1 << QString() << "error" << QStringLiteral("Nelze aktualizovat - v elektroměru chybí bootloader!");
        QTest::newRow("package of another device")
            << 2 << "other" << "error" << QStringLiteral("Nelze aktualizovat - chybí platný soubor pro aktualizaci!");
        // Firmware number 0 leaves the version field empty, so the start fails converting '' to a
        // number and shows that conversion text.
        QTest::newRow("firmware number 0: no version to compare")
            << 2 << "zero" << "error" << QStringLiteral("'' is not a valid integer value");
        QTest::newRow("same version, cancelled")
            << 2 << "same" << "okcancel"
            << QStringLiteral("Soubor obsahuje FW stejné verze jakou má elektroměr! Přesto pokračovat?");
        QTest::newRow("older version, cancelled")
            << 2 << "older" << "okcancel"
            << QStringLiteral("Soubor obsahuje starší FW než má elektroměr! Přesto pokračovat?");
    }
    void refusalsBeforeStart()
    {
        QFETCH(int, setup);
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        TRig rig;
        if (setup == 1)
            QVERIFY(rig.Connect());
        if (setup == 2)
            QVERIFY(rig.ConnectOnPage());
        if (!file.isEmpty()) {
            const bool other = file == QStringLiteral("other");
            const bool zero = file == QStringLiteral("zero");
            rig.D.OpenFile(rig.Package("p.fwp", other ? QStringLiteral("DUR208") : QStringLiteral("DUR207"),
                                       zero ? 0 : 1,
                                       file == QStringLiteral("older") ? DayCount(2023, 3, 15)
                                                                       : DayCount(2024, 3, 15)));
            // Loading the other-device or number-0 package raises the not-for-meter box first,
            // which needs its own queued answer.
            if (other || zero)
                rig.D.Error();
            QTest::mouseClick(rig.Page->findChild<QWidget *>(QStringLiteral("BtnOpen")), Qt::LeftButton);
        }
        // The start itself raises one more box: an error, or an OK/Cancel question answered with
        // Cancel.
        if (kind == QStringLiteral("error"))
            rig.D.Error();
        else
            rig.D.OkCancel(false);
        // Counters are cleared so RequestCount(16) counts only what the start sends; function code
        // 16 is the Modbus multiple-register write the records are counted under in wholeUpdate.
        rig.Sim->ResetCounters();
        rig.Button("BtnUpdate")->click();
        QCOMPARE(rig.D.Remaining(), 0);
        QCOMPARE(rig.D.Calls.last().Kind, kind);
        QCOMPARE(rig.D.Calls.last().Text, text);
        QVERIFY(!rig.Page->UpdateInProgress());
        QCOMPARE(rig.Button("BtnUpdate")->text(), QStringLiteral("Aktualizovat elektroměr"));
        QVERIFY(!rig.Form->RefreshDisabled());
        // Gives any request the refused start might have queued time to reach the simulator before
        // counting.
        QTest::qWait(100);
        QCOMPARE(rig.Sim->RequestCount(16), 0);
    }

    void wholeUpdate()
    {
        TRig rig;
        QVERIFY(rig.ConnectOnPage());
        // Number 2 of 1 December 2026 gives the version 2261201 checked below, newer than the
        // meter, so no question is asked at the start.
        rig.D.OpenFile(rig.Package("new.fwp", QStringLiteral("DUR207"), 2, DayCount(2026, 12, 1)));
        QTest::mouseClick(rig.Page->findChild<QWidget *>(QStringLiteral("BtnOpen")), Qt::LeftButton);
        QCOMPARE(rig.Field("EFileVer")->text(), QStringLiteral("2261201"));
        // Before the start no phase is shown, and the phase list and progress bar are hidden.
        QCOMPARE(rig.Page->ShownPhase(), 0);
        QVERIFY(!rig.Label(QStringLiteral("LPhases"))->isVisible());
        QVERIFY(!rig.Progress()->isVisible());

        // What the page shows as each phase begins.
        struct TSeen
        {
            // Phase reported, index of the bold label, and whether the arrow sits level with that
            // phase's label.
            int Phase, Bold;
            bool ArrowOnLabel, ListVisible, Polling, ProgressVisible;
            QString Button;
            bool RestartEnabled;
            // The defaulted comparison checks every field, so one differing flag fails the row
            // with the message below.
            bool operator==(const TSeen &) const = default;
        };
        QList<TSeen> seen;
        bool finished = false;
        auto note = [&](int APhase) {
            // The restart's two answers both announce the wait; the idle
            // state is noted once the update has finished.
            if ((!seen.isEmpty() && seen.last().Phase == APhase) || (APhase == 0 && !finished))
                return;
            // Forces pending layout so the geometries are current; the arrow's and label's
            // vertical centres must be within 1 px.
            rig.Page->layout()->activate();
            bool onLabel = false;
            if (APhase >= 1) {
                const QLabel *arrow = rig.Label(QStringLiteral("ImageArrow"));
                const QLabel *label = rig.Label(QStringLiteral("LPhase%1").arg(APhase));
                onLabel = arrow->isVisible() && qAbs(arrow->geometry().center().y() - label->geometry().center().y()) <= 1;
            }
            seen << TSeen{APhase,
                          rig.BoldPhase(),
                          onLabel,
                          rig.Label(QStringLiteral("LPhases"))->isVisible(),
                          !rig.Form->RefreshDisabled(),
                          rig.Progress()->isVisible(),
                          rig.Button("BtnUpdate")->text(),
                          rig.Button("BtnRestart")->isEnabled()};
        };
        rig.Sim->ResetCounters();
        // Queues the answer for the info box that reports the finished update.
        rig.D.Info();
        rig.Button("BtnUpdate")->click();
        QVERIFY(rig.Page->UpdateInProgress());
        QCOMPARE(rig.Status(), QStringLiteral("Kopírování aktualizace do elektroměru..."));
        // Phase 1 begins inside the click, before the signal below is connected, so it is recorded
        // by hand.
        note(1);
        // With rig.Page as context the lambda is disconnected if the page goes.
        connect(rig.Page->UpdateProcess(), &TFWUpdateProcess::PhaseChanged, rig.Page, note);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Page->UpdateInProgress(), 20000);
        // Only now may a phase 0 be recorded; an earlier one is filtered out by the check at the
        // top of note.
        finished = true;
        note(0);

        const QString stop = QStringLiteral("Zastavit!");
        const QString update = QStringLiteral("Aktualizovat elektroměr");
        // Refresh polling is off in phases 1 to 4 and back on in phase 5; the restart button stays
        // disabled until idle.
        const QList<TSeen> expected{
            {1, 1, true, true, false, true, stop, false},
            {2, 2, true, true, false, true, stop, false},
            {3, 3, true, true, false, true, stop, false},
            {4, 4, true, true, false, true, stop, false},
            {5, 5, true, true, true, true, stop, false},     // polling reads the verdict
            {0, 0, false, false, true, false, update, true}, // back to idle
        };
        QCOMPARE(seen.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(seen[i] == expected[i],
                     qPrintable(QStringLiteral("phase %1: bold %2 arrow %3 list %4 polling %5 progress %6 %7 %8")
                                    .arg(seen[i].Phase)
                                    .arg(seen[i].Bold)
                                    .arg(seen[i].ArrowOnLabel)
                                    .arg(seen[i].ListVisible)
                                    .arg(seen[i].Polling)
                                    .arg(seen[i].ProgressVisible)
                                    .arg(seen[i].Button)
                                    .arg(seen[i].RestartEnabled)));
        QCOMPARE(rig.Status(), kDone);
        QTRY_COMPARE(rig.D.Texts(QStringLiteral("info")), QStringList{kDone});
        // 256 bytes: records 0..3 copied and verified, then the activation.
        QCOMPARE(rig.Sim->RequestCount(16), 9);
        // Two single-register writes (function code 6), the same count a confirmed restart
        // produces in plainRestart.
        QCOMPARE(rig.Sim->RequestCount(6), 2);
        QCOMPARE(rig.Sim->Meter().FwUpdateInfo().status, uint16_t(2));
        QVERIFY(!rig.Form->RefreshDisabled());
        QVERIFY(rig.Form->ZurConnected());
    }

    // Each row gives a simulator fault plan, whether Zastavit! is pressed at once, the expected
    // status and error text, and how many record writes the simulator receives.
    void stopAndFailure_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<bool>("stop");     // press "Zastavit!" at once
        QTest::addColumn<QString>("status"); // status line and error box, empty: none
        QTest::addColumn<int>("writes");     // update records received
        QTest::newRow("Zastavit! while copying") << QStringLiteral("delay:100:fc=16") << true << QString() << 1;
        QTest::newRow("third timeout ends the update")
            << QStringLiteral("noanswer:n=3:fc=16") << false << MBErrorText(cbeTimeout) << 3;
        QTest::newRow("meter refuses a record")
            << QStringLiteral("exception:2:n=1:fc=16") << false << MBErrorText(cbe_ILLEGAL_DATA_ADDRESS) << 1;
    }
    void stopAndFailure()
    {
        QFETCH(QString, faults);
        QFETCH(bool, stop);
        QFETCH(QString, status);
        QFETCH(int, writes);
        TRig rig;
        QVERIFY(rig.ConnectOnPage());
        // A 200 ms operation timeout keeps the unanswered tries well inside the 30 s wait below.
        rig.Form->ZurClient().SetOperationTimeout(200);
        rig.Sim->Faults() = TSimFaultPlan::Parse(faults);
        rig.Sim->ResetCounters();
        // An error box is queued only for rows that end with a status text.
        if (!status.isEmpty())
            rig.D.Error();
        rig.Button("BtnUpdate")->click(); // the built-in package is newer
        QCOMPARE(rig.Button("BtnUpdate")->text(), QStringLiteral("Zastavit!"));
        QVERIFY(!rig.Button("BtnRestart")->isEnabled());
        QVERIFY(rig.Form->RefreshDisabled());
        if (stop)
            rig.Button("BtnUpdate")->click();
        // Each try of a request over TCP waits 200 ms plus the network extra.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Page->UpdateInProgress(), 30000);
        // The error box may come after the update has stopped, so its answer is waited for
        // separately.
        QTRY_COMPARE(rig.D.Remaining(), 0);
        QCOMPARE(rig.Status(), status);
        QCOMPARE(rig.D.Texts(QStringLiteral("error")), status.isEmpty() ? QStringList() : QStringList{status});
        QCOMPARE(rig.Button("BtnUpdate")->text(), QStringLiteral("Aktualizovat elektroměr"));
        QVERIFY(rig.Button("BtnRestart")->isEnabled());
        QVERIFY(!rig.Form->RefreshDisabled());
        QCOMPARE(rig.Page->ShownPhase(), 0);
        // A late answer changes nothing and nothing more is sent.
        QTest::qWait(400);
        QCOMPARE(rig.Sim->RequestCount(16), writes);
        QVERIFY(!rig.Page->UpdateInProgress());
    }

    void answerInFlight_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("window closed") << QStringLiteral("close");
        QTest::newRow("stopped and started again") << QStringLiteral("restart");
        QTest::newRow("meter disconnected") << QStringLiteral("disconnect");
    }
    // A record answer still on its way when its update, page or window goes:
    // it reaches nothing that is gone and starts nothing new, and a fresh
    // update runs on its own answers.
    void answerInFlight()
    {
        QFETCH(QString, action);
        TRig rig;
        QVERIFY(rig.ConnectOnPage());
        rig.D.OpenFile(rig.Package("new.fwp", QStringLiteral("DUR207"), 2, DayCount(2026, 12, 1)));
        QTest::mouseClick(rig.Page->findChild<QWidget *>(QStringLiteral("BtnOpen")), Qt::LeftButton);
        // The operation timeout is longer than the delay the fault plan adds, so record 0 is still
        // pending, not timed out, when the action happens.
        rig.Form->ZurClient().SetOperationTimeout(1000);
        rig.Sim->Faults() = TSimFaultPlan::Parse(QStringLiteral("delay:300:n=1:fc=16"));
        rig.Sim->ResetCounters();
        rig.Button("BtnUpdate")->click();
        QVERIFY(rig.Page->UpdateInProgress());
        // Record 0 has reached the simulator while its answer is still on its way.
        QTRY_COMPARE(rig.Sim->RequestCount(16), 1);
        if (action == QStringLiteral("close")) {
            rig.Form.reset(); // the client stops after the late answer
            QTest::qWait(400);
            QCOMPARE(rig.Sim->RequestCount(16), 1);
            return;
        }
        if (action == QStringLiteral("disconnect")) {
            // The record in flight is broken off, which ends the update with
            // its text; the closed port then empties the status line.
            rig.D.Error();
            rig.Form->Disconnect(true);
            QTRY_VERIFY(!rig.Page->UpdateInProgress());
            QTRY_COMPARE(rig.D.Remaining(), 0);
            QCOMPARE(rig.D.Texts(QStringLiteral("error")), QStringList{MBErrorText(cbeBreaked)});
            QCOMPARE(rig.Status(), QString());
            QCOMPARE(rig.Button("BtnUpdate")->text(), QStringLiteral("Aktualizovat elektroměr"));
            QVERIFY(rig.Button("BtnRestart")->isEnabled());
            QCOMPARE(rig.Sim->RequestCount(16), 1);
            return;
        }
        // Stopping drops the first update at once; the second start must not take record 0's late
        // answer as its own, which the total of 1 + 9 writes below confirms.
        rig.Button("BtnUpdate")->click(); // "Zastavit!"
        QVERIFY(!rig.Page->UpdateInProgress());
        rig.D.Info();
        rig.Button("BtnUpdate")->click();
        // After the second start the page holds a new process, whose own flag is waited on.
        TFWUpdateProcess *second = rig.Page->UpdateProcess();
        QTRY_VERIFY_WITH_TIMEOUT(!second->InProgress(), 20000);
        QCOMPARE(rig.Status(), kDone);
        QTRY_COMPARE(rig.D.Remaining(), 0);
        // The first update's record 0, then the whole second one.
        QCOMPARE(rig.Sim->RequestCount(16), 1 + 9);
    }

    // The "PIN refused" row sets PIN 1111: the program tries 0, the queued PIN prompt is declined,
    // and no restart write is sent.
    void plainRestart_data()
    {
        QTest::addColumn<uint>("pin");     // the meter's PIN; the program tries 0
        QTest::addColumn<bool>("confirm"); // answer to the question
        QTest::addColumn<int>("writes");   // restart writes received
        QTest::newRow("cancelled") << 0u << false << 0;
        QTest::newRow("confirmed") << 0u << true << 2;
        QTest::newRow("PIN refused") << 1111u << true << 0;
    }
    void plainRestart()
    {
        QFETCH(uint, pin);
        QFETCH(bool, confirm);
        QFETCH(int, writes);
        TRig rig(pin);
        QVERIFY(rig.ConnectOnPage());
        rig.Sim->ResetCounters();
        rig.D.OkCancel(confirm);
        // The PIN prompt appears only after a confirmed question on a meter whose PIN is not 0.
        if (confirm && pin != 0)
            rig.D.Pin(false);
        // The info box announcing the wait comes only when the restart writes went out.
        if (writes > 0)
            rig.D.Info();
        rig.Button("BtnRestart")->click();
        QTRY_COMPARE(rig.D.Remaining(), 0);
        QCOMPARE(rig.D.Calls.first().Text, QStringLiteral("Opravdu chcete elektroměr restartovat?"));
        if (writes > 0)
            QCOMPARE(rig.D.Calls.last().Text,
                     QStringLiteral("Restart elektroměru byl potvrzen, čekejte na jeho provedení (cca 10s)..."));
        QTest::qWait(100);
        // A confirmed restart with PIN 0 sends two single-register writes; a cancel or a refused
        // PIN sends none.
        QCOMPARE(rig.Sim->RequestCount(6), writes);
    }
};

// QTEST_MAIN builds a QApplication, which the main window's widgets need.
QTEST_MAIN(TestFWPage)
#include "tst_fwpage.moc"
