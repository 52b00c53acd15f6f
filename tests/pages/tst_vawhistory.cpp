// History of measurement records, the ring reading chain and the time-chart
// data of the live values page.

#include "pages/VAWChartData.h"
#include "pages/VAWLiveData.h"
#include "pages/VAWSeries.h"

#include <QtTest>

#include <cmath>

namespace {

constexpr TDateTime kNow = 46000.5; // 9 December 2025, 12:00
constexpr double kMs = 1.0 / kMSecsPerDay;

TDUR207_measurement_values Rec(uint32_t ATicks, uint16_t AWarnings = 0, float AU = 230)
{
    TDUR207_measurement_values m{};
    m.system_time_ms = ATicks;
    m.status_warnings = AWarnings;
    m.UrmsA = AU;
    m.UrmsB = AU + 1;
    m.UrmsC = AU + 2;
    m.IrmsN = 0.25f;
    return m;
}

qint64 MsBetween(TDateTime A, TDateTime B) { return std::llround((B - A) * kMSecsPerDay); }

// A meter ring of ACount records appended every 320 ms; record i holds
// ticks AFirstTicks + 320·(number of appends before it).
struct TFakeRing
{
    int Count;
    uint32_t Ticks = 100000;
    int Last = -1; // index of the newest record
    std::vector<TDUR207_measurement_values> Records;

    explicit TFakeRing(int ACount) : Count(ACount), Records(ACount) {}
    void Append(int AN)
    {
        for (int i = 0; i < AN; ++i) {
            Last = (Last + 1) % Count;
            Ticks += 320;
            Records[Last] = Rec(Ticks);
        }
    }
    TDUR207_status Status() const
    {
        TDUR207_status s{};
        s.mfile_rec_count = static_cast<uint16_t>(Count);
        s.mfile_last_index = static_cast<uint16_t>(Last);
        return s;
    }
};

// Runs one polling cycle: status, then every read the chain asks for.
// Returns the record numbers read.
std::vector<int> Poll(TVAWLiveData &AData, const TFakeRing &ARing, TDateTime ANow, std::vector<TVAWLiveData::TEvent> *AEvents = nullptr)
{
    std::vector<int> reads;
    const TDUR207_status status = ARing.Status();
    auto step = AData.OnStatus(status, ANow);
    for (int guard = 0; step.Next == TMFileReader::nsRead && guard < 1000; ++guard) {
        reads.push_back(step.RecNo);
        auto r = AData.OnAnswer(true, cbeNoError, ARing.Records[step.RecNo], status, ANow);
        if (AEvents)
            AEvents->insert(AEvents->end(), r.Events.begin(), r.Events.end());
        step = r.Step;
    }
    return reads;
}

} // namespace

class TestVAWHistory : public QObject
{
    Q_OBJECT
private slots:
    void anchorAndOutOfOrder();
    void newestFirstDoesNotMoveTheAxis();
    void restartReanchors_data();
    void restartReanchors();
    void gapEntryReportsEventsOnce();
    void ringOverwriteAt50001();
    void getValuesOutOfRange();
    void readerStatusStep_data();
    void readerStatusStep();
    void readerRetries_data();
    void readerRetries();
    void chainCatchesUp();
    void chainResynchronisesWithGap();
    void chartAddsOnlyMissingPoints();
    void chartFollowsRingOverwrite();
    void chartTotalPowersAndEmptyHistory();
    void chartPaging();
};

void TestVAWHistory::anchorAndOutOfOrder()
{
    TMeasurementHistory h;
    QCOMPARE(h.FValuesStartTicks, TMeasurementHistory::kNoStartTicks);
    auto r = h.StoreValues(Rec(50000), false, 0, kNow);
    QVERIFY(r.Stored);
    QCOMPARE(h.FValuesStartTicks, 50000u);
    QCOMPARE(MsBetween(r.dt, kNow), 2000); // anchored at now - 2 s
    r = h.StoreValues(Rec(50320), false, 0, kNow + 5000 * kMs);
    QCOMPARE(MsBetween(kNow, r.dt), -2000 + 320); // from the uptime, not from the moment of storing
    // An older sample of the same run lies before the newest entry: dropped.
    r = h.StoreValues(Rec(50100), false, 0, kNow);
    QVERIFY(!r.Stored);
    QCOMPARE(h.ValuesCount(), 2);
    // The same sample read again is not stored twice.
    QVERIFY(!h.StoreValues(Rec(50320), false, 0, kNow).Stored);
    QCOMPARE(h.ValuesCount(), 2);
    QCOMPARE(h.NewestDT(), h.GetValues(1).dt);
}

