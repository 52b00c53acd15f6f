// rovav-cli card DIR info | card DIR search FID "YYYY-MM-DD HH:MM:SS": the
// records of a copy of the meter's SD card and the search by date, read by
// the same storage class as the program's offline mode. DIR may also name one
// of the card's profile data files.

#include "CliJson.h"
#include "CliProfileLoad.h"
#include "CliVerbs.h"

#include "meter/DUR207DateTime.h"
#include "storage/DUR207Storage.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTextStream>
#include <QTime>

namespace cli {

namespace {

// Opens the folder with AFileID as the open profile; prints the storage's
// message on failure.
bool OpenCard(TDUR207Storage &AStorage, const QString &APath, uint32_t AFileID)
{
    try {
        if (QFileInfo(APath).isFile())
            AStorage.SetDataFile(APath);
        else
            AStorage.SetDataDir(APath);
        AStorage.OpenStorage(AFileID);
        return true;
    } catch (const EDUR207StorageError &e) {
        // Choosing the folder reports without the prefix that opening adds.
        const QString msg = e.message();
        const QString openErrorPrefix = QCoreApplication::translate("CliCard", "Chyba načítání dat: ");
        QTextStream(stderr) << (msg.startsWith(openErrorPrefix) ? msg : openErrorPrefix + msg) << "\n";
        return false;
    }
}

// "YYYY-MM-DD HH:MM:SS" as a wall-clock day count (no time zone involved).
bool ParseWhen(const QString &AText, TDateTime &AValue)
{
    const QStringList parts = AText.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2) return false;
    const QDate d = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
    TDateTime date = 0, time = 0;
    if (!d.isValid() || !t.isValid() || !TryEncodeDate(d.year(), d.month(), d.day(), date) ||
        !TryEncodeTime(t.hour(), t.minute(), t.second(), 0, time))
        return false;
    AValue = CombineDateTime(date, time);
    return true;
}

QString WhenText(TDateTime AValue)
{
    const TDateTimeParts p = DecodeDateTime(AValue);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(p.year, 4, 10, QLatin1Char('0'))
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'))
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'));
}

int CardInfo(const QString &APath)
{
    TDUR207Storage storage;
    if (!OpenCard(storage, APath, 0)) return kExitFailed;
    TJsonObject o;
    o.Add(QStringLiteral("config_factory"), RecordJson(storage.zur_config_factory()))
        .Add(QStringLiteral("config_user"), RecordJson(storage.zur_config_user()))
        .Add(QStringLiteral("energy"), RecordJson(storage.zur_energy()))
        .Add(QStringLiteral("statistics"), RecordJson(storage.zur_statistics()))
        .Add(QStringLiteral("statistics_dt"), RecordJson(storage.zur_statistics_dt()))
        .Add(QStringLiteral("storage_info"), RecordJson(storage.zur_storage_info()));
    QTextStream(stdout) << o.Text() << "\n";
    return kExitOk;
}

int CardSearch(const QString &APath, const QString &AFid, const QString &AWhen)
{
    bool ok = false;
    const uint fid = AFid.toUInt(&ok);
    if (!ok || fid < 1 || fid > 4)
        return UsageError(
            QCoreApplication::translate("CliCard", "card search očekává FID 1..4, ne \"%1\"").arg(AFid));
    TDateTime when = 0;
    if (!ParseWhen(AWhen, when))
        return UsageError(
            QCoreApplication::translate("CliCard",
                                        "card search očekává čas ve tvaru \"YYYY-MM-DD HH:MM:SS\", ne \"%1\"")
                .arg(AWhen));
    TDUR207Storage storage;
    if (!OpenCard(storage, APath, fid)) return kExitFailed;
    uint32_t index = 0;
    TJsonObject o;
    if (storage.SearchFor(when, index))
        o.Add(QStringLiteral("found"), true)
            .Add(QStringLiteral("index"), index)
            .Add(QStringLiteral("datetime"), WhenText(when));
    else
        o.Add(QStringLiteral("found"), false);
    QTextStream(stdout) << o.Text() << "\n";
    return kExitOk;
}

} // namespace

int RunCard(const QStringList &AArgs)
{
    if (AArgs.size() == 2 && AArgs[1] == QLatin1String("info")) return CardInfo(AArgs[0]);
    if (AArgs.size() == 4 && AArgs[1] == QLatin1String("search"))
        return CardSearch(AArgs[0], AArgs[2], AArgs[3]);
    if (AArgs.size() >= 2 && AArgs[1] == QLatin1String("load")) return RunCardLoad(AArgs[0], AArgs.mid(2));
    if (AArgs.size() >= 2 && AArgs[1] == QLatin1String("table")) return RunCardTable(AArgs[0], AArgs.mid(2));
    return UsageError(QCoreApplication::translate(
        "CliCard", "card očekává SLOŽKA info nebo SLOŽKA search FID \"YYYY-MM-DD HH:MM:SS\""));
}

} // namespace cli
