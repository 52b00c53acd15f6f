// Record images against register and byte vectors written from the
// register-map tables, plus the helpers that interpret single fields.

#include "meter/DUR207Records.h"

#include <QtTest>

namespace {

// A block of ACount zero registers with the given (index, value) pairs set.
std::vector<uint16_t> Regs(std::size_t ACount, std::initializer_list<std::pair<std::size_t, uint16_t>> ASet)
{
    // at() throws std::out_of_range for an index past ACount, so a wrong index stops the test
    // instead of writing past the vector.
    std::vector<uint16_t> regs(ACount, 0);
    for (auto [index, value] : ASet)
        regs.at(index) = value;
    return regs;
}

// Same as Regs, but for byte images of file records.
std::vector<uint8_t> Bytes(std::size_t ASize, std::initializer_list<std::pair<std::size_t, uint8_t>> ASet)
{
    std::vector<uint8_t> bytes(ASize, 0);
    for (auto [index, value] : ASet)
        bytes.at(index) = value;
    return bytes;
}

} // namespace

class TestDUR207Records : public QObject
{
    Q_OBJECT
private slots:
    // 32-bit fields take two registers, low word first: revision_fw is 0x0012 << 16 | 0x1234 =
    // 1184308 and revision_proto is 0x0012 << 16 | 0x51DB = 1200603. Text registers hold the first
    // character in the high byte, so 0x4142 reads as AB.
    void configFactoryFromRegisters()
    {
        // Registers 0..1 "ABCD" in reading order, 5 "XY", 16/17 revision_fw,
        // 18/19 revision_proto, 23/24 serial, 25 voltage, 27 didtEn.
        const auto regs = Regs(28, {{0, 0x4142}, {1, 0x4344}, {5, 0x5859}, {16, 0x1234}, {17, 0x0012},
                                    {18, 0x51DB}, {19, 0x0012}, {23, 0x5678}, {24, 0x0001}, {25, 230},
                                    {27, 0xBEEF}});
        // 28 registers cover the record from register 0 through didtEn at 27.
        const auto rec = DUR207RecordFromRegisters<TDUR207_config_factory>(regs);
        QCOMPARE(rec.revision_fw, 1184308u);
        QCOMPARE(rec.revision_proto, 1200603u);
        QCOMPARE(DUR207VendorName(rec), QStringLiteral("ABCD"));
        QCOMPARE(DUR207ProductName(rec), QStringLiteral("XY"));
        QCOMPARE(rec.serial_number, 0x00015678u);
        QCOMPARE(rec.nominal_voltage_V, uint16_t(230));
        QCOMPARE(rec.didtEn, uint16_t(0xBEEF));
        // Writing back gives the same registers: the character swap is undone.
        QCOMPARE(DUR207RecordToRegisters(rec), regs);
    }

    // Names are decoded as ISO 8859-1 from the fixed field. With no zero byte every byte of the
    // field is used, and nothing after a zero byte is read.
    void latin1NameUsesWholeFieldWithoutZero()
    {
        TDUR207_config_factory rec{};
        std::memcpy(rec.vendor_name, "0123456789", 10); // no terminating zero
        rec.product_name[0] = static_cast<char>(0xE9);    // é in ISO 8859-1
        QCOMPARE(DUR207VendorName(rec), QStringLiteral("0123456789"));
        QCOMPARE(DUR207ProductName(rec), QString(QChar(0xE9)));
    }

    // Protocol revisions up to 1200603 are compatible, and so is 0, the value a failed read
    // leaves.
    void compatibility_data()
    {
        QTest::addColumn<uint32_t>("proto");
        QTest::addColumn<bool>("compatible");
        QTest::newRow("failed read, zero") << 0u << true;
        QTest::newRow("last compatible") << 1200603u << true;
        QTest::newRow("first incompatible") << 1200604u << false;
    }
    void compatibility()
    {
        QFETCH(uint32_t, proto);
        QFETCH(bool, compatible);
        TDUR207_config_factory rec{};
        rec.revision_proto = proto;
        QCOMPARE(DUR207IsCompatible(rec), compatible);
    }

