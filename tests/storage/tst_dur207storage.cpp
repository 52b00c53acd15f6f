/*
 * Builds meter card files (fileN.qld data profiles, fileN.qli index files and .BIN snapshots) byte
 * by byte in temporary directories, and opens them with TDUR207Storage. The tests check the
 * per-profile descriptors, rejection of bad headers and file or folder choices, snapshot loading,
 * record access, and time search. Ring lays out profile records as a circular buffer rotated so
 * the newest sits at a chosen index, and each search case is repeated with missing, exact, short
 * and over-long index files. Times are compared in days since 1899-12-30, as the storage reports
 * them.
 */
#include "storage/DUR207Storage.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// Card files are built here byte by byte from the documented layouts, not
// through the reader's own record types.
namespace {

using TTimes = std::vector<uint32_t>;

// Packed date-time: year-2020, month, day, hour, minute, second in 6/4/5/5/6/6 bits.
constexpr uint32_t P(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // For example, 2024-03-05 08:00 packs to 4<<26 | 3<<22 | 5<<17 | 8<<12. The 6-bit year field
    // covers 2020 to 2083.
    return uint32_t(y - 2020) << 26 | uint32_t(mo) << 22 | uint32_t(d) << 17 | uint32_t(h) << 12 |
           uint32_t(mi) << 6 | uint32_t(s);
}

double Days(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Day count from 1899-12-30 plus the fraction of the day, so 12:00 adds 0.5. This matches
    // DataDTfirst and GetDataDT.
    return double(QDate(1899, 12, 30).daysTo(QDate(y, mo, d))) + (h * 3600 + mi * 60 + s) / 86400.0;
}

double DaysOf(uint32_t APacked)
{
    // Unpacks P's fields with masks 15, 31, 31, 63 and 63 for month, day, hour, minute and second.
    return Days(int(APacked >> 26) + 2020, int(APacked >> 22 & 15), int(APacked >> 17 & 31),
                int(APacked >> 12 & 31), int(APacked >> 6 & 63), int(APacked & 63));
}

// Little-endian: 0x1234 is written as 34 12.
void PutU16(QByteArray &AOut, uint16_t AValue)
{
    AOut += char(AValue & 0xFF);
    AOut += char(AValue >> 8);
}

void PutU32(QByteArray &AOut, uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        AOut += char(AValue >> (8 * i) & 0xFF);
}

// A P1 record (fid 1) is 242 bytes; the others are 170.
int RecSize(int AFid)
{
    return AFid == 1 ? 242 : 170;
}

// Header (fid, version, record size), then per record: status u16 = index,
// datetime u32, and filler bytes (index + offset) & 0xFF.
QByteArray DataFile(int AFid, const TTimes &ATimes, int AHeaderFid = 0, int AVersion = 1, int ARecSize = 0)
{
    // The override arguments only change the 6-byte header. The records themselves are always
    // RecSize(AFid) long, so a mismatched header still sits in front of well-formed records. Byte
    // k of record i, from 6 on, is (i + k) & 0xFF, which recordAccess checks.
    QByteArray out;
    PutU16(out, uint16_t(AHeaderFid ? AHeaderFid : AFid));
    PutU16(out, uint16_t(AVersion));
    PutU16(out, uint16_t(ARecSize ? ARecSize : RecSize(AFid)));
    for (size_t i = 0; i < ATimes.size(); ++i) {
        PutU16(out, uint16_t(i));
        PutU32(out, ATimes[i]);
        for (int k = 6; k < RecSize(AFid); ++k)
            out += char((i + k) & 0xFF);
    }
    return out;
}

// One packed time per record, 4 bytes each, so the file size div 4 is N.
QByteArray IndexFile(const TTimes &ATimes)
{
    QByteArray out;
    for (uint32_t t : ATimes)
        PutU32(out, t);
    return out;
}

// On failure QVERIFY returns from Write only; the test body carries on and reports the recorded
// failure.
void Write(const QString &AName, const QByteArray &ABytes)
{
    QFile f(AName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(ABytes), ABytes.size());
}

// N records every AStepMin minutes from ABase, rotated so that the newest
// record sits at ALastIndex (no rotation when ALastIndex = N - 1).
TTimes Ring(uint32_t ABase, int AN, int AStepMin, int ALastIndex)
{
    // The base is unpacked into a QDateTime so addSecs carries minutes over into days and months.
    // With N = 5 and ALastIndex 1, k runs over positions 2, 3, 4, 0, 1: t[2] is 08:00 and t[1] is
    // 09:00.
    const QDateTime base(QDate(int(ABase >> 26) + 2020, int(ABase >> 22 & 15), int(ABase >> 17 & 31)),
                         QTime(int(ABase >> 12 & 31), int(ABase >> 6 & 63), int(ABase & 63)));
    TTimes t(size_t(AN), 0);
    for (int k = 0; k < AN; ++k) {
        const int pos = (ALastIndex + 1 + k) % AN; // k-th oldest
        const QDateTime dt = base.addSecs(qint64(k) * AStepMin * 60);
        t[size_t(pos)] = P(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                           dt.time().minute(), dt.time().second());
    }
    return t;
}

// imNone writes no index file, imGood one entry per record, imShort one entry too few, and imPlus2
// two stray bytes (size div 4 is still N).
enum TIndexMode
{
    imNone,
    imGood,
    imShort,
    imPlus2
};

} // namespace

