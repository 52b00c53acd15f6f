// The simulated meter's register map and commands, driven through the
// register interface as a Modbus slave would, with the meter's clock moved
// by hand.

#include "SimMeter.h"
#include "SimOptions.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Builds the fixed meter every test starts from: a constant seed, so runs repeat (see
// sameSeedSameMeter), and a start instant of 2024-04-04 22:48:45. AHistoryDays says how many days
// of past records the profiles are filled with; 0 gives the shortest history. The PIN 4321 and
// access code 777 set here are the values the tests write to registers 240 and 0xFFFD.
TSimMeterOptions Options(int AHistoryDays = 3)
{
    TSimMeterOptions o;
    o.Seed = 5;
    ParseSimDateTime(QStringLiteral("2024-04-04 22:48:45"), o.Start);
    o.HistoryDays = AHistoryDays;
    // Ring sizes of profiles 1 to 4 in that order; profilesWrapOnTheirGrids relies on 50 for
    // profile 2 and searchByDate widens it to 200.
    o.Capacity = {60, 50, 30, 12};
    // Eight slots in the measurement ring, so ring indices in the tests are taken modulo 8 and
    // slot 8 is out of range.
    o.RingSize = 8;
    o.Pin = 4321;
    o.AccessCode = 777;
    return o;
}

// Reads ACount registers at AAddr on a fresh session, so no PIN or access grant applies to reads.
// The exception code is written to AEx only when the caller asks for it; on an exception the
// returned vector must not be assumed to hold ACount values.
std::vector<uint16_t> Read(TSimMeter &AMeter, uint16_t AAddr, uint16_t ACount, uint8_t *AEx = nullptr)
{
    TSimSession s;
    std::vector<uint16_t> v;
    const uint8_t ex = AMeter.ReadRegisters(3, AAddr, ACount, v, s);
    if (AEx)
        *AEx = ex;
    return v;
}

template <class T>
T ReadRec(TSimMeter &AMeter)
{
    // Reads exactly the register span the record type declares and decodes it, so a record's
    // address and size come from the type itself.
    return DUR207RecordFromRegisters<T>(Read(AMeter, T::kAddr, T::kRegCount));
}

template <class T>
uint8_t WriteRec(TSimMeter &AMeter, const T &ARec, TSimSession &ASession)
{
    // Encodes the record back into registers and writes it from its own address with the last flag
    // false; whether the write is accepted depends on the grants already held by ASession.
    return AMeter.WriteRegisters(T::kAddr, DUR207RecordToRegisters(ARec), ASession, false);
}

uint8_t Write(TSimMeter &AMeter, uint16_t AAddr, std::vector<uint16_t> AValues, TSimSession &ASession)
{
    return AMeter.WriteRegisters(AAddr, AValues, ASession, false);
}

// ALen counts registers, so the returned bytes are twice that, e.g. 78 registers give 156 bytes.
// Any nonzero return from ReadFileRecord yields a default QByteArray, which is null;
// ringAdvancesEvery320ms tests for that with isNull.
QByteArray FileRec(TSimMeter &AMeter, uint16_t AFile, uint16_t ARec, uint16_t ALen)
{
    TSimSession s;
    QByteArray d;
    if (AMeter.ReadFileRecord(AFile, ARec, ALen, d, s))
        return {};
    return d;
}

template <class V>
V At(const QByteArray &AData, int AOffset)
{
    V v;
    // memcpy reads a value at any byte offset without alignment trouble, in host byte order.
    std::memcpy(&v, AData.constData() + AOffset, sizeof v);
    return v;
}

// Packs a date and time into one word: year minus 2020 from bit 26, month from bit 22, day from
// bit 17, hour from bit 12, minute from bit 6, second in the low 6 bits. For example, 2024-04-04
// 12:00:00 gives (4<<26)|(4<<22)|(4<<17)|(12<<12) = 285786112.
uint32_t Packed(int AY, int AMo, int AD, int AH, int AMi, int AS)
{
    return (uint32_t(AY - 2020) << 26) | (uint32_t(AMo) << 22) | (uint32_t(AD) << 17) | (uint32_t(AH) << 12)
           | (uint32_t(AMi) << 6) | uint32_t(AS);
}

TDUR207_filerec_search_info SearchFor(TSimMeter &AMeter, uint16_t AFid, uint32_t ADt)
{
    TSimSession s;
    // A search starts by writing the profile id and then the packed time, low word first, to
    // register 1152. The result is read back at once; no clock advance is needed between the write
    // and the read.
    Write(AMeter, 1152, {AFid, uint16_t(ADt & 0xFFFF), uint16_t(ADt >> 16)}, s);
    return ReadRec<TDUR207_filerec_search_info>(AMeter);
}

} // namespace

