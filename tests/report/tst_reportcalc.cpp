// The report figures against values the test works out from the raw quarter
// hours it generated: energy increments summed per day or month, the peak,
// shares of in-band voltage means and event counts.

#include "common/MarkingTranslator.h"
#include "report/ReportCalc.h"
#include "report/ReportDocument.h"
#include "report/ReportJob.h"

#include <QSignalSpy>
#include <QTest>

#include <cstring>

#include <cmath>
#include <map>
#include <set>

namespace {

// Converts a local calendar date and time into the report's second count by way of a Qt date-time,
// so every expected period boundary in these tests is local midnight unless an hour or minute is
// given.
int64_t At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return ReportSecs(DateTimeFromQt(QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute))));
}

// Packs report seconds into the 32-bit time stamp the record headers carry; both fixtures stamp
// their records through it.
uint32_t Packed(int64_t ASecs)
{
    return PackDateTime(ReportDateTime(ASecs));
}

// A generated meter: quarter hour i imports Inc(i) Wh, Q+ half of it,
// exports 10 Wh every third quarter; its voltage mean wanders around 230 V
// and leaves the band every 17th quarter.
struct TFixture
{
    // Holds one record per quarter that is not skipped, in time order.
    std::vector<TDUR207_filerec_aggregated> Records;
    std::map<int64_t, int64_t> ImportWh; // per quarter-hour start, also for quarters without a record
    std::map<int64_t, int64_t> ExportWh;
    // Points into Records, so it stays valid only while Records is not resized after construction.
    std::map<int64_t, const TDUR207_filerec_aggregated *> ByTime;

    // The increment in Wh of quarter AI, always 100..349: Inc(0) = 100, Inc(1) = 137, Inc(7) = 100
    // + 259 % 250 = 109.
    static int64_t Inc(int64_t AI) { return 100 + (AI * 37) % 250; }

    // Quarters [AFrom, ATo); ASkip: quarter starts without a record; the
    // counters keep counting over them. AResetAt: counters restart at 0 there.
    TFixture(int64_t AFrom, int64_t ATo, const std::set<int64_t> &ASkip = {}, int64_t AResetAt = 0)
    {
        // Starting counters in Wh: 5000 kWh import and 1000 kVArh Q+. They are far from zero, so a
        // result that reported a raw counter instead of a difference would be off by thousands of
        // kWh.
        int64_t imp = 5'000'000, qp = 1'000'000, exp = 0;
        // i counts every quarter, skipped ones included, so Inc(i) and all the i % N patterns stay
        // on the same quarters whether or not there is a hole.
        int64_t i = 0;
        for (int64_t t = AFrom; t < ATo; t += kReportQuarterSecs, ++i) {
            // The reset comes before this quarter's increment is added, so the record at AResetAt
            // holds only that quarter's Wh and its counter is lower than the previous one.
            if (t == AResetAt)
                imp = qp = exp = 0;
            // Export is 10 Wh in quarters 0, 3, 6, … and 0 Wh in the others.
            const int64_t inc = Inc(i), out = i % 3 == 0 ? 10 : 0;
            // Each record stores the counters after its own quarter has been added, so the record
            // stamped t carries the counter reading at t + 15 min.
            imp += inc;
            qp += inc / 2;
            exp += out;
            // The increments are kept even for skipped quarters, because counter differences
            // across a hole still include them and the expected sums must too.
            ImportWh[t] = inc;
            ExportWh[t] = out;
            // A skipped quarter still advances the counters above, so the next record's counter
            // covers the hole.
            if (ASkip.count(t))
                continue;
            TDUR207_filerec_aggregated r{};
            r.header.datetime = Packed(t);
            // Each counter is split into whole kWh and the Wh remainder: 5,000,100 Wh is stored as
            // 5000 kWh and 100 Wh.
            r.energy.AP_energy_kWh = uint32_t(imp / 1000);
            r.energy.AP_energy_Wh = uint16_t(imp % 1000);
            r.energy.AP_RP_energy_kVArh = uint32_t(qp / 1000);
            r.energy.AP_RP_energy_VArh = uint16_t(qp % 1000);
            r.energy.AN_energy_kWh = uint32_t(exp / 1000);
            r.energy.AN_energy_Wh = uint16_t(exp % 1000);
            // The quarter's mean power in kW (Wh × 4 / 1000) plus 0..0.10 from i % 11, so the peak
            // need not fall on the largest increment. For example, Inc 100 with i % 11 = 3 gives
            // 0.43 kW.
            r.max_APP15m = float(inc * 4 / 1000.0 + (i % 11) * 0.01);
            r.avg.PmeanT = float(inc * 4 / 1000.0);
            // Every 17th quarter has a mean of 200 V. The others cycle through 226..234 V.
            r.avg.Urms = i % 17 == 0 ? 200.0f : float(226 + i % 9);
            // The minimum lies 0..4 V below the mean and the maximum 0..6 V above it, so the
            // extremes are not at the means.
            r.min.Urms = r.avg.Urms - float(i % 5);
            r.max.Urms = r.avg.Urms + float(i % 7);
            // THDU steps 0, 0.9, … 8.1 % over ten quarters. Only i % 10 == 9 reaches 8.1 %, and
            // that same quarter gets the THD event below.
            r.avg.THDU = float((i % 10) * 0.9);
            // Event counters: 2 sags on each 17th quarter, 1 phase loss every 50th, 1 overvoltage
            // every 23rd and 1 THD event every tenth.
            r.cnt.voltage_sag = uint16_t(i % 17 == 0 ? 2 : 0);
            r.cnt.phase_loss = uint16_t(i % 50 == 0 ? 1 : 0);
            r.cnt.overvoltage = uint16_t(i % 23 == 0 ? 1 : 0);
            r.cnt.THDU = uint16_t(i % 10 == 9 ? 1 : 0);
            Records.push_back(r);
        }
        // Filled only after the loop, because push_back may reallocate Records and move records
        // that pointers taken earlier would still address.
        for (const auto &r : Records)
            ByTime[ReportRecordSecs(r)] = &r;
    }