// Lets TTimes serve as a data-table column.
Q_DECLARE_METATYPE(TTimes)

class TstDUR207Storage : public QObject
{
    Q_OBJECT

private slots:
    void descriptor_data();
    void descriptor();
    void onlyOneProfileExists();
    void headerMismatch_data();
    void headerMismatch();
    void fileAndFolderChoice();
    void snapshots();
    void recordAccess();
    void search_data();
    void search();
    void indexFileIsPreferred();
    void searchReadsLittle();
};

// The trailing column appends filler after the records. The expected first and last are the oldest
// and newest by ring position, not by file position.
void TstDUR207Storage::descriptor_data()
{
    QTest::addColumn<int>("fid");
    QTest::addColumn<TTimes>("times");
    QTest::addColumn<int>("trailing");
    QTest::addColumn<uint32_t>("lastIndex");
    QTest::addColumn<uint32_t>("first");
    QTest::addColumn<uint32_t>("last");

    const uint32_t b = P(2024, 3, 5, 8);
    const TTimes flat = Ring(b, 5, 15, 4);
    QTest::newRow("unwrapped") << 2 << flat << 0 << 4u << flat[0] << flat[4];
    const TTimes w5 = Ring(b, 5, 15, 1);
    // Newest at 1, so the oldest follows it at 2.
    QTest::newRow("wrapped N=5 last 1") << 2 << w5 << 0 << 1u << w5[2] << w5[1];
    const TTimes w96 = Ring(b, 96, 15, 40);
    QTest::newRow("wrapped N=96 last 40") << 2 << w96 << 0 << 40u << w96[41] << w96[40];
    const TTimes w0 = Ring(b, 7, 15, 0);
    QTest::newRow("wrapped newest at 0") << 3 << w0 << 0 << 0u << w0[1] << w0[0];
    const TTimes wn2 = Ring(b, 7, 15, 5);
    QTest::newRow("wrapped newest at N-2") << 4 << wn2 << 0 << 5u << wn2[6] << wn2[5];
    QTest::newRow("N=1") << 1 << TTimes{b} << 0 << 0u << b << b;
    const TTimes w2 = Ring(b, 2, 15, 0);
    QTest::newRow("N=2 wrapped") << 2 << w2 << 0 << 0u << w2[1] << w2[0];
    // Ring(b, 2, 15, 1) is unrotated: 08:00 then 08:15. The 100 extra bytes are less than one
    // 170-byte record and are not counted.
    QTest::newRow("partial record ignored")
        << 2 << Ring(b, 2, 15, 1) << 100 << 1u << b << P(2024, 3, 5, 8, 15);
    QTest::newRow("partial P1 record ignored") << 1 << TTimes{b} << 241 << 0u << b << b;
    // With no records, last_index is all ones and every time is 0.
    QTest::newRow("header only") << 3 << TTimes{} << 0 << 0xFFFFFFFFu << 0u << 0u;
}

