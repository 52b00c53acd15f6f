/*
 * Reads a copied meter card folder. OpenStorage walks the four profiles through OpenProfileFile,
 * which checks each data file's six-byte header, counts whole records, finds the ring's newest
 * record and fills that profile's descriptor inside the storage-info record; it then reads the
 * drive sizes and the five snapshot files. The profile opened last stays open in FStreamData, and
 * the record getters and SearchFor read it by seeking to kFileHeaderSize plus index times record
 * size. SearchFor narrows a TSearchRange to one sorted part of the ring, then repeats
 * SearchStepIndex over 128-entry windows of the index file or SearchStepData over record headers;
 * both hand ranges of one or two records to SearchStepCommon. File names go through CardFilePath,
 * which accepts a match that ignores letter case.
 */
#include "storage/DUR207Storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStorageInfo>

#include <algorithm>
#include <cstring>

// Enabled from warnings up by default, so the qCDebug in OpenStorage prints only when this
// category's debug output is switched on.
Q_LOGGING_CATEGORY(lcStorage, "rovav.storage", QtWarningMsg)

namespace {

// An empty folder yields the bare name, resolved against the current directory; a trailing '/' or
// native separator is not doubled.
QString JoinPath(const QString &ADir, const QString &AName)
{
    if (ADir.isEmpty()) return AName;
    if (ADir.endsWith(u'/') || ADir.endsWith(QDir::separator())) return ADir + AName;
    return ADir + u'/' + AName;
}

// Whole KiB rounded down and capped at the uint32 range: 1536 bytes give 1, and zero or negative
// sizes give 0.
uint32_t ClampKiB(qint64 ABytes)
{
    if (ABytes <= 0) return 0;
    return uint32_t(std::min<qint64>(ABytes / 1024, 0xFFFFFFFFLL));
}

bool IsInProfileRange(uint32_t AFileID)
{
    return AFileID >= 1 && AFileID <= 4;
}

} // namespace

// Bisection state: lo and hi are record indices, lo_dt and hi_dt the packed times known at them,
// target the packed time sought; window holds one read of index entries.
struct TDUR207Storage::TSearchRange
{
    uint32_t lo_dt = 0;
    uint32_t hi_dt = 0;
    uint32_t lo = 0;
    uint32_t hi = 0;
    uint32_t target = 0;
    bool found = false;
    uint32_t found_index = 0;
    uint32_t found_dt = 0;
    uint32_t window[kIndexWindow] = {};
};

TDUR207Storage::TDUR207Storage() = default;

TDUR207Storage::~TDUR207Storage()
{
    CloseStorage();
}

void TDUR207Storage::SetOpened(bool AValue)
{
    if (AValue == FOpened) return;
    if (AValue)
        OpenStorage(FFileID);
    else
        CloseStorage();
}

void TDUR207Storage::SetDataDir(const QString &AValue)
{
    if (AValue == FDataDir) return;
    // The check comes before the assignment, so a rejected folder leaves the previous one; an open
    // storage is reopened in the new folder with the same profile.
    if (!AValue.isEmpty() && !QFileInfo(AValue).isDir())
        throw EDUR207StorageError(
            QCoreApplication::translate("TDUR207Storage", "Zadaná složka neexistuje: %1").arg(AValue));
    FDataDir = AValue;
    if (FOpened) OpenStorage(FFileID);
}

void TDUR207Storage::SetDataFile(const QString &AValue)
{
    if (AValue == FDataFile) return;
    const QFileInfo info(AValue);
    if (!AValue.isEmpty() && !info.isFile())
        throw EDUR207StorageError(
            QCoreApplication::translate("TDUR207Storage", "Datový soubor nebyl nalezen: %1").arg(AValue));
    // Only file1.qld to file4.qld, in any letter case, are accepted and the digit becomes the
    // profile id; an empty value matches none and throws here too.
    uint32_t fid = 0;
    for (uint32_t i = 1; i <= 4 && fid == 0; ++i)
        if (info.fileName().compare(GetDataFileName(i, false), Qt::CaseInsensitive) == 0) fid = i;
    if (fid == 0)
        throw EDUR207StorageError(
            QCoreApplication::translate("TDUR207Storage", "Toto není datový soubor elektroměru DUR207: %1")
                .arg(AValue));
    // Only the folder is kept; FDataFile is set by OpenProfileFile, which finds the path again
    // through CardFilePath.
    FDataDir = info.path();
    if (FOpened)
        OpenStorage(fid);
    else
        FFileID = fid;
}

