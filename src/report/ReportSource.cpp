/*
 * Provides three report sources behind factory functions: a DUR207 card read from a directory or
 * one data file, an archive read through TArchive, and a caller-supplied load function. Each tells
 * which meter serials it holds and loads the aggregated P2 records for a period. The card and
 * archive sources also load the P1 stream records. The card source is opened by its factory before
 * being handed out, and that step reads the storage and builds its one identity from the card's
 * configuration. Failures come back as nullopt or null with the message in AError.
 */
#include "report/ReportSource.h"

#include "archive/Archive.h"
#include "storage/DUR207Storage.h"
#include "storage/ProfileSeries.h"

#include <QCoreApplication>
#include <QFileInfo>

TReportIdentity ReportIdentityFromConfig(const QString &ASource, const TDUR207_config_factory &AFactory,
                                         const TDUR207_config_user &AUser)
{
    const TArchiveMeter m = ArchiveMeterFromConfig(AFactory);
    TReportIdentity id;
    id.Source = ASource;
    id.Serial = m.Serial;
    id.Product = m.Product;
    id.Firmware = m.Firmware;
    id.Description = DUR207Description(AUser).trimmed();
    // A factory configuration without a nominal voltage gives 0, which makes the PDF omit the
    // voltage limit lines.
    id.NominalU = AFactory.nominal_voltage_V ? PSNominalCircuitVoltage(AUser, AFactory) : 0;
    id.THDLimit = AUser.THD_voltage_Th;
    return id;
}

namespace {

// Holds exactly one meter, the one whose configuration is on the card.
class TCardSource final : public TReportSource
{
public:
    explicit TCardSource(const QString &APath) : FPath(APath) {}

    // A path naming a file opens that single data file; any other path is treated as a card
    // directory. Either way the P2 profile is opened, and storage errors become the returned
    // message.
    bool Open(QString *AError)
    {
        try {
            if (QFileInfo(FPath).isFile())
                FStorage.SetDataFile(FPath);
            else
                FStorage.SetDataDir(FPath);
            FStorage.OpenStorage(kDUR207FidP2);
        } catch (const EDUR207StorageError &e) {
            *AError = e.message();
            return false;
        }
        FIdentity = ReportIdentityFromConfig(QCoreApplication::translate("TReportSource", "karta (%1)")
                                                 .arg(QFileInfo(FPath).absoluteFilePath()),
                                             FStorage.zur_config_factory(), FStorage.zur_config_user());
        return true;
    }

    QStringList Serials() override { return {FIdentity.Serial}; }
    std::optional<TReportIdentity> KnownIdentity() override { return FIdentity; }

    std::optional<TReportMeterData> Load(const QString &ASerial, TDateTime AFrom, TDateTime ATo,
                                         QString *AError) override
    {
        if (!CheckSerial(ASerial, AError))
            return std::nullopt;
        TReportMeterData data;
        data.Identity = FIdentity;
        try {
            // Collection stops at the first record with a zero timestamp, as well as at the period
            // end.
            Walk(AFrom, ATo, [&](uint32_t AIndex) {
                const TDUR207_filerec_aggregated r = FStorage.GetDataAgg(AIndex);
                if (r.header.datetime != 0)
                    data.Records.push_back(r);
                return r.header.datetime != 0;
            });
        } catch (const EDUR207StorageError &e) {
            *AError = e.message();
            return std::nullopt;
        }
        return data;
    }