    // Sums the Wh increments of quarter starts in [AFrom, ATo) as integers and divides once,
    // giving kWh; quarters outside the map simply add nothing.
    double SumKWh(const std::map<int64_t, int64_t> &AWh, int64_t AFrom, int64_t ATo) const
    {
        int64_t sum = 0;
        for (auto it = AWh.lower_bound(AFrom); it != AWh.end() && it->first < ATo; ++it)
            sum += it->second;
        return sum / 1000.0;
    }
};

// P1 as the meter writes it: per sample a tick item, then UrmsA..C of the
// phases in AMask (bit 0 = L1); Volts(phase, t) gives the value. Ticks count
// milliseconds from AFrom, the first record's time anchors them.
struct TStreamFixture
{
    std::vector<TDUR207_filerec_mstream> Records;

    template <class TVolts>
    TStreamFixture(int64_t AFrom, int64_t ATo, int64_t AStep, int AMask, TVolts AVolts)
    {
        // r collects items until it is full. It is then pushed and replaced by an empty record, so
        // one sample's items can be split across two records.
        TDUR207_filerec_mstream r{};
        auto put = [&](int64_t ARecordTime, uint8_t AId, const void *AValue) {
            // A record takes the time of the sample whose item opens it.
            if (r.count == 0)
                r.header.datetime = Packed(ARecordTime);
            r.items[r.count].id = AId;
            // Every item value is 4 bytes wide, holding either the uint32 tick or the float
            // voltage.
            std::memcpy(r.items[r.count].value, AValue, 4);
            if (++r.count == TDUR207_filerec_mstream::kItemCount) {
                Records.push_back(r);
                r = {};
            }
        };
        for (int64_t t = AFrom; t < ATo; t += AStep) {
            // Milliseconds since AFrom. With a 300 s step the ticks are 0, 300000, 600000, …
            const uint32_t tick = uint32_t((t - AFrom) * 1000);
            // Each sample starts with its tick item, followed by the voltages of the selected
            // phases.
            put(t, TDUR207_mstream_item::kIdTicks, &tick);
            // Bit k of AMask selects phase k + 1, and its voltage goes out with item id 16 + k;
            // mask 7 writes all three, mask 1 writes only L1.
            for (int k = 0; k < 3; ++k)
                if (AMask & (1 << k)) {
                    // Stored as float, which is why the expected values in phaseVoltages are
                    // rounded through float as well.
                    const float v = float(AVolts(k + 1, t));
                    put(t, uint8_t(16 + k), &v);
                }
        }
        // Flushes the last, partly filled record.
        if (r.count)
            Records.push_back(r);
    }
};

// A source of fixed meters for the job: Load hands out the records of the
// serial, "bad" fails.
TReportMeterData Meter(const QString &ASerial, std::vector<TDUR207_filerec_aggregated> ARecords)
{
    // The identity gets only a source and a serial; nominal voltage and THD limit keep their
    // defaults unless a test sets them.
    TReportMeterData m;
    m.Identity.Source = QStringLiteral("archiv");
    m.Identity.Serial = ASerial;
    m.Records = std::move(ARecords);
    return m;
}

// Serves fixed meter data from memory: Load ignores the requested time span and returns all stored
// records, so the report code itself must drop records outside the period.
class TFixedSource final : public TReportSource
{
public:
    std::map<QString, TReportMeterData> Meters;
    // Offers at most one serial, the smallest key of the map.
    QStringList Serials() override { return Meters.empty() ? QStringList{} : QStringList{Meters.begin()->first}; }
    std::optional<TReportMeterData> Load(const QString &ASerial, TDateTime, TDateTime, QString *AError) override
    {
        const auto it = Meters.find(ASerial);
        // An unknown serial yields no data and an error text naming the serial;
        // jobCancelAndFailure compares that text word for word.
        if (it == Meters.end()) {
            *AError = QStringLiteral("Elektroměr %1 v archivu není.").arg(ASerial);
            return std::nullopt;
        }
        return it->second;
    }
};

} // namespace

class TstReportCalc : public QObject
{
    Q_OBJECT
private slots:
    void energyRows_data();
    void energyRows();
    void incompleteAndReset();
    void peakAndPowerFactor();
    void voltageQuality();
    void voltageVerdict_data();
    void voltageVerdict();
    void phaseVoltages_data();
    void phaseVoltages();
    void periodChoice_data();
    void periodChoice();
    void jobOverMeters();
    void jobCancelAndFailure();
    void documentTextsTranslated_data();
    void documentTextsTranslated();
};