class TstSimMeter : public QObject
{
    Q_OBJECT
private slots:
    // Each row reads one span. Exception 2 is expected where the span runs past the end of a
    // block, covers a write-only register, or is an area that cannot be read; 0 is expected where
    // the whole span is readable.
    void registerMap_data()
    {
        QTest::addColumn<int>("addr");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("exception");
        QTest::newRow("factory") << 0 << 28 << 0;
        QTest::newRow("gap after factory") << 0 << 29 << 2;
        QTest::newRow("pin is write-only") << 240 << 2 << 2;
        QTest::newRow("user and clock apart") << 256 << 33 << 0;
        QTest::newRow("measurement and gap") << 586 << 6 << 2;
        QTest::newRow("status") << 688 << 13 << 0;
        QTest::newRow("energy") << 744 << 18 << 0;
        QTest::newRow("statistics") << 768 << 38 << 0;
        QTest::newRow("statistics dt") << 864 << 54 << 0;
        QTest::newRow("line statistics") << 1008 << 9 << 0;
        QTest::newRow("storage") << 1024 << 74 << 0;
        QTest::newRow("search") << 1152 << 10 << 0;
        QTest::newRow("harmonics I and U together") << 1536 << 125 << 0;
        QTest::newRow("echo") << 1792 << 125 << 0;
        QTest::newRow("calibration result") << 0xF210 << 1 << 0;
        QTest::newRow("calibration parameters") << 0xF200 << 6 << 2;
        QTest::newRow("firmware info") << 0xF300 << 6 << 0;
        QTest::newRow("firmware record") << 0xF310 << 1 << 2;
    }
    void registerMap()
    {
        QFETCH(int, addr);
        QFETCH(int, count);
        QFETCH(int, exception);
        TSimMeter meter(Options(0));
        uint8_t ex = 0;
        const auto v = Read(meter, uint16_t(addr), uint16_t(count), &ex);
        QCOMPARE(int(ex), exception);
        // The length is checked only for successful reads, since a failed read need not fill the
        // vector.
        if (!exception)
            QCOMPARE(int(v.size()), count);
    }

    void factoryRegisters()
    {
        TSimMeter meter(Options(0));
        const auto r = Read(meter, 0, 28);
        QCOMPARE(r[0], uint16_t(0x5349)); // "SI": characters in reading order
        QCOMPARE(r[5], uint16_t(0x5A55)); // "ZU" of the product name
        // Two-register values are low word first, the order also used by the serial number written
        // in addressBySerialNumber.
        QCOMPARE(uint32_t(r[16] | (r[17] << 16)), 1240315u);
        // This serial number, 2070001, is the one addressBySerialNumber must match.
        QCOMPARE(uint32_t(r[23] | (r[24] << 16)), 2070001u);
        QCOMPARE(r[25], uint16_t(230));
        QCOMPARE(r[26], uint16_t(5000));
        const auto f = DUR207RecordFromRegisters<TDUR207_config_factory>(r);
        QCOMPARE(DUR207ProductName(f), QStringLiteral("ZUR207-230V5A"));
    }

    void liveValues_data()
    {
        QTest::addColumn<int>("voltage");
        QTest::addColumn<int>("current");
        QTest::addColumn<double>("phaseVoltage");
        QTest::newRow("230 V 5 A, CT 40") << 230 << 5000 << 230.0;
        QTest::newRow("57 V 5 A, VT 100") << 57 << 5000 << 5773.5;
        QTest::newRow("230 V 25 A direct") << 230 << 25000 << 230.0;
    }
    // Samples 20 instants one second apart and checks each against a balanced three-phase picture.
    // The phase voltage must be within 5 % of nominal, e.g. 230 V, or 57.735 × 100 = 5773.5 for
    // the 57 V row. The power factor must lie between 0.85 and 0.99, phases B and C must sit at
    // 120° and 240°, and the frequency at 50 Hz. The total power must equal the sum of the phases,
    // and apparent power must equal U·I/1000.
    void liveValues()
    {
        QFETCH(int, voltage);
        QFETCH(int, current);
        QFETCH(double, phaseVoltage);
        TSimMeterOptions o = Options(0);
        o.Voltage = uint16_t(voltage);
        o.CurrentmA = uint16_t(current);
        TSimMeter meter(o);
        for (int k = 0; k < 20; ++k) {
            meter.AdvanceTo(k * 1000);
            const auto m = ReadRec<TDUR207_measurement_values>(meter);
            // Samples that carry warnings are skipped rather than failed, since a simulated event
            // may pull values outside these bounds.
            if (m.status_warnings)
                continue; // an event in progress
            for (float u : {m.UrmsA, m.UrmsB, m.UrmsC})
                QVERIFY2(std::abs(u - phaseVoltage) < 0.05 * phaseVoltage, qPrintable(QString::number(u)));
            for (float pf : {m.PFmeanA, m.PFmeanB, m.PFmeanC})
                QVERIFY(pf >= 0.85f && pf <= 0.99f);
            QVERIFY(std::abs(m.UAngleB - 120) < 1 && std::abs(m.UAngleC - 240) < 1);
            QVERIFY(std::abs(m.Freq - 50) < 0.1);
            QVERIFY(m.THDUA > 0.5f && m.THDUA < 5.0f);
            QVERIFY(std::abs(m.PmeanT - (m.PmeanA + m.PmeanB + m.PmeanC)) < 1e-3 * std::abs(m.PmeanT) + 1e-6);
            QVERIFY(std::abs(m.SmeanA - m.UrmsA * m.IrmsA / 1000) < 1e-3 * m.SmeanA + 1e-6);
        }
    }

