// rovav-cli: a headless tool for service technicians and scripts on the same
// core as the GUI. The verb is the first argument that names one; every other
// argument is handed to the verb.

#include "CliVerbs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace cli {
// Verb procedures, one per Cli<Verb>.cpp. Keep this list and the table below in step.
// (verb declarations)
int RunHexInfo(const QStringList &AArgs);
int RunFwpInfo(const QStringList &AArgs);
int RunFwpPack(const QStringList &AArgs);
int RunFwUpdate(const QStringList &AArgs);
int RunRead(const QStringList &AArgs);
int RunMFile(const QStringList &AArgs);
int RunRecord(const QStringList &AArgs);
int RunFilerecAggregated(const QStringList &AArgs);
int RunFilerecMstream(const QStringList &AArgs);
int RunSearch(const QStringList &AArgs);
int RunDevices(const QStringList &AArgs);
int RunCard(const QStringList &AArgs);
int RunProfile(const QStringList &AArgs);
int RunTable(const QStringList &AArgs);
int RunArchive(const QStringList &AArgs);
int RunReport(const QStringList &AArgs);
int RunRaw(const QStringList &AArgs);
int RunSniff(const QStringList &AArgs);
int RunScan(const QStringList &AArgs);
} // namespace cli

namespace {

const cli::TCliVerb kVerbs[] = {
    // (verb table)
    {"hex-info", "hex-info FILE          used range and checksums of an Intel HEX image", cli::RunHexInfo},
    {"fwp-info", "fwp-info FILE          contents of a firmware package", cli::RunFwpInfo},
    {"fwp-pack", "fwp-pack OUT --api HEX [--boot HEX] [options]  write a firmware package", cli::RunFwpPack},
    {"fw-update", "fw-update FILE [--force]  update the meter's firmware from a package", cli::RunFwUpdate},
    {"read", "read NAME              one meter record as JSON (config_factory, status, energy, ...)", cli::RunRead},
    {"mfile", "mfile INDEX            one entry of the measurement history", cli::RunMFile},
    {"record", "record FILE [--seconds N]  log the measurement history as CSV until N s or Ctrl+C", cli::RunRecord},
    {"filerec-aggregated", "filerec-aggregated FID RECNO  one P2..P4 profile record", cli::RunFilerecAggregated},
    {"filerec-mstream", "filerec-mstream RECNO  one P1 profile record", cli::RunFilerecMstream},
    {"search", "search FID \"YYYY-MM-DD HH:MM:SS\"  find a profile record by time", cli::RunSearch},
    {"devices", "devices FILE           the entries of a device list (.zur)", cli::RunDevices},
    {"card", "card DIR info | card DIR search FID \"YYYY-MM-DD HH:MM:SS\"  records and search of a card copy", cli::RunCard},
    {"profile", "profile FID \"FROM\" \"TO\"  the records of a profile interval as the Data page loads them", cli::RunProfile},
    {"table", "table FID \"DATE\" [--group G]  the Data page's table of the interval holding DATE, as CSV", cli::RunTable},
    {"report", "report energy|voltage --from \"FROM\" --to \"TO\" [--serial S ...] [--db URL | --card DIR | connection options] [--nominal V] [--thd-limit P] -o FILE.pdf|FILE.csv  energy or voltage-quality report", cli::RunReport},
    {"archive", "archive [--db URL] meters | gaps | table FID \"DATE\" --serial S [--group G] | profile FID \"FROM\" \"TO\" --serial S | import-card DIR  the history database", cli::RunArchive},
    {"raw", "raw FC ADDR COUNT|VALUES... [--repeat MS [--times N]] [--yes]  one Modbus request (FC 3, 4, 6, 16, 20, 23); writes take the PIN from ROVAV_PIN", cli::RunRaw},
    {"sniff", "sniff --rtu DEVICE --baud B [--parity N|E|O] [--seconds N]  decode another master's traffic on a serial line", cli::RunSniff},
    {"scan", "scan --rtu DEVICE --baud B1,B2 --parity N,E | --tcp|--udp HOST:PORT [--units 1-247] [--timeout-margin MS] [--stop-at-first]  find the meters on a line", cli::RunScan},
    {nullptr, nullptr, nullptr},
};

void PrintUsage(QTextStream &AOut)
{
    AOut << "usage: rovav-cli [connection options] [--monitor FILE] VERB [arguments]\n\nverbs:\n";
    for (const auto &v : kVerbs)
        if (v.name)
            AOut << "  " << v.synopsis << "\n";
}

} // namespace

int cli::UsageError(const QString &AMessage)
{
    QTextStream err(stderr);
    err << "rovav-cli: " << AMessage << "\n(run rovav-cli --help for the list of verbs)\n";
    return kExitUsage;
}

int main(int argc, char *argv[])
{
    // The report verb paints a PDF and needs fonts: a GUI application on
    // the offscreen platform, so it runs without a display.
    bool needsGui = false;
    for (int i = 1; i < argc; ++i)
        needsGui = needsGui || QLatin1String(argv[i]) == QLatin1String("report");
    if (needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        needsGui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty() || args.contains("--help") || args.contains("-h")) {
        QTextStream out(stdout);
        PrintUsage(out);
        return args.isEmpty() ? cli::kExitUsage : cli::kExitOk;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        for (const auto &v : kVerbs) {
            if (v.name && args[i] == QLatin1String(v.name)) {
                args.removeAt(i);
                return v.run(args);
            }
        }
    }
    return cli::UsageError(QStringLiteral("no verb given"));
}
