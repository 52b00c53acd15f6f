// Page base classes: docking and binding, captions and alerts, deferred
// boxes, the function gate and chart font scaling.

#include "app/FormPageZur.h"
#include "app/PageHost.h"
#include "common/RecordingDialogs.h"
#include "devices/ZurList.h"

#include <QChart>
#include <QLineSeries>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>

namespace {

// Test page that counts how often ClearValues runs, so the tests can see when the framework clears
// a page.
class TTestPage : public TPageZurForm
{
    Q_OBJECT
public:
    using TPageZurForm::TPageZurForm;
    // Calls the base clear first, then counts. After creation dockingAndBinding expects a count of
    // 1, which shows that creation dispatches to this override exactly once.
    void ClearValues() override
    {
        TPageZurForm::ClearValues();
        ++FClears;
    }
    int FClears = 0;
};

// Just enough of a main window for the gate: mode and connection flags.
class TFakeHost : public TPageHost
{
public:
    // Keeps a reference to the dialog provider, so the provider must outlive the host;
    // functionGate declares d before host for this reason.
    explicit TFakeHost(TDialogProvider &ADialogs) : FDialogs(ADialogs) {}
    // FOffline drives OfflineMode, and FConnected drives both ZurConnected and PortOpened.
    // FPinResult is what CheckPIN answers.
    bool FOffline = false, FConnected = false, FPinResult = true;
    // Incremented by each CheckPIN call. functionGate compares it with the row's expected count of
    // 0 or 1.
    int FPinChecks = 0;
    TQALObj FActive;

    const TQALObj &ZurActive() const override { return FActive; }
    uint8_t ZurUnitID() const override { return FActive.UnitID; }
    // qFatal aborts the whole test process, so any test path that asks this host for a client or
    // storage fails loudly instead of running on.
    TDUR207Client &ZurClient() override { qFatal("no client here"); }
    bool ZurConnected() const override { return FConnected; }
    bool PortOpened() const override { return FConnected; }
    bool OfflineMode() const override { return FOffline; }
    TDUR207Storage &ZurStorage() override { qFatal("no storage here"); }
    QString ZurProductName() const override { return {}; }
    QString ZurVendorName() const override { return {}; }
    QString ZurDescription() const override { return {}; }
    uint32_t ZurConnectTimeout() const override { return 20000; }
    void SetZurConnectTimeout(uint32_t) override {}
    uint32_t zur_pin() const override { return 0; }
    void Set_zur_pin(uint32_t) override {}
    bool RefreshDisabled() const override { return false; }
    void SetRefreshDisabled(bool) override {}
// Each getter returns a reference to its own function-local static record, built with default
// values. The reference therefore stays valid for every call.
#define REC(T, N) const T &N() const override { static const T r{}; return r; }
    REC(TDUR207_config_factory, zur_config_factory)
    REC(TDUR207_config_user, zur_config_user)
    REC(TDUR207_RTC, zur_RTC)
    REC(TDUR207_measurement_values, zur_measurement_values)
    REC(TDUR207_status, zur_status)
    REC(TDUR207_energy, zur_energy)
    REC(TDUR207_statistics, zur_statistics)
    REC(TDUR207_statistics_dt, zur_statistics_dt)
    REC(TDUR207_statistics_MB, zur_statistics_MB)
    REC(TDUR207_storage_info, zur_storage_info)
    REC(TDUR207_fw_update_info, zur_fw_update_info)
    REC(TDUR207_DFT_HR_I, zur_dft_hr_i)
    REC(TDUR207_DFT_HR_U, zur_dft_hr_u)
#undef REC
    bool ValidResponse(uint8_t, TMBCBError AErrorCode, const QString &) override { return AErrorCode == cbeNoError; }
    // Counts the request before answering, so a refused PIN is counted too.
    bool CheckPIN() override
    {
        ++FPinChecks;
        return FPinResult;
    }
    void UpdateStatusBarText(const QString &) override {}
    TDialogProvider &Dialogs() override { return FDialogs; }

private:
    TDialogProvider &FDialogs;
};

} // namespace

// Each private slot is one test. A slot named with _data supplies the table rows for the slot of
// the same name.
class TTestPageFramework : public QObject
{
    Q_OBJECT
private slots:
    // Two tab sheets each get a page. PageOfTab must map each sheet back to its own page.
    void dockingAndBinding()
    {
        QTabWidget tabs;
        auto *a = new QWidget, *b = new QWidget;
        tabs.addTab(a, QStringLiteral("Info"));
        tabs.addTab(b, QStringLiteral("Status"));
        TTestPage *pa = TPageForm::CreatePageDockForm<TTestPage>(a, nullptr);
        TTestPage *pb = TPageForm::CreatePageDockForm<TTestPage>(b, nullptr);
        QCOMPARE(TPageForm::PageOfTab(a), pa);
        QCOMPARE(TPageForm::PageOfTab(b), pb);
        // A widget that never received a page maps to nullptr. The tab widget owns it, so it is
        // deleted along with the tabs.
        QCOMPARE(TPageForm::PageOfTab(new QWidget(&tabs)), nullptr);
        QCOMPARE(pa->parentWidget(), a);
        QCOMPARE(pa->FClears, 1); // cleared once on creation, by the page's own override
        // Showing a page makes its sheet the current tab.
        pb->ShowPage();
        QCOMPARE(tabs.currentWidget(), b);
        QVERIFY(!pb->RefreshDisabled());
        pb->SetRefreshDisabled(true); // no main window: ignored
        QVERIFY(!pb->RefreshDisabled());
    }

