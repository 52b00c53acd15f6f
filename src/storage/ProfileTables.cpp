/*
 * Builds the Data page's tables as grids of strings. PSPageTable picks the stream table for
 * profile 1; for the other ids it picks either the overview or the per-record group table. The
 * overview first lays out every row with its time label, then lets each aggregated record
 * overwrite the row of its time slot, so the grid's shape never depends on which records exist.
 * PSStorageSheet fills the caption-only table from PSInfoTableCaptions column by column.
 * PSTableText joins any grid, or a clipped rectangle of one, into lines, and PSTableCsv encodes
 * that text for export.
 */
#include "storage/ProfileTables.h"

#include "meter/DUR207Texts.h"
#include "base/CodePage1250.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// One overview column: the caption for the first header row and the unit for the second, both kept
// as untranslated source text and translated when the table is built.
struct TOverviewColumn
{
    const char *Caption;
    // An empty string means the column has no unit, and its unit cell stays empty instead of being
    // looked up.
    const char *Unit;
};

// Symbols and units read the same in most languages; they are in the
// catalogue all the same, so that every caption is looked up as it was marked.
constexpr TOverviewColumn kOverviewColumns[] = {
    {QT_TRANSLATE_NOOP("ProfileTables", "Interval"), ""},
    {QT_TRANSLATE_NOOP("ProfileTables", "Špičky"), QT_TRANSLATE_NOOP("ProfileTables", "A")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Zatížení"), QT_TRANSLATE_NOOP("ProfileTables", "A")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Přetíž."), QT_TRANSLATE_NOOP("ProfileTables", "počet")},
    {QT_TRANSLATE_NOOP("ProfileTables", "P+"), QT_TRANSLATE_NOOP("ProfileTables", "kW")},
    {QT_TRANSLATE_NOOP("ProfileTables", "P+"), QT_TRANSLATE_NOOP("ProfileTables", "kWh")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Q+"), QT_TRANSLATE_NOOP("ProfileTables", "kVArh")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Q-"), QT_TRANSLATE_NOOP("ProfileTables", "kVArh")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Účiník"), ""},
    {QT_TRANSLATE_NOOP("ProfileTables", "P-"), QT_TRANSLATE_NOOP("ProfileTables", "kW")},
    {QT_TRANSLATE_NOOP("ProfileTables", "P-"), QT_TRANSLATE_NOOP("ProfileTables", "kWh")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Q+(Q2)"), QT_TRANSLATE_NOOP("ProfileTables", "kVArh")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Q-(Q3)"), QT_TRANSLATE_NOOP("ProfileTables", "kVArh")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Účiník"), ""},
    {QT_TRANSLATE_NOOP("ProfileTables", "Uavg"), QT_TRANSLATE_NOOP("ProfileTables", "V")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Umax"), QT_TRANSLATE_NOOP("ProfileTables", "V")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Umin"), QT_TRANSLATE_NOOP("ProfileTables", "V")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Výpadky"), QT_TRANSLATE_NOOP("ProfileTables", "počet")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Podpětí"), QT_TRANSLATE_NOOP("ProfileTables", "počet")},
    {QT_TRANSLATE_NOOP("ProfileTables", "Přepětí"), QT_TRANSLATE_NOOP("ProfileTables", "počet")},
    {QT_TRANSLATE_NOOP("ProfileTables", "THD/U"), QT_TRANSLATE_NOOP("ProfileTables", "%")},
    {QT_TRANSLATE_NOOP("ProfileTables", "THD/I"), QT_TRANSLATE_NOOP("ProfileTables", "%")},
};
// Must equal the number of values OverviewRow returns, because a record's row replaces the whole
// pre-sized row of this width.
constexpr int kOverviewColumnCount = int(std::size(kOverviewColumns));
static_assert(kOverviewColumnCount == 22);