// Each row gives a period, an optional hole of consecutive missing quarters inside it, and the
// number of report rows expected. Short periods come in daily rows and three months in monthly
// rows.
void TstReportCalc::energyRows_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("holeFrom"); // quarters without a record, inside the period
    QTest::addColumn<int>("holeQuarters");
    // Two days give 2 rows, a week 7, January to March 3. A 24-hour period from noon to noon
    // crosses one midnight and so gives 2 rows.
    QTest::addColumn<int>("rows");

    QTest::newRow("two whole days") << qint64(At(2026, 3, 10)) << qint64(At(2026, 3, 12)) << qint64(0) << 0 << 2;
    // 8 quarters from 10:00 make a hole of two hours.
    QTest::newRow("a two-hour hole inside a day")
        << qint64(At(2026, 3, 10)) << qint64(At(2026, 3, 12)) << qint64(At(2026, 3, 11, 10)) << 8 << 2;
    // The hole starts at 00:15, so the record at 00:00 on the first of the month, and with it the
    // counter at 00:15, still exists.
    QTest::newRow("a week crossing a month")
        << qint64(At(2026, 3, 28)) << qint64(At(2026, 4, 4)) << qint64(At(2026, 4, 1, 0, 15)) << 3 << 7;
    QTest::newRow("three months by month")
        << qint64(At(2026, 1, 1)) << qint64(At(2026, 4, 1)) << qint64(At(2026, 2, 14, 6)) << 40 << 3;
    QTest::newRow("period starting at noon")
        << qint64(At(2026, 3, 10, 12)) << qint64(At(2026, 3, 11, 12)) << qint64(0) << 0 << 2;
}

void TstReportCalc::energyRows()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, holeFrom);
    QFETCH(int, holeQuarters);
    QFETCH(int, rows);

    std::set<int64_t> skip;
    // Quarter starts holeFrom, holeFrom + 900, … (holeQuarters of them); none when holeQuarters is
    // 0.
    for (int k = 0; k < holeQuarters; ++k)
        skip.insert(holeFrom + k * kReportQuarterSecs);
    // One quarter hour before the period so that the starting counters exist.
    const TFixture fx(from - kReportQuarterSecs, to, skip);
    // The records reach one quarter before the period and end at to, so every row has counters at
    // both of its ends.
    const TReportEnergyResult res = ReportEnergy(fx.Records, {from, to});

    QCOMPARE(int(res.Rows.size()), rows);
    for (const TReportEnergyRow &row : res.Rows) {
        QVERIFY(row.Energy);
        // A hole inside a row leaves it complete, because the counter difference between its end
        // records still covers the missing quarters.
        QVERIFY(row.Complete);
        // The counter differences telescope, so each row's energy equals the sum of its quarters'
        // increments.
        QCOMPARE(row.Energy->AP, fx.SumKWh(fx.ImportWh, row.Period.From, row.Period.To));
        QCOMPARE(row.Energy->AN, fx.SumKWh(fx.ExportWh, row.Period.From, row.Period.To));
        int present = 0;
        for (int64_t t = row.Period.From; t < row.Period.To; t += kReportQuarterSecs)
            present += fx.ByTime.count(t) ? 1 : 0;
        QCOMPARE(row.Present, present);
        // The number of quarters in the row's period, e.g. 96 for a whole day.
        QCOMPARE(row.Expected, int((row.Period.To - row.Period.From) / kReportQuarterSecs));
    }
    QVERIFY(res.Total.Energy);
    QCOMPARE(res.Total.Energy->AP, fx.SumKWh(fx.ImportWh, from, to));
    // The hole is listed, not bridged silently.
    if (holeQuarters == 0) {
        // The hole must come back as exactly one missing range whose To is its From plus the
        // quarters, e.g. 8 quarters from 10:00 end at 12:00.
        QVERIFY(res.Missing.empty());
    } else {
        QCOMPARE(int(res.Missing.size()), 1);
        QCOMPARE(res.Missing[0].From, holeFrom);
        QCOMPARE(res.Missing[0].Quarters, holeQuarters);
        QCOMPARE(res.Missing[0].To, holeFrom + holeQuarters * kReportQuarterSecs);
    }
}

