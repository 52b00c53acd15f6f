#pragma once
// The Data page's tables as plain text grids, without a widget: the
// "Celkový přehled" overview of P2..P4 (22 columns, a fixed row per quarter
// hour, day or month), the selected-group table, the four-column table of
// P1 items, and the information table of the storage description. Also the
// table-as-text rule of the clipboard copy and the CSV export, shared with
// rovav-cli.
//
// Plain functions and value types; callable from any thread.

#include "meter/DUR207Records.h"
#include "storage/ProfileSeries.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

struct TPSTable
{
    int FixedRows = 1;
    int FixedCols = 0;
    QList<QStringList> Cells; // row by row; every row has ColumnCount() cells

    int RowCount() const { return int(Cells.size()); }
    int ColumnCount() const { return Cells.isEmpty() ? 0 : int(Cells.first().size()); }
    QString Cell(int ARow, int ACol) const
    {
        return ARow >= 0 && ARow < RowCount() && ACol >= 0 && ACol < Cells[ARow].size() ? Cells[ARow][ACol]
                                                                                       : QString();
    }
};

// "Celkový přehled": two header rows (captions, units), then P2 96, P3 31,
// P4 12 rows labelled from the view start; records fill the row of their time.
TPSTable PSOverviewTable(uint32_t AFileID, TDateTime AViewFrom, TDateTime AViewTo,
                         const std::vector<TDUR207_filerec_aggregated> &ARecords);
// The selected-group table of P2..P4: one header row, a row per record.
TPSTable PSGroupTable(uint32_t AFileID, TPSGroup AGroup, const std::vector<TDUR207_filerec_aggregated> &ARecords);
// P1: "d.m.yyyy h:m:s.ms", "MID", "Označení", "Hodnota", a row per item that
// produced a text (values, non-empty events).
TPSTable PSStreamTable(const std::vector<TDUR207_filerec_mstream> &ARecords);

// The table the Data page shows for a profile: P1 the stream table, P2..P4
// the overview or (AGroupMode) the selected-group table.
TPSTable PSPageTable(uint32_t AFileID, TPSGroup AGroup, bool AGroupMode, TDateTime AViewFrom, TDateTime AViewTo,
                     const std::vector<TDUR207_filerec_aggregated> &AAgg,
                     const std::vector<TDUR207_filerec_mstream> &AStream);

// The information sheet of a storage description.
struct TPSStorageSheet
{
    QString Status;     // "Stav úložiště"
    QString Capacity;   // "Kapacita úložiště"
    QString Free;       // "Volné místo"
    QString FileCount;  // "Počet profilů (souborů)"
    TPSTable Table;     // 5 columns x 13 rows, first row and column fixed
};
// The empty information table (captions only).
TPSTable PSInfoTableCaptions();
TPSStorageSheet PSStorageSheet(const TDUR207_storage_info &AInfo);

// A rectangle of cells, inclusive; an empty selection (or a single cell)
// means the whole table.
struct TPSCellRange
{
    int Top = 0, Left = 0, Bottom = -1, Right = -1;
    bool IsSingleOrEmpty() const { return Bottom < Top || Right < Left || (Top == Bottom && Left == Right); }
};
// Every row's cells joined by ASeparator and ended by CR LF.
QString PSTableText(const TPSTable &ATable, QChar ASeparator, const TPSCellRange &ASelection = {});
// The CSV export's bytes: ";" separators, CR LF, Windows-1250.
QByteArray PSTableCsv(const TPSTable &ATable, const TPSCellRange &ASelection = {});