// The 22 cells of one aggregated record, in kOverviewColumns order. Cell 0 is left empty because
// the caller keeps the row's existing time label there. Each power factor is derived from the
// record's energy pair rather than read from a field.
QStringList OverviewRow(const TDUR207_filerec_aggregated &R)
{
    const TDUR207_energy &e = R.energy;
    return {
        QString(),
        FormatFixed(R.max.Irms, 0),
        FormatFixed(R.min.Irms, 0),
        PSCountText(R.cnt.overloadc),
        FormatFixed(R.max_APP15m, 0),
        PSEnergyText(e, pseAP),
        PSEnergyText(e, pseAP_RP),
        PSEnergyText(e, pseAP_RN),
        PSPowerFactorText(e, pseAP, pseAP_RP),
        FormatFixed(R.max_APN15m, 0),
        PSEnergyText(e, pseAN),
        PSEnergyText(e, pseAN_RP),
        PSEnergyText(e, pseAN_RN),
        PSPowerFactorText(e, pseAN, pseAN_RP),
        FormatFixed(R.avg.Urms, 1),
        FormatFixed(R.max.Urms, 1),
        FormatFixed(R.min.Urms, 1),
        PSCountText(R.cnt.phase_loss),
        PSCountText(R.cnt.voltage_sag),
        PSCountText(R.cnt.overvoltage),
        FormatFixed(R.avg.THDU, 1),
        FormatFixed(R.avg.THDI, 1),
    };
}

} // namespace

TPSTable PSOverviewTable(uint32_t AFileID, TDateTime AViewFrom, TDateTime AViewTo,
                         const std::vector<TDUR207_filerec_aggregated> &ARecords)
{
    TPSTable t;
    t.FixedRows = 2;
    t.FixedCols = 1;
    // Profile 3 gets a row per day (31), profile 4 a row per month (12), and any other id a row
    // per quarter hour (96).
    const int dataRows = AFileID == 3 ? 31 : AFileID == 4 ? 12 : 96;
    const char *periodFormat = AFileID == 3 ? "yyyy-mm" : AFileID == 4 ? "yyyy" : "yyyy-mm-dd";
    const char *labelFormat = AFileID == 3 ? "d.m.yyyy" : AFileID == 4 ? "mmmm" : "hh:mm";

    QStringList captions, units;
    for (const auto &c : kOverviewColumns) {
        captions << QCoreApplication::translate("ProfileTables", c.Caption);
        units << (*c.Unit ? QCoreApplication::translate("ProfileTables", c.Unit) : QString());
    }
    // The first unit cell holds the viewed period instead of a unit, e.g. the month of AViewFrom
    // for profile 3.
    units[0] = FormatDateTime(QString::fromLatin1(periodFormat), AViewFrom);
    t.Cells << captions << units;

    // Labels advance from the view start by one day, one month or 900 s. For example, for profile
    // 3 and a 30-day month the 31st label falls one day past AViewTo, so that row stays
    // unlabelled.
    TDateTime label = AViewFrom;
    for (int r = 0; r < dataRows; ++r) {
        QStringList row(kOverviewColumnCount);
        // The last days of a short month stay unlabelled.
        if (label <= AViewTo + 1e-9)
            row[0] = FormatDateTime(QString::fromLatin1(labelFormat), label);
        t.Cells << row;
        label = AFileID == 3   ? label + 1.0
                : AFileID == 4 ? PSView::AddMonths(label, 1)
                               : PSView::AddSeconds(label, 900);
    }
    for (const auto &rec : ARecords) {
        const TDateTime time = UnpackDateTime(rec.header.datetime);
        // Records outside the view window are dropped, with a tolerance of 1e-9 day on both ends
        // to absorb rounding in the day counts.
        if (time < AViewFrom - 1e-9 || time > AViewTo + 1e-9)
            continue;
        const TDateTimeParts p = DecodeDateTime(time);
        // Finds the slot below the two header rows. For profile 2 a record at 13:37 lands in slot
        // 13*4 + 37/15 = 54, i.e. table row 56. For profile 3 the slot is day-1, and for profile 4
        // it is month-1.
        const int row = 2 + (AFileID == 3 ? p.day - 1 : AFileID == 4 ? p.month - 1 : p.hour * 4 + p.minute / 15);
        // Guards against an index past the pre-built grid, so a record can only replace an
        // existing row and never append one.
        if (row >= t.RowCount())
            continue;
        QStringList values = OverviewRow(rec);
        // A later record in the same slot overwrites an earlier one, while the row label is kept
        // in both cases.
        values[0] = t.Cells[row][0];
        t.Cells[row] = values;
    }
    return t;
}