void TstReportCalc::incompleteAndReset()
{
    const int64_t d10 = At(2026, 3, 10), d11 = At(2026, 3, 11), d12 = At(2026, 3, 12);
    {
        // No record before the period and none at the end of the second
        // day: both rows are marked and carry only what the records cover.
        const TFixture fx(d10, d12 - kReportQuarterSecs);
        // The first record is the one at d10 00:00, which already includes its own quarter, so the
        // counter at the start of the period is missing.
        const TReportEnergyResult res = ReportEnergy(fx.Records, {d10, d12});
        QCOMPARE(int(res.Rows.size()), 2);
        QVERIFY(!res.Rows[0].Complete);
        QVERIFY(res.Rows[0].Energy);
        // Day one starts from the counter at 00:15, so the increment of its first quarter drops
        // out of the sum.
        QCOMPARE(res.Rows[0].Energy->AP, fx.SumKWh(fx.ImportWh, d10 + kReportQuarterSecs, d11));
        QVERIFY(!res.Rows[1].Complete);
        // The last record (23:30) carries the counters at 23:45.
        QCOMPARE(res.Rows[1].Energy->AP, fx.SumKWh(fx.ImportWh, d11, d12 - kReportQuarterSecs));
        // The only missing range is the last quarter, 23:45 of the second day.
        QCOMPARE(int(res.Missing.size()), 1);
        QCOMPARE(res.Missing[0].From, d12 - kReportQuarterSecs);
    }
    {
        // A hole over midnight takes the counters at the day boundary away:
        // both days are marked, the period total is still exact.
        const TFixture fx(d10 - kReportQuarterSecs, d12, {d11 - kReportQuarterSecs, d11});
        // The skipped quarters are 23:45 and 00:00, which removes the counter at midnight that
        // both days share. The first and last counters of the whole period still exist.
        const TReportEnergyResult res = ReportEnergy(fx.Records, {d10, d12});
        QVERIFY(!res.Rows[0].Complete);
        QVERIFY(!res.Rows[1].Complete);
        QVERIFY(res.Total.Complete);
        QCOMPARE(res.Total.Energy->AP, fx.SumKWh(fx.ImportWh, d10, d12));
    }
    {
        // A day without any record has no value at all.
        const TFixture fx(d10 - kReportQuarterSecs, d11);
        // The records end with the quarter 23:45 of the first day, so the second day has neither a
        // start nor an end counter.
        const TReportEnergyResult res = ReportEnergy(fx.Records, {d10, d12});
        QVERIFY(res.Rows[0].Energy);
        // An absent value, not zero, marks a day that cannot be computed.
        QVERIFY(!res.Rows[1].Energy);
        QCOMPARE(res.Rows[1].Present, 0);
        // The period total is incomplete as well, since its end counter is missing.
        QVERIFY(!res.Total.Complete);
    }
    {
        // Counters cleared during the second day: no made-up difference.
        const TFixture fx(d10 - kReportQuarterSecs, d12, {}, d11 + 3600);
        // The counters restart at 01:00 on the second day.
        const TReportEnergyResult res = ReportEnergy(fx.Records, {d10, d12});
        // The first day ends before the reset and keeps its value.
        QVERIFY(res.Rows[0].Energy);
        QVERIFY(!res.Rows[1].Energy);
        // The second day's note must mention the reset.
        QVERIFY(res.Rows[1].Note.contains(QStringLiteral("vynulování")));
        // No period total either, because the reset falls inside the period.
        QVERIFY(!res.Total.Energy);
    }
}

void TstReportCalc::peakAndPowerFactor()
{
    // Three days that cross from March into April.
    const int64_t from = At(2026, 3, 30), to = At(2026, 4, 2);
    const TFixture fx(from - kReportQuarterSecs, to);
    const TReportEnergyResult res = ReportEnergy(fx.Records, {from, to});
    // The expected peak is the largest max_APP15m at or after from. The strict > keeps the
    // earliest time on a tie, and the record before the period is excluded.
    double peak = -1;
    int64_t peakAt = 0;
    for (const auto &[t, r] : fx.ByTime)
        if (t >= from && r->max_APP15m > peak)
            peak = r->max_APP15m, peakAt = t;
    QVERIFY(res.PeakKW);
    QCOMPARE(*res.PeakKW, peak);
    QCOMPARE(res.PeakAt, peakAt);
    // The record before the period is only its starting counter.
    QCOMPARE(int(res.LoadCurve.size()), int((to - from) / kReportQuarterSecs));
    // Three days are 288 quarters.
    const double p = fx.SumKWh(fx.ImportWh, from, to);
    // Q+ was advanced by integer halves, so Inc 137 adds 68 VArh, and the expectation sums the
    // halves the same way.
    int64_t qWh = 0;
    for (auto it = fx.ImportWh.lower_bound(from); it != fx.ImportWh.end() && it->first < to; ++it)
        qWh += it->second / 2;
    QVERIFY(res.PowerFactor);
    // The expected power factor is P / √(P² + Q²) over the period, checked to within 1e-12.
    QVERIFY(std::abs(*res.PowerFactor - p / std::sqrt(p * p + (qWh / 1000.0) * (qWh / 1000.0))) < 1e-12);
}

