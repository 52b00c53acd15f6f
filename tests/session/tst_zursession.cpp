// The meter session without a window, against the simulator embedded in the
// test: connect and the connect timeout, the refresh set the sinks ask for,
// the fan-out to sinks, the offline feed from a card copy, the PIN exchange,
// and teardown in every order.

#include "DUR207Simulator.h"
#include "SimCard.h"
#include "devices/ZurList.h"
#include "session/ZurSession.h"
#include "storage/DUR207Storage.h"
#include "storage/PSLoadData.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A sink that notes what it was told, as "name:unit" per answer.
class TLogSink : public TZurSessionSink
{
public:
    // AWanted is the set of records this sink asks for on each pass; the default empty set asks
    // for nothing of its own.
    explicit TLogSink(TPageZurRefreshDataSet AWanted = {}) : Wanted(AWanted) {}

    // RefreshValues reads Wanted on every call, so a test can hold the sink still while connecting
    // and then change what it asks for before the next pass.
    TPageZurRefreshDataSet Wanted;
    // Each entry is "name:unit", e.g. "energy:1" for an energy answer from unit 1; tests compare
    // whole lists, so the order of entries counts.
    QStringList Log;
    // Counts ClearValues calls; the timeout test compares it before and after to prove exactly one
    // clear happened.
    int Cleared = 0;

    // Adds to the set it is handed instead of replacing it, so with several sinks the pass covers
    // the union of their wishes; every index below kPageZurRefreshDataCount is checked, so
    // refresh_disable is passed on like any other value.
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override
    {
        for (int i = 0; i < kPageZurRefreshDataCount; ++i)
            if (Wanted.Contains(TPageZurRefreshData(i)))
                ARefreshData.Include(TPageZurRefreshData(i));
    }
    void ClearValues() override { ++Cleared; }
    void on_zur_read_config_factory(uint8_t AID, TMBCBError, const QString &, const TDUR207_config_factory &,
                                    bool) override
    {
        Note("config_factory", AID);
    }
    void on_zur_read_config_user(uint8_t AID, TMBCBError, const QString &, const TDUR207_config_user &) override
    {
        Note("config_user", AID);
    }
    void on_zur_read_rtc(uint8_t AID, TMBCBError, const QString &, const TDUR207_RTC &) override { Note("rtc", AID); }
    void on_zur_read_status(uint8_t AID, TMBCBError, const QString &, const TDUR207_status &) override
    {
        Note("status", AID);
    }
    void on_zur_read_energy(uint8_t AID, TMBCBError, const QString &, const TDUR207_energy &) override
    {
        Note("energy", AID);
    }
    void on_zur_read_statistics(uint8_t AID, TMBCBError, const QString &, const TDUR207_statistics &) override
    {
        Note("statistics", AID);
    }
    void on_zur_read_statistics_dt(uint8_t AID, TMBCBError, const QString &, const TDUR207_statistics_dt &) override
    {
        Note("statistics_dt", AID);
    }
    void on_zur_read_storage_info(uint8_t AID, TMBCBError, const QString &, const TDUR207_storage_info &) override
    {
        Note("storage_info", AID);
    }
    void on_zur_read_dft_hr_u(uint8_t AID, TMBCBError, const QString &, const TDUR207_DFT_HR_U &) override
    {
        Note("dft_hr_u", AID);
    }

private:
    // AID is formatted as a number by arg(), so unit 1 gives "rtc:1", not a control character.
    void Note(const char *AName, uint8_t AID) { Log << QStringLiteral("%1:%2").arg(QLatin1String(AName)).arg(AID); }
};

