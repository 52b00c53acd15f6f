// The profile loader online against the simulated meter embedded in this
// process: over Modbus TCP for whole intervals, a ring read across its end
// and STOP, over RTU through a socat pseudo-terminal pair for the meter's
// faults (no answer, bad CRC, exception), where a timeout costs only the
// short operation timeout.

#include "common/PtyPair.h"
#include "DUR207Simulator.h"

#include "meter/DUR207Client.h"
#include "storage/PSLoadData.h"
#include "storage/ProfileView.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

TSimMeterOptions MeterOptions()
{
    TSimMeterOptions o;
    o.Seed = 7;
    ParseSimDateTime(QStringLiteral("2024-04-04 22:48:45"), o.Start);
    o.HistoryDays = 40;
    o.Capacity = {2000, 200, 30, 12}; // P2 and P3 wrapped, P4 with two months
    return o;
}

// socat pty pair, stopped by its own process when the test ends.
// Building the meter's history takes a while: one simulator serves every
// test of a transport.
std::unique_ptr<TDUR207Simulator> MakeSimulator(const QString &ARtuDevice)
{
    TSimOptions o;
    o.Meter = MeterOptions();
    if (ARtuDevice.isEmpty())
        o.TcpPort = 0;
    else
        o.RtuDevice = ARtuDevice;
    auto sim = std::make_unique<TDUR207Simulator>(o);
    sim->Start();
    return sim;
}

// A client connected to a simulator and a loader on that client.
struct TRig
{
    TDUR207Simulator *Sim = nullptr;
    TDUR207Client Client;
    TPSLoadData Loader;
    TDUR207_storage_info Info{};

    bool Open(TDUR207Simulator &ASim, const QString &AClientDevice = {})
    {
        Sim = &ASim;
        Sim->Faults() = TSimFaultPlan();
        bool opened = false, done = false;
        auto cb = [&](bool AOpened, const QString &AError) {
            if (!AOpened)
                qWarning() << "port:" << AError;
            opened = AOpened;
            done = true;
        };
        if (AClientDevice.isEmpty())
            Client.OpenPortTCP(QStringLiteral("127.0.0.1"), Sim->TcpPort(), cb);
        else
            Client.OpenPortSerial(AClientDevice, br115200, ptNONE, cb);
        if (!QTest::qWaitFor([&] { return done; }, 5000) || !opened)
            return false;
        Loader.AttachClient(Client, [] { return uint8_t(1); });
        return ReadInfo();
    }
    bool ReadInfo()
    {
        bool done = false;
        const TBinding storage_infoBinding = Client.Bind(Client.on_zur_read_storage_info, [&](uint8_t, TMBCBError AError, const QString &,
                                              const TDUR207_storage_info &AInfo) {
            if (AError == cbeNoError)
                Info = AInfo;
            done = AError == cbeNoError;
        });
        Client.zur_read_storage_info(1);
        const bool ok = QTest::qWaitFor([&] { return done; }, 5000);
        Loader.SetStorageInfo(Info);
        return ok;
    }
    // Loads and waits for the end; false on a time-out of the test itself.
    bool Load(uint32_t AFileID, TDateTime AFrom, TDateTime ATo, int AWaitMs = 20000)
    {
        Loader.SetFileID(AFileID);
        QSignalSpy finished(&Loader, &TPSLoadData::Finished);
        Loader.LoadInterval(AFrom, ATo);
        return finished.count() > 0 || finished.wait(AWaitMs);
    }
    // The meter's own records of a profile whose time lies in [AFrom, ATo],
    // in time order, as packed times.
    std::vector<uint32_t> Expected(int AFileID, TDateTime AFrom, TDateTime ATo) const
    {
        const TSimProfile &p = Sim->Meter().Profile(AFileID);
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < p.Count(); ++k) {
            const uint32_t i = (p.OldestIndex() + k) % p.Count();
            const TDateTime t = UnpackDateTime(p.DateTime(i));
            if (t >= AFrom && t <= ATo)
                out.push_back(p.DateTime(i));
        }
        return out;
    }
    std::vector<uint32_t> LoadedAgg() const
    {
        std::vector<uint32_t> out;
        for (const auto &r : Loader.DataAgg()) {
            const uint32_t dt = r.header.datetime; // packed field: read by value
            out.push_back(dt);
        }
        return out;
    }
};

} // namespace

