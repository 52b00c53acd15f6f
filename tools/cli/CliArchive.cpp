// rovav-cli archive [--db URL] meters | gaps | table FID "DATE" --serial S
// [--group G] | profile FID "FROM" "TO" --serial S | import-card DIR: the
// history database read by the same printers as the meter verbs (table and
// profile print exactly what they print for the meter), and a card folder
// stored into it under the collector's rules.

#include "CliJson.h"
#include "CliProfileLoad.h"
#include "CliVerbs.h"

#include "archive/Archive.h"
#include "meter/DUR207DateTime.h"
#include "storage/DUR207Storage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace cli {

namespace {

// Records sent to the archive per store call; a profile is flushed each time its pending records
// reach this count, and once more at the end.
constexpr std::size_t kImportBatch = 1000;

// Marked for translation only; Usage translates it at run time in the same context.
const char *const kArchiveUsage = QT_TRANSLATE_NOOP(
    "CliArchive", "archive [--db URL] meters | gaps | table FID \"DATUM\" --serial S [--group G] | "
                  "profile FID \"OD\" \"DO\" --serial S | import-card SLOŽKA");

QString Usage()
{
    return QCoreApplication::translate("CliArchive", "použití: %1")
        .arg(QCoreApplication::translate("CliArchive", kArchiveUsage));
}

// Takes "--name VALUE" or "--name=VALUE" out of AArgs; false when the value is missing.
bool TakeOption(QStringList &AArgs, const QString &AName, QString &AValue)
{
    // Options may stand anywhere among the arguments; the first match of the name is taken and
    // removed, and later duplicates stay behind as arguments.
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        if (AArgs[i] == AName) {
            if (i + 1 >= AArgs.size())
                return false;
            AValue = AArgs[i + 1];
            // Name and value are both removed, so what remains in AArgs is the verb and its
            // positional arguments.
            AArgs.remove(i, 2);
            return true;
        }
        if (AArgs[i].startsWith(AName + u'=')) {
            AValue = AArgs[i].mid(AName.size() + 1);
            AArgs.removeAt(i);
            return true;
        }
    }
    // An absent option is not an error: AValue is left untouched, so the caller's default stays in
    // force (for example the default URL or unit "1").
    return true;
}

// "YYYY-MM-DD HH:MM:SS" of a packed date-time; JSON null for none.
QString PackedJson(uint32_t AValue)
{
    // Zero means no time at all; it is printed as the JSON literal null, unquoted, so callers add
    // it with Raw.
    if (AValue == 0)
        return QStringLiteral("null");
    return JsonString(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), UnpackDateTime(AValue)));
}

std::unique_ptr<TArchive> OpenArchive(const QString &AUrl)
{
    QString error;
    auto archive = TArchive::Open(AUrl, &error);
    // On failure the archive's message goes to stderr and the null pointer is returned for the
    // caller to test.
    if (!archive)
        QTextStream(stderr) << "rovav-cli: " << error << "\n";
    return archive;
}

// Prints the archive's last error and returns the failure code, so callers can write return
// Failed(archive).
int Failed(const TArchive &AArchive)
{
    QTextStream(stderr) << "rovav-cli: " << AArchive.LastError() << "\n";
    return kExitFailed;
}

int ListMeters(TArchive &AArchive)
{
    const auto meters = AArchive.Meters();
    if (!meters)
        return Failed(AArchive);
    QTextStream out(stdout);
    for (const auto &m : *meters) {
        TJsonObject newest;
        // Newest is indexed by profile id 1..4; each becomes a key P1..P4 holding a date-time or
        // null.
        for (int fid = 1; fid <= 4; ++fid)
            newest.Raw(QStringLiteral("P%1").arg(fid), PackedJson(m.Newest[fid]));
        TJsonObject o;
        o.Add(QStringLiteral("serial"), m.Meter.Serial)
            .Add(QStringLiteral("product"), m.Meter.Product)
            .Add(QStringLiteral("firmware"), m.Meter.Firmware)
            .Add(QStringLiteral("caption"), m.Meter.Caption)
            .Add(QStringLiteral("link"), m.Meter.Link)
            .Add(QStringLiteral("newest"), newest);
        out << o.Text() << "\n";
    }
    return kExitOk;
}

int ListGaps(TArchive &AArchive, const QString &ASerial)
{
    const auto gaps = AArchive.Gaps(ASerial);
    if (!gaps)
        return Failed(AArchive);
    QTextStream out(stdout);
    for (const auto &g : *gaps) {
        TJsonObject o;
        o.Add(QStringLiteral("serial"), g.Serial)
            .Add(QStringLiteral("fid"), g.Fid)
            .Raw(QStringLiteral("from"), PackedJson(g.From))
            .Raw(QStringLiteral("to"), PackedJson(g.To));
        out << o.Text() << "\n";
    }
    return kExitOk;
}