    // Registers 0/1 form system_time_ms low word first, 0x1234 << 16 | 0x5678. Registers 3/4 hold
    // the packed date-time 0x11096C2D, and 11/12 give 0x0001FFFF.
    void statusThirtyTwoBitFieldsSpanTwoRegisters()
    {
        // 688/689 system_time_ms, 691/692 rtc_as_uint, 699/700 ref_meter_counter.
        const auto rec = DUR207RecordFromRegisters<TDUR207_status>(
            Regs(13, {{0, 0x5678}, {1, 0x1234}, {2, 7}, {3, 0x6C2D}, {4, 0x1109}, {5, 0x8000}, {8, 41},
                      {11, 0xFFFF}, {12, 0x0001}}));
        QCOMPARE(rec.system_time_ms, 0x12345678u);
        QCOMPARE(rec.system_days, uint16_t(7));
        QCOMPARE(rec.rtc_as_uint, 0x11096C2Du);
        QCOMPARE(rec.status_info, uint16_t(0x8000));
        QCOMPARE(rec.mfile_last_index, uint16_t(41));
        QCOMPARE(rec.ref_meter_counter, 0x0001FFFFu);
    }

    // Floats are single precision in two registers, low word first: 0x8000 then 0x4366 is
    // 0x43668000 = 230.5. The record starts at register 512 and MID n picks the n-th float, so MID
    // 16 sits at register 32 and MID 34 (50.0 = 0x42480000) at register 68.
    void measurementFloatsAndMids()
    {
        // 230.5f = 0x43668000 at register 544 (offset 64, MID 16); 50.0f at 580 (MID 34).
        const auto rec = DUR207RecordFromRegisters<TDUR207_measurement_values>(
            Regs(78, {{32, 0x8000}, {33, 0x4366}, {68, 0x0000}, {69, 0x4248}, {72, 0x0040}, {76, 0x6C2D},
                      {77, 0x1109}}));
        QCOMPARE(rec.UrmsA, 230.5f);
        QCOMPARE(DUR207MeasurementByMid(rec, 16), 230.5f);
        QCOMPARE(DUR207MeasurementByMid(rec, 34), 50.0f);
        // MID 36 comes back as 0 even though register 72, which holds status_warnings, is not
        // zero.
        QCOMPARE(DUR207MeasurementByMid(rec, 36), 0.0f);
        QCOMPARE(rec.status_warnings, uint16_t(0x0040));
        QCOMPARE(rec.rtc_as_uint, 0x11096C2Du);
    }

    // Fields past the supplied registers stay zero, so a short block gives a partly zero record,
    // not an error.
    void shortRegisterBlockLeavesRestZero()
    {
        const auto rec = DUR207RecordFromRegisters<TDUR207_RTC>(std::vector<uint16_t>{2024, 4});
        QCOMPARE(rec.year, uint16_t(2024));
        QCOMPARE(rec.month, uint16_t(4));
        QCOMPARE(rec.day, uint16_t(0));
        QCOMPARE(rec.second, uint16_t(0));
    }

    // Each phase has 32 harmonic registers, so phase p, slot j is register 32p + j, and the THD
    // slot is index 31 (register 95 = 64 + 31). FUND entries start at register 96 with four
    // registers each: the current float first, then the voltage.
    void dftVoltageFundamentals()
    {
        // Phase 2, harmonic 3 (j = 1) at register 1632 + 32 + 1; FUND[1].U at register 1728 + 4 + 2.
        const auto rec = DUR207RecordFromRegisters<TDUR207_DFT_HR_U>(
            Regs(108, {{33, 250}, {95, 310}, {100, 0x0000}, {101, 0x3F80}, {102, 0x8000}, {103, 0x4366}}));
        QCOMPARE(rec.HR.phase[1][1], uint16_t(250));
        QCOMPARE(rec.HR.phase[2][TDUR207_DFT_HR_PHASES::kTHDIndex], uint16_t(310));
        QCOMPARE(rec.FUND[1].I, 1.0f);
        QCOMPARE(rec.FUND[1].U, 230.5f);
    }