void TDUR207Storage::SetFileID(uint32_t AValue)
{
    // Ids outside 1..4 are ignored without an error.
    if (AValue == FFileID || !IsInProfileRange(AValue)) return;
    FFileID = AValue;
    if (FOpened) OpenProfileFile(AValue);
}

QString TDUR207Storage::GetDataFileName(uint32_t AFileID, bool AWithFolder) const
{
    // For example id 3 gives "file3.qld".
    const QString name = QStringLiteral("file%1.qld").arg(AFileID);
    return AWithFolder ? JoinPath(FDataDir, name) : name;
}

QString TDUR207Storage::GetIndexFileName(uint32_t AFileID, bool AWithFolder) const
{
    const QString name = QStringLiteral("file%1.qli").arg(AFileID);
    return AWithFolder ? JoinPath(FDataDir, name) : name;
}

// Cards are written by a system that ignores letter case, and copies keep
// whatever case the copying tool chose; an exact match wins, otherwise the
// folder is searched ignoring case.
QString TDUR207Storage::CardFilePath(const QString &AName) const
{
    const QString exact = JoinPath(FDataDir, AName);
    if (QFileInfo::exists(exact)) return exact;
    // Same empty-folder rule as JoinPath: the current directory.
    const QDir dir(FDataDir.isEmpty() ? QStringLiteral(".") : FDataDir);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : entries)
        if (e.compare(AName, Qt::CaseInsensitive) == 0) return JoinPath(FDataDir, e);
    // With no match the exact path comes back, so callers see a missing file rather than an error
    // here.
    return exact;
}

void TDUR207Storage::OpenStorage(uint32_t ADefaultFileID)
{
    try {
        // Out-of-range requests fall back to FileID, which SetFileID and SetDataFile keep within
        // 1..4.
        const uint32_t def = IsInProfileRange(ADefaultFileID) ? ADefaultFileID : FFileID;
        // Each OpenProfileFile closes the profile opened before it, so the default goes last to
        // stay open; the others are opened only to fill their descriptors.
        for (uint32_t i = 1; i <= 4; ++i)
            if (i != def) OpenProfileFile(i);
        OpenProfileFile(def);
        Fqal_storage_info.storage_status = 0;
        Fqal_storage_info.files_count = TDUR207_storage_info::kFileCount;
        const QStorageInfo drive(FDataDir.isEmpty() ? QStringLiteral(".") : FDataDir);
        // When the drive cannot be queried, the size fields keep what they held.
        if (drive.isValid() && drive.isReady()) {
            Fqal_storage_info.storage_size_kB = ClampKiB(drive.bytesTotal());
            Fqal_storage_info.storage_free_kB = ClampKiB(drive.bytesFree());
        }
        LoadSnapshotFiles();
    } catch (const EDUR207StorageError &e) {
        qCDebug(lcStorage) << "open failed:" << e.message();
        CloseStorage();
        throw EDUR207StorageError(
            QCoreApplication::translate("TDUR207Storage", "Chyba načítání dat: %1").arg(e.message()));
    }
}

void TDUR207Storage::CloseFiles()
{
    // FDataDir, FFileID, the descriptors and the snapshots stay; only the open profile's state
    // goes.
    FStreamData.reset();
    FOpened = false;
    FDataFile.clear();
    FDataCount = 0;
    FDataIndexLast = kNoIndex;
    FRecordSize = 0;
    FDTfirst = 0;
    FDTlast = 0;
}

