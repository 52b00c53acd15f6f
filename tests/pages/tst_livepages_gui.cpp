// The Info, kWh, Status, Hodiny and DFT pages docked in tabs, fed by a real
// meter client talking to the embedded simulator on 127.0.0.1.

#include "common/TestPageHost.h"
#include "app/FormColor.h"
#include "base/IniFileLS.h"
#include "pages/FormPageDFT.h"
#include "pages/FormPageInfo.h"
#include "pages/FormPageKWH.h"
#include "pages/FormPageRTC.h"
#include "pages/FormPageStatus.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

namespace {

// This error box text is what every meter-writing action (clearing the counters, setting the
// clock) shows in offline mode. The offline cases compare against it.
const QString kOffline = QStringLiteral("Tato funkce není dostupná v režimu \"offline\"!");

// The five pages in a tab widget, as the main window docks them.
struct TPages
{
    // The pages are created against this host, which is held by reference and must outlive TPages.
    TTestPageHost &Host;
    // Holds one sheet per page, in Dock call order: Info, kWh, Status, DFT, Hodiny.
    QTabWidget Tabs;
    TPageInfoForm *Info;
    TPageKWHForm *KWH;
    TPageStatusForm *Status;
    TPageDFTForm *DFT;
    TPageRTCForm *RTC;
    // Every docked page. Show walks this list to exit whichever page is active.
    std::vector<TPageZurForm *> All;

    explicit TPages(TTestPageHost &AHost) : Host(AHost)
    {
        // The fixed size gives every screenshot the same dimensions. show() makes the tab widget
        // visible so grab() renders real content.
        Tabs.resize(1100, 620);
        Info = Dock<TPageInfoForm>(QStringLiteral("Info"));
        KWH = Dock<TPageKWHForm>(QStringLiteral("kWh"));
        Status = Dock<TPageStatusForm>(QStringLiteral("Status"));
        DFT = Dock<TPageDFTForm>(QStringLiteral("DFT"));
        RTC = Dock<TPageRTCForm>(QStringLiteral("Hodiny"));
        Tabs.show();
    }
    template <class T>
    T *Dock(const QString &ACaption)
    {
        // addTab puts the sheet into the tab widget. The page is then built onto that sheet with
        // the test host as its host.
        auto *sheet = new QWidget;
        Tabs.addTab(sheet, ACaption);
        T *page = TPageForm::CreatePageDockForm<T>(sheet, &Host);
        All.push_back(page);
        return page;
    }
    // Makes APage the shown tab, with its enter/exit calls.
    void Show(TPageZurForm *APage)
    {
        // Only pages that report themselves active get onPageExit, so no page is exited twice. The
        // old page is exited before the new one is entered, and the echo test relies on this to
        // stop when its tab is left.
        for (TPageZurForm *page : All)
            if (page != APage && page->PageIsActive())
                page->onPageExit();
        Tabs.setCurrentWidget(APage->TabSheet());
        APage->onPageEnter();
    }
    // Reads the tab text through the page's sheet, so marks the page adds to its own caption, such
    // as " (!)", can be checked.
    QString Caption(TPageZurForm *APage) const { return Tabs.tabText(Tabs.indexOf(APage->TabSheet())); }
    void Shoot(const QString &AName)
    {
        // Screenshots go to ROVAV_BINARY_DIR/screenshots when that variable is set, otherwise
        // under the temp directory. mkpath also succeeds when the folder already exists.
        const QString dir = qEnvironmentVariable("ROVAV_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QTest::qWait(50); // let the charts lay out their new texts
        // The result of save is not checked, so a screenshot that cannot be written does not fail
        // the test.
        Tabs.grab().save(dir + QStringLiteral("/") + AName + QStringLiteral(".png"));
    }
};

// Finds a descendant by object name, searching recursively. A missing widget stops the whole run
// with qFatal instead of crashing later on a null pointer.
template <class T>
T *Child(QWidget *AParent, const char *AName)
{
    T *child = AParent->findChild<T *>(QString::fromLatin1(AName));
    if (!child)
        qFatal("no child %s", AName);
    return child;
}

// A value field may be a line edit or a label. The line edit is tried first, and otherwise the
// label must exist.
QString Text(QWidget *AParent, const char *AName)
{
    if (auto *edit = AParent->findChild<QLineEdit *>(QString::fromLatin1(AName)))
        return edit->text();
    return Child<QLabel>(AParent, AName)->text();
}

// Copies a local date-time into the clock record in year, month, day, hour, minute, second order.
// Milliseconds are dropped.
TDUR207_RTC MakeRTC(const QDateTime &AValue)
{
    const QDate d = AValue.date();
    const QTime t = AValue.time();
    return {uint16_t(d.year()), uint16_t(d.month()), uint16_t(d.day()), uint16_t(t.hour()), uint16_t(t.minute()),
            uint16_t(t.second())};
}

// Icon numbers of the tree's flag nodes that carry one, by node text.
QMap<QString, int> FlagIcons(QTreeWidget *ATree)
{
    // Walks two levels: the top-level items are the flag groups and their children are the flags.
    // The icon number is stored under Qt::UserRole, and nodes holding 0 are left out, so an empty
    // map means no flag is lit.
    QMap<QString, int> icons;
    for (int g = 0; g < ATree->topLevelItemCount(); ++g)
        for (int i = 0; i < ATree->topLevelItem(g)->childCount(); ++i) {
            QTreeWidgetItem *node = ATree->topLevelItem(g)->child(i);
            if (node->data(0, Qt::UserRole).toInt() != 0)
                icons.insert(node->text(0), node->data(0, Qt::UserRole).toInt());
        }
    return icons;
}

// A language in which every caption and flag text differs from the Czech one
// (upper case); texts with placeholders or a mask suffix stay as they are.
class TUpperCaseTranslator : public QTranslator
{
public:
    // The translator claims to have content even though no translation file is loaded, because all
    // its texts come from translate().
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *ASource, const char *, int) const override
    {
        const QString source = QString::fromUtf8(ASource);
        // An empty result counts as "not translated", so the Czech source is used. Texts with
        // placeholders keep their %1 markers, and flag texts keep the "(0x....)" suffix that the
        // icon lookup and statusIconsInAnotherLanguage depend on.
        if (source.contains(u'%') || source.contains(QStringLiteral("(0x")))
            return {};
        // Upper-casing everything else makes every group caption differ from the Czech one.
        return source.toUpper();
    }
};

} // namespace

