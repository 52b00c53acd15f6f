// The profile loader's chain of requests and answers with a scripted meter
// (answers fed by hand), and its offline walk over a card folder built here.

#include "ProfileFixtures.h"

#include "meter/DUR207Texts.h"
#include "storage/DUR207Storage.h"
#include "storage/PSLoadData.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixtures;

namespace {

// A single logged request. RecNo is 0 for searches, which carry no record number.
struct TSent
{
    char Kind; // 's' search, 'a' aggregated, 'm' stream
    uint32_t RecNo;
};

// A loader wired to a request log instead of a meter.
struct TRig
{
    // Mode is read through the env.Mode lambda on each call, so a test can change it after
    // construction, as notConnected does with plmNone.
    TPSLoadData Loader;
    std::vector<TSent> Sent;
    TPSLoadMode Mode = plmOnline;

    // The defaults give profile 2 with 96 records whose newest index is 95. That is a full day of
    // quarter hours that has not wrapped.
    explicit TRig(uint32_t AFileID = 2, uint32_t ACount = 96, uint32_t ALastIndex = 95)
    {
        TPSLoadData::TEnvironment env;
        env.Mode = [this] { return Mode; };
        // Only answers from ID 1 with no link error pass. Every helper below answers with ID 1.
        env.Valid = [](uint8_t AID, TMBCBError AErrorCode, const QString &) {
            return AErrorCode == cbeNoError && AID == 1;
        };
        // Each request only logs itself and nothing answers it. Tests feed the answers by hand
        // through Found, Record and Fail.
        env.Search = [this](uint16_t, TDateTime) { Sent.push_back({'s', 0}); };
        env.ReadStream = [this](uint32_t ARecNo) { Sent.push_back({'m', ARecNo}); };
        env.ReadAggregated = [this](uint16_t, uint32_t ARecNo) { Sent.push_back({'a', ARecNo}); };
        Loader.SetEnvironment(env);
        Loader.SetFileID(AFileID);
        // The info starts zeroed, so the other profile files show no records. The files array is
        // indexed by file ID minus one.
        TDUR207_storage_info si{};
        si.files_count = 4;
        si.files[AFileID - 1].rec_count = ACount;
        si.files[AFileID - 1].last_index = ALastIndex;
        Loader.SetStorageInfo(si);
    }

