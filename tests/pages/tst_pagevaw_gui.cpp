// The "V, A, W" page docked in a tab, fed by a real meter client talking to
// the embedded simulator on 127.0.0.1: table, history, charts, recording
// and settings. With ROVAV_SCREENSHOT_DIR set, it also saves pictures of
// the page in a light and a dark theme, one per measurement group.

#include "common/TestPageHost.h"
#include "app/FormTheme.h"
#include "base/IniFileLS.h"
#include "pages/FormPageVAW.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct TVAWFixture
{
    TTestPageHost Host;
    QTabWidget Tabs;
    TPageVAWForm *Page = nullptr;

    TVAWFixture()
    {
        Tabs.resize(1600, 900);
        auto *sheet = new QWidget;
        Tabs.addTab(sheet, QStringLiteral("V, A, W"));
        Page = TPageForm::CreatePageDockForm<TPageVAWForm>(sheet, &Host);
        Tabs.show();
        Page->onPageEnter();
    }

    // Connects the session, which reads the factory configuration first.
    bool Connect() { return Host.ConnectToSimulator() && Host.zur_config_factory().nominal_voltage_V != 0; }

    // Polling passes until the history holds at least ACount entries and
    // the ring has been caught up with.
    bool Poll(int ACount)
    {
        for (int pass = 0; pass < 40; ++pass) {
            Host.RefreshPass();
            if (!Host.WaitIdle())
                return false;
            QTest::qWait(400);
            if (Page->LiveData().History.ValuesCount() >= ACount &&
                Page->LiveData().FMsrValues.system_time_ms != 0)
                return true;
        }
        return false;
    }

    QLabel *Label(const QString &AName) const { return Page->findChild<QLabel *>(AName); }
};

} // namespace

class TestPageVAW : public QObject
{
    Q_OBJECT
private slots:
    void fillsTableAndCharts();
    void groupSelectionAndThreeWire();
    void recordingFollowsHistory();
    void lostMeterLeavesNoLimits();
    void settingsRoundTrip();
    void screenshots();
};

void TestPageVAW::fillsTableAndCharts()
{
    TVAWFixture f;
    QVERIFY(f.Connect());
    QVERIFY(f.Poll(12));
    // Direct 230 V / 5 A meter of the simulator: volts with 0 decimals.
    QVERIFY(f.Label("LV_U1")->text().endsWith(" V"));
    QVERIFY(f.Label("LV_I2")->text().endsWith(" A"));
    QVERIFY(f.Label("LV_Freq")->text().endsWith(" Hz"));
    QVERIFY(f.Label("LV_Temp")->text().endsWith(QString::fromUtf8(" °C")));
    QVERIFY(f.Label("LV_AU1")->text().isEmpty()); // never filled
    QCOMPARE(f.Label("LV_U1")->text().size(), 10);  // 8 characters, blank, unit

    // The history keeps the meter's own timing: sample times follow its
    // uptime counter, in order, after the first gap entry.
    const TMeasurementHistory &h = f.Page->LiveData().History;
    QVERIFY(h.GetValues(0).NullPoint);
    for (int i = 2; i < h.ValuesCount(); ++i) {
        const auto &a = h.GetValues(i - 1);
        const auto &b = h.GetValues(i);
        QVERIFY(b.dt >= a.dt);
        if (!a.NullPoint && !b.NullPoint)
            QCOMPARE(std::llround((b.dt - a.dt) * kMSecsPerDay),
                     qint64(b.data.system_time_ms) - qint64(a.data.system_time_ms));
    }

    // The 250 ms chart tick brings every entry into the time chart.
    QTRY_COMPARE_WITH_TIMEOUT(f.Page->ChartData().Lines[0].Count(), h.ValuesCount(), 2000);
    QCOMPARE(f.Page->ChartData().Lines[3].Count(), 0); // voltage has no Total line
    QVERIFY(f.Page->ChartData().Bars[0] > 100);
    auto *polar = f.Page->findChild<TVAWPhasorChart *>("ChartPolar");
    QVERIFY(polar->Phasors()[0].Drawn());
    QVERIFY(f.Page->ChartData().LimitMaximal > 0); // voltage over threshold of the configuration
    // One page: no paging buttons.
    QVERIFY(!f.Page->findChild<QPushButton *>("BtnPrevPage")->isVisible());
    QCOMPARE(f.Host.Dlg.Calls.size(), 0);
}

