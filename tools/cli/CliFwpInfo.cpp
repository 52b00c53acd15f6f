// fwp-info FILE: everything a firmware package carries, as one JSON object.

#include "CliVerbs.h"

#include "service/FWPTools.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

namespace cli {

// Defined in CliHexInfo.cpp; it summarizes the API and BOOT images.
QString HexInfoJson(const TIntelHex &AHex); // CliHexInfo.cpp

namespace {

// Returns AText as a quoted and escaped JSON string: the compact text is ["..."], and mid(1, size
// - 2) strips only the brackets, keeping the quotes.
QString JsonString(const QString &AText)
{
    // A one-element array lets Qt do the escaping.
    const QByteArray a = QJsonDocument(QJsonArray{AText}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString DateText(double ADays)
{
    // Zero or negative day counts mean no date and become an empty string, printed as "".
    if (ADays <= 0)
        return QString();
    // The qint64 cast drops the fraction, so 45000.75 days becomes day 45000 after the day zero
    // passed to QDate.
    return QDate(1899, 12, 30).addDays(qint64(ADays)).toString(QStringLiteral("d.M.yyyy"));
}

QString VerInfoFields(const TFWPVerInfo &AV)
{
    // The fields come without braces so callers can embed them in the FW and HW objects next to
    // their own keys.
    return QStringLiteral("\"VerNum\":%1,\"VerDate\":%2,\"Modif\":%3")
        .arg(AV.VerNum)
        .arg(JsonString(DateText(AV.VerDate)))
        .arg(AV.Modif);
}

} // namespace

// The text is built by concatenation in a fixed key order, with numbers through arg and strings
// through JsonString. version_number is appended raw, so the text VersionNumber returns becomes
// the JSON value as it is.
QString FwpInfoJson(const TFWPData &AFwp)
{
    QString s = QStringLiteral("{\"API_Name\":") + JsonString(AFwp.API_Name());
    s += QStringLiteral(",\"FW\":{") + VerInfoFields(AFwp.FW().VerInfo)
         + QStringLiteral(",\"ModifTxt\":") + JsonString(AFwp.FW().ModifTxt) + u'}';
    s += QStringLiteral(",\"HW\":{") + VerInfoFields(AFwp.HW().VerInfo)
         + QStringLiteral(",\"serial\":%1,\"uPID\":%2}").arg(AFwp.HW().serial).arg(AFwp.HW().uPID);
    s += QStringLiteral(",\"API_CRC16\":%1,\"API_CRC32\":%2,\"BOOT_entry\":%3,\"BOOT_CRC16\":%4,\"BOOT_CRC32\":%5")
             .arg(AFwp.API_CRC16())
             .arg(AFwp.API_CRC32())
             .arg(AFwp.BOOT_entry())
             .arg(AFwp.BOOT_CRC16())
             .arg(AFwp.BOOT_CRC32());
    s += QStringLiteral(",\"API\":") + HexInfoJson(AFwp.API());
    s += QStringLiteral(",\"BOOT\":") + HexInfoJson(AFwp.BOOT());
    s += QStringLiteral(",\"version_number\":") + AFwp.VersionNumber() + u'}';
    return s;
}

int RunFwpInfo(const QStringList &AArgs)
{
    if (AArgs.size() != 1)
        return UsageError(QCoreApplication::translate("CliFwpInfo", "fwp-info vyžaduje právě jeden SOUBOR"));
    // Any std::exception from loading goes to stderr with kExitFailed, and nothing is printed on
    // stdout.
    try {
        TFWPData fwp;
        fwp.LoadFromFile(AArgs[0]);
        QTextStream(stdout) << FwpInfoJson(fwp) << "\n";
        return kExitOk;
    } catch (const std::exception &e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << "\n";
        return kExitFailed;
    }
}

} // namespace cli