void TestVAWHistory::newestFirstDoesNotMoveTheAxis()
{
    // The meter overwrote the oldest slot between the status and the read:
    // the chain reads the newest record first, then the older ones.
    TMeasurementHistory h;
    h.StoreValues(Rec(12560), true, 0, kNow);
    QVERIFY(h.StoreValues(Rec(12560), false, 0, kNow).Stored);
    for (uint32_t t = 10320; t < 12560; t += 320)
        QVERIFY(!h.StoreValues(Rec(t), false, 0, kNow).Stored);
    QCOMPARE(h.FValuesStartTicks, 12560u);
    const auto r = h.StoreValues(Rec(12880), false, 0, kNow + 0.5);
    QVERIFY(r.Stored);
    QCOMPARE(MsBetween(h.GetValues(1).dt, r.dt), 320); // still on the first anchor
    QCOMPARE(h.ValuesCount(), 3);
}

void TestVAWHistory::restartReanchors_data()
{
    QTest::addColumn<uint>("firstTicks");
    QTest::addColumn<uint>("restartTicks");
    // Uptime below the anchor: the plain case.
    QTest::newRow("below anchor") << 100000u << 3000u;
    // The page anchored right after a power-up: the restarted uptime is
    // still above the anchor and must not be taken as an old sample.
    QTest::newRow("above a low anchor") << 1000u << 4000u;
}

void TestVAWHistory::restartReanchors()
{
    QFETCH(uint, firstTicks);
    QFETCH(uint, restartTicks);
    TVAWLiveData d;
    TDUR207_status st{};
    d.Reader.FMFileLastIndex = 0;
    d.OnAnswer(true, cbeNoError, Rec(firstTicks), st, kNow);
    // the meter runs for a minute
    auto r = d.OnAnswer(true, cbeNoError, Rec(firstTicks + 60000), st, kNow + 60000 * kMs);
    QCOMPARE(r.StoredCount, 1);
    QVERIFY(r.Events.empty());
    const TDateTime later = kNow + 90000 * kMs;
    r = d.OnAnswer(true, cbeNoError, Rec(restartTicks), st, later);
    QCOMPARE(r.StoredCount, 1);
    QCOMPARE(d.History.FValuesStartTicks, uint32_t(restartTicks));
    QCOMPARE(MsBetween(d.History.NewestDT(), later), 2000);
    QCOMPARE(int(r.Events.size()), 1);
    QCOMPARE(r.Events[0].Text, QString("RESTART"));
    QCOMPARE(r.Events[0].dt, d.History.NewestDT());
    // the next sample of the new run follows on the new anchor
    r = d.OnAnswer(true, cbeNoError, Rec(restartTicks + 320), st, later);
    QCOMPARE(r.StoredCount, 1);
    QVERIFY(r.Events.empty());
}

void TestVAWHistory::gapEntryReportsEventsOnce()
{
    TVAWLiveData d;
    TDUR207_status st{};
    st.mfile_rec_count = 4;
    st.mfile_last_index = 0;
    QCOMPARE(d.OnStatus(st, kNow).RecNo, 1); // first read: oldest record, after a gap
    // Restart and a new warning (Výpadek L1) at once, in a record that is
    // stored as a gap entry and as a normal entry.
    d.History.StoreValues(Rec(900000), false, 0, kNow - 1.0); // an old run
    d.OnAnswer(true, cbeNoError, Rec(900000), st, kNow - 1.0);
    QVERIFY(d.Reader.FAddNullPoint == false);
    d.Reader.FAddNullPoint = true;
    const auto r = d.OnAnswer(true, cbeNoError, Rec(5000, 0x0004), st, kNow);
    QCOMPARE(r.StoredCount, 2);
    QCOMPARE(int(r.Events.size()), 1);
    QCOMPARE(r.Events[0].Text, QString::fromUtf8("RESTART, Výpadek-L1"));
    const int n = d.History.ValuesCount();
    QVERIFY(d.History.GetValues(n - 2).NullPoint);
    QVERIFY(!d.History.GetValues(n - 1).NullPoint);
    QCOMPARE(d.History.GetValues(n - 2).dt, d.History.GetValues(n - 1).dt);
    QCOMPARE(d.FMsrValues.system_time_ms, 5000u);
    // A warning that stays set is not an event again.
    QVERIFY(d.OnAnswer(true, cbeNoError, Rec(5320, 0x0004), st, kNow).Events.empty());
}

