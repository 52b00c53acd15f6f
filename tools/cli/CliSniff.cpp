// sniff --rtu DEVICE --baud B [--parity N|E|O] [--seconds N] [--answer-timeout MS]
// Listens on a serial line where another master (a SCADA) polls and prints
// both directions decoded, one line per frame as the --monitor file has
// them, stray bytes as "# " lines, and the per-unit statistics at the end
// (after --seconds, or on Ctrl+C). Nothing is ever sent.

#include "CliConnection.h"
#include "CliVerbs.h"

#include "meter/DUR207FrameNames.h"
#include "modbus/ModbusSniffer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <csignal>

namespace cli {

namespace {

// Set by SIGINT/SIGTERM so the statistics still get printed.
volatile std::sig_atomic_t gStop = 0;
// The handler only sets the flag, which is all a signal handler can do with a sig_atomic_t; the
// loop below polls it.
extern "C" void StopSniffing(int)
{
    gStop = 1;
}

} // namespace

int RunSniff(const QStringList &AArgs)
{
    // Defaults: no parity, seconds 0 meaning no time limit, and a 1000 ms answer timeout.
    QString device, parityText = QStringLiteral("N");
    quint64 baud = 0, seconds = 0, answerTimeoutMs = 1000;
    // Every option takes a value, so arguments are consumed in pairs; a lone trailing argument is
    // rejected before its name is even checked.
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString &a = AArgs[i];
        if (i + 1 >= AArgs.size())
            return UsageError(QCoreApplication::translate("CliSniff", "nečekané \"%1\"").arg(a));
        const QString v = AArgs[++i];
        if (a == QLatin1String("--rtu"))
            device = v;
        else if (a == QLatin1String("--baud")) {
            // The baud is taken as raw bits per second in 50..4000000, not from a fixed list of
            // rates.
            if (!ParseUInt(v, 50, 4000000, baud))
                return UsageError(
                    QCoreApplication::translate("CliSniff", "--baud očekává bity za sekundu, ne \"%1\"")
                        .arg(v));
        } else if (a == QLatin1String("--parity"))
            parityText = v.toUpper();
        else if (a == QLatin1String("--seconds")) {
            if (!ParseUInt(v, 1, 864000, seconds))
                return UsageError(
                    QCoreApplication::translate("CliSniff", "--seconds očekává 1..864000, ne \"%1\"").arg(v));
        } else if (a == QLatin1String("--answer-timeout")) {
            if (!ParseUInt(v, 1, 60000, answerTimeoutMs))
                return UsageError(QCoreApplication::translate(
                                      "CliSniff", "--answer-timeout očekává milisekundy 1..60000, ne \"%1\"")
                                      .arg(v));
        } else {
            return UsageError(QCoreApplication::translate("CliSniff", "neznámá volba \"%1\"").arg(a));
        }
    }
    // ParseUInt never yields 0 for the baud, so 0 means --baud was not given.
    if (device.isEmpty() || baud == 0)
        return UsageError(
            QCoreApplication::translate("CliSniff", "sniff vyžaduje --rtu ZAŘÍZENÍ a --baud B"));
    TComPortParity parity = ptNONE;
    if (parityText == QLatin1String("E"))
        parity = ptEVEN;
    else if (parityText == QLatin1String("O"))
        parity = ptODD;
    else if (parityText != QLatin1String("N"))
        return UsageError(QCoreApplication::translate("CliSniff", "--parity očekává N, E nebo O, ne \"%1\"")
                              .arg(parityText));

    TRtuLineReader line;
    // Failing to open the line is an operation failure, exit code 3, not a usage error.
    if (const QString error = line.Open(device, uint32_t(baud), parity); !error.isEmpty()) {
        QTextStream(stderr) << "rovav-cli: " << error << "\n";
        return kExitFailed;
    }
    TModbusMonitor monitor;
    monitor.SetDecoder(DUR207MonitorDecoder());
    TRtuSniffer sniffer(monitor);
    QTextStream out(stdout);
    sniffer.onStray = [&out](const QString &AText) { out << "# " << AText << "\n"; };
    // Holds the Seq of the last frame printed; it is passed to monitor.Frames as the point to
    // continue from.
    uint64_t printed = 0;
    const auto print = [&] {
        for (const TModbusFrame &f : monitor.Frames({}, printed)) {
            // A request still waiting for its outcome halts printing. It and every later frame
            // wait for a later call, so lines keep their order.
            if (f.Dir == mfdTx && !f.Done)
                break; // printed together with its outcome
            out << monitor.TextLine(f) << "\n";
            printed = f.Seq;
        }
        out.flush();
    };

    // The flag is cleared before the handlers are installed, so a stop left over from earlier
    // cannot end this run.
    gStop = 0;
    std::signal(SIGINT, StopSniffing);
    std::signal(SIGTERM, StopSniffing);
    // The silence interval depends only on the baud, so it is computed once and handed to every
    // ReadChunk call.
    const int64_t silence = TRtuLineReader::SilenceUs(uint32_t(baud));
    QElapsedTimer run, quiet;
    run.start();
    quiet.start();
    std::vector<uint8_t> chunk;
    bool failed = false;
    // The loop ends on Ctrl+C or SIGTERM, on a read failure, or when the time limit passes. For
    // example "--seconds 10" ends once run.elapsed() reaches 10000 ms.
    while (!gStop && (seconds == 0 || run.elapsed() < qint64(seconds) * 1000)) {
        if (!line.ReadChunk(chunk, 50, silence)) {
            QTextStream(stderr) << "rovav-cli: "
                                << QCoreApplication::translate("CliSniff", "linka %1 selhala").arg(device)
                                << "\n";
            failed = true;
            break;
        }
        // Any received bytes restart the quiet timer. An answer timeout is declared only while the
        // sniffer waits and the line has been quiet for at least answerTimeoutMs.
        if (!chunk.empty()) {
            sniffer.Chunk(chunk.data(), chunk.size());
            quiet.restart();
        } else if (sniffer.Waiting() && quiet.elapsed() >= qint64(answerTimeoutMs)) {
            sniffer.AnswerTimeout();
        }
        print();
    }
    // Default handlers are restored, so a further Ctrl+C during the final output ends the process.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // A request still waiting when the loop ends is closed out here, so the final print can write
    // it and everything after it.
    sniffer.AnswerTimeout();
    print();
    // Statistics come after the last frames, with the same "# " prefix as stray bytes.
    for (const QString &s : monitor.StatsLines())
        out << "# " << s << "\n";
    return failed ? kExitFailed : kExitOk;
}

} // namespace cli
