/*
 * Feeds deliver one meter's data per Start. The source feed loads in a single queued step, guarded
 * by a generation counter. The loader feed drives a TPSLoadData through signal connections that it
 * drops on finish, failure or cancel. ReportPeriodFor turns the dialog's choice into a half-open
 * span of seconds. TReportJob walks the serials in order: Next starts the feed, OnLoaded stores
 * the data and queues the next Next, and after the last meter the document is built.
 */
#include "report/ReportJob.h"

#include "storage/PSLoadData.h"

#include <QDateTime>
#include <QTimer>

#include <exception>

// ---- TReportSourceFeed ----

TReportSourceFeed::TReportSourceFeed(std::unique_ptr<TReportSource> ASource, bool AMultiMeter, QObject *AParent)
    : TReportFeed(AParent), FSource(std::move(ASource)), FMultiMeter(AMultiMeter)
{
}

TReportSourceFeed::~TReportSourceFeed() = default;

void TReportSourceFeed::Start(const QString &ASerial, TDateTime AFrom, TDateTime ATo, bool AWithStream)
{
    // Every Start and Cancel bumps the counter. The queued step compares its captured value and
    // drops itself if stale, checking again after loading so that a Cancel or restart taking
    // effect during the load discards the result.
    const uint32_t generation = ++FGeneration;
    QTimer::singleShot(0, this, [=, this] {
        if (generation != FGeneration)
            return; // cancelled or restarted
        emit Progress(0);
        QString error;
        auto data = FSource->Load(ASerial, AFrom, ATo, &error);
        // A failing stream load discards the P2 data too, so Failed carries the stream error. The
        // shared error string holds the message of the last failing call.
        if (data && AWithStream) {
            auto stream = FSource->LoadStream(ASerial, AFrom, ATo, &error);
            if (stream)
                data->Stream = std::move(*stream);
            else
                data.reset();
        }
        if (generation != FGeneration)
            return;
        if (!data) {
            emit Failed(error);
            return;
        }
        emit Progress(100);
        emit Loaded(*data);
    });
}

// ---- TReportLoaderFeed ----

TReportLoaderFeed::TReportLoaderFeed(TPSLoadData &ALoader, TReportIdentity AIdentity, std::function<void()> APrepare,
                                     QObject *AParent)
    : TReportFeed(AParent), FLoader(&ALoader), FIdentity(std::move(AIdentity)), FPrepare(std::move(APrepare))
{
}

TReportLoaderFeed::~TReportLoaderFeed()
{
    Cancel();
}

void TReportLoaderFeed::Disconnect()
{
    QObject::disconnect(FProgress);
    QObject::disconnect(FFinished);
}

void TReportLoaderFeed::Start(const QString &, TDateTime AFrom, TDateTime ATo, bool)
{
    // Drops the connections of any previous Start first. The serial and stream flag are ignored;
    // the identity comes from the constructor.
    Disconnect();
    if (!FLoader) {
        emit Failed(tr("Elektroměr není připojen."));
        return;
    }
    TPSLoadData &loader = *FLoader;
    if (loader.LoadDataInProgress())
        loader.Stop(); // the page's own view load gives way to the report
    // The order matters: the file ID is set, then APrepare runs, then the signals are connected,
    // and only then does LoadInterval start.
    loader.SetFileID(kDUR207FidP2);
    if (FPrepare)
        FPrepare();
    // Connected before LoadInterval because Finished may fire inside that call. Its handler then
    // disconnects, which makes the FFinished test below false, so no second outcome is emitted.
    FProgress = connect(&loader, &TPSLoadData::Progress, this, &TReportFeed::Progress);
    FFinished = connect(&loader, &TPSLoadData::Finished, this, [this] {
        Disconnect();
        if (!FLoader)
            return;
        if (!FLoader->LastMessage().isEmpty()) {
            emit Failed(FLoader->LastMessage());
            return;
        }
        TReportMeterData data;
        data.Identity = FIdentity;
        // Only the P2 aggregate is taken; Stream stays empty on this feed.
        data.Records = FLoader->DataAgg();
        emit Loaded(data);
    });
    try {
        loader.LoadInterval(AFrom, ATo);
    } catch (const std::exception &e) {
        Disconnect();
        emit Failed(QString::fromUtf8(e.what()));
        return;
    }
    // A load that could not start (neither connected nor offline) ends
    // without Started; its message is the failure.
    if (!loader.LoadDataInProgress() && FFinished) {
        Disconnect();
        emit Failed(loader.LastMessage().isEmpty() ? tr("Data elektroměru nelze načíst.")
                                                   : loader.LastMessage());
    }
}

void TReportLoaderFeed::Cancel()
{
    // The loader is stopped only when this feed still awaits Finished, so a load started by
    // another user of the loader is left running.
    const bool running = bool(FFinished);
    Disconnect();
    if (running && FLoader && FLoader->LoadDataInProgress())
        FLoader->Stop();
}