// dt_rec_0 and dt_rec_n1 are the times of the first and last records in the file, whatever the
// rotation. GetDataDT(n), one past the end, gives 0.
void TstDUR207Storage::descriptor()
{
    QFETCH(int, fid);
    QFETCH(TTimes, times);
    QFETCH(int, trailing);
    QFETCH(uint32_t, lastIndex);
    QFETCH(uint32_t, first);
    QFETCH(uint32_t, last);

    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("file%1.qld").arg(fid)),
          DataFile(fid, times) + QByteArray(trailing, '\x55'));
    TDUR207Storage s;
    s.SetDataDir(dir.path());
    s.OpenStorage(uint32_t(fid));
    QVERIFY(s.Opened());
    QCOMPARE(s.FileID(), uint32_t(fid));

    const TDUR207_file_info &d = s.zur_storage_info().files[fid - 1];
    const uint32_t n = uint32_t(times.size());
    QCOMPARE(d.fid, uint16_t(fid));
    QCOMPARE(d.version, uint16_t(1));
    QCOMPARE(d.rec_size, uint16_t(RecSize(fid)));
    QCOMPARE(d.rec_count, n);
    QCOMPARE(d.last_index, lastIndex);
    QCOMPARE(d.dt_first, first);
    QCOMPARE(d.dt_last, last);
    QCOMPARE(d.dt_rec_0, n ? times.front() : 0u);
    QCOMPARE(d.dt_rec_n1, n ? times.back() : 0u);
    QCOMPARE(d.index_status, uint16_t(0));
    QCOMPARE(s.DataCount(), n);
    QCOMPARE(s.DataIndexLast(), lastIndex);
    QCOMPARE(s.DataDTfirst(), first ? DaysOf(first) : 0.0);
    QCOMPARE(s.DataDTlast(), last ? DaysOf(last) : 0.0);
    for (uint32_t i = 0; i < n; ++i)
        QCOMPARE(s.GetDataDT(i), DaysOf(times[i]));
    QCOMPARE(s.GetDataDT(n), 0.0);
}

// SetDataFile takes the profile number from the file name without opening anything. OpenStorage(0)
// then keeps that profile. Slots of absent profiles stay all zero.
void TstDUR207Storage::onlyOneProfileExists()
{
    QTemporaryDir dir;
    const TTimes t = Ring(P(2024, 1, 1), 10, 15, 9);
    Write(dir.filePath("file2.qld"), DataFile(2, t));
    TDUR207Storage s;
    s.SetDataFile(dir.filePath("file2.qld"));
    QCOMPARE(s.FileID(), 2u);
    QVERIFY(!s.Opened());
    s.OpenStorage(0); // 0: keep the profile chosen by the file
    QCOMPARE(s.FileID(), 2u);
    QCOMPARE(s.DataFile(), dir.filePath("file2.qld"));
    QCOMPARE(s.DataCount(), 10u);

    const TDUR207_storage_info &si = s.zur_storage_info();
    QCOMPARE(si.storage_status, uint16_t(0));
    QCOMPARE(si.files_count, uint16_t(4));
    QVERIFY(si.storage_size_kB > 0);
    QVERIFY(si.storage_free_kB <= si.storage_size_kB);
    for (int k : {0, 2, 3}) {
        QCOMPARE(si.files[k].rec_count, 0u);
        QCOMPARE(si.files[k].last_index, 0u);
        QCOMPARE(si.files[k].fid, uint16_t(0));
    }
    QCOMPARE(si.files[1].rec_count, 10u);
    QCOMPARE(si.files[1].last_index, 9u);

    // Switching to a profile without a file: empty, but the storage stays open.
    s.SetFileID(3);
    QVERIFY(s.Opened());
    QCOMPARE(s.DataCount(), 0u);
    // SearchFor on an empty profile fails and resets the index from 7 to 0.
    double dt = Days(2024, 1, 1);
    uint32_t index = 7;
    QVERIFY(!s.SearchFor(dt, index));
    QCOMPARE(index, 0u);
    s.SetFileID(5); // outside 1..4: ignored
    QCOMPARE(s.FileID(), 3u);

    // Closing clears the descriptors, and DataIndexLast returns to the empty value 0xFFFFFFFF.
    s.CloseStorage();
    QVERIFY(!s.Opened());
    QCOMPARE(s.zur_storage_info().files[1].rec_count, 0u);
    QCOMPARE(s.DataIndexLast(), 0xFFFFFFFFu);
}

