// rovav-cli [connection] profile FID "FROM" "TO" and card DIR load FID
// "FROM" "TO": the records of a profile interval as the Data page loads
// them (search, then record after record with retries; offline the card's
// files), one JSON line per record, then {"loaded":N,"message":"TEXT"}.

#include "CliJson.h"
#include "CliProfileLoad.h"
#include "CliVerbs.h"

#include "storage/DUR207Storage.h"
#include "storage/PSLoadData.h"

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>
#include <QTime>

#include <unistd.h>

namespace cli {

namespace {

// Progress on stderr, only for a person watching a terminal.
void ShowProgress(TPSLoadData &ALoader)
{
    // When stderr is redirected or piped, no progress is shown at all; each "\r" rewrites the same
    // terminal line.
    if (!isatty(STDERR_FILENO))
        return;
    // The loader is the context object, so these connections end when it is destroyed.
    QObject::connect(&ALoader, &TPSLoadData::Progress, &ALoader, [](int APercent) {
        QTextStream(stderr) << "\r" << APercent << " %" << Qt::flush;
    });
    QObject::connect(&ALoader, &TPSLoadData::Finished, &ALoader, [] { QTextStream(stderr) << "\r" << Qt::flush; });
}

// PrintRecords treats an empty Message as success.
void TakeResult(const TPSLoadData &ALoader, TCliLoadResult &AResult)
{
    AResult.Agg = ALoader.DataAgg();
    AResult.Str = ALoader.DataStr();
    AResult.Message = ALoader.LastMessage();
}

bool ParseFid(const QString &AText, uint32_t &AFid)
{
    bool ok = false;
    const uint v = AText.toUInt(&ok);
    // toUInt rejects signs and non-digits, and only 1..4 is accepted.
    if (!ok || v < 1 || v > 4)
        return false;
    AFid = v;
    return true;
}

// Aggregated records come first, then the Str records, each as an answer line with the unit and no
// error, followed by the summary line. Any message, even with records loaded, makes the exit code
// kExitFailed.
int PrintRecords(const TCliLoadResult &AResult)
{
    QTextStream out(stdout);
    for (const auto &r : AResult.Agg)
        out << AnswerJson(AResult.Unit, cbeNoError, QString(), RecordJson(r)) << "\n";
    for (const auto &r : AResult.Str)
        out << AnswerJson(AResult.Unit, cbeNoError, QString(), RecordJson(r)) << "\n";
    TJsonObject last;
    last.Add(QStringLiteral("loaded"), static_cast<quint64>(AResult.Agg.size() + AResult.Str.size()))
        .Add(QStringLiteral("message"), AResult.Message);
    out << last.Text() << "\n";
    return AResult.Message.isEmpty() ? kExitOk : kExitFailed;
}

// FID "FROM" "TO" of both verbs.
int ParseInterval(const QString &AVerb, const QStringList &AArgs, uint32_t &AFid, TDateTime &AFrom, TDateTime &ATo)
{
    // Returns kExitOk or UsageError's code; the caller passes the latter on unchanged.
    if (AArgs.size() != 3)
        return UsageError(
            QCoreApplication::translate("CliProfile", "%1 očekává FID \"OD\" \"DO\"").arg(AVerb));
    if (!ParseFid(AArgs[0], AFid))
        return UsageError(
            QCoreApplication::translate("CliProfile", "%1 očekává FID 1..4, ne \"%2\"").arg(AVerb, AArgs[0]));
    if (!ParseCliDateTime(AArgs[1], AFrom) || !ParseCliDateTime(AArgs[2], ATo))
        return UsageError(
            QCoreApplication::translate("CliProfile", "%1 očekává časy ve tvaru \"YYYY-MM-DD HH:MM:SS\"")
                .arg(AVerb));
    return kExitOk;
}

} // namespace

bool ParseCliDateTime(const QString &AText, TDateTime &AValue)
{
    // Splits into a date and an optional time; runs of spaces are skipped, more than two parts
    // fail, and a date alone means midnight.
    const QStringList parts = AText.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    const QDate d = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    QTime t(0, 0);
    if (parts.size() == 2) {
        // Seconds are optional: "HH:mm:ss" is tried first, then "HH:mm".
        t = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(parts[1], QStringLiteral("HH:mm"));
    }
    TDateTime date = 0, time = 0;
    // Qt's validity checks come first, then the TDateTime encoders, and a failure in either
    // rejects the text.
    if (!d.isValid() || !t.isValid() || !TryEncodeDate(d.year(), d.month(), d.day(), date)
        || !TryEncodeTime(t.hour(), t.minute(), t.second(), 0, time))
        return false;
    AValue = CombineDateTime(date, time);
    return true;
}

// Returns false only when the port cannot be opened, with the error already on stderr. Read
// failures return true with the text in AResult.Message.
bool CliLoadOnline(const TCliConnection &AConn, uint32_t AFileID, TDateTime AFrom, TDateTime ATo,
                   TCliLoadResult &AResult)
{
    TDUR207Client client;
    client.SetOperationTimeout(AConn.timeout);
    if (const QString error = OpenClientPort(client, AConn); !error.isEmpty()) {
        QTextStream(stderr) << "rovav-cli: " << error << "\n";
        return false;
    }
    AResult.Unit = AConn.unit;
    // One loop serves the storage description read and then the load.
    QEventLoop loop;
    // The page walks the ring by the storage description: read it first.
    TDUR207_storage_info info{};
    bool haveInfo = false;
    QString infoError;
    {
        const TBinding binding = client.Bind(client.on_zur_read_storage_info,
                                             [&](uint8_t AID, TMBCBError ACode, const QString &AText,
                                                 const TDUR207_storage_info &AData) {
                                                 // haveInfo needs both success and the configured
                                                 // unit; infoError holds a text only for a failure
                                                 // code.
                                                 haveInfo = ACode == cbeNoError && AID == AConn.unit;
                                                 infoError = ACode == cbeNoError ? QString() : AText;
                                                 info = AData;
                                                 loop.quit();
                                             });
        client.zur_read_storage_info(AConn.unit);
        loop.exec();
    }
    if (!haveInfo) {
        AResult.Message = infoError;
        // True, because the port was open: the caller still prints the summary line with this
        // message.
        return true;
    }

    TPSLoadData loader;
    const uint8_t unit = AConn.unit;
    loader.AttachClient(client, [unit] { return unit; });
    loader.SetFileID(AFileID);
    loader.SetStorageInfo(info);
    ShowProgress(loader);
    // The quit is queued, so the loop itself delivers it. When LoadInterval ends without leaving a
    // load in progress, exec is skipped.
    QObject::connect(&loader, &TPSLoadData::Finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Such an error leaves this function as EModbusError and RunProfile turns it into a usage
    // error.
    loader.LoadInterval(AFrom, ATo); // may throw a caller error
    if (loader.LoadDataInProgress())
        loop.exec();
    TakeResult(loader, AResult);
    return true;
}

bool CliLoadCard(const QString &APath, uint32_t AFileID, TDateTime AFrom, TDateTime ATo, TCliLoadResult &AResult)
{
    TDUR207Storage storage;
    try {
        // An existing file is opened as a single data file; any other path is treated as a
        // directory. Storage errors go to stderr and return false.
        if (QFileInfo(APath).isFile())
            storage.SetDataFile(APath);
        else
            storage.SetDataDir(APath);
        storage.OpenStorage(AFileID);
    } catch (const EDUR207StorageError &e) {
        QTextStream(stderr) << e.message() << "\n";
        return false;
    }
    TPSLoadData loader;
    TPSLoadData::TEnvironment env;
    // In offline mode the loader reads from env.Storage, and no event loop runs: the result is
    // taken as soon as LoadInterval returns.
    env.Mode = [] { return plmOffline; };
    env.Storage = &storage;
    loader.SetEnvironment(env);
    loader.SetFileID(AFileID);
    loader.SetStorageInfo(storage.zur_storage_info());
    // Card records carry unit 0 in their answer lines.
    AResult.Unit = 0;
    loader.LoadInterval(AFrom, ATo);
    TakeResult(loader, AResult);
    return true;
}

// Shared by both verbs, with ASource supplying the records. False from it means the error is
// already on stderr, so kExitFailed is returned and no JSON is printed.
int RunProfileFrom(const QString &AVerb, const QStringList &AArgs, const TCliRecordSource &ASource)
{
    uint32_t fid = 0;
    TDateTime from = 0, to = 0;
    if (const int rc = ParseInterval(AVerb, AArgs, fid, from, to); rc != kExitOk)
        return rc;
    TCliLoadResult result;
    if (!ASource(fid, from, to, result))
        return kExitFailed;
    return PrintRecords(result);
}

int RunProfile(const QStringList &AArgs)
{
    QStringList args = AArgs;
    TCliConnection conn;
    // Connection options are taken out first, so exactly FID, FROM and TO must remain.
    if (const QString error = TakeConnectionOptions(args, conn); !error.isEmpty())
        return UsageError(error);
    try {
        return RunProfileFrom(QStringLiteral("profile"), args,
                              [&conn](uint32_t AFid, TDateTime AFrom, TDateTime ATo, TCliLoadResult &AResult) {
                                  return CliLoadOnline(conn, AFid, AFrom, ATo, AResult);
                              });
    } catch (const EModbusError &e) {
        return UsageError(e.Message());
    }
}

int RunCardLoad(const QString &APath, const QStringList &AArgs)
{
    // APath is captured by reference, which holds because the callback runs only inside
    // RunProfileFrom.
    return RunProfileFrom(QStringLiteral("card load"), AArgs,
                          [&APath](uint32_t AFid, TDateTime AFrom, TDateTime ATo, TCliLoadResult &AResult) {
                              return CliLoadCard(APath, AFid, AFrom, ATo, AResult);
                          });
}

} // namespace cli
