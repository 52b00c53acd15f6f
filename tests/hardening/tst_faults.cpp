// The profile download against the simulated meter's faults, over RTU
// (socat pseudo-terminal pair) and TCP: a lossy line still yields every
// record exactly once and in order, a split TCP answer is read whole, and a
// dropped connection ends the download with its error text while the loader
// stays usable for the next download.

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

// A fixed seed and start time make the simulated history reproducible, so Expected can rebuild
// from the simulator the same records the loader should download.
TSimMeterOptions MeterOptions()
{
    TSimMeterOptions o;
    o.Seed = 11;
    ParseSimDateTime(QStringLiteral("2024-04-04 22:48:45"), o.Start);
    o.HistoryDays = 3;
    o.Capacity = {200, 400, 30, 12};
    return o;
}

// An empty device selects TCP with port 0, and the rig later reads the port actually used back
// through TcpPort(). Otherwise the simulator serves RTU on the given pseudo-terminal. The
// simulator is started before it is returned.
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

// Pairs one client and one profile loader with a simulator that the rig does not own. Open must
// succeed before Load, and Expected needs only Sim to be set.
struct TRig
{
    TDUR207Simulator *Sim = nullptr;
    TDUR207Client Client;
    TPSLoadData Loader;
    TDUR207_storage_info Info{};

    bool Open(TDUR207Simulator &ASim, const QString &AClientDevice = {})
    {
        Sim = &ASim;
        // Clears any fault plan left by an earlier test, so opening the port and reading the
        // storage info run without faults. Tests install their own plan only after Open returns.
        Sim->Faults() = TSimFaultPlan();
        bool opened = false, done = false;
        auto cb = [&](bool AOpened, const QString &AError) {
            if (!AOpened) qWarning() << "port:" << AError;
            opened = AOpened;
            done = true;
        };
        if (AClientDevice.isEmpty())
            Client.OpenPortTCP(QStringLiteral("127.0.0.1"), Sim->TcpPort(), cb);
        else
            Client.OpenPortSerial(AClientDevice, br115200, ptNONE, cb);
        // Fails either after 5 s with no callback or when the callback reports that the port did
        // not open.
        if (!QTest::qWaitFor([&] { return done; }, 5000) || !opened) return false;
        // The loader is given a supplier that always answers unit 1, the same unit that ReadInfo
        // queries.
        Loader.AttachClient(Client, [] { return uint8_t(1); });
        return ReadInfo();
    }
    bool ReadInfo()
    {
        bool done = false;
        // Only a reply without error stores the info and sets done. On an error, done stays false,
        // qWaitFor gives up after 5 s and ReadInfo returns false.
        const TBinding storage_infoBinding = Client.Bind(Client.on_zur_read_storage_info, [&](uint8_t, TMBCBError AError, const QString &,
                                              const TDUR207_storage_info &AInfo) {
            if (AError == cbeNoError) Info = AInfo;
            done = AError == cbeNoError;
        });
        Client.zur_read_storage_info(1);
        const bool ok = QTest::qWaitFor([&] { return done; }, 5000);
        // Runs even after a failed read, handing the loader the last good Info, which is
        // zero-initialised on a first attempt.
        Loader.SetStorageInfo(Info);
        return ok;
    }
    bool Load(uint32_t AFileID, TDateTime AFrom, TDateTime ATo, int AWaitMs = 60000)
    {
        Loader.SetFileID(AFileID);
        QSignalSpy finished(&Loader, &TPSLoadData::Finished);
        Loader.LoadInterval(AFrom, ATo);
        // The count check covers a Finished emitted synchronously inside LoadInterval, which
        // wait() would miss because it only listens for later emissions.
        return finished.count() > 0 || finished.wait(AWaitMs);
    }
    // Walks the ring buffer from the oldest record. For example, with Count 5 and OldestIndex 3 it
    // visits indexes 3, 4, 0, 1, 2. It keeps the packed time of each record inside [AFrom, ATo],
    // with both ends included, so the result is in time order.
    std::vector<uint32_t> Expected(int AFileID, TDateTime AFrom, TDateTime ATo) const
    {
        const TSimProfile &p = Sim->Meter().Profile(AFileID);
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < p.Count(); ++k) {
            const uint32_t i = (p.OldestIndex() + k) % p.Count();
            const TDateTime t = UnpackDateTime(p.DateTime(i));
            if (t >= AFrom && t <= ATo) out.push_back(p.DateTime(i));
        }
        return out;
    }
    std::vector<uint32_t> LoadedAgg() const
    {
        std::vector<uint32_t> out;
        for (const auto &r : Loader.DataAgg()) {
            const uint32_t dt = r.header.datetime; // a packed field binds to no reference
            out.push_back(dt);
        }
        return out;
    }
};

// The last full day of the meter's history.
TDateTime Day() { return PSView::MakeDateTime(2024, 4, 3); }

} // namespace

// FTcpSim is always started. FRtuSim exists only when the pseudo-terminal pair could be started,
// and lossyRtuLine skips without it.
class TestFaults : public QObject
{
    Q_OBJECT
    TPtyPair FPty;
    std::unique_ptr<TDUR207Simulator> FRtuSim;
    std::unique_ptr<TDUR207Simulator> FTcpSim;

private slots:
    void initTestCase()
    {
        FTcpSim = MakeSimulator({});
        // The simulator serves one end of the pair and the test client opens the other end,
        // Paths[1].
        if (FPty.Start()) FRtuSim = MakeSimulator(FPty.Paths[0]);
    }

