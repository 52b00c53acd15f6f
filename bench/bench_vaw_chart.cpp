// Cost of the live values page with a full history: one 250 ms chart tick
// that adds one new sample (chart update and a synchronous repaint of the
// three charts, offscreen at 1600 x 900), and StoreValues + WriteLogRow per
// sample; a full switch of the measured group (series rebuilt); plus the
// memory the history and the chart points take.
//
//   QT_QPA_PLATFORM=offscreen bench_vaw_chart [--shot FILE.png]
//
// --shot saves a picture of the page after the ticks, to compare how the
// charts look between two builds.
//
// Last, the live tick through the link: the measurement block read from
// dur207-sim over TCP, handed to the page and painted, in alternating
// blocks with the "Komunikace" window closed and open (frame monitor on the
// client, its table refreshing on its own timer).

#include "BenchCommon.h"

#include "app/FormTraffic.h"
#include "meter/DUR207Client.h"
#include "modbus/ModbusMonitor.h"
#include "pages/FormPageVAW.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

TDUR207_measurement_values Sample(uint32_t ATicks)
{
    const double t = ATicks / 1000.0;
    TDUR207_measurement_values m{};
    m.UrmsA = float(230 + 3 * std::sin(t / 7));
    m.UrmsB = float(231 + 3 * std::sin(t / 5));
    m.UrmsC = float(229 + 3 * std::sin(t / 3));
    m.IrmsA = float(4 + std::sin(t / 11));
    m.IrmsB = 3.5f;
    m.IrmsC = 4.5f;
    m.PmeanT = 3;
    m.PFmeanA = m.PFmeanB = m.PFmeanC = m.PFmeanT = 0.97f;
    m.Freq = 50;
    m.system_time_ms = ATicks;
    return m;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    constexpr int kFull = TMeasurementHistory::kMaxValues;
    constexpr int kTicks = 200;

    // Core: StoreValues + WriteLogRow per sample with a recording running.
    {
        QTemporaryDir dir;
        TVAWLiveData live;
        live.Log.StartLog(dir.filePath("bench.csv"), live.History, live.Scale);
        const TDUR207_status status{};
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kFull; ++i)
            live.OnAnswer(true, cbeNoError, Sample(1000 + 320u * i), status, 46000.5);
        const double perSample = t.nsecsElapsed() / 1e3 / kFull;
        std::printf("StoreValues + WriteLogRow: %.2f us per sample (%d samples, flushed row by row)\n", perSample,
                    kFull);
        std::printf("history memory: %.2f MB for %d entries (%zu bytes each)\n",
                    live.History.MemoryBytes() / 1048576.0, live.History.ValuesCount(), sizeof(TMeasurementValues));
    }

    // The page: a full history, the time chart on its last page.
    QWidget window;
    window.resize(1600, 900);
    TPageVAWForm page(nullptr, &window);
    page.resize(1600, 900);
    window.show();
    QApplication::processEvents();
    uint32_t ticks = 1000;
    for (int i = 0; i < kFull; ++i, ticks += 320)
        page.on_zur_read_filerec_mfile(1, cbeNoError, {}, Sample(ticks));
    QElapsedTimer t;
    t.start();
    page.UpdateChart();
    page.repaint();
    std::printf("first chart update with %d entries: %.1f ms\n", kFull, t.nsecsElapsed() / 1e6);

    std::vector<double> tick, update;
    for (int i = 0; i < kTicks; ++i, ticks += 320) {
        page.on_zur_read_filerec_mfile(1, cbeNoError, {}, Sample(ticks));
        t.restart();
        page.UpdateChart();
        update.push_back(t.nsecsElapsed() / 1e6);
        // The painting a tick causes (the three charts; the table changes
        // only when a reading chain ends), done at once.
        for (const char *name : {"ChartLine", "ChartBar", "ChartPolar"})
            page.findChild<QWidget *>(QString::fromLatin1(name))->repaint();
        tick.push_back(t.nsecsElapsed() / 1e6);
    }
    const int shotArg = QApplication::arguments().indexOf(QStringLiteral("--shot"));
    if (shotArg > 0 && shotArg + 1 < QApplication::arguments().size())
        window.grab().save(QApplication::arguments().at(shotArg + 1));
    const bench::TStats u = bench::Summarize(update);
    std::printf("of which the chart update without painting: median %.3f ms\n", u.Median);
    const bench::TStats s = bench::Summarize(tick);
    std::printf("chart tick adding one sample (full history, last page, 1600x900): min %.2f / median %.2f / max %.2f ms\n",
                s.Min, s.Median, s.Max);
    for (const char *name : {"ChartLine", "ChartBar", "ChartPolar", "GridPanel1"}) {
        QWidget *w = page.findChild<QWidget *>(QString::fromLatin1(name));
        std::vector<double> paint;
        for (int i = 0; i < 20; ++i) {
            t.restart();
            w->repaint();
            paint.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  repaint of %s: median %.2f ms\n", name, bench::Summarize(paint).Median);
    }
    {
        // A full group switch: the series are rebuilt from the whole history
        // and the charts painted once, as the menu item does it.
        std::vector<double> sw;
        for (int round = 0; round < 2; ++round)
            for (int g = mgVoltage; g < kMeasureGroupCount; ++g) {
                t.restart();
                page.SetMeasureGroup(g);
                for (const char *name : {"ChartLine", "ChartBar", "ChartPolar"})
                    page.findChild<QWidget *>(QString::fromLatin1(name))->repaint();
                sw.push_back(t.nsecsElapsed() / 1e6);
            }
        const bench::TStats g = bench::Summarize(sw);
        std::printf("group switch (series rebuilt from %d entries and painted): min %.1f / median %.1f / max %.1f ms\n",
                    kFull, g.Min, g.Median, g.Max);
    }
    {
        auto *chart = page.findChild<TVAWTimeChart *>("ChartLine");
        for (int k = 0; k < TVAWTimeChart::kSeriesCount; ++k)
            chart->Series(k).Active = false;
        std::vector<double> paint;
        for (int i = 0; i < 20; ++i) {
            t.restart();
            chart->repaint();
            paint.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  repaint of ChartLine without series: median %.2f ms\n", bench::Summarize(paint).Median);
    }
    {
        bench::TPeer sim(QStringLiteral(ROVAV_BENCH_SIM),
                         {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--seed"), QStringLiteral("1")},
                         -1);
        TDUR207Client client;
        QEventLoop loop;
        bool opened = false;
        client.OpenPortTCP(QStringLiteral("127.0.0.1"), sim.TcpPort(), [&](bool AOpened, const QString &) {
            opened = AOpened;
            loop.quit();
        });
        loop.exec();
        if (!opened) {
            std::printf("live tick through the link: the simulator did not accept the connection\n");
            return 1;
        }
        const auto liveTick = [&] {
            QElapsedTimer lt;
            lt.start();
            client.ReadHoldingRegisters(
                1, TDUR207_measurement_values::kAddr, TDUR207_measurement_values::kRegCount,
                [&](uint8_t AID, TMBCBError ACode, const QString &AText, uint16_t, uint16_t,
                    const std::vector<uint16_t> &AValues) {
                    page.on_zur_read_filerec_mfile(AID, ACode, AText,
                                                   DUR207RecordFromRegisters<TDUR207_measurement_values>(AValues));
                    page.UpdateChart();
                    for (const char *name : {"ChartLine", "ChartBar", "ChartPolar"})
                        page.findChild<QWidget *>(QString::fromLatin1(name))->repaint();
                    loop.quit();
                });
            loop.exec();
            // The rest of a 250 ms tick is idle time in which the window's
            // timer and the event loop run.
            QApplication::processEvents();
            return lt.nsecsElapsed() / 1e6;
        };
        std::vector<double> closed, open;
        for (int i = 0; i < 20; ++i)
            liveTick(); // warm-up
        QPointer<TTrafficForm> traffic;
        for (int round = 0; round < 6; ++round) {
            const bool withWindow = round % 2 == 1;
            if (withWindow)
                traffic = ShowTrafficWindow(&window, client);
            for (int i = 0; i < 100; ++i) {
                const double ms = liveTick();
                (withWindow ? open : closed).push_back(ms);
                if (withWindow && i % 10 == 9)
                    traffic->Refresh(); // as its 250 ms timer would during the idle rest of the ticks
            }
            if (withWindow)
                delete traffic.data();
        }
        {
            // What the worker pays per transaction with the monitor on: two
            // copies into the ring (a 161-byte answer of the measurement block).
            TModbusMonitor monitor(10000);
            uint8_t request[8] = {1, 3, 2, 0, 0, 78, 0, 0}, answer[161] = {1, 3, 156};
            QElapsedTimer mt;
            mt.start();
            constexpr int kRecords = 1000000;
            for (int i = 0; i < kRecords; ++i)
                monitor.RecordOutcome(monitor.RecordRequest(mbpSerial, request, sizeof request), cbeNoError, answer,
                                      sizeof answer);
            std::printf("frame monitor: %.3f us per transaction recorded (%d transactions, ring of 10000)\n",
                        mt.nsecsElapsed() / 1e3 / kRecords, kRecords);
        }
        const bench::TStats c = bench::Summarize(closed), o = bench::Summarize(open);
        std::printf("live tick through the link (read, page update, paint), 300 ticks each, alternating blocks:\n"
                    "  Komunikace closed: min %.3f / median %.3f / max %.3f ms\n"
                    "  Komunikace open:   min %.3f / median %.3f / max %.3f ms (ratio of medians %.3f)\n",
                    c.Min, c.Median, c.Max, o.Min, o.Median, o.Max, o.Median / c.Median);
    }
    std::size_t chartBytes = 0;
    for (const auto &line : page.ChartData().Lines)
        chartBytes += std::size_t(line.Count()) * sizeof(TChartPoint);
    std::printf("time chart points: %.2f MB; page history: %.2f MB\n", chartBytes / 1048576.0,
                page.LiveData().History.MemoryBytes() / 1048576.0);
    return 0;
}
