// The fleet overview's data: what the archive hands over per meter (on
// SQLite and PostgreSQL), how a meter's state follows the collector's read
// attempts, and the table model's sorting and filtering. No window.

#include "ArchiveTestDb.h"

#include "archive/Archive.h"
#include "archive/FleetOverview.h"
#include "meter/DUR207DateTime.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// Tests the fleet overview from archive to table model. Helpers build packed meter times,
// quarter-hour P2 records, live snapshots and overview rows against one fixed clock, kNow, so read
// ages come out exact. archiveRows fills a fresh SQLite or PostgreSQL database and checks what
// Overview returns per meter, and readAttempts checks how ReadState follows success and failure.
// The model tests hand rows straight to TFleetOverviewModel::SetRows and read them back through
// TFleetOverviewFilter, which sorts and filters. The last test runs TFleetOverviewRefresher
// against a real database and against a junk file.
uint32_t Packed(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return PackDateTimeParts(AYear, AMonth, ADay, AHour, AMinute, 0);
}

TDUR207_filerec_aggregated P2(uint32_t ATime, float AMeanKw)
{
    // Zero-initialised, so every field not set here reads as zero in the stored record.
    TDUR207_filerec_aggregated r{};
    r.header.datetime = ATime;
    r.avg.PmeanT = AMeanKw;
    // Each record covers 900 s, matching the quarter-hour spacing archiveRows lays the records out
    // with.
    r.cnt.seconds = 900;
    return r;
}

TArchiveLive Live(float AU1, float AP, uint32_t AKwh, uint16_t AWh)
{
    TArchiveLive l;
    // TakenUtc decides which snapshot is newest; archiveRows moves one copy 60 s back to make it
    // the older one.
    l.TakenUtc = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    l.MeterTime = Packed(2026, 3, 1, 13);
    l.Values.UrmsA = AU1;
    l.Values.UrmsB = 231.0f;
    l.Values.UrmsC = 232.0f;
    l.Values.IrmsA = 1.5f;
    l.Values.IrmsB = 2.5f;
    l.Values.IrmsC = 3.5f;
    l.Values.PmeanT = AP;
    l.Values.PFmeanT = 0.95f;
    l.Values.Freq = 50.01f;
    // Energy is split into whole kWh and Wh; archiveRows expects 1234 kWh and 567 Wh to come back
    // as 1234.567.
    l.Energy.AP_energy_kWh = AKwh;
    l.Energy.AP_energy_Wh = AWh;
    return l;
}

TArchiveOverviewRow Row(const QString &ASerial, const QString &ACaption, double AP, TArchiveReadState ARead,
                        bool AHaveRead = true)
{
    TArchiveOverviewRow r;
    r.Meter.Serial = ASerial;
    r.Meter.Caption = ACaption;
    r.Meter.Link = QStringLiteral("TCP 127.0.0.1:%1").arg(ASerial.right(2));
    r.P = AP;
    // AHaveRead false marks a meter the collector never tried, which the model shows as unknown
    // whatever Read holds.
    r.HaveRead = AHaveRead;
    r.Read = ARead;
    return r;
}

// Fixed "now" in ms since the epoch that read ages are measured from and that SetRows is given, so
// no test depends on the real clock.
constexpr qint64 kNow = 1'800'000'000'000;

TArchiveReadState ReadOk(qint64 AAgeMs, int AInterval = 60)
{
    // Both the last good and the last tried time are kNow minus the age and the error is empty, so
    // the row reads as a success AAgeMs ago; callers set LastError to turn it into a failed
    // attempt.
    return {AInterval, kNow - AAgeMs, kNow - AAgeMs, {}};
}

// Column AColumn of the proxy, top to bottom.
QStringList ColumnTexts(const QAbstractItemModel &AModel, int AColumn)
{
    QStringList out;
    for (int r = 0; r < AModel.rowCount(); ++r)
        out << AModel.index(r, AColumn).data().toString();
    return out;
}

} // namespace

