#pragma once
// Helpers of the collector's export tests: free loopback ports, a process
// started and stopped by its id, whole-line waits on its output, a plain
// HTTP GET.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

#include <csignal>

inline quint16 FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// GET AUrl; empty with AOk false on any failure.
inline QByteArray HttpGet(const QString &AUrl, bool *AOk = nullptr, int ATimeoutMs = 5000)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(AUrl)};
    request.setTransferTimeout(ATimeoutMs);
    QNetworkReply *reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (AOk)
        *AOk = ok;
    const QByteArray body = ok ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

// A server or program run by the test, ended by its process id.
class TPeer
{
public:
    ~TPeer() { Stop(); }
    bool Start(const QString &AProgram, const QStringList &AArgs)
    {
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.start(AProgram, AArgs);
        return FProcess.waitForStarted(5000);
    }
    // Waits until stdout holds a line starting with APrefix; returns it.
    QString WaitLine(const QString &APrefix, int ATimeoutMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ATimeoutMs) {
            FOut += QString::fromUtf8(FProcess.readAllStandardOutput());
            for (const QString &line : FOut.split(QLatin1Char('\n')))
                if (line.startsWith(APrefix))
                    return line;
            if (FProcess.state() != QProcess::Running)
                return {};
            FProcess.waitForReadyRead(100);
        }
        return {};
    }
    QString Err() { return FErr += QString::fromUtf8(FProcess.readAllStandardError()); }
    qint64 Pid() const { return FProcess.processId(); }
    bool Running() const { return FProcess.state() == QProcess::Running; }
    // SIGKILL (no goodbye) or SIGTERM, then wait.
    void Kill(bool AHard)
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(FProcess.processId()), AHard ? SIGKILL : SIGTERM);
        if (!FProcess.waitForFinished(10000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    void Stop() { Kill(false); }
    int ExitCode() const { return FProcess.exitCode(); }
    QProcess &Process() { return FProcess; }

private:
    QProcess FProcess;
    QString FOut, FErr;
};
