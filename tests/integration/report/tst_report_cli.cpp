// rovav-cli report end to end: the simulated meter's card, the same records
// in an archive with a hole and a gap row, and the running simulator. The
// report's figures must equal what the test works out itself from the raw
// records the CLI's "card DIR load" prints; the PDF is read back with
// poppler-utils.

#include "common/SimProcess.h"

#include "archive/Archive.h"
#include "meter/DUR207DateTime.h"
#include "report/ReportSource.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>

namespace {

// Arguments shared by the card run in initTestCase and the online simulator in energyOnline;
// energyOnline checks its report against the card's records, so it relies on both runs using the
// same start, seed, history and serial number.
const QStringList kSimArgs{QStringLiteral("--start"),         QStringLiteral("2026-04-03 12:00:00"),
                           QStringLiteral("--seed"),          QStringLiteral("7"),
                           QStringLiteral("--history-days"),  QStringLiteral("10"),
                           QStringLiteral("--serial-number"), QStringLiteral("4711")};
// Equals the --serial-number value above; it selects the meter in the card source and archive, and
// the CSV section headers start with it, e.g. "4711: Energie".
const QString kSerial = QStringLiteral("4711");

// One raw P2 record as the CLI prints it.
struct TRaw
{
    // Whole Wh, built in initTestCase as kWh * 1000 + Wh; index 0 is AP and index 1 is AN, the
    // same indexes as the AField argument of ExpectedKWh.
    int64_t Energy[2] = {}; // AP, AN in Wh
    double Peak = 0, AvgU = 0, MinU = 0, MaxU = 0;
    // Event counts of one record; voltageFromCard sums them over the week and compares the sums
    // with the report.
    int Sag = 0, Loss = 0, Over = 0, Thd = 0;
};

// Converts the day-based time to whole seconds. llround makes equal instants produce equal FRaw
// keys despite floating-point day fractions.
int64_t Secs(const QDateTime &AValue)
{
    return std::llround(DateTimeFromQt(AValue) * 86400.0);
}

// The format requires hours and minutes, so callers append " 00:00" to plain dates.
int64_t Secs(const QString &AText)
{
    return Secs(QDateTime::fromString(AText, QStringLiteral("yyyy-MM-dd HH:mm")));
}

// Seconds back to day-based time, formatted as the report prints times, e.g. "30.3.2026 14:15".
QString TimeText(int64_t ASecs)
{
    return FormatDateTime(QStringLiteral("d.m.yyyy hh:nn"), ASecs / 86400.0);
}

// Keeps the text before the first space and turns a decimal comma into a point, so "12,345 kWh"
// gives 12.345.
double Number(const QString &AText)
{
    return AText.section(u' ', 0, 0).replace(u',', u'.').toDouble();
}

// The CSV as lines of fields.
QList<QStringList> Csv(const QString &APath)
{
    QFile f(APath);
    // A file that cannot be opened gives an empty list, so every later Line lookup returns empty
    // and the comparisons fail.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> lines;
    // Fields are split on ';' with no quoting; a trailing newline leaves a last line holding one
    // empty field.
    for (const QByteArray &l : f.readAll().split('\n'))
        lines << QString::fromUtf8(l).split(u';');
    return lines;
}

// The first line whose first field is AKey, searched after the line starting with AAfter.
QStringList Line(const QList<QStringList> &ALines, const QString &AKey, const QString &AAfter = {})
{
    // Without AAfter the search is live from the start. Otherwise the line that starts with AAfter
    // only switches it on and is never itself returned, because of the else.
    bool on = AAfter.isEmpty();
    for (const auto &l : ALines) {
        if (!on && l.value(0).startsWith(AAfter))
            on = true;
        else if (on && l.value(0) == AKey)
            return l;
    }
    // No match gives an empty list, so value(n) on it returns an empty string rather than failing.
    return {};
}

} // namespace

