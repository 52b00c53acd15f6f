/*
 * Turns the simulator's argument list into a TSimOptions value and derives each meter's own
 * settings from it. ParseSimOptions reads the arguments left to right and uses the file-local
 * helpers to check numbers, parity letters and host:port pairs. Checks that involve several
 * options run only after the whole list has been read, so the order of options on the command line
 * does not matter. Seed and start time are filled in from the clock only when they were not given.
 * SimMeterOptionsOf and SimSharedPort then work on the finished settings to build the settings of
 * meters 1..Meters-1 from those of meter 0.
 */
#include "SimOptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

namespace {

// Every numeric option goes through this check, so a malformed number and a number outside
// AMin..AMax both raise ESimOptions. The message names the option, the range and the text that was
// given.
long long ToInt(const QString &AOption, const QString &AValue, long long AMin, long long AMax)
{
    bool ok = false;
    const long long v = AValue.toLongLong(&ok);
    if (!ok || v < AMin || v > AMax)
        throw ESimOptions(QStringLiteral("%1: expected a number %2..%3, got \"%4\"")
                              .arg(AOption)
                              .arg(AMin)
                              .arg(AMax)
                              .arg(AValue));
    return v;
}

char ParityLetter(const QString &AOption, const QString &AValue)
{
    // Upper-casing first makes the match case-insensitive, so "e", "ep" and "EP" all give 'E'.
    const QString p = AValue.toUpper();
    if (p == QLatin1String("N") || p == QLatin1String("NP"))
        return 'N';
    if (p == QLatin1String("E") || p == QLatin1String("EP"))
        return 'E';
    if (p == QLatin1String("O") || p == QLatin1String("OP"))
        return 'O';
    throw ESimOptions(QStringLiteral("%1: parity N, E or O expected, got \"%2\"").arg(AOption, AValue));
}

void HostPort(const QString &AOption, const QString &AValue, QString &AHost, int &APort)
{
    // Splitting at the last colon keeps any colons before it in the host part. For example,
    // "localhost:502" gives host "localhost" and port 502.
    const qsizetype colon = AValue.lastIndexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? QString() : AValue.left(colon);
    const QString port = colon < 0 ? AValue : AValue.mid(colon + 1);
    // Text with no colon, or with nothing before the colon (":0"), leaves AHost at the default
    // already set in TSimOptions and changes only the port.
    if (!host.isEmpty())
        AHost = host;
    APort = static_cast<int>(ToInt(AOption, port, 0, 65535));
}

} // namespace

bool ParseSimDateTime(const QString &AText, TSimWallMs &AResult)
{
    // The date and the time may be separated by a space or by 'T'. The text is trimmed first, so
    // surrounding blanks are accepted.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[ T](\\d{2}):(\\d{2}):(\\d{2})$"));
    const auto m = re.match(AText.trimmed());
    if (!m.hasMatch())
        return false;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    // The range 2020..2083 is exactly what the packed date-time format can store. Only a lower
    // bound is checked for the day here; the round trip below handles the upper bound.
    if (y < 2020 || y > 2083 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59)
        return false;
    const TSimWallMs t = SimFromCivil(y, mo, d, h, mi, s);
    // The day conversion is linear in the day number, so an impossible day such as 2021-02-30
    // rolls over into March and comes back as day 2. Because 2 differs from 30, the date is
    // rejected.
    if (SimToCivil(t).Day != d)
        return false;
    AResult = t;
    return true;
}

QString SimUsage()
{
    return QCoreApplication::translate(
        "SimOptions",
        "použití: dur207-sim [volby]\n"
        "  --tcp HOST:PORT          Modbus TCP (port 0: libovolný volný port)\n"
        "  --udp HOST:PORT          Modbus přes UDP\n"
        "  --rtu ZAŘÍZENÍ[:RYCHLOST[:PARITA]]  Modbus RTU na sériovém zařízení (parita N, E nebo O);\n"
        "                           ZAŘÍZENÍ pty: nový pseudoterminál, vypíše se jeho cesta\n"
        "  --meter-lines B:P,...    s --rtu pty: elektroměr k odpovídá jen při rychlosti B a paritě P\n"
        "  --unit N                 adresa jednotky 1..247 (výchozí 1)\n"
        "  --meters N               N elektroměrů: po sobě jdoucí porty TCP/UDP, nebo adresy N.. na jedné "
        "lince\n"
        "  --gateway                s --meters: jeden port TCP/UDP odpovídá adresám UNIT..UNIT+N-1\n"
        "  --serial-number N        výrobní číslo\n"
        "  --voltage 230|57         napěťová třída\n"
        "  --current-ma 5000|1000|25000  jmenovitý proud\n"
        "  --pin N                  PIN (výchozí 0)\n"
        "  --access-code N          výrobní přístupový kód (výchozí 20700)\n"
        "  --seed N                 semínko simulovaných měření\n"
        "  --start \"YYYY-MM-DD HH:MM:SS\"  hodiny elektroměru při startu (výchozí: teď)\n"
        "  --ring N                 záznamy v kruhu měření (výchozí 8)\n"
        "  --history-days N         historie profilů vytvořená při startu (výchozí 35)\n"
        "  --capacity P1,P2,P3,P4   kapacity profilů v záznamech (výchozí 2000,2976,400,120)\n"
        "  --card SLOŽKA            zapíše složku karty aktuálního stavu a skončí\n"
        "  --faults SEZNAM          vnášené chyby, viz README.md\n"
        "  -v                       zaznamenává každý požadavek\n");
}

