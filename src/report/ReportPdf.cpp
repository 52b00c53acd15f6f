/*
 * Paints a report document onto a paged device in two passes of TPdfPainter. The first pass runs
 * without a painter and only lays the document out to count its pages. The second pass repeats the
 * same layout with a painter and uses that count for the "Strana n z N" footers. Layout moves a
 * vertical cursor down the body rectangle, and every element calls Need first, which breaks to a
 * new page carrying the current meter in its header. WriteReportPdf wraps PaintReport in a
 * QPdfWriter over a QSaveFile and commits the file only when painting succeeded.
 */
#include "report/ReportPdf.h"

#include "pages/ChartAxis.h"
#include "pages/FormChartLine.h"
#include "pages/VAWChartData.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

// Resolution given to the writer; Mm converts through the device's logical DPI, so at 300 dpi 10
// mm becomes 118.1 device units.
constexpr int kDpi = 300;
// Every font the painter builds uses this family; only size and weight vary.
const QString kFontFamily = QStringLiteral("DejaVu Sans");

// One pass over the document: lays it out page by page and paints when
// FPaint is set; the first pass only counts the pages.
class TPdfPainter
{
public:
    // APainter null: the counting pass (layout only, on the device's metrics).
    TPdfPainter(QPagedPaintDevice &ADevice, QPainter *APainter, const TReportDocument &ADoc, int APageCount)
        : FDevice(ADevice), P(APainter), FDoc(ADoc), FPageCount(APageCount), FDpi(ADevice.logicalDpiX())
    {
        // The page in device units; with the zero margins from SetUp this is the whole A4 sheet on
        // the PDF writer.
        const QRectF page(QPointF(0, 0), QSizeF(ADevice.width(), ADevice.height()));
        // Body margins are 15 mm at the sides and bottom and 22 mm at the top, which leaves room
        // for the header drawn between 8 and 18 mm and the footer below the body.
        FBody = page.adjusted(Mm(15), Mm(22), -Mm(15), -Mm(15));
    }

    // Returns the number of pages laid out. Both passes must take exactly the same layout
    // decisions, because the painting pass prints the count from the counting pass.
    int Run()
    {
        StartPage({});
        Text(FDoc.Title, 16, true);
        Text(QCoreApplication::translate("ReportPdf", "Období: %1").arg(FDoc.PeriodText), 10, false);
        Text(FDoc.MadeText, 9, false);
        for (const auto &n : FDoc.Notes)
            Text(n, 8, false, QColor(80, 80, 80));
        Skip(Mm(3));
        if (FDoc.Summary)
            Table(*FDoc.Summary);
        // With a summary table, first starts false, so every meter, the first included, begins on
        // a new page.
        bool first = !FDoc.Summary;
        // The verdict line is set in bold; the document made it in the same language.
        const QString verdict = QCoreApplication::translate("ReportDocument", "Výsledek: %1").arg(QString());
        for (const auto &m : FDoc.Meters) {
            // A single meter continues on the first page; every further one starts a page.
            if (first)
                FMeter = ReportMeterHeading(m.Identity);
            else
                NewPage(ReportMeterHeading(m.Identity));
            first = false;
            Text(ReportMeterHeading(m.Identity), 13, true);
            for (const auto &f : m.Facts)
                Text(f, 9, f.startsWith(verdict));
            Skip(Mm(3));
            if (m.Energy)
                EnergyCharts(*m.Energy);
            if (m.Voltage)
                VoltageChart(*m.Voltage);
            for (const auto &t : m.Tables)
                Table(t);
            Text(QCoreApplication::translate("ReportPdf", "Chybějící data"), 11, true);
            // An empty missing-data list still prints one "none" line under the heading.
            if (m.Missing.isEmpty()) Text(QCoreApplication::translate("ReportPdf", "žádná"), 9, false);
            for (const auto &line : m.Missing)
                Text(line, 9, false, QColor(160, 0, 0));
        }
        // Closes the last page; footers of earlier pages are drawn by NewPage.
        Footer();
        return FPage;
    }

private:
    QFont Font(double APt, bool ABold) const
    {
        QFont f(kFontFamily);
        f.setPointSizeF(APt);
        f.setBold(ABold);
        return f;
    }