// initTestCase writes the simulator's card once and parses its raw P2 records into FRaw. Each test
// then runs the CLI report and recomputes the expected figures from FRaw, or from P1 records it
// loads itself.
class TstReportCli : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString FCard;
    // Keyed by the record's time stamp in seconds, as Secs produces it.
    std::map<int64_t, TRaw> FRaw; // by quarter-hour start

    TProgramRun Report(const QStringList &AArgs)
    {
        // Runs the CLI's "report" command with a 60 s limit; the tests check Exit, Out and Err.
        return RunProgram(CliProgram(), QStringList{QStringLiteral("report")} + AArgs, 60000);
    }

    // Energy of [A, B): the counters at B minus those at A; the record
    // stamped t holds the counters at t + 15 min.
    double ExpectedKWh(int64_t AFrom, int64_t ATo, int AField)
    {
        // The counters at B come from the record stamped B - 900, and the Wh difference is divided
        // by 1000. For 30.3. it takes the records stamped 29.3. 23:45 and 30.3. 23:45. at() throws
        // if a needed record is absent.
        return (FRaw.at(ATo - 900).Energy[AField] - FRaw.at(AFrom - 900).Energy[AField]) / 1000.0;
    }

    void CheckEnergyDays(const QString &ACsv, int64_t AFrom, int64_t ATo)
    {
        const auto csv = Csv(ACsv);
        // Day by day over [AFrom, ATo); the row is found by its "d.m.yyyy" label after the meter's
        // energy header. Column 1 holds AP and column 4 holds AN in kWh.
        for (int64_t d = AFrom; d < ATo; d += 86400) {
            const QString label = FormatDateTime(QStringLiteral("d.m.yyyy"), d / 86400.0);
            const QStringList row = Line(csv, label, QStringLiteral("4711: Energie"));
            QVERIFY2(!row.isEmpty(), qPrintable(label));
            QCOMPARE(Number(row[1]), ExpectedKWh(d, d + 86400, 0));
            QCOMPARE(Number(row[4]), ExpectedKWh(d, d + 86400, 1));
        }
        double peak = -1;
        int64_t at = 0;
        // The peak is searched over records stamped in [AFrom, ATo). The strict > keeps the
        // earliest of equal peaks, and its time is what the report line must show.
        for (auto it = FRaw.lower_bound(AFrom); it != FRaw.end() && it->first < ATo; ++it)
            if (it->second.Peak > peak)
                peak = it->second.Peak, at = it->first;
        // No section is given, so this is the first peak line anywhere in the file.
        const QStringList peakLine = Line(csv, QStringLiteral("Nejvyšší čtvrthodinový výkon P+"));
        QCOMPARE(peakLine.value(1), QStringLiteral("%1 kW (%2)").arg(FormatFixed(peak, 3), TimeText(at)));
    }

