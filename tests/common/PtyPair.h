#pragma once
// A socat pseudo-terminal pair for serial-line tests: two linked ptys whose
// paths come from socat's log; the process is stopped by its pid when the
// pair goes out of scope.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

class TPtyPair
{
public:
    ~TPtyPair()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(3000);
        }
    }
    bool Start()
    {
        FProcess.start(QStringLiteral("socat"), {"-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
        static const QRegularExpression re(QStringLiteral("PTY is (\\S+)"));
        QByteArray err;
        QElapsedTimer t;
        t.start();
        while (Paths.size() < 2 && t.elapsed() < 5000 && FProcess.state() != QProcess::NotRunning) {
            FProcess.waitForReadyRead(100);
            err += FProcess.readAllStandardError();
            Paths.clear();
            for (auto it = re.globalMatch(QString::fromLocal8Bit(err)); it.hasNext();)
                Paths << it.next().captured(1);
        }
        return Paths.size() == 2;
    }
    QStringList Paths;

private:
    QProcess FProcess;
};
