#pragma once
// dur207-sim started as a process for integration tests: the start-up lines
// give every meter's TCP port, unit id and serial number; the process is
// stopped by its own pid when the object goes out of scope.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

struct TSimProcessMeter
{
    quint16 TcpPort = 0;
    quint8 Unit = 1;
    QString Serial;
};

class TSimProcess
{
public:
    ~TSimProcess() { Stop(); }

    // Starts AProgram with AArgs and waits (bounded) until AMeters meters
    // have announced themselves.
    bool Start(const QString &AProgram, const QStringList &AArgs, int AMeters = 1)
    {
        Meters.clear();
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(AProgram, AArgs);
        static const QRegularExpression tcp(QStringLiteral("^dur207-sim: TCP \\S+:(\\d+)$"));
        static const QRegularExpression meter(QStringLiteral("^dur207-sim: unit (\\d+), serial number (\\d+), seed"));
        QByteArray pending;
        quint16 port = 0;
        QElapsedTimer t;
        t.start();
        while (int(Meters.size()) < AMeters && t.elapsed() < 30000 && FProcess.state() != QProcess::NotRunning) {
            FProcess.waitForReadyRead(100);
            pending += FProcess.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromLocal8Bit(pending.left(nl));
                pending.remove(0, nl + 1);
                if (const auto m = tcp.match(line); m.hasMatch())
                    port = static_cast<quint16>(m.captured(1).toUInt());
                else if (const auto u = meter.match(line); u.hasMatch())
                    Meters.push_back({port, static_cast<quint8>(u.captured(1).toUInt()), u.captured(2)});
            }
        }
        return int(Meters.size()) == AMeters;
    }
    void Stop()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    std::vector<TSimProcessMeter> Meters;

private:
    QProcess FProcess;
};