// The rows are a fid field that disagrees with the name, version 2, a P1 header claiming 170-byte
// records over 242-byte ones, and 3 bytes where the header needs 6.
void TstDUR207Storage::headerMismatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const TTimes t{P(2024, 1, 1), P(2024, 1, 2)};
    QTest::newRow("fid 2 in file3") << "file3.qld" << DataFile(3, t, 2);
    QTest::newRow("version 2") << "file2.qld" << DataFile(2, t, 0, 2);
    QTest::newRow("P1 with aggregated size") << "file1.qld" << DataFile(1, t, 0, 1, 170);
    QTest::newRow("shorter than the header") << "file4.qld" << QByteArray("\x04\x00\x01", 3);
}

void TstDUR207Storage::headerMismatch()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    Write(dir.filePath(name), bytes);
    // A sound profile and a snapshot beside the broken file are dropped too.
    const int good = name == "file1.qld" ? 2 : 1;
    Write(dir.filePath(QStringLiteral("file%1.qld").arg(good)), DataFile(good, {P(2024, 1, 1)}));
    Write(dir.filePath("QKWH.BIN"), QByteArray(36, '\x01'));
    TDUR207Storage s;
    s.SetDataDir(dir.path());
    // One bad header makes the whole open throw, with the broken file's path in the message. The
    // good profile and the energy snapshot are left unloaded too.
    try {
        s.OpenStorage(uint32_t(good));
        QFAIL("no error");
    } catch (const EDUR207StorageError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Chyba načítání dat: Invalid file header (%1)!").arg(dir.filePath(name)));
    }
    QVERIFY(!s.Opened());
    QCOMPARE(s.DataCount(), 0u);
    QCOMPARE(s.zur_storage_info().files[good - 1].rec_count, 0u);
    QCOMPARE(s.zur_energy().AP_energy_kWh, 0u);
}

// Names are matched without regard to case (FILE3.QLD, File3.Qli). file5.qld fails because 5 is
// outside 1..4, even though its header is a valid fid 4. A text file fails the same way.
void TstDUR207Storage::fileAndFolderChoice()
{
    QTemporaryDir dir;
    const QString upper = dir.filePath("FILE3.QLD");
    Write(upper, DataFile(3, {P(2024, 5, 1), P(2024, 5, 2)}));
    Write(dir.filePath("File3.Qli"), IndexFile({P(2024, 5, 1), P(2024, 5, 2)}));
    Write(dir.filePath("file5.qld"), DataFile(4, {}));
    Write(dir.filePath("notes.txt"), "x");

    TDUR207Storage s;
    s.SetDataFile(upper);
    QCOMPARE(s.FileID(), 3u);
    QCOMPARE(s.DataDir(), dir.path());
    s.SetOpened(true);
    QVERIFY(s.Opened());
    QCOMPARE(s.DataCount(), 2u);
    QCOMPARE(s.DataFile(), upper);

    auto expectError = [&](auto AAction, const QString &AMessage) {
        try {
            AAction();
            QFAIL("no error");
        } catch (const EDUR207StorageError &e) {
            QCOMPARE(e.message(), AMessage);
        }
    };
    const QString missing = dir.filePath("file1.qld");
    expectError([&] { s.SetDataFile(missing); },
                QStringLiteral("Datový soubor nebyl nalezen: %1").arg(missing));
    const QString wrong = dir.filePath("file5.qld");
    expectError([&] { s.SetDataFile(wrong); },
                QStringLiteral("Toto není datový soubor elektroměru DUR207: %1").arg(wrong));
    const QString txt = dir.filePath("notes.txt");
    expectError([&] { s.SetDataFile(txt); },
                QStringLiteral("Toto není datový soubor elektroměru DUR207: %1").arg(txt));
    const QString noDir = dir.filePath("nothing");
    expectError([&] { s.SetDataDir(noDir); }, QStringLiteral("Zadaná složka neexistuje: %1").arg(noDir));
    // Failed choices leave the open storage as it was.
    QVERIFY(s.Opened());
    QCOMPARE(s.FileID(), 3u);

    // A storage without a folder rejects profile ids outside 1..4. GetDataFileName(…, false) gives
    // the bare lower-case name, and GetIndexFileName(…, true) joins it to the folder.
    TDUR207Storage fresh;
    expectError([&] { fresh.OpenProfileFile(0); }, QStringLiteral("Invalid FileID: 0"));
    expectError([&] { fresh.OpenProfileFile(5); }, QStringLiteral("Invalid FileID: 5"));
    QCOMPARE(fresh.GetDataFileName(2, false), QStringLiteral("file2.qld"));
    fresh.SetDataDir(dir.path());
    QCOMPARE(fresh.GetIndexFileName(4, true), dir.filePath("file4.qli"));
}