class TestProfileLoad : public QObject
{
    Q_OBJECT
    TDUR207Simulator &TcpSim()
    {
        if (!FTcpSim)
            FTcpSim = MakeSimulator({});
        return *FTcpSim;
    }
    std::unique_ptr<TDUR207Simulator> FTcpSim;
    TPtyPair FPty;
    std::unique_ptr<TDUR207Simulator> FRtuSim;

private slots:
    void cleanupTestCase()
    {
        FRtuSim.reset(); // before its line goes away
        FTcpSim.reset();
    }

    void aggregatedIntervalsMatchTheMeter_data()
    {
        QTest::addColumn<uint>("fid");
        QTest::addColumn<double>("date");
        QTest::newRow("P2 day") << 2u << PSView::MakeDateTime(2024, 4, 4);
        QTest::newRow("P3 month") << 3u << PSView::MakeDateTime(2024, 4, 1);
        QTest::newRow("P4 year") << 4u << PSView::MakeDateTime(2024, 1, 1);
    }
    void aggregatedIntervalsMatchTheMeter()
    {
        QFETCH(uint, fid);
        QFETCH(double, date);
        TRig rig;
        QVERIFY(rig.Open(TcpSim()));
        const TDateTime from = PSView::ViewFrom(fid, {date, date});
        const TDateTime to = PSView::ViewTo(fid, from);
        QVERIFY(rig.Load(fid, from, to));
        QCOMPARE(rig.Loader.LastMessage(), QString());
        const auto expected = rig.Expected(int(fid), from, to);
        QVERIFY(!expected.empty());
        QCOMPARE(rig.LoadedAgg(), expected);
        // The meter's bytes arrive unchanged.
        const TSimProfile &p = rig.Sim->Meter().Profile(int(fid));
        for (uint32_t i = 0; i < p.Count(); ++i)
            if (p.DateTime(i) == expected.front())
                QVERIFY(std::memcmp(p.Record(i), &rig.Loader.DataAgg().front(), sizeof(TDUR207_filerec_aggregated)) == 0);
    }

    void wrappedRingReadAcrossItsEnd()
    {
        TRig rig;
        QVERIFY(rig.Open(TcpSim()));
        const TDUR207_file_info &f = rig.Info.files[1];
        QVERIFY(f.dt_rec_n1 < f.dt_rec_0); // wrapped
        const TSimProfile &p = rig.Sim->Meter().Profile(2);
        const uint32_t n = p.Count();
        const TDateTime from = UnpackDateTime(p.DateTime(n - 3));
        const TDateTime to = UnpackDateTime(p.DateTime(1));
        const int before = rig.Sim->RequestCount(20);
        QVERIFY(rig.Load(2, from, to));
        QCOMPARE(rig.LoadedAgg(), (std::vector<uint32_t>{p.DateTime(n - 3), p.DateTime(n - 2), p.DateTime(n - 1),
                                                         p.DateTime(0), p.DateTime(1)}));
        // Five records and the one beyond the interval that ended the load.
        QCOMPARE(rig.Sim->RequestCount(20) - before, 6);
    }

