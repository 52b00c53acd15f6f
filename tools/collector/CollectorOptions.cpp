#include "CollectorOptions.h"

#include <algorithm>

namespace {

int ToInt(const QString &AOption, const QString &AValue, int AMin, int AMax)
{
    bool ok = false;
    const int v = AValue.toInt(&ok);
    if (!ok || v < AMin || v > AMax)
        throw ECollectorUsage(
            QStringLiteral("%1: expected a number %2..%3, got \"%4\"").arg(AOption).arg(AMin).arg(AMax).arg(AValue));
    return v;
}

} // namespace

QString CollectorUsage()
{
    return QStringLiteral(
        "usage: rovav-collector --list DEVICES.zur [--db URL] [--profiles 1,2,3,4] [--live-interval SECONDS]\n"
        "                       [--jobs N] [--metrics [HOST:]PORT] [--mqtt URL [--mqtt-ca FILE]\n"
        "                       [--mqtt-credentials FILE]] [--once] [-v]\n"
        "  --list FILE              device list; every entry is a meter to keep (re-read when it changes)\n"
        "  --db URL                 sqlite:PATH or postgresql://USER@HOST:PORT/DBNAME[?host=/socket/dir]\n"
        "                           (default: ~/.local/share/rovav/archive.sqlite;\n"
        "                           the password comes from PGPASSWORD or ~/.pgpass)\n"
        "  --profiles LIST          profiles to keep, of 1,2,3,4 (default all)\n"
        "  --live-interval SECONDS  seconds between live snapshots (default 60, 0: none)\n"
        "  --jobs N                 links read in parallel (default 16)\n"
        "  --metrics [HOST:]PORT    serve GET /metrics for Prometheus (host default 127.0.0.1)\n"
        "  --mqtt URL               publish live data to mqtt://HOST:PORT or mqtts://HOST:PORT\n"
        "  --mqtt-ca FILE           CA certificates for mqtts://\n"
        "  --mqtt-credentials FILE  \"user NAME\" and \"password SECRET\" lines; mode 0600 only\n"
        "  --once                   one pass over every meter, then exit (0: all read, 3: some failed)\n"
        "  -v                       log every request\n");
}

TCollectorOptions ParseCollectorOptions(const QStringList &AArgs)
{
    TCollectorOptions o;
    bool listGiven = false;
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        QString a = AArgs[i];
        QString v;
        bool inlineValue = false;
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
        static const QStringList withValue{"--list",    "--db",   "--profiles", "--live-interval",   "--jobs",
                                          "--metrics", "--mqtt", "--mqtt-ca",  "--mqtt-credentials"};
        if (!withValue.contains(a))
            throw ECollectorUsage(QStringLiteral("unknown argument: %1").arg(AArgs[i]));
        if (!inlineValue) {
            if (i + 1 >= AArgs.size())
                throw ECollectorUsage(QStringLiteral("%1: value missing").arg(a));
            v = AArgs[++i];
        }
        if (a == QLatin1String("--list")) {
            if (v.isEmpty())
                throw ECollectorUsage(QStringLiteral("--list: file name missing"));
            o.ListFile = v;
            listGiven = true;
        } else if (a == QLatin1String("--db")) {
            if (v.isEmpty())
                throw ECollectorUsage(QStringLiteral("--db: URL missing"));
            o.DbUrl = v;
        } else if (a == QLatin1String("--profiles")) {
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
            const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
            if (colon >= 0) {
                o.MetricsHost = v.left(colon);
                if (o.MetricsHost.startsWith(QLatin1Char('[')) && o.MetricsHost.endsWith(QLatin1Char(']')))
                    o.MetricsHost = o.MetricsHost.mid(1, o.MetricsHost.size() - 2);
                if (o.MetricsHost.isEmpty())
                    throw ECollectorUsage(QStringLiteral("--metrics: host missing before \":\""));
            }
            o.MetricsPort = ToInt(a, v.mid(colon + 1), 0, 65535);
        } else if (a == QLatin1String("--mqtt")) {
            if (!v.startsWith(QLatin1String("mqtt://")) && !v.startsWith(QLatin1String("mqtts://")))
                throw ECollectorUsage(QStringLiteral("--mqtt: expected mqtt://HOST:PORT or mqtts://HOST:PORT, got \"%1\"").arg(v));
            o.MqttUrl = v;
        } else if (a == QLatin1String("--mqtt-ca")) {
            o.MqttCaFile = v;
        } else if (a == QLatin1String("--mqtt-credentials")) {
            o.MqttCredentials = v;
        }
    }
    if (!listGiven && !o.Help)
        throw ECollectorUsage(QStringLiteral("--list is required"));
    return o;
}
