/*
 * Turns computed per-meter report results into a document made of string tables (caption, columns,
 * rows) and "label: value" fact lines, and writes that document as semicolon-separated CSV.
 * BuildReportDocument builds one section per meter, using EnergySection or VoltageSection
 * according to the report kind. Each section builder runs its calculation once and keeps the whole
 * result beside its texts. With more than one meter, a summary table is then read back from those
 * kept results. WriteReportCsv only walks the finished document, so the CSV holds exactly the
 * strings built here. Figures a result cannot give show the shared absent mark, never zero.
 */
#include "report/ReportDocument.h"

#include <QCoreApplication>
#include <QSaveFile>

// Seconds go through ReportDateTime before formatting, so every report time built from seconds
// shares one pattern. Archive gap rows hold packed values and are formatted directly with the same
// pattern instead.
QString ReportTimeText(int64_t ASecs)
{
    return FormatDateTime(QStringLiteral("d.m.yyyy hh:nn"), ReportDateTime(ASecs));
}

// The decimals are fixed per figure by the callers: 3 for energies, peak power and power factor,
// and 1 for voltages and percentages.
QString ReportNumber(double AValue, int ADecimals)
{
    return FormatFixed(AValue, ADecimals);
}

namespace {

// The mark of a figure that cannot be given.
QString Absent()
{
    // Looked up at call time in the ReportDocument translation context, so the mark follows
    // whichever translation is loaded.
    return QCoreApplication::translate("ReportDocument", "chybí");
}

// The label comes only from the start of the row's period: day steps show the date, and any other
// step shows month and year. The period end is not used.
QString RowLabel(const TReportPeriod &AP, TReportStep AStep)
{
    return FormatDateTime(AStep == rstDay ? QStringLiteral("d.m.yyyy") : QStringLiteral("mmmm yyyy"),
                          ReportDateTime(AP.From));
}

// AField is a pointer to member that selects one counter of TReportEnergy, so this one function
// serves all six energy columns. An empty optional gives the absent mark for that cell alone.
QString Energy(const std::optional<TReportEnergy> &AE, double TReportEnergy::*AField)
{
    return AE ? ReportNumber((*AE).*AField, 3) : Absent();
}

// The cell order must match the Columns list in EnergySection: label, six energies, records, note.
// The records cell shows present over expected counts, e.g. "95/96" for a day with one
// quarter-hour missing.
QStringList EnergyCells(const QString &ALabel, const TReportEnergyRow &ARow)
{
    return {ALabel,
            Energy(ARow.Energy, &TReportEnergy::AP),
            Energy(ARow.Energy, &TReportEnergy::AP_RP),
            Energy(ARow.Energy, &TReportEnergy::AP_RN),
            Energy(ARow.Energy, &TReportEnergy::AN),
            Energy(ARow.Energy, &TReportEnergy::AN_RP),
            Energy(ARow.Energy, &TReportEnergy::AN_RN),
            QStringLiteral("%1/%2").arg(ARow.Present).arg(ARow.Expected),
            ARow.Note};
}

// Missing runs come first, then archive gaps, each in the order of its input vector, with one line
// per entry. Runs carry seconds and go through ReportTimeText; gap rows carry packed date-times.
QStringList MissingLines(const std::vector<TReportMissing> &AMissing, const std::vector<TReportGapRow> &AGaps)
{
    QStringList lines;
    for (const auto &m : AMissing)
        lines << QCoreApplication::translate("ReportDocument", "Chybí záznamy %1 – %2 (%3 čtvrthodin)")
                     .arg(ReportTimeText(m.From), ReportTimeText(m.To))
                     .arg(m.Quarters);
    for (const auto &g : AGaps)
        lines << QCoreApplication::translate("ReportDocument", "Mezera v archivu mezi záznamy %1 a %2")
                     .arg(FormatPackedDateTime(g.From, QStringLiteral("d.m.yyyy hh:nn")),
                          FormatPackedDateTime(g.To, QStringLiteral("d.m.yyyy hh:nn")));
    return lines;
}

// Sums the quarter-hours of all runs; e.g. runs of 4 and 10 quarters give 14. An empty vector
// gives 0.
int MissingCount(const std::vector<TReportMissing> &AMissing)
{
    int n = 0;
    for (const auto &m : AMissing)
        n += m.Quarters;
    return n;
}

// The description is appended after " – " only when non-empty; otherwise the name ends with the
// serial. Shared by the CSV meter line and ReportMeterHeading.
QString IdentityName(const TReportIdentity &AId)
{
    QString name = QCoreApplication::translate("ReportDocument", "Elektroměr %1").arg(AId.Serial);
    if (!AId.Description.isEmpty())
        name += QStringLiteral(" – ") + AId.Description;
    return name;
}

// Gives five lines in fixed order, each of the form "label: value" so FactFields can split them
// into two CSV columns. An empty value still produces its line.
QStringList IdentityFacts(const TReportIdentity &AId)
{
    return {QCoreApplication::translate("ReportDocument", "Zdroj dat: %1").arg(AId.Source),
            QCoreApplication::translate("ReportDocument", "Výrobek: %1").arg(AId.Product),
            QCoreApplication::translate("ReportDocument", "Výrobní číslo: %1").arg(AId.Serial),
            QCoreApplication::translate("ReportDocument", "Firmware: %1").arg(AId.Firmware),
            QCoreApplication::translate("ReportDocument", "Popis: %1").arg(AId.Description)};
}

// Runs ReportEnergy once on the meter's records and gap rows. The facts are the identity lines
// followed by peak power, period power factor and quarter-hour counts. Then comes one table
// holding a row per step and a closing total row.
TReportMeterSection EnergySection(const TReportMeterData &AData, const TReportPeriod &APeriod)
{
    TReportMeterSection s;
    s.Identity = AData.Identity;
    const TReportEnergyResult r = ReportEnergy(AData.Records, APeriod, AData.GapRows);
    s.Facts = IdentityFacts(AData.Identity);
    // The peak time is shown only together with a peak value; without PeakKW the whole value
    // becomes the absent mark.
    s.Facts << QCoreApplication::translate("ReportDocument", "Nejvyšší čtvrthodinový výkon P+: %1")
                   .arg(r.PeakKW ? QStringLiteral("%1 kW (%2)")
                                       .arg(ReportNumber(*r.PeakKW, 3), ReportTimeText(r.PeakAt))
                                 : Absent())
            << QCoreApplication::translate("ReportDocument", "Účiník období: %1")
                   .arg(r.PowerFactor ? ReportNumber(*r.PowerFactor, 3) : Absent())
            << QCoreApplication::translate("ReportDocument", "Čtvrthodinové záznamy: %1 z %2")
                   .arg(r.Total.Present)
                   .arg(r.Total.Expected);
    TReportTable t;
    // Caption and first column follow r.Step as chosen by the calculation, so they agree with the
    // labels RowLabel gives the rows.
    t.Caption = r.Step == rstDay ? QCoreApplication::translate("ReportDocument", "Energie po dnech")
                                 : QCoreApplication::translate("ReportDocument", "Energie po měsících");
    // The column order must stay in step with EnergyCells, which fills the cells positionally.
    t.Columns = {r.Step == rstDay ? QCoreApplication::translate("ReportDocument", "Den")
                                  : QCoreApplication::translate("ReportDocument", "Měsíc"),
                 QStringLiteral("P+ [kWh]"),
                 QStringLiteral("Q+ [kVArh]"),
                 QStringLiteral("Q- [kVArh]"),
                 QStringLiteral("P- [kWh]"),
                 QStringLiteral("Q+(Q2) [kVArh]"),
                 QStringLiteral("Q-(Q3) [kVArh]"),
                 QCoreApplication::translate("ReportDocument", "Záznamy"),
                 QCoreApplication::translate("ReportDocument", "Poznámka")};
    for (const auto &row : r.Rows)
        t.Rows.push_back(EnergyCells(RowLabel(row.Period, r.Step), row));
    // The total row uses the same cell builder on r.Total, so it always lands last, with the same
    // columns.
    t.Rows.push_back(EnergyCells(QCoreApplication::translate("ReportDocument", "Celkem"), r.Total));
    s.Tables.push_back(t);
    s.Missing = MissingLines(r.Missing, r.GapRows);
    // Keeping the whole result lets BuildReportDocument's summary read totals, peak and missing
    // count without calculating again.
    s.Energy = r;
    return s;
}

QString Volt(const std::optional<double> &AValue)
{
    return AValue ? ReportNumber(*AValue, 1) : Absent();
}

// Runs ReportVoltage with the identity's nominal voltage and THD limit, the gap rows and the P1
// stream. It then builds the facts, a table per step and, only when phase data exist, a per-phase
// table.
TReportMeterSection VoltageSection(const TReportMeterData &AData, const TReportPeriod &APeriod)
{
    TReportMeterSection s;
    s.Identity = AData.Identity;
    const TReportVoltageResult r =
        ReportVoltage(AData.Records, APeriod, AData.Identity.NominalU, AData.Identity.THDLimit, AData.GapRows,
                      AData.Stream);
    // Counted once, for the in-band fact line, from the result's missing runs.
    const int missing = MissingCount(r.Missing);
    s.Facts = IdentityFacts(AData.Identity);
    // The in-band share falls back to the absent mark when SharePct is empty. The in-band, present
    // and missing counts are still printed beside it.
    s.Facts << QCoreApplication::translate("ReportDocument", "Jmenovité napětí: %1 V")
                   .arg(ReportNumber(r.NominalU, 1))
            << QCoreApplication::translate("ReportDocument", "Pásmo ±10 %: %1 – %2 V")
                   .arg(ReportNumber(r.Lower, 1), ReportNumber(r.Upper, 1))
            << QCoreApplication::translate(
                   "ReportDocument",
                   "Čtvrthodinové průměry v pásmu: %1 % (%2 z %3 přítomných, %4 čtvrthodin chybí)")
                   .arg(r.SharePct ? ReportNumber(*r.SharePct, 1) : Absent())
                   .arg(r.Total.InBand)
                   .arg(r.Total.Present)
                   .arg(missing)
            << QCoreApplication::translate("ReportDocument", "Průměry pod 85 % jmenovitého napětí: %1")
                   .arg(r.BelowFloor)
            << QCoreApplication::translate("ReportDocument", "Nejnižší napětí (min.Urms): %1")
                   .arg(r.Total.MinU
                            ? QStringLiteral("%1 V (%2)").arg(Volt(r.Total.MinU), ReportTimeText(r.MinAt))
                            : Absent())
            << QCoreApplication::translate("ReportDocument", "Nejvyšší napětí (max.Urms): %1")
                   .arg(r.Total.MaxU
                            ? QStringLiteral("%1 V (%2)").arg(Volt(r.Total.MaxU), ReportTimeText(r.MaxAt))
                            : Absent())
            << QCoreApplication::translate("ReportDocument", "Podpětí: %1").arg(r.Total.Sags)
            << QCoreApplication::translate("ReportDocument", "Výpadky: %1").arg(r.Total.Interruptions)
            << QCoreApplication::translate("ReportDocument", "Přepětí: %1").arg(r.Total.Overvoltages)
            << QCoreApplication::translate("ReportDocument", "Překročení THD/U: %1").arg(r.Total.THDEvents)
            << QCoreApplication::translate("ReportDocument", "Limit THD/U: %1")
                   .arg(r.THDLimit > 0 ? ReportNumber(r.THDLimit, 1) + QStringLiteral(" %")
                                       : QCoreApplication::translate("ReportDocument", "nenastaven"))
            << QCoreApplication::translate("ReportDocument", "Nejvyšší THD/U (avg.THDU): %1")
                   .arg(r.THDMax ? QStringLiteral("%1 % (%2)")
                                       .arg(ReportNumber(*r.THDMax, 1), ReportTimeText(r.THDMaxAt))
                                 : Absent())
            << QCoreApplication::translate("ReportDocument", "THD/U v limitu: %1")
                   .arg(r.THDSharePct ? QCoreApplication::translate("ReportDocument", "%1 % čtvrthodin")
                                            .arg(ReportNumber(*r.THDSharePct, 1))
                                      : Absent())
            << QCoreApplication::translate("ReportDocument", "Výsledek: %1").arg(r.Verdict);
    TReportTable t;
    // Unlike EnergySection, the step comes from ReportStepFor(APeriod) rather than from the
    // result; caption, first column and row labels all use this same value.
    const TReportStep step = ReportStepFor(APeriod);
    t.Caption = step == rstDay ? QCoreApplication::translate("ReportDocument", "Napětí po dnech")
                               : QCoreApplication::translate("ReportDocument", "Napětí po měsících");
    t.Columns = {step == rstDay ? QCoreApplication::translate("ReportDocument", "Den")
                                : QCoreApplication::translate("ReportDocument", "Měsíc"),
                 QCoreApplication::translate("ReportDocument", "Záznamy"),
                 QCoreApplication::translate("ReportDocument", "V pásmu [%]"),
                 QStringLiteral("Umin [V]"),
                 QStringLiteral("Umax [V]"),
                 QCoreApplication::translate("ReportDocument", "Podpětí"),
                 QCoreApplication::translate("ReportDocument", "Výpadky"),
                 QCoreApplication::translate("ReportDocument", "Přepětí"),
                 QStringLiteral("THD/U")};
    // The in-band percent is computed here from the row's counts. For example, InBand 90 of
    // Present 96 gives 100*90/96 = 93.75, passed to ReportNumber with one decimal. Present 0
    // yields the absent mark instead of a division. The THD/U column shows the event count.
    auto cells = [&](const QString &ALabel, const TReportVoltageRow &ARow) {
        return QStringList{ALabel,
                           QStringLiteral("%1/%2").arg(ARow.Present).arg(ARow.Expected),
                           ARow.Present ? ReportNumber(100.0 * ARow.InBand / ARow.Present, 1) : Absent(),
                           Volt(ARow.MinU),
                           Volt(ARow.MaxU),
                           QString::number(ARow.Sags),
                           QString::number(ARow.Interruptions),
                           QString::number(ARow.Overvoltages),
                           QString::number(ARow.THDEvents)};
    };
    for (const auto &row : r.Rows)
        t.Rows.push_back(cells(RowLabel(row.Period, step), row));
    t.Rows.push_back(cells(QCoreApplication::translate("ReportDocument", "Celkem"), r.Total));
    s.Tables.push_back(t);
    // Without phase data, a fact line takes the place of an empty table.
    if (r.Phases.empty()) {
        s.Facts << QCoreApplication::translate("ReportDocument",
                                               "Napětí fází (P1): v profilu P1 za období nejsou");
    } else {
        TReportTable ph;
        ph.Caption = QCoreApplication::translate(
            "ReportDocument", "Napětí fází z profilu P1 (jednotlivá měření, průměry čtvrthodin)");
        ph.Columns = {QCoreApplication::translate("ReportDocument", "Fáze"),
                      QCoreApplication::translate("ReportDocument", "Měření"),
                      QCoreApplication::translate("ReportDocument", "Čtvrthodiny"),
                      QCoreApplication::translate("ReportDocument", "V pásmu [%]"),
                      QStringLiteral("Umin [V]"),
                      QCoreApplication::translate("ReportDocument", "Čas Umin"),
                      QStringLiteral("Umax [V]"),
                      QCoreApplication::translate("ReportDocument", "Čas Umax"),
                      QCoreApplication::translate("ReportDocument", "Výsledek")};
        // Each phase's quarter count is shown against the P2 total's Expected. A time cell stays
        // empty when its min or max is absent. The verdict checks Judged before InLimits, and its
        // two verdict texts are looked up in the ReportCalc context.
        for (const TReportPhaseVoltage &p : r.Phases)
            ph.Rows.push_back({QStringLiteral("L%1").arg(p.Phase), QString::number(p.Samples),
                               QStringLiteral("%1/%2").arg(p.Quarters).arg(r.Total.Expected),
                               p.SharePct ? ReportNumber(*p.SharePct, 1) : Absent(), Volt(p.MinU),
                               p.MinU ? ReportTimeText(p.MinAt) : QString(), Volt(p.MaxU),
                               p.MaxU ? ReportTimeText(p.MaxAt) : QString(),
                               !p.Judged    ? QCoreApplication::translate("ReportDocument", "nelze posoudit")
                               : p.InLimits ? QCoreApplication::translate("ReportCalc", kReportInLimits)
                                            : QCoreApplication::translate("ReportCalc", kReportOutOfLimits)});
        s.Tables.push_back(ph);
    }
    s.Missing = MissingLines(r.Missing, r.GapRows);
    s.Voltage = r;
    return s;
}

} // namespace

