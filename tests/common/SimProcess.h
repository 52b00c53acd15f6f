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
#include <vector>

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

// AEnv: the program's environment; empty inherits the test's own.
inline TProgramRun RunProgram(const QString &AProgram, const QStringList &AArgs, int ATimeoutMs = 30000,
                              const QProcessEnvironment &AEnv = {})
{
    QProcess p;
    if (!AEnv.isEmpty()) p.setProcessEnvironment(AEnv);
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

// One meter of a simulator started with --meters.
struct TSimProcessMeter
{
    uint16_t TcpPort = 0; // 0 without a TCP transport
    uint8_t Unit = 1;
    QString Serial;
};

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

    // Start for a simulator of several meters (--meters N): returns once
    // ACount meters have named themselves, each after its port line.
    bool StartMeters(const QStringList &AArgs, int ACount, int ATimeoutMs = 30000)
    {
        FOutput.clear();
        FMeters.clear();
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(FProgram, AArgs);
        if (!FProcess.waitForStarted(5000))
            return false;
        static const QRegularExpression tcp(QStringLiteral("^dur207-sim: TCP \\S+:(\\d+)$"));
        static const QRegularExpression meter(QStringLiteral("^dur207-sim: unit (\\d+), serial number (\\d+), seed"));
        QString pending;
        uint16_t port = 0;
        QElapsedTimer t;
        t.start();
        while (int(FMeters.size()) < ACount && t.elapsed() < ATimeoutMs && FProcess.state() == QProcess::Running) {
            FProcess.waitForReadyRead(100);
            const QString text = QString::fromLocal8Bit(FProcess.readAllStandardOutput());
            FOutput += text;
            pending += text;
            qsizetype nl;
            while ((nl = pending.indexOf(QLatin1Char('\n'))) >= 0) {
                const QString line = pending.left(nl);
                pending.remove(0, nl + 1);
                if (const auto m = tcp.match(line); m.hasMatch())
                    port = uint16_t(m.captured(1).toUInt());
                else if (const auto u = meter.match(line); u.hasMatch())
                    FMeters.push_back({port, uint8_t(u.captured(1).toUInt()), u.captured(2)});
            }
        }
        FPort = FMeters.empty() ? 0 : FMeters.front().TcpPort;
        return int(FMeters.size()) == ACount;
    }
    const std::vector<TSimProcessMeter> &Meters() const { return FMeters; }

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
    std::vector<TSimProcessMeter> FMeters;
};
