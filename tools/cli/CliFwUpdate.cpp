// [connection] fw-update FILE [--force]: the firmware update procedure of the
// "FirmWare" page, headless. Progress goes to stderr; the exit code tells
// the result (0 done, 3 refused or failed).

#include "CliConnection.h"
#include "CliVerbs.h"

#include "service/FWPTools.h"
#include "service/FWUpdate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

namespace cli {

namespace {

// Reads the factory configuration and the update information, one after the
// other. Returns the error text of the first failure, empty on success.
QString ReadMeterState(TDUR207Client &AClient, uint8_t AUnit, uint32_t &ARevision, TDUR207_fw_update_info &AInfo)
{
    QEventLoop loop;
    QString error;
    // Two answers are expected, one per request, and the loop quits only after both handlers have
    // run, whatever their outcome.
    int pending = 2;
    auto done = [&](uint8_t AID, TMBCBError ACode, const QString &AText) {
        // The first error wins. A failure code gives its own text; a successful answer from
        // another unit counts as a response mismatch. Later answers never overwrite an error
        // already set.
        if (error.isEmpty() && ACode != cbeNoError)
            error = AText;
        else if (error.isEmpty() && AID != AUnit)
            error = MBErrorText(cbeResponseMismatch);
        if (--pending == 0)
            loop.quit();
    };
    // Both handlers are bound before either request is sent, and both bindings live until this
    // function returns.
    const TBinding factory = AClient.Bind(AClient.on_zur_read_config_factory,
                                          [&](uint8_t AID, TMBCBError ACode, const QString &AText,
                                              const TDUR207_config_factory &AData, bool) {
                                              // The revision is copied even from a failed answer;
                                              // the caller reads it only when the returned error
                                              // is empty.
                                              ARevision = AData.revision_fw;
                                              done(AID, ACode, AText);
                                          });
    const TBinding update = AClient.Bind(AClient.on_zur_read_fw_update_info,
                                         [&](uint8_t AID, TMBCBError ACode, const QString &AText,
                                             const TDUR207_fw_update_info &AData) {
                                             AInfo = AData;
                                             done(AID, ACode, AText);
                                         });
    AClient.zur_read_config_factory(AUnit);
    AClient.zur_read_fw_update_info(AUnit);
    loop.exec();
    return error;
}

} // namespace

int RunFwUpdate(const QStringList &AArgs)
{
    TCliConnection conn;
    QStringList pos = AArgs;
    if (const QString error = TakeConnectionOptions(pos, conn); !error.isEmpty())
        return UsageError(error);
    // removeAll drops every copy, so --force may appear anywhere and more than once once the
    // connection options are gone.
    const bool force = pos.removeAll(QStringLiteral("--force")) > 0;
    if (pos.size() != 1)
        return UsageError(
            QCoreApplication::translate("CliFwUpdate", "fw-update vyžaduje právě jeden SOUBOR"));

    QTextStream err(stderr);
    TFWPData fwp;
    try {
        fwp.LoadFromFile(pos[0]);
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return kExitFailed;
    }
    // The package is rejected before the port is opened when its device name is not "DUR207" or
    // its firmware version number is zero.
    if (fwp.API_Name() != QLatin1String("DUR207") || fwp.FW().VerInfo.VerNum == 0) {
        err << QCoreApplication::translate("CliFwUpdate", "Zadaný soubor není určen pro tento elektroměr!")
            << "\n";
        return kExitFailed;
    }

    TDUR207Client client;
    // A timeout of 0 is passed through unchanged.
    client.SetOperationTimeout(conn.timeout);
    if (const QString error = OpenClientPort(client, conn); !error.isEmpty()) {
        err << "rovav-cli: " << error << "\n";
        return kExitFailed;
    }
    uint32_t revision = 0;
    TDUR207_fw_update_info info{};
    // Both revision and info must come from the meter before any decision; any read error ends the
    // run with kExitFailed.
    if (const QString error = ReadMeterState(client, conn.unit, revision, info); !error.isEmpty()) {
        err << error << "\n";
        return kExitFailed;
    }
    // The bootloader version in the update information decides whether this package may be started
    // at all; a nonempty text is a refusal.
    if (const QString refusal = TFWUpdateProcess::StartRefusal(info.bldr_ver, fwp); !refusal.isEmpty()) {
        err << refusal << "\n";
        return kExitFailed;
    }
    // A nonempty question about the version change (meter revision to package version) stops the
    // run unless --force was given, and it is printed with a hint to that option.
    const QString question = TFWUpdateProcess::VersionQuestion(revision, fwp.VersionNumber().toLongLong());
    if (!question.isEmpty() && !force) {
        err << question << " (--force)\n";
        return kExitFailed;
    }

    // The lambda captures info by reference, so the link always sees what the handler below last
    // stored.
    TFWUpdateClientLink link(client, conn.unit, [&info] { return info; });
    TFWUpdateProcess process(link);
    // Link and process refer to each other, so the link can only get the process pointer after the
    // process is constructed.
    link.SetProcess(&process);
    // Only successful answers from the configured unit refresh info and feed the status to the
    // process; any other answer is ignored without a message.
    const TBinding updateInfo = client.Bind(client.on_zur_read_fw_update_info,
                                            [&](uint8_t AID, TMBCBError ACode, const QString &,
                                                const TDUR207_fw_update_info &AData) {
                                                if (ACode == cbeNoError && AID == conn.unit) {
                                                    info = AData;
                                                    process.OnUpdateInfo(AData.status);
                                                }
                                            });
    // While the procedure waits for the meter, read the update information
    // as the main window's polling does for the page.
    QTimer poll;
    poll.setInterval(1000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Polls only while the procedure waits and the queue is empty, so poll requests never pile
        // up behind the procedure's own.
        if (process.Phase() == fwpWaiting && client.RequestQueueIsEmpty())
            client.zur_read_fw_update_info(conn.unit);
    });
    poll.start();

