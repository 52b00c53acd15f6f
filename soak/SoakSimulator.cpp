/*
 * Runs two helper processes for a soak run: a simulator program listening on a loopback TCP port,
 * and a socat pty pair. Both are tied to this process's life, and both stop with SIGTERM, followed
 * by a kill if they have not exited after 3 s. Each Start waits for the helper to print what the
 * run needs, the TCP port or the two pty paths. On timeout it stops the helper and returns false.
 */
#include "SoakSimulator.h"

#include "SoakMonitor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

#include <sys/prctl.h>

namespace {

// A child ends with this process, even when this one crashes: a soak run
// that fails must not leave a simulator or a pty pair behind.
void EndWithParent(QProcess &AProcess)
{
    // The modifier runs in the child between fork and exec, so the kernel sends the child SIGTERM
    // once its parent goes away.
    AProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

QString ReadText(const QString &AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

} // namespace

bool TSoakSimulator::Start(const QString &AProgram, const QStringList &AArgs, const QString &ALogDir)
{
    const QString outFile = ALogDir + QStringLiteral("/sim.out");
    FErrFile = ALogDir + QStringLiteral("/sim.err");
    FProcess.setStandardOutputFile(outFile);
    FProcess.setStandardErrorFile(FErrFile);
    EndWithParent(FProcess);
    FProcess.setProgram(AProgram);
    // Port 0 lets the system pick a free port; the port actually chosen is read back from the
    // simulator's output.
    FProcess.setArguments(QStringList{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")} + AArgs);
    FProcess.start();
    if (!FProcess.waitForStarted(5000)) {
        FError = QStringLiteral("%1 did not start: %2").arg(AProgram, FProcess.errorString());
        return false;
    }
    // The port line comes first; the unit line closes the announcement.
    static const QRegularExpression port(QStringLiteral("dur207-sim: TCP 127\\.0\\.0\\.1:(\\d+)"));
    QString out;
    QElapsedTimer t;
    t.start();
    // Standard output goes to a file, not a pipe, so the file is re-read in full each round.
    // waitForFinished(50) acts as a 50 ms pause that also notices an early exit.
    while (!out.contains(QStringLiteral("dur207-sim: unit")) && t.elapsed() < 10000 && Running()) {
        FProcess.waitForFinished(50);
        out = ReadText(outFile);
    }
    // The port is searched for even after a timeout or an exit, so an announcement that lacks the
    // unit line still succeeds if the port line was printed.
    const QRegularExpressionMatch m = port.match(out);
    if (!m.hasMatch()) {
        FError = QStringLiteral("dur207-sim announced no TCP port: %1 %2")
                     .arg(out.trimmed(), ErrorOutput());
        Stop();
        return false;
    }
    FTcpPort = uint16_t(m.captured(1).toUInt());
    return true;
}

void TSoakSimulator::Stop()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.terminate(); // SIGTERM to its pid
    if (!FProcess.waitForFinished(3000)) {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
}

long TSoakSimulator::RssKb() const
{
    return Running() ? ProcStatusKb(QString::number(Pid()), "VmRSS") : -1;
}

QString TSoakSimulator::ErrorOutput() const
{
    return ReadText(FErrFile).right(2000).trimmed();
}

bool TSoakPtyPair::Start()
{
    EndWithParent(FProcess);
    FProcess.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                             QStringLiteral("pty,raw,echo=0"), QStringLiteral("pty,raw,echo=0")});
    static const QRegularExpression re(QStringLiteral("PTY is (\\S+)"));
    QByteArray err;
    QElapsedTimer t;
    t.start();
    // All of stderr collected so far is parsed again each round. Paths is cleared first so no path
    // is added twice. The loop ends at two paths, after 5 s, or when socat exits.
    while (Paths.size() < 2 && t.elapsed() < 5000 && FProcess.state() != QProcess::NotRunning) {
        FProcess.waitForReadyRead(100);
        err += FProcess.readAllStandardError();
        Paths.clear();
        for (auto it = re.globalMatch(QString::fromLocal8Bit(err)); it.hasNext();)
            Paths << it.next().captured(1);
    }
    if (Paths.size() == 2)
        return true;
    Stop();
    return false;
}

void TSoakPtyPair::Stop()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(3000)) {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
}