void TDUR207Storage::CloseStorage()
{
    CloseFiles();
    Fqal_config_factory = {};
    Fqal_config_user = {};
    Fqal_energy = {};
    Fqal_statistics = {};
    Fqal_statistics_dt = {};
    Fqal_storage_info = {};
}

void TDUR207Storage::LoadSnapshotFiles()
{
    Fqal_config_factory = {};
    Fqal_config_user = {};
    Fqal_energy = {};
    Fqal_statistics = {};
    Fqal_statistics_dt = {};
    struct TSnapshot
    {
        const char *name;
        void *rec;
        qint64 size;
    };
    const TSnapshot snapshots[] = {
        {"QCFGF.BIN", &Fqal_config_factory, qint64(sizeof(Fqal_config_factory))},
        {"QCFGU.BIN", &Fqal_config_user, qint64(sizeof(Fqal_config_user))},
        {"QKWH.BIN", &Fqal_energy, qint64(sizeof(Fqal_energy))},
        {"QSTAT.BIN", &Fqal_statistics, qint64(sizeof(Fqal_statistics))},
        {"QSTATDT.BIN", &Fqal_statistics_dt, qint64(sizeof(Fqal_statistics_dt))},
    };
    for (const auto &s : snapshots) {
        QFile f(CardFilePath(QString::fromLatin1(s.name)));
        // A missing snapshot file leaves its record zeroed.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = f.read(s.size);
        // At most the record's size is read and only the bytes read are copied, so a short file
        // fills just the leading part. These reads are not counted in FBytesRead.
        std::memcpy(s.rec, bytes.constData(), size_t(bytes.size()));
    }
}

void TDUR207Storage::OpenProfileFile(uint32_t AFileID)
{
    CloseFiles();
    // CloseFiles has cleared FOpened, so SetFileID only records the id and does not reopen; an
    // out-of-range id leaves FileID unchanged and throws next.
    SetFileID(AFileID);
    if (!IsInProfileRange(AFileID))
        throw EDUR207StorageError(QStringLiteral("Invalid FileID: %1").arg(AFileID));
    try {
        TDUR207_file_info &d = Descriptor();
        // Descriptor() indexes by FFileID, now this profile; it starts zeroed, which is all a
        // missing data file leaves.
        d = {};
        FDataFile = CardFilePath(GetDataFileName(AFileID, false));
        // A missing data file is no error: the profile opens with no records.
        if (QFileInfo(FDataFile).isFile()) {
            FStreamData = std::make_unique<QFile>(FDataFile);
            if (!FStreamData->open(QIODevice::ReadOnly))
                throw EDUR207StorageError(FStreamData->errorString());
            // Profile 1 holds stream records, profiles 2..4 aggregated ones.
            FRecordSize = AFileID == 1 ? kRecSizeStream : kRecSizeAgg;
            uint16_t header[3] = {};
            // Three 16-bit words in host order: file id, version and record size, all checked
            // against this profile below.
            const qint64 got = FStreamData->read(reinterpret_cast<char *>(header), sizeof(header));
            FBytesRead += uint64_t(std::max<qint64>(got, 0));
            d.fid = header[0];
            d.version = header[1];
            d.rec_size = header[2];
            if (got != qint64(sizeof(header)) || header[0] != AFileID || header[1] != kFileVersion ||
                header[2] != FRecordSize)
                throw EDUR207StorageError(QStringLiteral("Invalid file header (%1)!").arg(FDataFile));
            // Bytes short of a whole record are ignored: with 24-byte records, 6 + 3*24 + 5 bytes
            // give 3. The cap keeps kNoIndex from ever being a valid last index.
            const qint64 n = (FStreamData->size() - kFileHeaderSize) / FRecordSize;
            FDataCount = uint32_t(std::min<qint64>(n, 0xFFFFFFFELL));
            d.rec_count = FDataCount;
            if (FDataCount == 0) {
                d.last_index = kNoIndex;
            } else {
                d.dt_rec_0 = GetRecordPackedDT(0);
                d.dt_rec_n1 = GetRecordPackedDT(FDataCount - 1);
                // When times do not drop from the first to the last record, the ring has not
                // wrapped.
                if (d.dt_rec_n1 >= d.dt_rec_0) {
                    d.last_index = FDataCount - 1;
                    d.dt_first = d.dt_rec_0;
                    d.dt_last = d.dt_rec_n1;
                } else {
                    // Wrapped ring: the newest record is where the times drop.
                    uint32_t lo = 0, hi = FDataCount - 1;
                    uint32_t newest = d.dt_rec_0, oldest = d.dt_rec_n1;
                    while (lo < hi) {
                        const uint32_t n2 = hi - lo + 1;
                        if (n2 <= 2) {
                            d.last_index = lo;
                            d.dt_last = newest;
                            d.dt_first = oldest;
                            break;
                        }
                        // With three or more records in range, mid lies strictly between lo and
                        // hi, so the range shrinks each pass and the loop ends through the break.
                        const uint32_t mid = lo + n2 / 2;
                        const uint32_t t = GetRecordPackedDT(mid);
                        // Equal times count as the older part.
                        if (t > newest) {
                            lo = mid;
                            newest = t;
                        } else {
                            hi = mid;
                            oldest = t;
                        }
                    }
                }
            }
        }
        FDTfirst = UnpackDateTime(d.dt_first);
        FDTlast = UnpackDateTime(d.dt_last);
        FDataIndexLast = d.last_index;
        FOpened = true;
    } catch (...) {
        CloseFiles();
        throw;
    }
}

