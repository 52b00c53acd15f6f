// The main window against the simulated meter on 127.0.0.1: connecting,
// probing, losing the meter, wrong unit ids, a missing serial device, the
// PIN check, offline feeding from a card folder, settings and menu rules.

#include "app/ArchiveChoice.h"
#include "app/FormArchiveMode.h"
#include "app/FormMain.h"
#include "app/FormPageZur.h"
#include "app/ShellSettings.h"
#include "app/TinyHttpServer.h"
#include "archive/Archive.h"
#include "base/IniFileLS.h"
#include "base/Language.h"
#include "common/RecordingDialogs.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "report/ReportJob.h"
#include "storage/FormPageStorage.h"

#include "DUR207Simulator.h"
#include "SimCard.h"
#include "SimOptions.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

namespace {

// The window title with no device connected. Connecting appends the device's caption and state in
// parentheses.
const QString kCaption = QStringLiteral("ROVAV - prohlížeč dat elektroměru DUR207 od REZODIZ");

// The meter's clock starts at the simulator's epoch unless told otherwise;
// APresent starts it at the computer's time (a profile download of "today").
std::unique_ptr<TDUR207Simulator> StartSim(uint32_t APin = 0, bool APresent = false)
{
    // Port 0 leaves the choice of a free port to the system; callers read it back with TcpPort().
    // Unit 1 matches TcpEntry's default unit.
    TSimOptions o;
    // The computer's current local time is formatted and parsed back to set the meter's start.
    if (APresent)
        ParseSimDateTime(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), o.Meter.Start);
    o.TcpPort = 0;
    o.Meter.Unit = 1;
    o.Meter.Pin = APin;
    o.Meter.Seed = 7;
    o.Meter.HistoryDays = 2;
    auto sim = std::make_unique<TDUR207Simulator>(o);
    sim->Start();
    return sim;
}

// A device list entry for the simulator on the loopback address. Passing an AUnit other than 1
// gives an entry whose unit id differs from the simulator's.
TQALObj TcpEntry(uint16_t APort, uint8_t AUnit = 1)
{
    TQALObj e;
    e.Caption = QStringLiteral("Simulátor");
    e.UnitID = AUnit;
    e.PortType = qptTCP;
    e.Host = QStringLiteral("127.0.0.1");
    e.Port = APort;
    return e;
}

QAction *Action(TMainForm &AForm, const char *AName)
{
    // Menu actions are looked up by object name among the menu's children; findChild yields
    // nullptr for a name it does not find.
    return AForm.MainMenu()->findChild<QAction *>(QString::fromLatin1(AName));
}

bool AllZero(const void *AData, size_t ASize)
{
    const auto *p = static_cast<const uint8_t *>(AData);
    // Also true for a size of zero. Used to check that the configuration structures are wiped to
    // zero bytes.
    return std::all_of(p, p + ASize, [](uint8_t b) { return b == 0; });
}

} // namespace