void TstReportCalc::voltageQuality()
{
    const int64_t from = At(2026, 3, 9), to = At(2026, 3, 16);
    // Twelve quarters from 03:00 on 12 March (the fourth day, Rows[3]) are missing.
    std::set<int64_t> skip;
    for (int k = 0; k < 12; ++k)
        skip.insert(At(2026, 3, 12, 3) + k * kReportQuarterSecs);
    const TFixture fx(from, to, skip);
    // Nominal 230 V with an 8 % THD limit; the band is 0.9..1.1 × 230 = 207..253 V.
    const TReportVoltageResult res = ReportVoltage(fx.Records, {from, to}, 230.0, 8.0);

    int present = 0, inBand = 0, thdWithin = 0;
    double minU = 1e9, maxU = -1;
    int64_t minAt = 0, maxAt = 0;
    uint64_t sags = 0, loss = 0, over = 0, thd = 0;
    // The fixture starts at from, so every record lies in the period and all of them count.
    for (const auto &[t, r] : fx.ByTime) {
        ++present;
        inBand += r->avg.Urms >= 207.0f && r->avg.Urms <= 253.0f;
        // Only the quarters with 8.1 % THD exceed the limit.
        thdWithin += r->avg.THDU <= 8.0f;
        if (r->min.Urms < minU)
            minU = r->min.Urms, minAt = t;
        if (r->max.Urms > maxU)
            maxU = r->max.Urms, maxAt = t;
        sags += r->cnt.voltage_sag, loss += r->cnt.phase_loss, over += r->cnt.overvoltage, thd += r->cnt.THDU;
    }
    // 7 days × 96 = 672 quarters are expected, whatever is missing.
    QCOMPARE(res.Total.Expected, 7 * 96);
    QCOMPARE(res.Total.Present, present);
    QCOMPARE(res.Total.InBand, inBand);
    QCOMPARE(*res.SharePct, 100.0 * inBand / present);
    QCOMPARE(*res.Total.MinU, minU);
    QCOMPARE(res.MinAt, minAt);
    QCOMPARE(*res.Total.MaxU, maxU);
    QCOMPARE(res.MaxAt, maxAt);
    QCOMPARE(res.Total.Sags, sags);
    QCOMPARE(res.Total.Interruptions, loss);
    QCOMPARE(res.Total.Overvoltages, over);
    QCOMPARE(res.Total.THDEvents, thd);
    QCOMPARE(res.THDWithin, thdWithin);
    QCOMPARE(int(res.Rows.size()), 7);
    QCOMPARE(res.Rows[3].Present, 96 - 12);
    QCOMPARE(int(res.Missing.size()), 1);
    QCOMPARE(res.Missing[0].Quarters, 12);
    // Every 17th mean is 200 V (below 0.9 x 230 V but above 0.85 x): 94 % in band.
    QVERIFY(res.Judged);
    // The 200 V means fall below 207 V, so the band check fails; the quarters at 8.1 % THD also
    // exceed the limit.
    QCOMPARE(res.Verdict, QStringLiteral("mimo meze"));
}

void TstReportCalc::voltageVerdict_data()
{
    // A nominal voltage of 0 means it is unknown, and a THD limit of 0 means no limit is set.
    QTest::addColumn<double>("nominal");
    QTest::addColumn<double>("thdLimit");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<QString>("verdict");

    // The fixture's means lie at 200 V (1 in 17) and 226..234 V; avg.THDU
    // runs 0..8,1 % (8,1 % in one quarter of ten).
    QTest::newRow("nominal 220 V: all within 0.9..1.1") << 220.0 << 9.0 << true << "v mezích";
    // With 220 V the band is 198..242 V, which holds both 200 V and 226..234 V. A limit of 9 %
    // clears the 8.1 % THD values, while a limit of 8 % does not.
    QTest::newRow("THD limit 8 %: one in ten over it") << 220.0 << 8.0 << true << "mimo meze";
    // With no limit, THD takes no part in the verdict.
    QTest::newRow("no THD limit set") << 220.0 << 0.0 << true << "v mezích";
    // With 240 V the band is 216..264 V, and the 200 V means fall outside it.
    QTest::newRow("nominal 240 V: 200 V means out of band") << 240.0 << 9.0 << true << "mimo meze";
    // With no records there is nothing to judge, even though the limits are known.
    QTest::newRow("no records") << 230.0 << 8.0 << false << "nelze posoudit: v období nejsou data";
    QTest::newRow("nominal unknown") << 0.0 << 8.0 << true << "nelze posoudit: není známo jmenovité napětí";
}

void TstReportCalc::voltageVerdict()
{
    QFETCH(double, nominal);
    QFETCH(double, thdLimit);
    QFETCH(bool, withData);
    QFETCH(QString, verdict);
    const int64_t from = At(2026, 3, 9), to = At(2026, 3, 10);
    const TFixture fx(from, to);
    const TReportVoltageResult res =
        ReportVoltage(withData ? fx.Records : std::vector<TDUR207_filerec_aggregated>{}, {from, to}, nominal, thdLimit);
    QCOMPARE(res.Verdict, verdict);
}

void TstReportCalc::phaseVoltages_data()
{
    QTest::addColumn<int>("mask");       // phases P1 records
    QTest::addColumn<int>("sagPhase");   // 0: none
    QTest::addColumn<double>("sagVolts"); // its value during 10:00..10:30
    QTest::addColumn<qint64>("streamFrom"); // P1 starts this many seconds after the period
    QTest::addColumn<QStringList>("verdicts");

    QTest::newRow("three phases in band") << 7 << 0 << 0.0 << qint64(0) << QStringList{"v mezích", "v mezích", "v mezích"};
    // Six 5-minute samples of 200 V make two quarters out of the 207..253 V band, which is still
    // above 0.85 × 230 = 195.5 V, so L2 keeps its verdict.
    QTest::newRow("L2 at 200 V for half an hour: two quarters out of band, above the floor")
        << 7 << 2 << 200.0 << qint64(0) << QStringList{"v mezích", "v mezích", "v mezích"};
    // 150 V lies below 195.5 V, and only that phase fails.
    QTest::newRow("L3 at 150 V: under 85 % of nominal")
        << 7 << 3 << 150.0 << qint64(0) << QStringList{"v mezích", "v mezích", "mimo meze"};
    QTest::newRow("P1 records L1 only") << 1 << 0 << 0.0 << qint64(0) << QStringList{"v mezích"};
    // The samples start at noon, so the phases have 48 quarters of the 96.
    QTest::newRow("P1 from noon only: half the quarters")
        << 7 << 0 << 0.0 << qint64(12 * 3600) << QStringList{"v mezích", "v mezích", "v mezích"};
    // The samples start a day after the period ends, so the result has no phases.
    QTest::newRow("no P1 in the period") << 7 << 0 << 0.0 << qint64(2 * 86400) << QStringList{};
}

