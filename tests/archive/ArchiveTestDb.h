#pragma once
// Fresh archive databases for tests, in SQLite and in the test's own
// PostgreSQL server, and a side connection for checking what SQL users see.

#include "common/PgServer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

struct TTestDb
{
    QString Url;
    QString SQLitePath; // empty for PostgreSQL
    QString PgDatabase;
};
Q_DECLARE_METATYPE(TTestDb)

class TTestDbFactory
{
public:
    // Empty on success; the PostgreSQL server starts with the first call.
    QString StartServer() { return FPg.Start(); }
    TPgServer &Server() { return FPg; }

    TTestDb Fresh(bool APostgres)
    {
        const QString name = QStringLiteral("t%1").arg(++FCount);
        TTestDb db;
        if (!APostgres) {
            db.SQLitePath = FDir.filePath(name + QStringLiteral(".sqlite"));
            db.Url = QStringLiteral("sqlite:") + db.SQLitePath;
        } else {
            const QString error = FPg.CreateDatabase(name);
            if (!error.isEmpty())
                qFatal("cannot create a test database: %s", qPrintable(error));
            db.PgDatabase = name;
            db.Url = FPg.Url(name);
        }
        return db;
    }

    // One value of a query run on a separate connection (what an SQL user sees).
    QVariant Scalar(const TTestDb &ADb, const QString &ASql)
    {
        QVariant value;
        const QString connection = QStringLiteral("side-%1").arg(++FCount);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                ADb.SQLitePath.isEmpty() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection);
            if (ADb.SQLitePath.isEmpty()) {
                db.setHostName(QStringLiteral("127.0.0.1"));
                db.setPort(FPg.Port());
                db.setUserName(QString::fromLatin1(TPgServer::kUser));
                db.setDatabaseName(ADb.PgDatabase);
            } else {
                db.setDatabaseName(ADb.SQLitePath);
            }
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(ASql) && q.next())
                    value = q.value(0);
                else
                    value = QStringLiteral("error: ") + q.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return value;
    }

private:
    TPgServer FPg;
    QTemporaryDir FDir;
    int FCount = 0;
};