    void streamQuarterHourAndStop()
    {
        TRig rig;
        QVERIFY(rig.Open(TcpSim()));
        const TDateTime last = UnpackDateTime(rig.Info.files[0].dt_last);
        // The quarter hour before the newest one is complete in the history.
        const TDateTime from = PSView::AddSeconds(PSView::FloorQuarterHour(last), -900);
        const TDateTime to = PSView::ViewTo(1, from);
        QVERIFY(rig.Load(1, from, to));
        QCOMPARE(rig.Loader.LastMessage(), QString());
        const std::vector<TDUR207_filerec_mstream> full = rig.Loader.DataStr();
        const auto &loaded = full;
        QVERIFY(loaded.size() > 100);
        for (const auto &r : loaded) {
            QVERIFY(UnpackDateTime(r.header.datetime) >= from);
            QVERIFY(UnpackDateTime(r.header.datetime) <= to);
        }

        // STOP in the middle: what was loaded stays; a load started at once
        // is not disturbed by the answer still on its way.
        QSignalSpy loadedSpy(&rig.Loader, &TPSLoadData::RecordLoaded);
        rig.Loader.LoadInterval(from, to);
        QVERIFY(QTest::qWaitFor([&] { return loadedSpy.count() >= 20; }, 10000));
        rig.Loader.Stop();
        const size_t kept = rig.Loader.DataStr().size();
        QVERIFY(kept >= 20 && kept < loaded.size() + 1);
        QCOMPARE(rig.Loader.RequestsInFlight(), 1);
        QVERIFY(rig.Load(1, from, to));
        QCOMPARE(rig.Loader.RequestsInFlight(), 0);
        const auto &again = rig.Loader.DataStr();
        QVERIFY(again.size() >= full.size());
        for (size_t i = 0; i < full.size(); ++i)
            QVERIFY2(std::memcmp(&again[i], &full[i], sizeof full[i]) == 0, qPrintable(QString::number(i)));
    }

    void intervalAfterTheNewestRecordIsEmpty()
    {
        TRig rig;
        QVERIFY(rig.Open(TcpSim()));
        const TDateTime from = PSView::MakeDateTime(2024, 6, 1);
        QVERIFY(rig.Load(2, from, PSView::ViewTo(2, from)));
        QCOMPARE(rig.Loader.DataAgg().size(), 0u);
        QCOMPARE(rig.Loader.LastMessage(), QString());
    }

    void meterFaults_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("extraReads"); // file-record requests beyond one per record; -1: load ended early
        QTest::newRow("two timeouts then success") << "noanswer:n=2:fc=20" << "" << 2;
        QTest::newRow("third timeout ends it") << "noanswer:n=3:fc=20" << "No response (timeout)" << -1;
        QTest::newRow("bad CRC retried") << "badcrc:n=1:fc=20" << "" << 1;
        QTest::newRow("illegal address not retried") << "exception:2:n=1:fc=20" << MBErrorText(cbe_ILLEGAL_DATA_ADDRESS) << -1;
    }
    void meterFaults()
    {
        QFETCH(QString, faults);
        QFETCH(QString, message);
        QFETCH(int, extraReads);
        if (!FRtuSim) {
            if (!FPty.Start())
                QSKIP("socat is not available");
            FRtuSim = MakeSimulator(FPty.Paths[0]);
        }
        TRig rig;
        rig.Client.SetOperationTimeout(300);
        QVERIFY(rig.Open(*FRtuSim, FPty.Paths[1]));
        rig.Sim->Faults() = TSimFaultPlan::Parse(faults);
        const int before = rig.Sim->RequestCount(20);
        const TDateTime from = PSView::MakeDateTime(2024, 1, 1);
        QVERIFY(rig.Load(4, from, PSView::ViewTo(4, from)));
        QCOMPARE(rig.Loader.LastMessage(), message);
        const int reads = rig.Sim->RequestCount(20) - before;
        const auto expected = rig.Expected(4, from, PSView::ViewTo(4, from));
        if (extraReads >= 0) {
            QCOMPARE(rig.LoadedAgg(), expected);
            // The newest record ends a P4 year, so no read beyond it.
            QCOMPARE(reads, int(expected.size()) + extraReads);
        } else {
            QCOMPARE(rig.Loader.DataAgg().size(), 0u);
            QCOMPARE(reads, message == MBErrorText(cbeTimeout) ? 3 : 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestProfileLoad)
#include "tst_profileload.moc"
