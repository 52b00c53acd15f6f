#include "Collector.h"

#include "devices/ZurList.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCollectorList, "rovav.collector.list", QtWarningMsg)

namespace {

// --once: tries of a meter that failed, and the wait between them.
constexpr int kOnceTries = 3;
constexpr int kOnceRetryMs = 1000;

} // namespace

TCollector::TCollector(const TCollectorOptions &AOptions, std::function<void(const QString &)> AOut,
                       std::function<void(const QString &)> AErr, QObject *AParent)
    : QObject(AParent), FOptions(AOptions), FOut(std::move(AOut)), FErr(std::move(AErr)),
      FStore(AOptions.DbUrl.isEmpty() ? TArchive::DefaultUrl() : AOptions.DbUrl, FErr),
      FWriter(FStore.Url()),
      FContext{FOptions, FStore, FWriter, FOut, FErr}
{
    FContext.State = &FState;
    FClock.start();
    FReload.setSingleShot(true);
    FReload.setInterval(300);
    connect(&FReload, &QTimer::timeout, this, [this] {
        // An editor that replaces the file drops it from the watcher.
        if (!FWatcher.files().contains(FOptions.ListFile) && QFileInfo::exists(FOptions.ListFile))
            FWatcher.addPath(FOptions.ListFile);
        if (LoadList(true, true))
            Schedule();
    });
    // The folder changes with every file in it (an archive beside the list
    // changes all the time): a change starts the timer, further changes
    // before it fires ride along, and the list is taken only when its
    // bytes differ from the last ones taken.
    auto changed = [this] {
        if (!FReload.isActive())
            FReload.start();
    };
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, changed);
    FTick.setInterval(500);
    connect(&FTick, &QTimer::timeout, this, &TCollector::Schedule);
}

TCollector::~TCollector() = default;

TCollectorState &TCollector::State()
{
    TCollectorCounters &c = FState.Counters();
    c.Links = LinkCount();
    c.Queue = 0;
    for (const auto &[key, link] : FLinks)
        c.Queue += link->Waiting();
    c.DatabaseErrors = FStore.Failures();
    return FState;
}

bool TCollector::Start()
{
    if (!LoadList(true, false))
        return false;
    // A single pass needs the archive now; a service waits for it (reported
    // by the store, retried with back-off).
    if (!FStore.Archive() && FOptions.Once)
        return false;
    if (!FOptions.Once) {
        FWatcher.addPath(FOptions.ListFile);
        const QString dir = QFileInfo(FOptions.ListFile).absolutePath();
        FWatcher.addPath(dir);
        FTick.start();
    }
    QMetaObject::invokeMethod(this, &TCollector::Schedule, Qt::QueuedConnection);
    return true;
}