    // Feeds a search answer: the meter found record ARecNo stamped with packed time APacked. ACode
    // is the search result code, and AFid is the profile the answer claims to belong to.
    void Found(uint32_t ARecNo, uint32_t APacked, uint16_t ACode = 0, uint16_t AFid = 2)
    {
        TDUR207_filerec_search_info s{};
        s.fid = AFid;
        s.result_code = ACode;
        s.result_dt = APacked;
        Loader.on_search(1, cbeNoError, QString(), s, AFid, ARecNo);
    }
    // Feeds one aggregated record. A nonzero AStatus ends the load, as recordStatusEndsLoad shows.
    void Record(uint32_t APacked, uint16_t AStatus = 0)
    {
        TDUR207_filerec_aggregated r = Agg(APacked);
        r.header.status = AStatus;
        Loader.on_aggregated(1, cbeNoError, QString(), r);
    }
    // Feeds a failed read, carrying the library's text for the code and an empty record.
    void Fail(TMBCBError ACode)
    {
        Loader.on_aggregated(1, ACode, MBErrorText(ACode), TDUR207_filerec_aggregated{});
    }
    QString SentText() const
    {
        QStringList out;
        for (const TSent &s : Sent)
            out << (s.Kind == 's' ? QStringLiteral("s") : QStringLiteral("%1%2").arg(s.Kind).arg(s.RecNo));
        return out.join(' ');
    }
};

// kDay is 3 April 2024 at 00:00. TDateTime counts in days, so kDay + 1 later in the file is the
// next day.
const TDateTime kDay = PSView::MakeDateTime(2024, 4, 3);
const TDateTime kDayEnd = PSView::ViewTo(2, kDay);

// Packed time of the AQ-th quarter hour of the given April day: AQ / 4 hours and AQ % 4 * 15
// minutes. Quarter(40) is 10:00, and Quarter(0, 4) is midnight starting 4 April.
uint32_t Quarter(int AQ, int ADay = 3)
{
    return Packed(2024, 4, ADay, AQ / 4, AQ % 4 * 15);
}

// Truncates the file and checks that every byte was written.
void WriteFile(const QString &APath, const QByteArray &ABytes)
{
    QFile f(APath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(ABytes), ABytes.size());
}

// A P2 data file of consecutive quarter hours starting at AFirst, rotated so
// that the record at index ANewest is the newest.
QByteArray P2File(int ACount, TDateTime AFirst, int ANewest)
{
    QByteArray bytes;
    // A 6-byte header of three 16-bit words comes before the records.
    const uint16_t header[3] = {2, 1, 170};
    bytes.append(reinterpret_cast<const char *>(header), 6);
    for (int i = 0; i < ACount; ++i) {
        // The age counts back from ANewest around the ring. With 96 records and ANewest 40, index
        // 41 has age 95 and gets AFirst, and index 40 gets AFirst plus 95 × 900 s, which is 23:45.
        const int age = (ANewest - i + ACount) % ACount; // 0 = newest
        const TDateTime t = PSView::AddSeconds(AFirst, (ACount - 1 - age) * 900.0);
        const TDUR207_filerec_aggregated r = Agg(PackDateTime(t));
        // Each record is appended as its raw memory image, sizeof bytes long.
        bytes.append(reinterpret_cast<const char *>(&r), sizeof r);
    }
    return bytes;
}

} // namespace

class TestPSLoadData : public QObject
{
    Q_OBJECT
private slots:
    // The search finds record 10 at 10:00. The 56 answers from 10:00 to 23:45 are stored, and each
    // one triggers the next read. The 57th read, record 66, answers with the next day's midnight.
    // That lies past kDayEnd, so it ends the load without being stored. The log is therefore one
    // search and 57 reads, a10 to a66.
    void wholeDayUntilBeyondInterval()
    {
        TRig rig;
        QSignalSpy progress(&rig.Loader, &TPSLoadData::Progress);
        QSignalSpy finished(&rig.Loader, &TPSLoadData::Finished);
        rig.Loader.LoadInterval(kDay, kDayEnd);
        QVERIFY(rig.Loader.LoadDataInProgress());
        rig.Found(10, Quarter(40)); // 10:00
        for (int q = 40; q < 96; ++q)
            rig.Record(Quarter(q));
        QVERIFY(rig.Loader.LoadDataInProgress());
        rig.Record(Quarter(0, 4)); // the next day ends the interval
        QVERIFY(!rig.Loader.LoadDataInProgress());
        QCOMPARE(rig.Loader.DataAgg().size(), 56u);
        QCOMPARE(rig.Sent.size(), 1u + 57u);
        // The first read asks for the found record itself, not the one after it.
        QCOMPARE(rig.Sent[1].RecNo, 10u);
        QCOMPARE(rig.Sent.back().RecNo, 66u);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(progress.last().at(0).toInt(), 100);
        QCOMPARE(rig.Loader.LastMessage(), QString());
    }

    void wrappedRingContinuesAtIndexZero()
    {
        // With five records and newest index 1, reading goes 3, 4, then wraps to 0 and 1. It stops
        // after index 1, the newest, even though the day is not over and no record beyond it was
        // seen.
        TRig rig(2, 5, 1); // time order 2, 3, 4, 0, 1
        rig.Loader.LoadInterval(kDay, kDayEnd);
        rig.Found(3, Quarter(10));
        for (int q = 10; q < 14; ++q)
            rig.Record(Quarter(q));
        QVERIFY(!rig.Loader.LoadDataInProgress()); // record 1 is the newest
        QCOMPARE(rig.SentText(), QStringLiteral("s a3 a4 a0 a1"));
    }