// Each slot builds its own host and pages. Slots that need a meter connect the host to the
// simulator before the pages are created; the others call the pages' answer handlers directly as
// unit 1.
class TestPagesGui : public QObject
{
    Q_OBJECT
private slots:
    void infoFromSimulator();
    void infoIncompatibleBoxOncePerConnection();
    void kwhValuesAndClearing();
    void kwhClearCancelledOrOffline();
    void statusTextsIconsAndAlert();
    void statusIconsInAnotherLanguage();
    void statusEchoTestAgainstSimulator();
    void statusEchoTestNeedsOpenPort();
    void rtcClockRules();
    void rtcBackgroundReadAndWrite();
    void rtcOwnDateStopsFollowing();
    void dftFromSimulator();
    void dftSettingsAndExport();
};

void TestPagesGui::infoFromSimulator()
{
    TTestPageHost host;
    QVERIFY(host.ConnectToSimulator());
    TPages pages(host);
    pages.Show(pages.Info);
    // RefreshPass returns what the pages ask for in one polling pass. Comparing the whole set also
    // shows that no other page asks for more while Info is shown.
    const TPageZurRefreshDataSet asked = host.RefreshPass();
    QCOMPARE(asked, (TPageZurRefreshDataSet{refresh_config_factory, refresh_storage_info, refresh_rtc}));
    // The answers come back asynchronously, so the fields are only read once the host is idle.
    QVERIFY(host.WaitIdle());
    QWidget *p = pages.Info;
    QVERIFY(!Text(p, "EProductText").isEmpty());
    QCOMPARE(Text(p, "ESN"), QStringLiteral("2070001"));
    // The nominal values are formatted the same way as NominalVoltageText and NominalCurrentText.
    QCOMPARE(Text(p, "EUN"), QStringLiteral("230/400 V"));
    QCOMPARE(Text(p, "EIN"), QStringLiteral("5,0 A"));
    QCOMPARE(Text(p, "EStorageStatus"), QStringLiteral("OK"));
    QVERIFY(Text(p, "EStorageSize").endsWith(QStringLiteral(" MB")));
    QVERIFY(Child<QLabel>(p, "LIncompatible")->isHidden());
    QCOMPARE(Text(p, "LDUR207URL"), QString::fromLatin1(kDUR207ProductURL));
    pages.Shoot(QStringLiteral("info"));
    // A compatible meter raises no dialog at all.
    QCOMPARE(host.Dlg.Calls.size(), 0);
}

