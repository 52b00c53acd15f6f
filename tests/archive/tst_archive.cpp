// The archive against both engines: every case runs once on SQLite and once
// on a PostgreSQL server this test starts itself. What goes in must come
// back byte for byte; a repeated store adds nothing; a failed store leaves
// nothing; what SQL users see in the views matches the records.

#include "ArchiveTestDb.h"

#include "archive/Archive.h"
#include "archive/ArchiveSchema.h"
#include "meter/DUR207DateTime.h"

#include <QThread>
#include <QtTest>

#include <cstring>

namespace {

const QString kSerial = QStringLiteral("2070001");

uint32_t Packed(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return PackDateTimeParts(AYear, AMonth, ADay, AHour, AMinute, 0);
}

// A P2..P4 record whose every byte after the header is set (from ASeed),
// with a few readable values for the view checks.
TDUR207_filerec_aggregated Agg(uint32_t ATime, int ASeed)
{
    TDUR207_filerec_aggregated r;
    auto *bytes = reinterpret_cast<uint8_t *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        bytes[i] = uint8_t(ASeed * 31 + i * 7);
    r.header.status = 0;
    r.header.datetime = ATime;
    r.avg.Urms = 230.0f + float(ASeed) / 4;
    r.energy.AP_energy_kWh = 1000u + uint32_t(ASeed);
    r.energy.AP_energy_Wh = 250;
    return r;
}

// A P1 record: a tick item, two values, a later tick, one more value.
TDUR207_filerec_mstream Stream(uint32_t ATime, int ASeed)
{
    TDUR207_filerec_mstream r{};
    auto put = [&r](uint8_t AId, uint32_t ARaw) {
        TDUR207_mstream_item &it = r.items[r.count++];
        it.id = AId;
        std::memcpy(it.value, &ARaw, 4);
    };
    auto putF = [&put](uint8_t AId, float AValue) {
        uint32_t raw;
        std::memcpy(&raw, &AValue, 4);
        put(AId, raw);
    };
    r.header.datetime = ATime;
    put(TDUR207_mstream_item::kIdTicks, 100000u + uint32_t(ASeed));
    putF(16, 231.5f + float(ASeed));
    putF(19, 4.25f);
    put(TDUR207_mstream_item::kIdTicks, 101500u + uint32_t(ASeed));
    putF(34, 50.0f);
    return r;
}

template <class T>
bool SameBytes(const T &A, const T &B)
{
    return std::memcmp(&A, &B, sizeof(T)) == 0;
}

constexpr uint32_t kAll = 0xFFFFFFFFu;

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

    TTestDbFactory FDbs;

    void AddEngineRows()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgresql") << true;
    }

    std::unique_ptr<TArchive> OpenFresh(bool APostgres, TTestDb *ADb = nullptr)
    {
        const TTestDb db = FDbs.Fresh(APostgres);
        if (ADb)
            *ADb = db;
        QString error;
        auto archive = TArchive::Open(db.Url, &error);
        if (!archive)
            qWarning("%s", qPrintable(error));
        return archive;
    }

