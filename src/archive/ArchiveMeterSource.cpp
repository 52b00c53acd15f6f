/*
 * Presents one meter's stored history in a TArchive the way a live meter would: a factory
 * configuration built from the meter's description, a per-profile storage summary, records loaded
 * by time range, and the recorded gaps. Refresh caches the storage summary and gap list, so
 * GapsWithin sees no gaps until Refresh has succeeded. Load queries the archive on every call and
 * trims the result to the exact bounds. Failures return false and copy the archive's LastError
 * into AError when it is given.
 */
#include "archive/ArchiveMeterSource.h"

#include <algorithm>
#include <cstring>

namespace {

// Text longer than ASize is cut to exactly ASize bytes with no terminating zero; shorter text is
// padded with zeros.
void CopyText(char *ADest, size_t ASize, const QString &AText)
{
    const QByteArray bytes = AText.toLatin1().left(int(ASize));
    std::memset(ADest, 0, ASize);
    std::memcpy(ADest, bytes.constData(), size_t(bytes.size()));
}

// Drops every record whose unpacked header time lies outside [AFrom, ATo]; both ends are
// inclusive.
template <class TRecord>
void KeepWithin(std::vector<TRecord> &AList, TDateTime AFrom, TDateTime ATo)
{
    std::erase_if(AList, [AFrom, ATo](const TRecord &ARecord) {
        const TDateTime t = UnpackDateTime(ARecord.header.datetime);
        return t < AFrom || t > ATo;
    });
}

} // namespace

TArchiveMeterSource::TArchiveMeterSource(std::unique_ptr<TArchive> AArchive, const TArchiveMeter &AMeter)
    : FArchive(std::move(AArchive)),
      FMeter(AMeter)
{
    CopyText(FConfigFactory.vendor_name, sizeof FConfigFactory.vendor_name, QStringLiteral("REZODIZ"));
    CopyText(FConfigFactory.product_name, sizeof FConfigFactory.product_name, AMeter.Product);
    // QString::toUInt gives 0 when the text is not a plain decimal number.
    FConfigFactory.revision_fw = AMeter.Firmware.toUInt();
    FConfigFactory.serial_number = AMeter.Serial.toUInt();
}

TArchiveMeterSource::~TArchiveMeterSource() = default;

// Profile 1 holds stream records and profiles 2..4 hold aggregated ones. The cached summary and
// gaps are replaced only after every query succeeds, so a failure leaves the previous state in
// place.
bool TArchiveMeterSource::Refresh(QString *AError)
{
    TDUR207_storage_info info{};
    info.files_count = TDUR207_storage_info::kFileCount;
    for (uint16_t fid = 1; fid <= 4; ++fid) {
        const auto span = FArchive->Span(FMeter.Serial, fid);
        if (!span) {
            if (AError)
                *AError = FArchive->LastError();
            return false;
        }
        TDUR207_file_info &f = info.files[fid - 1];
        f.fid = fid;
        f.version = 1;
        f.rec_size = fid == 1 ? sizeof(TDUR207_filerec_mstream) : sizeof(TDUR207_filerec_aggregated);
        f.rec_count = span->Count;
        // Example: Count 10 gives last_index 9, while an empty profile gets kNoRecord.
        f.last_index = span->Count ? span->Count - 1 : TDUR207_file_info::kNoRecord;
        f.dt_first = f.dt_rec_0 = span->First;
        f.dt_last = f.dt_rec_n1 = span->Last;
    }
    auto gaps = FArchive->Gaps(FMeter.Serial);
    if (!gaps) {
        if (AError)
            *AError = FArchive->LastError();
        return false;
    }
    FStorageInfo = info;
    FGaps = std::move(*gaps);
    return true;
}

bool TArchiveMeterSource::Load(uint16_t AFid, TDateTime AFrom, TDateTime ATo,
                               std::vector<TDUR207_filerec_aggregated> &AAgg,
                               std::vector<TDUR207_filerec_mstream> &AStream, QString *AError)
{
    AAgg.clear();
    AStream.clear();
    // Packed times start in 2020 and drop the milliseconds; the bounds are
    // widened to whole seconds and the view's own bounds decide below.
    TDateTime epoch = 0;
    TryEncodeDate(2020, 1, 1, epoch);
    // No packed record can fall before the 2020 epoch, so such a range yields an empty result.
    if (ATo < epoch)
        return true;
    // A start before the epoch means from the archive's first record.
    const uint32_t from = AFrom < epoch ? 0 : PackDateTime(AFrom);
    // The extra unit keeps a record stamped in ATo's own second from being lost when its
    // milliseconds are dropped; KeepWithin then removes anything that ends up past ATo.
    const uint32_t to = PackDateTime(ATo) + 1;
    if (AFid == 1) {
        auto list = FArchive->LoadStream(FMeter.Serial, from, to);
        if (!list) {
            if (AError)
                *AError = FArchive->LastError();
            return false;
        }
        AStream = std::move(*list);
        KeepWithin(AStream, AFrom, ATo);
        return true;
    }
    auto list = FArchive->LoadAggregated(FMeter.Serial, AFid, from, to);
    if (!list) {
        if (AError)
            *AError = FArchive->LastError();
        return false;
    }
    AAgg = std::move(*list);
    KeepWithin(AAgg, AFrom, ATo);
    return true;
}

// Keeps cached gaps of AFid that overlap [AFrom, ATo] even partly, sorted by start; for example, a
// 10:00–12:00 gap is kept for an 11:00–13:00 view.
std::vector<TArchiveGapSpan> TArchiveMeterSource::GapsWithin(uint16_t AFid, TDateTime AFrom, TDateTime ATo) const
{
    std::vector<TArchiveGapSpan> out;
    for (const TArchiveGap &g : FGaps) {
        if (g.Fid != AFid)
            continue;
        const TArchiveGapSpan span{UnpackDateTime(g.From), UnpackDateTime(g.To)};
        if (span.To >= AFrom && span.From <= ATo)
            out.push_back(span);
    }
    std::sort(out.begin(), out.end(), [](const auto &A, const auto &B) { return A.From < B.From; });
    return out;
}