// The record sizes checked are 56, 66, 36, 76 and 108 bytes. A short file fills the front and
// leaves the rest zero (10 + 26 for energy). A long file is cut to the record size (76 of 80). A
// missing file leaves all zeros. A lower-case name is found too.
void TstDUR207Storage::snapshots()
{
    QTemporaryDir dir;
    auto pattern = [](int ASize, char ASeed) {
        QByteArray b;
        for (int i = 0; i < ASize; ++i)
            b += char(ASeed + i);
        return b;
    };
    const QByteArray factory = pattern(56, 'A'); // character fields kept in reading order
    const QByteArray user = pattern(66, 1);
    const QByteArray energyShort = pattern(10, 7);
    const QByteArray statsLong = pattern(80, 3);
    Write(dir.filePath("QCFGF.BIN"), factory);
    Write(dir.filePath("qcfgu.bin"), user);
    Write(dir.filePath("QKWH.BIN"), energyShort);
    Write(dir.filePath("QSTAT.BIN"), statsLong);
    TDUR207Storage s;
    s.SetDataDir(dir.path());
    s.OpenStorage(1);

    auto bytesOf = [](const auto &ARec) {
        return QByteArray(reinterpret_cast<const char *>(&ARec), int(sizeof(ARec)));
    };
    QCOMPARE(bytesOf(s.zur_config_factory()), factory);
    QCOMPARE(s.zur_config_factory().vendor_name[0], 'A');
    QCOMPARE(bytesOf(s.zur_config_user()), user);
    QCOMPARE(bytesOf(s.zur_energy()), energyShort + QByteArray(26, '\0'));
    QCOMPARE(bytesOf(s.zur_statistics()), statsLong.left(76));
    QCOMPARE(bytesOf(s.zur_statistics_dt()), QByteArray(108, '\0'));
    s.CloseStorage();
    QCOMPARE(bytesOf(s.zur_config_user()), QByteArray(66, '\0'));
}