// This slot needs no simulator: the factory answers are fed straight to the handler.
void TestPagesGui::infoIncompatibleBoxOncePerConnection()
{
    TTestPageHost host;
    TPages pages(host);
    TDUR207_config_factory f{};
    f.revision_proto = 1200604;
    f.nominal_voltage_V = 100;
    f.nominal_current_mA = 1000;
    QLabel *label = Child<QLabel>(pages.Info, "LIncompatible");
    // Scripts one error box on the test dialog host; Calls records every box actually shown.
    host.Dlg.Error();
    // The arguments are unit 1, no error, no message, the record and a final flag. Below, the same
    // record from unit 1 with the flag set to true hides the label again.
    pages.Info->on_zur_read_config_factory(1, cbeNoError, {}, f, false);
    QVERIFY(!label->isHidden());
    QCOMPARE(host.Dlg.Calls.size(), 0); // posted, not shown inside the handler
    // The box is posted to the event loop, so QTRY_COMPARE keeps processing events until it
    // appears.
    QTRY_COMPARE(host.Dlg.Calls.size(), 1);
    QVERIFY(host.Dlg.Calls[0].Text.startsWith(QStringLiteral("Pozor, elektroměr má vyšší verzi FirmWare")));
    // 100 V is not a known nominal voltage, so the text is "?"; 1000 mA gives "1,0 A".
    QCOMPARE(Text(pages.Info, "EUN"), QStringLiteral("?"));
    QCOMPARE(Text(pages.Info, "EIN"), QStringLiteral("1,0 A"));
    // Later answers keep the label without a second box.
    pages.Info->on_zur_read_config_factory(1, cbeNoError, {}, f, false);
    // Gives any posted box the chance to run, so a second box would be caught if one were posted.
    QTest::qWait(20);
    QCOMPARE(host.Dlg.Calls.size(), 1);
    // An answer of another unit is not trusted.
    pages.Info->on_zur_read_config_factory(7, cbeNoError, {}, TDUR207_config_factory{}, true);
    QVERIFY(!label->isHidden());
    // After a disconnect the next connection shows the box again.
    pages.Info->ClearValues();
    QVERIFY(label->isHidden());
    QCOMPARE(Text(pages.Info, "EUN"), QString());
    host.Dlg.Error();
    pages.Info->on_zur_read_config_factory(1, cbeNoError, {}, f, false);
    QTRY_COMPARE(host.Dlg.Calls.size(), 2);
    pages.Info->on_zur_read_config_factory(1, cbeNoError, {}, f, true);
    QVERIFY(label->isHidden());
}

void TestPagesGui::kwhValuesAndClearing()
{
    TTestPageHost host;
    QVERIFY(host.ConnectToSimulator());
    TPages pages(host);
    pages.Show(pages.KWH);
    // The kWh page asks for energy and the statistics date. The clock is also asked for because
    // the Hodiny page's field is still empty.
    QCOMPARE(host.RefreshPass(), (TPageZurRefreshDataSet{refresh_energy, refresh_statistics_dt, refresh_rtc}));
    QVERIFY(host.WaitIdle());
    QVERIFY(Text(pages.KWH, "EAP").contains(QLatin1Char(',')));
    pages.Shoot(QStringLiteral("kwh"));

    // AP has 0 kWh and 7 Wh, which gives "0,007". AN_RN has 12 kVArh and 345 VArh, which gives
    // "12,345".
    TDUR207_energy e{};
    e.AP_energy_Wh = 7;
    e.AN_RN_energy_kVArh = 12;
    e.AN_RN_energy_VArh = 345;
    pages.KWH->on_zur_read_energy(1, cbeNoError, {}, e);
    QCOMPARE(Text(pages.KWH, "EAP"), QStringLiteral("0,007"));
    QCOMPARE(Text(pages.KWH, "EAN_RN"), QStringLiteral("12,345"));
    // An answer with a timeout error leaves the values shown before.
    pages.KWH->on_zur_read_energy(1, cbeTimeout, QStringLiteral("x"), TDUR207_energy{});
    QCOMPARE(Text(pages.KWH, "EAP"), QStringLiteral("0,007"));
    TDUR207_statistics_dt dt{};
    // An all-zero statistics date leaves the clear-time label empty.
    pages.KWH->on_zur_read_statistics_dt(1, cbeNoError, {}, dt);
    QCOMPARE(Text(pages.KWH, "LClearTime"), QString());

    // Clearing: question, PIN, the clear code, the posted confirmation.
    host.Sim->ResetCounters();
    // The scripted answers are OK to the question, then one info box.
    host.Dlg.OkCancel(true).Info();
    Child<QPushButton>(pages.KWH, "BtnClear")->click();
    // Waits up to 5 s until every scripted dialog has been used.
    QTRY_COMPARE_WITH_TIMEOUT(host.Dlg.Remaining(), 0, 5000);
    QCOMPARE(host.Dlg.Texts(QStringLiteral("info")),
             QStringList{QStringLiteral("Nulování číselníků elektroměru bylo provedeno!")});
    // Exactly one request with function code 6 reached the simulator, and the simulated meter's
    // energy is now zero.
    QCOMPARE(host.Sim->RequestCount(6), 1);
    QCOMPARE(host.Sim->Meter().Energy().AP_energy_kWh, 0u);
    QCOMPARE(host.StatusTexts.last(), QStringLiteral("Nulování číselníků elektroměru bylo provedeno!"));
}

