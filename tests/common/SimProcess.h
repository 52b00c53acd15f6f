#pragma once
// The programs of this project run as child processes of a test: the
// simulated meter dur207-sim on 127.0.0.1 (started, its bound port read from
// its start-up lines, stopped by its process id when the test is done) and
// one-shot runs of rovav-cli or dur207-sim with their exit code and output.
// A test names the programs it needs with rovav_add_test(... USES sim cli),
// which builds them first and passes their paths in.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdint>

#ifdef ROVAV_SIM_PROGRAM
inline QString SimProgram() { return QStringLiteral(ROVAV_SIM_PROGRAM); }
#endif
#ifdef ROVAV_CLI_PROGRAM
inline QString CliProgram() { return QStringLiteral(ROVAV_CLI_PROGRAM); }
#endif

// A program run to its end.
struct TProgramRun
{
    int Exit = -1; // -1: crashed or did not end in time (then killed)
    QByteArray Out;
    QByteArray Err;
    QString ErrText() const { return QString::fromUtf8(Err); }
    QJsonObject Json() const { return QJsonDocument::fromJson(Out).object(); }
};

inline TProgramRun RunProgram(const QString &AProgram, const QStringList &AArgs, int ATimeoutMs = 30000)
{
    QProcess p;
    p.start(AProgram, AArgs);
    TProgramRun r;
    if (!p.waitForFinished(ATimeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.Exit = p.exitCode();
    }
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

// One simulator process. Start takes the program's arguments (a transport
// among them, e.g. "--tcp", "127.0.0.1:0") and returns once the simulator
// has named its unit, the last of its start-up lines.
class TSimProcess
{
public:
    explicit TSimProcess(QString AProgram) : FProgram(std::move(AProgram)) {}
#ifdef ROVAV_SIM_PROGRAM
    TSimProcess() : FProgram(SimProgram()) {}
#endif
    ~TSimProcess() { Stop(); }
    TSimProcess(const TSimProcess &) = delete;
    TSimProcess &operator=(const TSimProcess &) = delete;

    bool Start(const QStringList &AArgs, int ATimeoutMs = 15000)
    {
        FOutput.clear();
        FPort = 0;
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(FProgram, AArgs);
        if (!FProcess.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ATimeoutMs && FProcess.state() == QProcess::Running) {
            FProcess.waitForReadyRead(100);
            FOutput += QString::fromLocal8Bit(FProcess.readAllStandardOutput());
            if (FOutput.contains(QLatin1String(", seed "))) {
                static const QRegularExpression re(QStringLiteral("TCP 127\\.0\\.0\\.1:(\\d+)"));
                if (const auto m = re.match(FOutput); m.hasMatch())
                    FPort = uint16_t(m.captured(1).toUInt());
                return true;
            }
        }
        return false;
    }

    // SIGKILL to the process id, then reaped.
    void Stop()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    qint64 Pid() const { return FProcess.processId(); }
    // The bound TCP port; 0 without a TCP transport.
    uint16_t Port() const { return FPort; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    // The start-up lines (for a failure message).
    const QString &Output() const { return FOutput; }

private:
    QString FProgram;
    QProcess FProcess;
    QString FOutput;
    uint16_t FPort = 0;
};