    // Each row gives a starting caption, the flags passed to SetPageAlert in order, and the
    // expected tab text. Two on flags still leave a single marker. In the last row, "Data(!) x"
    // becomes "Data (!)": everything from the marker onward is replaced by one blank and the
    // marker.
    void pageAlert_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<QString>("result");
        QTest::newRow("twice on") << "Status" << QList<bool>{true, true} << "Status (!)";
        QTest::newRow("off on a marked caption") << "Status (!)" << QList<bool>{false} << "Status";
        QTest::newRow("on, off") << "kWh" << QList<bool>{true, false} << "kWh";
        QTest::newRow("marker without blank") << "Data(!) x" << QList<bool>{true} << "Data (!)";
    }
    void pageAlert()
    {
        QFETCH(QString, caption);
        QFETCH(QList<bool>, flags);
        QFETCH(QString, result);
        QTabWidget tabs;
        auto *sheet = new QWidget;
        tabs.addTab(sheet, caption);
        TTestPage *p = TPageForm::CreatePageDockForm<TTestPage>(sheet, nullptr);
        // Without this step, a row starting from "Status (!)" would already have lost its marker
        // before the flags are applied.
        tabs.setTabText(0, caption); // the creation cleared the alert already
        for (bool f : flags)
            p->SetPageAlert(f);
        QCOMPARE(tabs.tabText(0), result);
    }

    // Posted messages are deferred to the event loop. When a second message is posted before the
    // first is shown, only the later one appears: one error box reading "second".
    void postedMessagesWaitAndLastWins()
    {
        TRecordingDialogs d;
        TTestPage page(nullptr);
        page.SetDialogProvider(&d);
        d.Error();
        page.PostInfoMessage(QStringLiteral("first"));
        page.PostErrorMessage(QStringLiteral("second"));
        QCOMPARE(d.Calls.size(), 0); // nothing while the "handler" runs
        // Spins the event loop until the deferred box has been recorded, or until the macro's
        // timeout runs out.
        QTRY_COMPARE(d.Calls.size(), 1);
        // An extra pass through the event loop proves that no second box, such as one for "first",
        // is still pending.
        QCoreApplication::processEvents();
        QCOMPARE(d.Calls.size(), 1);
        QCOMPARE(d.Calls[0].Kind, QStringLiteral("error"));
        QCOMPARE(d.Calls[0].Text, QStringLiteral("second"));
    }

    // The first row is connected yet still gets the offline error with no PIN check, so offline
    // mode is tested before the connection. The PIN is asked only when the meter is connected and
    // the row needs it.
    void functionGate_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("needPin");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("pinChecks");
        QTest::newRow("offline, no PIN asked")
            << true << true << true << QStringLiteral("Tato funkce není dostupná v režimu \"offline\"!") << false << 0;
        QTest::newRow("not connected")
            << false << false << true << QStringLiteral("Tato funkce není dostupná - elektroměr není připojen!") << false << 0;
        QTest::newRow("connected without PIN") << false << true << false << QString() << true << 0;
        QTest::newRow("connected with PIN") << false << true << true << QString() << true << 1;
    }
    void functionGate()
    {
        QFETCH(bool, offline);
        QFETCH(bool, connected);
        QFETCH(bool, needPin);
        QFETCH(QString, error);
        QFETCH(bool, result);
        QFETCH(int, pinChecks);
        TRecordingDialogs d;
        if (!error.isEmpty())
            d.Error();
        TFakeHost host(d);
        host.FOffline = offline;
        host.FConnected = connected;
        // The page is bound to the fake host, so the gate reads that host's flags.
        TTestPage page(&host);
        QCOMPARE(page.CheckFunctionAvailable(needPin), result);
        QCOMPARE(host.FPinChecks, pinChecks);
        // Rows with an empty error expect no recorded error box. Any other row expects exactly its
        // one text.
        QCOMPARE(d.Texts(QStringLiteral("error")), error.isEmpty() ? QStringList() : QStringList{error});
    }

    // At this size, the expected pixel sizes are 12 for the chart title, 9 for the axis title, and
    // 6 for both axes' labels and the legend. These are 4%, 3% and 2% of 300.
    void scaleChartFonts()
    {
        QChart chart;
        chart.setTitle(QStringLiteral("U"));
        auto *series = new QLineSeries;
        chart.addSeries(series);
        auto *x = new QValueAxis, *y = new QValueAxis;
        y->setTitleText(QStringLiteral("V"));
        chart.addAxis(x, Qt::AlignBottom);
        chart.addAxis(y, Qt::AlignLeft);
        chart.resize(400, 225); // s = 300
        TPageZurForm::ScaleChartFonts(&chart);
        QCOMPARE(chart.titleFont().pixelSize(), 12);
        QCOMPARE(y->titleFont().pixelSize(), 9);
        QCOMPARE(y->labelsFont().pixelSize(), 6);
        QCOMPARE(x->labelsFont().pixelSize(), 6);
        QCOMPARE(chart.legend()->font().pixelSize(), 6);
    }
};

// Builds the application object and runs every private slot. The moc include that follows is
// needed because Q_OBJECT classes are declared in this .cpp file.
QTEST_MAIN(TTestPageFramework)
#include "tst_pageframework.moc"