// The tests read the listening port back through TcpPort(), so port 0 fixes no port here; the
// fixed seed keeps the meter's values the same on every run, and APin 0 is the default that only
// pinExchange overrides with 1234.
std::unique_ptr<TDUR207Simulator> StartSim(uint32_t APin = 0)
{
    TSimOptions options;
    options.TcpPort = 0;
    options.Meter.Seed = 7;
    options.Meter.Pin = APin;
    options.Meter.HistoryDays = 1; // the session needs no long history; starts fast
    auto sim = std::make_unique<TDUR207Simulator>(options);
    sim->Start();
    return sim;
}

// UnitID 1 is the unit the expected logs carry ("…:1") and the unit fanOutOrderAndRelease treats
// as the active one.
TQALObj Entry(uint16_t APort)
{
    TQALObj e;
    e.Caption = QStringLiteral("Rozvaděč");
    e.PortType = qptTCP;
    e.Host = QStringLiteral("127.0.0.1");
    e.Port = APort;
    e.UnitID = 1;
    return e;
}

// Connects and waits for the first valid answer (config_factory).
bool ConnectSession(TZurSession &ASession, uint16_t APort)
{
    // qWaitFor keeps the event loop running for up to 5000 ms and returns false if Connected never
    // turns true, so callers wrap the call in QVERIFY.
    ASession.Connect(Entry(APort));
    return QTest::qWaitFor([&] { return ASession.Connected(); }, 5000);
}

} // namespace

class TestZurSession : public QObject
{
    Q_OBJECT

private slots:
    void connectThenTimeoutClearsEverything()
    {
        auto sim = StartSim();
        TZurSession session;
        TLogSink sink;
        // The binding is held for the whole test; fanOutOrderAndRelease shows that a released
        // binding stops delivery to its sink.
        const TBinding bound = session.AddSink(sink);
        QSignalSpy states(&session, &TZurSession::StateChanged);
        QVERIFY(ConnectSession(session, sim->TcpPort()));
        QVERIFY(!states.isEmpty());
        // Once connected, the session reports nothing pending.
        QVERIFY(!session.Pending());
        // Connected: a pass ran at once, asking for the configuration too.
        QTRY_VERIFY(sink.Log.contains(QStringLiteral("config_user:1")));
        QCOMPARE(session.Record<TDUR207_config_factory>().serial_number, sim->Meter().ConfigFactory().serial_number);
        QCOMPARE(session.ProductName(), DUR207ProductName(sim->Meter().ConfigFactory()));

        // No valid answer within the timeout: disconnected, records cleared.
        session.SetRefreshDisabled(true);
        // With refresh disabled no further answers arrive, so a connect timeout of 1 is soon
        // exceeded and a timer tick drops the connection.
        session.SetConnectTimeout(1);
        const int cleared = sink.Cleared;
        // The comma expression runs TimerTick on every retry of QTRY_VERIFY before testing
        // Connected, so the test drives the ticks itself instead of relying on a running poll
        // timer.
        QTRY_VERIFY((session.TimerTick(), !session.Connected()));
        // Exactly one ClearValues per sink on the timeout, no more.
        QCOMPARE(sink.Cleared, cleared + 1);
        QCOMPARE(session.Record<TDUR207_config_factory>().serial_number, 0u);
        QVERIFY(session.PortOpened()); // the port stays open; the next answer reconnects

        // Disconnect(true) closes the port as well and resets the active entry to a default-built
        // TQALObj, which the UnitID comparison checks.
        session.Disconnect(true);
        QVERIFY(!session.PortOpened());
        QCOMPARE(session.Active().UnitID, TQALObj().UnitID);
    }