class TestFleetOverview : public QObject
{
    Q_OBJECT

    TTestDbFactory FDbs;

private slots:
    void initTestCase()
    {
        // An empty string means the server is up; anything else is the reason and fails the whole
        // test case.
        const QString error = FDbs.StartServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void archiveRows_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgresql") << true;
    }
    // One row per meter: the newest snapshot (not an older one), the newest
    // P2 time, open gaps, the P2 power of the last 24 h before the newest
    // record only, the read state; a meter without snapshot has no values.
    void archiveRows()
    {
        QFETCH(bool, postgres);
        // Each data row gets a new empty database, so nothing stored for one backend leaks into
        // the other.
        const TTestDb db = FDbs.Fresh(postgres);
        QString error;
        auto a = TArchive::Open(db.Url, &error);
        QVERIFY2(a, qPrintable(error));
        // Meters are stored in reverse serial order while the checks below expect 2070001 first,
        // so the result order does not follow insertion order.
        QVERIFY(a->StoreMeter({"2070002", "DUR207", "105", "Rozvaděč B", "TCP 127.0.0.1:5021"}));
        QVERIFY(a->StoreMeter({"2070001", "DUR207", "105", "Rozvaděč A", "TCP 127.0.0.1:5020"}));
        // The older snapshot is taken 60 s before the second and carries U1 = 200 V; reading 230.5
        // below proves the newer one is picked.
        TArchiveLive older = Live(200.0f, 1.0f, 10, 0);
        older.TakenUtc = older.TakenUtc.addSecs(-60);
        QVERIFY(a->StoreLive("2070001", older));
        QVERIFY(a->StoreLive("2070001", Live(230.5f, 12.25f, 1234, 567)));
        std::vector<TDUR207_filerec_aggregated> p2;
        p2.push_back(P2(Packed(2026, 2, 27, 23, 45), 99.0f)); // more than a day before the newest
        // q runs 0 to 7 into 10:00, 10:15 … 11:45 (hour 10 + q/4, minute (q%4)*15) with power 2 to
        // 9 kW, so the newest P2 is 11:45 at 9 kW and all eight lie within 24 h of it while the 27
        // Feb record does not.
        for (int q = 0; q < 8; ++q)
            p2.push_back(P2(Packed(2026, 3, 1, 10 + q / 4, (q % 4) * 15), 2.0f + float(q)));
        QVERIFY2(a->StoreAggregated("2070001", 2, p2), qPrintable(a->LastError()));
        QVERIFY(a->StoreAggregated("2070001", 3, {P2(Packed(2026, 3, 2), 5.0f)})); // P3 is not P2
        // One gap for kind 2 and one for kind 4; OpenGaps expects 2, so both kinds count.
        QVERIFY(a->StoreGap({"2070001", 2, Packed(2026, 1, 1), Packed(2026, 1, 5)}));
        QVERIFY(a->StoreGap({"2070001", 4, Packed(2025, 1, 1), Packed(2025, 6, 1)}));
        // The only read attempt is a failure for 2070002; 2070001 gets none, which is why
        // m1.HaveRead is false below.
        QVERIFY(a->StoreReadAttempt("2070002", 30, QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC),
                                    QStringLiteral("Timeout")));

