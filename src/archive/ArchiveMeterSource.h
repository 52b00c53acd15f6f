#pragma once
// TArchiveMeterSource: one meter of the archive seen the way the Data page
// sees a meter or a card: a storage description (per profile the number of
// stored records and the oldest and newest time stamp), a factory
// configuration naming the meter, the records of a view interval, and the
// spans of missing history (gap rows) that touch an interval.
//
// Owns its TArchive, so it belongs to the thread that opened it (the
// viewer's user-interface thread; the interval queries are indexed and
// small). Failures are result codes with the archive's error text.

#include "archive/Archive.h"
#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"

#include <QString>

#include <memory>
#include <vector>

struct TArchiveGapSpan
{
    TDateTime From = 0; // last stored record before the hole
    TDateTime To = 0;   // oldest record after it
};

class TArchiveMeterSource
{
public:
    TArchiveMeterSource(std::unique_ptr<TArchive> AArchive, const TArchiveMeter &AMeter);
    ~TArchiveMeterSource();

    const TArchiveMeter &Meter() const { return FMeter; }
    QString Serial() const { return FMeter.Serial; }

    // Reads the four profiles' spans and the gap rows anew; false with
    // AError on failure (the previous figures stay).
    bool Refresh(QString *AError);
    const TDUR207_storage_info &StorageInfo() const { return FStorageInfo; }
    // Vendor, product, firmware and serial number from the meter's row;
    // the rest zero (the archive keeps no configuration).
    const TDUR207_config_factory &ConfigFactory() const { return FConfigFactory; }

    // Records of profile AFid (1..4) with AFrom <= time <= ATo in time order
    // (the stream into AStream, the others into AAgg; both emptied first).
    bool Load(uint16_t AFid, TDateTime AFrom, TDateTime ATo, std::vector<TDUR207_filerec_aggregated> &AAgg,
              std::vector<TDUR207_filerec_mstream> &AStream, QString *AError);
    // Gap rows of profile AFid that overlap [AFrom, ATo], from Refresh.
    std::vector<TArchiveGapSpan> GapsWithin(uint16_t AFid, TDateTime AFrom, TDateTime ATo) const;

private:
    std::unique_ptr<TArchive> FArchive;
    TArchiveMeter FMeter;
    TDUR207_storage_info FStorageInfo{};
    TDUR207_config_factory FConfigFactory{};
    std::vector<TArchiveGap> FGaps;
};