bool TDUR207Storage::SeekRecord(uint32_t AIndex)
{
    if (!FStreamData || FRecordSize == 0) return false;
    // The whole record must fit: index 2 with 20-byte records needs at least 66 bytes, then seeks
    // to 46.
    const qint64 end = qint64(kFileHeaderSize) + (qint64(AIndex) + 1) * FRecordSize;
    if (end > FStreamData->size()) return false;
    return FStreamData->seek(qint64(kFileHeaderSize) + qint64(AIndex) * FRecordSize);
}

bool TDUR207Storage::ReadData(void *ABuffer, qint64 ASize)
{
    // Callers reach this through SeekRecord, which checks FStreamData. Short reads are still
    // counted; true only for a full read.
    const qint64 got = FStreamData->read(static_cast<char *>(ABuffer), ASize);
    FBytesRead += uint64_t(std::max<qint64>(got, 0));
    return got == ASize;
}

uint32_t TDUR207Storage::GetRecordPackedDT(uint32_t AIndex)
{
    TDUR207_filerec_header h{};
    // Only the record's header is read; 0 stands for no record, so a time of 0 means absent.
    if (!SeekRecord(AIndex) || !ReadData(&h, sizeof(h))) return 0;
    return h.datetime;
}

TDateTime TDUR207Storage::GetDataDT(uint32_t AIndex)
{
    const uint32_t packed = GetRecordPackedDT(AIndex);
    return packed ? UnpackDateTime(packed) : 0;
}

TDUR207_filerec_aggregated TDUR207Storage::GetDataAgg(uint32_t AIndex)
{
    TDUR207_filerec_aggregated rec{};
    // Asking for the other kind of profile gives the zero record.
    if (FFileID == 1 || FRecordSize != kRecSizeAgg || !SeekRecord(AIndex) || !ReadData(&rec, sizeof(rec)))
        return TDUR207_filerec_aggregated{};
    return rec;
}

TDUR207_filerec_mstream TDUR207Storage::GetDataStream(uint32_t AIndex)
{
    TDUR207_filerec_mstream rec{};
    if (FFileID != 1 || FRecordSize != kRecSizeStream || !SeekRecord(AIndex) || !ReadData(&rec, sizeof(rec)))
        return TDUR207_filerec_mstream{};
    return rec;
}

