#pragma once
// TCollectorStore: the collector's way to the archive. It opens the
// database, and after a failure (server restarted, disk full) drops the
// connection, reports once and opens it again after a growing wait. While
// it is down the collector downloads nothing: the meters' rings keep the
// records until the archive takes them.
//
// Threading: lives on the collector's thread with the archive it owns.

#include "CollectorPlan.h"

#include "archive/Archive.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class TCollectorStore
{
public:
    TCollectorStore(QString AUrl, std::function<void(const QString &)> AReport);

    // The open archive, opening it when due; null while the database is
    // down (then the failure has been reported).
    TArchive *Archive();
    // A store or read failed: drop the connection, report, wait.
    void Failed(const QString &AError);
    bool Down() const { return !FArchive; }
    QString Url() const { return FUrl; }
    // Failures so far (opens and stores).
    uint64_t Failures() const { return FFailures; }

private:
    int64_t Now() const { return FClock.elapsed(); }

    QString FUrl;
    std::function<void(const QString &)> FReport;
    std::unique_ptr<TArchive> FArchive;
    TCollectorBackoff FBackoff{1000, 60000};
    QElapsedTimer FClock;
    bool FReported = false;
    uint64_t FFailures = 0;
};