    void ringAdvancesEvery320ms()
    {
        TSimMeter meter(Options(0));
        meter.AdvanceTo(0);
        const auto s0 = ReadRec<TDUR207_status>(meter);
        QCOMPARE(s0.mfile_rec_count, uint16_t(8));
        // 3 × 320 ms moves the ring by exactly three slots, e.g. from index 6 to (6 + 3) % 8 = 1.
        meter.AdvanceTo(3 * 320);
        const auto s1 = ReadRec<TDUR207_status>(meter);
        QCOMPARE(s1.mfile_last_index, uint16_t((s0.mfile_last_index + 3) % 8));
        // The ring in time order: consecutive ticks 320 ms apart, the newest
        // at mfile_last_index and equal to the live measurement.
        uint32_t prev = 0;
        // Starting one past the newest slot visits the oldest first, so with k = 8 the loop ends
        // on mfile_last_index itself.
        for (int k = 1; k <= 8; ++k) {
            const QByteArray rec = FileRec(meter, 0xE000, uint16_t((s1.mfile_last_index + k) % 8), 78);
            QCOMPARE(rec.size(), 156);
            // The tick counter sits at byte 148 of each 156-byte ring record.
            const uint32_t ticks = At<uint32_t>(rec, 148);
            if (k > 1)
                QCOMPARE(ticks - prev, 320u);
            prev = ticks;
        }
        QCOMPARE(prev, meter.Measurement().system_time_ms);
        // The status clock may be ahead of the newest ring record by less than one tick interval.
        QVERIFY(s1.system_time_ms - prev < 320);
        // Slot 8 is one past the eight-slot ring and must fail.
        QVERIFY(FileRec(meter, 0xE000, 8, 78).isNull());
    }

    void pinGuardsProtectedWrites()
    {
        TSimMeter meter(Options(0));
        TSimSession s;
        const auto user = ReadRec<TDUR207_config_user>(meter);
        // Without the PIN both a user-config write and a clear code are refused with an
        // illegal-value exception, not an illegal-address one.
        QCOMPARE(WriteRec(meter, user, s), kExIllegalDataValue);
        QCOMPARE(Write(meter, 255, {0xC001}, s), kExIllegalDataValue);
        // Register 240 takes the PIN as two registers, low word first; a wrong PIN is refused and
        // grants nothing.
        QCOMPARE(Write(meter, 240, {1234, 0}, s), kExIllegalDataValue);
        QCOMPARE(Write(meter, 240, {4321, 0}, s), uint8_t(0));
        QCOMPARE(WriteRec(meter, user, s), uint8_t(0));
        TSimSession other; // the PIN counts on its own connection only
        QCOMPARE(WriteRec(meter, user, other), kExIllegalDataValue);
        // PIN change: the old PIN must be right; afterwards only the new one opens.
        QCOMPARE(Write(meter, 240, {1, 0, 99, 0}, s), kExIllegalDataValue);
        // A four-register write holds the old PIN followed by the new one; here the new PIN is
        // 0x5678 | 0x0001 << 16 = 0x15678.
        QCOMPARE(Write(meter, 240, {4321, 0, 0x5678, 0x0001}, s), uint8_t(0));
        QCOMPARE(Write(meter, 240, {4321, 0}, other), kExIllegalDataValue);
        // The second session opens with the new PIN even though the change was made on the first
        // session.
        QCOMPARE(Write(meter, 240, {0x5678, 0x0001}, other), uint8_t(0));
        QCOMPARE(meter.Pin(), 0x15678u);
    }

