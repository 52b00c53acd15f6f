// rovav-cli [connection] table FID "DATE" [--group G] and card DIR table
// FID "DATE" [--group G]: loads the view interval of the profile that holds
// DATE, as the Data page does, and prints the page's table exactly as its
// CSV export writes it (";" separators, CR LF, Windows-1250). Without
// --group: "Celkový přehled" (P2..P4) or the item table (P1); with it the
// table of measurement group G.

#include "CliProfileLoad.h"
#include "CliVerbs.h"

#include "storage/ProfileTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace cli {

namespace {

// Parsed table arguments: profile FID, the view interval computed from DATE, and the optional
// measurement group.
struct TTableArgs
{
    uint32_t Fid = 2;
    TDateTime From = 0, To = 0;
    bool GroupMode = false;
    TPSGroup Group = psgVoltage;
};

int ParseTableArgs(const QString &AVerb, QStringList AArgs, TTableArgs &AOut)
{
    // --group may stand anywhere and is removed together with its value. A missing or non-numeric
    // value, or one PSGroupFromInt rejects, is a usage error.
    const int g = AArgs.indexOf(QStringLiteral("--group"));
    if (g >= 0) {
        bool ok = false;
        const int value = g + 1 < AArgs.size() ? AArgs[g + 1].toInt(&ok) : -1;
        bool valid = false;
        AOut.Group = PSGroupFromInt(value, &valid);
        if (!ok || !valid)
            return UsageError(QCoreApplication::translate("CliTable", "%1 očekává --group 0..11").arg(AVerb));
        AOut.GroupMode = true;
        AArgs.remove(g, 2);
    }
    // Once --group is gone, exactly FID and DATE must remain.
    if (AArgs.size() != 2)
        return UsageError(
            QCoreApplication::translate("CliTable", "%1 očekává FID \"DATUM\" [--group G]").arg(AVerb));
    bool ok = false;
    AOut.Fid = AArgs[0].toUInt(&ok);
    if (!ok || AOut.Fid < 1 || AOut.Fid > 4)
        return UsageError(
            QCoreApplication::translate("CliTable", "%1 očekává FID 1..4, ne \"%2\"").arg(AVerb, AArgs[0]));
    TDateTime when = 0;
    if (!ParseCliDateTime(AArgs[1], when))
        return UsageError(
            QCoreApplication::translate("CliTable", "%1 očekává DATUM ve tvaru \"YYYY-MM-DD [HH:MM]\"")
                .arg(AVerb));
    // DATE becomes a one-point interval, normalised to the profile's view. From is the start of
    // that view and To follows from From, so the table covers the whole view interval holding
    // DATE.
    const TPSViewControls controls = PSView::Normalise(AOut.Fid, {when, when});
    AOut.From = PSView::ViewFrom(AOut.Fid, controls);
    AOut.To = PSView::ViewTo(AOut.Fid, AOut.From);
    return kExitOk;
}

int PrintTable(const TTableArgs &AArgs, const TCliLoadResult &AResult)
{
    const TPSTable table =
        PSPageTable(AArgs.Fid, AArgs.Group, AArgs.GroupMode, AArgs.From, AArgs.To, AResult.Agg, AResult.Str);
    // stdout is wrapped in a QFile so the CSV bytes go out unchanged, with no text-stream
    // re-encoding.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return kExitFailed;
    out.write(PSTableCsv(table));
    out.flush();
    // The table is written even when loading produced a message; the message then goes to stderr
    // with exit code 3.
    if (!AResult.Message.isEmpty()) {
        QTextStream(stderr) << AResult.Message << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

// Shared by online and card tables: ASource loads the records of the interval into result, and a
// false return exits with code 3.
int RunTableFrom(const QString &AVerb, const QStringList &AArgs, const TCliRecordSource &ASource)
{
    TTableArgs t;
    if (const int rc = ParseTableArgs(AVerb, AArgs, t); rc != kExitOk)
        return rc;
    TCliLoadResult result;
    if (!ASource(t.Fid, t.From, t.To, result))
        return kExitFailed;
    return PrintTable(t, result);
}

int RunTable(const QStringList &AArgs)
{
    QStringList args = AArgs;
    TCliConnection conn;
    if (const QString error = TakeConnectionOptions(args, conn); !error.isEmpty())
        return UsageError(error);
    // A Modbus error thrown during the online load is reported as a usage error, exit code 2.
    try {
        return RunTableFrom(QStringLiteral("table"), args,
                            [&conn](uint32_t AFid, TDateTime AFrom, TDateTime ATo, TCliLoadResult &AResult) {
                                return CliLoadOnline(conn, AFid, AFrom, ATo, AResult);
                            });
    } catch (const EModbusError &e) {
        return UsageError(e.Message());
    }
}

// A card table reads the folder APath; no connection options are taken from the arguments.
int RunCardTable(const QString &APath, const QStringList &AArgs)
{
    return RunTableFrom(QStringLiteral("card table"), AArgs,
                        [&APath](uint32_t AFid, TDateTime AFrom, TDateTime ATo, TCliLoadResult &AResult) {
                            return CliLoadCard(APath, AFid, AFrom, ATo, AResult);
                        });
}

} // namespace cli