    // Counts the page and resets the cursor in both passes so the counts agree; only the painting
    // pass draws the title, the optional " – meter" suffix, the period at the right and the rule
    // at 18 mm.
    void StartPage(const QString &AMeter)
    {
        ++FPage;
        FMeter = AMeter;
        FY = FBody.top();
        if (!FPaint())
            return;
        P->setFont(Font(8, false));
        P->setPen(QColor(60, 60, 60));
        const QRectF head(FBody.left(), Mm(8), FBody.width(), Mm(10));
        QString left = FDoc.Title;
        if (!AMeter.isEmpty())
            left += QStringLiteral(" – ") + AMeter;
        P->drawText(head, Qt::AlignLeft | Qt::AlignVCenter, left);
        P->drawText(head, Qt::AlignRight | Qt::AlignVCenter, FDoc.PeriodText);
        P->drawLine(QPointF(FBody.left(), Mm(18)), QPointF(FBody.right(), Mm(18)));
    }

    // Draws the centred "page n of N" text 3 mm below the body, using the total from the counting
    // pass.
    void Footer()
    {
        if (!FPaint())
            return;
        P->setFont(Font(8, false));
        P->setPen(QColor(60, 60, 60));
        P->drawText(QRectF(FBody.left(), FBody.bottom() + Mm(3), FBody.width(), Mm(8)), Qt::AlignCenter,
                    QCoreApplication::translate("ReportPdf", "Strana %1 z %2").arg(FPage).arg(FPageCount));
    }

    // The device gets a new page only while painting; the first page exists as soon as the painter
    // begins, so StartPage alone opens it.
    void NewPage(const QString &AMeter)
    {
        Footer();
        if (FPaint())
            FDevice.newPage();
        StartPage(AMeter);
    }

    // Breaks only when the block would cross the body bottom; a block taller than the whole body
    // is still drawn from the top of the fresh page.
    void Need(double AHeight)
    {
        if (FY + AHeight > FBody.bottom())
            NewPage(FMeter);
    }

    void Skip(double AHeight) { FY += AHeight; }

    // Measures the wrapped height with the device's own font metrics, so both passes get the same
    // heights; the 1e6 height leaves the wrap unbounded. Each paragraph is followed by 0.8 mm.
    void Text(const QString &AText, double APt, bool ABold, const QColor &AColor = Qt::black)
    {
        const QFont f = Font(APt, ABold);
        const QFontMetricsF fm(f, &FDevice);
        const QRectF r = fm.boundingRect(QRectF(0, 0, FBody.width(), 1e6), Qt::TextWordWrap, AText);
        Need(r.height());
        if (FPaint()) {
            P->setFont(f);
            P->setPen(AColor);
            P->drawText(QRectF(FBody.left(), FY, FBody.width(), r.height()), Qt::TextWordWrap, AText);
        }
        FY += r.height() + Mm(0.8);
    }

