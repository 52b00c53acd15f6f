// One simulated meter seen online (its registers and search) and offline
// (its card folder opened by the program's card reader) must agree.

#include "SimCard.h"
#include "SimMeter.h"
#include "SimOptions.h"
#include "storage/DUR207Storage.h"

#include <QtTest>

#include <cstring>

class TstSimStorage : public QObject
{
    Q_OBJECT
private slots:
    void onlineAndOfflineAgree()
    {
        TSimMeterOptions o;
        o.Seed = 21;
        // ParseSimDateTime fills o.Start from the text and returns false if the text does not
        // parse, so a bad literal fails here and not later.
        QVERIFY(ParseSimDateTime(QStringLiteral("2024-03-02 07:31:10"), o.Start));
        o.HistoryDays = 40;
        o.Capacity = {50, 1000, 20, 6}; // P2 and P3 wrap, P4 holds two months
        TSimMeter meter(o);
        meter.AdvanceTo(5000);
        QTemporaryDir tmp;
        // The card folder is written from the meter as it stands after AdvanceTo, so the card and
        // the meter describe the same state.
        SimWriteCard(meter, tmp.path());

        TDUR207Storage storage;
        storage.SetDataDir(tmp.path());
        storage.OpenStorage(2);
        const TDUR207_storage_info online = meter.StorageInfo();
        const TDUR207_storage_info &offline = storage.zur_storage_info();
        // All four profile descriptors (P1 to P4) must agree field by field, including the ring
        // position and the four timestamps.
        for (int k = 0; k < 4; ++k) {
            const TDUR207_file_info &a = online.files[k], &b = offline.files[k];
            QCOMPARE(b.fid, a.fid);
            QCOMPARE(b.rec_size, a.rec_size);
            QCOMPARE(b.rec_count, a.rec_count);
            QCOMPARE(b.last_index, a.last_index);
            QCOMPARE(b.dt_first, a.dt_first);
            QCOMPARE(b.dt_last, a.dt_last);
            QCOMPARE(b.dt_rec_0, a.dt_rec_0);
            QCOMPARE(b.dt_rec_n1, a.dt_rec_n1);
        }
        // Raw byte comparison: any differing field, or differing padding, fails it.
        QCOMPARE(std::memcmp(&storage.zur_energy(), &static_cast<const TDUR207_energy &>(meter.Energy()),
                             sizeof(TDUR207_energy)),
                 0);
        QCOMPARE(std::memcmp(&storage.zur_config_factory(), &meter.ConfigFactory(), sizeof(TDUR207_config_factory)), 0);
        QCOMPARE(std::memcmp(&storage.zur_statistics_dt(), &meter.StatisticsDT(), sizeof(TDUR207_statistics_dt)), 0);

        // The same search on both sides finds the same record.
        for (int day : {20, 25, 29}) { // the 20th lies before the oldest quarter hour
            TDateTime dt = 0;
            QVERIFY(TryEncodeDate(2024, 2, day, dt));
            // 13.5/24 of a day is 13:30, the same instant PackDateTimeParts encodes below.
            dt += 13.5 / 24.0;
            uint32_t index = 0;
            QVERIFY(storage.SearchFor(dt, index));
            const uint32_t packed = PackDateTimeParts(2024, 2, day, 13, 30, 0);
            TSimSession s;
            // The three registers written at 1152 are the profile number 2 and the packed time,
            // low word first; reading ten registers from 1152 in the same session returns the
            // search result record.
            const uint16_t regs[] = {2, uint16_t(packed & 0xFFFF), uint16_t(packed >> 16)};
            QCOMPARE(meter.WriteRegisters(1152, {regs[0], regs[1], regs[2]}, s, false), uint8_t(0));
            std::vector<uint16_t> v;
            QCOMPARE(meter.ReadRegisters(3, 1152, 10, v, s), uint8_t(0));
            const auto r = DUR207RecordFromRegisters<TDUR207_filerec_search_info>(v);
            QCOMPARE(r.result_code, uint16_t(0));
            QCOMPARE(r.result_index, index);
            // For day 20 the requested time lies before P2's oldest record, so the result time is
            // that record's dt_first; for days 25 and 29 it is the requested time itself.
            QCOMPARE(r.result_dt, std::max(packed, online.files[1].dt_first));
            const TDUR207_filerec_aggregated rec = storage.GetDataAgg(index);
            // The card reader's record at the found index must equal the meter's own P2 record
            // byte for byte.
            QCOMPARE(std::memcmp(&rec, meter.Profile(2).Record(index), sizeof rec), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TstSimStorage)
#include "tst_sim_storage.moc"