    // The reads of one pass come from all sinks together; every sink sees
    // every answer, in the order of the reads.
    void refreshSetOfTheSinks_data()
    {
        // The columns hold TPageZurRefreshData values as ints; answers is the log every sink is
        // expected to hold after one pass.
        QTest::addColumn<QList<int>>("wantA");
        QTest::addColumn<QList<int>>("wantB");
        QTest::addColumn<QStringList>("answers");
        // When neither sink asks for anything, the pass still reads config_factory and then
        // config_user.
        QTest::newRow("nothing asked: the configuration")
            << QList<int>{} << QList<int>{} << QStringList{"config_factory:1", "config_user:1"};
        // Energy is asked for by both sinks but read once, and rtc comes first whatever order the
        // lists use, because answers follow the read order.
        QTest::newRow("union in read order")
            << QList<int>{refresh_energy} << QList<int>{refresh_rtc, refresh_energy}
            << QStringList{"rtc:1", "energy:1"};
        // A single refresh_disable from one sink suppresses the whole pass, even though the other
        // sink asks for status: no answers and no requests.
        QTest::newRow("one sink disables the pass")
            << QList<int>{refresh_disable} << QList<int>{refresh_status} << QStringList{};
        QTest::newRow("last record of the table")
            << QList<int>{refresh_dft_hr_u} << QList<int>{} << QStringList{"dft_hr_u:1"};
    }
    void refreshSetOfTheSinks()
    {
        QFETCH(QList<int>, wantA);
        QFETCH(QList<int>, wantB);
        QFETCH(QStringList, answers);
        auto sim = StartSim();
        TZurSession session;
        // Held still while connecting, so the pass below is the only one.
        TLogSink a({refresh_disable}), b;
        const TBinding ba = session.AddSink(a);
        const TBinding bb = session.AddSink(b);
        QVERIFY(ConnectSession(session, sim->TcpPort()));
        // Sink a is emptied first so its refresh_disable from the connect phase no longer holds; b
        // starts empty and only gets wantB.
        a.Wanted = {};
        for (int w : wantA)
            a.Wanted.Include(TPageZurRefreshData(w));
        for (int w : wantB)
            b.Wanted.Include(TPageZurRefreshData(w));
        // Logs from the connect phase are dropped so only this pass is compared.
        a.Log.clear();
        b.Log.clear();
        // Request counter before the pass; at the end the difference must equal the number of
        // answers, so each record costs one request and a disabled pass sends none.
        const int before = sim->TotalRequests();
        session.RefreshPass();
        // Sink a was added first and sinks are served in order, so once b's log is complete a's
        // already is, and a plain QCOMPARE suffices for a.
        QTRY_COMPARE(b.Log, answers);
        QCOMPARE(a.Log, answers);
        // Waiting for an empty queue ensures no request still in flight is missed in the count
        // below.
        QTRY_VERIFY(session.Client().RequestQueueIsEmpty());
        QCOMPARE(sim->TotalRequests() - before, int(answers.size()));
    }

    // Sinks are served in the order they were added; a released sink gets
    // nothing more; an answer from another unit reaches the sinks but is
    // neither cached nor counted as connected.
    void fanOutOrderAndRelease()
    {
        auto sim = StartSim();
        TZurSession session;
        QStringList order;
        // Both sinks append to the same list and only handle RTC answers, so the list shows the
        // order in which sinks are served.
        struct TOrderSink : TZurSessionSink
        {
            QStringList *Order;
            QString Name;
            void on_zur_read_rtc(uint8_t, TMBCBError, const QString &, const TDUR207_RTC &) override
            {
                *Order << Name;
            }
        } first, second;
        first.Order = second.Order = &order;
        first.Name = QStringLiteral("first");
        second.Name = QStringLiteral("second");
        TBinding b1 = session.AddSink(first);
        TBinding b2 = session.AddSink(second);
        // Calling the client's handler directly feeds the session a made-up answer without
        // involving the simulator.
        const TDUR207Client &c = session.Client();
        // A valid RTC answer from unit 1 with year 2024; it is both fanned out and cached as the
        // session's RTC record.
        c.on_zur_read_rtc(1, cbeNoError, QString(), TDUR207_RTC{2024, 5, 6, 7, 8, 9});
        QCOMPARE(order, QStringList({"first", "second"}));
        QVERIFY(session.Connected()); // the active entry's unit is 1 by default
        QCOMPARE(session.Record<TDUR207_RTC>().year, uint16_t(2024));

        // After release only second is served; the answer from unit 9 still reaches it, but the
        // cached year stays 2024 because unit 9 is not the active unit.
        b1.Release();
        c.on_zur_read_rtc(9, cbeNoError, QString(), TDUR207_RTC{2030, 1, 1, 0, 0, 0});
        QCOMPARE(order, QStringList({"first", "second", "second"}));
        QCOMPARE(session.Record<TDUR207_RTC>().year, uint16_t(2024));
    }

