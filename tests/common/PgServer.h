#pragma once
// TPgServer: a private PostgreSQL server for one test program. It makes a
// cluster with Debian's initdb in a temporary folder, runs the postmaster on
// a free port of 127.0.0.1 (and a socket folder inside the temporary
// folder), and stops it by its process id when the object goes. The server
// refuses to run as root, so under root (CI) both programs run as the
// "postgres" user of the Debian package (or "nobody" without it).
//
// Connections over TCP need the superuser's password, which is put into
// this process's PGPASSWORD (children inherit it) and never onto a command
// line. Start() returns an error text; a machine without the postgresql
// package fails there, it does not skip. The server gets SIGINT when the
// thread that started it ends (also when the test crashes), so start it from
// the test's main thread.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

class TPgServer
{
public:
    static constexpr const char *kUser = "rovav";

    ~TPgServer() { Stop(); }

    QString Start()
    {
        const QString bin = BinDir();
        if (bin.isEmpty())
            return QStringLiteral("PostgreSQL server programs not found under /usr/lib/postgresql "
                                  "(install the postgresql package: scripts/setup.sh)");
        if (!FDir.isValid())
            return QStringLiteral("cannot make a temporary folder");
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (uid == 0) {
            const passwd *pw = getpwnam("postgres");
            if (!pw)
                pw = getpwnam("nobody");
            if (!pw)
                return QStringLiteral("no unprivileged user to run PostgreSQL as");
            uid = pw->pw_uid;
            gid = pw->pw_gid;
            // The parent-death signal ends the server also when the test crashes.
            FRunAs = {QStringLiteral("setpriv"), QStringLiteral("--pdeathsig"), QStringLiteral("INT"),
                      QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                      QStringLiteral("--clear-groups"), QStringLiteral("--")};
        }
        const QString root = FDir.path();
        const QString data = root + QStringLiteral("/data");
        FSocketDir = root + QStringLiteral("/sock");
        QDir().mkpath(FSocketDir);
        if (chown(QFile::encodeName(root).constData(), uid, gid) != 0
            || chown(QFile::encodeName(FSocketDir).constData(), uid, gid) != 0)
            return QStringLiteral("cannot hand the temporary folder to the server's user");

        FPassword = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString pwFile = root + QStringLiteral("/pw");
        {
            QFile f(pwFile);
            if (!f.open(QIODevice::WriteOnly) || f.write(FPassword.toUtf8()) < 0)
                return QStringLiteral("cannot write the password file");
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        if (chown(QFile::encodeName(pwFile).constData(), uid, gid) != 0)
            return QStringLiteral("cannot hand the password file to the server's user");

        QProcess init;
        init.setProcessChannelMode(QProcess::MergedChannels);
        StartAs(init, bin + QStringLiteral("/initdb"),
                {QStringLiteral("-D"), data, QStringLiteral("-U"), QString::fromLatin1(kUser),
                 QStringLiteral("--pwfile=") + pwFile, QStringLiteral("--auth-local=trust"),
                 QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                 QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
        const bool initOk = init.waitForFinished(120000) && init.exitStatus() == QProcess::NormalExit
                            && init.exitCode() == 0;
        QFile::remove(pwFile);
        if (!initOk)
            return QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(init.readAll()).right(2000);

        FBin = bin;
        FData = data;
        FPort = FreePort();
        if (FPort == 0)
            return QStringLiteral("no free port on 127.0.0.1");
        return Launch();
    }

    // Starts the stopped server again on the same cluster and port (a
    // database outage in a test: Stop(), then Restart()).
    QString Restart()
    {
        Stop();
        return Launch();
    }

    // Fast shutdown by process id; SIGKILL when it does not end in time.
    void Stop()
    {
        if (!FServer || FServer->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(FServer->processId()), SIGINT);
        if (!FServer->waitForFinished(20000)) {
            FServer->kill();
            FServer->waitForFinished(5000);
        }
    }

    bool Running() const { return FServer && FServer->state() == QProcess::Running; }
    quint16 Port() const { return FPort; }
    QString SocketDir() const { return FSocketDir; }

    // The archive URL of database ADatabase over TCP.
    QString Url(const QString &ADatabase) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(QString::fromLatin1(kUser)).arg(FPort).arg(ADatabase);
    }

    // Makes an empty database; returns the error text.
    QString CreateDatabase(const QString &AName)
    {
        const QString connection = QStringLiteral("pgserver-admin-") + AName;
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(FPort);
            db.setUserName(QString::fromLatin1(kUser));
            db.setDatabaseName(QStringLiteral("postgres"));
            if (!db.open())
                error = db.lastError().text();
            else if (QSqlQuery q(db); !q.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(AName)))
                error = q.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return error;
    }

private:
    QString Launch()
    {
        FServer = std::make_unique<QProcess>();
        FServer->setProcessChannelMode(QProcess::MergedChannels);
        StartAs(*FServer, FBin + QStringLiteral("/postgres"),
                {QStringLiteral("-D"), FData, QStringLiteral("-k"), FSocketDir, QStringLiteral("-h"),
                 QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(FPort), QStringLiteral("-c"),
                 QStringLiteral("fsync=off"), QStringLiteral("-c"), QStringLiteral("full_page_writes=off"),
                 QStringLiteral("-c"), QStringLiteral("max_connections=40")});
        if (!FServer->waitForStarted(10000))
            return QStringLiteral("cannot start postgres: ") + FServer->errorString();
        QByteArray log;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && FServer->state() == QProcess::Running) {
            FServer->waitForReadyRead(200);
            log += FServer->readAll();
            if (log.contains("ready to accept connections")) {
                qputenv("PGPASSWORD", FPassword.toUtf8());
                return {};
            }
        }
        const QString text = QString::fromLocal8Bit(log).right(2000);
        Stop();
        return QStringLiteral("postgres did not become ready: ") + text;
    }

    static QString BinDir()
    {
        const QDir base(QStringLiteral("/usr/lib/postgresql"));
        const QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString &v : versions) {
            const QString bin = base.filePath(v + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/postgres")))
                return bin;
        }
        return {};
    }

    static quint16 FreePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }

    void StartAs(QProcess &AProcess, const QString &AProgram, const QStringList &AArgs)
    {
        AProcess.setWorkingDirectory(FDir.path()); // the server's user may not enter ours
        if (FRunAs.isEmpty()) {
            AProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGINT); });
            AProcess.start(AProgram, AArgs);
        } else {
            AProcess.start(FRunAs.first(), FRunAs.mid(1) + QStringList{AProgram} + AArgs);
        }
        AProcess.waitForStarted(10000);
    }

    QTemporaryDir FDir{QDir::tempPath() + QStringLiteral("/rovav-pg-XXXXXX")};
    QStringList FRunAs;
    QString FBin, FData;
    QString FSocketDir;
    QString FPassword;
    quint16 FPort = 0;
    std::unique_ptr<QProcess> FServer;
};