void TstReportCalc::phaseVoltages()
{
    QFETCH(int, mask);
    QFETCH(int, sagPhase);
    QFETCH(double, sagVolts);
    QFETCH(qint64, streamFrom);
    QFETCH(QStringList, verdicts);
    const int64_t from = At(2026, 3, 31), to = At(2026, 4, 1);
    // The sag quarters are 10:00 and 10:15.
    const int64_t sagFrom = At(2026, 3, 31, 10), sagTo = At(2026, 3, 31, 10, 30);
    // A sample every 5 minutes from an hour before the period to an hour after it.
    auto volts = [&](int APhase, int64_t AT) {
        if (APhase == sagPhase && AT >= sagFrom && AT < sagTo)
            return sagVolts;
        // Phase k varies between 225 + k and 231 + k V with the 5-minute index mod 7. The sample
        // at 07:00 gets 20 V more, so the maximum lies there.
        return 228.0 + APhase + double((AT / 300) % 7) - 3.0 + (AT == from + 7 * 3600 ? 20.0 : 0.0);
    };
    // A streamFrom of 0 means the samples start an hour before the period, so ReportPhaseVoltages
    // must itself drop the samples outside it.
    const int64_t streamStart = streamFrom ? from + streamFrom : from - 3600;
    const TStreamFixture fx(streamStart, to + 3600, 300, mask, volts);
    // The phases are expected in ascending order and only for the bits set in mask, which is why k
    // indexes the result separately from phase.
    const std::vector<TReportPhaseVoltage> phases = ReportPhaseVoltages(fx.Records, {from, to}, 230.0);

    QCOMPARE(int(phases.size()), int(verdicts.size()));
    int k = 0;
    // An empty verdict list means no phases at all; the size check above already proves that.
    for (int phase = 1; phase <= 3; ++phase) {
        if (!(mask & (1 << (phase - 1))) || verdicts.isEmpty())
            continue;
        const TReportPhaseVoltage &p = phases[k];
        // Worked out here from the samples the fixture wrote.
        std::map<int64_t, std::pair<double, int>> quarters;
        // Expected figures come from the same sample times and values the fixture wrote.
        int samples = 0;
        double minU = 1e9, maxU = -1;
        int64_t minAt = 0, maxAt = 0;
        // Walks the fixture's sample times and keeps only those inside [from, to).
        for (int64_t t = streamStart; t < to + 3600; t += 300) {
            if (t < from || t >= to)
                continue;
            // Rounded through float as the stored value was.
            const double v = float(volts(phase, t));
            ++samples;
            if (v < minU)
                minU = v, minAt = t;
            if (v > maxU)
                maxU = v, maxAt = t;
            // Each sample goes into the quarter that t / 900 × 900 floors it to: 10:05 and 10:10
            // fall into the 10:00 quarter, which averages its three samples.
            auto &q = quarters[t / 900 * 900];
            q.first += v;
            ++q.second;
        }
        int inBand = 0;
        // A quarter counts as in band when its mean lies within 207..253 V.
        for (const auto &[t, q] : quarters)
            inBand += q.first / q.second >= 207.0 && q.first / q.second <= 253.0;
        QCOMPARE(p.Phase, phase);
        QCOMPARE(p.Samples, samples);
        QCOMPARE(p.Quarters, int(quarters.size()));
        QCOMPARE(p.InBand, inBand);
        // The share is taken over quarters that have samples, not over 96: in the noon case the 48
        // quarters give 100 %.
        QCOMPARE(*p.SharePct, 100.0 * inBand / int(quarters.size()));
        QCOMPARE(*p.MinU, minU);
        QCOMPARE(p.MinAt, minAt);
        QCOMPARE(*p.MaxU, maxU);
        QCOMPARE(p.MaxAt, maxAt);
        QCOMPARE(p.InLimits ? QStringLiteral("v mezích") : QStringLiteral("mimo meze"), verdicts[k]);
        ++k;
    }
    // The voltage result carries the same figures.
    const TReportVoltageResult res = ReportVoltage({}, {from, to}, 230.0, 8.0, {}, fx.Records);
    // Here ReportVoltage gets no quarter-hour records, only the P1 records, and must still report
    // the same number of phases.
    QCOMPARE(int(res.Phases.size()), int(phases.size()));
}

