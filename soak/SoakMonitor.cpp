/*
 * Records what a soak run observes as counters and time-stamped kB series, and turns them into a
 * status line, a summary and a verdict. The Note methods, Sample and NoteHeld are called as events
 * happen, and each sample is stamped with Elapsed(), which counts from construction. StatusLine
 * and Summary only read what was stored, printing -1 wherever a series is still empty. Summary
 * ends with the verdict from Failures, which combines the hang and queue flags that Sample sets
 * with the counts of unexpected dialogs and failed scenario steps.
 */
#include "SoakMonitor.h"

#include <QFile>

#include <algorithm>

// Scans the status file for the first line that starts with "AKey:" and returns the first word
// after it, so "VmRSS:\t  12345 kB" gives 12345. The colon keeps a key from matching a longer name
// that merely begins with it. The result is -1 when the file cannot be opened or no line has the
// key, and 0 when the word is not a number.
long ProcStatusKb(const QString &APid, const char *AKey)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(APid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(AKey) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

namespace {

// Rounds to whole seconds and prints minutes space-padded to two places, then zero-padded seconds:
// 125.6 s becomes 126 s, shown as " 2:06". Runs longer than 99 minutes simply widen the minutes
// field.
QString Clock(double ASeconds)
{
    const int s = int(ASeconds + 0.5);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QChar(' ')).arg(s % 60, 2, 10, QChar('0'));
}

} // namespace

// Starting the clock here is what makes every sample time and the hang check count from
// construction.
TSoakMonitor::TSoakMonitor()
{
    FClock.start();
}

QString TSoakMonitor::ClockText() const
{
    return QStringLiteral("[%1]").arg(Clock(Elapsed()));
}

// FLastCompletion is the reference time that Sample uses for the hang check.
void TSoakMonitor::NoteCompletion()
{
    ++FCompletions;
    FLastCompletion = Elapsed();
}

// Each text is stored under a prefix, so equal texts from different sources stay apart and repeats
// of the same text add to one count in the summary.
void TSoakMonitor::NoteLinkError(const QString &AText)
{
    ++FLinkErrors;
    ++FErrorTexts[QStringLiteral("link: ") + AText];
}

void TSoakMonitor::NoteDialog(const QString &AKind, const QString &AText)
{
    ++FDialogs;
    ++FErrorTexts[QStringLiteral("dialog %1: %2").arg(AKind, AText)];
}

void TSoakMonitor::NoteNote(const QString &AText)
{
    ++FNotes;
    ++FErrorTexts[QStringLiteral("scenario: ") + AText];
}

// A download that ended with a message counts toward the error total in StatusLine, but Failures
// does not treat it as a failure.
void TSoakMonitor::NoteDownload(int ARecords, const QString &AMessage)
{
    ++FDownloads;
    FDownloadRecords += ARecords;
    if (!AMessage.isEmpty()) {
        ++FDownloadsWithMessage;
        ++FErrorTexts[QStringLiteral("download: ") + AMessage];
    }
}

void TSoakMonitor::NoteRecording(int ALines)
{
    ++FRecordings;
    FRecordingLines += ALines;
}

// Reconnect counts appear only in the summary and never affect the verdict.
void TSoakMonitor::NoteReconnect(bool AConnected)
{
    ++FReconnects;
    if (!AConnected)
        ++FReconnectsFailed;
}

// RSS readings are stored even when they are -1; the growth and lookup helpers skip those values
// or pass them on. For the simulator, a negative size is ignored, and the first usable size is
// kept once. FHang and FQueueOverflow are never cleared, so MustStop stays true once either is
// set.
void TSoakMonitor::Sample(size_t AQueueLength, bool APortBusy, long ASimRssKb)
{
    const double now = Elapsed();
    const long rss = ProcStatusKb(QStringLiteral("self"), "VmRSS");
    FRss.push_back({now, rss});
    FRssFile.push_back({now, ProcStatusKb(QStringLiteral("self"), "RssFile")});
    FPeakKb = std::max(FPeakKb, ProcStatusKb(QStringLiteral("self"), "VmHWM"));
    if (ASimRssKb >= 0) {
        if (FSimRssFirst < 0)
            FSimRssFirst = ASimRssKb;
        FSimRssLast = ASimRssKb;
    }
    FQueue = AQueueLength;
    FMaxQueue = std::max(FMaxQueue, AQueueLength);
    if (AQueueLength > kQueueLimit)
        FQueueOverflow = true;
    // A closed port has nothing to complete; the clock restarts when the
    // port is busy again.
    if (!APortBusy)
        FLastCompletion = now;
    else if (now - FLastCompletion > kHangSeconds)
        FHang = true;
}