TSimOptions ParseSimOptions(const QStringList &AArgs)
{
    TSimOptions o;
    bool seedGiven = false, startGiven = false;
    // Options without a value are handled first and skip the value check. Every other option takes
    // the next argument as its value.
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString &a = AArgs[i];
        if (a == QLatin1String("-v") || a == QLatin1String("--verbose")) {
            o.Verbose = true;
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            o.Help = true;
            continue;
        }
        if (a == QLatin1String("--gateway")) {
            o.Gateway = true;
            continue;
        }
        // When an option is the last argument, the error depends on its form: text starting with
        // "--" is reported as an option missing its value, anything else as an unknown argument.
        if (i + 1 >= AArgs.size())
            throw ESimOptions(a.startsWith(QLatin1String("--")) ? QStringLiteral("%1: value missing").arg(a)
                                                                : QStringLiteral("Unknown argument: %1").arg(a));
        const QString v = AArgs[++i];
        if (a == QLatin1String("--tcp")) {
            HostPort(a, v, o.TcpHost, o.TcpPort);
        } else if (a == QLatin1String("--udp")) {
            HostPort(a, v, o.UdpHost, o.UdpPort);
        } else if (a == QLatin1String("--rtu")) {
            // split always returns at least one part, so parts[0] exists even for an empty value.
            // An empty device name and more than three fields are both rejected.
            const QStringList parts = v.split(QLatin1Char(':'));
            o.RtuDevice = parts[0];
            if (o.RtuDevice.isEmpty() || parts.size() > 3)
                throw ESimOptions(QStringLiteral("--rtu: expected DEVICE[:BAUD[:PARITY]]"));
            if (parts.size() > 1)
                o.RtuBaud = static_cast<int>(ToInt(a, parts[1], 1200, 921600));
            if (parts.size() > 2)
                o.RtuParity = ParityLetter(a, parts[2]);
            // Sets the meter's baud-rate index to the index k in 0..4 whose rate equals the line
            // rate. If no index matches, BaudIndex keeps its earlier value.
            for (uint16_t k = 0; k < 5; ++k)
                if (TSimMeter::BaudOfIndex(k) == o.RtuBaud)
                    o.Meter.BaudIndex = k;
        } else if (a == QLatin1String("--meter-lines")) {
            // Each --meter-lines replaces the list from any earlier --meter-lines rather than
            // adding to it.
            o.MeterLines.clear();
            for (const QString &item : v.split(QLatin1Char(','))) {
                const QStringList parts = item.split(QLatin1Char(':'));
                if (parts.size() != 2)
                    throw ESimOptions(QStringLiteral("--meter-lines: expected BAUD:PARITY,..., got \"%1\"").arg(item));
                o.MeterLines.push_back({static_cast<int>(ToInt(a, parts[0], 1200, 921600)), ParityLetter(a, parts[1])});
            }
        } else if (a == QLatin1String("--unit")) {
            o.Meter.Unit = static_cast<uint8_t>(ToInt(a, v, 1, 247));
        } else if (a == QLatin1String("--meters")) {
            o.Meters = static_cast<int>(ToInt(a, v, 1, 1000));
        } else if (a == QLatin1String("--serial-number")) {
            o.Meter.SerialNumber = static_cast<uint32_t>(ToInt(a, v, 1, 2147483647));
        } else if (a == QLatin1String("--voltage")) {
            // The value is first read as any 16-bit number and only then limited to the two
            // accepted classes, so an out-of-range number gets the same message as a wrong class.
            o.Meter.Voltage = static_cast<uint16_t>(ToInt(a, v, 0, 65535));
            if (o.Meter.Voltage != 230 && o.Meter.Voltage != 57)
                throw ESimOptions(QStringLiteral("--voltage: 230 or 57 expected"));
        } else if (a == QLatin1String("--current-ma")) {
            o.Meter.CurrentmA = static_cast<uint16_t>(ToInt(a, v, 0, 65535));
            if (o.Meter.CurrentmA != 5000 && o.Meter.CurrentmA != 1000 && o.Meter.CurrentmA != 25000)
                throw ESimOptions(QStringLiteral("--current-ma: 5000, 1000 or 25000 expected"));
        } else if (a == QLatin1String("--pin")) {
            o.Meter.Pin = static_cast<uint32_t>(ToInt(a, v, 0, 4294967295LL));
        } else if (a == QLatin1String("--access-code")) {
            o.Meter.AccessCode = static_cast<uint32_t>(ToInt(a, v, 0, 4294967295LL));
        } else if (a == QLatin1String("--seed")) {
            o.Meter.Seed = static_cast<uint64_t>(ToInt(a, v, 0, 9223372036854775807LL));
            seedGiven = true;
        } else if (a == QLatin1String("--start")) {
            if (!ParseSimDateTime(v, o.Meter.Start))
                throw ESimOptions(QStringLiteral("--start: expected \"YYYY-MM-DD HH:MM:SS\" (2020..2083), got \"%1\"")
                                      .arg(v));
            startGiven = true;
        } else if (a == QLatin1String("--ring")) {
            o.Meter.RingSize = static_cast<int>(ToInt(a, v, 1, 9999));
        } else if (a == QLatin1String("--history-days")) {
            o.Meter.HistoryDays = static_cast<int>(ToInt(a, v, 0, 3650));
        } else if (a == QLatin1String("--capacity")) {
            const QStringList parts = v.split(QLatin1Char(','));
            if (parts.size() != 4)
                throw ESimOptions(QStringLiteral("--capacity: four numbers P1,P2,P3,P4 expected"));
            for (int k = 0; k < 4; ++k)
                o.Meter.Capacity[k] = static_cast<uint32_t>(ToInt(a, parts[k], 1, 1000000));
        } else if (a == QLatin1String("--card")) {
            o.CardDir = v;
        } else if (a == QLatin1String("--faults")) {
            o.Faults = v;
        } else {
            throw ESimOptions(QStringLiteral("Unknown option: %1").arg(a));
        }
    }
    // With a shared port the meters take unit ids Unit, Unit+1, and so on. For example, --unit 240
    // with --meters 10 would need ids up to 249, which is rejected.
    if (SimSharedPort(o) && o.Meter.Unit + o.Meters - 1 > 247)
        throw ESimOptions(QStringLiteral("--meters: unit ids %1..%2 do not fit in 1..247")
                              .arg(o.Meter.Unit)
                              .arg(o.Meter.Unit + o.Meters - 1));
    // Without a shared port, each meter gets its own consecutive port starting at the given one.
    // Port 0 (any free port) is not checked because no fixed range follows from it.
    if (o.TcpPort > 0 && !SimSharedPort(o) && o.TcpPort + o.Meters - 1 > 65535)
        throw ESimOptions(QStringLiteral("--meters: TCP ports beyond 65535"));
    if (o.UdpPort > 0 && !SimSharedPort(o) && o.UdpPort + o.Meters - 1 > 65535)
        throw ESimOptions(QStringLiteral("--meters: UDP ports beyond 65535"));
    // Per-meter line settings only make sense on the simulator's own pseudo-terminal, and there
    // may be at most one setting per meter.
    if (!o.MeterLines.empty() && o.RtuDevice != QLatin1String("pty"))
        throw ESimOptions(QStringLiteral("--meter-lines: needs --rtu pty (the simulator's own pseudo-terminal)"));
    if (int(o.MeterLines.size()) > o.Meters)
        throw ESimOptions(QStringLiteral("--meter-lines: more settings than meters"));
    // Without --seed, each run uses a different seed taken from the current epoch milliseconds, so
    // repeated runs are not reproducible.
    if (!seedGiven)
        o.Meter.Seed = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
    if (!startGiven) {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        // Local calendar time is read directly as meter time and keeps its milliseconds, so the
        // meter clock starts at the computer's local wall time.
        o.Meter.Start = SimFromCivil(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()) + t.msec();
    }
    return o;
}