// GetDataAgg(1) returns record 1's raw bytes: status 1, time t[1] and filler (1 + k) & 0xFF.
void TstDUR207Storage::recordAccess()
{
    QTemporaryDir dir;
    const TTimes t = Ring(P(2024, 2, 1), 3, 15, 2);
    Write(dir.filePath("file2.qld"), DataFile(2, t));
    Write(dir.filePath("file1.qld"), DataFile(1, {P(2024, 2, 1, 1)}));
    TDUR207Storage s;
    s.SetDataDir(dir.path());
    s.OpenStorage(2);

    const TDUR207_filerec_aggregated agg = s.GetDataAgg(1);
    const auto *raw = reinterpret_cast<const uint8_t *>(&agg);
    QCOMPARE(agg.header.status, uint16_t(1));
    QCOMPARE(agg.header.datetime, t[1]);
    for (int k = 6; k < 170; ++k)
        QCOMPARE(raw[k], uint8_t((1 + k) & 0xFF));
    QCOMPARE(s.GetDataAgg(3).header.datetime, 0u);    // past the end
    QCOMPARE(s.GetDataStream(0).header.datetime, 0u); // wrong kind of profile

    // In P1 record 0, the byte at offset 6 is filler 6, which is how count comes out as 6.
    s.SetFileID(1);
    QCOMPARE(s.DataCount(), 1u);
    const TDUR207_filerec_mstream ms = s.GetDataStream(0);
    QCOMPARE(ms.header.datetime, P(2024, 2, 1, 1));
    QCOMPARE(ms.count, uint8_t(6));
    QCOMPARE(s.GetDataAgg(0).header.datetime, 0u); // P1 selected: all zero
    QCOMPARE(s.GetDataAgg(0).energy.AP_energy_kWh, 0u);
}

