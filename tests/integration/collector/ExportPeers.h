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
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include <csignal>
#include <sys/prctl.h>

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
        // Gone with the test also when the test crashes.
        FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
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

// A mosquitto broker on 127.0.0.1 with its configuration in ADir: a plain
// listener, and a TLS one when certificate files are given.
class TBroker
{
public:
    bool Start(const QString &ADir, quint16 APort, quint16 ATlsPort = 0, const QString &ACa = {},
               const QString &ACert = {}, const QString &AKey = {})
    {
        QFile config(ADir + QStringLiteral("/mosquitto.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        QString text = QStringLiteral("persistence false\nallow_anonymous true\nper_listener_settings false\n"
                                      "listener %1 127.0.0.1\n")
                           .arg(APort);
        if (ATlsPort)
            text += QStringLiteral("listener %1 127.0.0.1\ncafile %2\ncertfile %3\nkeyfile %4\n")
                        .arg(ATlsPort)
                        .arg(ACa, ACert, AKey);
        if (::geteuid() == 0)
            text += QStringLiteral("user root\n");
        config.write(text.toUtf8());
        config.close();
        FProcess.Start(QStringLiteral("/usr/sbin/mosquitto"), {"-c", config.fileName()});
        // Ready once the port takes connections.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && FProcess.Running()) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, APort);
            if (s.waitForConnected(200))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    void Stop() { FProcess.Kill(false); }
    QString Err() { return FProcess.Err(); }

private:
    TPeer FProcess;
};

// mosquitto_sub on every topic of ATopics: the last payload per topic.
class TSubscriber
{
public:
    bool Start(quint16 APort, const QStringList &ATopics, const QStringList &AExtra = {})
    {
        QStringList args{"-h", "127.0.0.1", "-p", QString::number(APort), "-F", "%t %p", "-q", "1"};
        for (const QString &t : ATopics)
            args << "-t" << t;
        return FProcess.Start(QStringLiteral("mosquitto_sub"), args + AExtra);
    }
    // Reads what arrived; the last payload per topic.
    const std::map<QString, QByteArray> &Topics()
    {
        FPending += FProcess.Process().readAllStandardOutput();
        qsizetype nl;
        while ((nl = FPending.indexOf('\n')) >= 0) {
            const QByteArray line = FPending.left(nl);
            FPending.remove(0, nl + 1);
            const qsizetype space = line.indexOf(' ');
            if (space > 0)
                FTopics[QString::fromUtf8(line.left(space))] = line.mid(space + 1);
            ++FMessages;
        }
        return FTopics;
    }
    QByteArray Last(const QString &ATopic)
    {
        const auto &t = Topics();
        const auto it = t.find(ATopic);
        return it == t.end() ? QByteArray() : it->second;
    }
    void Forget(const QString &ATopic) { FTopics.erase(ATopic); }
    int Messages() const { return FMessages; }
    void Stop() { FProcess.Kill(false); }

private:
    TPeer FProcess;
    QByteArray FPending;
    std::map<QString, QByteArray> FTopics;
    int FMessages = 0;
};