void TestPagesGui::kwhClearCancelledOrOffline()
{
    TTestPageHost host;
    QVERIFY(host.ConnectToSimulator());
    TPages pages(host);
    host.Sim->ResetCounters();
    host.Dlg.OkCancel(false);
    Child<QPushButton>(pages.KWH, "BtnClear")->click();
    // Gives any queued request time to go out, so an empty counter really means nothing was sent.
    QTest::qWait(50);
    QCOMPARE(host.Sim->TotalRequests(), 0); // no PIN, no clear
    host.Session.EnterOffline();
    host.Dlg.OkCancel(true).Error();
    Child<QPushButton>(pages.KWH, "BtnClear")->click();
    // In offline mode the error box is already shown when click() returns, without waiting for
    // events.
    QCOMPARE(host.Dlg.Texts(QStringLiteral("error")), QStringList{kOffline});
    QTest::qWait(50);
    QCOMPARE(host.Sim->TotalRequests(), 0);
}

void TestPagesGui::statusTextsIconsAndAlert()
{
    TTestPageHost host;
    TPages pages(host);
    auto *tree = Child<QTreeWidget>(pages.Status, "StatusTreeView");
    // The tree has the same four groups as StatusFlagGroups.
    QCOMPARE(tree->topLevelItemCount(), 4);
    TDUR207_status s{};
    s.system_days = 3;
    // 3 days and 93784000 ms give "3 02:03:04", the same as UptimeText.
    s.system_time_ms = 93784000;
    s.status_errors = 0x1000;
    s.status_info = 0x8000;
    pages.Status->on_zur_read_status(1, cbeNoError, {}, s);
    QCOMPARE(Text(pages.Status, "ESysTime"), QStringLiteral("3 02:03:04"));
    QCOMPARE(FlagIcons(tree), (QMap<QString, int>{{QStringLiteral("Chybí kalibrace (0x1000)"), 3},
                                                  {QStringLiteral("Činná dodávka (0x8000)"), 1}}));
    // An error flag marks the caption even while the tab is not shown.
    QCOMPARE(pages.Caption(pages.Status), QStringLiteral("Status (!)"));
    pages.Show(pages.Status);
    s.status_warnings = 0x0004;
    pages.Status->on_zur_read_status(1, cbeNoError, {}, s);
    pages.Shoot(QStringLiteral("status_flags"));
    s.status_warnings = 0;
    // Another answer that still has error bits does not add a second " (!)".
    pages.Status->on_zur_read_status(1, cbeNoError, {}, s); // one mark only
    QCOMPARE(pages.Caption(pages.Status), QStringLiteral("Status (!)"));
    s.status_errors = 0;
    // 0x2001 is matched against both warning groups: 0x2000 lights a current flag and 0x0001
    // lights a voltage flag, each with icon 2.
    s.status_warnings = 0x2001;
    pages.Status->on_zur_read_status(1, cbeNoError, {}, s);
    QCOMPARE(FlagIcons(tree), (QMap<QString, int>{{QStringLiteral("Přetížení - fáze 1 (0x2000)"), 2},
                                                  {QStringLiteral("Výpadek - fáze 3 (0x0001)"), 2},
                                                  {QStringLiteral("Činná dodávka (0x8000)"), 1}}));
    // An all-zero status clears every icon and removes the caption mark.
    s = {};
    pages.Status->on_zur_read_status(1, cbeNoError, {}, s);
    QVERIFY(FlagIcons(tree).isEmpty());
    QCOMPARE(pages.Caption(pages.Status), QStringLiteral("Status"));
    s.status_errors = 1;
    pages.Status->on_zur_read_status(1, cbeNoError, {}, s);
    // ClearValues also drops icons, the uptime text and the mark that an error left behind.
    pages.Status->ClearValues();
    QVERIFY(FlagIcons(tree).isEmpty());
    QCOMPARE(Text(pages.Status, "ESysTime"), QString());
    QCOMPARE(pages.Caption(pages.Status), QStringLiteral("Status"));

    auto *slider = Child<QSlider>(pages.Status, "TestLen");
    // The label shows twice the slider value in bytes: 120 gives 240B and 5 gives 10B.
    QCOMPARE(slider->value(), 120);
    QCOMPARE(Text(pages.Status, "LTestlen"), QStringLiteral("Délka zprávy: 240B"));
    slider->setValue(5);
    QCOMPARE(Text(pages.Status, "LTestlen"), QStringLiteral("Délka zprávy: 10B"));
}