    void Table(const TReportTable &ATable)
    {
        // Breaks before the caption when less than 20 mm remain on the page.
        Need(Mm(20));
        Text(ATable.Caption, 11, true);
        const QFont f = Font(7.5, false), fb = Font(7.5, true);
        // Widths are measured in the bold font, so bold header and total rows fit their columns
        // too.
        const QFontMetricsF fm(fb, &FDevice);
        const int n = int(ATable.Columns.size());
        // Column widths from the widest text, the last (note) column takes the rest.
        std::vector<double> w(n, 0);
        // Each column gets its widest cell plus 2 mm. Rows shorter than the header simply do not
        // widen the missing columns.
        for (int c = 0; c < n; ++c) {
            w[c] = fm.horizontalAdvance(ATable.Columns[c]);
            for (const auto &row : ATable.Rows)
                if (c < row.size())
                    w[c] = std::max(w[c], fm.horizontalAdvance(row[c]));
            w[c] += Mm(2);
        }
        double sum = 0;
        for (double x : w)
            sum += x;
        // Only a too-wide table is changed: every column is scaled by the same factor, e.g. 120 mm
        // and 80 mm on a 180 mm body become 108 mm and 72 mm. A narrower table keeps its measured
        // widths.
        if (sum > FBody.width())
            for (double &x : w)
                x *= FBody.width() / sum;
        const double h = fm.height() + Mm(1.2);
        // Each row calls Need on its own, so a table can break between any two rows; the header
        // row is not repeated on the new page.
        auto line = [&](const QStringList &ACells, bool AHead) {
            Need(h);
            if (FPaint()) {
                P->setFont(AHead ? fb : f);
                P->setPen(Qt::black);
                if (AHead)
                    P->fillRect(QRectF(FBody.left(), FY, FBody.width(), h), QColor(225, 230, 240));
                double x = FBody.left();
                // Cells beyond the header's column count are not drawn.
                for (int c = 0; c < n && c < ACells.size(); ++c) {
                    // Numbers to the right, texts (dates, notes) to the left.
                    const bool number = !AHead && c > 0 && !ACells[c].isEmpty()
                                        && (ACells[c][0].isDigit() || ACells[c][0] == u'-');
                    // In the header the first and last columns stay left-aligned and the middle
                    // ones go right, matching their numbers below.
                    const Qt::Alignment a = number || (AHead && c > 0 && c < n - 1) ? Qt::AlignRight : Qt::AlignLeft;
                    P->drawText(QRectF(x + Mm(0.5), FY, w[c] - Mm(1), h), a | Qt::AlignVCenter, ACells[c]);
                    x += w[c];
                }
                P->setPen(QColor(200, 200, 200));
                P->drawLine(QPointF(FBody.left(), FY + h), QPointF(FBody.right(), FY + h));
            }
            FY += h;
        };
        line(ATable.Columns, true);
        const QString total = QCoreApplication::translate("ReportDocument", "Celkem");
        for (const auto &row : ATable.Rows)
            line(row, row.value(0) == total);
        FY += Mm(4);
    }

    // A frame with a value axis; returns the plot rectangle. The axis is the
    // pages' one: AMin..AMax rounded out to whole 1-2-5 steps, ticks and
    // their texts from ChartAxis; ARange receives the range the plot maps.
    QRectF Frame(const QString &ACaption, double AHeight, double AMin, double AMax, const QString &AUnit,
                 TChartAxisRange &ARange)
    {
        // Reserves the caption plus the whole frame height, so a chart is never split across
        // pages.
        Need(AHeight + Mm(8));
        Text(ACaption, 10, true);
        ARange = ChartNiceRange(AMin, AMax);
        // The plot leaves 14 mm on the left for tick texts, 6 mm above for the unit and 6 mm below
        // for time labels.
        const QRectF plot(FBody.left() + Mm(14), FY + Mm(6), FBody.width() - Mm(16), AHeight - Mm(12));
        if (FPaint()) {
            P->setPen(QPen(Qt::black, Mm(0.15)));
            P->drawRect(plot);
            P->setFont(Font(7, false));
            for (double v : ChartValueTicks(ARange)) {
                // Linear value mapping onto the rounded range: Min lands on the plot bottom and
                // Max on its top.
                const double y = plot.bottom() - plot.height() * (v - ARange.Min) / (ARange.Max - ARange.Min);
                P->setPen(QPen(QColor(220, 220, 220), Mm(0.1)));
                P->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
                P->setPen(Qt::black);
                P->drawText(QRectF(FBody.left(), y - Mm(2), Mm(13), Mm(4)), Qt::AlignRight | Qt::AlignVCenter,
                            ChartAxisNumber(v, ARange.Step));
            }
            P->drawText(QRectF(FBody.left(), plot.top() - Mm(5.5), Mm(13), Mm(4)), Qt::AlignRight | Qt::AlignBottom, AUnit);
        }
        // The cursor has already passed the caption, so the chart block takes the caption plus
        // AHeight.
        FY += AHeight;
        return plot;
    }