TPSTable PSGroupTable(uint32_t AFileID, TPSGroup AGroup, const std::vector<TDUR207_filerec_aggregated> &ARecords)
{
    constexpr TPSSeries kColumns[] = {pssLine1, pssLine2, pssLine3, pssArea1, pssArea2, pssArea3};
    const TPSCaptions captions = PSSeriesCaptions(AFileID, AGroup);
    TPSTable t;
    t.FixedRows = 1;
    t.FixedCols = 0;
    // The header's first cell is the group caption, and it heads the time column.
    QStringList header{PSGroupCaption(AGroup, AFileID)};
    std::vector<TPSSeries> used;
    // Series whose caption is kPSNotUsed for this profile and group get no column. The kept ones
    // are remembered so each data row uses the same columns in the same order as the header.
    for (TPSSeries s : kColumns) {
        if (captions[s] == kPSNotUsed)
            continue;
        used.push_back(s);
        header << captions[s];
    }
    header << captions[pssEvents];
    t.Cells << header;
    // Only profile 2 records carry a time of day worth showing; the other ids show dates only.
    const QString timeFormat = AFileID == 2 ? QStringLiteral("d.m.yyyy hh:mm") : QStringLiteral("d.m.yyyy");
    // One row per record, in the order given, with no filtering by the view window.
    for (const auto &rec : ARecords) {
        QStringList row{FormatDateTime(timeFormat, UnpackDateTime(rec.header.datetime))};
        for (TPSSeries s : used) {
            const auto v = PSAggregatedValue(rec, AGroup, s);
            // A series with no value for this record leaves an empty cell, which keeps the row
            // aligned with the header.
            row << (v ? FormatFixed(*v, 2) : QString());
        }
        row << PSAggregatedEventsText(rec.cnt);
        t.Cells << row;
    }
    return t;
}

TPSTable PSStreamTable(const std::vector<TDUR207_filerec_mstream> &ARecords)
{
    TPSTable t;
    t.FixedRows = 1;
    t.FixedCols = 0;
    t.Cells << QStringList{QStringLiteral("d.m.yyyy h:m:s.ms"), QStringLiteral("MID"),
                           QCoreApplication::translate("ProfileTables", "Označení"),
                           QCoreApplication::translate("ProfileTables", "Hodnota")};
    // There is always one blank row at the end: each text fills it and then appends a new blank
    // one. An empty stream therefore still yields a header plus one blank row.
    t.Cells << QStringList(4);
    const QString timeFormat = QStringLiteral("d.m.yyyy hh:mm:ss.zzz");
    for (const TPSStreamText &text : PSStreamTexts(PSWalkStream(ARecords))) {
        t.Cells.last() = QStringList{FormatDateTime(timeFormat, text.Item.Time), QString::number(text.Item.Id),
                                     DUR207MStreamItemDesignation(text.Item.Id), text.Text};
        t.Cells << QStringList(4);
    }
    // Drops the trailing blank row only when at least one item was written. For example, 3 texts
    // leave 5 rows, and removing the last one gives a header plus 3 rows.
    if (t.RowCount() > 2)
        t.Cells.removeLast();
    return t;
}

TPSTable PSPageTable(uint32_t AFileID, TPSGroup AGroup, bool AGroupMode, TDateTime AViewFrom, TDateTime AViewTo,
                     const std::vector<TDUR207_filerec_aggregated> &AAgg,
                     const std::vector<TDUR207_filerec_mstream> &AStream)
{
    // Profile 1 always gets the stream table; AGroup and AGroupMode are ignored for it.
    if (AFileID == 1)
        return PSStreamTable(AStream);
    return AGroupMode ? PSGroupTable(AFileID, AGroup, AAgg) : PSOverviewTable(AFileID, AViewFrom, AViewTo, AAgg);
}