void TestPagesGui::statusIconsInAnotherLanguage()
{
    // The group of a flag decides which status word lights it, not the words
    // of the group's caption.
    TUpperCaseTranslator translator;
    // The translator is installed before the pages are built, so their captions and flag texts are
    // translated. The scope guard removes it on every exit, including a failed comparison.
    QCoreApplication::installTranslator(&translator);
    const auto uninstall = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    TTestPageHost host;
    TPages pages(host);
    TDUR207_status s{};
    s.status_errors = 0x1000;
    s.status_warnings = 0x2000;
    s.status_info = 0x8000;
    pages.Status->on_zur_read_status(1, cbeNoError, {}, s);
    QMap<QString, int> bySuffix;
    const QMap<QString, int> icons = FlagIcons(Child<QTreeWidget>(pages.Status, "StatusTreeView"));
    for (auto it = icons.cbegin(); it != icons.cend(); ++it)
        bySuffix.insert(it.key().right(8), it.value());
    QCOMPARE(bySuffix, (QMap<QString, int>{{QStringLiteral("(0x1000)"), 3},
                                           {QStringLiteral("(0x2000)"), 2},
                                           {QStringLiteral("(0x8000)"), 1}}));
}

void TestPagesGui::statusEchoTestAgainstSimulator()
{
    TTestPageHost host;
    // The first echo is answered with an exception: one loss.
    QVERIFY(host.ConnectToSimulator(QStringLiteral("exception:fc=23:n=1")));
    TPages pages(host);
    pages.Show(pages.Status);
    host.Sim->ResetCounters();
    // A value of 5 makes each echo message 10 bytes long.
    Child<QSlider>(pages.Status, "TestLen")->setValue(5);
    auto *button = Child<QPushButton>(pages.Status, "BtnTest");
    button->click();
    QVERIFY(pages.Status->TestActive());
    QCOMPARE(button->text(), QStringLiteral("Zastavit"));
    // While the test runs, polling is off. The page also replaces any requested set with
    // refresh_disable alone.
    QVERIFY(host.RefreshDisabled());
    QCOMPARE(host.RefreshPass(), TPageZurRefreshDataSet{}); // polling is off
    TPageZurRefreshDataSet set{refresh_energy};
    pages.Status->RefreshValues(set);
    QCOMPARE(set, TPageZurRefreshDataSet{refresh_disable});
    // Waits up to 15 s for at least 18 echo transactions, enough to pass the point after echo 16
    // where the extra reads are made.
    QVERIFY(QTest::qWaitFor([&] { return pages.Status->EchoTest().TransCount() >= 18; }, 15000));
    button->click();
    QVERIFY(!pages.Status->TestActive());
    QVERIFY(!host.RefreshDisabled());
    QCOMPARE(button->text(), QStringLiteral("Spustit"));
    QVERIFY(host.WaitIdle());
    const TEchoTest &echo = pages.Status->EchoTest();
    // Every transaction the page counted reached the simulator, and the single exception is
    // counted as one error.
    QCOMPARE(host.Sim->RequestCount(23), echo.TransCount());
    QCOMPARE(echo.TransErrors(), 1);
    QCOMPARE(Text(pages.Status, "LLoss"), QStringLiteral("1 "));
    QVERIFY(Text(pages.Status, "LTransCount").endsWith(QStringLiteral(" / 1")));
    QVERIFY(Text(pages.Status, "LTransDur").endsWith(QStringLiteral(" ms")));
    // One status, one statistics and one line-statistics read after echo 16,
    // plus the idle marker read of the test host.
    QCOMPARE(host.Sim->RequestCount(3), 3 + 1);
    QVERIFY(!Text(pages.Status, "EPktCnt").isEmpty());
    QVERIFY(!Text(pages.Status, "ESysTime").isEmpty());
    pages.Shoot(QStringLiteral("status"));
    // Leaving the tab stops a running test.
    button->click();
    QVERIFY(pages.Status->TestActive());
    pages.Show(pages.KWH);
    QVERIFY(!pages.Status->TestActive());
    QVERIFY(!host.RefreshDisabled());
}