    void lossyRtuLine_data()
    {
        QTest::addColumn<QString>("faults");
        // Each row is a fault plan in the simulator's text form, applied after the connection is
        // opened.
        QTest::newRow("10% dropped, 5% bad CRC") << "noanswer:p=0.1:fc=20,badcrc:p=0.05:fc=20";
        QTest::newRow("every first try lost") << "retry:fc=20";
    }
    // Every record exactly once, in time order, and no error left behind.
    void lossyRtuLine()
    {
        QFETCH(QString, faults);
        if (!FRtuSim) QSKIP("socat is not available");
        TRig rig;
        // A short operation time-out makes each lost or corrupted answer cost about 150 ms before
        // the retry, so many faults still fit in Load's 60 s wait.
        rig.Client.SetOperationTimeout(150);
        QVERIFY(rig.Open(*FRtuSim, FPty.Paths[1]));
        rig.Sim->Faults() = TSimFaultPlan::Parse(faults);
        const TDateTime from = Day();
        const TDateTime to = PSView::ViewTo(2, from);
        QVERIFY(rig.Load(2, from, to));
        // At least one fault of any of the three kinds must have fired, otherwise a pass would
        // prove nothing about recovery.
        const int fired = rig.Sim->Faults().Fired(sfkNoAnswer) + rig.Sim->Faults().Fired(sfkBadCRC) +
                          rig.Sim->Faults().Fired(sfkRetry);
        QVERIFY2(fired > 0, qPrintable(QStringLiteral("no fault was injected; %1 records, message \"%2\"")
                                           .arg(rig.Loader.DataAgg().size())
                                           .arg(rig.Loader.LastMessage())));
        // An empty last message means the download ended without an error.
        QCOMPARE(rig.Loader.LastMessage(), QString());
        const auto expected = rig.Expected(2, from, to);
        // Guards against a comparison of two empty lists passing trivially.
        QVERIFY(!expected.empty());
        QCOMPARE(rig.LoadedAgg(), expected);
    }

    // Answers written in two TCP segments are collected whole.
    void splitTcpAnswers()
    {
        TRig rig;
        QVERIFY(rig.Open(*FTcpSim));
        // Installed after Open, so only the profile download meets split answers.
        rig.Sim->Faults() = TSimFaultPlan::Parse(QStringLiteral("split:20:p=0.5:fc=20"));
        const TDateTime from = Day();
        const TDateTime to = PSView::ViewTo(2, from);
        QVERIFY(rig.Load(2, from, to));
        QVERIFY(rig.Sim->Faults().Fired(sfkSplit) > 0);
        QCOMPARE(rig.Loader.LastMessage(), QString());
        QCOMPARE(rig.LoadedAgg(), rig.Expected(2, from, to));
    }

    // The meter closes the connection in the middle of a download: the load
    // ends with the error's text, keeps the records it has, and a download
    // over a new connection works again.
    void connectionDroppedMidDownload()
    {
        const TDateTime from = Day();
        const TDateTime to = PSView::ViewTo(2, from);
        // The probe's client is never opened, and Expected reads only the simulator. The reference
        // list is taken before any fault plan is installed.
        const auto expected = [&] {
            TRig probe;
            probe.Sim = FTcpSim.get();
            return probe.Expected(2, from, to);
        }();
        // More than 10 records ensure that a drop triggered after record 5 leaves part of the
        // interval unread.
        QVERIFY(expected.size() > 10);
        {
            TRig rig;
            rig.Client.SetOperationTimeout(500);
            QVERIFY(rig.Open(*FTcpSim));
            // The first RecordLoaded with index 5 installs the drop plan. Using rig.Loader as the
            // context removes the connection when the rig leaves the block.
            QObject::connect(&rig.Loader, &TPSLoadData::RecordLoaded, &rig.Loader, [&](int AIndex) {
                if (AIndex == 5) rig.Sim->Faults() = TSimFaultPlan::Parse(QStringLiteral("drop:fc=20"));
            });
            QVERIFY(rig.Load(2, from, to));
            QVERIFY(!rig.Loader.LoadDataInProgress());
            QVERIFY2(!rig.Loader.LastMessage().isEmpty(), "the broken download ended without a message");
            const auto loaded = rig.LoadedAgg();
            // Indexes 0 to 5 were reported before the drop, so at least 6 records are kept, but
            // fewer than the whole interval.
            QVERIFY(loaded.size() >= 6 && loaded.size() < expected.size());
            // The kept records must be the leading part of the expected list, in the same order.
            QVERIFY(std::equal(loaded.begin(), loaded.end(), expected.begin()));
        }
        // A fresh rig on the same simulator. Open resets the fault plan, so the drop no longer
        // applies and the full list must arrive.
        TRig again;
        QVERIFY(again.Open(*FTcpSim));
        QVERIFY(again.Load(2, from, to));
        QCOMPARE(again.Loader.LastMessage(), QString());
        QCOMPARE(again.LoadedAgg(), expected);
    }

    // A meter that stops answering ends the download with the time-out text
    // after a bounded number of tries instead of hanging.
    void meterStopsAnswering()
    {
        TRig rig;
        rig.Client.SetOperationTimeout(150);
        QVERIFY(rig.Open(*FTcpSim));
        const TDateTime from = Day();
        QObject::connect(&rig.Loader, &TPSLoadData::RecordLoaded, &rig.Loader, [&](int AIndex) {
            // From the third record on, no request gets an answer. The 20 s wait bounds the
            // retries, and afterwards no request may remain pending.
            if (AIndex == 2) rig.Sim->Faults() = TSimFaultPlan::Parse(QStringLiteral("noanswer"));
        });
        QVERIFY(rig.Load(2, from, PSView::ViewTo(2, from), 20000));
        QCOMPARE(rig.Loader.LastMessage(), MBErrorText(cbeTimeout));
        QCOMPARE(rig.Loader.RequestsInFlight(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