TDateTime TDUR207Storage::RoundToGrid(uint32_t AFileID, TDateTime ADT)
{
    // Profile 1 keeps its time; 2 rounds down to the quarter hour, 3 to midnight, 4 to midnight of
    // the first of the month. Example: 10:37:45 in profile 2 becomes 10:30:00. An unencodable date
    // returns ADT as given.
    if (AFileID < 2 || AFileID > 4) return ADT;
    const TDateTimeParts p = DecodeDateTime(ADT);
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(p.year, p.month, AFileID == 4 ? 1 : p.day, date)) return ADT;
    if (AFileID == 2) TryEncodeTime(p.hour, p.minute / 15 * 15, 0, 0, time);
    return CombineDateTime(date, time);
}

// The first checks of every step: an empty or inverted range ends the search,
// and ranges of one or two records are decided without reading anything.
// Returns true when the step decided (AR.found tells the result).
bool TDUR207Storage::SearchStepCommon(TSearchRange &AR, bool &AFinished)
{
    AFinished = true;
    if (AR.hi < AR.lo || AR.lo_dt > AR.hi_dt) return true;
    const uint64_t n = uint64_t(AR.hi) - AR.lo + 1;
    auto accept = [&AR](uint32_t AIndex, uint32_t ADT) {
        AR.found = true;
        AR.found_index = AIndex;
        AR.found_dt = ADT;
    };
    if (n == 1) {
        // A single record answers only when its own valid, nonzero time reaches the target.
        if (AR.lo_dt >= AR.target && AR.lo_dt != 0 && IsValidPackedDateTime(AR.lo_dt))
            accept(AR.lo, AR.lo_dt);
        return true;
    }
    if (n == 2) {
        const bool loValid = AR.lo_dt != 0 && IsValidPackedDateTime(AR.lo_dt);
        if (loValid && AR.lo_dt == AR.hi_dt) accept(AR.lo, AR.lo_dt);
        // A range that starts exactly at the target (the newer part of a
        // wrapped ring searched for the time of record 0) has its answer at lo.
        else if (loValid && AR.lo_dt >= AR.target)
            accept(AR.lo, AR.lo_dt);
        else if (AR.lo_dt < AR.target && AR.target <= AR.hi_dt && IsValidPackedDateTime(AR.hi_dt))
            accept(AR.hi, AR.hi_dt);
        return true;
    }
    AFinished = false;
    return false;
}

bool TDUR207Storage::SearchStepData(TSearchRange &AR)
{
    bool finished = false;
    if (SearchStepCommon(AR, finished)) return false;
    // Invariant: lo's time is below the target (or the range starts at it) and hi's time reaches
    // it; mid's time replaces the bound on its side, and a missing record reads as 0 and moves lo.
    // Each step about halves the range down to two records, so a count near 2^32 ends within about
    // 33 calls, under the budget.
    const uint32_t n = AR.hi - AR.lo + 1;
    const uint32_t mid = AR.lo + n / 2;
    const uint32_t t = GetRecordPackedDT(mid);
    if (t < AR.target) {
        AR.lo = mid;
        AR.lo_dt = t;
    } else {
        AR.hi = mid;
        AR.hi_dt = t;
    }
    return true;
}

bool TDUR207Storage::SearchStepIndex(TSearchRange &AR, QFile &AIndexFile)
{
    bool finished = false;
    if (SearchStepCommon(AR, finished)) return false;
    const uint32_t n = AR.hi - AR.lo + 1;
    uint32_t ws = AR.lo;
    uint32_t we = AR.hi;
    // Ranges over 128 entries read a window centred on the middle, otherwise the whole range, so
    // count never exceeds the buffer. Example: lo 0, hi 999 reads entries 436 to 563.
    if (n > uint32_t(kIndexWindow)) {
        ws = AR.lo + n / 2 - kIndexWindow / 2;
        we = ws + kIndexWindow - 1;
    }
    const qint64 count = qint64(we) - ws + 1;
    // Each index entry is a 4-byte packed time at offset index*4; a failed seek or short read ends
    // the search without a result.
    if (!AIndexFile.seek(qint64(ws) * 4)) return false;
    const qint64 got = AIndexFile.read(reinterpret_cast<char *>(AR.window), count * 4);
    FBytesRead += uint64_t(std::max<qint64>(got, 0));
    if (got != count * 4) return false;
    const uint32_t first = AR.window[0];
    const uint32_t last = AR.window[count - 1];
    if (AR.target <= first) {
        AR.hi = ws;
        AR.hi_dt = first;
        return true;
    }
    if (last < AR.target) {
        AR.lo = we;
        AR.lo_dt = last;
        return true;
    }
    // Here window[0] is below the target, so the first entry from k=1 that reaches it is the
    // answer; an invalid time there ends the search without one.
    for (qint64 k = 1; k < count; ++k) {
        if (AR.window[k] >= AR.target) {
            if (IsValidPackedDateTime(AR.window[k])) {
                AR.found = true;
                AR.found_index = ws + uint32_t(k);
                AR.found_dt = AR.window[k];
            }
            break;
        }
    }
    return false;
}