void TestVAWHistory::ringOverwriteAt50001()
{
    TMeasurementHistory h;
    for (uint32_t i = 0; i < 50001; ++i)
        h.StoreValues(Rec(1000 + 320 * i, 0, float(i)), false, 0, kNow);
    QCOMPARE(h.ValuesCount(), 50000);
    QCOMPARE(h.FValuesLastIndex, 0); // the oldest slot was overwritten
    QCOMPARE(h.GetValues(0).data.UrmsA, 1.0f);
    QCOMPARE(h.GetValues(49999).data.UrmsA, 50000.0f);
    QCOMPARE(h.GetValues(1).data.UrmsA, 2.0f);
    QCOMPARE(h.OldestSequence(), uint64_t(1));
    QVERIFY(h.MemoryBytes() < 12u * 1024 * 1024);
    // times stay in order across the physical wrap
    for (int i = 1; i < h.ValuesCount(); i += 997)
        QVERIFY(h.GetValues(i).dt > h.GetValues(i - 1).dt);
}

void TestVAWHistory::getValuesOutOfRange()
{
    TMeasurementHistory h(3);
    QCOMPARE(h.GetValues(0).data.system_time_ms, 0u);
    for (uint32_t t : {1000u, 1320u, 1640u, 1960u, 2280u})
        h.StoreValues(Rec(t), false, 0, kNow);
    QCOMPARE(h.GetValues(-1).data.system_time_ms, 0u);
    QCOMPARE(h.GetValues(3).data.system_time_ms, 0u);
    QCOMPARE(h.GetValues(0).data.system_time_ms, 1640u);
    QCOMPARE(h.GetValues(2).data.system_time_ms, 2280u);
    h.Clear();
    QCOMPARE(h.ValuesCount(), 0);
    QCOMPARE(h.NewestDT(), 0.0);
    QCOMPARE(h.FValuesStartTicks, TMeasurementHistory::kNoStartTicks);
}

void TestVAWHistory::readerStatusStep_data()
{
    QTest::addColumn<int>("lastRead");   // FMFileLastIndex before
    QTest::addColumn<int>("count");      // mfile_rec_count
    QTest::addColumn<int>("meterLast");  // mfile_last_index
    QTest::addColumn<int>("sinceNewest"); // ms since the newest history entry; -1 = empty history
    QTest::addColumn<int>("next");       // -1 = nothing read
    QTest::addColumn<bool>("gap");

    QTest::newRow("no ring") << 3 << 0 << 0 << 1000 << -1 << false;
    QTest::newRow("first read from the oldest") << -1 << 8 << 5 << -1 << 6 << true;
    QTest::newRow("next record") << 3 << 8 << 5 << 1000 << 4 << false;
    QTest::newRow("nothing new since the last read") << 5 << 8 << 5 << 300 << -1 << false;
    QTest::newRow("next record wraps") << 7 << 8 << 2 << 1000 << 0 << false;
    QTest::newRow("index beyond a smaller ring") << 9 << 8 << 5 << 1000 << 6 << true;
    QTest::newRow("exactly the ring's span") << 3 << 8 << 5 << 8 * 320 + 319 << 4 << false;
    QTest::newRow("longer than the ring") << 3 << 8 << 5 << 9 * 320 << 6 << true;
    QTest::newRow("oldest of a full ring wraps") << -1 << 8 << 7 << -1 << 0 << true;
}

void TestVAWHistory::readerStatusStep()
{
    QFETCH(int, lastRead);
    QFETCH(int, count);
    QFETCH(int, meterLast);
    QFETCH(int, sinceNewest);
    QFETCH(int, next);
    QFETCH(bool, gap);
    TMFileReader r;
    r.FMFileLastIndex = lastRead;
    TDUR207_status st{};
    st.mfile_rec_count = uint16_t(count);
    st.mfile_last_index = uint16_t(meterLast);
    const TDateTime newest = sinceNewest < 0 ? 0.0 : kNow - sinceNewest * kMs;
    const auto step = r.OnStatus(st, kNow, newest);
    QCOMPARE(step.Next == TMFileReader::nsRead ? step.RecNo : -1, next);
    QCOMPARE(r.FAddNullPoint, gap);
}