bool SimSharedPort(const TSimOptions &AOptions)
{
    // Meters share one port only when there is more than one meter and either --gateway was given
    // or they sit on an RTU line.
    return AOptions.Meters > 1 && (AOptions.Gateway || !AOptions.RtuDevice.isEmpty());
}

TSimMeterOptions SimMeterOptionsOf(const TSimOptions &AOptions, int AIndex)
{
    TSimMeterOptions m = AOptions.Meter;
    // Meter 0 always gets the parsed settings unchanged, so the seed and serial number given on
    // the command line belong to it.
    if (AIndex == 0)
        return m;
    const auto i = static_cast<uint64_t>(AIndex);
    // For example, with serial number 2070001, meter 3 gets serial number 2070004. The unsigned
    // seed arithmetic wraps modulo 2^64.
    m.SerialNumber = AOptions.Meter.SerialNumber + static_cast<uint32_t>(AIndex);
    // A large odd step keeps the derived seeds apart and the first meter's
    // seed the one given.
    m.Seed = AOptions.Meter.Seed + i * 0x9E3779B97F4A7C15ULL;
    // Meter AIndex gets unit id Unit + AIndex only on a shared port; with separate ports every
    // meter keeps the same unit id.
    if (SimSharedPort(AOptions))
        m.Unit = static_cast<uint8_t>(AOptions.Meter.Unit + AIndex);
    return m;
}