// The query is rounded down to the profile's period: quarter hour for P2, midnight for P3, month
// start for P4, none for P1. The first record at or after it is returned with its time. For
// example, 09:07:30 rounds to 09:00, which is record 4 (08:00 + 4 × 15 min). A query after the
// newest record fails with index 0 and time 0.
void TstDUR207Storage::search_data()
{
    QTest::addColumn<int>("fid");
    QTest::addColumn<TTimes>("times");
    QTest::addColumn<double>("query");
    QTest::addColumn<bool>("found");
    QTest::addColumn<uint32_t>("index");
    QTest::addColumn<double>("result");

    // P2, 10 records 08:00 .. 10:15, not wrapped.
    const TTimes p2 = Ring(P(2024, 3, 5, 8), 10, 15, 9);
    QTest::newRow("P2 rounds to quarter hour")
        << 2 << p2 << Days(2024, 3, 5, 9, 7, 30) << true << 4u << Days(2024, 3, 5, 9);
    QTest::newRow("P2 before the oldest") << 2 << p2 << Days(2024, 3, 4) << true << 0u << Days(2024, 3, 5, 8);
    QTest::newRow("P2 the newest") << 2 << p2 << Days(2024, 3, 5, 10, 15) << true << 9u
                                   << Days(2024, 3, 5, 10, 15);
    QTest::newRow("P2 after the newest") << 2 << p2 << Days(2024, 3, 5, 10, 30) << false << 0u << 0.0;
    QTest::newRow("P2 second record")
        << 2 << p2 << Days(2024, 3, 5, 8, 29, 59) << true << 1u << Days(2024, 3, 5, 8, 15);

    // Wrapped ring of a day of quarter hours, newest at 40, oldest at 41 (00:00).
    const TTimes w = Ring(P(2024, 3, 5), 96, 15, 40);
    QTest::newRow("wrapped, older part")
        << 2 << w << Days(2024, 3, 5, 3, 20) << true << 54u << Days(2024, 3, 5, 3, 15);
    QTest::newRow("wrapped, end of older part")
        << 2 << w << Days(2024, 3, 5, 13, 44) << true << 95u << Days(2024, 3, 5, 13, 30);
    QTest::newRow("wrapped, at record 0's time")
        << 2 << w << Days(2024, 3, 5, 13, 45) << true << 0u << Days(2024, 3, 5, 13, 45);
    QTest::newRow("wrapped, newer part")
        << 2 << w << Days(2024, 3, 5, 20, 1) << true << 25u << Days(2024, 3, 5, 20);
    QTest::newRow("wrapped, newest") << 2 << w << Days(2024, 3, 5, 23, 45) << true << 40u
                                     << Days(2024, 3, 5, 23, 45);
    QTest::newRow("wrapped, before oldest")
        << 2 << w << Days(2024, 3, 4, 23) << true << 41u << Days(2024, 3, 5);
    QTest::newRow("wrapped, after newest") << 2 << w << Days(2024, 3, 6) << false << 0u << 0.0;

    // The meter was off between the end of the older part and record 0.
    TTimes gap = Ring(P(2024, 3, 5), 8, 60, 2); // 3..7 = 00:00..04:00, 0..2 = 05:00..07:00
    gap[0] = P(2024, 3, 5, 10);
    gap[1] = P(2024, 3, 5, 11);
    gap[2] = P(2024, 3, 5, 12);
    QTest::newRow("wrapped, in the gap")
        << 2 << gap << Days(2024, 3, 5, 6) << true << 0u << Days(2024, 3, 5, 10);

    const TTimes p4 = {P(2024, 1, 1), P(2024, 2, 1), P(2024, 3, 1), P(2024, 4, 1)};
    QTest::newRow("P4 rounds to the month")
        << 4 << p4 << Days(2024, 3, 17, 12) << true << 2u << Days(2024, 3, 1);
    const TTimes p3 = Ring(P(2024, 6, 1), 5, 24 * 60, 4);
    QTest::newRow("P3 rounds to midnight")
        << 3 << p3 << Days(2024, 6, 3, 23, 59) << true << 2u << Days(2024, 6, 3);
    QTest::newRow("P1 not rounded") << 1
                                    << TTimes{P(2024, 1, 1, 0, 0, 1), P(2024, 1, 1, 0, 0, 2),
                                              P(2024, 1, 1, 0, 0, 3)}
                                    << Days(2024, 1, 1, 0, 0, 2) << true << 1u << Days(2024, 1, 1, 0, 0, 2);

    // An impossible date (month 13) is never reported as found.
    const TTimes bad = {P(2024, 12, 29), P(2024, 12, 30), P(2024, 12, 31), P(2024, 13, 1), P(2025, 1, 1)};
    // The first record at or after 12-31 12:00 is the month-13 one at index 3, so the search fails
    // rather than skipping ahead to index 4.
    QTest::newRow("invalid date at the answer") << 1 << bad << Days(2024, 12, 31, 12) << false << 0u << 0.0;
    QTest::newRow("valid date after an invalid one")
        << 1 << bad << Days(2025, 1, 1) << true << 4u << Days(2025, 1, 1);

    QTest::newRow("N=1 before") << 2 << TTimes{P(2024, 1, 1, 1)} << Days(2024, 1, 1) << true << 0u
                                << Days(2024, 1, 1, 1);
    QTest::newRow("N=1 after") << 2 << TTimes{P(2024, 1, 1, 1)} << Days(2024, 1, 1, 1, 15) << false << 0u
                               << 0.0;
    const TTimes two = {P(2024, 1, 1, 1), P(2024, 1, 1, 2)};
    QTest::newRow("N=2 first") << 2 << two << Days(2024, 1, 1, 1) << true << 0u << Days(2024, 1, 1, 1);
    QTest::newRow("N=2 second") << 2 << two << Days(2024, 1, 1, 1, 30) << true << 1u << Days(2024, 1, 1, 2);
    QTest::newRow("N=2 after") << 2 << two << Days(2024, 1, 1, 2, 15) << false << 0u << 0.0;
    const TTimes twoWrapped = {P(2024, 1, 1, 2), P(2024, 1, 1, 1)};
    QTest::newRow("N=2 wrapped, oldest is 1")
        << 2 << twoWrapped << Days(2024, 1, 1) << true << 1u << Days(2024, 1, 1, 1);
    QTest::newRow("N=2 wrapped, newest is 0")
        << 2 << twoWrapped << Days(2024, 1, 1, 1, 30) << true << 0u << Days(2024, 1, 1, 2);
}