        const auto rows = a->Overview();
        QVERIFY2(rows, qPrintable(a->LastError()));
        QCOMPARE(rows->size(), std::size_t(2));
        const TArchiveOverviewRow &m1 = rows->at(0), &m2 = rows->at(1);
        QCOMPARE(m1.Meter.Serial, QStringLiteral("2070001"));
        QCOMPARE(m1.Meter.Caption, QStringLiteral("Rozvaděč A"));
        QCOMPARE(m1.Meter.Link, QStringLiteral("TCP 127.0.0.1:5020"));
        QCOMPARE(m1.U[0], 230.5);
        QCOMPARE(m1.I[2], 3.5);
        QCOMPARE(m1.P, 12.25);
        // Freq is compared as float because 50.01f widened to double is not equal to the literal
        // 50.01.
        QCOMPARE(float(m1.Freq), 50.01f);
        QCOMPARE(m1.EnergyImport, 1234.567);
        // NewestP2 ignores the later P3 record of 2 March.
        QCOMPARE(m1.NewestP2, Packed(2026, 3, 1, 11, 45));
        QCOMPARE(m1.OpenGaps, 2);
        // Eight, not nine: the 99 kW record lies more than a day before 11:45 and is left out.
        QCOMPARE(m1.P2Power.size(), std::size_t(8));
        QCOMPARE(m1.P2Power.front().first, Packed(2026, 3, 1, 10, 0));
        QCOMPARE(m1.P2Power.back().second, 9.0f);
        QVERIFY(!m1.HaveRead);

