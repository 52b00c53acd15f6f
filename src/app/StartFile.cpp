/*
 * Turns the program's command-line arguments into one start action: nothing, a device list, a
 * firmware package, or a refusal that carries the translated text for the error box.
 * ParseStartArguments checks the argument count first, then the kind by suffix, then whether the
 * file exists, so an unknown suffix is reported before a missing file.
 */
#include "app/StartFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace {

const char *const kTextOneFile =
    QT_TRANSLATE_NOOP("StartFile", "Program otevírá při spuštění jen jeden soubor.");
const char *const kTextMissing = QT_TRANSLATE_NOOP("StartFile", "Soubor \"%1\" nebyl nalezen.");
const char *const kTextUnknownKind = QT_TRANSLATE_NOOP(
    "StartFile", "Soubor \"%1\" není seznam elektroměrů (*.zur) ani firmwarový balíček (*.fwp).");

// A refusal carries no path; only its Error text is set.
TStartFile Refused(const QString &AText)
{
    return {TStartFileKind::Refused, QString(), AText};
}

} // namespace

TStartFile ParseStartArguments(const QStringList &AArgs)
{
    if (AArgs.isEmpty())
        return {};
    if (AArgs.size() > 1)
        return Refused(QCoreApplication::translate("StartFile", kTextOneFile));
    QString path = AArgs.first();
    // A "file:" URL is turned into its local path; if that comes out empty, the kind check below
    // refuses it.
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    TStartFileKind kind = TStartFileKind::Refused;
    if (suffix == QLatin1String("zur"))
        kind = TStartFileKind::DeviceList;
    else if (suffix == QLatin1String("fwp"))
        kind = TStartFileKind::FirmwarePackage;
    if (kind == TStartFileKind::Refused || path.isEmpty())
        return Refused(QCoreApplication::translate("StartFile", kTextUnknownKind).arg(AArgs.first()));
    if (!info.isFile())
        return Refused(QCoreApplication::translate("StartFile", kTextMissing).arg(path));
    // Example: "LIST.ZUR" gives DeviceList with the file's absolute path and an empty Error.
    return {kind, info.absoluteFilePath(), QString()};
}
