#pragma once
// The report as the viewer makes it: a feed delivers the records of one
// meter at a time (the card or the archive in one queued step per meter,
// the meter online through the Data page's loader), and TReportJob walks
// the chosen meters, reports its progress, can be cancelled between and
// during loads, and builds the document at the end. The period choice of
// the report dialog (day, week, month, year, from–to) is computed here too.
//
// Threading: feeds and jobs live on the thread that owns the source (the
// user-interface thread in the viewer); every step is a queued call or a
// loader signal, so the thread never blocks for longer than one meter's
// read from a card or the archive.

#include "report/ReportDocument.h"
#include "report/ReportSource.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class TPSLoadData;

// The records of a report, one meter per Start; exactly one of Loaded or
// Failed follows each Start unless Cancel came first.
class TReportFeed : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The meters the report can cover; MultiMeter: the user may pick several.
    virtual QStringList Serials() = 0;
    virtual bool MultiMeter() const { return false; }
    // The meter's identity as far as it is known before loading (the
    // configuration of the meter online or of the card): the dialog takes
    // the nominal voltage and THD limit from it. Nullopt: not known.
    virtual std::optional<TReportIdentity> KnownIdentity() { return std::nullopt; }
    // P2 records of [AFrom, ATo]; with AWithStream the P1 records too.
    virtual void Start(const QString &ASerial, TDateTime AFrom, TDateTime ATo, bool AWithStream) = 0;
    virtual void Cancel() = 0;

signals:
    void Progress(int APercent);
    void Loaded(const TReportMeterData &AData);
    void Failed(const QString &AError);
};

// A feed over a TReportSource (card, archive): each Start loads in one
// queued step.
class TReportSourceFeed final : public TReportFeed
{
    Q_OBJECT
public:
    TReportSourceFeed(std::unique_ptr<TReportSource> ASource, bool AMultiMeter, QObject *AParent = nullptr);
    ~TReportSourceFeed() override;
    QStringList Serials() override { return FSource->Serials(); }
    bool MultiMeter() const override { return FMultiMeter; }
    std::optional<TReportIdentity> KnownIdentity() override { return FSource->KnownIdentity(); }
    void Start(const QString &ASerial, TDateTime AFrom, TDateTime ATo, bool AWithStream) override;
    void Cancel() override { ++FGeneration; }

private:
    std::unique_ptr<TReportSource> FSource;
    bool FMultiMeter;
    uint32_t FGeneration = 0;
};

// The meter online through a profile loader (the Data page's: it must be
// the only user of the client's file-record events). AIdentity is the
// identity from the meter's cached configuration; APrepare gives the loader
// its storage description before every load. P1 is not read online: a
// week of it is thousands of requests.
class TReportLoaderFeed final : public TReportFeed
{
    Q_OBJECT
public:
    TReportLoaderFeed(TPSLoadData &ALoader, TReportIdentity AIdentity, std::function<void()> APrepare,
                      QObject *AParent = nullptr);
    ~TReportLoaderFeed() override;
    QStringList Serials() override { return {FIdentity.Serial}; }
    std::optional<TReportIdentity> KnownIdentity() override { return FIdentity; }
    void Start(const QString &ASerial, TDateTime AFrom, TDateTime ATo, bool AWithStream) override;
    void Cancel() override;

private:
    void Disconnect();

    QPointer<TPSLoadData> FLoader;
    TReportIdentity FIdentity;
    std::function<void()> FPrepare;
    QMetaObject::Connection FProgress, FFinished;
};

// The period choice of the dialog.
enum TReportSpan : uint8_t { rspDay, rspWeek, rspMonth, rspYear, rspRange };
// Day: the day of AFrom; week: Monday to Sunday of AFrom's week; month,
// year: the calendar month or year of AFrom; range: AFrom to the end of ATo.
// Nullopt for an invalid date or a range ending before it starts.
std::optional<TReportPeriod> ReportPeriodFor(TReportSpan ASpan, const QDate &AFrom, const QDate &ATo);

struct TReportRequest
{
    TReportKind Kind = rkEnergy;
    TReportPeriod Period;
    QStringList Serials;
    // Applied over what the source knows when above 0.
    double NominalU = 0;
    double THDLimit = 0;
    QString ProgramVersion;
};

class TReportJob final : public QObject
{
    Q_OBJECT
public:
    TReportJob(TReportFeed &AFeed, TReportRequest ARequest, QObject *AParent = nullptr);
    void Start();
    // Stops the running load; Cancelled follows at once. Nothing when idle.
    void Cancel();
    bool Running() const { return FRunning; }
    const TReportDocument &Document() const { return FDocument; }

signals:
    // Percent over all meters and a line saying which meter loads.
    void Progress(int APercent, const QString &AText);
    void Finished();
    void Failed(const QString &AError);
    void Cancelled();

private:
    void Next();
    void OnLoaded(const TReportMeterData &AData);
    void OnFailed(const QString &AError);

    TReportFeed &FFeed;
    TReportRequest FRequest;
    std::vector<TReportMeterData> FMeters;
    TReportDocument FDocument;
    bool FRunning = false;
};