void TestVAWHistory::readerRetries_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("retries");
    for (TMBCBError e : {cbeTimeout, cbeIncomplete, cbeCRC, cbeResponseMismatch, cbe_GATEWAY_TARGET_DEVICE_FAILED_TO_RESPO})
        QTest::addRow("%s", qPrintable(MBErrorText(e))) << int(e) << 2;
    for (TMBCBError e : {cbePortClosed, cbeBreaked, cbe_ILLEGAL_DATA_ADDRESS, cbe_SERVER_DEVICE_BUSY})
        QTest::addRow("%s", qPrintable(MBErrorText(e))) << int(e) << 0;
}

void TestVAWHistory::readerRetries()
{
    QFETCH(int, error);
    QFETCH(int, retries);
    TVAWLiveData d;
    TDUR207_status st{};
    st.mfile_rec_count = 8;
    st.mfile_last_index = 4;
    const auto first = d.OnStatus(st, kNow);
    int repeated = 0;
    auto step = d.OnAnswer(false, TMBCBError(error), {}, st, kNow).Step;
    while (step.Next == TMFileReader::nsRead && repeated < 10) {
        QCOMPARE(step.RecNo, first.RecNo);
        ++repeated;
        step = d.OnAnswer(false, TMBCBError(error), {}, st, kNow).Step;
    }
    QCOMPARE(repeated, retries);
    QCOMPARE(step.Next, TMFileReader::nsNone);
    QCOMPARE(d.History.ValuesCount(), 0);
    // A success resets the count: the next failure is repeated again.
    d.OnAnswer(true, cbeNoError, Rec(1000), st, kNow);
    QCOMPARE(d.Reader.FErrorCount, 0);
}

