#pragma once
// The archive's schema as SQL text for both engines, and the column names
// that the writer binds and the views show. The tables are the same in
// SQLite and PostgreSQL; only the spelling of a few types differs (an
// identity key, a byte string, a timestamp). Migrations are listed in
// order: entry k brings a database from version k to version k + 1.
//
// Plain functions without state; callable from any thread.

#include <QString>
#include <QStringList>

#include <vector>

enum TArchiveEngine : uint8_t {
    aeSQLite = 0,
    aePostgreSQL,
};

namespace ArchiveSchema {

// The version this program writes and reads.
int LatestVersion();
// The statements of migration AFrom -> AFrom + 1 (AFrom 0..LatestVersion() - 1).
QStringList Migration(TArchiveEngine AEngine, int AFrom);

// Column names of the 36 measured quantities (MID order: PmeanT .. Temp),
// of the 12 energy fields and of one block of the aggregated record
// ("avg_", "max_", "min_" + these).
const QStringList &MeasureColumns();
const QStringList &EnergyColumns();
const QStringList &AggMsrColumns();
const QStringList &AggCntColumns();

// The P1 quantity table: name ("UrmsA") and unit ("V") of item ids 0..37.
QString QuantityName(int AId);
QString QuantityUnit(int AId);
constexpr int kQuantityCount = 38;

} // namespace ArchiveSchema