private slots:
    void initTestCase()
    {
        const QString error = FDbs.StartServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // rovav-cli and the collector name themselves differently; their default
    // archive must still be the one file in the user's data folder.
    void defaultArchiveSharedByPrograms()
    {
        QTemporaryDir data;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const QString savedName = QCoreApplication::applicationName();
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        QStringList urls;
        for (const char *name : {"rovav-cli", "rovav", "rovav-collector"}) {
            QCoreApplication::setApplicationName(QLatin1String(name));
            urls << TArchive::DefaultUrl();
        }
        QCoreApplication::setApplicationName(savedName);
        if (saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
        const QString expected = QStringLiteral("sqlite:") + data.path() + QStringLiteral("/rovav/archive.sqlite");
        QCOMPARE(urls, (QStringList{expected, expected, expected}));
    }

    void storeAndReadBack_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<int>("fid");
        for (bool pg : {false, true})
            for (int fid = 1; fid <= 4; ++fid)
                QTest::addRow("%s/P%d", pg ? "postgresql" : "sqlite", fid) << pg << fid;
    }
    // Records come back byte for byte, in time order, limited to the interval.
    void storeAndReadBack()
    {
        QFETCH(bool, postgres);
        QFETCH(int, fid);
        TTestDb db;
        auto archive = OpenFresh(postgres, &db);
        QVERIFY(archive);
        const uint32_t t[] = {Packed(2024, 4, 4, 10, 30), Packed(2024, 4, 4, 10, 0), Packed(2024, 4, 4, 10, 15),
                              Packed(2024, 4, 5, 0, 0)};
        if (fid == 1) {
            std::vector<TDUR207_filerec_mstream> in;
            for (int i = 0; i < 4; ++i)
                in.push_back(Stream(t[i], i));
            QVERIFY2(archive->StoreStream(kSerial, in), qPrintable(archive->LastError()));
            QCOMPARE(archive->LastStored(), 4u);
            const auto out = archive->LoadStream(kSerial, t[1], t[0]);
            QVERIFY(out);
            QCOMPARE(out->size(), 3u);
            QVERIFY(SameBytes((*out)[0], in[1]));
            QVERIFY(SameBytes((*out)[1], in[2]));
            QVERIFY(SameBytes((*out)[2], in[0]));
            // Long form: item rows with names, units and their own times.
            QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT COUNT(*) FROM p1")).toInt(), 4 * 5);
            QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT value FROM p1 WHERE name = 'UrmsA' AND "
                                                    "rec_time = '2024-04-04 10:00:00'"))
                         .toDouble(),
                     232.5);
            QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT unit FROM p1 WHERE quantity_id = 19 LIMIT 1")).toString(),
                     QStringLiteral("A"));
            QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT CAST(item_time AS TEXT) FROM p1 WHERE quantity_id = 34 "
                                                    "AND rec_time = '2024-04-04 10:00:00'"))
                         .toString()
                         .replace(QStringLiteral(".500"), QStringLiteral(".5")),
                     QStringLiteral("2024-04-04 10:00:01.5")); // PostgreSQL drops trailing zeros
        } else {
            std::vector<TDUR207_filerec_aggregated> in;
            for (int i = 0; i < 4; ++i)
                in.push_back(Agg(t[i], i));
            QVERIFY2(archive->StoreAggregated(kSerial, uint16_t(fid), in), qPrintable(archive->LastError()));
            QCOMPARE(archive->LastStored(), 4u);
            const auto out = archive->LoadAggregated(kSerial, uint16_t(fid), t[1], t[0]);
            QVERIFY(out);
            QCOMPARE(out->size(), 3u);
            QVERIFY(SameBytes((*out)[0], in[1]));
            QVERIFY(SameBytes((*out)[1], in[2]));
            QVERIFY(SameBytes((*out)[2], in[0]));
            QVERIFY(archive->LoadAggregated(kSerial, uint16_t(fid == 2 ? 3 : 2), 0, kAll)->empty());
            // The profile's wide view carries the named values.
            const QString view = QStringLiteral("p%1").arg(fid);
            QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT avg_urms FROM %1 WHERE rec_time = '2024-04-04 10:15:00'")
                                         .arg(view))
                         .toDouble(),
                     230.5);
            QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT ap_energy FROM %1 WHERE rec_time_packed = %2")
                                         .arg(view)
                                         .arg(t[3]))
                         .toDouble(),
                     1003.25);
        }
        QCOMPARE(archive->NewestRecord(kSerial, uint16_t(fid)), std::optional<uint32_t>(t[3]));
        QCOMPARE(archive->NewestRecord(QStringLiteral("9999999"), uint16_t(fid)), std::optional<uint32_t>(0));
    }

    void repeatedStoreAddsNothing_data() { AddEngineRows(); }
    // A retry, a second collector or a card copy of the same records: no-op.
    void repeatedStoreAddsNothing()
    {
        QFETCH(bool, postgres);
        auto archive = OpenFresh(postgres);
        QVERIFY(archive);
        std::vector<TDUR207_filerec_aggregated> batch;
        std::vector<TDUR207_filerec_mstream> stream;
        for (int i = 0; i < 10; ++i) {
            batch.push_back(Agg(Packed(2024, 5, 1, 0, 15 * (i % 4)) + (uint32_t(i / 4) << 12), i));
            stream.push_back(Stream(Packed(2024, 5, 1, 0, i), i));
        }
        QVERIFY(archive->StoreAggregated(kSerial, 2, batch));
        QVERIFY(archive->StoreStream(kSerial, stream));
        QVERIFY(archive->StoreAggregated(kSerial, 2, batch));
        QCOMPARE(archive->LastStored(), 0u);
        QVERIFY(archive->StoreStream(kSerial, stream));
        QCOMPARE(archive->LastStored(), 0u);
        // The header's status word is the meter's answer, not the record.
        batch[3].header.status = 7;
        batch.push_back(Agg(Packed(2024, 5, 2), 42));
        QVERIFY(archive->StoreAggregated(kSerial, 2, batch));
        QCOMPARE(archive->LastStored(), 1u);
        QCOMPARE(archive->LoadAggregated(kSerial, 2, 0, kAll)->size(), 11u);
        QCOMPARE(archive->LoadStream(kSerial, 0, kAll)->size(), 10u);
    }

    void largeBatchCountsOnlyNewRecords_data() { AddEngineRows(); }
    // A batch goes in as multi-row statements of several sizes: records
    // already kept and a record twice in the batch add nothing, the count
    // says what was new, and every record comes back whole.
    void largeBatchCountsOnlyNewRecords()
    {
        QFETCH(bool, postgres);
        auto archive = OpenFresh(postgres);
        QVERIFY(archive);
        std::vector<TDUR207_filerec_aggregated> all, kept;
        for (int i = 0; i < 237; ++i) {
            all.push_back(Agg(Packed(2024, 7, 1 + i / 96, (i / 4) % 24, (i % 4) * 15), i));
            if (i % 3 == 0)
                kept.push_back(all.back());
        }
        QVERIFY2(archive->StoreAggregated(kSerial, 2, kept), qPrintable(archive->LastError()));
        QCOMPARE(archive->LastStored(), uint64_t(kept.size()));
        std::vector<TDUR207_filerec_aggregated> batch(all.rbegin(), all.rend());
        batch.push_back(all[100]);
        QVERIFY2(archive->StoreAggregated(kSerial, 2, batch), qPrintable(archive->LastError()));
        QCOMPARE(archive->LastStored(), uint64_t(all.size() - kept.size()));
        const auto out = archive->LoadAggregated(kSerial, 2, 0, kAll);
        QVERIFY(out);
        QCOMPARE(out->size(), all.size());
        for (size_t i = 0; i < all.size(); ++i)
            QVERIFY2(SameBytes((*out)[i], all[i]), qPrintable(QString::number(i)));
    }

    void equalTimesDifferentRecordsBothKept_data() { AddEngineRows(); }
    // After the meter's clock was set back two records carry one time.
    void equalTimesDifferentRecordsBothKept()
    {
        QFETCH(bool, postgres);
        auto archive = OpenFresh(postgres);
        QVERIFY(archive);
        const uint32_t t = Packed(2024, 6, 1, 12, 0);
        QVERIFY(archive->StoreAggregated(kSerial, 3, {Agg(t, 1)}));
        QVERIFY(archive->StoreAggregated(kSerial, 3, {Agg(t, 2), Agg(t, 1)}));
        QCOMPARE(archive->LastStored(), 1u);
        const auto out = archive->LoadAggregated(kSerial, 3, t, t);
        QVERIFY(out);
        QCOMPARE(out->size(), 2u);
        QVERIFY(SameBytes((*out)[0], Agg(t, 1))); // stored first, listed first
        QVERIFY(SameBytes((*out)[1], Agg(t, 2)));
        QVERIFY(archive->StoreStream(kSerial, {Stream(t, 1), Stream(t, 2)}));
        QCOMPARE(archive->LastStored(), 2u);
    }

    void gaps_data() { AddEngineRows(); }
    void gaps()
    {
        QFETCH(bool, postgres);
        auto archive = OpenFresh(postgres);
        QVERIFY(archive);
        const TArchiveGap a{kSerial, 2, Packed(2024, 1, 1, 10), Packed(2024, 1, 9)};
        const TArchiveGap b{QStringLiteral("2070002"), 1, Packed(2024, 2, 1), Packed(2024, 2, 2)};
        const TArchiveGap c{kSerial, 1, Packed(2024, 3, 1), Packed(2024, 3, 2)};
        for (const auto &g : {a, b, c, a}) // the last is a repeat
            QVERIFY(archive->StoreGap(g));
        QCOMPARE(archive->LastStored(), 0u);
        QVERIFY(!archive->StoreGap({kSerial, 5, 1, 2}));
        const auto all = archive->Gaps();
        QVERIFY(all);
        QCOMPARE(all->size(), 3u);
        // Ordered by meter, profile, start.
        QCOMPARE((*all)[0].Fid, 1);
        QCOMPARE((*all)[0].From, c.From);
        QCOMPARE((*all)[1].Fid, 2);
        QCOMPARE((*all)[1].To, a.To);
        QCOMPARE((*all)[2].Serial, b.Serial);
        QCOMPARE(archive->Gaps(b.Serial)->size(), 1u);
    }

    void liveSnapshotRoundTrip_data() { AddEngineRows(); }
    void liveSnapshotRoundTrip()
    {
        QFETCH(bool, postgres);
        TTestDb db;
        auto archive = OpenFresh(postgres, &db);
        QVERIFY(archive);
        QVERIFY(!archive->LatestLive(kSerial));
        QVERIFY(archive->LastError().isEmpty());
        TArchiveLive live;
        live.TakenUtc = QDateTime(QDate(2024, 7, 1), QTime(8, 30, 15, 123), Qt::UTC);
        live.MeterTime = Packed(2024, 7, 1, 10, 30);
        auto *values = reinterpret_cast<float *>(&live.Values);
        for (int mid = 0; mid < 36; ++mid)
            values[mid] = 0.5f + float(mid) * 1.25f;
        live.Values.status_warnings = 0x1234;
        live.Values.system_time_ms = 987654;
        live.Values.rtc_as_uint = live.MeterTime;
        live.Energy.AP_energy_kWh = 123456;
        live.Energy.AP_energy_Wh = 789;
        live.Energy.AN_RN_energy_VArh = 999;
        TArchiveLive older = live;
        older.TakenUtc = live.TakenUtc.addSecs(-60);
        older.Values.UrmsA = 1;
        QVERIFY(archive->StoreLive(kSerial, live));
        QVERIFY(archive->StoreLive(kSerial, older));
        QVERIFY(archive->StoreLive(kSerial, live));
        QCOMPARE(archive->LastStored(), 0u);
        const auto back = archive->LatestLive(kSerial);
        QVERIFY(back);
        QCOMPARE(back->TakenUtc, live.TakenUtc);
        QCOMPARE(back->MeterTime, live.MeterTime);
        QVERIFY(SameBytes(back->Values, live.Values));
        QVERIFY(SameBytes(back->Energy, live.Energy));
        // Named columns for SQL users.
        QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT UrmsA FROM live ORDER BY taken_utc DESC LIMIT 1")).toDouble(),
                 double(live.Values.UrmsA));
        QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT Temp FROM live ORDER BY taken_utc DESC LIMIT 1")).toDouble(),
                 double(live.Values.Temp));
        QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT an_rn_energy_varh FROM live LIMIT 1")).toInt(), 999);
    }

    void failedStoreLeavesNothing_data() { AddEngineRows(); }
    // One bad record in the middle of a batch: the whole batch is refused,
    // the new meter included, and the archive stays usable.
    void failedStoreLeavesNothing()
    {
        QFETCH(bool, postgres);
        TTestDb db;
        auto archive = OpenFresh(postgres, &db);
        QVERIFY(archive);
        const QString serial = QStringLiteral("2079999");
        std::vector<TDUR207_filerec_aggregated> batch{Agg(Packed(2024, 1, 1, 0, 0), 1), Agg(Packed(2024, 1, 1, 0, 15), 2),
                                                      Agg(0x0FC00000u /* month 15 */, 3),
                                                      Agg(Packed(2024, 1, 1, 0, 30), 4)};
        QVERIFY(!archive->StoreAggregated(serial, 2, batch));
        QVERIFY(!archive->LastError().isEmpty());
        QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT COUNT(*) FROM profile_record")).toInt(), 0);
        QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT COUNT(*) FROM meter")).toInt(), 0);
        std::vector<TDUR207_filerec_mstream> stream{Stream(Packed(2024, 1, 1), 1), Stream(0, 2)};
        QVERIFY(!archive->StoreStream(serial, stream));
        QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT COUNT(*) FROM stream_item")).toInt(), 0);
        batch.erase(batch.begin() + 2);
        QVERIFY2(archive->StoreAggregated(serial, 2, batch), qPrintable(archive->LastError()));
        QCOMPARE(archive->LastStored(), 3u);
        QVERIFY(!archive->StoreAggregated(serial, 1, batch));
    }

    void schemaCreatedOnceAndReopened_data() { AddEngineRows(); }
    void schemaCreatedOnceAndReopened()
    {
        QFETCH(bool, postgres);
        TTestDb db;
        {
            auto archive = OpenFresh(postgres, &db);
            QVERIFY(archive);
            QVERIFY(archive->StoreMeter({kSerial, QStringLiteral("DUR207"), QStringLiteral("1.2"),
                                         QStringLiteral("Rozvaděč 1"), QStringLiteral("tcp 127.0.0.1:502 unit 1")}));
            QVERIFY(archive->StoreAggregated(kSerial, 4, {Agg(Packed(2024, 1, 1), 1)}));
        }
        QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT MAX(version) FROM schema_version")).toInt(),
                 ArchiveSchema::LatestVersion());
        {
            QString error;
            auto archive = TArchive::Open(db.Url, &error);
            QVERIFY2(archive, qPrintable(error));
            // A card import knows no caption or link: what is stored stays.
            QVERIFY(archive->StoreMeter({kSerial, QStringLiteral("DUR207"), QStringLiteral("1.3"), {}, {}}));
            const auto meters = archive->Meters();
            QVERIFY(meters);
            QCOMPARE(meters->size(), 1u);
            QCOMPARE(meters->front().Meter.Caption, QStringLiteral("Rozvaděč 1"));
            QCOMPARE(meters->front().Meter.Firmware, QStringLiteral("1.3"));
            QCOMPARE(meters->front().Newest[4], Packed(2024, 1, 1));
            QCOMPARE(meters->front().Newest[2], 0u);
        }
        QCOMPARE(FDbs.Scalar(db, QStringLiteral("SELECT COUNT(*) FROM schema_version")).toInt(), 1);
        // An archive written by a newer program is not touched.
        FDbs.Scalar(db, QStringLiteral("UPDATE schema_version SET version = version + 1"));
        QString error;
        QVERIFY(!TArchive::Open(db.Url, &error));
        QVERIFY2(error.contains(QStringLiteral("novější")), qPrintable(error));
    }

    void badUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown scheme") << "mysql://x/y"
                                        << "musí začínat";
        QTest::newRow("password in url") << "postgresql://u:secret@127.0.0.1/db" << "PGPASSWORD";
        QTest::newRow("no database") << "postgresql://u@127.0.0.1:5432/"
                                     << "neuvádí databázi";
        QTest::newRow("no sqlite file") << "sqlite:"
                                        << "neuvádí soubor";
        QTest::newRow("server not there") << "postgresql://u@127.0.0.1:1/db"
                                          << "nelze otevřít";
    }
    void badUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!TArchive::Open(url, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("secret")));
    }

    void twoWritersAtOnce_data() { AddEngineRows(); }
    // Two collectors write overlapping batches of one meter and batches of
    // their own meters at the same time: no error, nothing twice.
    void twoWritersAtOnce()
    {
        QFETCH(bool, postgres);
        TTestDb db;
        {
            auto first = OpenFresh(postgres, &db);
            QVERIFY(first);
        }
        constexpr int kBatches = 20, kPerBatch = 40;
        auto writer = [&db](int AWho, QString *AError) {
            QString error;
            auto archive = TArchive::Open(db.Url, &error);
            if (!archive) {
                *AError = error;
                return;
            }
            const QString own = QStringLiteral("20710%1").arg(AWho);
            for (int b = 0; b < kBatches; ++b) {
                std::vector<TDUR207_filerec_aggregated> shared, mine;
                for (int i = 0; i < kPerBatch; ++i) {
                    const int n = b * kPerBatch + i;
                    const uint32_t t = Packed(2024, 1 + n / 2976, 1 + (n / 96) % 31, (n / 4) % 24, 15 * (n % 4));
                    shared.push_back(Agg(t, n));
                    mine.push_back(Agg(t, n + AWho));
                }
                if (AWho == 1) // the other writer meets the shared records in the opposite order
                    std::reverse(shared.begin(), shared.end());
                if (!archive->StoreAggregated(kSerial, 2, shared) || !archive->StoreAggregated(own, 2, mine)) {
                    *AError = archive->LastError();
                    return;
                }
            }
        };
        QString error0, error1;
        std::unique_ptr<QThread> t0(QThread::create(writer, 0, &error0));
        std::unique_ptr<QThread> t1(QThread::create(writer, 1, &error1));
        t0->start();
        t1->start();
        QVERIFY(t0->wait(60000));
        QVERIFY(t1->wait(60000));
        QVERIFY2(error0.isEmpty(), qPrintable(error0));
        QVERIFY2(error1.isEmpty(), qPrintable(error1));
        QString error;
        auto archive = TArchive::Open(db.Url, &error);
        QVERIFY(archive);
        QCOMPARE(archive->LoadAggregated(kSerial, 2, 0, kAll)->size(), size_t(kBatches * kPerBatch));
        QCOMPARE(archive->LoadAggregated(QStringLiteral("207100"), 2, 0, kAll)->size(), size_t(kBatches * kPerBatch));
        QCOMPARE(archive->LoadAggregated(QStringLiteral("207101"), 2, 0, kAll)->size(), size_t(kBatches * kPerBatch));
        QCOMPARE(archive->Meters()->size(), 3u);
    }

    // Last: it stops and restarts the shared server. A store cut off by the
    // outage leaves nothing; the next store after the restart reconnects.
    void postgresOutage()
    {
        TTestDb db;
        auto archive = OpenFresh(true, &db);
        QVERIFY(archive);
        QVERIFY(archive->StoreAggregated(kSerial, 2, {Agg(Packed(2024, 1, 1), 0)}));
        std::vector<TDUR207_filerec_aggregated> big;
        for (int n = 0; n < 20000; ++n)
            big.push_back(Agg(Packed(2024, 2 + n / 2688, 1 + (n / 96) % 28, (n / 4) % 24, 15 * (n % 4)), n));
        bool stored = true;
        QString error;
        std::unique_ptr<QThread> writer(QThread::create([&] {
            QString openError;
            auto own = TArchive::Open(db.Url, &openError);
            stored = own && own->StoreAggregated(kSerial, 2, big);
            error = own ? own->LastError() : openError;
        }));
        writer->start();
        // Cut the server off while the writer's transaction is open.
        QTRY_VERIFY_WITH_TIMEOUT(FDbs.Scalar(db, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                                                "application_name = 'rovav' AND xact_start IS NOT NULL"))
                                         .toInt()
                                     > 0,
                                 20000);
        FDbs.Server().Stop();
        QVERIFY(writer->wait(30000));
        QVERIFY(!stored);
        QVERIFY(!error.isEmpty());
        QVERIFY(!archive->StoreAggregated(kSerial, 2, {Agg(Packed(2024, 1, 2), 1)}));
        QVERIFY(!archive->LastError().isEmpty());
        const QString restart = FDbs.Server().Restart();
        QVERIFY2(restart.isEmpty(), qPrintable(restart));
        QVERIFY2(archive->StoreAggregated(kSerial, 2, {Agg(Packed(2024, 1, 2), 1)}), qPrintable(archive->LastError()));
        const auto all = archive->LoadAggregated(kSerial, 2, 0, kAll);
        QVERIFY(all);
        QCOMPARE(all->size(), 2u); // nothing of the cut-off batch
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