// The archive as a record source of the profile and table printers. The
// lines carry AUnit, the unit id the meter verbs print (their --unit).
TCliRecordSource ArchiveSource(TArchive &AArchive, const QString &ASerial, uint8_t AUnit)
{
    // The archive is captured by reference and must outlive the source; RunArchive keeps it alive
    // until the printer returns. Serial and unit are copied into the lambda.
    return [&AArchive, ASerial, AUnit](uint32_t AFid, TDateTime AFrom, TDateTime ATo, TCliLoadResult &AResult) {
        AResult.Unit = AUnit;
        // Both bounds are packed to the meter's date-time form before querying; profile 1 is the
        // stream kind, every other FID is read as aggregated records.
        const uint32_t from = PackDateTime(AFrom), to = PackDateTime(ATo);
        if (AFid == 1) {
            auto records = AArchive.LoadStream(ASerial, from, to);
            if (!records) {
                Failed(AArchive);
                return false;
            }
            AResult.Str = std::move(*records);
        } else {
            auto records = AArchive.LoadAggregated(ASerial, uint16_t(AFid), from, to);
            if (!records) {
                Failed(AArchive);
                return false;
            }
            AResult.Agg = std::move(*records);
        }
        return true;
    };
}

// Read counts every ring slot visited, Skipped the slots with no valid time, and Stored adds what
// the archive reports after each successful store.
struct TImportCount
{
    uint64_t Read = 0, Stored = 0, Skipped = 0;
};

// One profile of the card, oldest record first, in batches.
bool ImportProfile(TArchive &AArchive, TDUR207Storage &AStorage, const QString &ASerial, uint16_t AFid,
                   TImportCount &ACount)
{
    // The profile must be opened before DataCount and DataIndexLast refer to it.
    AStorage.OpenProfileFile(AFid);
    const uint32_t count = AStorage.DataCount();
    const uint32_t last = AStorage.DataIndexLast();
    // An empty ring, or a last index outside it, leaves nothing to import and counts as success.
    if (count == 0 || last >= count)
        return true;
    std::vector<TDUR207_filerec_aggregated> agg;
    std::vector<TDUR207_filerec_mstream> str;
    uint32_t oldest = 0, newest = 0;
    auto flush = [&]() {
        // Only one of the two vectors is filled for a given FID; both are cleared even when the
        // store fails.
        const bool ok = AFid == 1 ? AArchive.StoreStream(ASerial, str) : AArchive.StoreAggregated(ASerial, AFid, agg);
        if (ok)
            ACount.Stored += AArchive.LastStored();
        agg.clear();
        str.clear();
        return ok;
    };
    for (uint32_t k = 0; k < count; ++k) {
        // Walks the ring starting just after the last index and wrapping, e.g. count 5 and last 2
        // visit 3, 4, 0, 1, 2; the 64-bit sum keeps last + 1 + k from wrapping around 32 bits.
        const uint32_t i = uint32_t((uint64_t(last) + 1 + k) % count);
        uint32_t time = 0;
        if (AFid == 1) {
            const TDUR207_filerec_mstream r = AStorage.GetDataStream(i);
            time = r.header.datetime;
            if (IsValidPackedDateTime(time))
                str.push_back(r);
        } else {
            const TDUR207_filerec_aggregated r = AStorage.GetDataAgg(i);
            time = r.header.datetime;
            if (IsValidPackedDateTime(time))
                agg.push_back(r);
        }
        ++ACount.Read;
        if (time == 0 || !IsValidPackedDateTime(time)) {
            ++ACount.Skipped; // a slot the meter has not written, or a damaged record
            continue;
        }
        // oldest is the first valid time met in ring order, while newest is the largest time seen;
        // together they give the span that CloseGaps covers.
        if (oldest == 0)
            oldest = time;
        newest = std::max(newest, time);
        // Flushing inside the loop bounds memory to one batch; a failed store stops this profile
        // straight away.
        if (agg.size() + str.size() >= kImportBatch && !flush())
            return false;
    }
    if (!flush())
        return false;
    // The card holds the meter's ring without holes: every gap it spans is closed now.
    return oldest == 0 || AArchive.CloseGaps(ASerial, AFid, oldest, newest);
}