void TestPageVAW::groupSelectionAndThreeWire()
{
    TVAWFixture f;
    QVERIFY(f.Connect());
    QVERIFY(f.Poll(4));
    // A click on the "Proud" header selects the current group.
    QTest::mouseClick(f.Label("LH_2"), Qt::LeftButton);
    QCOMPARE(f.Page->MeasureGroup(), mgCurrent);
    QVERIFY(f.Page->findChild<QAction *>("MenuGroup2")->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(f.Page->ChartData().Lines[3].Count() > 0, 2000); // Total = IrmsN
    // Frequency and temperature labels select nothing.
    QTest::mouseClick(f.Label("LV_Freq"), Qt::LeftButton);
    QCOMPARE(f.Page->MeasureGroup(), mgCurrent);
    // The total power labels select group 6.
    QTest::mouseClick(f.Label("LV_QT"), Qt::LeftButton);
    QCOMPARE(f.Page->MeasureGroup(), mgPowerPQSTotal);

    // An Aron connection leaves the L2 row empty at the next table update.
    QVERIFY(!f.Label("LV_U2")->text().isEmpty());
    TDUR207_config_user aron = f.Host.zur_config_user();
    aron.mode_3p3w = 1;
    f.Host.Answer(aron);
    const uint32_t before = f.Page->LiveData().FMsrValues.system_time_ms;
    for (int i = 0; i < 10 && f.Page->LiveData().FMsrValues.system_time_ms == before; ++i) {
        QTest::qWait(400);
        f.Host.RefreshPass();
        QVERIFY(f.Host.WaitIdle());
    }
    QTRY_VERIFY(f.Label("LV_U2")->text().isEmpty());
    QVERIFY(f.Label("LV_AU2")->text().isEmpty());
    QVERIFY(!f.Label("LV_U3")->text().isEmpty());
}

void TestPageVAW::recordingFollowsHistory()
{
    QTemporaryDir dir;
    TVAWFixture f;
    QVERIFY(f.Connect());
    QVERIFY(f.Poll(5));
    const QString name = dir.filePath("rec.csv");
    f.Host.Dlg.SaveFile(name);
    f.Page->findChild<QAction *>("MenuLogStart")->trigger();
    QVERIFY(f.Page->findChild<QAction *>("MenuLogStop")->isEnabled());
    QCOMPARE(f.Host.Dlg.FileRequests.size(), 1);
    QCOMPARE(f.Host.Dlg.FileRequests[0].DefaultSuffix, QString("csv"));
    auto lines = [&] {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
    };
    QCOMPARE(lines(), f.Page->LiveData().History.ValuesCount() + 1);
    const int held = f.Page->LiveData().History.ValuesCount();
    QVERIFY(f.Poll(held + 3));
    QCOMPARE(lines(), f.Page->LiveData().History.ValuesCount() + 1);
    // Clearing the page keeps the recording running.
    f.Page->ClearValues();
    QVERIFY(f.Page->findChild<QAction *>("MenuLogStop")->isEnabled());
    f.Page->findChild<QAction *>("MenuLogStop")->trigger();
    QVERIFY(!f.Page->findChild<QAction *>("MenuLogStop")->isEnabled());
}

void TestPageVAW::lostMeterLeavesNoLimits()
{
    TVAWFixture f;
    QVERIFY(f.Connect());
    QVERIFY(f.Poll(3));
    f.Page->UpdateChart();
    auto *bar = f.Page->findChild<TVAWBarChart *>("ChartBar");
    QVERIFY(bar->LimitMaximal() > 0);
    QVERIFY(bar->LimitMinimal() > 0);
    // The main window drops its cached records, then clears every page:
    // the limits of the meter that has gone must not stay drawn.
    f.Host.Session.ClearAllValues();
    QCOMPARE(bar->LimitMaximal(), 0.0);
    QCOMPARE(bar->LimitMinimal(), 0.0);
    QCOMPARE(f.Page->ChartData().LimitMaximal, 0.0);
    QCOMPARE(bar->Values(), (std::array<double, 3>{0, 0, 0}));
    QCOMPARE(f.Page->ChartData().Lines[0].Count(), 0);
}

void TestPageVAW::settingsRoundTrip()
{
    TIniFileLocaleSafe ini;
    {
        TVAWFixture f;
        f.Page->SetMeasureGroup(mgTHDU);
        f.Page->findChild<QAction *>("MenuShowChartPolar")->setChecked(false);
        f.Page->SaveINI(ini);
    }
    QCOMPARE(ini.ReadInteger("TPageVAWForm", "MeasureGroup", -1), int(mgTHDU));
    QCOMPARE(ini.ReadBool("TPageVAWForm", "MenuShowChartPolar.Checked", true), false);
    QCOMPARE(ini.ReadInteger("TPageVAWForm", "ColorL1", -1), 241 | (76 << 8) | (20 << 16));
    ini.WriteInteger("TPageVAWForm", "ColorMax", 0xFF0000); // blue as 0x00BBGGRR

    TVAWFixture g;
    g.Page->LoadINI(ini);
    QCOMPARE(g.Page->MeasureGroup(), mgTHDU);
    QVERIFY(!g.Page->findChild<QWidget *>("ChartPolar")->isVisible());
    QVERIFY(g.Page->findChild<QWidget *>("PanelLeftChart")->isVisible());
    // Hiding the left panel and then showing the phasors shows it again.
    g.Page->findChild<QAction *>("MenuShowBar")->setChecked(false);
    g.Page->findChild<QAction *>("MenuShowChartPolar")->setChecked(true);
    QVERIFY(g.Page->findChild<QWidget *>("PanelLeftChart")->isVisible());
    QVERIFY(g.Page->findChild<QAction *>("MenuShowBar")->isChecked());
    TIniFileLocaleSafe again;
    g.Page->SaveINI(again);
    QCOMPARE(again.ReadInteger("TPageVAWForm", "ColorMax", -1), 0xFF0000);
}

void TestPageVAW::screenshots()
{
    const QString out = qEnvironmentVariable("ROVAV_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("set ROVAV_SCREENSHOT_DIR to save pictures of the page");
    QDir().mkpath(out);
    TVAWFixture f;
    QVERIFY(f.Connect());
    QVERIFY(f.Poll(30));
    for (const char *theme : {"Windows10", "Carbon"}) {
        QVERIFY(ApplyTheme(QString::fromLatin1(theme)));
        f.Page->onPageEnter();
        QVERIFY(f.Poll(0)); // entering the page reads the configuration again
        for (int g = 1; g < kMeasureGroupCount; ++g) {
            f.Page->SetMeasureGroup(g);
            QTest::qWait(300);
            QVERIFY(f.Tabs.grab().save(QStringLiteral("%1/vaw_%2_%3.png").arg(out, theme).arg(g, 2, 10, QChar('0'))));
        }
    }
}

QTEST_MAIN(TestPageVAW)
#include "tst_pagevaw_gui.moc"
