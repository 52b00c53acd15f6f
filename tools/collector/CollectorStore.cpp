/*
 * Opens the archive when first asked and, after a failure, does not reopen it until the backoff is
 * due (1 s, doubling to 60 s). An outage is reported once, plus again on each retry once the wait
 * reaches a minute, and recovery is reported once.
 */
#include "CollectorStore.h"

TCollectorStore::TCollectorStore(QString AUrl, std::function<void(const QString &)> AReport)
    : FUrl(std::move(AUrl)), FReport(std::move(AReport))
{
    FClock.start();
}

TArchive *TCollectorStore::Archive()
{
    if (FArchive)
        return FArchive.get();
    // While the wait runs this returns null without trying to open the archive.
    if (!FBackoff.Due(Now()))
        return nullptr;
    QString error;
    FArchive = TArchive::Open(FUrl, &error);
    if (!FArchive) {
        Failed(error);
        return nullptr;
    }
    if (FReported)
        FReport(QStringLiteral("archive: available again"));
    FReported = false;
    FBackoff.Succeeded();
    return FArchive.get();
}

void TCollectorStore::Failed(const QString &AError)
{
    FArchive.reset();
    ++FFailures;
    const int64_t wait = FBackoff.Failed(Now());
    // One line per outage and a note on every retry after a long wait.
    if (!FReported || wait >= 60000)
        FReport(QStringLiteral("archive: %1 (retrying in %2 s)").arg(AError).arg(wait / 1000));
    FReported = true;
}
