#pragma once
// The Data page's download of a profile interval for rovav-cli, online over
// a connection or offline from a card folder, on the same loader
// (TPSLoadData) as the page; and the card variants of the profile and table
// verbs, which "card DIR load|table" reach.

#include "CliConnection.h"

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace cli {

struct TCliLoadResult
{
    uint8_t Unit = 0; // unit id of the answers; 0 offline
    std::vector<TDUR207_filerec_aggregated> Agg;
    std::vector<TDUR207_filerec_mstream> Str;
    QString Message; // what the page would show in an error box; empty when none
};

// Opening errors (port, card folder) are printed to stderr; false then.
bool CliLoadOnline(const TCliConnection &AConn, uint32_t AFileID, TDateTime AFrom, TDateTime ATo,
                   TCliLoadResult &AResult);
bool CliLoadCard(const QString &APath, uint32_t AFileID, TDateTime AFrom, TDateTime ATo, TCliLoadResult &AResult);

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS".
bool ParseCliDateTime(const QString &AText, TDateTime &AValue);

// Where the profile and table verbs take their records from: the meter,
// a card folder or the archive. False after an opening error (printed).
using TCliRecordSource = std::function<bool(uint32_t AFileID, TDateTime AFrom, TDateTime ATo, TCliLoadResult &)>;

// The profile verb's body on any record source: AArgs = FID "FROM" "TO";
// AVerb names the verb in usage errors.
int RunProfileFrom(const QString &AVerb, const QStringList &AArgs, const TCliRecordSource &ASource);
// The table verb's body on any record source: AArgs = FID "DATE" [--group G].
int RunTableFrom(const QString &AVerb, const QStringList &AArgs, const TCliRecordSource &ASource);

// card DIR load FID "FROM" "TO" / card DIR table FID "DATE" [--group G];
// AArgs without DIR and the sub-verb.
int RunCardLoad(const QString &APath, const QStringList &AArgs);
int RunCardTable(const QString &APath, const QStringList &AArgs);

} // namespace cli