// Unlike Sample, this also reads the elapsed time itself, so these series have their own time
// stamps.
void TSoakMonitor::NoteHeld(long AHeapKb, long AMallocKb, long AHistoryKb, int AHistoryEntries)
{
    const double now = Elapsed();
    FHeap.push_back({now, AHeapKb});
    FMalloc.push_back({now, AMallocKb});
    FHistory.push_back({now, AHistoryKb});
    FHistoryEntries = AHistoryEntries;
}

// QString::arg fills the lowest-numbered placeholder still left, so the arguments follow the order
// %1 to %15, not the order in which the placeholders appear in the text. The error total adds link
// errors, dialogs, failed steps and downloads that ended with a message.
QString TSoakMonitor::StatusLine() const
{
    const long rss = FRss.empty() ? -1 : FRss.back().Kb;
    return QStringLiteral("%1 RSS %2 kB (files %15 kB), peak %3 kB, heap %12 kB (malloc %14 kB), history %13 kB, queue %4 "
                          "(max %5), requests %6, errors %7 (link %8, dialogs %9, scenario %10), sim RSS %11 kB")
        .arg(ClockText())
        .arg(rss)
        .arg(FPeakKb)
        .arg(FQueue)
        .arg(FMaxQueue)
        .arg(FCompletions)
        .arg(FLinkErrors + FDialogs + FNotes + FDownloadsWithMessage)
        .arg(FLinkErrors)
        .arg(FDialogs)
        .arg(FNotes)
        .arg(FSimRssLast)
        .arg(FHeap.empty() ? -1 : FHeap.back().Kb)
        .arg(FHistory.empty() ? -1 : FHistory.back().Kb)
        .arg(FMalloc.empty() ? -1 : FMalloc.back().Kb)
        .arg(FRssFile.empty() ? -1 : FRssFile.back().Kb);
}

// Returns the first sample taken at or after ASeconds. If the run ended before that time, it
// returns the last sample, and -1 when there are no samples at all.
long TSoakMonitor::KbAt(const std::vector<TKbSample> &ASamples, double ASeconds)
{
    for (const TKbSample &s : ASamples)
        if (s.Seconds >= ASeconds)
            return s.Kb;
    return ASamples.empty() ? -1 : ASamples.back().Kb;
}

// Using x in minutes makes the slope kB per minute. For samples (60 s, 1000) and (120 s, 1060): x
// is 1 and 2, n=2, sx=3, sy=2060, sxx=5, sxy=3120, d=1, so the slope is (6240-6180)/1 = 60.
double TSoakMonitor::GrowthKbPerMinute(const std::vector<TKbSample> &ASamples, double AFromSeconds)
{
    // Least-squares slope over the samples after the warm-up: one sample
    // taken while a chart or a download holds a buffer does not decide it.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const TKbSample &s : ASamples) {
        if (s.Seconds < AFromSeconds || s.Kb < 0)
            continue;
        const double x = s.Seconds / 60.0;
        n += 1;
        sx += x;
        sy += double(s.Kb);
        sxx += x * x;
        sxy += x * double(s.Kb);
    }
    const double d = n * sxx - sx * sx;
    // With fewer than two usable samples, or with all samples at the same minute (d is 0), the
    // result is 0 instead of a division by zero.
    return n < 2 || d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

