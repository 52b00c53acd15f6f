#pragma once
// Helpers shared by the benchmark programs: repeated samples with
// min/median/max, CPU pinning of threads and peer processes, and peers
// started as child processes that print their listening address.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <vector>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace bench {

struct TStats
{
    double Min = 0;
    double Median = 0;
    double Max = 0;
};

inline TStats Summarize(std::vector<double> AValues)
{
    TStats s;
    if (AValues.empty()) return s;
    std::sort(AValues.begin(), AValues.end());
    s.Min = AValues.front();
    s.Max = AValues.back();
    const size_t n = AValues.size();
    s.Median = n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
    return s;
}

// "min / median / max" with the given precision.
inline QString Triple(const TStats &AStats, int APrecision = 1)
{
    return QStringLiteral("%1 / %2 / %3")
        .arg(AStats.Min, 0, 'f', APrecision)
        .arg(AStats.Median, 0, 'f', APrecision)
        .arg(AStats.Max, 0, 'f', APrecision);
}

// Pins one thread (0: the calling one) to ACpu; ACpu < 0 leaves it free.
inline void PinThread(pid_t ATid, int ACpu)
{
    if (ACpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(ACpu, &set);
    if (sched_setaffinity(ATid, sizeof set, &set) != 0)
        throw std::runtime_error("sched_setaffinity failed (is the CPU online?)");
}

inline std::set<pid_t> ThreadIds()
{
    std::set<pid_t> ids;
    const QStringList entries = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        ids.insert(pid_t(e.toInt()));
    return ids;
}

inline QString CpuText(int ACpu)
{
    return ACpu < 0 ? QStringLiteral("any") : QString::number(ACpu);
}

// A peer program started on 127.0.0.1 (pinned through taskset when ACpu is
// not negative); it announces "… TCP 127.0.0.1:PORT" or another first line
// on stdout. Killed by its process id when the object goes.
class TPeer
{
public:
    TPeer(const QString &AProgram, const QStringList &AArgs, int ACpu)
    {
        QStringList args = AArgs;
        QString program = AProgram;
        if (ACpu >= 0) {
            args = QStringList{QStringLiteral("-c"), QString::number(ACpu), AProgram} + AArgs;
            program = QStringLiteral("taskset");
        }
        FProcess.setProgram(program);
        FProcess.setArguments(args);
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.start();
        if (!FProcess.waitForStarted(5000)) throw std::runtime_error("cannot start " + AProgram.toStdString());
        QElapsedTimer t;
        t.start();
        while (!FProcess.canReadLine() && t.elapsed() < 10000)
            FProcess.waitForReadyRead(200);
        FFirstLine = QString::fromUtf8(FProcess.readLine()).trimmed();
        if (FFirstLine.isEmpty()) throw std::runtime_error("no start line from " + AProgram.toStdString());
    }
    ~TPeer()
    {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
    TPeer(const TPeer &) = delete;
    TPeer &operator=(const TPeer &) = delete;

    const QString &FirstLine() const { return FFirstLine; }
    uint16_t TcpPort() const
    {
        const auto m = QRegularExpression(QStringLiteral("TCP 127\\.0\\.0\\.1:(\\d+)")).match(FFirstLine);
        if (!m.hasMatch()) throw std::runtime_error("no TCP port in: " + FFirstLine.toStdString());
        return uint16_t(m.captured(1).toUInt());
    }
    qint64 Pid() const { return FProcess.processId(); }

private:
    QProcess FProcess;
    QString FFirstLine;
};

inline int IntOption(const QStringList &AArgs, const QString &AName, int ADefault)
{
    const int i = AArgs.indexOf(AName);
    return i >= 0 && i + 1 < AArgs.size() ? AArgs[i + 1].toInt() : ADefault;
}

inline QString TextOption(const QStringList &AArgs, const QString &AName, const QString &ADefault)
{
    const int i = AArgs.indexOf(AName);
    return i >= 0 && i + 1 < AArgs.size() ? AArgs[i + 1] : ADefault;
}

// "-" or empty means not pinned.
inline int CpuOption(const QStringList &AArgs, const QString &AName)
{
    const QString v = TextOption(AArgs, AName, QStringLiteral("-"));
    bool ok = false;
    const int cpu = v.toInt(&ok);
    return ok ? cpu : -1;
}

} // namespace bench
