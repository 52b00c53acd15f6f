#pragma once
// TDUR207Storage reads a copy of the meter's SD card: the profile data files
// "file1.qld".."file4.qld" with their index files "file%u.qli" and the five
// snapshot files of configuration and registers. Opening a folder describes
// all four profiles (size, ring position, first and last time) in a
// TDUR207_storage_info as the meter would report it, and leaves one profile
// open for record access and the search by date. File names on the card are
// matched ignoring letter case. A search never reads the whole file: it
// bisects over the index file in windows of 128 entries or, without a usable
// index, over the record headers of the data file.
//
// Used on the UI thread only; no locking. Caller and file-format errors are
// exceptions (EDUR207StorageError) with fixed messages.

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QFile;

class EDUR207StorageError : public std::runtime_error
{
public:
    explicit EDUR207StorageError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class TDUR207Storage
{
public:
    static constexpr uint16_t kFileHeaderSize = 6;
    static constexpr uint16_t kFileVersion = 1;
    static constexpr uint16_t kRecSizeStream = sizeof(TDUR207_filerec_mstream);
    static constexpr uint16_t kRecSizeAgg = sizeof(TDUR207_filerec_aggregated);
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
    // Step budgets of the two searches; each step reads one index window
    // (at most kIndexWindow entries) or one record header.
    static constexpr int kIndexSearchSteps = 31;
    static constexpr int kDataSearchSteps = 35;
    static constexpr int kIndexWindow = 128;

    TDUR207Storage();
    ~TDUR207Storage();
    TDUR207Storage(const TDUR207Storage &) = delete;
    TDUR207Storage &operator=(const TDUR207Storage &) = delete;

    bool Opened() const { return FOpened; }
    void SetOpened(bool AValue);
    QString DataDir() const { return FDataDir; }
    void SetDataDir(const QString &AValue);
    QString DataFile() const { return FDataFile; }
    void SetDataFile(const QString &AValue);
    uint32_t FileID() const { return FFileID; }
    void SetFileID(uint32_t AValue);

    uint32_t DataCount() const { return FDataCount; }
    uint32_t DataIndexLast() const { return FDataIndexLast; }
    TDateTime DataDTfirst() const { return FDTfirst; }
    TDateTime DataDTlast() const { return FDTlast; }

    // Opens the folder: all four descriptors, the default profile (1..4,
    // else FileID) left open, drive sizes and snapshots. Errors close the
    // storage and arrive with the prefix "Chyba načítání dat: ".
    void OpenStorage(uint32_t ADefaultFileID);
    void CloseStorage();
    // Opens one profile's data file and fills its descriptor.
    void OpenProfileFile(uint32_t AFileID);

    // Time of record AIndex of the open file; 0 when it does not exist.
    TDateTime GetDataDT(uint32_t AIndex);
    // The record, or all zero when it does not exist or belongs to the other
    // kind of profile.
    TDUR207_filerec_aggregated GetDataAgg(uint32_t AIndex);
    TDUR207_filerec_mstream GetDataStream(uint32_t AIndex);

    // The first record at or after ADT (rounded down to the profile's grid).
    // On success ADT becomes that record's time and AIndex its index.
    bool SearchFor(TDateTime &ADT, uint32_t &AIndex);

    const TDUR207_config_factory &zur_config_factory() const { return Fqal_config_factory; }
    const TDUR207_config_user &zur_config_user() const { return Fqal_config_user; }
    const TDUR207_energy &zur_energy() const { return Fqal_energy; }
    const TDUR207_statistics &zur_statistics() const { return Fqal_statistics; }
    const TDUR207_statistics_dt &zur_statistics_dt() const { return Fqal_statistics_dt; }
    const TDUR207_storage_info &zur_storage_info() const { return Fqal_storage_info; }

    // "file%u.qld" / "file%u.qli", with the folder in front when asked.
    QString GetDataFileName(uint32_t AFileID, bool AWithFolder) const;
    QString GetIndexFileName(uint32_t AFileID, bool AWithFolder) const;
    // SearchFor's round-down of a time to the grid of profile AFileID.
    static TDateTime RoundToGrid(uint32_t AFileID, TDateTime ADT);

    // Bytes read from profile data and index files since creation; lets
    // tests and benchmarks see what a search costs.
    uint64_t BytesRead() const { return FBytesRead; }

private:
    struct TSearchRange;

    QString CardFilePath(const QString &AName) const;
    void CloseFiles();
    void LoadSnapshotFiles();
    bool SeekRecord(uint32_t AIndex);
    bool ReadData(void *ABuffer, qint64 ASize);
    uint32_t GetRecordPackedDT(uint32_t AIndex);
    TDUR207_file_info &Descriptor() { return Fqal_storage_info.files[FFileID - 1]; }
    // One step of a search; true asks for another step.
    bool SearchStepData(TSearchRange &AR);
    bool SearchStepIndex(TSearchRange &AR, QFile &AIndexFile);
    static bool SearchStepCommon(TSearchRange &AR, bool &AFinished);

    bool FOpened = false;
    QString FDataDir;
    uint32_t FFileID = 1;
    uint32_t FDataCount = 0;
    uint16_t FRecordSize = 0;
    TDateTime FDTfirst = 0;
    TDateTime FDTlast = 0;
    std::unique_ptr<QFile> FStreamData;
    QString FDataFile;
    uint32_t FDataIndexLast = kNoIndex;
    TDUR207_config_factory Fqal_config_factory{};
    TDUR207_config_user Fqal_config_user{};
    TDUR207_energy Fqal_energy{};
    TDUR207_statistics Fqal_statistics{};
    TDUR207_statistics_dt Fqal_statistics_dt{};
    TDUR207_storage_info Fqal_storage_info{};
    uint64_t FBytesRead = 0;
};