void TestPagesGui::statusEchoTestNeedsOpenPort()
{
    TTestPageHost host;
    TPages pages(host);
    // No port open: the session has no meter.
    host.Dlg.Error();
    Child<QPushButton>(pages.Status, "BtnTest")->click();
    QCOMPARE(host.Dlg.Texts(QStringLiteral("error")),
             QStringList{QStringLiteral("Tato funkce není dostupná - elektroměr není připojen!")});
    QVERIFY(!pages.Status->TestActive());
    QVERIFY(!host.RefreshDisabled());
}

void TestPagesGui::rtcClockRules()
{
    TTestPageHost host;
    TPages pages(host);
    QLabel *icon = Child<QLabel>(pages.RTC, "Image1");
    // The warning icon stays hidden until a clock answer arrives.
    QVERIFY(icon->isHidden());
    pages.RTC->on_zur_read_rtc(1, cbeNoError, {}, TDUR207_RTC{2024, 2, 31, 10, 0, 0});
    QCOMPARE(Text(pages.RTC, "ERTC"), QStringLiteral("<neplatné hodnoty>"));
    QVERIFY(!icon->isHidden());
    QCOMPARE(pages.Caption(pages.RTC), QStringLiteral("Hodiny (!)"));
    const QDateTime now = QDateTime::currentDateTime();
    // 299 s behind stays under the 300 s limit. The page compares against its own current time,
    // read a moment later.
    pages.RTC->on_zur_read_rtc(1, cbeNoError, {}, MakeRTC(now.addSecs(-299)));
    QVERIFY(icon->isHidden());
    QCOMPARE(pages.Caption(pages.RTC), QStringLiteral("Hodiny"));
    QCOMPARE(Text(pages.RTC, "ERTC"), now.addSecs(-299).toString(QStringLiteral("d.M.yyyy hh:mm:ss")));
    // 301 s behind is past the limit, so the icon and the caption mark return.
    pages.RTC->on_zur_read_rtc(1, cbeNoError, {}, MakeRTC(now.addSecs(-301)));
    QVERIFY(!icon->isHidden());
    QCOMPARE(pages.Caption(pages.RTC), QStringLiteral("Hodiny (!)"));
    pages.RTC->ClearValues();
    QVERIFY(icon->isHidden());
    QCOMPARE(Text(pages.RTC, "ERTC"), QString());
}

void TestPagesGui::rtcBackgroundReadAndWrite()
{
    TTestPageHost host;
    QVERIFY(host.ConnectToSimulator());
    TPages pages(host);
    pages.Show(pages.Info);
    // Not shown, but connected with an empty clock field: read once.
    QVERIFY(host.RefreshPass().Contains(refresh_rtc));
    QVERIFY(host.WaitIdle());
    QVERIFY(!Text(pages.RTC, "ERTC").isEmpty());
    QVERIFY(!host.RefreshPass().Contains(refresh_rtc));
    QVERIFY(host.WaitIdle());

    // Write a chosen date and time.
    pages.Show(pages.RTC);
    // RGRTC1 switches to a date and time entered by hand, which BitBtn1 then writes to the meter.
    Child<QRadioButton>(pages.RTC, "RGRTC1")->click();
    Child<QDateEdit>(pages.RTC, "DTPDate")->setDate(QDate(2031, 7, 15));
    Child<QTimeEdit>(pages.RTC, "DTPTime")->setTime(QTime(8, 30, 0));
    host.Dlg.Info();
    Child<QPushButton>(pages.RTC, "BitBtn1")->click();
    QTRY_COMPARE_WITH_TIMEOUT(host.Dlg.Remaining(), 0, 5000);
    QCOMPARE(host.Dlg.Texts(QStringLiteral("info")),
             QStringList{QStringLiteral("Nastavení hodin elektroměru bylo potvrzeno!")});
    // The next pass reads the clock back. Only the start is compared because the meter clock keeps
    // running after the write.
    host.RefreshPass();
    QVERIFY(host.WaitIdle());
    QVERIFY(Text(pages.RTC, "ERTC").startsWith(QStringLiteral("15.7.2031 08:3")));
    QVERIFY(!Child<QLabel>(pages.RTC, "Image1")->isHidden()); // years away from the computer's clock
    pages.Shoot(QStringLiteral("rtc"));

    // Offline: nothing is written.
    host.Sim->ResetCounters();
    host.Session.EnterOffline();
    host.Dlg.Error();
    Child<QPushButton>(pages.RTC, "BitBtn1")->click();
    QCOMPARE(host.Dlg.Texts(QStringLiteral("error")), QStringList{kOffline});
    QTest::qWait(50);
    QCOMPARE(host.Sim->TotalRequests(), 0);
}

