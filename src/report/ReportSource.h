#pragma once
// Where a report takes its data: the P2 records (quarter hours) of one meter
// over a period, together with what is known about the meter and where the
// source itself knows of missing data (the archive's gap rows). Three kinds
// exist: the meter online (built by the caller over its connection), a copy
// of the meter's card and the history database; the report code sees only
// this interface.
//
// Threading: a source is used by the thread that made it (the archive
// connection and the card files belong to that thread).

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TArchive;

struct TReportIdentity
{
    QString Source;      // "elektroměr online", "karta (složka …)", "archiv (…)"
    QString Serial;
    QString Product;
    QString Firmware;
    QString Description; // user description or the device-list caption
    // Nominal voltage the quarter-hour means are judged against (V, as the
    // meter reports Urms: after the voltage-transformer ratio) and the
    // voltage THD limit (%); 0 when the source does not know them.
    double NominalU = 0;
    double THDLimit = 0;
};

struct TReportGapRow
{
    uint32_t From = 0; // packed: last stored record before the hole ...
    uint32_t To = 0;   // ... and the first one after it
};

struct TReportMeterData
{
    TReportIdentity Identity;
    std::vector<TDUR207_filerec_aggregated> Records; // time order
    std::vector<TReportGapRow> GapRows;
    // P1 records of the period (voltage report; the phase voltages, MIDs
    // 16..18, where the meter records them); empty when not read.
    std::vector<TDUR207_filerec_mstream> Stream;
};

class TReportSource
{
public:
    virtual ~TReportSource() = default;
    // The meters this source can report on (the card and the meter: one).
    virtual QStringList Serials() = 0;
    // P2 records with AFrom <= time <= ATo. Nullopt with AError set when the
    // source fails; an empty record list is a valid answer.
    virtual std::optional<TReportMeterData> Load(const QString &ASerial, TDateTime AFrom, TDateTime ATo,
                                                 QString *AError) = 0;
    // P1 records with AFrom <= time <= ATo; an empty list when the source
    // has none (or does not read P1), nullopt with AError on failure.
    virtual std::optional<std::vector<TDUR207_filerec_mstream>> LoadStream(const QString &ASerial, TDateTime AFrom,
                                                                         TDateTime ATo, QString *AError)
    {
        (void)ASerial, (void)AFrom, (void)ATo, (void)AError;
        return std::vector<TDUR207_filerec_mstream>{};
    }
    // The meter's identity before any load, where the source knows it from
    // the meter's configuration (the card); nullopt otherwise.
    virtual std::optional<TReportIdentity> KnownIdentity() { return std::nullopt; }
};

// The identity of a meter from its configuration (meter online, card).
TReportIdentity ReportIdentityFromConfig(const QString &ASource, const TDUR207_config_factory &AFactory,
                                         const TDUR207_config_user &AUser);

// A copy of the meter's card (folder or one data file), read through the
// same loader as the Data page.
std::unique_ptr<TReportSource> MakeReportCardSource(const QString &APath, QString *AError);

// The history database; the identity comes from the archive's meter table,
// the nominal voltage and THD limit from ANominalU / ATHDLimit (the archive
// keeps no configuration).
std::unique_ptr<TReportSource> MakeReportArchiveSource(TArchive &AArchive, const QString &AName, double ANominalU,
                                                       double ATHDLimit);
// The same over an archive connection the source keeps.
std::unique_ptr<TReportSource> MakeReportArchiveSource(std::unique_ptr<TArchive> AArchive, const QString &AName,
                                                       double ANominalU, double ATHDLimit);

// A source made of a function, for the meter online (the CLI's connection).
using TReportLoadFunc = std::function<std::optional<TReportMeterData>(TDateTime, TDateTime, QString *)>;
std::unique_ptr<TReportSource> MakeReportFunctionSource(const QString &ASerial, TReportLoadFunc ALoad);