bool TDUR207Storage::SearchFor(TDateTime &ADT, uint32_t &AIndex)
{
    // On failure AIndex is 0, and ADT may already hold its rounded value.
    AIndex = 0;
    if (!FOpened || FDataCount == 0) return false;
    ADT = RoundToGrid(FFileID, ADT);
    const uint32_t n = FDataCount;
    // The record after the newest: 5 records with last 1 give oldest 2, an unwrapped file gives 0.
    const uint32_t oldest = uint32_t((uint64_t(FDataIndexLast) + 1) % n);

    if (n <= 2) {
        // The oldest record is index 0 only while the ring has not wrapped;
        // in a wrapped pair it is record 1.
        if (FDTfirst >= ADT) {
            ADT = FDTfirst;
            AIndex = oldest;
            return true;
        }
        if (n == 2 && ADT <= FDTlast) {
            ADT = FDTlast;
            AIndex = FDataIndexLast;
            return true;
        }
        return false;
    }

    // A target at or before the oldest time gives the oldest record; one after the newest gives
    // nothing.
    if (FDTfirst >= ADT) {
        ADT = FDTfirst;
        AIndex = oldest;
        return true;
    }
    if (ADT > FDTlast) return false;

    const TDUR207_file_info &d = Descriptor();
    TSearchRange r;
    // Packed times are compared directly from here on, so the search relies on their order
    // following time order.
    r.target = PackDateTime(ADT);
    if (FDataIndexLast == n - 1) {
        r.lo = 0;
        r.hi = n - 1;
        r.lo_dt = PackDateTime(FDTfirst);
        r.hi_dt = PackDateTime(FDTlast);
    } else if (r.target < d.dt_rec_0) {
        if (d.dt_rec_n1 < r.target) {
            // Between the end of the older part and record 0, which starts
            // the newer part: record 0 is the first at or after the target.
            if (!IsValidPackedDateTime(d.dt_rec_0)) return false;
            ADT = UnpackDateTime(d.dt_rec_0);
            AIndex = 0;
            return true;
        }
        // The target lies in the older part, oldest..n-1.
        r.lo = oldest;
        r.hi = d.rec_count - 1;
        r.lo_dt = d.dt_first;
        r.hi_dt = d.dt_rec_n1;
    } else {
        // Target at or after record 0: the newer part 0..last_index, whose lo_dt may equal the
        // target.
        r.lo = 0;
        r.hi = d.last_index;
        r.lo_dt = d.dt_rec_0;
        r.hi_dt = d.dt_last;
    }

    QFile index(CardFilePath(GetIndexFileName(FFileID, false)));
    // The index is used only when it opens and holds exactly one 4-byte entry per record,
    // otherwise record headers are bisected. The loops have empty bodies: each step's return value
    // decides whether another follows.
    if (index.open(QIODevice::ReadOnly) && index.size() / 4 == qint64(n)) {
        for (int step = 0; step < kIndexSearchSteps && SearchStepIndex(r, index); ++step) {
        }
    } else {
        for (int step = 0; step < kDataSearchSteps && SearchStepData(r); ++step) {
        }
    }
    // found is set only by a deciding step, so running out of steps or a failed read gives false.
    if (!r.found) return false;
    ADT = UnpackDateTime(r.found_dt);
    AIndex = r.found_index;
    return true;
}
