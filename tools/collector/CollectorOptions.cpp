/*
 * Turns the collector's argument list into TCollectorOptions and supplies the usage text.
 * ParseCollectorOptions walks the arguments once and throws ECollectorUsage, with a translated
 * message, at the first bad one. A long option takes its value either after '=' in the same
 * argument or from the next argument. Numbers go through ToInt, which also checks their range.
 * --list is required unless help was asked for.
 */
#include "CollectorOptions.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Throws unless AValue is an integer within AMin..AMax inclusive. The message names the option,
// both bounds and the text as given, so "--jobs 0" is refused against 1..1024.
int ToInt(const QString &AOption, const QString &AValue, int AMin, int AMax)
{
    bool ok = false;
    const int v = AValue.toInt(&ok);
    if (!ok || v < AMin || v > AMax)
        throw ECollectorUsage(
            QCoreApplication::translate("CollectorOptions", "%1: očekáváno číslo %2..%3, zadáno \"%4\"")
                .arg(AOption)
                .arg(AMin)
                .arg(AMax)
                .arg(AValue));
    return v;
}

} // namespace

// Passed through translate so the whole text can be localized. The options listed here are the
// ones the parser below accepts with a value.
QString CollectorUsage()
{
    return QCoreApplication::translate(
        "CollectorOptions",
        "použití: rovav-collector --list ELEKTROMĚRY.zur [--db URL] [--profiles 1,2,3,4] [--live-interval "
        "SEKUNDY]\n"
        "                         [--jobs N] [--metrics [HOST:]PORT] [--mqtt URL [--mqtt-ca SOUBOR]\n"
        "                         [--mqtt-credentials SOUBOR]] [--once] [-v]\n"
        "  --list SOUBOR              seznam elektroměrů; každá položka je elektroměr ke sledování (znovu "
        "načten při změně)\n"
        "  --db URL                   sqlite:CESTA nebo "
        "postgresql://UŽIVATEL@HOST:PORT/DATABÁZE[?host=/složka/soketu]\n"
        "                             (výchozí: ~/.local/share/rovav/archive.sqlite;\n"
        "                             heslo se bere z PGPASSWORD nebo ~/.pgpass)\n"
        "  --profiles SEZNAM          sledované profily z 1,2,3,4 (výchozí všechny)\n"
        "  --live-interval SEKUNDY    sekundy mezi okamžitými snímky (výchozí 60, 0: žádné)\n"
        "  --jobs N                   počet linek čtených souběžně (výchozí 16)\n"
        "  --metrics [HOST:]PORT      poskytuje GET /metrics pro Prometheus (výchozí host 127.0.0.1)\n"
        "  --mqtt URL                 publikuje okamžitá data na mqtt://HOST:PORT nebo mqtts://HOST:PORT\n"
        "  --mqtt-ca SOUBOR           certifikáty CA pro mqtts://\n"
        "  --mqtt-credentials SOUBOR  řádky \"user JMÉNO\" a \"password HESLO\"; jen s právy 0600\n"
        "  --once                     jeden průchod všemi elektroměry, pak konec (0: vše přečteno, 3: něco "
        "selhalo)\n"
        "  -v                         zaznamenává každý požadavek\n");
}

