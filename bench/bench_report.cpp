// A month's energy report for 20 meters from a SQLite archive, as PDF and
// as CSV, against the reference of only reading the same records out of
// the archive (LoadAggregated per meter) in the same run.
//
//   bench_report [-m METERS] [-r SAMPLES] [-o COPY.pdf]

#include "BenchCommon.h"

#include "archive/Archive.h"
#include "report/ReportDocument.h"
#include "report/ReportPdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Each day has 96 quarter hours, so a meter gets kDays * 96 + 1 = 2977 records, counting the extra
// record written before the period start.
constexpr int kDays = 31;

// Builds one meter's records at 900 s steps, starting at i = -1, one quarter hour before AFrom.
// The energy counter wh starts at 1,000,000 Wh plus ASeed kWh and rises at each step, so it never
// goes down; it is split into whole kWh and the Wh remainder, e.g. 1,000,163 Wh gives 1000 kWh and
// 163 Wh. The other values only follow simple patterns of i and ASeed.
std::vector<TDUR207_filerec_aggregated> MonthOfRecords(int64_t AFrom, int ASeed)
{
    std::vector<TDUR207_filerec_aggregated> out;
    int64_t wh = 1'000'000 + ASeed * 1000;
    for (int i = -1; i < kDays * 96; ++i) {
        TDUR207_filerec_aggregated r{};
        r.header.datetime = PackDateTime(ReportDateTime(AFrom + int64_t(i) * 900));
        wh += 100 + (i * 37 + ASeed) % 400;
        r.energy.AP_energy_kWh = uint32_t(wh / 1000);
        r.energy.AP_energy_Wh = uint16_t(wh % 1000);
        r.max_APP15m = float((i * 13 + ASeed) % 90);
        r.avg.PmeanT = r.max_APP15m * 0.8f;
        r.avg.Urms = 230.0f + float(i % 7);
        r.min.Urms = r.avg.Urms - 3;
        r.max.Urms = r.avg.Urms + 3;
        out.push_back(r);
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform has to be set before QGuiApplication is constructed, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int meters = 20, samples = 5;
    QString copy;
    const QStringList args = app.arguments();
    // Arguments are read in flag/value pairs. A flag left without a value at the end is ignored,
    // and a value that is not a number becomes 0.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("-m"))
            meters = args[i + 1].toInt();
        else if (args[i] == QLatin1String("-r"))
            samples = args[i + 1].toInt();
        else if (args[i] == QLatin1String("-o"))
            copy = args[i + 1];
    }
    // dir is declared before archive, so archive is destroyed first while the SQLite file still
    // exists.
    QTemporaryDir dir;
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("a.sqlite"));
    // The period runs from 1 March to 1 April; all loads below end at period.To - 1, one second
    // before April begins.
    const int64_t from = ReportSecs(DateFromQt(QDate(2026, 3, 1)));
    const TReportPeriod period{from, ReportSecs(DateFromQt(QDate(2026, 4, 1)))};
    QString error;
    auto archive = TArchive::Open(url, &error);
    if (!archive) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QStringList serials;
    // Serials run 100000, 100001, and so on. The seed m gives each meter its own counter start and
    // patterns.
    for (int m = 0; m < meters; ++m) {
        TArchiveMeter meter;
        meter.Serial = QString::number(100000 + m);
        serials << meter.Serial;
        archive->StoreMeter(meter);
        archive->StoreAggregated(meter.Serial, kDUR207FidP2, MonthOfRecords(from, m));
    }
    std::printf("%d meters x %d quarter hours in SQLite\n", meters, kDays * 96 + 1);

    std::vector<double> readMs, pdfMs, csvMs;
    // Each sample times the reference read once, then the CSV report (pdf = 0), then the PDF
    // report (pdf = 1). Both reports time their whole path: source creation, loading every meter,
    // building the document and writing, all measured against the bare read.
    for (int s = 0; s < samples; ++s) {
        QElapsedTimer t;
        t.start();
        size_t n = 0;
        // The read range matches the report loads, from one quarter hour before the period start
        // to its last second.
        for (const QString &serial : serials)
            n += archive->LoadAggregated(serial, kDUR207FidP2, PackDateTime(ReportDateTime(from - 900)),
                                         PackDateTime(ReportDateTime(period.To - 1)))
                     ->size();
        readMs.push_back(t.nsecsElapsed() / 1e6);
        for (int pdf = 0; pdf < 2; ++pdf) {
            t.restart();
            auto source = MakeReportArchiveSource(*archive, url, 230, 8);
            std::vector<TReportMeterData> data;
            for (const QString &serial : serials)
                data.push_back(*source->Load(serial, ReportDateTime(from - 900), ReportDateTime(period.To - 1), &error));
            const TReportDocument doc = BuildReportDocument(rkEnergy, period, data, QStringLiteral("bench"),
                                                            QDateTime::currentDateTime());
            // Every sample overwrites the same two files, so after the loop r.pdf holds the last
            // PDF written.
            const QString path = dir.filePath(pdf ? QStringLiteral("r.pdf") : QStringLiteral("r.csv"));
            const bool ok = pdf ? WriteReportPdf(doc, path, &error) : WriteReportCsv(doc, path, &error);
            if (!ok) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            (pdf ? pdfMs : csvMs).push_back(t.nsecsElapsed() / 1e6);
        }
        Q_UNUSED(n);
    }
    // QFile::copy does not overwrite an existing file, so -o needs a name that is not taken yet.
    if (!copy.isEmpty())
        QFile::copy(dir.filePath(QStringLiteral("r.pdf")), copy);
    // The ratios divide medians: e.g. a read median of 40 ms and a CSV median of 120 ms print
    // 3.00.
    const bench::TStats read = bench::Summarize(readMs), pdf = bench::Summarize(pdfMs), csv = bench::Summarize(csvMs);
    std::printf("reference, records read only   : %s ms (min / median / max)\n", qPrintable(bench::Triple(read)));
    std::printf("energy report to CSV           : %s ms, ratio %.2f\n", qPrintable(bench::Triple(csv)),
                csv.Median / read.Median);
    std::printf("energy report to PDF           : %s ms, ratio %.2f\n", qPrintable(bench::Triple(pdf)),
                pdf.Median / read.Median);
    return 0;
}