    void retries_data()
    {
        // Rows cover link errors. Timeouts, CRC, incomplete and gateway errors re-send the same
        // record, and mixed kinds share one count. A third consecutive failure ends the load. An
        // illegal address or a closed port ends it at once with the library's text.
        QTest::addColumn<QList<int>>("codes"); // failures before the good answer, -1: none comes
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("loaded");
        QTest::newRow("two timeouts then success") << QList<int>{cbeTimeout, cbeTimeout} << "s a7 a7 a7 a8" << "" << 1;
        QTest::newRow("third timeout ends it") << QList<int>{cbeTimeout, cbeTimeout, cbeTimeout, -1} << "s a7 a7 a7"
                                               << "No response (timeout)" << 0;
        QTest::newRow("CRC retried") << QList<int>{cbeCRC} << "s a7 a7 a8" << "" << 1;
        QTest::newRow("mixed transmission errors") << QList<int>{cbeIncomplete, cbe_GATEWAY_TARGET_DEVICE_FAILED_TO_RESPO}
                                                   << "s a7 a7 a7 a8" << "" << 1;
        QTest::newRow("illegal address not retried") << QList<int>{cbe_ILLEGAL_DATA_ADDRESS, -1} << "s a7"
                                                     << MBErrorText(cbe_ILLEGAL_DATA_ADDRESS) << 0;
        QTest::newRow("port closed not retried") << QList<int>{cbePortClosed, -1} << "s a7" << MBErrorText(cbePortClosed) << 0;
    }
    // A -1 marks the point where the loader has stopped asking, so the test feeds no good answer
    // after it. Without a -1 the good answer follows, the next read (a8) is left outstanding and
    // the load stays in progress.
    void retries()
    {
        QFETCH(QList<int>, codes);
        TRig rig;
        rig.Loader.LoadInterval(kDay, kDayEnd);
        rig.Found(7, Quarter(5));
        bool gaveUp = false;
        for (int c : codes) {
            if (c < 0) {
                gaveUp = true;
                break;
            }
            rig.Fail(static_cast<TMBCBError>(c));
        }
        if (!gaveUp)
            rig.Record(Quarter(5));
        QCOMPARE(rig.SentText(), FETCHED(QString, sent));
        QCOMPARE(rig.Loader.LoadDataInProgress(), !gaveUp);
        QCOMPARE(rig.Loader.LastMessage(), FETCHED(QString, message));
        QCOMPARE(int(rig.Loader.DataAgg().size()), FETCHED(int, loaded));
        // After giving up, ErrorCount equals the failures fed, which is the codes minus the -1
        // marker. A good answer resets it to 0.
        QCOMPARE(rig.Loader.ErrorCount(), gaveUp ? int(codes.size()) - 1 : 0);
    }