    // The time axis of the pages' charts: about six ticks on whole seconds,
    // days or months from ChartTimeTicks, with grid lines.
    void TimeLabels(const QRectF &APlot, const TReportPeriod &APeriod)
    {
        if (!FPaint())
            return;
        const TDateTime from = ReportDateTime(APeriod.From), to = ReportDateTime(APeriod.To);
        // Asks for a tick step of about a sixth of the period.
        const TChartTimeTicks ticks = ChartTimeTicks(from, to, (to - from) / 6.0);
        // Month ticks show month and year, a step of 1 or more shows day and month, and shorter
        // steps add the time.
        const QString format = ticks.Months > 0  ? QStringLiteral("m.yyyy")
                               : ticks.Step >= 1 ? QStringLiteral("d.m.")
                                                 : QStringLiteral("d.m. hh:nn");
        P->setFont(Font(7, false));
        for (const TDateTime t : ticks.Ticks) {
            const double x = APlot.left() + APlot.width() * (t - from) / (to - from);
            P->setPen(QPen(QColor(220, 220, 220), Mm(0.1)));
            P->drawLine(QPointF(x, APlot.top()), QPointF(x, APlot.bottom()));
            P->setPen(Qt::black);
            P->drawText(QRectF(x - Mm(12), APlot.bottom() + Mm(0.5), Mm(24), Mm(4)), Qt::AlignHCenter,
                        FormatDateTime(format, t));
        }
    }

    void EnergyCharts(const TReportEnergyResult &AR)
    {
        // Bars of import energy per row; an absent value leaves a hatched slot.
        double top = 0;
        // Rows without energy do not count toward the maximum; when no row has a positive value,
        // the axis runs from 0 to 1 so its span is never zero.
        for (const auto &row : AR.Rows)
            if (row.Energy)
                top = std::max(top, row.Energy->AP);
        TChartAxisRange bars;
        const QRectF plot =
            Frame(AR.Step == rstDay
                      ? QCoreApplication::translate("ReportPdf", "Činná energie odběr (P+) po dnech")
                      : QCoreApplication::translate("ReportPdf", "Činná energie odběr (P+) po měsících"),
                  Mm(55), 0, top > 0 ? top : 1, QStringLiteral("kWh"), bars);
        // Bars scale to the rounded axis maximum, not the raw largest value, so they line up with
        // the ticks.
        top = bars.Max;
        if (FPaint() && !AR.Rows.empty()) {
            const double slot = plot.width() / double(AR.Rows.size());
            P->setFont(Font(6.5, false));
            for (std::size_t i = 0; i < AR.Rows.size(); ++i) {
                const auto &row = AR.Rows[i];
                const double x = plot.left() + slot * double(i);
                if (row.Energy) {
                    const double h = plot.height() * row.Energy->AP / top;
                    // Each bar fills the middle 70 % of its slot. Complete rows are drawn darker
                    // than incomplete ones.
                    P->fillRect(QRectF(x + slot * 0.15, plot.bottom() - h, slot * 0.7, h),
                               row.Complete ? QColor(40, 100, 180) : QColor(150, 170, 200));
                } else {
                    P->fillRect(QRectF(x + slot * 0.15, plot.top(), slot * 0.7, plot.height()),
                               QBrush(QColor(200, 80, 80), Qt::BDiagPattern));
                }
                // Slot labels are drawn only up to 35 rows, so a month of days gets its day
                // numbers and longer series stay unlabelled.
                if (AR.Rows.size() <= 35) {
                    P->setPen(Qt::black);
                    P->drawText(QRectF(x, plot.bottom() + Mm(0.5), slot, Mm(4)), Qt::AlignHCenter,
                               FormatDateTime(AR.Step == rstDay ? QStringLiteral("d.") : QStringLiteral("m."),
                                              ReportDateTime(row.Period.From)));
                }
            }
        }
        Skip(Mm(5));
        // Load curve: quarter-hour mean power, broken over missing quarter hours.
        double lo = 0, hi = 0;
        // lo and hi start at zero, so the axis always contains zero; the peak widens hi before the
        // 5 % headroom is added.
        for (const auto &[t, v] : AR.LoadCurve)
            lo = std::min(lo, v), hi = std::max(hi, v);
        if (AR.PeakKW)
            hi = std::max(hi, *AR.PeakKW);
        TChartAxisRange load;
        const QRectF curve = Frame(
            QCoreApplication::translate("ReportPdf", "Průběh zatížení (střední výkon P2) se špičkou P+"),
            Mm(55), lo, hi * 1.05, QStringLiteral("kW"), load);
        lo = load.Min;
        hi = load.Max;
        if (FPaint()) {
            // Both lambdas map seconds and values onto the rounded range taken from Frame.
            const double span = double(AR.Period.To - AR.Period.From);
            auto X = [&](int64_t t) { return curve.left() + curve.width() * double(t - AR.Period.From) / span; };
            auto Y = [&](double v) { return curve.bottom() - curve.height() * (v - lo) / (hi - lo); };
            TChartSeriesData line;
            int64_t prev = 0;
            for (const auto &[t, v] : AR.LoadCurve) {
                // A point more than one quarter hour after the previous one starts a new piece;
                // the first point never does.
                line.Append({double(t), v, line.Count() > 0 && t - prev > kReportQuarterSecs});
                prev = t;
            }
            P->setPen(QPen(QColor(40, 100, 180), Mm(0.25)));
            DrawLine(curve, AR.Period, lo, hi, line);
            if (AR.PeakKW) {
                // The peak is marked with a 1 mm circle and its value written centred 5 mm above
                // it.
                const QPointF pk(X(AR.PeakAt), Y(*AR.PeakKW));
                P->setPen(QPen(QColor(200, 0, 0), Mm(0.3)));
                P->drawEllipse(pk, Mm(1), Mm(1));
                P->setFont(Font(7, false));
                P->drawText(QRectF(pk.x() - Mm(30), pk.y() - Mm(5), Mm(60), Mm(4)), Qt::AlignHCenter,
                            QCoreApplication::translate("ReportPdf", "špička %1 kW")
                                .arg(ReportNumber(*AR.PeakKW, 3)));
            }
        }
        TimeLabels(curve, AR.Period);
        Skip(Mm(6));
    }