void TestVAWHistory::chainCatchesUp()
{
    TFakeRing ring(8);
    ring.Append(8);
    TVAWLiveData d;
    // First cycle: the whole ring, oldest first, behind one gap entry.
    QCOMPARE(Poll(d, ring, kNow), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(d.History.ValuesCount(), 9);
    QVERIFY(d.History.GetValues(0).NullPoint);
    // Two seconds later six records are new; exactly those are read.
    ring.Append(6);
    TDateTime now = kNow + 2000 * kMs;
    QCOMPARE(Poll(d, ring, now), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(d.History.ValuesCount(), 15);
    for (int i = 2; i < 15; ++i) {
        QVERIFY(!d.History.GetValues(i).NullPoint);
        QCOMPARE(MsBetween(d.History.GetValues(i - 1).dt, d.History.GetValues(i).dt), 320);
    }
    QCOMPARE(d.FMsrValues.system_time_ms, ring.Ticks);
    // A status soon after, with nothing new, reads nothing: the next index
    // holds an old record, and the chain would go round the whole ring.
    now += 300 * kMs;
    QVERIFY(Poll(d, ring, now).empty());
    QCOMPARE(d.History.ValuesCount(), 15);
    ring.Append(1);
    QCOMPARE(Poll(d, ring, now + 320 * kMs), std::vector<int>{6});
}

void TestVAWHistory::chainResynchronisesWithGap()
{
    TFakeRing ring(8);
    ring.Append(8);
    TVAWLiveData d;
    Poll(d, ring, kNow);
    const int before = d.History.ValuesCount();
    // The link was down for 30 s; the ring has turned over several times.
    ring.Append(94);
    const TDateTime now = kNow + 30000 * kMs;
    const auto reads = Poll(d, ring, now);
    QCOMPARE(int(reads.size()), 8);
    QCOMPARE(reads.front(), (ring.Last + 1) % 8); // from the oldest record of the ring
    QCOMPARE(d.History.ValuesCount(), before + 9);
    QVERIFY(d.History.GetValues(before).NullPoint);
    QCOMPARE(d.History.GetValues(before).dt, d.History.GetValues(before + 1).dt);
    QCOMPARE(d.History.At(d.History.ValuesCount() - 1).data.system_time_ms, ring.Ticks);
}

void TestVAWHistory::chartAddsOnlyMissingPoints()
{
    TMeasurementHistory h;
    TVAWScale s;
    TVAWChartData c;
    for (uint32_t i = 0; i < 10; ++i)
        h.StoreValues(Rec(1000 + 320 * i, 0, 230 + float(i)), i == 3, 0, kNow);
    QCOMPARE(c.Update(h, s, mgCurrent, 0, 6), 10);
    QCOMPARE(c.Update(h, s, mgCurrent, 0, 6), 0);
    for (int l = 0; l < 4; ++l)
        QCOMPARE(c.Lines[l].Count(), 10);
    QVERIFY(c.Lines[0].At(3).Gap);
    QCOMPARE(c.Lines[3].At(4).Y, 0.25);
    h.StoreValues(Rec(1000 + 320 * 10, 0, 240), false, 0, kNow);
    QCOMPARE(c.Update(h, s, mgVoltage, 200, 0), 1);
    QCOMPARE(c.Lines[0].At(10).Y, 240.0);
    QCOMPARE(c.Bars[2], 242.0);
    QCOMPARE(c.LimitMinimal, 200.0);
    QCOMPARE(c.LimitMaximal, 0.0); // a limit of 0 draws no line
    QCOMPARE(c.LimitX0, h.OldestDT());
    QCOMPARE(c.LimitX1, h.NewestDT());
}

void TestVAWHistory::chartFollowsRingOverwrite()
{
    // A small ring shows what 50001 entries do to a 50000-entry history.
    TMeasurementHistory h(5);
    TVAWScale s;
    TVAWChartData c;
    h.StoreValues(Rec(1000, 0, 1), true, 0, kNow); // a gap entry and its record share a time
    h.StoreValues(Rec(1000, 0, 1), false, 0, kNow);
    for (uint32_t i = 1; i < 4; ++i)
        h.StoreValues(Rec(1000 + 320 * i, 0, float(i + 1)), false, 0, kNow);
    c.AddEvent(h.GetValues(0).dt, "RESTART");
    c.Update(h, s, mgVoltage, 0, 0);
    QCOMPARE(c.Lines[0].Count(), 5);
    h.StoreValues(Rec(1000 + 320 * 4, 0, 5), false, 0, kNow); // overwrites the gap entry
    QCOMPARE(c.Update(h, s, mgVoltage, 0, 0), 1);
    QCOMPARE(c.Lines[0].Count(), 5);
    QVERIFY(!c.Lines[0].At(0).Gap);
    QCOMPARE(c.Lines[0].At(4).Y, 5.0); // the newest sample is there although two entries shared a time
    QCOMPARE(int(c.Events.size()), 1);   // the event's time is still held
    h.StoreValues(Rec(1000 + 320 * 5, 0, 6), false, 0, kNow);
    c.Update(h, s, mgVoltage, 0, 0);
    QCOMPARE(c.Lines[0].At(0).Y, 2.0);
    QCOMPARE(c.Lines[0].At(4).Y, 6.0);
    QVERIFY(c.Events.empty());
}

void TestVAWHistory::chartTotalPowersAndEmptyHistory()
{
    TMeasurementHistory h;
    TVAWScale s;
    TVAWChartData c;
    auto m = Rec(1000);
    m.PmeanT = 3;
    m.QmeanT = 1;
    m.SAmeanT = 4;
    h.StoreValues(m, false, 0, kNow);
    c.Update(h, s, mgPowerPQSTotal, 0, 30);
    QCOMPARE(c.Lines[3].Count(), 0); // Total receives no points
    QCOMPARE(c.Bars, (std::array<double, 3>{3, 1, 4}));
    QCOMPARE(c.LimitMaximal, 0.0);   // one entry: no limit lines yet

    h.Clear();
    c.AddEvent(kNow, "x");
    QCOMPARE(c.Update(h, s, mgPowerPQSTotal, 0, 30), 0);
    QCOMPARE(c.Bars, (std::array<double, 3>{0, 0, 0}));
    QCOMPARE(c.Lines[0].Count(), 0);
    QVERIFY(c.Events.empty());
}

void TestVAWHistory::chartPaging()
{
    TMeasurementHistory h;
    TVAWScale s;
    TVAWChartData c;
    QCOMPARE(c.PageCount(), 1);
    for (uint32_t i = 0; i < 5001; ++i)
        h.StoreValues(Rec(1000 + 320 * i), false, 0, kNow);
    c.Update(h, s, mgVoltage, 0, 0);
    QCOMPARE(c.PageCount(), 3);
    QCOMPARE(c.PageRange(1), std::make_pair(0, 2500));
    QCOMPARE(c.PageRange(3), std::make_pair(5000, 5001));
    QCOMPARE(c.PageRange(9), std::make_pair(5000, 5001)); // clamped to the last page
    const auto x = c.PageXRange(2);
    QCOMPARE(x.first, c.Lines[0].At(2500).X);
    QCOMPARE(x.second, c.Lines[0].At(4999).X);
    QCOMPARE(c.Lines[0].LowerBound(x.first), 2500);
}

QTEST_GUILESS_MAIN(TestVAWHistory)
#include "tst_vawhistory.moc"
