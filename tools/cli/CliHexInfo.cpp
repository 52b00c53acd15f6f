// hex-info FILE: the used range and checksums of an Intel HEX image.

#include "CliVerbs.h"

#include "service/IntelHexTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace cli {

// The image's summary as one JSON object, keys in the documented order;
// shared with fwp-info.
QString HexInfoJson(const TIntelHex &AHex)
{
    return QStringLiteral("{\"StartAddr\":%1,\"EndAddr\":%2,\"Size\":%3,\"CRC16\":%4,\"CRC32\":%5}")
        .arg(AHex.StartAddr())
        .arg(AHex.EndAddr())
        .arg(AHex.Size())
        .arg(AHex.CRC16())
        .arg(AHex.CRC32());
}

// Lines of a HEX file, CR LF or LF ended. Throws IntelHexException when the
// file cannot be read.
QStringList ReadHexFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw IntelHexException(QStringLiteral("File \"%1\" not found!").arg(AFileName));
    QStringList lines = QString::fromLatin1(f.readAll()).split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int RunHexInfo(const QStringList &AArgs)
{
    if (AArgs.size() != 1)
        return UsageError(QCoreApplication::translate("CliHexInfo", "hex-info vyžaduje právě jeden SOUBOR"));
    try {
        TIntelHex hex;
        hex.SetIntelhex(ReadHexFile(AArgs[0]));
        QTextStream(stdout) << HexInfoJson(hex) << "\n";
        return kExitOk;
    } catch (const std::exception &e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << "\n";
        return kExitFailed;
    }
}

} // namespace cli