    // In every row the load ends right after the search and no read is sent. A link error gives
    // the library's text. An answer for profile 3, or one with a zero time, counts as an invalid
    // answer. Result code 8 and a found time past the interval end the load quietly. Code 3
    // reports the storage status text.
    void searchOutcomes_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("fid");
        QTest::addColumn<int>("code");
        QTest::addColumn<uint>("found");
        QTest::addColumn<QString>("message");
        QTest::newRow("link error") << int(cbeTimeout) << 2 << 0 << Quarter(1) << "No response (timeout)";
        QTest::newRow("other profile") << 0 << 3 << 0 << Quarter(1) << "Neplatná odpověď, zkuste opakovat...";
        QTest::newRow("code 8 quiet") << 0 << 2 << 8 << Quarter(1) << "";
        QTest::newRow("code 3") << 0 << 2 << 3 << Quarter(1) << "Chyba vyhledání dat: " + StorageStatusText(3);
        QTest::newRow("no time") << 0 << 2 << 0 << 0u << "Neplatná odpověď, zkuste opakovat...";
        QTest::newRow("beyond the interval") << 0 << 2 << 0 << Quarter(0, 4) << "";
    }
    void searchOutcomes()
    {
        TRig rig;
        QSignalSpy messages(&rig.Loader, &TPSLoadData::Message);
        rig.Loader.LoadInterval(kDay, kDayEnd);
        TDUR207_filerec_search_info s{};
        s.fid = static_cast<uint16_t>(FETCHED(int, fid));
        s.result_code = static_cast<uint16_t>(FETCHED(int, code));
        s.result_dt = FETCHED(uint, found);
        const auto error = static_cast<TMBCBError>(FETCHED(int, error));
        rig.Loader.on_search(1, error, MBErrorText(error), s, s.fid, 4);
        QFETCH(QString, message);
        QVERIFY(!rig.Loader.LoadDataInProgress());
        QCOMPARE(rig.SentText(), QStringLiteral("s"));
        QCOMPARE(rig.Loader.LastMessage(), message);
        // The Message signal fires only when there is text to show.
        QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
    }

    // Record 0 is stored. Record 1 carries status 5, so it ends the load with the read-error text
    // and is not kept.
    void recordStatusEndsLoad()
    {
        TRig rig;
        rig.Loader.LoadInterval(kDay, kDayEnd);
        rig.Found(0, Quarter(0));
        rig.Record(Quarter(0));
        rig.Record(Quarter(1), 5);
        QVERIFY(!rig.Loader.LoadDataInProgress());
        QCOMPARE(rig.Loader.LastMessage(), QStringLiteral("Chyba čtení dat: ") + StorageStatusText(5));
        QCOMPARE(rig.Loader.DataAgg().size(), 1u);
    }

    // Stop leaves the read of record 4 outstanding. A new load clears the stored data and sends
    // its search, so two requests are in flight. The next answer belongs to the stopped load's
    // read and is dropped. Only the answer after it starts the new chain. The stopped load's
    // answer is never taken as the new search's answer.
    void lateAnswerOfStoppedLoadIsDropped()
    {
        TRig rig;
        rig.Loader.LoadInterval(kDay, kDayEnd);
        rig.Found(3, Quarter(3));
        rig.Record(Quarter(3)); // a4 outstanding
        rig.Loader.Stop();
        QVERIFY(!rig.Loader.LoadDataInProgress());
        QCOMPARE(rig.Loader.DataAgg().size(), 1u); // what was loaded stays for drawing
        // A new load starts before the stopped load's answer has come.
        rig.Loader.LoadInterval(kDay + 1, kDayEnd + 1);
        QCOMPARE(rig.Loader.RequestsInFlight(), 2);
        // That answer (record 4 of the old day) must not be taken as the new search's answer...
        rig.Record(Quarter(4));
        QCOMPARE(rig.Loader.DataAgg().size(), 0u);
        QCOMPARE(rig.SentText(), QStringLiteral("s a3 a4 s"));
        // ...and the new search's own answer still starts the new chain.
        rig.Found(99, Quarter(0, 4));
        QCOMPARE(rig.SentText(), QStringLiteral("s a3 a4 s a99"));
        rig.Record(Quarter(0, 4));
        QCOMPARE(rig.Loader.DataAgg().size(), 1u);
        // After the new chain stores its first record, one read is in flight again.
        QCOMPARE(rig.Loader.RequestsInFlight(), 1);
    }

    // With no load started, neither kind of answer sends a request or stores a record.
    void answersWithoutRequestAreIgnored()
    {
        TRig rig;
        rig.Record(Quarter(0));
        rig.Found(0, Quarter(0));
        QCOMPARE(rig.Sent.size(), 0u);
        QCOMPARE(rig.Loader.DataAgg().size(), 0u);
    }

    // Without a meter connection the load never starts: no Started signal and nothing sent, only
    // the message.
    void notConnected()
    {
        TRig rig;
        rig.Mode = plmNone;
        QSignalSpy started(&rig.Loader, &TPSLoadData::Started);
        rig.Loader.LoadInterval(kDay, kDayEnd);
        QCOMPARE(started.count(), 0);
        QCOMPARE(rig.Loader.LastMessage(), QStringLiteral("Nelze zobrazit data - elektroměr není nepřipojen!"));
        QVERIFY(rig.Sent.empty());
    }

    // The replacement environment's Search throws. The exception leaves LoadInterval, but the load
    // is ended first: not in progress, one Finished signal, and no request counted in flight.
    void requestErrorEndsLoadAndPropagates()
    {
        TRig rig;
        TPSLoadData::TEnvironment env;
        env.Mode = [] { return plmOnline; };
        env.Search = [](uint16_t, TDateTime) { throw std::invalid_argument("Invalid FID(9)!"); };
        rig.Loader.SetEnvironment(env);
        QSignalSpy finished(&rig.Loader, &TPSLoadData::Finished);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, rig.Loader.LoadInterval(kDay, kDayEnd));
        QVERIFY(!rig.Loader.LoadDataInProgress());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(rig.Loader.RequestsInFlight(), 0);
    }

    // This environment replaces the rig's, so the file in the card folder is read instead of the
    // logged requests. Loading from 01:00 starts at quarter 4, which is index 45. Reading runs
    // through index 95, wraps to 0 and stops at newest index 40. That gives 51 + 41 = 92 records,
    // from Quarter(4) to Quarter(95).
    void offlineAcrossTheEndOfAWrappedFile()
    {
        QTemporaryDir dir;
        // 96 records whose newest is index 40: a day from 00:00 at index 41
        // wraps from index 95 to 0.
        WriteFile(dir.filePath("file2.qld"), P2File(96, kDay, 40));
        TDUR207Storage storage;
        storage.SetDataDir(dir.path());
        storage.OpenStorage(2);
        TRig rig;
        rig.Mode = plmOffline;
        TPSLoadData::TEnvironment env;
        env.Mode = [] { return plmOffline; };
        env.Storage = &storage;
        rig.Loader.SetEnvironment(env);
        rig.Loader.LoadInterval(PSView::AddSeconds(kDay, 3600), kDayEnd);
        QVERIFY(!rig.Loader.LoadDataInProgress());
        QCOMPARE(rig.Loader.DataAgg().size(), 92u);
        QCOMPARE(rig.Loader.DataAgg().front().header.datetime, Quarter(4));
        QCOMPARE(rig.Loader.DataAgg().back().header.datetime, Quarter(95));
        QCOMPARE(rig.Loader.LastMessage(), QString());

        // An interval after the newest record.
        rig.Loader.LoadInterval(kDay + 1, kDayEnd + 1);
        QCOMPARE(rig.Loader.LastMessage(), QStringLiteral("Pro zadané datum nebyla nalezena data!"));
        QCOMPARE(rig.Loader.DataAgg().size(), 0u);
    }

    // 10005 quarter hours span about 104 days, so the whole unwrapped file lies inside the 200-day
    // interval. The load is cut at kMaxOfflineRecords.
    void offlineStopsAfterTenThousand()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("file2.qld"), P2File(10005, kDay, 10004));
        TDUR207Storage storage;
        storage.SetDataDir(dir.path());
        storage.OpenStorage(2);
        TPSLoadData loader;
        TPSLoadData::TEnvironment env;
        env.Mode = [] { return plmOffline; };
        env.Storage = &storage;
        loader.SetEnvironment(env);
        loader.SetFileID(2);
        loader.LoadInterval(kDay, kDay + 200);
        QCOMPARE(loader.DataAgg().size(), size_t(TPSLoadData::kMaxOfflineRecords));
    }
};

QTEST_GUILESS_MAIN(TestPSLoadData)
#include "tst_psloaddata.moc"