void TestPagesGui::rtcOwnDateStopsFollowing()
{
    TTestPageHost host;
    TPages pages(host);
    auto *date = Child<QDateEdit>(pages.RTC, "DTPDate");
    // While RGRTC0 is chosen, the date edit is disabled and follows the computer's date.
    QVERIFY(!date->isEnabled());
    QCOMPARE(date->date(), QDate::currentDate());
    Child<QRadioButton>(pages.RTC, "RGRTC1")->click();
    QVERIFY(date->isEnabled());
    date->setDate(QDate(2030, 1, 2));
    // The timer slot is called directly instead of waiting for the timer. A hand-entered date is
    // not overwritten.
    pages.RTC->Timer1Timer();
    QCOMPARE(date->date(), QDate(2030, 1, 2));
    Child<QRadioButton>(pages.RTC, "RGRTC0")->click();
    QVERIFY(!date->isEnabled());
    pages.RTC->Timer1Timer();
    QCOMPARE(date->date(), QDate::currentDate());
    QVERIFY(!Text(pages.RTC, "LPC").isEmpty());
}

void TestPagesGui::dftFromSimulator()
{
    TTestPageHost host;
    QVERIFY(host.ConnectToSimulator());
    TPages pages(host);
    pages.Show(pages.DFT);
    host.Sim->ResetCounters();
    // Only the voltage harmonics are asked for; the currents are read right after their answer.
    QCOMPARE(host.RefreshPass(), (TPageZurRefreshDataSet{refresh_dft_hr_u, refresh_rtc}));
    // Voltages, then at once the currents, whose answer draws the chart.
    const TDFTChart &chart = pages.DFT->Chart();
    // Waits until the subtitle differs from the cleared all-zero voltage text, that is, until a
    // chart has been drawn.
    QVERIFY(QTest::qWaitFor([&] { return chart.Subtitle != QStringLiteral("TOTAL = 0,00 V | HR1(50Hz) = 0,00 V | THD = 0,00%"); }));
    QCOMPARE(host.Sim->RequestCount(3), 3);
    // With odd harmonics selected the chart has 15 bars; choosing both odd and even below gives
    // 31.
    QCOMPARE(int(chart.Bars.size()), 15);
    QVERIFY(chart.Subtitle.startsWith(QStringLiteral("TOTAL = ")));
    QCOMPARE(chart.Title, QStringLiteral("Napětí, Fáze 1, Liché harmonické (Simulovaný elektroměr)"));
    QVERIFY(host.zur_dft_hr_i().HR.phase[0][31] != 0 || host.zur_dft_hr_u().HR.phase[0][31] != 0);
    pages.Shoot(QStringLiteral("dft"));

    // The phase menu redraws from the copies held, without a new read.
    host.Sim->ResetCounters();
    const QString subtitle1 = chart.Subtitle;
    auto *phase = Child<QPushButton>(pages.DFT, "BtnPhase");
    // The second phase action selects phase 2. The chart is redrawn from the copies the page
    // already holds, so no request is counted.
    phase->menu()->actions()[1]->trigger();
    QCOMPARE(phase->text(), QStringLiteral("Fáze 2"));
    QCOMPARE(pages.DFT->Chart().Title, QStringLiteral("Napětí, Fáze 2, Liché harmonické (Simulovaný elektroměr)"));
    QCOMPARE(host.Sim->TotalRequests(), 0);
    Child<QPushButton>(pages.DFT, "BtnUI")->menu()->actions()[1]->trigger();
    Child<QCheckBox>(pages.DFT, "CBPercent")->click();
    // After the quantity switch and the checkbox click, the values are shown in amps rather than
    // percent.
    QCOMPARE(pages.DFT->Chart().AxisTitle, QStringLiteral("[A]"));
    QVERIFY(pages.DFT->Chart().Subtitle.contains(QStringLiteral(" A | HR1(50Hz) = ")));
    Q_UNUSED(subtitle1);
    pages.Shoot(QStringLiteral("dft_current"));
    Child<QPushButton>(pages.DFT, "BtnOE")->menu()->actions()[2]->trigger();
    QCOMPARE(int(pages.DFT->Chart().Bars.size()), 31);
    pages.Shoot(QStringLiteral("dft_both"));

    pages.DFT->ClearValues();
    // The cleared subtitle uses the unit of the quantity currently selected, which is amps here.
    QCOMPARE(pages.DFT->Chart().Subtitle, QStringLiteral("TOTAL = 0,00 A | HR1(50Hz) = 0,00 A | THD = 0,00%"));
}