// ---- Period ----

std::optional<TReportPeriod> ReportPeriodFor(TReportSpan ASpan, const QDate &AFrom, const QDate &ATo)
{
    // Every end is exclusive: the start of the next day, week, month or year, or the day after ATo
    // for a range. For the week, dayOfWeek runs from 1 (Monday) to 7 (Sunday); a Thursday, 4,
    // moves back 3 days to Monday.
    if (!AFrom.isValid())
        return std::nullopt;
    QDate from = AFrom, to;
    switch (ASpan) {
    case rspDay:
        to = from.addDays(1);
        break;
    case rspWeek:
        from = AFrom.addDays(1 - AFrom.dayOfWeek());
        to = from.addDays(7);
        break;
    case rspMonth:
        from = QDate(AFrom.year(), AFrom.month(), 1);
        to = from.addMonths(1);
        break;
    case rspYear:
        from = QDate(AFrom.year(), 1, 1);
        to = from.addYears(1);
        break;
    case rspRange:
        if (!ATo.isValid() || ATo < AFrom)
            return std::nullopt;
        to = ATo.addDays(1);
        break;
    }
    return TReportPeriod{ReportSecs(DateFromQt(from)), ReportSecs(DateFromQt(to))};
}

// ---- TReportJob ----

TReportJob::TReportJob(TReportFeed &AFeed, TReportRequest ARequest, QObject *AParent)
    : QObject(AParent), FFeed(AFeed), FRequest(std::move(ARequest))
{
    connect(&FFeed, &TReportFeed::Loaded, this, &TReportJob::OnLoaded);
    connect(&FFeed, &TReportFeed::Failed, this, &TReportJob::OnFailed);
    connect(&FFeed, &TReportFeed::Progress, this, [this](int APercent) {
        // Maps a meter's percent onto the whole job as (i*100 + p)/n. For example, with 3 meters
        // and the second (i=1) at 50 %, this gives 150/3 = 50.
        if (!FRunning || FRequest.Serials.isEmpty())
            return;
        const int n = int(FRequest.Serials.size()), i = int(FMeters.size());
        emit Progress(
            (i * 100 + std::clamp(APercent, 0, 100)) / n,
            tr("Načítání dat elektroměru %1 (%2 z %3)...").arg(FRequest.Serials.value(i)).arg(i + 1).arg(n));
    });
}

void TReportJob::Start()
{
    // A running job ignores Start. Earlier meters are cleared, and an empty selection fails
    // without ever setting FRunning.
    if (FRunning)
        return;
    FMeters.clear();
    if (FRequest.Serials.isEmpty()) {
        emit Failed(tr("Není vybrán žádný elektroměr."));
        return;
    }
    FRunning = true;
    Next();
}

void TReportJob::Cancel()
{
    if (!FRunning)
        return;
    // Cleared before cancelling the feed, so a Loaded or Failed arriving late is ignored.
    FRunning = false;
    FFeed.Cancel();
    emit Cancelled();
}

void TReportJob::Next()
{
    const qsizetype i = qsizetype(FMeters.size());
    if (i < FRequest.Serials.size()) {
        emit Progress(int(i * 100 / FRequest.Serials.size()), tr("Načítání dat elektroměru %1 (%2 z %3)...")
                                                                  .arg(FRequest.Serials[i])
                                                                  .arg(i + 1)
                                                                  .arg(FRequest.Serials.size()));
        // The record before the period carries the counters at its start.
        FFeed.Start(FRequest.Serials[i], ReportDateTime(FRequest.Period.From - kReportQuarterSecs),
                    ReportDateTime(FRequest.Period.To - 1), FRequest.Kind == rkVoltage);
        return;
    }
    // All meters are in: the job stops running before the document is built, stamped with the
    // current time.
    FRunning = false;
    FDocument = BuildReportDocument(FRequest.Kind, FRequest.Period, FMeters, FRequest.ProgramVersion,
                                    QDateTime::currentDateTime());
    emit Progress(100, tr("Hotovo."));
    emit Finished();
}

void TReportJob::OnLoaded(const TReportMeterData &AData)
{
    if (!FRunning)
        return;
    TReportMeterData data = AData;
    if (FRequest.NominalU > 0)
        data.Identity.NominalU = FRequest.NominalU;
    if (FRequest.THDLimit > 0)
        data.Identity.THDLimit = FRequest.THDLimit;
    // FMeters' size is the index of the next serial, so stored data stays in the order of Serials.
    FMeters.push_back(std::move(data));
    // Queued: the feed's signal returns before the next load starts.
    QTimer::singleShot(0, this, [this] {
        if (FRunning)
            Next();
    });
}

void TReportJob::OnFailed(const QString &AError)
{
    if (!FRunning)
        return;
    // One failed meter ends the whole job; the meters loaded so far are cleared by the next Start.
    FRunning = false;
    emit Failed(AError);
}