    void userConfiguration_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("exception");
        QTest::newRow("address 0") << "modbus_address" << 0 << 3;
        QTest::newRow("address 248") << "modbus_address" << 248 << 3;
        QTest::newRow("address 17") << "modbus_address" << 17 << 0;
        QTest::newRow("baud index 5") << "modbus_baudrate" << 5 << 3;
        QTest::newRow("voltage ratio on 230 V") << "VTR" << 2 << 3;
        QTest::newRow("delta on 230 V") << "mode_3p3w" << 1 << 3;
        QTest::newRow("meter constant 499") << "meter_constant" << 499 << 3;
        QTest::newRow("current ratio 200") << "CTR" << 200 << 0;
        QTest::newRow("sag threshold 100") << "voltage_sag_Th" << 100 << 3;
    }
    // Each row changes one field of an otherwise unchanged user config, written with the PIN
    // granted. A refused write must leave the stored record byte for byte as before. An accepted
    // write must store exactly what was sent. The memcmp therefore covers the whole record,
    // including fields the row did not touch.
    void userConfiguration()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(int, exception);
        TSimMeter meter(Options(0));
        TSimSession s;
        QCOMPARE(Write(meter, 240, {4321, 0}, s), uint8_t(0));
        auto user = ReadRec<TDUR207_config_user>(meter);
        const auto before = user;
        const uint16_t v = uint16_t(value);
        if (field == "modbus_address") user.modbus_address = v;
        if (field == "modbus_baudrate") user.modbus_baudrate = v;
        if (field == "VTR") user.VTR = v;
        if (field == "mode_3p3w") user.mode_3p3w = v;
        if (field == "meter_constant") user.meter_constant = v;
        if (field == "CTR") user.CTR = v;
        if (field == "voltage_sag_Th") user.voltage_sag_Th = v;
        QCOMPARE(int(WriteRec(meter, user, s)), exception);
        const auto after = ReadRec<TDUR207_config_user>(meter);
        QCOMPARE(std::memcmp(&after, exception ? &before : &user, sizeof after), 0);
    }

    void baudChangeIsAnnounced()
    {
        TSimMeter meter(Options(0));
        int announced = 0;
        // The callback records the baud rate the meter announces when its serial speed setting
        // changes.
        meter.OnBaudChanged = [&](int ABaud) { announced = ABaud; };
        TSimSession s;
        Write(meter, 240, {4321, 0}, s);
        // Register 257 is one past the user config base at 256; writing index 0 there is expected
        // to announce 9600.
        QCOMPARE(Write(meter, 257, {0}, s), uint8_t(0));
        QCOMPARE(announced, 9600);
    }

    void clearCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("exception");
        QTest::addColumn<bool>("energy");
        QTest::addColumn<bool>("statistics");
        QTest::addColumn<bool>("lineStatistics");
        QTest::addColumn<int>("profileMask");
        QTest::newRow("line statistics") << 0xC001 << 0 << false << false << true << 0;
        QTest::newRow("statistics") << 0xC002 << 0 << false << true << false << 0;
        QTest::newRow("energy") << 0xC004 << 0 << true << false << false << 0;
        QTest::newRow("P1 and P2") << 0xC030 << 0 << false << false << false << 0x3;
        QTest::newRow("P4") << 0xC080 << 0 << false << false << false << 0x8;
        QTest::newRow("everything") << 0xCFFF << 0 << true << true << true << 0xF;
        QTest::newRow("unknown bit") << 0xC008 << 3 << false << false << false << 0;
        QTest::newRow("not a clear code") << 0x1234 << 3 << false << false << false << 0;
    }
    // Each row writes one code to register 255 on a meter with five days of history. It then
    // checks which stores were emptied: energy, statistics, line statistics and profiles 1 to 4.
    // From the rows, bits 0, 1 and 2 select line statistics, statistics and energy, and bits 4 to
    // 7 select profiles 1 to 4. 0xC008 and 0x1234 are refused with exception 3 and change nothing.
    void clearCodes()
    {
        QFETCH(int, code);
        QFETCH(int, exception);
        QFETCH(bool, energy);
        QFETCH(bool, statistics);
        QFETCH(bool, lineStatistics);
        QFETCH(int, profileMask);
        TSimMeter meter(Options(5)); // back into March: every profile holds records
        meter.CountAnswer(true);
        TSimSession s;
        Write(meter, 240, {4321, 0}, s);
        const auto e0 = ReadRec<TDUR207_energy>(meter);
        const auto st0 = ReadRec<TDUR207_statistics>(meter);
        // Both counters must start nonzero, or a clear could not be told apart from an untouched
        // store.
        QVERIFY(e0.AP_energy_kWh > 0 && st0.restart_count > 0);
        QCOMPARE(int(Write(meter, 255, {uint16_t(code)}, s)), exception);
        const auto e = ReadRec<TDUR207_energy>(meter);
        QCOMPARE(e.AP_energy_kWh == 0, energy);
        const auto st = ReadRec<TDUR207_statistics>(meter);
        QCOMPARE(st.restart_count == 0, statistics);
        // Clearing statistics zeroes the energy clear count, and clearing energy then counts one,
        // so 0xCFFF leaves 0 + 1 = 1. An energy-only clear leaves the old count plus one.
        QCOMPARE(st.energy_clear_count, uint16_t((statistics ? 0 : st0.energy_clear_count) + (energy ? 1 : 0)));
        QCOMPARE(ReadRec<TDUR207_statistics_MB>(meter).tx_packets_count == 0, lineStatistics);
        const auto si = ReadRec<TDUR207_storage_info>(meter);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(si.files[k].rec_count == 0, bool(profileMask & (1 << k)));
            if (profileMask & (1 << k))
                QCOMPARE(si.files[k].last_index, TDUR207_file_info::kNoRecord);
        }
    }

    void restartSequence()
    {
        TSimMeter meter(Options(0));
        TSimSession s;
        QCOMPARE(Write(meter, 240, {4321, 0}, s), uint8_t(0));
        // The restart takes two writes to 0xFFFF in order; the second value on its own is refused.
        QCOMPARE(Write(meter, 0xFFFF, {0x5658}, s), kExIllegalDataValue); // second half alone
        meter.AdvanceTo(1000);
        const auto before = ReadRec<TDUR207_status>(meter);
        const uint16_t restarts = ReadRec<TDUR207_statistics>(meter).restart_count;
        // The meter starts with an uptime already above one hour, so the reset to under 3 s after
        // the restart is visible.
        QVERIFY(before.system_time_ms > 3600000);
        QCOMPARE(Write(meter, 0xFFFF, {0x8920}, s), uint8_t(0));
        QCOMPARE(Write(meter, 0xFFFF, {0x5658}, s), uint8_t(0));
        meter.AdvanceTo(1200);
        // The meter is still booting 200 ms after the restart sequence and has finished by 3000
        // ms.
        QVERIFY(meter.IsBooting());
        meter.AdvanceTo(3000);
        QVERIFY(!meter.IsBooting());
        const auto after = ReadRec<TDUR207_status>(meter);
        QVERIFY2(after.system_time_ms < 3000, qPrintable(QString::number(after.system_time_ms)));
        QCOMPARE(after.system_days, uint16_t(0));
        QCOMPARE(ReadRec<TDUR207_statistics>(meter).restart_count, uint16_t(restarts + 1));
        // The ring keeps its place and goes on.
        const int advanced = (after.mfile_last_index - before.mfile_last_index + 8) % 8;
        QVERIFY2(advanced == 6 || advanced == 7, qPrintable(QString::number(advanced)));
        // Grants made before the restart are gone.
        QCOMPARE(Write(meter, 255, {0xC001}, s), kExIllegalDataValue);
    }

    // The write to 244 carries the serial number, low word first, followed by the new unit
    // address, with the last flag set to true. A mismatched serial or address 0 is refused and
    // leaves the unit id as it was. The accepted address also shows up in the user config record.
    void addressBySerialNumber()
    {
        TSimMeter meter(Options(0));
        TSimSession s;
        // 2070001 = 31 × 65536 + 38385, so hi is 31 and lo is 38385.
        const uint16_t lo = 2070001 & 0xFFFF, hi = 2070001 >> 16;
        QCOMPARE(meter.WriteRegisters(244, {lo, hi, 17}, s, true), uint8_t(0));
        QCOMPARE(meter.UnitId(), uint8_t(17));
        QCOMPARE(meter.WriteRegisters(244, {uint16_t(lo + 1), hi, 18}, s, true), kExIllegalDataValue);
        QCOMPARE(meter.WriteRegisters(244, {lo, hi, 0}, s, true), kExIllegalDataValue);
        QCOMPARE(meter.UnitId(), uint8_t(17));
        QCOMPARE(ReadRec<TDUR207_config_user>(meter).modbus_address, uint16_t(17));
    }

    void factoryAccess()
    {
        TSimMeter meter(Options(0));
        TSimSession s;
        auto f = ReadRec<TDUR207_config_factory>(meter);
        f.serial_number = 4242;
        // Without the access code a factory-config write is refused as an illegal address, unlike
        // the PIN-guarded writes, which are refused as illegal values.
        QCOMPARE(WriteRec(meter, f, s), kExIllegalDataAddress);
        // 0xFFFD takes the access code as two registers; 776 is one off the configured 777 and is
        // refused.
        QCOMPARE(Write(meter, 0xFFFD, {776, 0}, s), kExIllegalDataValue);
        QCOMPARE(WriteRec(meter, f, s), kExIllegalDataAddress);
        QCOMPARE(Write(meter, 0xFFFD, {777, 0}, s), uint8_t(0));
        QCOMPARE(WriteRec(meter, f, s), uint8_t(0));
        QCOMPARE(ReadRec<TDUR207_config_factory>(meter).serial_number, 4242u);
        QCOMPARE(DUR207VendorName(ReadRec<TDUR207_config_factory>(meter)), QStringLiteral("SIMULATOR"));
    }

    void calibrationSteps()
    {
        TSimMeter meter(Options(0));
        TSimSession s;
        // Writes one calibration step and returns minus the exception on refusal. Otherwise it
        // returns the result register at 0xF210 after 640 ms, two ring ticks. Results seen here
        // are 0 for done, 1 for a bad step or parameter, and 2 for the bench being in the wrong
        // state.
        auto step = [&](uint16_t AId, uint16_t APhase, float ARef = 0, uint32_t AConst = 0) -> int {
            const TDUR207_calibration_parameters p{AId, APhase, ARef, AConst};
            const uint8_t ex = WriteRec(meter, p, s);
            if (ex)
                return -ex;
            meter.AdvanceTo(meter.Elapsed() + 640); // let the bench settle
            return Read(meter, 0xF210, 1)[0];
        };
        QCOMPARE(step(0, 1), -2); // no factory access
        QCOMPARE(Write(meter, 0xFFFD, {777, 0}, s), uint8_t(0));
        QCOMPARE(step(9, 1), 1);    // no such step
        // Step 1 is refused until step 0 has run, so the steps must be taken in order.
        QCOMPARE(step(1, 1), 2);    // bench not at zero voltage yet
        QCOMPARE(step(0, 0), 0);
        // Bit 0x1000 of the error word stays set from step 0 until step 7 ends calibration.
        QVERIFY(ReadRec<TDUR207_status>(meter).status_errors & 0x1000);
        QVERIFY(ReadRec<TDUR207_measurement_values>(meter).UrmsA < 1.0f); // bench: U1 = 0, I1 = 0
        QCOMPARE(step(1, 2), 2);    // wrong phase for the bench
        QCOMPARE(step(1, 1), 0);
        QCOMPARE(step(1, 2), 0);
        QCOMPARE(step(1, 3), 0);
        QCOMPARE(step(2, 1), 0);
        QCOMPARE(step(2, 2), 0);
        QCOMPARE(step(2, 3), 0);
        // 180 V is about 21.7 % below 230 V, past the 20 % limit; the lowest accepted value is 230
        // × 0.8 = 184 V.
        QCOMPARE(step(3, 0, 180.0f), 1); // reference more than 20 % off
        QCOMPARE(step(3, 0, 230.0f), 0);
        const auto m = ReadRec<TDUR207_measurement_values>(meter);
        QVERIFY(std::abs(m.IrmsA - 5.0f) < 0.05f && m.IrmsB < 0.01f); // bench: I1 = In
        QCOMPARE(step(4, 1, 5.0f), 0);
        QCOMPARE(step(4, 2, 5.0f), 0);
        QCOMPARE(step(4, 3, 5.0f), 0);
        QCOMPARE(step(5, 1, 0, 1000), 1); // constant too small
        QCOMPARE(step(5, 1, 0, 100000), 0);
        // After step 5 the meter reports a 3000 ms processing delay, which the caller takes once.
        QCOMPARE(meter.TakeProcessingDelay(), 3000); // counting meter pulses takes a while
        QCOMPARE(step(7, 0), 0);
        QCOMPARE(ReadRec<TDUR207_status>(meter).status_errors & 0x1000, 0);
    }

    void firmwareUpdate_data()
    {
        QTest::addColumn<bool>("goodCrc");
        QTest::addColumn<int>("status");
        QTest::newRow("image intact") << true << 2;
        QTest::newRow("CRC mismatch") << false << 4;
    }
    // Sends a 300-byte image in 128-byte blocks, first with access 0 and then again with access 1,
    // the verify pass. It then writes the image size and CRC with status 1 and restarts the meter.
    // The status stays 1 at 2000 ms, and by 6000 ms it is 2 for a matching CRC and 4 for a
    // mismatch.
    void firmwareUpdate()
    {
        QFETCH(bool, goodCrc);
        QFETCH(int, status);
        TSimMeter meter(Options(0));
        TSimSession s;
        QCOMPARE(ReadRec<TDUR207_fw_update_info>(meter).bldr_ver, uint16_t(1));
        // The CRC routine is pinned with the conventional nine-character test input before it is
        // used for the image.
        QCOMPARE(TSimMeter::ImageCRC32(reinterpret_cast<const uint8_t *>("123456789"), 9), 0x340BC6D9u);
        std::vector<uint8_t> image(300);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint8_t(i * 7);
        for (uint16_t access : {uint16_t(0), uint16_t(1)}) {
            // Indices 0 to 3 send four blocks, 512 bytes in all; bytes past the 300-byte image
            // stay 0xFF.
            for (uint16_t idx = 0; idx <= 300 / 128 + 1; ++idx) {
                TDUR207_fw_update_rec rec{};
                rec.size = 128;
                rec.index = idx;
                rec.access = access;
                std::memset(rec.buf, 0xFF, 128);
                for (size_t i = 0; i < 128 && idx * 128 + i < image.size(); ++i)
                    rec.buf[i] = image[idx * 128 + i];
                QCOMPARE(WriteRec(meter, rec, s), uint8_t(0));
            }
        }
        TDUR207_fw_update_rec wrong{};
        wrong.size = 128;
        wrong.access = 1;
        // A verify of block 0 with an all-zero buffer must fail, since block 0 holds the image
        // bytes.
        QCOMPARE(WriteRec(meter, wrong, s), kExIllegalDataValue); // verify finds a different block
        auto info = ReadRec<TDUR207_fw_update_info>(meter);
        info.status = 1;
        info.size = 300;
        // Flipping the low bit gives a CRC that cannot match, for the failing row.
        info.crc = TSimMeter::ImageCRC32(image.data(), image.size()) ^ (goodCrc ? 0u : 1u);
        QCOMPARE(WriteRec(meter, info, s), uint8_t(0));
        Write(meter, 0xFFFF, {0x8920}, s);
        Write(meter, 0xFFFF, {0x5658}, s);
        meter.AdvanceTo(2000);
        QCOMPARE(ReadRec<TDUR207_fw_update_info>(meter).status, uint16_t(1));
        meter.AdvanceTo(6000);
        QCOMPARE(int(ReadRec<TDUR207_fw_update_info>(meter).status), status);
    }

    void searchByDate_data()
    {
        QTest::addColumn<int>("fid");
        QTest::addColumn<uint>("searched");
        QTest::addColumn<int>("code");
        QTest::addColumn<uint>("found"); // 0: the oldest, 1: the newest record
        QTest::newRow("invalid profile") << 5 << Packed(2024, 4, 4, 12, 0, 0) << 8 << 0u;
        QTest::newRow("invalid date") << 2 << Packed(2024, 13, 4, 12, 0, 0) << 8 << 0u;
        QTest::newRow("zero date") << 2 << 0u << 8 << 0u;
        QTest::newRow("before the oldest") << 2 << Packed(2020, 1, 1, 0, 0, 0) << 0 << 0u;
        QTest::newRow("on a record") << 2 << Packed(2024, 4, 4, 12, 0, 0) << 0 << Packed(2024, 4, 4, 12, 0, 0);
        QTest::newRow("between records") << 2 << Packed(2024, 4, 4, 12, 7, 1) << 0 << Packed(2024, 4, 4, 12, 15, 0);
        QTest::newRow("after the newest") << 2 << Packed(2030, 1, 1, 0, 0, 0) << 0 << 1u;
        QTest::newRow("day profile") << 3 << Packed(2024, 4, 2, 8, 0, 0) << 0 << Packed(2024, 4, 3, 0, 0, 0);
    }
    // Profile 2 is widened to 200 quarter hours, 50 hours back from the start, so 2024-04-04 12:00
    // lies inside it. Code 8 is expected for a bad profile id or date, including 0; the echoed fid
    // and date are checked even then. On success the found record is the first at or after the
    // searched time, e.g. 12:07:01 finds 12:15:00. Times before the oldest record give the oldest
    // one; times after the newest give the newest.
    void searchByDate()
    {
        QFETCH(int, fid);
        QFETCH(uint, searched);
        QFETCH(int, code);
        QFETCH(uint, found);
        TSimMeterOptions o = Options(3);
        o.Capacity = {60, 200, 30, 12};
        TSimMeter meter(o);
        const auto r = SearchFor(meter, uint16_t(fid), searched);
        QCOMPARE(r.fid, uint16_t(fid));
        QCOMPARE(r.search_dt, searched);
        QCOMPARE(int(r.result_code), code);
        if (code)
            return;
        const auto fi = ReadRec<TDUR207_storage_info>(meter).files[fid - 1];
        // found = 0 or 1 select the profile's first or last time; any other value is an expected
        // packed time.
        const uint32_t expected = found == 0 ? fi.dt_first : found == 1 ? fi.dt_last : found;
        QCOMPARE(r.result_dt, expected);
        // The result index equals the low 13 bits of the file number × 10000 plus the record
        // number, and the file number's top 3 bits hold the profile id.
        QCOMPARE(uint32_t((r.result_file_no & 0x1FFF) * 10000 + r.result_rec_no), r.result_index);
        QCOMPARE(r.result_file_no >> 13, fid);
        const QByteArray rec = FileRec(meter, r.result_file_no, r.result_rec_no, 85);
        // A profile record read starts with a 16-bit status, 0 here, followed by the packed time
        // at byte 2.
        QCOMPARE(At<uint16_t>(rec, 0), uint16_t(0));
        QCOMPARE(At<uint32_t>(rec, 2), expected);
    }

    void emptyProfileSearch()
    {
        TSimMeter meter(Options(0));
        TSimSession s;
        Write(meter, 240, {4321, 0}, s);
        // 0xC040 empties profile 3, so a search there returns code 3.
        Write(meter, 255, {0xC040}, s);
        QCOMPARE(SearchFor(meter, 3, Packed(2024, 4, 4, 0, 0, 0)).result_code, uint16_t(3));
        // A read past the end carries the storage code in its status.
        QCOMPARE(At<uint16_t>(FileRec(meter, 0x6000, 0, 85), 0), uint16_t(8));
    }

    void profilesWrapOnTheirGrids()
    {
        TSimMeter meter(Options(3)); // P2 holds 50 quarter hours of 3 days
        const auto si = ReadRec<TDUR207_storage_info>(meter);
        QCOMPARE(si.files_count, uint16_t(4));
        const TDUR207_file_info p2 = si.files[1];
        QCOMPARE(p2.fid, uint16_t(2));
        QCOMPARE(p2.rec_size, uint16_t(170));
        QCOMPARE(p2.rec_count, 50u);
        // Wrapping shows as the newest slot holding an earlier time than slot 0; the one exception
        // is a ring that has just filled, with last index 49.
        QVERIFY(p2.dt_rec_n1 < p2.dt_rec_0 || p2.last_index == 49); // wrapped unless the ring just filled
        const TSimProfile &prof = meter.Profile(2);
        uint32_t prev = 0;
        for (uint32_t k = 1; k <= 50; ++k) {
            // Visiting (last_index + k) % 50 for k = 1..50 goes from oldest to newest and ends on
            // the newest.
            const uint32_t dt = prof.DateTime((p2.last_index + k) % 50);
            QCOMPARE(dt & 0x3F, 0u);                      // second 0
            QCOMPARE(((dt >> 6) & 0x3F) % 15, 0u);         // quarter-hour grid
            if (prev)
                QCOMPARE(dt > prev, true);
            prev = dt;
        }
        QCOMPARE(prev, p2.dt_last);
        for (uint32_t i = 0; i < si.files[2].rec_count; ++i)
            QCOMPARE(meter.Profile(3).DateTime(i) & 0x1FFFF, 0u); // midnight
        for (uint32_t i = 0; i < si.files[3].rec_count; ++i)
            QCOMPARE(meter.Profile(4).DateTime(i) & 0x3FFFF, 1u << 17); // first day, midnight
        // A new quarter hour adds a record as time goes on.
        meter.AdvanceTo(20 * 60000);
        QCOMPARE(ReadRec<TDUR207_storage_info>(meter).files[1].last_index, (p2.last_index + 1) % 50);
    }

    void streamRecordLayout()
    {
        TSimMeter meter(Options(0));
        const auto fi = ReadRec<TDUR207_storage_info>(meter).files[0];
        QCOMPARE(fi.rec_size, uint16_t(242));
        // 121 registers read all 242 bytes of the newest stream record.
        const QByteArray rec = FileRec(meter, DUR207FileNo(1, fi.last_index), DUR207FileRecNo(fi.last_index), 121);
        QCOMPARE(rec.size(), 242);
        QCOMPARE(At<uint16_t>(rec, 0), uint16_t(0));
        // Byte 6 holds the item count, and each item is 5 bytes from byte 7: an id byte and a
        // 4-byte value. 47 items fill 7 + 47 × 5 = 242 bytes.
        const int count = uint8_t(rec[6]);
        QVERIFY(count > 0 && count <= 47);
        // Default stream: "%" tick item, then PmeanT, UrmsA..C and IrmsA..C.
        const QList<int> ids{37, 0, 16, 17, 18, 19, 20, 21};
        uint32_t prevTicks = 0;
        int groups = 0;
        for (int i = 0; i < count; ++i) {
            const int id = uint8_t(rec[7 + 5 * i]);
            if (id == 36)
                continue; // an event item may follow the tick
            if (id == 37) {
                const uint32_t ticks = At<uint32_t>(rec, 8 + 5 * i);
                // Successive tick items of one record must be one 320 ms tick apart.
                if (groups++)
                    QCOMPARE(ticks - prevTicks, 320u);
                prevTicks = ticks;
            }
        }
        QCOMPARE(uint8_t(rec[7]), uint8_t(37));
        for (int i = 1; i < 8; ++i)
            QCOMPARE(int(uint8_t(rec[7 + 5 * i])), ids[i]);
        // Each group has eight items, so the count is a multiple of eight.
        QCOMPARE(groups, count / 8);
        // Item 2 starts at byte 17, and its value at byte 18.
        QVERIFY(At<float>(rec, 7 + 5 * 2 + 1) > 200.0f); // UrmsA
    }

    void energyFollowsPower()
    {
        TSimMeter meter(Options(0));
        meter.AdvanceTo(0);
        const auto e0 = ReadRec<TDUR207_energy>(meter);
        double sumKW = 0;
        // Two hundred ticks of 320 ms are 64 s; PmeanT is summed once per tick.
        for (int k = 1; k <= 200; ++k) {
            meter.AdvanceTo(k * 320);
            sumKW += meter.Measurement().PmeanT;
        }
        const auto e1 = ReadRec<TDUR207_energy>(meter);
        const double wh = (DUR207EnergyValue(e1.AP_energy_kWh, e1.AP_energy_Wh)
                           - DUR207EnergyValue(e0.AP_energy_kWh, e0.AP_energy_Wh)) * 1000.0;
        // The expected energy is kW × 1000 × 0.32 s / 3600 in Wh. The tolerance is 2 % plus 2 Wh,
        // since PmeanT is one sample per tick.
        const double expected = sumKW * 1000.0 * 0.32 / 3600.0;
        QVERIFY2(std::abs(wh - expected) < 0.02 * expected + 2.0, qPrintable(QString("%1 %2").arg(wh).arg(expected)));
    }

    void statisticsFromHistory()
    {
        // Thirty-five days of history give enough simulated sags for the 5 to 100 range and
        // nonzero statistic times.
        TSimMeter meter(Options(35));
        const auto st = ReadRec<TDUR207_statistics>(meter);
        const auto dt = ReadRec<TDUR207_statistics_dt>(meter);
        const int sags = st.ThU_sag_count_A + st.ThU_sag_count_B + st.ThU_sag_count_C;
        QVERIFY2(sags >= 5 && sags <= 100, qPrintable(QString::number(sags)));
        QVERIFY(st.max_UrmsA > 230.0f && st.min_Temp < st.max_Temp);
        QVERIFY(dt.dt_last_restart != 0 && dt.dt_last_max_Temp != 0);
        // The last restart can lie no later than the start instant.
        QVERIFY(dt.dt_last_restart <= Packed(2024, 4, 4, 22, 48, 45));
    }

    void sameSeedSameMeter()
    {
        TSimMeter a(Options(2)), b(Options(2));
        TSimMeterOptions other = Options(2);
        other.Seed = 6;
        TSimMeter c(other);
        for (TSimMeter *m : {&a, &b, &c})
            m->AdvanceTo(5000);
        // Three 50-register blocks from 512, 744 and 768 must be identical for equal seeds and
        // differ for seed 6.
        for (uint16_t addr : {uint16_t(512), uint16_t(744), uint16_t(768)}) {
            QCOMPARE(Read(a, addr, 50), Read(b, addr, 50));
            QVERIFY(Read(a, addr, 50) != Read(c, addr, 50));
        }
        QCOMPARE(Read(a, 1024, 74), Read(b, 1024, 74));
    }

    void echoArea()
    {
        TSimMeter meter(Options(0));
        TSimSession s;
        QCOMPARE(Write(meter, 1792, {1, 2, 3}, s), uint8_t(0));
        QCOMPARE(Read(meter, 1792, 4), (std::vector<uint16_t>{1, 2, 3, 0}));
        QCOMPARE(Write(meter, 1915, {1, 2}, s), uint8_t(0));
        // The echo area runs from 1792 to 1916: two registers at 1915 end on 1916, but at 1916
        // they would reach 1917.
        QCOMPARE(Write(meter, 1916, {1, 2}, s), kExIllegalDataAddress);
    }

    void clockSetting()
    {
        TSimMeter meter(Options(0));
        TSimSession s;
        const TDUR207_RTC rtc{2025, 1, 31, 23, 59, 58};
        QCOMPARE(WriteRec(meter, rtc, s), kExIllegalDataValue); // no PIN
        Write(meter, 240, {4321, 0}, s);
        // February 30 is refused as an illegal value even with the PIN.
        QCOMPARE(WriteRec(meter, TDUR207_RTC{2025, 2, 30, 0, 0, 0}, s), kExIllegalDataValue);
        QCOMPARE(WriteRec(meter, rtc, s), uint8_t(0));
        // Three seconds after 2025-01-31 23:59:58 the clock has rolled over month end to
        // 2025-02-01 00:00:01.
        meter.AdvanceTo(meter.Elapsed() + 3000);
        const auto now = ReadRec<TDUR207_RTC>(meter);
        QCOMPARE(now.month, uint16_t(2));
        QCOMPARE(now.second, uint16_t(1));
        // The status register mirrors the clock in the same packed layout that Packed builds.
        QCOMPARE(ReadRec<TDUR207_status>(meter).rtc_as_uint, Packed(2025, 2, 1, 0, 0, 1));
    }
};

QTEST_GUILESS_MAIN(TstSimMeter)
#include "tst_simmeter.moc"
