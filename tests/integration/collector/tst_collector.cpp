// rovav-collector as a process against dur207-sim --meters as a process,
// both on 127.0.0.1, into a SQLite archive or a PostgreSQL server the test
// starts itself: the archive of every meter equals its rings read directly,
// whatever happened on the way (a second run, meters dropping the
// connection mid-download, the collector killed at random moments, the
// database server stopped and started), and a ring that wrapped in between
// leaves a gap row.

#include "archive/Archive.h"
#include "common/PgServer.h"
#include "common/PtyPair.h"
#include "common/SimProcess.h"
#include "devices/ZurList.h"
#include "meter/DUR207Client.h"
#include "meter/DUR207DateTime.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <map>

namespace {

// Path of the collector program under test, fixed when the test is built; every run of the
// collector below starts this file.
const QString kCollector = QStringLiteral(ROVAV_COLLECTOR_PROGRAM);

// Small rings so a pass is quick; P1 left out where rings are compared
// exactly, since it grows every few seconds.
const QStringList kSimArgs{"--seed", "11", "--history-days", "2", "--capacity", "400,150,10,4",
                           "--start", "2024-05-10 12:02:00"};

// What a meter's rings hold when read directly, in ring order from oldest to newest, so that it
// can be compared with the archive record by record.
struct TRings
{
    // Profile number (2, 3 or 4) to that profile's aggregated records.
    std::map<uint16_t, std::vector<TDUR207_filerec_aggregated>> Agg;
    // Records of the first file in the storage table, read by ReadRings only when AStream is set.
    std::vector<TDUR207_filerec_mstream> Stream;
};

// Waits for AFlag with the event loop running (the client hands its
// completions to this thread).
bool Wait(const bool &AFlag, int AMs = 10000)
{
    // The flag is captured by reference and set by a client callback, which can only run inside
    // processEvents. The result is the flag itself, so false means the wait gave up after AMs.
    QElapsedTimer t;
    t.start();
    while (!AFlag && t.elapsed() < AMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return AFlag;
}

// Every record of profiles 2..4 in ring order, read record by record
// without the profile loader.
// ADevice: the master's end of the simulator's serial line (RTU); empty
// for TCP.
bool ReadRings(const TSimProcessMeter &AMeter, TRings &ARings, bool AStream = false, const QString &ADevice = {})
{
    // The bindings below are declared after the client, so they go out of scope before it. Their
    // callbacks capture this function's locals by reference.
    TDUR207Client client;
    // announced tells "no report yet" apart from "reported and failed", so the wait ends on a
    // failed open as well as on a good one.
    bool opened = false, announced = false;
    auto onOpen = [&](bool AOpened, const QString &) {
        opened = AOpened;
        announced = true;
    };
    // The serial settings match what WriteList writes into every entry: 115200 Bd and no parity.
    if (ADevice.isEmpty())
        client.OpenPortTCP(QStringLiteral("127.0.0.1"), AMeter.TcpPort, onOpen);
    else
        client.OpenPortSerial(ADevice, br115200, ptNONE, onOpen);
    // A missing report within Wait's 10 s and a refused open both end the read with false.
    if (!Wait(announced) || !opened)
        return false;
    TDUR207_storage_info info{};
    // All three callbacks share ok and done, which works because only one request is ever
    // outstanding. Each loop clears both before it sends.
    bool ok = false, done = false;
    const TBinding infoBinding = client.Bind(client.on_zur_read_storage_info,
                                             [&](uint8_t, TMBCBError ACode, const QString &, const TDUR207_storage_info &A) {
                                                 info = A;
                                                 ok = ACode == cbeNoError;
                                                 done = true;
                                             });
    // Where the aggregated callback appends its record. It stays null until the first profile
    // request, so an answer arriving before that is dropped.
    std::vector<TDUR207_filerec_aggregated> *aggList = nullptr;
    const TBinding streamBinding = client.Bind(client.on_zur_read_filerec_mstream,
                                               [&](uint8_t, TMBCBError ACode, const QString &,
                                                   const TDUR207_filerec_mstream &A) {
                                                   // A record counts only when the transport reports no
                                                   // error and the record header's status is 0.
                                                   // Otherwise Wait ends and the function fails.
                                                   ok = ACode == cbeNoError && A.header.status == 0;
                                                   if (ok)
                                                       ARings.Stream.push_back(A);
                                                   done = true;
                                               });
    const TBinding aggBinding = client.Bind(client.on_zur_read_filerec_aggregated,
                                            [&](uint8_t, TMBCBError ACode, const QString &,
                                                const TDUR207_filerec_aggregated &A) {
                                                ok = ACode == cbeNoError && A.header.status == 0;
                                                if (ok && aggList)
                                                    aggList->push_back(A);
                                                done = true;
                                            });
    // The storage table comes first: each file's rec_count and last_index decide which indices the
    // loops below ask for.
    client.zur_read_storage_info(AMeter.Unit);
    if (!Wait(done) || !ok)
        return false;
    // Stream mode reads only the first file and returns without touching profiles 2..4.
    if (AStream) {
        const TDUR207_file_info &f = info.files[0];
        for (uint32_t k = 1; k <= f.rec_count; ++k) {
            done = ok = false;
            // Same order as the profile loop: with rec_count 400 and last_index 399, k = 1 gives
            // index 0 and k = 400 gives 399, the newest.
            client.zur_read_filerec_mstream(AMeter.Unit, (f.last_index + k) % f.rec_count);
            if (!Wait(done) || !ok)
                return false;
        }
        return true;
    }
    // Profile fid's entry sits at files[fid - 1].
    for (uint16_t fid = 2; fid <= 4; ++fid) {
        const TDUR207_file_info &f = info.files[fid - 1];
        auto &list = ARings.Agg[fid];
        for (uint32_t k = 1; k <= f.rec_count; ++k) {
            // Oldest first: the record after the newest one.
            const uint32_t index = (f.last_index + k) % f.rec_count;
            done = ok = false;
            // Set again before every request, so an answer always lands in the current profile's
            // list.
            aggList = &list;
            client.zur_read_filerec_aggregated(AMeter.Unit, fid, index);
            if (!Wait(done) || !ok)
                return false;
        }
    }
    return true;
}

// Writes meters.zur in ADir, replacing any earlier file, with one entry per meter. An empty
// ADevice gives TCP entries; otherwise every entry is serial on ADevice. Host and port are filled
// in either way. It returns the path.
QString WriteList(const QString &ADir, const std::vector<TSimProcessMeter> &AMeters, const QString &ADevice = {})
{
    TQALList list;
    for (const auto &m : AMeters) {
        TQALObj *e = list.Insert();
        e->Caption = QStringLiteral("Meter %1").arg(m.Serial);
        e->PortType = ADevice.isEmpty() ? qptTCP : qptSerial;
        e->Host = QStringLiteral("127.0.0.1");
        e->Port = m.TcpPort;
        e->COMPort = ADevice;
        e->COMPortBdr = br115200;
        e->COMPortPty = ptNONE;
        e->UnitID = m.Unit;
    }
    const QString path = ADir + QStringLiteral("/meters.zur");
    list.SaveToFile(path);
    return path;
}

// The outcome of one finished collector run. ExitCode -1 stands for a run that did not end
// normally.
struct TRun
{
    int ExitCode = -1;
    QString Out, Err;
};

// Runs the collector with AArgs and waits for it to finish. A run still going after 120 s is
// killed, and that abnormal end turns into ExitCode -1 below.
TRun RunCollector(const QStringList &AArgs)
{
    QProcess p;
    p.start(kCollector, AArgs);
    TRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    // exitCode() is used only for a normal exit; a crash or a kill gives -1.
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.Err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Compares the whole object representation, padding bytes included, so two records match only when
// every byte does.
template <class TRecord>
bool SameRecord(const TRecord &A, const TRecord &B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

} // namespace

// Each test starts from an empty archive made by init(). The engine is taken from the data row's
// tag, and each test starts simulators of its own.
class TstCollector : public QObject
{
    Q_OBJECT
private:
    // Holds the SQLite archive and the meter list. It is shared by all tests and removed with the
    // test object.
    QTemporaryDir FDir;
    // Started on the first PostgreSQL row and kept running for the rest of the run. Tests that
    // stop and restart it depend on a PostgreSQL row having created it.
    std::unique_ptr<TPgServer> FPg;
    // The archive URL of the current test, set by FreshArchive and handed to the collector as
    // --db.
    QString FUrl;
    // Counts the databases made so far, so each PostgreSQL row gets a fresh one: collector1,
    // collector2 and so on.
    int FDatabases = 0;
    QString Db() const { return FUrl; }

    // A fresh archive of the engine in the row's "engine" column (SQLite
    // when the test has none).
    void FreshArchive()
    {
        // The engine is chosen by the data tag's suffix. Tests without data rows have a null tag
        // and get SQLite.
        const bool pg = QTest::currentDataTag() && QByteArray(QTest::currentDataTag()).endsWith("PostgreSQL");
        if (!pg) {
            // Deleting the file lets each test start with an empty SQLite archive at the same
            // path.
            QFile::remove(FDir.filePath("archive.sqlite"));
            FUrl = QStringLiteral("sqlite:") + FDir.filePath("archive.sqlite");
            return;
        }
        if (!FPg) {
            FPg = std::make_unique<TPgServer>();
            const QString error = FPg->Start();
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        // A new database per row keeps one row's records out of the next row's comparison.
        const QString name = QStringLiteral("collector%1").arg(++FDatabases);
        const QString error = FPg->CreateDatabase(name);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        FUrl = FPg->Url(name);
    }

    // The archive holds exactly the rings' records of every meter.
    void CompareArchive(const std::vector<TSimProcessMeter> &AMeters, const QString &ADevice = {})
    {
        // Reads every meter's rings again and checks that the archive returns the same records in
        // the same order. A QVERIFY failure returns from this helper at once.
        QString error;
        auto archive = TArchive::Open(Db(), &error);
        QVERIFY2(archive, qPrintable(error));
        for (const auto &m : AMeters) {
            TRings rings;
            QVERIFY(ReadRings(m, rings, false, ADevice));
            for (uint16_t fid = 2; fid <= 4; ++fid) {
                // The range 0 to 0xFFFFFFFF asks for every stored record of the profile.
                const auto stored = archive->LoadAggregated(m.Serial, fid, 0, 0xFFFFFFFFu);
                QVERIFY2(stored, qPrintable(archive->LastError()));
                const auto &ring = rings.Agg[fid];
                // Sizes are checked first, so the indexed loop below stays inside both vectors.
                QVERIFY2(stored->size() == ring.size(),
                         qPrintable(QStringLiteral("%1 P%2: %3 stored, %4 on the meter")
                                        .arg(m.Serial)
                                        .arg(fid)
                                        .arg(stored->size())
                                        .arg(ring.size())));
                for (size_t i = 0; i < ring.size(); ++i)
                    QVERIFY2(SameRecord((*stored)[i], ring[i]),
                             qPrintable(QStringLiteral("%1 P%2 record %3").arg(m.Serial).arg(fid).arg(i)));
            }
        }
    }

private slots:
    // Runs before every test function and every data row, so no test sees another's archive.
    void init() { FreshArchive(); }

    // Every row must end with exit code 2 and the usage line on stderr. The file x.zur is never
    // created.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no list") << QStringList{"--once"};
        QTest::newRow("unknown option") << QStringList{"--list", "x.zur", "--fast"};
        QTest::newRow("profile 5") << QStringList{"--list", "x.zur", "--profiles", "2,5"};
        QTest::newRow("jobs 0") << QStringList{"--list", "x.zur", "--jobs", "0"};
        QTest::newRow("value missing") << QStringList{"--list"};
        // 70000 is above the highest TCP port, 65535.
        QTest::newRow("metrics port out of range") << QStringList{"--list", "x.zur", "--metrics", "127.0.0.1:70000"};
        QTest::newRow("metrics host empty") << QStringList{"--list", "x.zur", "--metrics", ":9207"};
        QTest::newRow("mqtt not an mqtt URL") << QStringList{"--list", "x.zur", "--mqtt", "http://127.0.0.1:1883"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const TRun r = RunCollector(args);
        QCOMPARE(r.ExitCode, 2);
        QVERIFY(r.Err.contains(QStringLiteral("použití: rovav-collector")));
    }

    void archiveEqualsRings_data()
    {
        // The engine is not a column: the PostgreSQL row differs from the first row only in its
        // tag, which FreshArchive reads.
        QTest::addColumn<QStringList>("layout");
        QTest::newRow("a port per meter, SQLite") << QStringList{};
        QTest::newRow("one gateway for all, SQLite") << QStringList{"--gateway"};
        QTest::newRow("a port per meter, PostgreSQL") << QStringList{};
        QTest::newRow("an RTU bus, SQLite") << QStringList{"--rtu"};
    }
    void archiveEqualsRings()
    {
        QFETCH(QStringList, layout);
        TPtyPair pty;
        QString device; // the collector's end of the bus
        QStringList transport{"--tcp", "127.0.0.1:0"};
        // An RTU row puts the simulator on one end of a pseudo-terminal pair and the collector on
        // the other. Clearing layout keeps --rtu from reaching the simulator twice.
        if (layout == QStringList{"--rtu"}) {
            QVERIFY2(pty.Start(), "socat pty pair");
            transport = {"--rtu", pty.Paths[0]};
            device = pty.Paths[1];
            layout.clear();
        }
        TSimProcess sim;
        // The second argument to StartMeters is the number of meters, matching --meters 3.
        QVERIFY(sim.StartMeters(QStringList{"--meters", "3"} + transport + layout + kSimArgs, 3));
        const QString list = WriteList(FDir.path(), sim.Meters(), device);
        const QStringList args{"--list", list, "--db", Db(), "--once", "--profiles", "2,3,4"};

        const TRun first = RunCollector(args);
        QVERIFY2(first.ExitCode == 0, qPrintable(first.Err));
        // 150 is the second value of --capacity in kSimArgs. It is the P2 count the first run
        // reports for the third meter.
        QVERIFY2(first.Out.contains(QStringLiteral("%1 P2: 150 records, ").arg(sim.Meters()[2].Serial)),
                 qPrintable(first.Out));
        CompareArchive(sim.Meters(), device);

        // A second pass finds nothing new and stores nothing twice.
        const TRun second = RunCollector(args);
        QVERIFY2(second.ExitCode == 0, qPrintable(second.Err));
        // The second run must report 0 new P2 records and leave the archive unchanged.
        QVERIFY2(second.Out.contains(QStringLiteral("%1 P2: 0 records, ").arg(sim.Meters()[0].Serial)),
                 qPrintable(second.Out));
        CompareArchive(sim.Meters(), device);

        QString error;
        auto archive = TArchive::Open(Db(), &error);
        QVERIFY(archive);
        // Beyond the rings, the archive must know exactly the three meters, hold a live reading
        // with a nonzero meter time for each, and list no gaps.
        const auto meters = archive->Meters();
        QVERIFY(meters);
        QCOMPARE(int(meters->size()), 3);
        for (const auto &m : sim.Meters()) {
            const auto live = archive->LatestLive(m.Serial);
            QVERIFY2(live, qPrintable(m.Serial));
            QVERIFY(live->MeterTime != 0);
        }
        const auto gaps = archive->Gaps();
        QVERIFY(gaps && gaps->empty());
    }

    // Meters on one line that the list gives other line settings: each is
    // read with its own (the port opened anew between them), none with the
    // first entry's.
    void serialLineSettingsPerEntry()
    {
        // All three meters share one pseudo-terminal line, so the only thing that tells the
        // entries apart is the settings the collector opens the port with.
        TPtyPair pty;
        QVERIFY2(pty.Start(), "socat pty pair");
        TSimProcess sim;
        QVERIFY(sim.StartMeters(QStringList{"--meters", "3", "--rtu", pty.Paths[0]} + kSimArgs, 3));
        const QString path = WriteList(FDir.path(), sim.Meters(), pty.Paths[1]);
        TQALList list;
        list.LoadFromFile(path);
        // Only the second entry (index 1) is changed, to 9600 Bd with even parity. A
        // pseudo-terminal passes the bytes whatever the settings, so the archive still matches.
        list.Items(1).COMPortBdr = br9600;
        list.Items(1).COMPortPty = ptEVEN;
        list.SaveToFile(path);

        const TRun r = RunCollector({"--list", path, "--db", Db(), "--once", "--profiles", "2,3,4", "-v"});
        QVERIFY2(r.ExitCode == 0, qPrintable(r.Err.right(2000)));
        CompareArchive(sim.Meters(), pty.Paths[1]);
        // In list order: 115200 8N1, then 9600 8E1, then 115200 8N1 again.
        static const QRegularExpression opened(QStringLiteral("Serial \\S+ (\\d+) Bd, parity (\\d)"));
        QStringList seen;
        for (auto it = opened.globalMatch(r.Err); it.hasNext();) {
            const auto m = it.next();
            seen << m.captured(1) + QLatin1Char('/') + m.captured(2);
        }
        // Three opens are expected, one per entry. A run that kept the first entry's settings
        // would log 115200 three times.
        QCOMPARE(seen, (QStringList{QStringLiteral("115200/%1").arg(int(ptNONE)),
                                    QStringLiteral("9600/%1").arg(int(ptEVEN)),
                                    QStringLiteral("115200/%1").arg(int(ptNONE))}));
    }

    // The meter was away for a day and its P2 ring (10 records) wrapped.
    void wrappedRingLeavesGap()
    {
        // --capacity 50,10,10,4 gives P2 a ring of 10 records.
        const QStringList ring{"--seed", "5", "--history-days", "1", "--capacity", "50,10,10,4", "--tcp",
                               "127.0.0.1:0"};
        uint32_t newestBefore = 0;
        {
            TSimProcess sim;
            QVERIFY(sim.StartMeters(ring + QStringList{"--start", "2024-05-10 12:02:00"}, 1));
            const QString list = WriteList(FDir.path(), sim.Meters());
            const TRun r = RunCollector({"--list", list, "--db", Db(), "--once", "--profiles", "2"});
            QVERIFY2(r.ExitCode == 0, qPrintable(r.Err));
            QString error;
            auto archive = TArchive::Open(Db(), &error);
            newestBefore = archive->NewestRecord(sim.Meters()[0].Serial, 2).value_or(0);
            // The newest P2 record that the first run stored, taken as the start of the gap.
            QCOMPARE(newestBefore, PackDateTimeParts(2024, 5, 10, 11, 45, 0));
        }
        TSimProcess sim;
        QVERIFY(sim.StartMeters(ring + QStringList{"--start", "2024-05-11 12:02:00"}, 1));
        TRings rings;
        QVERIFY(ReadRings(sim.Meters()[0], rings));
        // front() is the oldest record, because ReadRings reads oldest first.
        const uint32_t oldestOnMeter = rings.Agg[2].front().header.datetime;
        const QString list = WriteList(FDir.path(), sim.Meters());
        const TRun r = RunCollector({"--list", list, "--db", Db(), "--once", "--profiles", "2"});
        QVERIFY2(r.ExitCode == 0, qPrintable(r.Err));

        QString error;
        auto archive = TArchive::Open(Db(), &error);
        const auto gaps = archive->Gaps(sim.Meters()[0].Serial);
        QVERIFY(gaps);
        // Exactly one gap, in P2, from the newest record archived before to the oldest record the
        // meter still holds.
        QCOMPARE(int(gaps->size()), 1);
        QCOMPARE(gaps->front().Fid, uint16_t(2));
        QCOMPARE(gaps->front().From, newestBefore);
        QCOMPARE(gaps->front().To, oldestOnMeter);
        const auto stored = archive->LoadAggregated(sim.Meters()[0].Serial, 2, 0, 0xFFFFFFFFu);
        // 10 + 10: the second run adds the whole new ring and loses nothing of the first.
        QCOMPARE(int(stored->size()), 10 + 10); // both rings, nothing lost of either
    }

    // The meter comes back with its clock set back by two days: its records
    // are all older than the newest one kept, and are kept as well.
    void meterClockSetBack()
    {
        const QStringList ring{"--seed", "5", "--history-days", "1", "--capacity", "50,10,10,4", "--tcp",
                               "127.0.0.1:0"};
        // -1 when the archive cannot be opened or the load fails, so such a failure never looks
        // like 0 records.
        auto stored = [&](const QString &ASerial) {
            QString error;
            auto archive = TArchive::Open(Db(), &error);
            const auto records = archive ? archive->LoadAggregated(ASerial, 2, 0, 0xFFFFFFFFu) : std::nullopt;
            return records ? int(records->size()) : -1;
        };
        QString serial;
        {
            TSimProcess sim;
            QVERIFY(sim.StartMeters(ring + QStringList{"--start", "2024-05-11 12:02:00"}, 1));
            serial = sim.Meters()[0].Serial;
            const TRun r = RunCollector({"--list", WriteList(FDir.path(), sim.Meters()), "--db", Db(), "--once",
                                         "--profiles", "2"});
            QVERIFY2(r.ExitCode == 0, qPrintable(r.Err));
            QCOMPARE(stored(serial), 10);
        }
        TSimProcess sim;
        // Two days earlier than the first start, so every record the meter now holds is older than
        // the archive's newest.
        QVERIFY(sim.StartMeters(ring + QStringList{"--start", "2024-05-09 12:02:00"}, 1));
        const QStringList args{"--list", WriteList(FDir.path(), sim.Meters()), "--db", Db(), "--once",
                               "--profiles", "2"};
        const TRun r = RunCollector(args);
        QVERIFY2(r.ExitCode == 0, qPrintable(r.Err));
        // The collector warns about the older records on stderr and stores them anyway, 10 + 10 in
        // all.
        QVERIFY2(r.Err.contains(QLatin1String("older than the archive's")), qPrintable(r.Err));
        QCOMPARE(stored(serial), 20);
        QVERIFY2(r.Out.contains(QStringLiteral("%1 P2: 10 records, ").arg(serial)), qPrintable(r.Out));
        // A repeat run must not store the older records a second time.
        const TRun again = RunCollector(args);
        QCOMPARE(again.ExitCode, 0);
        QCOMPARE(stored(serial), 20);
        QString error;
        auto archive = TArchive::Open(Db(), &error);
        const auto gaps = archive->Gaps(serial);
        QVERIFY(gaps && gaps->empty()); // a clock set back is no hole in the history
    }

    // Meters that drop the connection now and then: every run keeps what
    // it stored, the next one continues from there.
    void metersDroppingMidDownload()
    {
        // The --faults plan makes the meters drop the connection now and then during the download.
        TSimProcess sim;
        QVERIFY(sim.StartMeters(QStringList{"--meters", "2", "--tcp", "127.0.0.1:0", "--faults", "drop:p=0.03:fc=20"}
                              + kSimArgs,
                          2));
        const QString list = WriteList(FDir.path(), sim.Meters());
        const QStringList args{"--list", list, "--db", Db(), "--once", "--profiles", "2,3,4", "--live-interval", "0"};
        TRun r;
        bool sawFailure = false;
        // r starts at -1, so the loop runs at least once. It stops at the first clean exit or
        // after 12 runs, and each run may only exit with 0 or 3.
        for (int run = 0; run < 12 && r.ExitCode != 0; ++run) {
            r = RunCollector(args);
            QVERIFY2(r.ExitCode == 0 || r.ExitCode == 3, qPrintable(r.Err));
            // Any output on stderr counts as the fault plan having hit at least once.
            sawFailure = sawFailure || !r.Err.isEmpty();
        }
        QCOMPARE(r.ExitCode, 0);
        QVERIFY2(sawFailure, "the fault plan should have hit at least once");
        // The comparison depends on a restart with the same seed and start times producing the
        // same rings, now without faults.
        sim.Stop(); // the faults would also hit the direct read
        QVERIFY(sim.StartMeters(QStringList{"--meters", "2", "--tcp", "127.0.0.1:0"} + kSimArgs, 2));
        CompareArchive(sim.Meters());
    }

    // kill -9 at random moments, then a clean run: whole records only, no
    // loss, no duplicate.
    void killedAtRandomMoments_data()
    {
        // The column is unused; the rows exist only for their tags, which pick the engine.
        QTest::addColumn<int>("unused");
        QTest::newRow("SQLite") << 0;
        QTest::newRow("PostgreSQL") << 0;
    }
    void killedAtRandomMoments()
    {
        TSimProcess sim;
        QVERIFY(sim.StartMeters(QStringList{"--meters", "3", "--gateway", "--tcp", "127.0.0.1:0"} + kSimArgs, 3));
        const QString list = WriteList(FDir.path(), sim.Meters());
        // A fixed seed gives the same kill delays on every run.
        QRandomGenerator random(20240510);
        for (int run = 0; run < 5; ++run) {
            QProcess p;
            p.start(kCollector, {"--list", list, "--db", Db(), "--profiles", "2,3,4", "--live-interval", "1"});
            QVERIFY(p.waitForStarted());
            // Without --once the collector keeps running, so this normally waits the full 150 to
            // 1499 ms before the SIGKILL.
            p.waitForFinished(int(random.bounded(150, 1500)));
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            p.waitForFinished(5000);
        }
        // A clean --once run must leave the archive equal to the rings, whatever the kills
        // interrupted.
        const TRun r = RunCollector({"--list", list, "--db", Db(), "--once", "--profiles", "2,3,4"});
        QVERIFY2(r.ExitCode == 0, qPrintable(r.Err));
        CompareArchive(sim.Meters());
    }

    // The server goes away while the collector runs and P1 keeps growing on
    // the meters: the collector reports, waits, and once the server is back
    // catches up from the rings; nothing lost, nothing stored twice.
    void databaseOutage_data()
    {
        QTest::addColumn<int>("unused");
        QTest::newRow("PostgreSQL") << 0;
    }
    void databaseOutage()
    {
        TSimProcess sim;
        QVERIFY(sim.StartMeters(QStringList{"--meters", "2", "--gateway", "--tcp", "127.0.0.1:0"} + kSimArgs, 2));
        const QString list = WriteList(FDir.path(), sim.Meters());
        QProcess p;
        // Only P1 is collected. It closes a record every few seconds, so new records keep arriving
        // during the outage.
        p.start(kCollector, {"--list", list, "--db", Db(), "--profiles", "1", "--live-interval", "1"});
        QVERIFY(p.waitForStarted());
        // Returns 0 while the archive cannot be opened, as during the outage, so the waits below
        // simply go on.
        auto newest = [&](const QString &ASerial) -> uint32_t {
            QString error;
            auto archive = TArchive::Open(Db(), &error);
            return archive ? archive->NewestRecord(ASerial, 1).value_or(0) : 0;
        };
        // Waits for the second meter's first P1 record, so the outage begins while the collector
        // is already storing.
        QTRY_VERIFY_WITH_TIMEOUT(newest(sim.Meters()[1].Serial) != 0, 20000);
        const uint32_t before = newest(sim.Meters()[1].Serial);

        FPg->Stop();
        // P1 closes a record every few seconds: let some pile up on the meters.
        uint32_t onMeter = 0;
        // Two rounds of 2.5 s. onMeter ends as the newest P1 record on the meter after the second
        // round.
        for (int i = 0; i < 2; ++i) {
            QTest::qWait(2500); // the outage itself: nothing to wait for but time
            TRings rings;
            QVERIFY(ReadRings(sim.Meters()[1], rings, true));
            onMeter = rings.Stream.back().header.datetime;
        }
        QVERIFY(onMeter > before); // records the archive could not take while it was down
        const QString error = FPg->Restart();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The collector must catch up at least to the meter's newest record from the outage,
        // within 90 s.
        QTRY_VERIFY_WITH_TIMEOUT(newest(sim.Meters()[1].Serial) >= onMeter, 90000);
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        // SIGTERM must end the collector normally, with exit code 0.
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        const QString log = QString::fromLocal8Bit(p.readAllStandardError());
        // The collector must have reported the outage on stderr with an "archive: " line.
        QVERIFY(log.contains(QLatin1String("archive: ")));

        // The archive's P1 equals the ring wherever both reach.
        QString openError;
        auto archive = TArchive::Open(Db(), &openError);
        QVERIFY2(archive, qPrintable(openError));
        for (const auto &m : sim.Meters()) {
            TRings rings;
            QVERIFY(ReadRings(m, rings, true));
            // Loads from the oldest P1 record still on the meter. The archive may end earlier than
            // the ring, which kept growing, but must match it index by index as far as it reaches.
            const auto stored = archive->LoadStream(m.Serial, rings.Stream.front().header.datetime, 0xFFFFFFFFu);
            QVERIFY2(stored && !stored->empty(), qPrintable(m.Serial + QLatin1Char('\n') + log.right(3000)));
            QVERIFY(stored->size() <= rings.Stream.size());
            for (size_t i = 0; i < stored->size(); ++i)
                QVERIFY2(SameRecord((*stored)[i], rings.Stream[i]), qPrintable(QStringLiteral("%1 P1 record %2")
                                                                                  .arg(m.Serial)
                                                                                  .arg(i)));
        }
    }

    // SIGTERM ends a running collector cleanly; entries added to the list
    // are read without a restart.
    void listChangesAndSigterm()
    {
        TSimProcess sim;
        QVERIFY(sim.StartMeters(QStringList{"--meters", "2", "--tcp", "127.0.0.1:0"} + kSimArgs, 2));
        // The collector starts with a list holding only the first meter.
        const QString list = WriteList(FDir.path(), {sim.Meters()[0]});
        QProcess p;
        // The collector's stderr goes straight to the test's own, so its log shows up in the test
        // output.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(kCollector, {"--list", list, "--db", Db(), "--profiles", "3", "--live-interval", "1"});
        QVERIFY(p.waitForStarted());
        // Counts the meters the archive knows; 0 when it cannot be opened.
        auto known = [&] {
            QString error;
            auto archive = TArchive::Open(Db(), &error);
            const auto meters = archive ? archive->Meters() : std::nullopt;
            return meters ? int(meters->size()) : 0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(known(), 1, 15000);
        // Rewrites the list with both meters while the collector runs; the second meter must show
        // up in the archive without a restart.
        WriteList(FDir.path(), sim.Meters());
        QTRY_COMPARE_WITH_TIMEOUT(known(), 2, 15000);
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(10000));
        // A normal exit with code 0, not a crash, is what shows that SIGTERM ended the collector
        // cleanly.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

// Runs the test class with a QCoreApplication, so there is an event loop for the client's
// callbacks and no GUI.
QTEST_GUILESS_MAIN(TstCollector)
#include "tst_collector.moc"
