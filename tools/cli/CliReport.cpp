// rovav-cli report energy|voltage --from "…" --to "…" [--serial S …]
// [--db URL | --card DIR | connection options] [--nominal V] [--thd-limit P]
// -o FILE.pdf|FILE.csv: the customer reports from the meter, a card copy or
// the archive. A date-only --to includes that whole day.

#include "CliConnection.h"
#include "CliProfileLoad.h"
#include "CliVerbs.h"

#include "archive/Archive.h"
#include "report/ReportDocument.h"
#include "report/ReportPdf.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

namespace cli {

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction; Usage() translates it at runtime in the
// "CliReport" context.
const char *const kUsage = QT_TRANSLATE_NOOP(
    "CliReport",
    "report energy|voltage --from \"OD\" --to \"DO\" [--serial S ...] [--db URL | --card SLOŽKA | "
    "volby připojení] [--nominal V] [--thd-limit P] -o SOUBOR.pdf|SOUBOR.csv");

QString Usage()
{
    return QCoreApplication::translate("CliReport", kUsage);
}

// "--name VALUE" / "--name=VALUE", every occurrence; false when a value is missing.
bool TakeAll(QStringList &AArgs, const QString &AName, QStringList &AValues)
{
    // i advances only when nothing was removed, because removal shifts the next element into place
    // i. With ["--serial", "A", "--serial=B"], the values become A and B and AArgs ends empty. A
    // trailing "--serial" with no value returns false.
    for (qsizetype i = 0; i < AArgs.size();) {
        if (AArgs[i] == AName) {
            if (i + 1 >= AArgs.size())
                return false;
            AValues << AArgs[i + 1];
            AArgs.remove(i, 2);
        } else if (AArgs[i].startsWith(AName + u'=')) {
            AValues << AArgs[i].mid(AName.size() + 1);
            AArgs.removeAt(i);
        } else {
            ++i;
        }
    }
    return true;
}

// A second occurrence is an error. When the option is absent, AValue stays as it was, empty for
// the callers in RunReport.
bool TakeOne(QStringList &AArgs, const QString &AName, QString &AValue)
{
    QStringList values;
    if (!TakeAll(AArgs, AName, values) || values.size() > 1)
        return false;
    if (!values.isEmpty())
        AValue = values.first();
    return true;
}

// This only detects the options; they are taken out later by TakeConnectionOptions. Both the bare
// and the "=" forms count.
bool HasConnectionOption(const QStringList &AArgs)
{
    for (const auto &a : AArgs)
        for (const char *o : {"--tcp", "--udp", "--rtu"})
            if (a == QLatin1String(o) || a.startsWith(QLatin1String(o) + u'='))
                return true;
    return false;
}

// The meter online: its configuration for the identity, then the P2
// records through the Data page's loader.
std::optional<TReportMeterData> LoadOnline(const TCliConnection &AConn, TDateTime AFrom, TDateTime ATo,
                                           QString *AError)
{
    // The configurations are read on a client of their own, which lives only until the end of this
    // block, before CliLoadOnline is given the same connection.
    TDUR207_config_factory factory{};
    TDUR207_config_user user{};
    {
        TDUR207Client client;
        client.SetOperationTimeout(AConn.timeout);
        if (const QString error = OpenClientPort(client, AConn); !error.isEmpty()) {
            *AError = error;
            return std::nullopt;
        }
        QEventLoop loop;
        QString error;
        // Both handlers quit the same loop. The factory read runs first, and the user read only
        // when the factory read reported no error; the first error text ends the load.
        const TBinding factoryBinding = client.Bind(client.on_zur_read_config_factory, [&](uint8_t, TMBCBError ACode, const QString &AText,
                                                const TDUR207_config_factory &AData, bool) {
            if (ACode != cbeNoError)
                error = AText;
            factory = AData;
            loop.quit();
        });
        const TBinding userBinding = client.Bind(client.on_zur_read_config_user, [&](uint8_t, TMBCBError ACode, const QString &AText,
                                             const TDUR207_config_user &AData) {
            if (ACode != cbeNoError)
                error = AText;
            user = AData;
            loop.quit();
        });
        client.zur_read_config_factory(AConn.unit);
        loop.exec();
        if (error.isEmpty()) {
            client.zur_read_config_user(AConn.unit);
            loop.exec();
        }
        if (!error.isEmpty()) {
            *AError = error;
            return std::nullopt;
        }
    }
    TCliLoadResult result;
    // False means an opening error, which CliLoadOnline has already printed. A non-empty Message
    // is the page's error text and is returned as it stands.
    if (!CliLoadOnline(AConn, kDUR207FidP2, AFrom, ATo, result)) {
        *AError = QCoreApplication::translate("CliReport", "Elektroměr nelze číst.");
        return std::nullopt;
    }
    if (!result.Message.isEmpty()) {
        *AError = result.Message;
        return std::nullopt;
    }
    TReportMeterData data;
    data.Identity = ReportIdentityFromConfig(QCoreApplication::translate("CliReport", "elektroměr online"),
                                             factory, user);
    // Only the aggregated records are taken into the report data.
    data.Records = std::move(result.Agg);
    return data;
}

// Empty text means "not given" and leaves AValue at 0. Otherwise 0..1e6 is accepted; the !(v >= 0)
// form also rejects NaN.
bool ParseNumber(const QString &AText, double &AValue)
{
    if (AText.isEmpty())
        return true;
    bool ok = false;
    const double v = ParseFloat(AText, &ok);
    if (!ok || !(v >= 0) || v > 1e6)
        return false;
    AValue = v;
    return true;
}

} // namespace