    void offlineFeedFromCard()
    {
        auto sim = StartSim();
        QTemporaryDir tmp;
        // Writes the meter's card copy into the temporary folder; file2.qld is one of its data
        // files.
        SimWriteCard(sim->Meter(), tmp.path());
        TZurSession session;
        TLogSink sink;
        const TBinding bound = session.AddSink(sink);
        // Offline mode is entered before the card file is opened.
        session.EnterOffline();
        QVERIFY(session.OfflineMode());
        session.OpenCardFile(tmp.filePath(QStringLiteral("file2.qld")));
        // Card records reach the sinks with unit 0, in the order config_factory, config_user,
        // energy, statistics, statistics_dt, storage_info.
        QCOMPARE(sink.Log, QStringList({"config_factory:0", "config_user:0", "energy:0", "statistics:0",
                                        "statistics_dt:0", "storage_info:0"}));
        QCOMPARE(session.Record<TDUR207_config_factory>().serial_number, sim->Meter().ConfigFactory().serial_number);
        QVERIFY(session.ValidResponse(42, cbeNoError, QString())); // anything goes offline
        // Accepting every answer offline still does not count as connected.
        QVERIFY(!session.Connected());

        session.LeaveOffline();
        QVERIFY(!session.OfflineMode());
        // Leaving offline mode clears the records loaded from the card.
        QCOMPARE(session.Record<TDUR207_config_factory>().serial_number, 0u);

        // A file that is no card copy: back online, nothing kept.
        QFile bad(tmp.filePath(QStringLiteral("bad.qld")));
        // An empty file is enough: the test expects a std::exception from OpenCardFile and offline
        // mode to be dropped.
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.close();
        session.EnterOffline();
        QVERIFY_THROWS_EXCEPTION(std::exception, session.OpenCardFile(bad.fileName()));
        QVERIFY(!session.OfflineMode());
    }

    void pinExchange_data()
    {
        // The simulated meter always has PIN 1234; stored is the PIN set on the session before
        // CheckPIN.
        QTest::addColumn<uint32_t>("stored");
        QTest::addColumn<int>("asked"); // -1: the question is cancelled
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("questionShown");
        QTest::addColumn<uint32_t>("storedAfter");
        // A correct stored PIN is accepted without asking; with stored 0 the question is shown, a
        // wrong answer is refused but still kept as the stored PIN, and a cancelled question
        // leaves 0.
        QTest::newRow("stored PIN right") << 1234u << -1 << true << false << 1234u;
        QTest::newRow("asked PIN right") << 0u << 1234 << true << true << 1234u;
        QTest::newRow("asked PIN wrong") << 0u << 99 << false << true << 99u;
        QTest::newRow("question cancelled") << 0u << -1 << false << true << 0u;
    }
    void pinExchange()
    {
        QFETCH(uint32_t, stored);
        QFETCH(int, asked);
        QFETCH(bool, accepted);
        QFETCH(bool, questionShown);
        QFETCH(uint32_t, storedAfter);
        auto sim = StartSim(1234);
        TZurSession session;
        QVERIFY(ConnectSession(session, sim->TcpPort()));
        session.SetPin(stored);
        bool shown = false;
        // The callback marks that it was shown, returns false to cancel when asked is -1, and
        // otherwise writes the PIN through the reference and returns true.
        const bool ok = session.CheckPIN([&](uint32_t &APin) {
            shown = true;
            if (asked < 0)
                return false;
            APin = uint32_t(asked);
            return true;
        });
        QCOMPARE(ok, accepted);
        QCOMPARE(shown, questionShown);
        QCOMPARE(session.Pin(), storedAfter);
        // PinRefused is the opposite of whether the PIN was accepted, in all four rows.
        QCOMPARE(session.PinRefused(), !accepted);
    }