void TestPagesGui::dftSettingsAndExport()
{
    TTestPageHost host;
    TPages pages(host);
    TIniFileLocaleSafe ini;
    // ColorDFT is stored as BGR, so 255 is pure red. UI=5 and OE=-1 are out of range and leave the
    // current options unchanged. Phase is zero-based, so 2 shows as "Fáze 3".
    ini.SetText(QStringLiteral("[TPageDFTForm]\nColorDFT=255\nUI=5\nPhase=2\nOE=-1\nFundamental=1\nPercent=0\n"));
    pages.DFT->LoadINI(ini);
    QCOMPARE(pages.DFT->BarColor(), QColor(255, 0, 0));
    QCOMPARE(pages.DFT->Options().Quantity, 0); // out of range: kept
    QCOMPARE(pages.DFT->Options().Phase, 2);
    QCOMPARE(pages.DFT->Options().Selection, 0); // out of range: kept
    QVERIFY(pages.DFT->Options().Fundamental);
    QVERIFY(!pages.DFT->Options().Percent);
    QCOMPARE(Child<QPushButton>(pages.DFT, "BtnPhase")->text(), QStringLiteral("Fáze 3"));
    QVERIFY(!Child<QCheckBox>(pages.DFT, "CBPercent")->isChecked());
    TIniFileLocaleSafe saved;
    pages.DFT->SaveINI(saved);
    QCOMPARE(saved.ReadInteger(QStringLiteral("TPageDFTForm"), QStringLiteral("ColorDFT"), -1), 255);
    QCOMPARE(saved.ReadInteger(QStringLiteral("TPageDFTForm"), QStringLiteral("Phase"), -1), 2);
    // Red goes in the low byte and blue in the third: (255, 128, 64) becomes 0x4080FF.
    QCOMPARE(ColorToBGR(QColor(255, 128, 64)), 0x4080FF);
    QCOMPARE(ColorFromBGR(0xFF4080FFu), QColor(255, 128, 64)); // bits above blue ignored

    QTemporaryDir dir;
    // The second action of the chart's context menu saves the chart to a file.
    QAction *save = Child<QMenu>(pages.DFT, "ChartMenu")->actions()[1];
    // The chosen filter decides the format and the ending (empty: the
    // preselected JPEG left alone).
    const struct { QString Name; QString Filter; QString Written; QByteArray Magic; } cases[] = {
        {QStringLiteral("a.jpg"), QString(), QStringLiteral("a.jpg"), QByteArray("\xFF\xD8\xFF")},
        {QStringLiteral("b.emf"), QStringLiteral("Soubor Metafile (emf) (*.emf)"), QStringLiteral("b.emf"),
         QByteArray("\x01\x00\x00\x00", 4)},
        {QStringLiteral("c"), QStringLiteral("Soubor Bitmap (bmp) (*.bmp)"), QStringLiteral("c.bmp"), QByteArray("BM")},
        {QStringLiteral("d.png"), QString(), QStringLiteral("d.jpg"), QByteArray("\xFF\xD8\xFF")},
    };
    // Each case checks the file's leading bytes. An empty filter keeps JPEG and replaces the typed
    // ending (d.png is written as d.jpg), and a name without an ending gets the ending of the
    // chosen filter.
    for (const auto &c : cases) {
        host.Dlg.SaveFile(dir.filePath(c.Name), c.Filter);
        save->trigger();
        QFile file(dir.filePath(c.Written));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(c.Written));
        QVERIFY2(file.readAll().startsWith(c.Magic), qPrintable(c.Written));
    }
    QCOMPARE(host.Dlg.FileRequests.last().Title, QStringLiteral("Exportovat graf do souboru"));
    // An empty path stands for a cancelled dialog: no fifth file appears.
    host.Dlg.SaveFile(QString()); // cancelled: nothing written
    save->trigger();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

QTEST_MAIN(TestPagesGui)
#include "tst_livepages_gui.moc"