bool TCollector::LoadList(bool AReport, bool AOnlyChanged)
{
    QFile file(FOptions.ListFile);
    if (!file.open(QIODevice::ReadOnly)) {
        if (AReport)
            FErr(QStringLiteral("%1: %2").arg(FOptions.ListFile, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (AOnlyChanged && bytes == FListBytes)
        return false;
    TQALList list;
    try {
        list.LoadFromBytes(bytes);
    } catch (const EZurListError &e) {
        if (AReport)
            FErr(QStringLiteral("%1: %2").arg(FOptions.ListFile, e.message()));
        FListBytes = bytes; // reported once; the old list stays in force
        return false;
    }
    FListBytes = bytes;
    qCDebug(lcCollectorList).noquote() << "device list read:" << list.Count() << "entries";
    const std::vector<TCollectorLinkPlan> plans = CollectorPlanLinks(list);
    std::vector<QString> order;
    for (const TCollectorLinkPlan &plan : plans) {
        order.push_back(plan.Key);
        auto it = FLinks.find(plan.Key);
        if (it != FLinks.end()) {
            it->second->SetMeters(plan.Meters);
            continue;
        }
        auto link = std::make_unique<TCollectorLink>(plan, FContext);
        TCollectorLink *raw = link.get();
        connect(raw, &TCollectorLink::PassFinished, this, [this, raw] { OnPassFinished(raw); });
        FLinks.emplace(plan.Key, std::move(link));
    }
    // Links no longer in the list go when their pass is over.
    for (auto it = FLinks.begin(); it != FLinks.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end() && !it->second->Busy())
            it = FLinks.erase(it);
        else
            ++it;
    }
    FOrder = std::move(order);
    return true;
}

int TCollector::Running() const
{
    int n = 0;
    for (const auto &[key, link] : FLinks)
        n += link->Busy() ? 1 : 0;
    return n;
}

int64_t TCollector::Interval() const
{
    // Without live snapshots the profiles are still looked at every minute.
    return (FOptions.LiveInterval > 0 ? FOptions.LiveInterval : 60) * int64_t(1000);
}

void TCollector::Schedule()
{
    if (FDone)
        return;
    int running = Running();
    if (FStopping) {
        if (running == 0) {
            FDone = true;
            // An interrupted single pass did not read every meter.
            emit Finished(FOptions.Once ? kCollectorExitSomeFailed : kCollectorExitOk);
        }
        return;
    }
    if (FOptions.Once) {
        bool pending = false;
        for (const QString &key : FOrder) {
            auto it = FLinks.find(key);
            if (it == FLinks.end())
                continue;
            TCollectorLink &link = *it->second;
            const bool retry = link.Attempts > 0 && link.FailedMeters() > 0 && !link.StoreFailed()
                               && link.Attempts < kOnceTries;
            if (link.Attempts == 0 || retry)
                pending = true;
            if (link.Busy() || running >= FOptions.Jobs || Now() < link.NextPass)
                continue;
            if (link.Attempts == 0 || retry) {
                if (FStore.Down() && !FStore.Archive()) {
                    // The archive went away during the pass: this link's
                    // meters stay for the next run.
                    FFailures = true;
                    link.Attempts = kOnceTries;
                    continue;
                }
                ++link.Attempts;
                ++running;
                link.StartPass(FOptions.LiveInterval > 0, true, link.Attempts > 1);
            }
        }
        if (!pending && running == 0) {
            FDone = true;
            bool failed = FFailures;
            for (const auto &[key, link] : FLinks)
                failed = failed || link->FailedMeters() > 0;
            emit Finished(failed ? kCollectorExitSomeFailed : kCollectorExitOk);
        } else if (pending && running == 0) {
            QTimer::singleShot(200, this, &TCollector::Schedule); // a retry is waiting
        }
        return;
    }
    for (const QString &key : FOrder) {
        if (running >= FOptions.Jobs)
            break;
        auto it = FLinks.find(key);
        if (it == FLinks.end())
            continue;
        TCollectorLink &link = *it->second;
        if (link.Busy() || Now() < link.NextPass)
            continue;
        if (!FStore.Archive())
            return; // down: no pass until it is back
        link.NextPass = Now() + Interval();
        ++running;
        link.StartPass(FOptions.LiveInterval > 0, false);
    }
}

void TCollector::OnPassFinished(TCollectorLink *ALink)
{
    if (std::find(FOrder.begin(), FOrder.end(), ALink->Key()) == FOrder.end()) {
        // Removed from the list while it ran.
        const QString key = ALink->Key();
        QMetaObject::invokeMethod(this, [this, key] { FLinks.erase(key); }, Qt::QueuedConnection);
    } else if (FOptions.Once) {
        if (ALink->StoreFailed())
            FFailures = true;
        else if (ALink->FailedMeters() > 0)
            ALink->NextPass = Now() + kOnceRetryMs;
    } else if (ALink->StoreFailed()) {
        ALink->NextPass = 0; // catch up as soon as the archive is back
    }
    QMetaObject::invokeMethod(this, &TCollector::Schedule, Qt::QueuedConnection);
}

void TCollector::Stop()
{
    if (FStopping)
        return;
    FStopping = true;
    FTick.stop();
    for (auto &[key, link] : FLinks)
        link->Stop();
    QMetaObject::invokeMethod(this, &TCollector::Schedule, Qt::QueuedConnection);
}
