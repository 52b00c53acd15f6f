// rovav-cli: a headless tool for service technicians and scripts on the same
// core as the GUI. The verb is the first argument that names one; every other
// argument is handed to the verb.

#include "CliVerbs.h"

#include "base/Language.h"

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

// The order here is the order of the usage text. The entry with null fields ends the table, and
// synopses are only marked for translation here; PrintUsage translates them under the "CliMain"
// context when printing.
const cli::TCliVerb kVerbs[] = {
    // (verb table)
    {"hex-info", QT_TRANSLATE_NOOP("CliMain", "hex-info SOUBOR        použitý rozsah a kontrolní součty obrazu Intel HEX"), cli::RunHexInfo},
    {"fwp-info", QT_TRANSLATE_NOOP("CliMain", "fwp-info SOUBOR        obsah balíčku firmwaru"), cli::RunFwpInfo},
    {"fwp-pack", QT_TRANSLATE_NOOP("CliMain", "fwp-pack VÝSTUP --api HEX [--boot HEX] [volby]  zapíše balíček firmwaru"), cli::RunFwpPack},
    {"fw-update", QT_TRANSLATE_NOOP("CliMain", "fw-update SOUBOR [--force]  aktualizace firmwaru elektroměru z balíčku"), cli::RunFwUpdate},
    {"read", QT_TRANSLATE_NOOP("CliMain", "read JMÉNO             jeden záznam elektroměru jako JSON (config_factory, status, energy, ...)"), cli::RunRead},
    {"mfile", QT_TRANSLATE_NOOP("CliMain", "mfile INDEX            jedna položka historie měření"), cli::RunMFile},
    {"record", QT_TRANSLATE_NOOP("CliMain", "record SOUBOR [--seconds N]  zapisuje historii měření jako CSV do uplynutí N s nebo do Ctrl+C"), cli::RunRecord},
    {"filerec-aggregated", QT_TRANSLATE_NOOP("CliMain", "filerec-aggregated FID RECNO  jeden záznam profilu P2..P4"), cli::RunFilerecAggregated},
    {"filerec-mstream", QT_TRANSLATE_NOOP("CliMain", "filerec-mstream RECNO  jeden záznam profilu P1"), cli::RunFilerecMstream},
    {"search", QT_TRANSLATE_NOOP("CliMain", "search FID \"YYYY-MM-DD HH:MM:SS\"  vyhledá záznam profilu podle času"), cli::RunSearch},
    {"devices", QT_TRANSLATE_NOOP("CliMain", "devices SOUBOR         položky seznamu elektroměrů (.zur)"), cli::RunDevices},
    {"card", QT_TRANSLATE_NOOP("CliMain", "card SLOŽKA info | card SLOŽKA search FID \"YYYY-MM-DD HH:MM:SS\"  záznamy a vyhledávání v kopii SD karty"), cli::RunCard},
    {"profile", QT_TRANSLATE_NOOP("CliMain", "profile FID \"OD\" \"DO\"  záznamy intervalu profilu tak, jak je načítá stránka Data"), cli::RunProfile},
    {"table", QT_TRANSLATE_NOOP("CliMain", "table FID \"DATUM\" [--group G]  tabulka stránky Data pro interval obsahující DATUM, jako CSV"), cli::RunTable},
    {"report", QT_TRANSLATE_NOOP("CliMain", "report energy|voltage --from \"OD\" --to \"DO\" [--serial S ...] [--db URL | --card SLOŽKA | volby připojení] [--nominal V] [--thd-limit P] -o SOUBOR.pdf|SOUBOR.csv  sestava energie nebo kvality napětí"), cli::RunReport},
    {"archive", QT_TRANSLATE_NOOP("CliMain", "archive [--db URL] meters | gaps | table FID \"DATUM\" --serial S [--group G] | profile FID \"OD\" \"DO\" --serial S | import-card SLOŽKA  databáze historie"), cli::RunArchive},
    {"raw", QT_TRANSLATE_NOOP("CliMain", "raw FC ADRESA POČET|HODNOTY... [--repeat MS [--times N]] [--yes]  jeden požadavek Modbus (FC 3, 4, 6, 16, 20, 23); zápisy berou PIN z ROVAV_PIN"), cli::RunRaw},
    {"sniff", QT_TRANSLATE_NOOP("CliMain", "sniff --rtu ZAŘÍZENÍ --baud B [--parity N|E|O] [--seconds N]  dekóduje provoz jiného mastera na sériové lince"), cli::RunSniff},
    {"scan", QT_TRANSLATE_NOOP("CliMain", "scan --rtu ZAŘÍZENÍ --baud B1,B2 --parity N,E | --tcp|--udp HOST:PORT [--units 1-247] [--timeout-margin MS] [--stop-at-first]  vyhledá elektroměry na lince"), cli::RunScan},
    {nullptr, nullptr, nullptr},
};

void PrintUsage(QTextStream &AOut)
{
    AOut << QCoreApplication::translate("CliMain",
                                        "použití: rovav-cli [volby připojení] [--monitor SOUBOR] PŘÍKAZ [argumenty]")
         << "\n\n"
         << QCoreApplication::translate("CliMain", "příkazy:") << "\n";
    // The null-named terminator is skipped.
    for (const auto &v : kVerbs)
        if (v.name)
            AOut << "  " << QCoreApplication::translate("CliMain", v.synopsis) << "\n";
}

} // namespace

// Shared by every verb for command-line errors; the hint points the user to --help.
int cli::UsageError(const QString &AMessage)
{
    QTextStream err(stderr);
    err << "rovav-cli: " << AMessage << "\n"
        << QCoreApplication::translate("CliMain", "(seznam příkazů vypíše rovav-cli --help)") << "\n";
    return kExitUsage;
}

int main(int argc, char *argv[])
{
    // The report verb paints a PDF and needs fonts: a GUI application on
    // the offscreen platform, so it runs without a display.
    bool needsGui = false;
    // Any argument equal to "report", in any position, selects the GUI application.
    for (int i = 1; i < argc; ++i)
        needsGui = needsGui || QLatin1String(argv[i]) == QLatin1String("report");
    // A platform already set in the environment is kept.
    if (needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Either application type is held through the QCoreApplication base, so the rest of main is
    // the same for both.
    std::unique_ptr<QCoreApplication> app =
        needsGui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The language is installed before any translate call, so the usage text and every message use
    // it.
    InstallUiLanguage(ResolveUiLanguage(ViewerLanguageChoice()));
    QStringList args = app->arguments().mid(1);
    // With no arguments the usage text goes to stdout with exit code 2. --help or -h anywhere
    // gives exit code 0, and this is checked before any verb, so "scan --help" also prints the
    // usage.
    if (args.isEmpty() || args.contains("--help") || args.contains("-h")) {
        QTextStream out(stdout);
        PrintUsage(out);
        return args.isEmpty() ? cli::kExitUsage : cli::kExitOk;
    }
    // Arguments are searched left to right and the first that names a verb is it. The other
    // arguments, including connection options before it, go to the verb in their order; for
    // example "--tcp H:502 read status" runs read with "--tcp H:502 status".
    for (qsizetype i = 0; i < args.size(); ++i) {
        for (const auto &v : kVerbs) {
            if (v.name && args[i] == QLatin1String(v.name)) {
                args.removeAt(i);
                return v.run(args);
            }
        }
    }
    // No argument named a verb, so this is a usage error.
    return cli::UsageError(QCoreApplication::translate("CliMain", "není zadán příkaz"));
}