// Summary lists samples by their stored time. The warm-up figures come from KbAt, so a run shorter
// than kWarmUpSeconds reports its last sample as the after-warm-up value.
QStringList TSoakMonitor::Summary(const QString &AHeading) const
{
    QStringList out;
    out << QStringLiteral("soak summary: %1, %2 min").arg(AHeading).arg(Elapsed() / 60.0, 0, 'f', 1);
    const long end = FRss.empty() ? -1 : FRss.back().Kb;
    const long warm = KbAt(FRss, kWarmUpSeconds);
    out << QStringLiteral("  RSS: start %1 kB, after warm-up (1 min) %2 kB, end %3 kB, peak %4 kB")
               .arg(FRss.empty() ? -1 : FRss.front().Kb)
               .arg(warm)
               .arg(end)
               .arg(FPeakKb);
    out << QStringLiteral("  of it mapped files (RssFile): start %1 kB, after warm-up %2 kB, end %3 kB")
               .arg(FRssFile.empty() ? -1 : FRssFile.front().Kb)
               .arg(KbAt(FRssFile, kWarmUpSeconds))
               .arg(FRssFile.empty() ? -1 : FRssFile.back().Kb);
    out << QStringLiteral("  growth after warm-up (least squares): RSS %1 kB/min (end - warm-up %2 kB), "
                          "RssFile %5 kB/min, heap in use %3 kB/min, of it the measurement history %4 kB/min, "
                          "held by malloc %6 kB/min")
               .arg(GrowthKbPerMinute(FRss), 0, 'f', 1)
               .arg(end - warm)
               .arg(GrowthKbPerMinute(FHeap), 0, 'f', 1)
               .arg(GrowthKbPerMinute(FHistory), 0, 'f', 1)
               .arg(GrowthKbPerMinute(FRssFile), 0, 'f', 1)
               .arg(GrowthKbPerMinute(FMalloc), 0, 'f', 1);
    // Steps while the allocator's free memory settles weigh heavily in the
    // slope over the whole run; the second half shows whether it goes on.
    const double half = Elapsed() / 2;
    out << QStringLiteral("  growth in the second half (from %1): RSS %2 kB/min, heap in use %3 kB/min, "
                          "held by malloc %4 kB/min")
               .arg(Clock(half))
               .arg(GrowthKbPerMinute(FRss, half), 0, 'f', 1)
               .arg(GrowthKbPerMinute(FHeap, half), 0, 'f', 1)
               .arg(GrowthKbPerMinute(FMalloc, half), 0, 'f', 1);
    out << QStringLiteral("  heap in use: after warm-up %1 kB, end %2 kB; held by malloc: after warm-up %5 kB, "
                          "end %6 kB; measurement history at the end: %3 entries, %4 kB")
               .arg(KbAt(FHeap, kWarmUpSeconds))
               .arg(FHeap.empty() ? -1 : FHeap.back().Kb)
               .arg(FHistoryEntries)
               .arg(FHistory.empty() ? -1 : FHistory.back().Kb)
               .arg(KbAt(FMalloc, kWarmUpSeconds))
               .arg(FMalloc.empty() ? -1 : FMalloc.back().Kb);
    out << QStringLiteral("  simulator RSS: first %1 kB, last %2 kB").arg(FSimRssFirst).arg(FSimRssLast);
    out << QStringLiteral("  max queue length: %1; requests completed: %2").arg(FMaxQueue).arg(FCompletions);
    out << QStringLiteral("  downloads: %1 (%2 records, %3 ended with a message); recordings: %4 (%5 lines); "
                          "reconnects: %6 (%7 failed); tab visits: %8")
               .arg(FDownloads)
               .arg(FDownloadRecords)
               .arg(FDownloadsWithMessage)
               .arg(FRecordings)
               .arg(FRecordingLines)
               .arg(FReconnects)
               .arg(FReconnectsFailed)
               .arg(FTabVisits);
    out << QStringLiteral("  errors by text:");
    if (FErrorTexts.isEmpty())
        out << QStringLiteral("    none");
    // QMap iterates in key order, so the error texts come out sorted by their prefixes ("dialog",
    // "download", "link", "scenario"), each with its count right-aligned in six places.
    for (auto it = FErrorTexts.cbegin(); it != FErrorTexts.cend(); ++it)
        out << QStringLiteral("    %1x %2").arg(it.value(), 6).arg(it.key());
    const QStringList failures = Failures();
    out << (failures.isEmpty() ? QStringLiteral("  verdict: passed")
                               : QStringLiteral("  verdict: FAILED - ") + failures.join(QStringLiteral("; ")));
    return out;
}

// Link errors and downloads that ended with a message are only reported. Only a hang, queue
// overflow, unexpected dialogs or failed scenario steps make the run fail.
QStringList TSoakMonitor::Failures() const
{
    QStringList f;
    if (FHang)
        f << QStringLiteral("no request completed within %1 s while the port was open").arg(kHangSeconds);
    if (FQueueOverflow)
        f << QStringLiteral("request queue above %1").arg(kQueueLimit);
    if (FDialogs > 0)
        f << QStringLiteral("%1 unexpected dialog(s)").arg(FDialogs);
    if (FNotes > 0)
        f << QStringLiteral("%1 failed scenario step(s)").arg(FNotes);
    return f;
}