TPSTable PSInfoTableCaptions()
{
    TPSTable t;
    t.FixedRows = 1;
    t.FixedCols = 1;
    // The header row has 5 cells: the caption column plus one column per profile 1..4.
    t.Cells << QStringList{QCoreApplication::translate("ProfileTables", "Profily (soubory):"),
                           DUR207ProfileCaption(1), DUR207ProfileCaption(2), DUR207ProfileCaption(3),
                           DUR207ProfileCaption(4)};
    const char *const rows[] = {QT_TRANSLATE_NOOP("ProfileTables", "Velikost souboru"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Počet záznamů (N)"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Index posledního"),
                                QT_TRANSLATE_NOOP("ProfileTables", "První záznam"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Poslední záznam"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Záznam [0]"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Záznam [N-1]"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Délka záznamu"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Verze dat"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Status/FS"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Status/SR"),
                                QT_TRANSLATE_NOOP("ProfileTables", "Indexový soubor")};
    // Each caption row gets 5 cells, with columns 1..4 left empty for PSStorageSheet to fill. The
    // result is 13 rows by 5 columns.
    for (const char *r : rows) {
        QStringList row(5);
        row[0] = QCoreApplication::translate("ProfileTables", r);
        t.Cells << row;
    }
    return t;
}

TPSStorageSheet PSStorageSheet(const TDUR207_storage_info &AInfo)
{
    TPSStorageSheet s;
    s.Status = StorageCardStatusText(AInfo.storage_status);
    s.Capacity = PSView::SizeText(AInfo.storage_size_kB);
    s.Free = PSView::SizeText(AInfo.storage_free_kB);
    s.FileCount = QString::number(AInfo.files_count);
    s.Table = PSInfoTableCaptions();
    // Only as many columns as the description reports, capped at the table's file slots. File k
    // goes to column k.
    const int columns = std::min<int>(AInfo.files_count, TDUR207_storage_info::kFileCount);
    for (int k = 1; k <= columns; ++k) {
        const TDUR207_file_info &f = AInfo.files[k - 1];
        const QStringList values{
            PSView::SizeText(uint64_t(f.rec_size) * f.rec_count / 1024),
            QString::number(f.rec_count),
            f.last_index == TDUR207_file_info::kNoRecord ? QString() : QString::number(f.last_index),
            FormatPackedDateTime(f.dt_first),
            FormatPackedDateTime(f.dt_last),
            FormatPackedDateTime(f.dt_rec_0),
            FormatPackedDateTime(f.dt_rec_n1),
            QStringLiteral("%1 B").arg(f.rec_size),
            QString::number(f.version),
            FsResultText(f.fs_status),
            StorageStatusText(f.sr_status),
            f.index_status ? QStringLiteral("INVALID") : QStringLiteral("OK"),
        };
        // values[r] goes to row r+1, below the header. The order of values must therefore match
        // the caption rows of PSInfoTableCaptions.
        for (int r = 0; r < values.size(); ++r)
            s.Table.Cells[r + 1][k] = values[r];
    }
    return s;
}

QString PSTableText(const TPSTable &ATable, QChar ASeparator, const TPSCellRange &ASelection)
{
    // The default rectangle is the whole table. An empty table gives bottom = -1, so the loop
    // writes nothing and returns an empty string.
    int top = 0, left = 0, bottom = ATable.RowCount() - 1, right = ATable.ColumnCount() - 1;
    // A real selection is clipped to the table. For example, Top 1 to Bottom 9 on a 4-row table
    // becomes rows 1..3, and a negative Left becomes 0.
    if (!ASelection.IsSingleOrEmpty()) {
        top = std::max(top, ASelection.Top);
        left = std::max(left, ASelection.Left);
        bottom = std::min(bottom, ASelection.Bottom);
        right = std::min(right, ASelection.Right);
    }
    QString out;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        // Cell returns an empty string for any cell past a row's end, so shorter rows still
        // produce right-1-left separators.
        for (int c = left; c <= right; ++c)
            cells << ATable.Cell(r, c);
        out += cells.join(ASeparator);
        // Every row, the last included, ends with CR LF.
        out += QStringLiteral("\r\n");
    }
    return out;
}

QByteArray PSTableCsv(const TPSTable &ATable, const TPSCellRange &ASelection)
{
    // Semicolon-separated, then encoded to the single-byte Windows-1250 code page of the export.
    return EncodeCP1250(PSTableText(ATable, u';', ASelection));
}
