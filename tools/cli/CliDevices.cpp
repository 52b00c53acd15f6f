// rovav-cli devices FILE: the entries of a device list (".zur") as JSON, with
// enumerations by their texts and the one-line port description.

#include "CliJson.h"
#include "CliVerbs.h"

#include "devices/ZurList.h"

#include <QCoreApplication>
#include <QTextStream>

namespace cli {

// Needs exactly one argument, the list file. Exit codes: kExitOk once the JSON is printed,
// kExitFailed when loading throws EZurListError, and the usage error code for a wrong argument
// count.
int RunDevices(const QStringList &AArgs)
{
    if (AArgs.size() != 1)
        return UsageError(QCoreApplication::translate("CliDevices", "devices očekává jeden SOUBOR"));
    TQALList list;
    try {
        list.LoadFromFile(AArgs[0]);
    } catch (const EZurListError &e) {
        QTextStream(stderr) << e.message() << "\n";
        return kExitFailed;
    }
    QStringList devices;
    // Each entry becomes one JSON object text. Enumerations are passed through their text
    // functions, so the output shows names rather than raw values.
    for (int i = 0; i < list.Count(); ++i) {
        const TQALObj &d = list.Items(i);
        TJsonObject o;
        o.Add(QStringLiteral("Caption"), d.Caption)
            .Add(QStringLiteral("UnitID"), d.UnitID)
            .Add(QStringLiteral("PortType"), ZurPortTypeText(d.PortType))
            .Add(QStringLiteral("COMPort"), d.COMPort)
            .Add(QStringLiteral("COMPortBdr"), BaudRateText(d.COMPortBdr))
            .Add(QStringLiteral("COMPortPty"), ParityText(d.COMPortPty))
            .Add(QStringLiteral("Host"), d.Host)
            .Add(QStringLiteral("Port"), d.Port)
            .Add(QStringLiteral("PortDesc"), d.GetPortDesc());
        devices << o.Text();
    }
    TJsonObject root;
    // Raw inserts the array unquoted because each element is already JSON text; with zero entries
    // "devices" is an empty array.
    root.Add(QStringLiteral("info"), TQALList::kFileInfo).Raw(QStringLiteral("devices"), JsonArray(devices));
    QTextStream(stdout) << root.Text() << "\n";
    return kExitOk;
}

} // namespace cli