// Meters are processed in the given order, one section each, and notes are chosen by kind. An
// empty AMeters gives a document with no sections and no summary.
TReportDocument BuildReportDocument(TReportKind AKind, const TReportPeriod &APeriod,
                                    const std::vector<TReportMeterData> &AMeters, const QString &AProgramVersion,
                                    const QDateTime &AMadeAt)
{
    TReportDocument doc;
    doc.Kind = AKind;
    doc.Title = AKind == rkEnergy ? QCoreApplication::translate("ReportDocument", "Sestava energie")
                                  : QCoreApplication::translate("ReportDocument", "Sestava kvality napětí");
    // Both bounds are formatted as stored; To is not adjusted.
    doc.PeriodText = QStringLiteral("%1 – %2").arg(ReportTimeText(APeriod.From), ReportTimeText(APeriod.To));
    // The creation time goes through DateTimeFromQt and is formatted with seconds, unlike the
    // period times.
    doc.MadeText = QCoreApplication::translate("ReportDocument", "Vytvořeno %1 programem ROVAV %2")
                       .arg(FormatDateTime(QStringLiteral("d.m.yyyy hh:nn:ss"), DateTimeFromQt(AMadeAt)),
                            AProgramVersion);
    for (const auto &m : AMeters)
        doc.Meters.push_back(AKind == rkEnergy ? EnergySection(m, APeriod) : VoltageSection(m, APeriod));
    if (AKind == rkEnergy) {
        doc.Notes << QCoreApplication::translate(
            "ReportDocument",
            "Energie období je rozdíl stavů čítačů na jeho hranicích (záznam P2 nese stav "
            "čítačů na konci své čtvrthodiny). Chybí-li stav na hranici, použije se nejbližší "
            "záznam uvnitř a řádek je označen; chybějící data se nedopočítávají.");
    } else {
        doc.Notes << QCoreApplication::translate(
                         "ReportDocument",
                         "Posuzují se čtvrthodinové průměry napětí tohoto elektroměru (P2 avg.Urms), ne "
                         "desetiminutové průměry, pro které stanoví meze ±10 % norma EN 50160.")
                  << QCoreApplication::translate(
                         "ReportDocument",
                         "Výsledek „v mezích“: alespoň 95 % přítomných průměrů v pásmu ±10 %, žádný "
                         "pod 85 % jmenovitého napětí a alespoň 95 % hodnot THD/U v limitu.")
                  << QCoreApplication::translate(
                         "ReportDocument",
                         "Napětí fází L1–L3 pochází z profilu P1 (jednotlivá měření UrmsA–C), kde je "
                         "elektroměr za období zaznamenal: měření se zprůměrují po čtvrthodinách a "
                         "posoudí stejným pravidlem (bez THD/U); celkový výsledek vychází z profilu P2.");
    }
    // The summary appears only with several meters; a single meter's figures are all in its own
    // section.
    if (doc.Meters.size() > 1) {
        TReportTable t;
        t.Caption = QCoreApplication::translate("ReportDocument", "Přehled elektroměrů");
        if (AKind == rkEnergy) {
            t.Columns = {QCoreApplication::translate("ReportDocument", "Výrobní číslo"),
                         QCoreApplication::translate("ReportDocument", "Popis"),
                         QStringLiteral("P+ [kWh]"),
                         QStringLiteral("P- [kWh]"),
                         QCoreApplication::translate("ReportDocument", "Špička P+ [kW]"),
                         QCoreApplication::translate("ReportDocument", "Čas špičky"),
                         QCoreApplication::translate("ReportDocument", "Účiník"),
                         QCoreApplication::translate("ReportDocument", "Chybí čtvrthodin")};
            for (const auto &s : doc.Meters) {
                // Every section built above for rkEnergy came from EnergySection, which always
                // sets Energy, so the optional holds a value here.
                const TReportEnergyResult &r = *s.Energy;
                t.Rows.push_back({s.Identity.Serial, s.Identity.Description,
                                  Energy(r.Total.Energy, &TReportEnergy::AP),
                                  Energy(r.Total.Energy, &TReportEnergy::AN),
                                  r.PeakKW ? ReportNumber(*r.PeakKW, 3) : Absent(),
                                  r.PeakKW ? ReportTimeText(r.PeakAt) : QString(),
                                  r.PowerFactor ? ReportNumber(*r.PowerFactor, 3) : Absent(),
                                  QString::number(MissingCount(r.Missing))});
            }
        } else {
            t.Columns = {QCoreApplication::translate("ReportDocument", "Výrobní číslo"),
                         QCoreApplication::translate("ReportDocument", "Popis"),
                         QCoreApplication::translate("ReportDocument", "V pásmu [%]"),
                         QStringLiteral("Umin [V]"),
                         QStringLiteral("Umax [V]"),
                         QCoreApplication::translate("ReportDocument", "Výsledek"),
                         QCoreApplication::translate("ReportDocument", "Chybí čtvrthodin")};
            for (const auto &s : doc.Meters) {
                // Likewise, every section for the voltage kind came from VoltageSection, which
                // always sets Voltage.
                const TReportVoltageResult &r = *s.Voltage;
                t.Rows.push_back({s.Identity.Serial, s.Identity.Description,
                                  r.SharePct ? ReportNumber(*r.SharePct, 1) : Absent(), Volt(r.Total.MinU),
                                  Volt(r.Total.MaxU), r.Verdict, QString::number(MissingCount(r.Missing))});
            }
        }
        doc.Summary = t;
    }
    return doc;
}