int ImportCard(TArchive &AArchive, const QString &APath)
{
    TDUR207Storage storage;
    try {
        if (QFileInfo(APath).isFile())
            storage.SetDataFile(APath);
        else
            storage.SetDataDir(APath);
        // Opens with profile 0; ImportProfile then opens each profile file in turn.
        storage.OpenStorage(0);
    } catch (const EDUR207StorageError &e) {
        QTextStream(stderr) << "rovav-cli: " << e.message() << "\n";
        return kExitFailed;
    }
    const TArchiveMeter meter = ArchiveMeterFromConfig(storage.zur_config_factory());
    // Without a serial number the records cannot be tied to a meter, so nothing is stored at all.
    if (storage.zur_config_factory().serial_number == 0) {
        QTextStream(stderr) << "rovav-cli: "
                            << QCoreApplication::translate("CliArchive",
                                                           "složka karty nenese výrobní číslo (QCFGF.BIN), "
                                                           "její záznamy proto nelze přiřadit elektroměru")
                            << "\n";
        return kExitFailed;
    }
    // The meter is stored before any of its records.
    if (!AArchive.StoreMeter(meter))
        return Failed(AArchive);
    QTextStream out(stdout);
    int rc = kExitOk;
    // A failing profile sets the failure code but the loop still tries the remaining ones; the
    // JSON summary line is printed only for profiles that were imported.
    for (uint16_t fid = 1; fid <= 4; ++fid) {
        TImportCount count;
        try {
            if (!ImportProfile(AArchive, storage, meter.Serial, fid, count)) {
                rc = Failed(AArchive);
                continue;
            }
        } catch (const EDUR207StorageError &e) {
            QTextStream(stderr) << "rovav-cli: P" << fid << ": " << e.message() << "\n";
            rc = kExitFailed;
            continue;
        }
        TJsonObject o;
        o.Add(QStringLiteral("serial"), meter.Serial)
            .Add(QStringLiteral("fid"), fid)
            .Add(QStringLiteral("read"), count.Read)
            .Add(QStringLiteral("stored"), count.Stored)
            .Add(QStringLiteral("skipped"), count.Skipped);
        // Qt::endl flushes, so each profile's summary shows up as soon as it is done.
        out << o.Text() << Qt::endl;
    }
    return rc;
}

} // namespace

int RunArchive(const QStringList &AArgs)
{
    QStringList args = AArgs;
    // Defaults: the archive's default URL, no serial, and unit 1.
    QString url = TArchive::DefaultUrl(), serial, unitText = QStringLiteral("1");
    // All options are taken out first, so they may appear before or after the verb; only a name
    // given without a value fails here.
    if (!TakeOption(args, QStringLiteral("--db"), url) || !TakeOption(args, QStringLiteral("--serial"), serial)
        || !TakeOption(args, QStringLiteral("--unit"), unitText))
        return UsageError(QCoreApplication::translate("CliArchive", "volbě příkazu archive chybí hodnota"));
    quint64 unit = 1;
    if (!ParseUInt(unitText, 1, 247, unit))
        return UsageError(QCoreApplication::translate("CliArchive", "archive očekává --unit 1..247"));
    if (args.isEmpty()) return UsageError(Usage());
    const QString verb = args.takeFirst();
    const bool needsSerial = verb == QLatin1String("table") || verb == QLatin1String("profile");
    if (needsSerial && serial.isEmpty())
        return UsageError(
            QCoreApplication::translate("CliArchive", "archive %1 očekává --serial S").arg(verb));
    if (verb == QLatin1String("import-card") && args.size() != 1)
        return UsageError(QCoreApplication::translate("CliArchive", "archive import-card očekává SLOŽKU"));
    if ((verb == QLatin1String("meters") || verb == QLatin1String("gaps")) && !args.isEmpty())
        return UsageError(
            QCoreApplication::translate("CliArchive", "archive %1 nemá žádné argumenty").arg(verb));
    // Any verb other than the five handled below is a usage error.
    if (!needsSerial && verb != QLatin1String("import-card") && verb != QLatin1String("meters")
        && verb != QLatin1String("gaps"))
        return UsageError(Usage());

    // Readers never create an archive: a mistyped path is an error, not a new empty file.
    if (verb != QLatin1String("import-card") && url.startsWith(QLatin1String("sqlite:"))
        && !QFileInfo::exists(url.mid(7))) {
        QTextStream(stderr)
            << "rovav-cli: "
            << QCoreApplication::translate("CliArchive", "archiv %1 neexistuje").arg(url.mid(7)) << "\n";
        return kExitFailed;
    }
    auto archive = OpenArchive(url);
    if (!archive)
        return kExitFailed;
    if (verb == QLatin1String("meters"))
        return ListMeters(*archive);
    if (verb == QLatin1String("gaps"))
        return ListGaps(*archive, serial);
    if (verb == QLatin1String("import-card"))
        return ImportCard(*archive, args.front());
    // table and profile read through the same source, so they print what the meter verbs print,
    // tagged with the --unit value.
    const TCliRecordSource source = ArchiveSource(*archive, serial, uint8_t(unit));
    if (verb == QLatin1String("table"))
        return RunTableFrom(QStringLiteral("archive table"), args, source);
    return RunProfileFrom(QStringLiteral("archive profile"), args, source);
}

} // namespace cli