    // With a single data file given, returns an empty list as success. Otherwise it switches the
    // storage to P1 for the walk and back to P2, so later Load calls read P2 again.
    std::optional<std::vector<TDUR207_filerec_mstream>> LoadStream(const QString &ASerial, TDateTime AFrom,
                                                                 TDateTime ATo, QString *AError) override
    {
        if (!CheckSerial(ASerial, AError))
            return std::nullopt;
        std::vector<TDUR207_filerec_mstream> records;
        if (QFileInfo(FPath).isFile())
            return records; // one data file given: that profile only
        try {
            FStorage.SetFileID(kDUR207FidP1);
            Walk(AFrom, ATo, [&](uint32_t AIndex) {
                const TDUR207_filerec_mstream r = FStorage.GetDataStream(AIndex);
                if (r.header.datetime != 0)
                    records.push_back(r);
                return r.header.datetime != 0;
            });
        } catch (const EDUR207StorageError &) {
            // An unreadable P1 gives an empty result, not an error; only a failed switch back to
            // P2 fails the call.
            records.clear(); // a card without a readable P1: no phase figures
        }
        try {
            FStorage.SetFileID(kDUR207FidP2);
        } catch (const EDUR207StorageError &e) {
            *AError = e.message();
            return std::nullopt;
        }
        return records;
    }

private:
    bool CheckSerial(const QString &ASerial, QString *AError) const
    {
        // An empty serial is accepted as "this card's meter".
        if (ASerial.isEmpty() || ASerial == FIdentity.Serial)
            return true;
        *AError = QCoreApplication::translate("TReportSource", "Karta patří elektroměru %1, ne %2.")
                      .arg(FIdentity.Serial, ASerial);
        return false;
    }

    // Walks the open profile's ring from the first record at or after AFrom
    // up to ATo or the newest record; AVisit takes a record's index and
    // answers false to stop.
    template <class TVisit>
    void Walk(TDateTime AFrom, TDateTime ATo, TVisit AVisit)
    {
        TDateTime dt = AFrom;
        uint32_t index = 0;
        if (FStorage.DataCount() == 0)
            return;
        if (!FStorage.SearchFor(dt, index)) {
            // A period that starts before the oldest record: from that record on.
            dt = FStorage.DataDTfirst();
            // Falls back to the oldest record only when the period starts before it and that
            // record is not after the period end.
            if (AFrom >= dt || dt > ATo || !FStorage.SearchFor(dt, index))
                return;
        }
        // The end passes through packing and unpacking, so it is compared at the precision the
        // records store.
        const TDateTime to = UnpackDateTime(PackDateTime(ATo));
        // The count bound keeps the walk from going round the ring more than once. It also ends at
        // the newest record, at an empty slot or past the period end, wrapping the index to 0
        // after the last slot.
        for (uint32_t n = 0; n < FStorage.DataCount(); ++n) {
            const TDateTime t = FStorage.GetDataDT(index);
            if (t == 0 || t > to || !AVisit(index))
                break;
            if (index == FStorage.DataIndexLast())
                break;
            index = (index + 1) % FStorage.DataCount();
        }
    }

private:
    QString FPath;
    TDUR207Storage FStorage;
    TReportIdentity FIdentity;
};

// The nominal voltage and THD limit come from the constructor, not from the archive, and apply to
// every meter it serves.
class TArchiveSource final : public TReportSource
{
public:
    TArchiveSource(TArchive &AArchive, const QString &AName, double ANominalU, double ATHDLimit)
        : FArchive(AArchive), FName(AName), FNominalU(ANominalU), FTHDLimit(ATHDLimit)
    {
    }
    // The source owns the archive connection (a report dialog's own one).
    TArchiveSource(std::unique_ptr<TArchive> AArchive, const QString &AName, double ANominalU, double ATHDLimit)
        : TArchiveSource(*AArchive, AName, ANominalU, ATHDLimit)
    {
        // The delegating constructor has already bound FArchive to the heap object, and moving the
        // pointer does not move that object, so the reference stays valid.
        FOwned = std::move(AArchive);
    }

    QStringList Serials() override
    {
        QStringList serials;
        // A failed archive query gives an empty list without reporting an error.
        if (const auto meters = FArchive.Meters())
            for (const auto &m : *meters)
                serials << m.Meter.Serial;
        return serials;
    }