void TstReportCalc::periodChoice_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("start"); // invalid: no period
    QTest::addColumn<QDate>("end");   // first day after the period

    // The end is always the first day after the period.
    QTest::newRow("day") << int(rspDay) << QDate(2026, 3, 31) << QDate() << QDate(2026, 3, 31) << QDate(2026, 4, 1);
    // A week runs Monday to Monday: Wednesday 1 April falls in the week 30 March to 6 April.
    QTest::newRow("week of a Wednesday, across a month")
        << int(rspWeek) << QDate(2026, 4, 1) << QDate() << QDate(2026, 3, 30) << QDate(2026, 4, 6);
    // A Sunday belongs to the week that began the Monday before, here still in the previous year.
    QTest::newRow("week of a Sunday, across a year")
        << int(rspWeek) << QDate(2027, 1, 3) << QDate() << QDate(2026, 12, 28) << QDate(2027, 1, 4);
    // 2028 is a leap year, and the month ends at 1 March whatever the length of February.
    QTest::newRow("February of a leap year")
        << int(rspMonth) << QDate(2028, 2, 17) << QDate() << QDate(2028, 2, 1) << QDate(2028, 3, 1);
    QTest::newRow("year") << int(rspYear) << QDate(2026, 7, 9) << QDate() << QDate(2026, 1, 1) << QDate(2027, 1, 1);
    // A range includes its To date, so the end is the day after it.
    QTest::newRow("range includes its last day")
        << int(rspRange) << QDate(2026, 3, 30) << QDate(2026, 4, 2) << QDate(2026, 3, 30) << QDate(2026, 4, 3);
    QTest::newRow("range of one day") << int(rspRange) << QDate(2026, 3, 30) << QDate(2026, 3, 30)
                                      << QDate(2026, 3, 30) << QDate(2026, 3, 31);
    // A To date before From gives no period.
    QTest::newRow("range ending before it starts")
        << int(rspRange) << QDate(2026, 4, 2) << QDate(2026, 3, 30) << QDate() << QDate();
}

void TstReportCalc::periodChoice()
{
    QFETCH(int, span);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    const auto p = ReportPeriodFor(static_cast<TReportSpan>(span), from, to);
    // A valid start date in the row means a period must be returned.
    QCOMPARE(p.has_value(), start.isValid());
    if (!p)
        return;
    // Both ends are compared as local midnight through At.
    QCOMPARE(p->From, At(start.year(), start.month(), start.day()));
    QCOMPARE(p->To, At(end.year(), end.month(), end.day()));
}

// Two meters in turn: progress over both, the entered nominal voltage over
// the source's, the document with a summary and both sections.
void TstReportCalc::jobOverMeters()
{
    // Two days, 30 and 31 March.
    const int64_t from = At(2026, 3, 30), to = At(2026, 4, 1);
    // Both meters have records an hour beyond each side of the period. Meter 4712 lacks the
    // quarter at 06:00 on 31 March.
    const TFixture a(from - 3600, to + 3600), b(from - 3600, to + 3600, {At(2026, 3, 31, 6)});
    auto source = std::make_unique<TFixedSource>();
    source->Meters[QStringLiteral("4711")] = Meter(QStringLiteral("4711"), a.Records);
    source->Meters[QStringLiteral("4712")] = Meter(QStringLiteral("4712"), b.Records);
    TReportSourceFeed feed(std::move(source), true);
    TReportRequest request;
    request.Kind = rkVoltage;
    request.Period = {from, to};
    request.Serials = {QStringLiteral("4711"), QStringLiteral("4712")};
    request.NominalU = 220.0;
    TReportJob job(feed, request);
    // The spies are connected before Start so that no signal is lost.
    QSignalSpy finished(&job, &TReportJob::Finished);
    QSignalSpy progress(&job, &TReportJob::Progress);
    job.Start();
    // The job is still running right after Start, so the work runs later on the event loop; wait
    // spins that loop for up to 5 s.
    QVERIFY(job.Running());
    QVERIFY(finished.wait(5000));
    QVERIFY(!job.Running());
    const TReportDocument &doc = job.Document();
    QCOMPARE(int(doc.Meters.size()), 2);
    QVERIFY(doc.Summary);
    QCOMPARE(doc.Meters[1].Identity.Serial, QStringLiteral("4712"));
    QCOMPARE(doc.Meters[0].Voltage->NominalU, 220.0);
    // 2 × 96 − 1 = 191 quarters, one fewer because of the skipped quarter.
    QCOMPARE(doc.Meters[1].Voltage->Total.Present, 2 * 96 - 1);
    // The meters carry no P1 records, and the section says so among its facts.
    QVERIFY(doc.Meters[0].Facts.contains(QStringLiteral("Napětí fází (P1): v profilu P1 za období nejsou")));
    // Progress rises to 100 % and names the second meter on the way.
    int last = -1;
    // Each Progress carries a percentage that must never fall and a text that must, at some point,
    // name 4712 as meter 2 of 2.
    bool second = false;
    for (const auto &args : progress) {
        QVERIFY(args[0].toInt() >= last);
        last = args[0].toInt();
        second |= args[1].toString().contains(QStringLiteral("4712 (2 z 2)"));
    }
    QCOMPARE(last, 100);
    QVERIFY(second);
}