// got starts at 12345, so a failed search must actually reset it to 0.
void TstDUR207Storage::search()
{
    QFETCH(int, fid);
    QFETCH(TTimes, times);
    QFETCH(double, query);
    QFETCH(bool, found);
    QFETCH(uint32_t, index);
    QFETCH(double, result);

    // Every mode of the index file must give the same answer.
    for (TIndexMode mode : {imNone, imGood, imShort, imPlus2}) {
        QTemporaryDir dir;
        Write(dir.filePath(QStringLiteral("file%1.qld").arg(fid)), DataFile(fid, times));
        QByteArray idx = IndexFile(times);
        if (mode == imShort) idx.chop(4);
        if (mode == imPlus2) idx += "\x01\x02";
        if (mode != imNone) Write(dir.filePath(QStringLiteral("file%1.qli").arg(fid)), idx);
        TDUR207Storage s;
        s.SetDataDir(dir.path());
        s.OpenStorage(uint32_t(fid));
        double dt = query;
        uint32_t got = 12345;
        const bool ok = s.SearchFor(dt, got);
        const QByteArray where = "index mode " + QByteArray::number(int(mode));
        QVERIFY2(ok == found, where);
        if (found) {
            QVERIFY2(got == index, where + ": index " + QByteArray::number(got));
            QVERIFY2(qAbs(dt - result) < 1e-9, where);
        } else {
            QVERIFY2(got == 0, where);
        }
    }
}

void TstDUR207Storage::indexFileIsPreferred()
{
    // Index entries that differ from the record headers show which file the
    // search consulted: a usable index file (size div 4 = N) wins, one entry
    // short it is ignored.
    const TTimes data = Ring(P(2024, 3, 5), 20, 60, 19); // 00:00 .. 19:00
    // The index claims 23:00 for records 10..19 while the headers say 10:00..19:00. For 12:00, the
    // index answers record 10 at 23:00 and the headers answer record 12 at 12:00. imPlus2 (82
    // bytes, div 4 = 20) counts as usable.
    TTimes shifted(data.size());
    for (size_t i = 0; i < data.size(); ++i)
        shifted[i] = i < 10 ? data[i] : P(2024, 3, 5, 23); // 10.. claim 23:00

    for (TIndexMode mode : {imGood, imPlus2, imShort}) {
        const bool usable = mode != imShort;
        QTemporaryDir dir;
        Write(dir.filePath("file2.qld"), DataFile(2, data));
        QByteArray idx = IndexFile(shifted);
        if (mode == imShort) idx.chop(4);
        if (mode == imPlus2) idx += "\x01\x02";
        Write(dir.filePath("file2.qli"), idx);
        TDUR207Storage s;
        s.SetDataDir(dir.path());
        s.OpenStorage(2);
        double dt = Days(2024, 3, 5, 12);
        uint32_t index = 0;
        QVERIFY(s.SearchFor(dt, index));
        if (usable) {
            QCOMPARE(index, 10u);
            QCOMPARE(dt, Days(2024, 3, 5, 23));
        } else {
            QCOMPARE(index, 12u);
            QCOMPARE(dt, Days(2024, 3, 5, 12));
        }
    }
}

void TstDUR207Storage::searchReadsLittle()
{
    // 30,000 P2 records: each step reads at most one window of 512 bytes from
    // the index file, or one 6-byte header from the data file.
    const int n = 30000;
    // The newest record at 17000 puts the wrap in the middle, and the queried indexes cover both
    // sides of it and both ends of the file.
    const TTimes t = Ring(P(2023, 1, 1), n, 15, 17000);
    QTemporaryDir dir;
    Write(dir.filePath("file2.qld"), DataFile(2, t));
    // The second pass writes the index beside the same data file and opens a new storage. The cost
    // of each search is the rise in BytesRead: at most 31 windows of 512 bytes, or 35 headers of 6
    // bytes without an index.
    for (bool withIndex : {false, true}) {
        if (withIndex) Write(dir.filePath("file2.qli"), IndexFile(t));
        TDUR207Storage s;
        s.SetDataDir(dir.path());
        s.OpenStorage(2);
        for (int k : {17001, 17002, 20000, 29999, 0, 5000, 17000}) {
            const uint64_t before = s.BytesRead();
            double dt = DaysOf(t[size_t(k)]);
            uint32_t index = 0;
            QVERIFY(s.SearchFor(dt, index));
            QCOMPARE(index, uint32_t(k));
            const uint64_t cost = s.BytesRead() - before;
            QVERIFY2(cost <= (withIndex ? 31u * 512u : 35u * 6u), QByteArray::number(qulonglong(cost)));
        }
    }
}

QTEST_GUILESS_MAIN(TstDUR207Storage)
#include "tst_dur207storage.moc"