    void VoltageChart(const TReportVoltageResult &AR)
    {
        // The initial range covers the Floor value (or 0) up to Upper plus 5 % (or 1), then each
        // finite band minimum and maximum widens it; infinite or NaN values are skipped.
        double lo = AR.Floor > 0 ? AR.Floor : 0, hi = AR.Upper > 0 ? AR.Upper * 1.05 : 1;
        for (const auto &b : AR.Band) {
            if (std::isfinite(b.Min))
                lo = std::min(lo, b.Min);
            if (std::isfinite(b.Max))
                hi = std::max(hi, b.Max);
        }
        TChartAxisRange axis;
        const QRectF plot =
            Frame(QCoreApplication::translate("ReportPdf",
                                              "Napětí: minimum, průměr a maximum čtvrthodin, meze ±10 %"),
                  Mm(70), lo, hi, QStringLiteral("V"), axis);
        lo = axis.Min;
        hi = axis.Max;
        if (FPaint()) {
            const double span = double(AR.Period.To - AR.Period.From);
            auto X = [&](int64_t t) { return plot.left() + plot.width() * double(t - AR.Period.From) / span; };
            auto Y = [&](double v) { return plot.bottom() - plot.height() * (v - lo) / (hi - lo); };
            QPainterPath band;
            TChartSeriesData mean;
            int64_t prev = 0;
            for (const auto &b : AR.Band) {
                // Each quarter hour adds a vertical stroke from its minimum to its maximum to the
                // band, and its average to the mean line, which breaks after gaps longer than a
                // quarter hour.
                mean.Append({double(b.At), b.Avg, mean.Count() > 0 && b.At - prev > kReportQuarterSecs});
                band.moveTo(X(b.At), Y(b.Min));
                band.lineTo(X(b.At), Y(b.Max));
                prev = b.At;
            }
            P->setPen(QPen(QColor(150, 180, 220), Mm(0.35)));
            P->drawPath(band);
            P->setPen(QPen(QColor(20, 60, 140), Mm(0.25)));
            DrawLine(plot, AR.Period, lo, hi, mean);
            // The dashed limit lines and their labels are drawn only for a meter with a positive
            // nominal voltage.
            if (AR.NominalU > 0) {
                P->setPen(QPen(QColor(200, 0, 0), Mm(0.25), Qt::DashLine));
                P->drawLine(QPointF(plot.left(), Y(AR.Lower)), QPointF(plot.right(), Y(AR.Lower)));
                P->drawLine(QPointF(plot.left(), Y(AR.Upper)), QPointF(plot.right(), Y(AR.Upper)));
                P->setFont(Font(7, false));
                P->drawText(QPointF(plot.right() - Mm(22), Y(AR.Upper) - Mm(1)),
                           QStringLiteral("+10 % %1 V").arg(ReportNumber(AR.Upper, 1)));
                P->drawText(QPointF(plot.right() - Mm(22), Y(AR.Lower) + Mm(3)),
                           QStringLiteral("-10 % %1 V").arg(ReportNumber(AR.Lower, 1)));
            }
        }
        TimeLabels(plot, AR.Period);
        Skip(Mm(6));
    }