void TstReportCalc::jobCancelAndFailure()
{
    const int64_t from = At(2026, 3, 30), to = At(2026, 3, 31);
    auto source = std::make_unique<TFixedSource>();
    // Only 4711 is known, so loading 4712 fails.
    source->Meters[QStringLiteral("4711")] = Meter(QStringLiteral("4711"), TFixture(from - 900, to).Records);
    TReportSourceFeed feed(std::move(source), true);
    TReportRequest request;
    request.Period = {from, to};
    request.Serials = {QStringLiteral("4711"), QStringLiteral("4712")};

    // Cancelled before the first queued load ran: nothing more arrives.
    {
        TReportJob job(feed, request);
        QSignalSpy finished(&job, &TReportJob::Finished), cancelled(&job, &TReportJob::Cancelled),
            failed(&job, &TReportJob::Failed);
        job.Start();
        // Cancelled is counted at once with no waiting, so Cancel emits it before returning.
        job.Cancel();
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!job.Running());
        // Lets queued events run, so a load that still went ahead after the cancel would show up
        // as Finished or Failed.
        QTest::qWait(50);
        QCOMPARE(finished.count() + failed.count(), 0);
    }
    // A meter the source does not know fails the job with the source's words.
    {
        // 4711 loads, then 4712 fails, and the job reports the source's text unchanged.
        TReportJob job(feed, request);
        QSignalSpy finished(&job, &TReportJob::Finished), failed(&job, &TReportJob::Failed);
        job.Start();
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed[0][0].toString(), QStringLiteral("Elektroměr 4712 v archivu není."));
        QCOMPARE(finished.count(), 0);
    }
}

void TstReportCalc::documentTextsTranslated_data()
{
    // Both report kinds must pass the same text checks.
    QTest::addColumn<int>("kind");
    QTest::newRow("energy") << int(rkEnergy);
    QTest::newRow("voltage quality") << int(rkVoltage);
}

// Under an installed language every heading, fact, note, table caption and
// total, verdict and remark of the document comes from the catalogue; only
// figures, dates, symbols and what the meter told stay as they are.
void TstReportCalc::documentTextsTranslated()
{
    QFETCH(int, kind);
    const int64_t from = At(2026, 3, 9), to = At(2026, 3, 16);
    // Four missing quarters from 03:00 on 12 March and a counter reset at midnight on 14 March
    // give the first meter missing ranges and notes.
    std::set<int64_t> skip;
    for (int k = 0; k < 4; ++k)
        skip.insert(At(2026, 3, 12, 3) + k * kReportQuarterSecs);
    TReportMeterData hall = Meter(QStringLiteral("4711"), TFixture(from, to, skip, At(2026, 3, 14)).Records);
    hall.Identity.Description = QStringLiteral("Hall");
    // A known nominal voltage and THD limit let the voltage part reach a verdict.
    hall.Identity.NominalU = 230.0;
    hall.Identity.THDLimit = 8.0;
    // A quarter-hourly P1 for all three phases at a constant 228 + phase V.
    hall.Stream =
        TStreamFixture(from, to, 900, 7, [](int APhase, int64_t) { return 228.0 + APhase; }).Records;
    // A meter without records, whose section then lists the whole period as missing.
    const TReportMeterData empty = Meter(QStringLiteral("4712"), {});

    // The translator is installed only while the document is built, so only texts produced during
    // BuildReportDocument are checked.
    TMarkingTranslator translator({"ReportCalc", "ReportDocument"});
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const TReportDocument doc =
        BuildReportDocument(TReportKind(kind), {from, to}, {hall, empty}, QStringLiteral("1.0"),
                            QDateTime(QDate(2026, 3, 17), QTime(8, 0)));
    QCoreApplication::removeTranslator(&translator);

    // The period text is not required to be marked; it only goes through the final check.
    QStringList texts{doc.PeriodText};
    auto checkMarked = [&](const QString &AText) {
        QVERIFY2(TMarkingTranslator::Marked(AText), qPrintable(AText));
        texts << AText;
    };
    // A table caption must be marked. Its columns and cells may hold figures, so they only go
    // through the final check.
    auto checkTable = [&](const TReportTable &ATable) {
        checkMarked(ATable.Caption);
        texts << ATable.Columns;
        for (const QStringList &row : ATable.Rows)
            texts << row;
    };
    // Title, creation line and notes must all be marked.
    checkMarked(doc.Title);
    checkMarked(doc.MadeText);
    for (const QString &n : doc.Notes)
        checkMarked(n);
    QVERIFY(doc.Summary);
    checkTable(*doc.Summary);
    QCOMPARE(int(doc.Meters.size()), 2);
    for (const TReportMeterSection &m : doc.Meters) {
        for (const QString &f : m.Facts)
            checkMarked(f);
        for (const TReportTable &t : m.Tables) {
            checkTable(t);
            // The first column heading of each table is a word, so it must be marked.
            checkMarked(t.Columns.first());
        }
        checkMarked(m.Tables.front().Rows.back().first()); // the total of the period
        // Both meters have missing ranges: the first its four-quarter hole, the second the whole
        // week.
        QVERIFY(!m.Missing.isEmpty());
        for (const QString &line : m.Missing)
            checkMarked(line);
    }
    // What is left unmarked holds no Czech word.
    for (const QString &t : texts)
        QVERIFY2(!TMarkingTranslator::HasCzech(TMarkingTranslator::Unmarked(t)), qPrintable(t));
}

// Runs the tests under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(TstReportCalc)
#include "tst_reportcalc.moc"
