#include "app/StartFile.h"

#include <QFileInfo>
#include <QUrl>

namespace {

const QString kTextOneFile = QStringLiteral("Program otevírá při spuštění jen jeden soubor.");
const QString kTextMissing = QStringLiteral("Soubor \"%1\" nebyl nalezen.");
const QString kTextUnknownKind =
    QStringLiteral("Soubor \"%1\" není seznam elektroměrů (*.zur) ani firmwarový balíček (*.fwp).");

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
        return Refused(kTextOneFile);
    QString path = AArgs.first();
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
        return Refused(kTextUnknownKind.arg(AArgs.first()));
    if (!info.isFile())
        return Refused(kTextMissing.arg(path));
    return {kind, info.absoluteFilePath(), QString()};
}
