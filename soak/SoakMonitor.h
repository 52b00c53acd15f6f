#pragma once
// TSoakMonitor: what a soak run has seen - memory, the worker's queue,
// completed requests, link errors, dialog boxes and the actions of the
// scenario - and the verdict drawn from it. Fed on the user-interface
// thread; the only part another thread reads is the heartbeat (see
// TSoakWatchdog in main.cpp).

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

// kB of one line ("VmRSS", "VmHWM") of /proc/<pid>/status, -1 when unreadable.
long ProcStatusKb(const QString &APid, const char *AKey);

class TSoakMonitor
{
public:
    // The worker answers every request within its timeout (2 s + 5 s on
    // TCP), so 30 s without any completion while the port is open is a hang.
    static constexpr int kHangSeconds = 30;
    // A refresh pass queues at most one read per record and the pages add a
    // handful of ring or profile reads; hundreds waiting means the queue is
    // being filled faster than it drains.
    static constexpr size_t kQueueLimit = 200;
    static constexpr int kWarmUpSeconds = 60;

    TSoakMonitor();

    // Seconds since the run began.
    double Elapsed() const { return FClock.elapsed() / 1000.0; }
    // "[mm:ss]" of Elapsed().
    QString ClockText() const;

    void NoteCompletion();
    void NoteLinkError(const QString &AText);
    void NoteDialog(const QString &AKind, const QString &AText);
    void NoteNote(const QString &AText); // a failed scenario step, counted as an error
    void NoteDownload(int ARecords, const QString &AMessage);
    void NoteRecording(int ALines);
    void NoteReconnect(bool AConnected);
    void NoteTabVisit() { ++FTabVisits; }

    // One sample per second: memory, queue length and the hang check.
    // APortBusy: the port is open or opening (requests are expected).
    void Sample(size_t AQueueLength, bool APortBusy, long ASimRssKb);
    // What lies behind RSS: the allocator's bytes in use and those it holds
    // from the system (the difference is free memory it keeps), and the
    // live page's measurement history (bounded, so it grows for hours).
    void NoteHeld(long AHeapKb, long AMallocKb, long AHistoryKb, int AHistoryEntries);

    // "[mm:ss] RSS … kB, peak … kB, queue …, requests …, errors …".
    QString StatusLine() const;
    QStringList Summary(const QString &AHeading) const;

    // Reasons to fail the run; empty when it passed.
    QStringList Failures() const;
    bool MustStop() const { return FHang || FQueueOverflow; }

    long Completions() const { return FCompletions; }
    int Dialogs() const { return FDialogs; }

private:
    struct TKbSample
    {
        double Seconds;
        long Kb;
    };
    // Least-squares slope of the samples from AFromSeconds on.
    static double GrowthKbPerMinute(const std::vector<TKbSample> &ASamples, double AFromSeconds = kWarmUpSeconds);
    static long KbAt(const std::vector<TKbSample> &ASamples, double ASeconds);

    QElapsedTimer FClock;
    long FCompletions = 0;
    double FLastCompletion = 0;
    long FLinkErrors = 0;
    int FDialogs = 0;
    int FNotes = 0;
    QMap<QString, int> FErrorTexts;

    std::vector<TKbSample> FRss;
    std::vector<TKbSample> FRssFile; // pages of mapped files: libraries, fonts
    std::vector<TKbSample> FHeap;
    std::vector<TKbSample> FMalloc;
    std::vector<TKbSample> FHistory;
    int FHistoryEntries = 0;
    long FPeakKb = 0;
    long FSimRssFirst = -1;
    long FSimRssLast = -1;
    size_t FQueue = 0;
    size_t FMaxQueue = 0;
    bool FHang = false;
    bool FQueueOverflow = false;

    int FDownloads = 0;
    int FDownloadsWithMessage = 0;
    long FDownloadRecords = 0;
    int FRecordings = 0;
    long FRecordingLines = 0;
    int FReconnects = 0;
    int FReconnectsFailed = 0;
    int FTabVisits = 0;
};