private slots:
    void initTestCase()
    {
        FCard = FDir.filePath(QStringLiteral("card"));
        const TProgramRun card = RunProgram(SimProgram(), kSimArgs + QStringList{QStringLiteral("--card"), FCard});
        QVERIFY2(card.Exit == 0, card.Err.constData());
        // Prints every P2 record from 25.3. to 3.4. 12:00 as one JSON object per line; the "data"
        // member of each object is parsed below.
        const TProgramRun load = RunProgram(CliProgram(), {QStringLiteral("card"), FCard, QStringLiteral("load"),
                                                           QStringLiteral("2"), QStringLiteral("2026-03-25"),
                                                           QStringLiteral("2026-04-03 12:00")});
        QCOMPARE(load.Exit, 0);
        for (const QByteArray &line : load.Out.split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject d = QJsonDocument::fromJson(line).object()[QStringLiteral("data")].toObject();
            const QJsonObject e = d[QStringLiteral("energy")].toObject();
            const QJsonObject cnt = d[QStringLiteral("cnt")].toObject();
            TRaw r;
            r.Energy[0] = e[QStringLiteral("AP_energy_kWh")].toInteger() * 1000 + e[QStringLiteral("AP_energy_Wh")].toInteger();
            r.Energy[1] = e[QStringLiteral("AN_energy_kWh")].toInteger() * 1000 + e[QStringLiteral("AN_energy_Wh")].toInteger();
            r.Peak = d[QStringLiteral("max_APP15m")].toDouble();
            r.AvgU = d[QStringLiteral("avg")][QStringLiteral("Urms")].toDouble();
            r.MinU = d[QStringLiteral("min")][QStringLiteral("Urms")].toDouble();
            r.MaxU = d[QStringLiteral("max")][QStringLiteral("Urms")].toDouble();
            r.Sag = cnt[QStringLiteral("voltage_sag")].toInt();
            r.Loss = cnt[QStringLiteral("phase_loss")].toInt();
            r.Over = cnt[QStringLiteral("overvoltage")].toInt();
            r.Thd = cnt[QStringLiteral("THDU")].toInt();
            // The record's packed time stamp becomes the FRaw key, using the same seconds
            // conversion as Secs.
            const uint32_t packed = uint32_t(d[QStringLiteral("header")][QStringLiteral("datetime")].toInteger());
            FRaw[std::llround(UnpackDateTime(packed) * 86400.0)] = r;
        }
        // 25.3. 00:00 to 3.4. 12:00 spans 9.5 days, which at 96 quarter hours a day is 912 slots;
        // the bound checks that most of them were printed.
        QVERIFY(FRaw.size() > 800);
    }

    void energyFromCard_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // "to" is an inclusive day, so "three days crossing a month" covers 30.3., 31.3. and 1.4.
        QTest::newRow("one day") << "2026-03-30" << "2026-03-30";
        QTest::newRow("three days crossing a month") << "2026-03-30" << "2026-04-01";
    }

    void energyFromCard()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        const QString out = FDir.filePath(QStringLiteral("energy.csv"));
        const TProgramRun run = Report({QStringLiteral("energy"), QStringLiteral("--from"), from, QStringLiteral("--to"),
                                        to, QStringLiteral("--card"), FCard, QStringLiteral("-o"), out});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        // Adding 86400 makes the last day inclusive. ExpectedKWh for 1.4. then needs the record
        // stamped 1.4. 23:45, which lies within the range loaded in initTestCase.
        CheckEnergyDays(out, Secs(from + QStringLiteral(" 00:00")), Secs(to + QStringLiteral(" 00:00")) + 86400);
    }

    void voltageFromCard()
    {
        const QString out = FDir.filePath(QStringLiteral("voltage.csv"));
        const TProgramRun run =
            Report({QStringLiteral("voltage"), QStringLiteral("--from"), QStringLiteral("2026-03-27"),
                    QStringLiteral("--to"), QStringLiteral("2026-04-02"), QStringLiteral("--card"), FCard,
                    QStringLiteral("-o"), out});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        // --to 2.4. is inclusive, so the half-open range ends at 3.4. 00:00.
        const int64_t from = Secs(QStringLiteral("2026-03-27 00:00")), to = Secs(QStringLiteral("2026-04-03 00:00"));
        int present = 0, inBand = 0, sag = 0, loss = 0, over = 0, thd = 0;
        double minU = 1e9;
        int64_t minAt = 0;
        for (auto it = FRaw.lower_bound(from); it != FRaw.end() && it->first < to; ++it) {
            const TRaw &r = it->second;
            ++present;
            // Counts records whose average voltage lies in the closed band 207..253 V.
            inBand += r.AvgU >= 207.0 && r.AvgU <= 253.0;
            // The strict < keeps the earliest of equal minima, matching the single time the report
            // prints.
            if (r.MinU < minU)
                minU = r.MinU, minAt = it->first;
            sag += r.Sag, loss += r.Loss, over += r.Over, thd += r.Thd;
        }
        // Zero sums would make the four count checks below pass trivially.
        QVERIFY2(sag + loss > 0, "the simulator's schedule has disturbances in this week");
        const auto csv = Csv(out);
        // The card has no hole in this week, so the line must report 0 missing quarters and a
        // percentage with one decimal.
        QCOMPARE(Line(csv, QStringLiteral("Čtvrthodinové průměry v pásmu")).value(1),
                 QStringLiteral("%1 % (%2 z %3 přítomných, 0 čtvrthodin chybí)")
                     .arg(FormatFixed(100.0 * inBand / present, 1))
                     .arg(inBand)
                     .arg(present));
        QCOMPARE(Line(csv, QStringLiteral("Nejnižší napětí (min.Urms)")).value(1),
                 QStringLiteral("%1 V (%2)").arg(FormatFixed(minU, 1), TimeText(minAt)));
        QCOMPARE(Line(csv, QStringLiteral("Podpětí")).value(1).toInt(), sag);
        QCOMPARE(Line(csv, QStringLiteral("Výpadky")).value(1).toInt(), loss);
        QCOMPARE(Line(csv, QStringLiteral("Přepětí")).value(1).toInt(), over);
        QCOMPARE(Line(csv, QStringLiteral("Překročení THD/U")).value(1).toInt(), thd);
    }

    // P1 of the simulated card holds the phase voltages (MIDs 16..18) of the
    // last hour: the voltage report's phase rows equal what the test works
    // out from the raw P1 records the CLI prints.
    void voltagePhasesFromCard()
    {
        const QString out = FDir.filePath(QStringLiteral("phases.csv"));
        const TProgramRun run =
            Report({QStringLiteral("voltage"), QStringLiteral("--from"), QStringLiteral("2026-04-03 11:00"),
                    QStringLiteral("--to"), QStringLiteral("2026-04-03 12:00"), QStringLiteral("--card"), FCard,
                    QStringLiteral("-o"), out});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        // Per phase: the sample count, min and max (seeded so that the first sample replaces
        // them), and per quarter-hour start the sum and count of samples.
        struct TPhase
        {
            int Samples = 0;
            double Min = 1e9, Max = -1;
            std::map<int64_t, std::pair<double, int>> Quarters;
        };
        // The P1 records as "card load" prints them, walked here: a tick item
        // (37) times the items after it; the first one anchors its tick to
        // its record's time stamp, later ones add their tick difference (ms).
        const int64_t from = Secs(QStringLiteral("2026-04-03 11:00"));
        // Loads from 10:45 so the tick chain is anchored from a record before the window; samples
        // before 11:00 are skipped below.
        const TProgramRun load = RunProgram(CliProgram(), {QStringLiteral("card"), FCard, QStringLiteral("load"),
                                                           QStringLiteral("1"), QStringLiteral("2026-04-03 10:45"),
                                                           QStringLiteral("2026-04-03 12:00")});
        QCOMPARE(load.Exit, 0);
        std::map<int, TPhase> phases;
        bool anchored = false;
        int64_t anchorMs = 0, anchorTick = 0, nowMs = 0;
        // Empty lines are not skipped: they parse to an empty object with no items and add
        // nothing.
        for (const QByteArray &line : load.Out.split('\n')) {
            const QJsonObject d = QJsonDocument::fromJson(line).object()[QStringLiteral("data")].toObject();
            const int64_t recordMs = 1000 * std::llround(UnpackDateTime(uint32_t(
                d[QStringLiteral("header")][QStringLiteral("datetime")].toInteger())) * 86400.0);
            for (const QJsonValue &item : d[QStringLiteral("items")].toArray()) {
                const int id = item[QStringLiteral("id")].toInt();
                if (id == 37) {
                    const int64_t tick = item[QStringLiteral("value")].toInteger();
                    // The first tick, or any tick smaller than the anchor's, re-anchors to the
                    // current record's time, so tick differences are never negative.
                    if (!anchored || tick < anchorTick)
                        anchored = true, anchorMs = recordMs, anchorTick = tick;
                    // For example, anchor tick 5000 at 11:00:00.000 followed by tick 65000 gives
                    // 11:01:00.000.
                    nowMs = anchorMs + (tick - anchorTick);
                    continue;
                }
                const int64_t t = nowMs / 1000;
                // Only phase items 16..18 timed after an anchor and inside [11:00, 12:00) are
                // counted.
                if (!anchored || id < 16 || id > 18 || t < from || t >= from + 3600)
                    continue;
                const double v = float(item[QStringLiteral("value")].toDouble());
                // Ids 16..18 map to phases 1..3, the L1..L3 rows of the report.
                TPhase &p = phases[id - 15];
                ++p.Samples;
                p.Min = std::min(p.Min, v);
                p.Max = std::max(p.Max, v);
                // Rounds down to the window's quarter start: t = from + 1000 is keyed at from +
                // 900.
                auto &q = p.Quarters[t - (t - from) % 900];
                q.first += v;
                ++q.second;
            }
        }
        // Each of the three phases must have at least one sample in the window.
        QCOMPARE(int(phases.size()), 3);
        const auto csv = Csv(out);
        for (const auto &[phase, p] : phases) {
            const QStringList row = Line(csv, QStringLiteral("L%1").arg(phase), QStringLiteral("4711: Napětí fází"));
            QVERIFY2(!row.isEmpty(), qPrintable(QStringLiteral("L%1").arg(phase)));
            int inBand = 0;
            // A quarter is in band when its average lies in the closed range 207..253 V.
            for (const auto &[q, sum] : p.Quarters)
                inBand += sum.first / sum.second >= 207.0 && sum.first / sum.second <= 253.0;
            // Column 1 holds samples and column 2 quarters present out of the hour's 4. Column 3
            // holds the in-band percentage rounded to one decimal: 3 of 4 gives round(750) / 10 =
            // 75.0. Columns 4 and 6 hold min and max.
            QCOMPARE(row.value(1).toInt(), p.Samples);
            QCOMPARE(row.value(2), QStringLiteral("%1/4").arg(p.Quarters.size()));
            QCOMPARE(Number(row.value(3)), std::round(1000.0 * inBand / double(p.Quarters.size())) / 10.0);
            QCOMPARE(row.value(4), FormatFixed(p.Min, 1));
            QCOMPARE(row.value(6), FormatFixed(p.Max, 1));
        }
    }

    // The archive holds the card's records without 31.3. 10:00..11:45 and a
    // gap row over that hole, and a second meter: the hole is listed, the
    // day's energy still comes from the counters at its boundaries, and a
    // summary table comes first.
    void archiveWithGap()
    {
        QString error;
        auto card = MakeReportCardSource(FCard, &error);
        QVERIFY2(card, qPrintable(error));
        const int64_t day = Secs(QStringLiteral("2026-03-31 00:00"));
        // Starts one quarter before the day so that the counters at the day's start (the record
        // stamped 23:45 of 30.3.) are included.
        auto data = card->Load(kSerial, (day - 900) / 86400.0, (day + 86400) / 86400.0, &error);
        QVERIFY2(data, qPrintable(error));
        std::vector<TDUR207_filerec_aggregated> kept;
        // [10:00, 12:00) removes the records stamped 10:00 to 11:45, 8 quarter hours.
        const int64_t holeFrom = day + 10 * 3600, holeTo = day + 12 * 3600;
        for (const auto &r : data->Records) {
            const int64_t t = std::llround(UnpackDateTime(r.header.datetime) * 86400.0);
            if (t < holeFrom || t >= holeTo)
                kept.push_back(r);
        }
        QCOMPARE(int(data->Records.size() - kept.size()), 8);
        const QString url = QStringLiteral("sqlite:") + FDir.filePath(QStringLiteral("archive.sqlite"));
        {
            // The archive's lifetime ends at the block's close, before the CLI opens the same
            // file.
            auto archive = TArchive::Open(url, &error);
            QVERIFY2(archive, qPrintable(error));
            // Meter 4712 gets every record and meter 4711 only the kept ones, so their rows read
            // 96/96 and 88/96.
            for (const QString &serial : {kSerial, QStringLiteral("4712")}) {
                TArchiveMeter m;
                m.Serial = serial;
                m.Product = QStringLiteral("ZUR207");
                QVERIFY(archive->StoreMeter(m));
                QVERIFY(archive->StoreAggregated(serial, kDUR207FidP2, serial == kSerial ? kept : data->Records));
            }
            // The gap row runs from the last record before the hole (09:45) to the first one after
            // it (12:00), matching the "Mezera v archivu" line checked below.
            QVERIFY(archive->StoreGap({kSerial, kDUR207FidP2, PackDateTime((holeFrom - 900) / 86400.0),
                                       PackDateTime(holeTo / 86400.0)}));
        }
        const QString out = FDir.filePath(QStringLiteral("archive.csv"));
        const TProgramRun run =
            Report({QStringLiteral("energy"), QStringLiteral("--from"), QStringLiteral("2026-03-31"),
                    QStringLiteral("--to"), QStringLiteral("2026-03-31"), QStringLiteral("--db"), url,
                    QStringLiteral("-o"), out});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        CheckEnergyDays(out, day, day + 86400);
        const auto csv = Csv(out);
        // Column 7 holds present / expected quarters: 96 - 8 = 88.
        QCOMPARE(Line(csv, QStringLiteral("31.3.2026"), QStringLiteral("4711: Energie")).value(7), QStringLiteral("88/96"));
        QCOMPARE(Line(csv, QStringLiteral("31.3.2026"), QStringLiteral("4712: Energie")).value(7), QStringLiteral("96/96"));
        QVERIFY(!Line(csv, QStringLiteral("Chybí záznamy 31.3.2026 10:00 – 31.3.2026 12:00 (8 čtvrthodin)")).isEmpty());
        QVERIFY(!Line(csv, QStringLiteral("Mezera v archivu mezi záznamy 31.3.2026 09:45 a 31.3.2026 12:00")).isEmpty());
        // The summary row is keyed by serial after its header. Its AP figure must equal the
        // counter difference over the day, which the hole does not change because both boundary
        // records are kept.
        const QStringList summary = Line(csv, kSerial, QStringLiteral("Přehled elektroměrů"));
        QCOMPARE(Number(summary.value(2)), ExpectedKWh(day, day + 86400, 0));

        // Bad input: an unknown meter and an unreadable archive are errors, no file.
        const QString none = FDir.filePath(QStringLiteral("none.csv"));
        // An unknown serial ends with exit code 3 and must leave no output file.
        QCOMPARE(Report({QStringLiteral("energy"), QStringLiteral("--from"), QStringLiteral("2026-03-31"),
                         QStringLiteral("--to"), QStringLiteral("2026-03-31"), QStringLiteral("--db"), url,
                         QStringLiteral("--serial"), QStringLiteral("999"), QStringLiteral("-o"), none})
                     .Exit,
                 3);
        QVERIFY(!QFile::exists(none));
        // Without --card, --db or --tcp there is no source, and the exit code is 2.
        QCOMPARE(Report({QStringLiteral("energy"), QStringLiteral("--from"), QStringLiteral("2026-03-31"),
                         QStringLiteral("-o"), none})
                     .Exit,
                 2);
    }

    void energyOnline()
    {
        TSimProcess sim;
        // Port 0 lets the system choose a free port, which sim.Port() reports.
        QVERIFY2(sim.Start(kSimArgs + QStringList{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")}),
                 qPrintable(sim.Output()));
        const QString out = FDir.filePath(QStringLiteral("online.csv"));
        const TProgramRun run = Report({QStringLiteral("energy"), QStringLiteral("--from"), QStringLiteral("2026-04-01"),
                                        QStringLiteral("--to"), QStringLiteral("2026-04-01"), QStringLiteral("--tcp"),
                                        QStringLiteral("127.0.0.1:%1").arg(sim.Port()), QStringLiteral("-o"), out});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        const int64_t day = Secs(QStringLiteral("2026-04-01 00:00"));
        // Checked against FRaw from the card, which relies on the shared kSimArgs.
        CheckEnergyDays(out, day, day + 86400);
        QCOMPARE(Line(Csv(out), QStringLiteral("Zdroj dat")).value(1), QStringLiteral("elektroměr online"));
    }

    void pdfReadBack()
    {
        // Skips unless all three poppler tools are found.
        for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("poppler-utils are not installed");
        const QString pdf = FDir.filePath(QStringLiteral("energy.pdf"));
        const TProgramRun run = Report({QStringLiteral("energy"), QStringLiteral("--from"), QStringLiteral("2026-03-30"),
                                        QStringLiteral("--to"), QStringLiteral("2026-04-01"), QStringLiteral("--card"),
                                        FCard, QStringLiteral("-o"), pdf});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        // With "-" as the output, pdftotext writes the text to standard output.
        const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
        const int64_t from = Secs(QStringLiteral("2026-03-30 00:00"));
        // Looks for the title, serial, missing-data section, page footer, the range with its
        // inclusive end shown as 2.4. 00:00, and the first-day and three-day AP totals to three
        // decimals.
        for (const QString &key :
             {QStringLiteral("Sestava energie"), QStringLiteral("Výrobní číslo: 4711"), QStringLiteral("Chybějící data"),
              QStringLiteral("Strana 1 z "), QStringLiteral("30.3.2026 00:00 – 2.4.2026 00:00"),
              FormatFixed(ExpectedKWh(from, from + 86400, 0), 3),
              FormatFixed(ExpectedKWh(from, from + 3 * 86400, 0), 3)})
            QVERIFY2(text.contains(key), qPrintable(key));
        const QString info = QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {pdf}).Out);
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        // The document must be A4 and have between 1 and 3 pages.
        QVERIFY(QRegularExpression(QStringLiteral("Pages:\\s+[1-3]\\n")).match(info).hasMatch());
        // Every font embedded: the "emb" column of pdffonts says yes on each font line.
        const QStringList fonts = QString::fromUtf8(RunProgram(QStringLiteral("pdffonts"), {pdf}).Out).split(u'\n');
        int fontLines = 0;
        // Skips the header and the dashed line of the pdffonts table.
        for (const QString &l : fonts.mid(2)) {
            if (l.trimmed().isEmpty())
                continue;
            ++fontLines;
            // The "emb" column's position is taken from the header; +1 steps past the leading
            // space, and the 3 characters there must read "yes".
            QVERIFY2(l.mid(fonts[0].indexOf(QStringLiteral(" emb ")) + 1, 3) == QStringLiteral("yes"), qPrintable(l));
        }
        // At least one font line must exist, so the loop above checked something.
        QVERIFY(fontLines > 0);
    }
};

QTEST_GUILESS_MAIN(TstReportCli)
#include "tst_report_cli.moc"