int RunReport(const QStringList &AArgs)
{
    QStringList args = AArgs;
    QString fromText, toText, db, card, out, nominalText, thdText;
    QStringList serials;
    // Each single-valued option may appear at most once. A missing or repeated value gives the
    // same usage error.
    if (!TakeOne(args, QStringLiteral("--from"), fromText) || !TakeOne(args, QStringLiteral("--to"), toText)
        || !TakeOne(args, QStringLiteral("--db"), db) || !TakeOne(args, QStringLiteral("--card"), card)
        || !TakeOne(args, QStringLiteral("-o"), out) || !TakeOne(args, QStringLiteral("--nominal"), nominalText)
        || !TakeOne(args, QStringLiteral("--thd-limit"), thdText)
        || !TakeAll(args, QStringLiteral("--serial"), serials))
        return UsageError(
            QCoreApplication::translate("CliReport", "chybějící nebo opakovaná hodnota volby; použití: %1")
                .arg(Usage()));
    // The source is online exactly when a connection option is present, and only then are the
    // connection options taken out of args.
    const bool online = HasConnectionOption(args);
    TCliConnection conn;
    if (online)
        if (const QString error = TakeConnectionOptions(args, conn); !error.isEmpty())
            return UsageError(error);
    if (args.size() != 1 || (args[0] != QLatin1String("energy") && args[0] != QLatin1String("voltage")))
        return UsageError(QCoreApplication::translate("CliReport", "použití: %1").arg(Usage()));
    const TReportKind kind = args[0] == QLatin1String("energy") ? rkEnergy : rkVoltage;
    // No source at all falls through to the archive at its default URL.
    if (int(!db.isEmpty()) + int(!card.isEmpty()) + int(online) > 1)
        return UsageError(
            QCoreApplication::translate("CliReport", "zadejte jeden zdroj: --db, --card nebo připojení"));
    if (out.isEmpty() || !(out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                           || out.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)))
        return UsageError(
            QCoreApplication::translate("CliReport", "je nutná volba -o SOUBOR.pdf nebo -o SOUBOR.csv"));
    TDateTime from = 0, to = 0;
    if (!ParseCliDateTime(fromText, from) || !ParseCliDateTime(toText, to))
        return UsageError(
            QCoreApplication::translate("CliReport", "--from a --to mají tvar \"YYYY-MM-DD[ HH:MM[:SS]]\""));
    // Ten characters is the date-only form "YYYY-MM-DD". Adding 1.0 moves the end to the next
    // midnight, so the same date for --from and --to still covers one full day.
    if (toText.trimmed().size() == 10)
        to += 1.0; // a date-only end includes that day
    const TReportPeriod period{ReportSecs(from), ReportSecs(to)};
    // Compared in seconds after the adjustment, so an end equal to the start is refused.
    if (period.To <= period.From)
        return UsageError(QCoreApplication::translate("CliReport", "--to musí ležet za --from"));
    double nominal = 0, thd = 0;
    if (!ParseNumber(nominalText, nominal) || !ParseNumber(thdText, thd))
        return UsageError(
            QCoreApplication::translate("CliReport", "--nominal a --thd-limit očekávají číslo"));

    QTextStream err(stderr);
    std::unique_ptr<TArchive> archive;
    std::unique_ptr<TReportSource> source;
    QString error;
    if (online) {
        // The online source ignores the serial: empty text is passed to it at Load and LoadStream.
        source = MakeReportFunctionSource(QString(), [conn](TDateTime AFrom, TDateTime ATo, QString *AError) {
            return LoadOnline(conn, AFrom, ATo, AError);
        });
    } else if (!card.isEmpty()) {
        source = MakeReportCardSource(card, &error);
    } else {
        // The archive source alone receives the limits, with 230 V and 8 % used when --nominal or
        // --thd-limit were not given.
        const QString url = db.isEmpty() ? TArchive::DefaultUrl() : db;
        archive = TArchive::Open(url, &error);
        if (archive)
            source = MakeReportArchiveSource(*archive, url, nominal > 0 ? nominal : 230.0, thd > 0 ? thd : 8.0);
    }
    if (!source) {
        err << "rovav-cli: " << error << "\n";
        return kExitFailed;
    }
    // Without --serial, the report covers every serial the source lists.
    if (serials.isEmpty())
        serials = source->Serials();
    if (serials.isEmpty()) {
        err << "rovav-cli: " << QCoreApplication::translate("CliReport", "žádný elektroměr pro sestavu")
            << "\n";
        return kExitFailed;
    }
    // The record before the period carries the counters at its start.
    const TDateTime loadFrom = ReportDateTime(period.From - kReportQuarterSecs);
    // One second is taken off the end so the load stops before the record that starts exactly at
    // period.To.
    const TDateTime loadTo = ReportDateTime(period.To - 1);
    std::vector<TReportMeterData> meters;
    for (const QString &serial : serials) {
        // The first meter that fails stops the whole report, and no file is written.
        auto data = source->Load(online ? QString() : serial, loadFrom, loadTo, &error);
        if (!data) {
            err << "rovav-cli: " << error << "\n";
            return kExitFailed;
        }
        // Only the voltage report loads the measurement stream besides the aggregated records.
        if (kind == rkVoltage) {
            auto stream = source->LoadStream(online ? QString() : serial, loadFrom, loadTo, &error);
            if (!stream) {
                err << "rovav-cli: " << error << "\n";
                return kExitFailed;
            }
            data->Stream = std::move(*stream);
        }
        // Explicit values win over the configuration read from the meter.
        if (nominal > 0)
            data->Identity.NominalU = nominal;
        if (thd > 0)
            data->Identity.THDLimit = thd;
        meters.push_back(std::move(*data));
    }
    const TReportDocument doc = BuildReportDocument(kind, period, meters, QStringLiteral(ROVAV_CLI_VERSION),
                                                    QDateTime::currentDateTime());
    // The writer is chosen by the extension, case-insensitively: ".pdf" gives the PDF, and
    // anything else that passed the check above is ".csv".
    const bool ok = out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? WriteReportPdf(doc, out, &error)
                                                                            : WriteReportCsv(doc, out, &error);
    if (!ok) {
        err << "rovav-cli: " << error << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace cli