    std::optional<TReportMeterData> Load(const QString &ASerial, TDateTime AFrom, TDateTime ATo,
                                         QString *AError) override
    {
        const auto meters = FArchive.Meters();
        if (!meters) {
            *AError = FArchive.LastError();
            return std::nullopt;
        }
        TReportMeterData data;
        bool known = false;
        // The loop does not stop at a match, so with a repeated serial the last entry supplies the
        // identity.
        for (const auto &m : *meters) {
            if (m.Meter.Serial != ASerial)
                continue;
            known = true;
            data.Identity.Serial = m.Meter.Serial;
            data.Identity.Product = m.Meter.Product;
            data.Identity.Firmware = m.Meter.Firmware;
            data.Identity.Description = m.Meter.Caption;
        }
        if (!known) {
            *AError =
                QCoreApplication::translate("TReportSource", "Elektroměr %1 v archivu není.").arg(ASerial);
            return std::nullopt;
        }
        data.Identity.Source = QCoreApplication::translate("TReportSource", "archiv (%1)").arg(FName);
        data.Identity.NominalU = FNominalU;
        data.Identity.THDLimit = FTHDLimit;
        const uint32_t from = PackDateTime(AFrom), to = PackDateTime(ATo);
        auto records = FArchive.LoadAggregated(ASerial, kDUR207FidP2, from, to);
        auto gaps = FArchive.Gaps(ASerial);
        if (!records || !gaps) {
            *AError = FArchive.LastError();
            return std::nullopt;
        }
        data.Records = std::move(*records);
        // A gap is kept when it overlaps the packed period, with both ends inclusive: a gap ending
        // exactly at the period start still counts.
        const TDateTime f = UnpackDateTime(from), t = UnpackDateTime(to);
        for (const auto &g : *gaps)
            if (g.Fid == kDUR207FidP2 && UnpackDateTime(g.To) >= f && UnpackDateTime(g.From) <= t)
                data.GapRows.push_back({g.From, g.To});
        return data;
    }

    std::optional<std::vector<TDUR207_filerec_mstream>> LoadStream(const QString &ASerial, TDateTime AFrom,
                                                                 TDateTime ATo, QString *AError) override
    {
        auto records = FArchive.LoadStream(ASerial, PackDateTime(AFrom), PackDateTime(ATo));
        if (!records) {
            *AError = FArchive.LastError();
            return std::nullopt;
        }
        return records;
    }

private:
    TArchive &FArchive;
    QString FName;
    double FNominalU;
    double FTHDLimit;
    std::unique_ptr<TArchive> FOwned;
};

// Ignores the serial passed to Load and hands the period and error string straight to the
// callback.
class TFunctionSource final : public TReportSource
{
public:
    TFunctionSource(const QString &ASerial, TReportLoadFunc ALoad) : FSerial(ASerial), FLoad(std::move(ALoad)) {}
    QStringList Serials() override { return {FSerial}; }
    std::optional<TReportMeterData> Load(const QString &, TDateTime AFrom, TDateTime ATo, QString *AError) override
    {
        return FLoad(AFrom, ATo, AError);
    }

private:
    QString FSerial;
    TReportLoadFunc FLoad;
};

} // namespace

std::unique_ptr<TReportSource> MakeReportCardSource(const QString &APath, QString *AError)
{
    auto source = std::make_unique<TCardSource>(APath);
    // Returns null with AError set when the card cannot be opened.
    if (!source->Open(AError))
        return nullptr;
    return source;
}

std::unique_ptr<TReportSource> MakeReportArchiveSource(TArchive &AArchive, const QString &AName, double ANominalU,
                                                       double ATHDLimit)
{
    // The archive is only referenced, so it must outlive the returned source.
    return std::make_unique<TArchiveSource>(AArchive, AName, ANominalU, ATHDLimit);
}

std::unique_ptr<TReportSource> MakeReportArchiveSource(std::unique_ptr<TArchive> AArchive, const QString &AName,
                                                       double ANominalU, double ATHDLimit)
{
    return std::make_unique<TArchiveSource>(std::move(AArchive), AName, ANominalU, ATHDLimit);
}

std::unique_ptr<TReportSource> MakeReportFunctionSource(const QString &ASerial, TReportLoadFunc ALoad)
{
    return std::make_unique<TFunctionSource>(ASerial, std::move(ALoad));
}