        QCOMPARE(m2.Meter.Serial, QStringLiteral("2070002"));
        // With no snapshot, LiveUtcMs is 0 and the measured values are NaN rather than 0.
        QCOMPARE(m2.LiveUtcMs, qint64(0));
        QVERIFY(std::isnan(m2.U[0]) && std::isnan(m2.P) && std::isnan(m2.EnergyImport));
        QCOMPARE(m2.NewestP2, 0u);
        QVERIFY(m2.P2Power.empty());
        QVERIFY(m2.HaveRead);
        QCOMPARE(m2.Read.IntervalSeconds, 30);
        // No successful attempt yet, so LastOkUtcMs stays 0 while the error is kept.
        QCOMPARE(m2.Read.LastOkUtcMs, qint64(0));
        QCOMPARE(m2.Read.LastError, QStringLiteral("Timeout"));
    }

    // A failed attempt keeps the last good read; a good one clears the error.
    void readAttempts()
    {
        const TTestDb db = FDbs.Fresh(false);
        QString error;
        auto a = TArchive::Open(db.Url, &error);
        QVERIFY2(a, qPrintable(error));
        const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC);
        // Sequence: success at t0, failure 60 s later, then success at t0 + 120 s.
        QVERIFY(a->StoreReadAttempt("2070001", 60, t0, {}));
        QVERIFY(a->StoreReadAttempt("2070001", 60, t0.addSecs(60), QStringLiteral("Connection refused")));
        auto s = a->ReadState("2070001");
        QVERIFY(s);
        // The failure moved LastTryUtcMs to kNow + 60000 but left LastOkUtcMs at kNow.
        QCOMPARE(s->LastOkUtcMs, kNow);
        QCOMPARE(s->LastTryUtcMs, kNow + 60000);
        QCOMPARE(s->LastError, QStringLiteral("Connection refused"));
        QVERIFY(a->StoreReadAttempt("2070001", 60, t0.addSecs(120), {}));
        s = a->ReadState("2070001");
        QVERIFY(s);
        QCOMPARE(s->LastOkUtcMs, kNow + 120000);
        QVERIFY(s->LastError.isEmpty());
        // A serial with no attempts gives an empty result, not a default state.
        QVERIFY(!a->ReadState("2070009"));
    }

    void states_data()
    {
        QTest::addColumn<bool>("haveRead");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("never read by the collector") << false << qint64(0) << QString() << int(ovsUnknown) << "";
        QTest::newRow("read just now") << true << qint64(1000) << QString() << int(ovsOk) << "v pořádku";
        // With the 60 s interval from ReadOk, 119 s old still counts as on time and 121 s old as
        // late, so the limit lies between them, at two intervals.
        QTest::newRow("one pass missed is still on time") << true << qint64(119000) << QString() << int(ovsOk)
                                                          << "v pořádku";
        QTest::newRow("two intervals without a read") << true << qint64(121000) << QString() << int(ovsLate)
                                                      << "opožděno";
        // An error outranks a fresh read: 1 s old but failed shows as not answering, with the
        // error text appended to the state text.
        QTest::newRow("last attempt failed") << true << qint64(1000) << QStringLiteral("Timeout")
                                             << int(ovsNotAnswering) << "neodpovídá: Timeout";
    }
    void states()
    {
        QFETCH(bool, haveRead);
        QFETCH(qint64, ageMs);
        QFETCH(QString, error);
        QFETCH(int, state);
        QFETCH(QString, text);
        TArchiveReadState read = ReadOk(ageMs);
        read.LastError = error;
        TFleetOverviewModel model;
        model.SetRows({Row("2070001", "A", 1, read, haveRead)}, kNow);
        // The state is checked three ways: the State accessor, the text in the state column and
        // StateRole on column 0.
        QCOMPARE(int(model.State(0)), state);
        QCOMPARE(model.index(0, TFleetOverviewModel::ocState).data().toString(), text);
        QCOMPARE(model.index(0, 0).data(TFleetOverviewModel::StateRole).toInt(), state);
    }

    void sorting_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("serials");
        // 999 comes first and 10000000 last; as text, "10000000" would sort before "2070001".
        QTest::newRow("serial as a number, not as text")
            << int(TFleetOverviewModel::ocSerial) << int(Qt::AscendingOrder)
            << QStringList{"999", "2070001", "2070002", "10000000"};
        QTest::newRow("power as a number, meter without snapshot last")
            << int(TFleetOverviewModel::ocP) << int(Qt::AscendingOrder)
            << QStringList{"2070002", "10000000", "2070001", "999"};
        // NaN stays at the bottom in both directions: -3, 20, 100.5 ascending and 100.5, 20, -3
        // descending, each followed by 999.
        QTest::newRow("power descending, meter without snapshot still last")
            << int(TFleetOverviewModel::ocP) << int(Qt::DescendingOrder)
            << QStringList{"2070001", "10000000", "2070002", "999"};
        // Both ok rows come first, 2070001 before 10000000 as they were given, then the late 999,
        // then the failed 2070002.
        QTest::newRow("state: not answering after late after ok")
            << int(TFleetOverviewModel::ocState) << int(Qt::AscendingOrder)
            << QStringList{"2070001", "10000000", "999", "2070002"};
        // alpha, Bravo, delta, echo; a case-sensitive sort would put Bravo first.
        QTest::newRow("caption ignoring case") << int(TFleetOverviewModel::ocCaption) << int(Qt::AscendingOrder)
                                               << QStringList{"10000000", "2070002", "2070001", "999"};
    }
    void sorting()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, serials);
        // The four rows cover each sort case: 2070001 "delta" 100.5 kW ok, 2070002 "Bravo" -3 kW
        // failed, 999 "echo" with NaN power and 10 min old so late, 10000000 "alpha" 20 kW ok.
        TArchiveReadState failed = ReadOk(1000);
        failed.LastError = QStringLiteral("Timeout");
        TFleetOverviewModel model;
        model.SetRows({Row("2070001", "delta", 100.5, ReadOk(1000)), Row("2070002", "Bravo", -3, failed),
                       Row("999", "echo", std::nan(""), ReadOk(10 * 60000)),
                       Row("10000000", "alpha", 20, ReadOk(2000))},
                      kNow);
        TFleetOverviewFilter proxy;
        proxy.setSourceModel(&model);
        proxy.sort(column, Qt::SortOrder(order));
        QCOMPARE(ColumnTexts(proxy, TFleetOverviewModel::ocSerial), serials);
    }

    void filtering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("serials");
        // The upper-case filter matches both captions, including their accented letters.
        QTest::newRow("caption, any case") << "ROZVADĚČ" << QStringList{"2070001", "2070002"};
        QTest::newRow("part of a serial") << "0002" << QStringList{"2070002"};
        // Row builds the link from the last two serial characters, so only 2070001 has ":01".
        QTest::newRow("link") << ":01" << QStringList{"2070001"};
        // The filter also looks at the state text, where the failed row's error "Timeout" appears.
        QTest::newRow("state and error text") << "timeout" << QStringList{"2070002"};
        QTest::newRow("surrounding blanks ignored") << "  sklad " << QStringList{"2070003"};
        QTest::newRow("nothing matches") << "xyz" << QStringList{};
        QTest::newRow("empty shows all") << "" << QStringList{"2070001", "2070002", "2070003"};
    }
    void filtering()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, serials);
        TArchiveReadState failed = ReadOk(1000);
        failed.LastError = QStringLiteral("Timeout");
        TFleetOverviewModel model;
        model.SetRows({Row("2070001", "Rozvaděč 1", 1, ReadOk(1000)), Row("2070002", "rozvaděč 2", 2, failed),
                       Row("2070003", "Sklad", 3, ReadOk(1000))},
                      kNow);
        TFleetOverviewFilter proxy;
        proxy.setSourceModel(&model);
        // Sorting by serial first fixes the order the expected lists are written in.
        proxy.sort(TFleetOverviewModel::ocSerial);
        proxy.SetFilterText(text);
        QCOMPARE(ColumnTexts(proxy, TFleetOverviewModel::ocSerial), serials);
    }

    // A refresh with the same meters updates in place (the view keeps its
    // selection and scroll position); another set of meters resets.
    void refreshInPlace()
    {
        TFleetOverviewModel model;
        model.SetRows({Row("1", "a", 1, ReadOk(0)), Row("2", "b", 2, ReadOk(0))}, kNow);
        // The spies attach after the first SetRows, so only the second and third calls are
        // counted.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.SetRows({Row("1", "a", 5, ReadOk(0)), Row("2", "b", 6, ReadOk(0))}, kNow);
        QCOMPARE(reset.count(), 0);
        // Same serials in the same order give a single dataChanged and no reset.
        QCOMPARE(changed.count(), 1);
        // Power is shown with three decimals, 5 as "5.000".
        QCOMPARE(model.index(0, TFleetOverviewModel::ocP).data().toString(), QStringLiteral("5.000"));
        // Dropping a meter changes the set of meters, which resets the model once.
        model.SetRows({Row("1", "a", 5, ReadOk(0))}, kNow);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 1);
    }

    // The refresher reads on its own thread and hands rows over; a file that
    // is not an archive is reported, not a crash.
    void refresherReadsOffThread()
    {
        const TTestDb db = FDbs.Fresh(false);
        {
            QString error;
            auto a = TArchive::Open(db.Url, &error);
            QVERIFY2(a, qPrintable(error));
            QVERIFY(a->StoreMeter({"2070001", "DUR207", "105", "A", "TCP"}));
        }
        TFleetOverviewRefresher refresher;
        QSignalSpy rows(&refresher, &TFleetOverviewRefresher::RowsRead);
        // A small second argument lets the timer fire again within the 5 s wait further down.
        refresher.Start(db.Url, 50);
        QVERIFY(rows.wait(5000));
        // The row vector arrives inside the spy's QVariant and is taken back out with value().
        const auto got = rows.first().at(0).value<std::vector<TArchiveOverviewRow>>();
        QCOMPARE(got.size(), std::size_t(1));
        QVERIFY(rows.wait(5000)); // and again on the timer
        refresher.Stop();

        QTemporaryDir dir;
        QFile junk(dir.filePath(QStringLiteral("junk.sqlite")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' are not a valid SQLite file, so reading it fails.
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        QSignalSpy failed(&refresher, &TFleetOverviewRefresher::ReadFailed);
        refresher.Start(QStringLiteral("sqlite:") + junk.fileName(), 1000);
        QVERIFY(failed.wait(5000));
        // ReadFailed carries a non-empty message rather than the refresher crashing.
        QVERIFY(!failed.first().at(0).toString().isEmpty());
        refresher.Stop();
    }
};

QTEST_GUILESS_MAIN(TestFleetOverview)
#include "tst_fleetoverview.moc"