    // The UTF-8 description starts at register 16 with its first byte in the low half, so Ab
    // becomes 0x6241, unlike the high-byte-first vendor name. mstream_enabled starts at register
    // 13 and max_power_kW sits at 32.
    void userConfigToRegisters()
    {
        TDUR207_config_user rec{};
        rec.modbus_address = 17;
        rec.mstream_enabled[2] = 0x000F;
        DUR207SetUtf8Field(rec.description, sizeof rec.description, QStringLiteral("Ab"));
        rec.max_power_kW = 500;
        const auto regs = DUR207RecordToRegisters(rec);
        QCOMPARE(regs, Regs(33, {{0, 17}, {15, 0x000F}, {16, 0x6241}, {32, 500}}));
        // Item ids are bit numbers across the mstream_enabled words. Id 35 is word 2 bit 3, which
        // 0x000F sets, while 36 is bit 4 and id 0 is bit 0 of a zero word.
        QVERIFY(DUR207MStreamEnabled(rec, 35));
        QVERIFY(!DUR207MStreamEnabled(rec, 36));
        QVERIFY(!DUR207MStreamEnabled(rec, 0));
    }

    // The description field holds 32 bytes and ž takes two, so 16 ž fill it exactly and 20 are cut
    // to 16. An a followed by 16 ž (33 bytes) keeps only 15 ž, 31 bytes in all, rather than split
    // the sixteenth.
    void utf8Description_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const QString z(QChar(0x017E)); // ž, two bytes in UTF-8
        QTest::newRow("fits") << QStringLiteral("Rozvaděč 3") << QStringLiteral("Rozvaděč 3");
        QTest::newRow("exactly 32 bytes") << z.repeated(16) << z.repeated(16);
        QTest::newRow("cut between characters") << z.repeated(20) << z.repeated(16);
        QTest::newRow("cut never splits a character") << QStringLiteral("a") + z.repeated(16)
                                                      << QStringLiteral("a") + z.repeated(15);
    }
    void utf8Description()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TDUR207_config_user rec{};
        // Filling the field with x first shows that bytes after a shorter text are not read back
        // as part of it.
        std::memset(rec.description, 'x', sizeof rec.description);
        DUR207SetUtf8Field(rec.description, sizeof rec.description, text);
        QCOMPARE(DUR207Description(rec), stored);
    }

    // The energy value is kWh plus Wh / 1000: 12 + 345 / 1000 = 12.345, with AP_energy_Wh at
    // register 2 after the two-register kWh count. Overload codes 0 and 9 give 0.32 s and 3.2 s,
    // ten steps of 0.32; the fuzzy compare is needed because 3.2 is not exact in binary.
    void energyAndOverload()
    {
        const auto rec = DUR207RecordFromRegisters<TDUR207_energy>(Regs(18, {{0, 12}, {2, 345}}));
        QCOMPARE(DUR207EnergyValue(rec.AP_energy_kWh, rec.AP_energy_Wh), 12.345);
        QCOMPARE(DUR207OverloadDurationSec(0), 0.32);
        QVERIFY(qFuzzyCompare(DUR207OverloadDurationSec(9), 3.2));
    }

    // File records are plain bytes with multi-byte values low byte first. 0x0102 is stored as 02
    // 01, and 230.5f at byte 70 as 00 80 66 43, with byte 70 left zero.
    void aggregatedFromFileBytes()
    {
        // Byte for byte as the file record arrives: header status 3, datetime
        // 0x11096C2D at 2, AP_energy_kWh 0x0102 at 14, avg.Urms 230.5f at 70,
        // min.Irms 1.0f at 138, cnt.THDI 9 at 168.
        const auto bytes = Bytes(170, {{0, 3}, {2, 0x2D}, {3, 0x6C}, {4, 0x09}, {5, 0x11}, {14, 0x02}, {15, 0x01},
                                       {72, 0x66}, {73, 0x43}, {71, 0x80}, {140, 0x80}, {141, 0x3F}, {168, 9}});
        const auto rec = DUR207RecordFromBytes<TDUR207_filerec_aggregated>(bytes);
        QCOMPARE(rec.header.status, uint16_t(3));
        QCOMPARE(rec.header.datetime, 0x11096C2Du);
        QCOMPARE(rec.energy.AP_energy_kWh, 0x0102u);
        QCOMPARE(float(rec.avg.Urms), 230.5f); // packed fields bind to no reference
        QCOMPARE(float(rec.min.Irms), 1.0f);
        QCOMPARE(rec.cnt.THDI, uint16_t(9));
    }

    // Each stream item takes five bytes, an id byte and then a four-byte value low byte first.
    // Item 1 therefore starts at byte 12, and its float 0x43668000 fills bytes 13 to 16. Id 37 is
    // read as an integer tick count, and item 1 as a float.
    void mstreamItemsFromFileBytes()
    {
        // count 2 at 6; item 0 at 7: id 37, ticks 1000; item 1 at 12: id 16, 230.5f.
        const auto bytes = Bytes(242, {{6, 2}, {7, 37}, {8, 0xE8}, {9, 0x03}, {12, 16}, {15, 0x66}, {16, 0x43},
                                       {14, 0x80}});
        const auto rec = DUR207RecordFromBytes<TDUR207_filerec_mstream>(bytes);
        QCOMPARE(rec.count, uint8_t(2));
        QCOMPARE(rec.items[0].id, TDUR207_mstream_item::kIdTicks);
        QCOMPARE(DUR207ItemU32(rec.items[0]), 1000u);
        QCOMPARE(rec.items[1].id, uint8_t(16));
        QCOMPARE(DUR207ItemF32(rec.items[1]), 230.5f);
    }

    // Entries in files are 34 bytes (17 registers) from register 6, so files[1] starts at register
    // 23, and 74 registers hold four entries. storage_size_kB is 0x0010 << 16 | 0x0000, and a
    // last_index of 0xFFFFFFFF equals kNoRecord.
    void storageInfoFileEntries()
    {
        // files[1] starts at byte 12 + 34 = 46: fid 2, rec_size 170 at 50, last_index at 56.
        const auto rec = DUR207RecordFromRegisters<TDUR207_storage_info>(
            Regs(74, {{0, 2}, {1, 0x0000}, {2, 0x0010}, {5, 4}, {23, 2}, {25, 170}, {28, 0xFFFF}, {29, 0xFFFF}}));
        QCOMPARE(rec.storage_status, uint16_t(2));
        QCOMPARE(rec.storage_size_kB, 0x00100000u);
        QCOMPARE(rec.files_count, uint16_t(4));
        QCOMPARE(rec.files[1].fid, uint16_t(2));
        QCOMPARE(rec.files[1].rec_size, uint16_t(170));
        QCOMPARE(rec.files[1].last_index, TDUR207_file_info::kNoRecord);
    }

    // A record number splits into a file and a position: fileRecNo is recNo mod 10000, and fileNo
    // puts the fid in the top three bits above recNo / 10000. For example, 123456 in fid 2 gives 2
    // << 13 | 12 = 0x400C and 3456.
    void recordNumbers_data()
    {
        QTest::addColumn<uint16_t>("fid");
        QTest::addColumn<uint32_t>("recNo");
        QTest::addColumn<uint16_t>("fileNo");
        QTest::addColumn<uint16_t>("fileRecNo");
        QTest::newRow("P2 123456") << uint16_t(2) << 123456u << uint16_t(0x400C) << uint16_t(3456);
        QTest::newRow("P1 9999") << uint16_t(1) << 9999u << uint16_t(0x2000) << uint16_t(9999);
        QTest::newRow("P1 10000") << uint16_t(1) << 10000u << uint16_t(0x2001) << uint16_t(0);
        QTest::newRow("P1 30017") << uint16_t(1) << 30017u << uint16_t(0x2003) << uint16_t(17);
        QTest::newRow("history ring") << uint16_t(kDUR207FidMFile) << 42u << uint16_t(0xE000) << uint16_t(42);
    }
    void recordNumbers()
    {
        QFETCH(uint16_t, fid);
        QFETCH(uint32_t, recNo);
        QFETCH(uint16_t, fileNo);
        QFETCH(uint16_t, fileRecNo);
        QCOMPARE(DUR207FileNo(fid, recNo), fileNo);
        QCOMPARE(DUR207FileRecNo(recNo), fileRecNo);
        // Joining the two parts must give the original record number back.
        QCOMPARE(DUR207RecNoFromFile(fileNo, fileRecNo), recNo);
    }
};

QTEST_GUILESS_MAIN(TestDUR207Records)
#include "tst_dur207records.moc"