TCollectorOptions ParseCollectorOptions(const QStringList &AArgs)
{
    TCollectorOptions o;
    bool listGiven = false;
    // i can move on by two in one turn, when an option takes its value from the next argument.
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        QString a = AArgs[i];
        QString v;
        bool inlineValue = false;
        // Only arguments starting with "--" are split, and only at the first '='.
        // "--db=sqlite:a=b" gives the option "--db" with the value "sqlite:a=b", while "-v=1"
        // stays whole and is refused as unknown.
        if (a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('='))) {
            v = a.mid(a.indexOf(QLatin1Char('=')) + 1);
            a = a.left(a.indexOf(QLatin1Char('=')));
            inlineValue = true;
        }
        if (a == QLatin1String("-v") || a == QLatin1String("--verbose")) {
            o.Verbose = true;
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            o.Help = true;
            continue;
        }
        if (a == QLatin1String("--once")) {
            o.Once = true;
            continue;
        }
        // The flags are handled above, so anything that is neither a flag nor in this list is
        // refused.
        static const QStringList withValue{"--list",    "--db",   "--profiles", "--live-interval",   "--jobs",
                                          "--metrics", "--mqtt", "--mqtt-ca",  "--mqtt-credentials"};
        if (!withValue.contains(a))
            throw ECollectorUsage(
                QCoreApplication::translate("CollectorOptions", "neznámý argument: %1").arg(AArgs[i]));
        // Without '=', the next argument is taken as the value even if it looks like an option.
        // "--db --once" sets DbUrl to "--once".
        if (!inlineValue) {
            if (i + 1 >= AArgs.size())
                throw ECollectorUsage(
                    QCoreApplication::translate("CollectorOptions", "%1: chybí hodnota").arg(a));
            v = AArgs[++i];
        }
        // Each branch assigns, so an option given twice keeps its last value.
        if (a == QLatin1String("--list")) {
            if (v.isEmpty())
                throw ECollectorUsage(
                    QCoreApplication::translate("CollectorOptions", "--list: chybí jméno souboru"));
            o.ListFile = v;
            listGiven = true;
        } else if (a == QLatin1String("--db")) {
            if (v.isEmpty())
                throw ECollectorUsage(QCoreApplication::translate("CollectorOptions", "--db: chybí URL"));
            o.DbUrl = v;
        } else if (a == QLatin1String("--profiles")) {
            // The list is cleared, so --profiles replaces the default 1,2,3,4 instead of adding to
            // it. Items are trimmed, range-checked, freed of duplicates and sorted, so "3, 1,3"
            // gives {1,3}. An empty item, as in "1,,2", fails ToInt and throws.
            o.Profiles.clear();
            for (const QString &p : v.split(QLatin1Char(','))) {
                const auto fid = static_cast<uint16_t>(ToInt(a, p.trimmed(), 1, 4));
                if (std::find(o.Profiles.begin(), o.Profiles.end(), fid) == o.Profiles.end())
                    o.Profiles.push_back(fid);
            }
            std::sort(o.Profiles.begin(), o.Profiles.end());
        } else if (a == QLatin1String("--live-interval")) {
            o.LiveInterval = ToInt(a, v, 0, 86400);
        } else if (a == QLatin1String("--jobs")) {
            o.Jobs = ToInt(a, v, 1, 1024);
        } else if (a == QLatin1String("--metrics")) {
            // The last colon is used, so an IPv6 host keeps its own colons. "[::1]:9100" gives
            // host "::1" once the brackets are stripped, and port 9100. With no colon, colon is
            // -1, the whole value is the port and the host stays 127.0.0.1.
            const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
            if (colon >= 0) {
                o.MetricsHost = v.left(colon);
                if (o.MetricsHost.startsWith(QLatin1Char('[')) && o.MetricsHost.endsWith(QLatin1Char(']')))
                    o.MetricsHost = o.MetricsHost.mid(1, o.MetricsHost.size() - 2);
                if (o.MetricsHost.isEmpty())
                    throw ECollectorUsage(
                        QCoreApplication::translate("CollectorOptions", "--metrics: před \":\" chybí host"));
            }
            // Port 0 is accepted; per the options header it means any free port.
            o.MetricsPort = ToInt(a, v.mid(colon + 1), 0, 65535);
        } else if (a == QLatin1String("--mqtt")) {
            // Only the scheme is checked here; host and port are left in the URL as given.
            if (!v.startsWith(QLatin1String("mqtt://")) && !v.startsWith(QLatin1String("mqtts://")))
                throw ECollectorUsage(
                    QCoreApplication::translate(
                        "CollectorOptions",
                        "--mqtt: očekáváno mqtt://HOST:PORT nebo mqtts://HOST:PORT, zadáno \"%1\"")
                        .arg(v));
            o.MqttUrl = v;
        } else if (a == QLatin1String("--mqtt-ca")) {
            o.MqttCaFile = v;
        } else if (a == QLatin1String("--mqtt-credentials")) {
            o.MqttCredentials = v;
        }
    }
    // Help lifts the --list requirement, so "--help" alone succeeds. An unknown argument still
    // throws, even after -h, because the loop throws at once.
    if (!listGiven && !o.Help)
        throw ECollectorUsage(QCoreApplication::translate("CollectorOptions", "volba --list je povinná"));
    return o;
}
