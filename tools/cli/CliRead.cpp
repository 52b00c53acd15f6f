// Meter reads: read NAME, mfile INDEX, filerec-aggregated FID RECNO,
// filerec-mstream RECNO, search FID "YYYY-MM-DD HH:MM:SS". Each prints the
// answer as one JSON object (CliJson.h).

#include "CliConnection.h"
#include "CliJson.h"
#include "CliVerbs.h"

#include "session/ZurRecordTable.h"

#include <QCoreApplication>

#include <map>

namespace cli {

namespace {

// One "read NAME" verb per record of the session's record table.
const std::map<QString, TCliStart> &ReadTable()
{
    // Built once, on the first call: the lambda fills a function-local static map, so every later
    // call returns the same table without touching the session's record list again.
    static const std::map<QString, TCliStart> table = [] {
        std::map<QString, TCliStart> t;
        // ForEachZurRecord hands over each entry with its own type, so this generic lambda is
        // instantiated per record; TRecordType and kHasCompatibleFlag come from that type, not
        // from runtime data.
        ForEachZurRecord([&t](const auto &AEntry) {
            using TEntry = std::remove_cvref_t<decltype(AEntry)>;
            using TRecord = typename TEntry::TRecordType;
            // The key is the entry's Name, the word typed after "read". The starter copies the
            // entry by value, so it stays valid after ForEachZurRecord returns. It binds a handler
            // to the entry's answer event, sends the entry's read to AUnit, and hands the binding
            // back with the start.
            t[QLatin1String(AEntry.Name)] = [AEntry](TDUR207Client &AClient, uint8_t AUnit, const TCliFinish &AFinish) {
                TBinding binding;
                // Picked at compile time: events of records with a compatible flag pass one more
                // bool, so the handler needs a matching five-parameter signature, and that flag is
                // added to the JSON as "compatible".
                if constexpr (TEntry::kHasCompatibleFlag)
                    binding = AClient.Bind(AClient.*AEntry.Event, [AFinish](uint8_t AID, TMBCBError ACode,
                                                                            const QString &AText, const TRecord &AData,
                                                                            bool ACompatible) {
                        TJsonObject extra;
                        extra.Add(QStringLiteral("compatible"), ACompatible);
                        // The second argument to AFinish marks the answer as failed whenever the
                        // code is not cbeNoError; the JSON is passed either way, so errors print
                        // in the same object form.
                        AFinish(AnswerJson(AID, ACode, AText, RecordJson(AData), extra), ACode != cbeNoError);
                    });
                else
                    binding = AClient.Bind(AClient.*AEntry.Event, [AFinish](uint8_t AID, TMBCBError ACode,
                                                                            const QString &AText, const TRecord &AData) {
                        AFinish(AnswerJson(AID, ACode, AText, RecordJson(AData)), ACode != cbeNoError);
                    });
                (AClient.*AEntry.Read)(AUnit);
                return binding;
            };
        });
        return t;
    }();
    return table;
}

// Connection options out, then exactly ACount positional arguments.
bool TakeArgs(const QStringList &AArgs, int ACount, const char *AVerb, TCliConnection &AConn, QStringList &APos,
              int &AExit)
{
    // Works on a copy; connection options are removed from it, and only what is left counts as
    // positional.
    APos = AArgs;
    if (const QString error = TakeConnectionOptions(APos, AConn); !error.isEmpty()) {
        AExit = UsageError(error);
        return false;
    }
    // An exact count, not a minimum: "search FID" with one argument and "read A B" with two both
    // end here with the usage error, and AExit is set only on this failing path.
    if (APos.size() != ACount) {
        AExit = UsageError(QCoreApplication::translate("CliRead", "%1 vyžaduje přesně %2 argument(y)")
                               .arg(QLatin1String(AVerb))
                               .arg(ACount));
        return false;
    }
    return true;
}

} // namespace

int RunRead(const QStringList &AArgs)
{
    TCliConnection conn;
    QStringList pos;
    int exitCode = kExitOk;
    if (!TakeArgs(AArgs, 1, "read", conn, pos, exitCode))
        return exitCode;
    const auto &table = ReadTable();
    const auto it = table.find(pos[0]);
    if (it == table.end()) {
        // The unknown name is answered with every key, in the map's sorted order, joined by
        // spaces.
        QStringList names;
        for (const auto &[name, start] : table)
            names << name;
        return UsageError(QCoreApplication::translate("CliRead", "neznámý záznam \"%1\"; možné jsou: %2")
                              .arg(pos[0], names.join(u' ')));
    }
    return RunMeterRequest(conn, it->second);
}

int RunMFile(const QStringList &AArgs)
{
    TCliConnection conn;
    QStringList pos;
    int exitCode = kExitOk;
    if (!TakeArgs(AArgs, 1, "mfile", conn, pos, exitCode))
        return exitCode;
    quint64 index = 0;
    // The range 0..65535 is what keeps the uint16_t cast of the request from truncating.
    if (!ParseUInt(pos[0], 0, 65535, index))
        return UsageError(QCoreApplication::translate("CliRead", "mfile INDEX očekává 0..65535"));
    return RunMeterRequest(conn, [index](TDUR207Client &AClient, uint8_t AUnit, const TCliFinish &AFinish) {
        TBinding binding = AClient.Bind(AClient.on_zur_read_filerec_mfile, [AFinish](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                      const TDUR207_measurement_values &AData) {
            AFinish(AnswerJson(AID, ACode, AText, RecordJson(AData)), ACode != cbeNoError);
        });
        AClient.zur_read_filerec_mfile(AUnit, static_cast<uint16_t>(index));
        return binding;
    });
}

int RunFilerecAggregated(const QStringList &AArgs)
{
    TCliConnection conn;
    QStringList pos;
    int exitCode = kExitOk;
    if (!TakeArgs(AArgs, 2, "filerec-aggregated", conn, pos, exitCode))
        return exitCode;
    quint64 fid = 0;
    quint64 recNo = 0;
    // fid is limited to 0..65535 and recNo to 0..0xFFFFFFFF, so the uint16_t and uint32_t casts
    // below keep every accepted value intact.
    if (!ParseUInt(pos[0], 0, 65535, fid) || !ParseUInt(pos[1], 0, 0xFFFFFFFFu, recNo))
        return UsageError(
            QCoreApplication::translate("CliRead", "filerec-aggregated očekává FID a RECNO jako celá čísla"));
    return RunMeterRequest(conn, [fid, recNo](TDUR207Client &AClient, uint8_t AUnit, const TCliFinish &AFinish) {
        TBinding binding = AClient.Bind(AClient.on_zur_read_filerec_aggregated, [AFinish](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                           const TDUR207_filerec_aggregated &AData) {
            AFinish(AnswerJson(AID, ACode, AText, RecordJson(AData)), ACode != cbeNoError);
        });
        AClient.zur_read_filerec_aggregated(AUnit, static_cast<uint16_t>(fid), static_cast<uint32_t>(recNo));
        return binding;
    });
}

int RunFilerecMstream(const QStringList &AArgs)
{
    TCliConnection conn;
    QStringList pos;
    int exitCode = kExitOk;
    if (!TakeArgs(AArgs, 1, "filerec-mstream", conn, pos, exitCode))
        return exitCode;
    quint64 recNo = 0;
    // The upper bound equals the uint32_t maximum used by the request's cast.
    if (!ParseUInt(pos[0], 0, 0xFFFFFFFFu, recNo))
        return UsageError(
            QCoreApplication::translate("CliRead", "filerec-mstream očekává RECNO jako celé číslo"));
    return RunMeterRequest(conn, [recNo](TDUR207Client &AClient, uint8_t AUnit, const TCliFinish &AFinish) {
        TBinding binding = AClient.Bind(AClient.on_zur_read_filerec_mstream, [AFinish](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                        const TDUR207_filerec_mstream &AData) {
            AFinish(AnswerJson(AID, ACode, AText, RecordJson(AData)), ACode != cbeNoError);
        });
        AClient.zur_read_filerec_mstream(AUnit, static_cast<uint32_t>(recNo));
        return binding;
    });
}

int RunSearch(const QStringList &AArgs)
{
    TCliConnection conn;
    QStringList pos;
    int exitCode = kExitOk;
    if (!TakeArgs(AArgs, 2, "search", conn, pos, exitCode))
        return exitCode;
    quint64 fid = 0;
    if (!ParseUInt(pos[0], 0, 65535, fid))
        return UsageError(QCoreApplication::translate("CliRead", "search očekává FID jako celé číslo"));
    // The format requires seconds: a time typed as "HH:MM" does not parse and gives the usage
    // error below.
    const QDateTime when = QDateTime::fromString(pos[1], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        return UsageError(QCoreApplication::translate(
                              "CliRead", "search očekává čas ve tvaru \"YYYY-MM-DD HH:MM:SS\", ne \"%1\"")
                              .arg(pos[1]));
    const TDateTime dt = DateTimeFromQt(when);
    return RunMeterRequest(conn, [fid, dt](TDUR207Client &AClient, uint8_t AUnit, const TCliFinish &AFinish) {
        // The search answer carries the FID and record number it found, besides the record; they
        // go into the JSON as "fid" and "rec_no".
        TBinding binding = AClient.Bind(AClient.on_zur_search_file_record, [AFinish](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                      const TDUR207_filerec_search_info &AData, uint16_t Afid,
                                                      uint32_t ARecNo) {
            TJsonObject extra;
            extra.Add(QStringLiteral("fid"), Afid);
            extra.Add(QStringLiteral("rec_no"), ARecNo);
            AFinish(AnswerJson(AID, ACode, AText, RecordJson(AData), extra), ACode != cbeNoError);
        });
        AClient.zur_search_file_record(AUnit, static_cast<uint16_t>(fid), dt);
        return binding;
    });
}

} // namespace cli