    // A negative value means nothing has been shown in the current phase, so its first visible
    // progress value is always printed.
    int lastShown = -10;
    int lastPhase = fwpIdle;
    QObject::connect(&process, &TFWUpdateProcess::PhaseChanged, [&](int APhase) {
        // The restart's two answers both announce the wait; show it once.
        if (APhase == lastPhase)
            return;
        lastPhase = APhase;
        if (APhase != fwpIdle)
            err << TFWUpdateProcess::PhaseText(APhase) << Qt::endl;
        // Reset on each new phase so that phase's first progress value is printed.
        lastShown = -10;
    });
    QObject::connect(&process, &TFWUpdateProcess::ProgressChanged, [&](int AValue, bool AVisible) {
        // A value is printed when its tens digit changes: after 23, the value 29 is skipped (2
        // equals 2) and 31 is printed.
        if (AVisible && (lastShown < 0 || AValue / 10 != lastShown / 10)) {
            err << "  " << AValue << " %" << Qt::endl;
            lastShown = AValue;
        }
    });
    QEventLoop loop;
    bool success = false;
    // Finished is the only thing that ends the loop, and its flag decides the exit code.
    QObject::connect(&process, &TFWUpdateProcess::Finished, [&](bool ASuccess, const QString &AMessage) {
        success = ASuccess;
        err << AMessage << Qt::endl;
        loop.quit();
    });
    err << QCoreApplication::translate("CliFwUpdate", "Verze %1 -> %2").arg(revision).arg(fwp.VersionNumber())
        << Qt::endl;
    try {
        process.Start(fwp);
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return kExitFailed;
    }
    // The loop runs only while Start has left the procedure in progress; otherwise success keeps
    // what Finished set, or false if it was not emitted.
    if (process.InProgress())
        loop.exec();
    return success ? kExitOk : kExitFailed;
}

} // namespace cli