    // A series line painted as the pages paint theirs, over the period's
    // seconds; a point marked Gap starts a new piece.
    void DrawLine(const QRectF &APlot, const TReportPeriod &APeriod, double ALo, double AHi,
                  const TChartSeriesData &ALine)
    {
        // save and restore bracket the call, so painter state set inside the line painter does not
        // reach later drawing. All points, from 0 to Count, are drawn over the period's seconds.
        P->save();
        FLinePainter.Draw(*P, APlot.toRect(), double(APeriod.From), double(APeriod.To), ALo, AHi, ALine, 0,
                          ALine.Count());
        P->restore();
    }

    // Painting needs both a painter and the page total; the counting pass has neither.
    bool FPaint() const { return P && FPageCount > 0; }
    double Mm(double AMm) const { return AMm * FDpi / 25.4; }

    QPagedPaintDevice &FDevice;
    QPainter *P;
    const TReportDocument &FDoc;
    int FPageCount; // 0: counting pass
    double FDpi;
    TChartLinePainter FLinePainter;
    QRectF FBody;
    // Vertical layout cursor in device units, reset to the body top on each page.
    double FY = 0;
    int FPage = 0;
    // Meter heading repeated in the header of pages started by a break.
    QString FMeter;
};

// Zero margins make the device rectangle the whole sheet, so the body margins are the only
// margins.
void SetUp(QPdfWriter &AWriter, const TReportDocument &ADoc)
{
    AWriter.setResolution(kDpi);
    AWriter.setPageSize(QPageSize(QPageSize::A4));
    AWriter.setPageMargins(QMarginsF(0, 0, 0, 0));
    AWriter.setTitle(ADoc.Title);
    AWriter.setCreator(QStringLiteral("ROVAV"));
}

} // namespace

// The counting pass needs no begun painter, because all measuring goes through the device's
// metrics. The result is false when the painter cannot begin or end.
bool PaintReport(const TReportDocument &ADoc, QPagedPaintDevice &ADevice)
{
    const int pages = TPdfPainter(ADevice, nullptr, ADoc, 0).Run();
    QPainter painter;
    if (!painter.begin(&ADevice))
        return false;
    TPdfPainter(ADevice, &painter, ADoc, pages).Run();
    return painter.end();
}

// AError must point to a string, because every failure path writes to it.
bool WriteReportPdf(const TReportDocument &ADoc, const QString &APath, QString *AError)
{
    QSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly)) {
        *AError = QCoreApplication::translate("ReportPdf", "Soubor %1 nelze zapsat: %2")
                      .arg(APath, file.errorString());
        return false;
    }
    bool painted = false;
    {
        // The writer lives in its own block, so it is destroyed before the file is cancelled or
        // committed.
        QPdfWriter writer(&file);
        SetUp(writer, ADoc);
        painted = PaintReport(ADoc, writer);
    }
    if (!painted) {
        // Discards the temporary file, leaving any existing file at APath untouched.
        file.cancelWriting();
        *AError = QCoreApplication::translate("ReportPdf", "Soubor %1 nelze zapsat.").arg(APath);
        return false;
    }
    if (!file.commit()) {
        *AError = QCoreApplication::translate("ReportPdf", "Soubor %1 nelze zapsat: %2")
                      .arg(APath, file.errorString());
        return false;
    }
    return true;
}