class TTestMainForm : public QObject
{
    Q_OBJECT
private slots:
    void connectProbeLoseMeter()
    {
        auto sim = StartSim();
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        // Before any connect, the port is reported closed and the title is the bare caption.
        QCOMPARE(form.StatusPanel(0)->text(), QStringLiteral("PORT UZAVŘEN"));
        QCOMPARE(form.windowTitle(), kCaption);
        QCOMPARE(form.Pages().size(), size_t(11));
        const TQALObj entry = TcpEntry(sim->TcpPort());
        const QString desc = entry.GetPortDesc();
        // Connect starts opening the port without waiting, so the texts checked right after show
        // the opening state.
        form.Connect(&entry);
        QCOMPARE(form.StatusPanel(0)->text(), QStringLiteral("PORT (%1) - OTEVÍRÁNÍ...").arg(desc));
        QCOMPARE(form.windowTitle(), kCaption + QStringLiteral(" (Simulátor - PŘIPOJOVÁNÍ...)"));
        // The connection completes asynchronously. By then the product name and factory serial
        // number have been read from the meter.
        QTRY_VERIFY_WITH_TIMEOUT(form.ZurConnected(), 5000);
        QCOMPARE(form.StatusPanel(0)->text(), QStringLiteral("PORT (%1) - OTEVŘEN").arg(desc));
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" - PŘIPOJENO)")));
        QVERIFY(!form.ZurProductName().isEmpty());
        QVERIFY(form.zur_config_factory().serial_number != 0);
        // With both configurations loaded, a pass sends only what the pages
        // want: the live values page asks for the status on every pass,
        // visible or not. The polling timer is held still meanwhile, so its
        // own tick cannot add a second pass to the count.
        auto *zurTimer = form.findChild<QTimer *>(QStringLiteral("ZurTimer"));
        QVERIFY(zurTimer);
        zurTimer->stop();
        // Waits for the queue of the connecting pass to drain, then 50 ms more, before zeroing the
        // simulator's counters.
        QTRY_VERIFY_WITH_TIMEOUT(form.ZurClient().RequestQueueIsEmpty(), 3000);
        QTest::qWait(50); // let the last answer of the connecting pass arrive
        sim->ResetCounters();
        form.RefreshPass();
        // Polls until the single request of kind 3 arrives, then waits 100 ms and checks again, so
        // a second request would be caught.
        QTRY_COMPARE_WITH_TIMEOUT(sim->RequestCount(3), 1, 3000);
        QTest::qWait(100);
        QCOMPARE(sim->RequestCount(3), 1);
        // The part below relies on the timer's ticks, so it is restarted.
        zurTimer->start();

        // The meter falls silent: the first tick after the connect timeout
        // disconnects and clears everything.
        sim->Faults().Add(TSimFault{sfkNoAnswer});
        // A short connect timeout lets the silence be noticed well within the 6 s wait.
        form.SetZurConnectTimeout(300);
        QTRY_VERIFY_WITH_TIMEOUT(!form.ZurConnected(), 6000);
        // Both configurations are cleared byte for byte, yet the port stays open and no box was
        // shown.
        QVERIFY(AllZero(&form.zur_config_factory(), sizeof(TDUR207_config_factory)));
        QVERIFY(AllZero(&form.zur_config_user(), sizeof(TDUR207_config_user)));
        QVERIFY(form.PortOpened());
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" - NEPŘIPOJENO)")));
        QCOMPARE(d.Calls.size(), 0);
        // Closing the port returns the status and the title to their initial state.
        form.Disconnect(true);
        QCOMPARE(form.StatusPanel(0)->text(), QStringLiteral("PORT UZAVŘEN"));
        QCOMPARE(form.windowTitle(), kCaption);
    }

    void wrongUnitNeverConnects()
    {
        auto sim = StartSim();
        sim->Faults().Add(TSimFault{sfkWrongUnit});
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        const TQALObj entry = TcpEntry(sim->TcpPort());
        form.Connect(&entry);
        // The opening read plus one probing pass (both configurations) at
        // the next tick: the program keeps probing.
        QTRY_VERIFY_WITH_TIMEOUT(sim->RequestCount(3) >= 3, 6000);
        // The port stays open, but the configuration is never filled while the unit id mismatch
        // lasts.
        QVERIFY(form.PortOpened());
        QVERIFY(!form.ZurConnected());
        QVERIFY(AllZero(&form.zur_config_factory(), sizeof(TDUR207_config_factory)));
        form.Disconnect(true);
    }

    void missingSerialDevice()
    {
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        TQALObj entry;
        entry.Caption = QStringLiteral("Nikde");
        // A serial port name that does not exist on the machine; no simulator is involved.
        entry.COMPort = QStringLiteral("ttyROVAVMISSING7");
        form.Connect(&entry);
        QCOMPARE(form.StatusPanel(0)->text(), QStringLiteral("PORT (%1) - OTEVÍRÁNÍ...").arg(entry.GetPortDesc()));
        // The failed open ends asynchronously. Afterwards the port is closed, the second status
        // panel holds a message, no device is active and the title is unchanged.
        QTRY_VERIFY_WITH_TIMEOUT(!form.PortOpenClosePending(), 5000);
        QCOMPARE(form.StatusPanel(0)->text(), QStringLiteral("PORT UZAVŘEN"));
        QVERIFY(!form.StatusPanel(1)->text().isEmpty());
        QVERIFY(form.ZurActive().Caption.isEmpty());
        QCOMPARE(form.windowTitle(), kCaption);
    }

    void pinCheck_data()
    {
        QTest::addColumn<uint32_t>("typed");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("refusedBox");
        // The simulator's PIN is 4321. The first row types it; the second types 1111 and expects
        // the refusal box.
        QTest::newRow("wrong stored PIN, right PIN typed") << 4321u << true << false;
        QTest::newRow("wrong PIN twice") << 1111u << false << true;
    }
    void pinCheck()
    {
        QFETCH(uint32_t, typed);
        QFETCH(bool, result);
        QFETCH(bool, refusedBox);
        auto sim = StartSim(4321);
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        const TQALObj entry = TcpEntry(sim->TcpPort());
        form.Connect(&entry);
        QTRY_VERIFY_WITH_TIMEOUT(form.ZurConnected(), 5000);
        // Queues the answer to the PIN prompt. The refusal box gets a queued answer only in the
        // row that expects it.
        d.Pin(true, typed);
        if (refusedBox)
            d.Error();
        // CheckFunctionAvailable on the setup page runs the PIN check. The stored PIN fails first,
        // which is why exactly one prompt appears.
        QCOMPARE(form.Page(TMainForm::tabSetup)->CheckFunctionAvailable(true), result);
        QCOMPARE(d.Texts(QStringLiteral("pin")).size(), 1);
        QCOMPARE(d.Texts(QStringLiteral("error")),
                 refusedBox ? QStringList{QStringLiteral("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!")}
                            : QStringList());
        // The typed PIN becomes the form's PIN whether or not the meter accepted it.
        QCOMPARE(form.zur_pin(), typed);
        // Once accepted, the stored PIN passes without a dialog.
        if (result)
            QVERIFY(form.CheckPIN());
        // Every queued answer was consumed and none is left over.
        QCOMPARE(d.Remaining(), 0);
        form.Disconnect(true);
    }

    void offlineFromCardFolder()
    {
        QTemporaryDir tmp;
        auto sim = StartSim();
        // The card folder is nested under a media root, and SimWriteCard fills it with the
        // simulated meter's files.
        const QString card = tmp.filePath(QStringLiteral("media/KARTA/DUR207"));
        QVERIFY(QDir().mkpath(card));
        SimWriteCard(sim->Meter(), card);
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        // Two media roots, the first never created. The open dialog's folder below shows that the
        // card was found under the second.
        form.SetMediaRootsProvider([&] { return QStringList{tmp.filePath(QStringLiteral("media/EMPTY")),
                                                            tmp.filePath(QStringLiteral("media/KARTA"))}; });
        // Cancelled first: offline without a file.
        d.OpenFile(QString());
        form.OnlineOfflineSwitch(true);
        QVERIFY(form.OfflineMode());
        QCOMPARE(d.FileRequests.at(0).Title, QStringLiteral("Otevřít datový soubor elektroměru"));
        QCOMPARE(d.FileRequests.at(0).Folder, card);
        QVERIFY(Action(form, "MIOffline")->isChecked());
        // With no file chosen, the status shows empty parentheses.
        QCOMPARE(form.StatusPanel(0)->text(), QStringLiteral("OFFLINE ()"));

        // Queues a file from the card folder. The status then shows the folder with native
        // separators.
        d.OpenFile(card + QStringLiteral("/file2.qld"));
        form.OnlineOfflineSwitch(true);
        QVERIFY(form.OfflineMode());
        QCOMPARE(form.StatusPanel(0)->text(), QStringLiteral("OFFLINE (%1)").arg(QDir::toNativeSeparators(card)));
        // Configuration, product name and storage info are read from the card files and match the
        // simulated meter.
        QCOMPARE(form.zur_config_factory().serial_number, sim->Meter().ConfigFactory().serial_number);
        QCOMPARE(form.ZurProductName(), DUR207ProductName(sim->Meter().ConfigFactory()));
        QVERIFY(!AllZero(&form.zur_storage_info(), sizeof(TDUR207_storage_info)));
        // Offline mode with a loaded file hides the left panel.
        QVERIFY(!form.LeftPanelVisible());
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" - OFFLINE)")));

        // Back online: everything cleared, the panel stays hidden.
        form.OnlineOfflineSwitch(false);
        QVERIFY(!form.OfflineMode());
        QVERIFY(Action(form, "MIOnline")->isChecked());
        QVERIFY(AllZero(&form.zur_config_factory(), sizeof(TDUR207_config_factory)));
        QVERIFY(!form.LeftPanelVisible());
        QCOMPARE(d.Remaining(), 0);
    }

    void offlineBadFileLeavesOfflineMode()
    {
        QTemporaryDir tmp;
        // An empty file with the data extension, so loading it fails.
        QFile bad(tmp.filePath(QStringLiteral("data.qld")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.close();
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        form.SetMediaRootsProvider([] { return QStringList(); });
        // Queues both the file choice and the answer to the error box that the failed load raises.
        d.OpenFile(bad.fileName()).Error();
        form.OnlineOfflineSwitch(true);
        // A failed load leaves offline mode at once and checks the online entry again.
        QVERIFY(!form.OfflineMode());
        QVERIFY(Action(form, "MIOnline")->isChecked());
        // The error text names the file.
        QVERIFY(d.Texts(QStringLiteral("error")).value(0).contains(QStringLiteral("data.qld")));
    }

    void settingsRoundTrip()
    {
        QTemporaryDir tmp;
        const QString ini = tmp.filePath(QStringLiteral("rovav.ini"));
        // A list file name with non-ASCII characters, passed in through LastFileName.
        const QString list = tmp.filePath(QStringLiteral("měřáky.zur"));
        {
            TQALList l;
            for (int i = 0; i < 3; ++i)
                l.Insert()->Caption = QStringLiteral("M%1").arg(i);
            l.SaveToFile(list);
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Besides the ROVAV keys, the file holds a foreign section and a foreign key inside
            // ROVAV. Both must survive the rewrite when the form goes.
            f.write(QStringLiteral("[Cizí]\nklíč=hodnota\n[ROVAV]\nLastFileName=%1\nZurIndex=2\nPageIndex=13\nCizíKlíč=1\n")
                        .arg(list)
                        .toUtf8());
        }
        const QSize screen = QGuiApplication::primaryScreen()->size();
        TRecordingDialogs d;
        {
            TMainForm form({ini, &d});
            QCOMPARE(form.ListData().Count(), 3);
            // ZurIndex 2 selects the third of the three entries.
            QCOMPARE(form.SelectedRow(), 2);
            // PageIndex 13 (counted from "Info") is past the last tab: ignored;
            // the first visible tab stays (the overview is shown only where
            // an archive exists).
            QCOMPARE(form.Tabs()->currentIndex(), form.Tabs()->isTabVisible(TMainForm::tabOverview)
                                                      ? int(TMainForm::tabOverview)
                                                      : int(TMainForm::tabInfo));
            QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("RBLight"))->isChecked());
            QCOMPARE(QGuiApplication::palette().color(QPalette::Highlight), QColor(0x0078D7)); // "Windows10"
            // Choosing "Carbon" in the dark list checks "Tmavý" and applies it.
            auto *dark = form.findChild<QComboBox *>(QStringLiteral("CBDarkTheme"));
            dark->setCurrentIndex(dark->findText(QStringLiteral("Carbon")));
            QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("RBDark"))->isChecked());
            QVERIFY(QGuiApplication::palette().color(QPalette::Window).lightness() < 100);
            // Tab 3 and an off-screen position are what the form stores when it is destroyed at
            // the closing brace.
            form.Tabs()->setCurrentIndex(3);
            // The left edge lies far beyond the screen and the top above it.
            form.setGeometry(5000, -200, 700, 500);
        }
        // Read after the first form is gone, so the file holds what it wrote.
        const TIniFileLocaleSafe saved(ini);
        QCOMPARE(saved.ReadString(QStringLiteral("Cizí"), QStringLiteral("klíč"), QString()), QStringLiteral("hodnota"));
        // The program's keys come in this order, with the foreign key kept after them.
        QCOMPARE(saved.ReadSection(QStringLiteral("ROVAV")),
                 (QStringList{"Window.Maximized", "Window.Left", "Window.Top", "Window.Width", "Window.Height",
                              "LastFileName", "PageIndex", "ZurIndex", "DarkTheme.Name", "DarkTheme.Checked",
                              "LightTheme.Name", "LightTheme.Checked", "CizíKlíč"}));
        QCOMPARE(saved.ReadString(QStringLiteral("ROVAV"), QStringLiteral("DarkTheme.Name"), QString()), QStringLiteral("Carbon"));
        // Counted from "Info" as in the files of earlier versions.
        QCOMPARE(saved.ReadInteger(QStringLiteral("ROVAV"), QStringLiteral("PageIndex"), -9), 3 - int(TMainForm::tabInfo));
        {
            TMainForm form({ini, &d});
            // Tab 3 comes back exactly, since the stored index is offset by tabInfo on both write
            // and read.
            QCOMPARE(form.Tabs()->currentIndex(), 3);
            QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("RBDark"))->isChecked());
            // The stored off-screen position is pulled back. The left edge goes to 40 px short of
            // the screen width (1880 on a 1920 px screen), and the top to 0.
            QCOMPARE(form.geometry().left(), screen.width() - 40);
            QCOMPARE(form.geometry().top(), 0);
        }
        // Neither start raised a box.
        QCOMPARE(d.Calls.size(), 0);
    }

    // "Jazyk" on the Program tab: a pick is stored and read at the next
    // start (ReadLanguageChoice); until then a note says so. Untouched, the
    // file holds no choice and the system decides.
    void languageChoiceKept()
    {
        QTemporaryDir tmp;
        const QString ini = tmp.filePath(QStringLiteral("rovav.ini"));
        TRecordingDialogs d;
        // setCurrentIndex alone does not emit activated, which Qt emits only for user choices. The
        // signal is emitted by hand to reach the form's handler.
        auto pick = [](TMainForm &AForm, const QString &ACode) {
            auto *combo = AForm.findChild<QComboBox *>(QStringLiteral("CBLanguage"));
            const int i = combo->findData(ACode);
            combo->setCurrentIndex(i);
            emit combo->activated(i);
        };
        // The note counts as shown when it is not explicitly hidden, so the form need not be
        // visible.
        auto note = [](TMainForm &AForm) {
            return !AForm.findChild<QLabel *>(QStringLiteral("LabelLanguageNote"))->isHidden();
        };
        {
            TMainForm form({ini, &d});
            // With no stored choice the combo shows Czech and no note.
            QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("CBLanguage"))->currentText(), QStringLiteral("Čeština"));
            QVERIFY(!note(form));
        }
        // A start without touching the combo writes no choice.
        QCOMPARE(ReadLanguageChoice(ini), QString());
        {
            TMainForm form({ini, &d});
            pick(form, QStringLiteral("en"));
            // The note appears when the pick differs from the language the program runs in.
            QVERIFY(note(form));
        }
        QCOMPARE(ReadLanguageChoice(ini), QStringLiteral("en"));
        {
            TMainForm form({ini, &d});
            QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("CBLanguage"))->currentText(), QStringLiteral("English"));
            QVERIFY(note(form)); // still running in Czech
            pick(form, QStringLiteral("cs"));
            // Picking the running language again hides the note, and "cs" is still stored.
            QVERIFY(!note(form));
        }
        QCOMPARE(ReadLanguageChoice(ini), QStringLiteral("cs"));
        QCOMPARE(d.Calls.size(), 0);
    }

    void menuRules()
    {
        QTemporaryDir tmp;
        auto sim = StartSim();
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        form.show();
        auto *btnConnect = form.findChild<QPushButton *>(QStringLiteral("BtnConnect"));
        auto *btnDisconnect = form.findChild<QPushButton *>(QStringLiteral("BtnDisconnect"));
        // With an empty list there is nothing to connect, edit, remove or save, and both buttons
        // are off.
        QVERIFY(!Action(form, "MIConnect")->isEnabled());
        QVERIFY(!Action(form, "MIEdit")->isEnabled());
        QVERIFY(!Action(form, "MIRemove")->isEnabled());
        QVERIFY(!Action(form, "MISave")->isEnabled());
        QVERIFY(!btnConnect->isEnabled() && !btnDisconnect->isEnabled());

        const uint16_t port = sim->TcpPort();
        // Queues an accepted editor that turns the new entry into one for the simulator's port.
        d.EditZur(true, [port](TQALObj &AObj) { AObj = TcpEntry(port); });
        Action(form, "MIAdd")->trigger();
        // The added entry is selected and marks the list as changed.
        QCOMPARE(form.SelectedRow(), 0);
        QVERIFY(form.ListChanged());
        QVERIFY(Action(form, "MISave")->isEnabled());
        QVERIFY(Action(form, "MIConnect")->isEnabled() && btnConnect->isEnabled());
        // Cancelling an add leaves list and flag alone.
        d.EditZur(false);
        Action(form, "MIAdd")->trigger();
        QCOMPARE(form.ListData().Count(), 1);

        // Queues the save dialog's answer, because the list has no file yet and Save asks for one.
        d.SaveFile(tmp.filePath(QStringLiteral("seznam.zur")));
        Action(form, "MISave")->trigger();
        QVERIFY(!form.ListChanged());
        QVERIFY(!Action(form, "MISave")->isEnabled());

        // Right after the click the port is opening. Connect and disconnect, in the menu and on
        // the buttons, stay off until it settles.
        btnConnect->click();
        QVERIFY(form.PortOpenClosePending());
        QVERIFY(!Action(form, "MIConnect")->isEnabled() && !Action(form, "MIDisconnect")->isEnabled());
        QVERIFY(!btnConnect->isEnabled() && !btnDisconnect->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(form.ZurConnected(), 5000);
        QVERIFY(Action(form, "MIDisconnect")->isEnabled() && btnDisconnect->isEnabled());

        // Confirms the removal question.
        d.OkCancel(true);
        Action(form, "MIRemove")->trigger();
        QCOMPARE(d.Texts(QStringLiteral("okcancel")),
                 QStringList{QStringLiteral("Odstranit ze seznamu elektroměr \"Simulátor\"?")});
        QCOMPARE(form.ListData().Count(), 0);
        QVERIFY(form.ZurConnected()); // the connection in use stays
        // With the list empty there is no entry to connect to.
        QVERIFY(!Action(form, "MIConnect")->isEnabled());
        // Answers No to the question that closing the changed list raises. The port then closes
        // asynchronously.
        d.YesNoCancel(arNo);
        Action(form, "MICloseList")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!form.PortOpened() && !form.PortOpenClosePending(), 5000);
        QCOMPARE(d.Remaining(), 0);
    }

    void closeAsksToSaveChangedList()
    {
        QTemporaryDir tmp;
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        form.show();
        // The add marks the list as changed, which makes close ask.
        d.EditZur(true, [](TQALObj &AObj) { AObj.Caption = QStringLiteral("Nový"); });
        Action(form, "MIAdd")->trigger();
        // Cancel keeps the window; Yes with a cancelled save dialog too.
        d.YesNoCancel(arCancel);
        // close() returns false when the close is refused.
        QVERIFY(!form.close());
        // Chains two answers: Yes to the question, then an empty file name from the save dialog.
        d.YesNoCancel(arYes).SaveFile(QString());
        QVERIFY(!form.close());
        QVERIFY(form.ListChanged());
        d.YesNoCancel(arYes).SaveFile(tmp.filePath(QStringLiteral("k.zur")));
        // Yes with a path saves the list and lets the window close.
        QVERIFY(form.close());
        QVERIFY(QFile::exists(tmp.filePath(QStringLiteral("k.zur"))));
        QCOMPARE(d.Texts(QStringLiteral("yesnocancel")).value(0),
                 QStringLiteral("Seznam elektroměrů byl pozměněn. Chcete tyto změny uložit?"));
        QCOMPARE(d.Remaining(), 0);
    }

    void tabSwitchEntersAndLeaves()
    {
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        TPageZurForm *info = form.Page(TMainForm::tabInfo);
        TPageZurForm *kwh = form.Page(TMainForm::tabKWH);
        QVERIFY(!info->PageIsActive()); // the first page enters when the window shows
        form.show();
        QVERIFY(info->PageIsActive());
        form.Tabs()->setCurrentIndex(TMainForm::tabKWH);
        // Switching tabs leaves the old page and enters the new one.
        QVERIFY(!info->PageIsActive() && kwh->PageIsActive());
        form.Tabs()->setCurrentIndex(TMainForm::tabProgram); // no page there
        QVERIFY(!kwh->PageIsActive());
        // ShowPage selects the page's own tab.
        form.Page(TMainForm::tabStatus)->ShowPage();
        QCOMPARE(form.Tabs()->currentIndex(), int(TMainForm::tabStatus));
        QVERIFY(form.Page(TMainForm::tabStatus)->PageIsActive());
    }

    // Found by the soak run (and only visible under AddressSanitizer): after a
    // download the Data page's loader held the client and cleared its
    // handlers on it when the page went, after the client was freed.
    void destroyedAfterDownload()
    {
        auto sim = StartSim(0, true);
        TRecordingDialogs d;
        auto form = std::make_unique<TMainForm>(TMainForm::TOptions{QString(), &d});
        form->show();
        const TQALObj entry = TcpEntry(sim->TcpPort());
        form->Connect(&entry);
        QTRY_VERIFY_WITH_TIMEOUT(form->ZurConnected(), 5000);
        form->Tabs()->setCurrentIndex(TMainForm::tabStorage);
        auto *storage = qobject_cast<TPageStorageForm *>(form->Page(TMainForm::tabStorage));
        QVERIFY(storage);
        auto *p2 = storage->findChild<QAbstractButton *>(QStringLiteral("BtnP2"));
        QVERIFY(p2);
        p2->click(); // today's records, if any: the loader now holds the client
        // A download can take long, so up to 30 s is allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!storage->LoadData().LoadDataInProgress(), 30000);
        // An empty message means the download ended without error.
        QCOMPARE(storage->LoadData().LastMessage(), QString());
        form.reset(); // still connected
    }

    // A narrow window squeezes the device list, never the buttons above it.
    void narrowWindowKeepsButtons()
    {
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        form.resize(1024, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (const char *name : {"BtnConnect", "BtnDisconnect"}) {
            auto *b = form.findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY(b);
            // Each button must be at least as wide as its size hint; the device list takes the
            // squeeze instead.
            QVERIFY2(b->width() >= b->sizeHint().width(), name);
        }
    }

    void calibrationTabReveal()
    {
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        QVERIFY(!form.Tabs()->isTabVisible(TMainForm::tabCalibr));
        auto *logo = form.findChild<QLabel *>(QStringLiteral("ImageLogo"));
        // A plain click on the logo does nothing. Only Ctrl+Shift reveals the tab.
        QTest::mouseClick(logo, Qt::LeftButton);
        QVERIFY(!form.Tabs()->isTabVisible(TMainForm::tabCalibr));
        QTest::mouseClick(logo, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(form.Tabs()->isTabVisible(TMainForm::tabCalibr));
        QCOMPARE(form.Tabs()->tabText(TMainForm::tabCalibr), QStringLiteral("Kalibrace"));
    }

    // The window systems append a set display name to every window title;
    // the caption must read exactly as the program sets it.
    void captionHasNoAppendedName()
    {
        SetApplicationIdentity();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("rovav"));
        // Qt falls back to the application name when no display name is set, so the two are equal
        // here.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName()); // none set
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        form.show();
        // The native window's title is compared, not the widget's.
        QCOMPARE(form.windowHandle()->title(), kCaption);
    }

    // The hidden font box on the program name shows the size in points that
    // the pixel-sized font has on this screen (16 px at 96 dpi: 12 pt).
    void programNameFontBox()
    {
        TRecordingDialogs d;
        TMainForm form({QString(), &d});
        form.show();
        auto *name = form.findChild<QLabel *>(QStringLiteral("LabelName"));
        // Queues the answer to the info box that the click raises.
        d.Info();
        QTest::mouseClick(name, Qt::LeftButton);
        const QString text = d.Texts(QStringLiteral("info")).value(0);
        const int dpi = name->logicalDpiY();
        // Points are 16 px × 72 / dpi, rounded: 12 at 96 dpi, 10 at 120 dpi (9.6 rounded). The
        // height comes from the label's font metrics.
        QCOMPARE(text, QStringLiteral("SIZE=%1, HEIGHT=%2, DPI=%3")
                           .arg(qRound(16 * 72.0 / dpi))
                           .arg(QFontMetrics(name->font()).height())
                           .arg(dpi));
    }

    // The update check of a started window, against a local web server: the
    // web version, the marked "Program" tab, the link and the offer.
    void updateOfferedOnProgramTab()
    {
        TTinyHttpServer server;
        server.Set("/rovav/rovav.inf",
                   {200, "[ROVAV]\r\nVersion=99.0.0.0\r\nURL=" + server.Url(QStringLiteral("/s.exe")).toUtf8() + "\r\n", {}});
        QTemporaryDir tmp;
        const QString ini = tmp.filePath(QStringLiteral("rovav.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The settings point the update check at the local server.
            f.write("[ROVAV]\nUpdateURL=" + server.Url(QStringLiteral("/rovav/rovav.inf")).toUtf8() + "\n");
        }
        TRecordingDialogs d;
        d.OkCancel(false); // not now
        TMainForm form({ini, &d, true});
        // The check runs asynchronously; the label shows the served version once it completes.
        QTRY_COMPARE_WITH_TIMEOUT(form.WebVersionLabel()->text(), QStringLiteral("99.0.0.0"), 5000);
        // By then the offer has been asked and declined.
        QTRY_COMPARE(d.Remaining(), 0);
        QCOMPARE(d.Texts(QStringLiteral("okcancel")), QStringList{QStringLiteral("Stáhnout nyní aktualizaci programu?")});
        QCOMPARE(form.Tabs()->tabText(TMainForm::tabProgram), QStringLiteral("Program (!)"));
        QLabel *link = form.UpdateLinkLabel();
        QVERIFY(!link->isHidden());
        QVERIFY(link->text().contains(QStringLiteral("aktualizovat...")));
        QVERIFY(link->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    }

    // A file that is refused as a device list (any JSON picked by mistake)
    // never becomes the list's file: neither the caption nor "LastFileName"
    // take its name, and the next save writes the list elsewhere.
    void refusedListKeepsItsFile_data()
    {
        QTest::addColumn<bool>("atStartUp");
        QTest::newRow("opened from the menu") << false;
        QTest::newRow("remembered from the last run") << true;
    }
    void refusedListKeepsItsFile()
    {
        QFETCH(bool, atStartUp);
        QTemporaryDir tmp;
        const QString ini = tmp.filePath(QStringLiteral("rovav.ini"));
        const QString good = tmp.filePath(QStringLiteral("dobrý.zur"));
        const QString foreign = tmp.filePath(QStringLiteral("nastavení.json"));
        // Valid JSON with a "devices" array of captions, yet not a device list file. The bytes are
        // kept to prove the file is never rewritten.
        const QByteArray foreignBytes = "{\"info\":\"něco jiného\",\"devices\":[{\"Caption\":\"X\"}]}\n";
        {
            TQALList l;
            l.Insert()->Caption = QStringLiteral("A");
            l.SaveToFile(good);
            QFile f(foreign);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(foreignBytes);
            QFile i(ini);
            QVERIFY(i.open(QIODevice::WriteOnly));
            // LastFileName names the foreign file in the start-up row and the good list otherwise.
            i.write(QStringLiteral("[ROVAV]\nLastFileName=%1\n").arg(atStartUp ? foreign : good).toUtf8());
        }
        TRecordingDialogs d;
        // At start-up the refusal box appears while the form is being constructed, so its answer
        // must be queued first.
        if (atStartUp)
            d.Error();
        auto form = std::make_unique<TMainForm>(TMainForm::TOptions{ini, &d});
        if (!atStartUp) {
            // From the menu, the open dialog returns the foreign file and the refusal box gets its
            // answer.
            d.OpenFile(foreign).Error();
            Action(*form, "MIOpen")->trigger();
        }
        QVERIFY(d.Texts(QStringLiteral("error")).value(0).endsWith(QStringLiteral("Soubor neobsahuje seznam elektroměrů!")));
        const QString caption = form->findChild<QTreeView *>(QStringLiteral("ListView"))->model()->headerData(0, Qt::Horizontal).toString();
        // After a refused start-up load the header shows the plain title. After a refused menu
        // open it keeps the good list's name.
        QCOMPARE(caption, atStartUp ? QStringLiteral("Seznam elektroměrů") : QStringLiteral("Seznam (dobrý)"));
        QCOMPARE(form->ListFileName(), atStartUp ? QString() : good);

        d.EditZur(true, [](TQALObj &AObj) { AObj.Caption = QStringLiteral("B"); });
        Action(*form, "MIAdd")->trigger();
        // At start-up the list has no file, so saving asks where to go. The menu row saves
        // straight to the good file.
        if (atStartUp)
            d.SaveFile(good); // an unnamed list asks where to go
        Action(*form, "MISave")->trigger();
        QVERIFY(!form->ListChanged());
        // The form is destroyed before the files and settings are read back.
        form.reset();

        QFile f(foreign);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), foreignBytes);
        TQALList saved;
        saved.LoadFromFile(good);
        // At start-up only "B" was in the list, so the good file's "A" is overwritten. From the
        // menu, "A" stayed loaded and "B" follows it.
        QCOMPARE(saved.Count(), atStartUp ? 1 : 2);
        QCOMPARE(saved.Items(saved.Count() - 1).Caption, QStringLiteral("B"));
        QCOMPARE(TIniFileLocaleSafe(ini).ReadString(QStringLiteral("ROVAV"), QStringLiteral("LastFileName"), QString()), good);
        QCOMPARE(d.Remaining(), 0);
    }
    // Archive mode through the window: the chosen archive from the settings,
    // the status bar naming archive and meter, the Data page loading from
    // the archive, an unknown meter refused with a box, and the online entry
    // returning to the mode before.
    void archiveModeEntersAndLeaves()
    {
        QTemporaryDir dir;
        const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("fleet.sqlite"));
        {
            QString error;
            auto archive = TArchive::Open(url, &error);
            QVERIFY2(archive, qPrintable(error));
            QVERIFY(archive->StoreMeter({QStringLiteral("2070001"), QStringLiteral("DUR207"), QStringLiteral("1"),
                                         QStringLiteral("Rozvaděč R1"), {}}));
            // Eight quarter-hour records from midnight, stored under file id 2, the id the Data
            // page reports further down.
            std::vector<TDUR207_filerec_aggregated> records(8);
            for (int i = 0; i < 8; ++i) {
                records[size_t(i)] = {};
                records[size_t(i)].header.datetime = PackDateTimeParts(2024, 4, 4, i / 4, 15 * (i % 4), 0);
                records[size_t(i)].avg.Urms = 230.0f + float(i);
            }
            QVERIFY(archive->StoreAggregated(QStringLiteral("2070001"), 2, records));
        }
        const QString ini = dir.filePath(QStringLiteral("rovav.ini"));
        TArchiveChoice choice(url);
        // Saving the choice is what points the window at this archive when it starts.
        choice.Save(ini);

        TRecordingDialogs d;
        auto form = std::make_unique<TMainForm>(TMainForm::TOptions{ini, &d});
        form->show();
        // Opens the meter straight from the archive and switches the window to archive mode.
        QVERIFY(form->ArchiveMode().OpenArchiveMeter(QStringLiteral("2070001")));
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("ARCHIV (fleet.sqlite, 2070001)"));
        QVERIFY(Action(*form, "MIArchive")->isChecked());
        QVERIFY(!Action(*form, "MIOnline")->isChecked());
        QCOMPARE(form->Tabs()->currentIndex(), int(TMainForm::tabStorage));
        auto *storage = qobject_cast<TPageStorageForm *>(form->Page(TMainForm::tabStorage));
        QVERIFY(storage);
        // Loading is asynchronous; the count reaches all 8 records of that day.
        QTRY_COMPARE(storage->LoadData().LoadedCount(), 8); // the newest day, from the archive
        QCOMPARE(storage->LoadData().LastMessage(), QString());
        // Screenshots are taken only when the variable names a folder.
        if (const QString shots = qEnvironmentVariable("ROVAV_SCREENSHOTS"); !shots.isEmpty()) {
            QCoreApplication::processEvents();
            form->grab().save(shots + QStringLiteral("/archive_mode_window.png"));
            TArchiveMeterDialog picker(form->ArchiveMode().Choice(), form.get());
            QCOMPARE(picker.Meters()->topLevelItemCount(), 1);
            picker.show();
            picker.grab().save(shots + QStringLiteral("/archive_meter_dialog.png"));
        }

        // A Statistics link into the Data page loads that day from the archive.
        storage->SetFileID(3);
        QTRY_VERIFY(!storage->LoadData().LoadDataInProgress());
        form->Tabs()->setCurrentIndex(TMainForm::tabStatistics);
        TDateTime day = 0;
        QVERIFY(TryEncodeDate(2024, 4, 4, day));
        // day + 0.25 is 06:00, inside the day of the records. The link switches back to the Data
        // page.
        storage->SwitchToStoragePageAndLoadData(psgVoltage, day + 0.25);
        QCOMPARE(form->Tabs()->currentIndex(), int(TMainForm::tabStorage));
        QTRY_COMPARE(storage->FileID(), 2u);
        QTRY_COMPARE(storage->LoadData().LoadedCount(), 8);

        // "Sestava..." reports from the archive: every meter of it to choose
        // from, the records of the shown meter on its own connection.
        QVERIFY(storage->ReportFeedFactory());
        {
            // Each call makes a new feed, which lists the archive's meters.
            std::unique_ptr<TReportFeed> feed = storage->ReportFeedFactory()();
            QVERIFY(feed && feed->MultiMeter());
            QCOMPARE(feed->Serials(), QStringList{QStringLiteral("2070001")});
            std::size_t records = 0;
            bool loaded = false;
            // The handler captures locals by reference. The feed is destroyed at the end of this
            // block, before those locals go out of scope.
            connect(feed.get(), &TReportFeed::Loaded, this, [&](const TReportMeterData &AData) {
                records = AData.Records.size();
                loaded = true;
            });
            // Requests one day, from midnight to the next midnight.
            feed->Start(QStringLiteral("2070001"), day, day + 1, false);
            QTRY_VERIFY(loaded);
            QCOMPARE(records, std::size_t(8));
        }

        // Queues the answer for the box that an unknown serial raises.
        d.Error();
        QVERIFY(!form->ArchiveMode().OpenArchiveMeter(QStringLiteral("999")));
        QCOMPARE(d.Texts(QStringLiteral("error")).value(0), QStringLiteral("Archiv neobsahuje elektroměr 999."));
        QVERIFY(form->ArchiveSource()); // still showing 2070001

        // Going online leaves archive mode and clears the report feed factory.
        form->OnlineOfflineSwitch(false);
        QVERIFY(!form->ArchiveSource());
        QVERIFY(!storage->ReportFeedFactory()); // the report follows the page again
        QVERIFY(!form->OfflineMode());
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("PORT UZAVŘEN"));
        QVERIFY(Action(*form, "MIOnline")->isChecked());
        QCOMPARE(d.Remaining(), 0);
    }
};

QTEST_MAIN(TTestMainForm)
#include "tst_mainform.moc"
