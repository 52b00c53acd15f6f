#pragma once
// TCollector: keeps every meter of a device list in the archive. It reads
// the list (and again whenever the file changes), makes one TCollectorLink
// per connection and starts their passes, at most --jobs at a time: once
// for --once, otherwise every live interval until Stop. Meters whose link
// failed wait on their own; while the archive is down no pass starts.
//
// Threading: lives on the program's main thread with its links.

#include "CollectorLink.h"
#include "CollectorOptions.h"
#include "CollectorState.h"
#include "CollectorStore.h"
#include "CollectorWriter.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class TCollector : public QObject
{
    Q_OBJECT
public:
    // AOut / AErr take whole lines (progress and errors).
    TCollector(const TCollectorOptions &AOptions, std::function<void(const QString &)> AOut,
               std::function<void(const QString &)> AErr, QObject *AParent = nullptr);
    ~TCollector() override;

    // Reads the device list and opens the archive; false with the reason
    // reported when either cannot be done.
    bool Start();
    // Finishes the batches in flight, then Finished.
    void Stop();

    int LinkCount() const { return static_cast<int>(FLinks.size()); }
    // See TCollectorContext::CaughtUp.
    void SetCaughtUp(std::function<void(uint16_t, uint64_t, qint64)> AHandler) { FContext.CaughtUp = std::move(AHandler); }

    // What the links last learnt, with the collector-wide counters brought
    // up to date.
    TCollectorState &State();

signals:
    void Finished(int AExitCode);

private:
    bool LoadList(bool AReport, bool AOnlyChanged);
    void Schedule();
    void OnPassFinished(TCollectorLink *ALink);
    int Running() const;
    int64_t Interval() const;
    int64_t Now() const { return FClock.elapsed(); }

    TCollectorOptions FOptions;
    std::function<void(const QString &)> FOut, FErr;
    TCollectorStore FStore;
    // Before the links: it outlives them (their workers may wait on it).
    TCollectorWriter FWriter;
    TCollectorState FState;
    TCollectorContext FContext;
    std::map<QString, std::unique_ptr<TCollectorLink>> FLinks;
    std::vector<QString> FOrder; // links in list order
    QFileSystemWatcher FWatcher;
    QTimer FReload; // coalesces the watcher's notes of one save
    QByteArray FListBytes; // the list as last read
    QTimer FTick;
    QElapsedTimer FClock;
    bool FStopping = false;
    bool FDone = false;
    bool FFailures = false; // --once: a meter or the archive failed
};