namespace {

// A field is quoted only when it contains ';', '"' or a newline, and inner quotes are doubled. For
// example, a"b;c becomes "a""b;c".
QString CsvField(const QString &AText)
{
    if (!AText.contains(u';') && !AText.contains(u'"') && !AText.contains(u'\n'))
        return AText;
    QString q = AText;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Fields are joined with ';' and the line ends with '\n'; a one-field line has no separator.
QString CsvLine(const QStringList &AFields)
{
    QStringList f;
    for (const auto &s : AFields)
        f << CsvField(s);
    return f.join(u';') + u'\n';
}

// The caption line carries the prefix: the serial plus ": " for meter tables, and nothing for the
// summary. The header line, the rows and a blank line follow.
void CsvTable(QString &AOut, const QString &APrefix, const TReportTable &ATable)
{
    AOut += CsvLine({APrefix + ATable.Caption});
    AOut += CsvLine(ATable.Columns);
    for (const auto &r : ATable.Rows)
        AOut += CsvLine(r);
    AOut += u'\n';
}

// Splits only at the first ": ". For example, "Firmware: 1.2: x" gives ["Firmware", "1.2: x"]; a
// fact without the separator stays as one field.
QStringList FactFields(const QString &AFact)
{
    const qsizetype colon = AFact.indexOf(QStringLiteral(": "));
    return colon < 0 ? QStringList{AFact} : QStringList{AFact.left(colon), AFact.mid(colon + 2)};
}

} // namespace

// The whole text is built in memory first, in this order: title, period, creation line, blank
// line, summary, then each meter's heading, facts, tables and missing-data block. Only then is it
// written.
bool WriteReportCsv(const TReportDocument &ADoc, const QString &APath, QString *AError)
{
    QString out;
    out += CsvLine({ADoc.Title});
    out += CsvLine({QCoreApplication::translate("ReportDocument", "Období"), ADoc.PeriodText});
    out += CsvLine({ADoc.MadeText});
    out += u'\n';
    if (ADoc.Summary)
        CsvTable(out, QString(), *ADoc.Summary);
    for (const auto &m : ADoc.Meters) {
        const QString prefix = QStringLiteral("%1: ").arg(m.Identity.Serial);
        out += CsvLine({IdentityName(m.Identity)});
        for (const auto &f : m.Facts)
            out += CsvLine(FactFields(f));
        out += u'\n';
        for (const auto &t : m.Tables)
            CsvTable(out, prefix, t);
        out += CsvLine({prefix + QCoreApplication::translate("ReportDocument", "Chybějící data")});
        // An empty Missing list still gets one explicit line, so each meter's missing-data block
        // always has content.
        if (m.Missing.isEmpty()) out += CsvLine({QCoreApplication::translate("ReportDocument", "žádná")});
        for (const auto &line : m.Missing)
            out += CsvLine({line});
        out += u'\n';
    }
    QSaveFile file(APath);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failing
    // step leaves an existing file untouched. On this path AError is written without a null check,
    // so callers must pass one.
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0 || !file.commit()) {
        *AError = QCoreApplication::translate("ReportDocument", "Soubor %1 nelze zapsat: %2")
                      .arg(APath, file.errorString());
        return false;
    }
    return true;
}

// Gives the same text as the meter line in the CSV.
QString ReportMeterHeading(const TReportIdentity &AId)
{
    return IdentityName(AId);
}