    // Headless: the answers reach the sinks on the client's worker, with the
    // owner's waits still working; the session goes while connected.
    void answersOnTheWorker()
    {
        auto sim = StartSim();
        struct TThreadSink : TZurSessionSink
        {
            std::atomic<bool> Got{false};
            std::thread::id Thread;
            void on_zur_read_config_factory(uint8_t AID, TMBCBError AErr, const QString &,
                                            const TDUR207_config_factory &, bool) override
            {
                // Only the first valid config_factory from unit 1 is noted; Got is atomic because
                // the worker writes it while the test thread polls it.
                if (AErr != cbeNoError || AID != 1 || Got)
                    return;
                Thread = std::this_thread::get_id();
                Got = true;
            }
        } sink;
        // With mbcWorkerThread the client answers on its own worker thread, which is checked below
        // against the test thread's id.
        auto session = std::make_unique<TZurSession>(mbcWorkerThread);
        const TBinding bound = session->AddSink(sink);
        session->StartPolling();
        // In worker mode StartPolling does not start the session's poll timer.
        QVERIFY(!session->PollTimer().isActive());
        session->Connect(Entry(sim->TcpPort()));
        // QTRY_VERIFY keeps the owner's event loop running while the answer arrives on the worker.
        QTRY_VERIFY(sink.Got.load());
        QVERIFY(sink.Thread != std::this_thread::get_id());
        // The session is destroyed while still connected, with the sink bound.
        session.reset();
    }

    // The session, a sink, a loader bound to the session's client and a
    // request in flight, torn down in every order (ASan checks the rest).
    void teardownInEveryOrder_data()
    {
        QTest::addColumn<QList<int>>("order");
        // Starting sorted, next_permutation runs through all six orders of the three objects, and
        // each row is named after its order, e.g. "session, sink, loader".
        QList<int> order{0, 1, 2};
        const char *names[] = {"session", "sink", "loader"};
        do {
            QStringList parts;
            for (int i : order)
                parts << QLatin1String(names[i]);
            QTest::newRow(qPrintable(parts.join(QStringLiteral(", ")))) << order;
        } while (std::next_permutation(order.begin(), order.end()));
    }
    void teardownInEveryOrder()
    {
        QFETCH(QList<int>, order);
        auto sim = StartSim();
        auto session = std::make_unique<TZurSession>();
        auto sink = std::make_unique<TLogSink>(TPageZurRefreshDataSet{refresh_status});
        auto sinkBinding = std::make_unique<TBinding>(session->AddSink(*sink));
        auto loader = std::make_unique<TPSLoadData>();
        // The loader uses the session's client with a callback that always names unit 1, so
        // destroying either affects the other.
        loader->AttachClient(session->Client(), [] { return uint8_t(1); });
        QVERIFY(ConnectSession(*session, sim->TcpPort()));
        session->SendRead(refresh_status); // in flight while things go
        for (int i : order) {
            if (i == 0) {
                // Index 0 is the session, 1 the sink, anything else the loader.
                session.reset();
            } else if (i == 1) {
                // The binding is dropped before the sink it refers to.
                sinkBinding.reset();
                sink.reset();
            } else {
                loader.reset();
            }
            // qWait(0) processes pending events after each step, so queued deliveries run against
            // the objects that are left.
            QTest::qWait(0);
        }
    }
};

QTEST_GUILESS_MAIN(TestZurSession)
#include "tst_zursession.moc"
