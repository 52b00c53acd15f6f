// The card folder written by the simulator, read back byte by byte with the
// offsets of the card file tables (not through the record structs), and
// compared with what the same meter answers online.

#include "SimCard.h"
#include "SimMeter.h"
#include "SimOptions.h"

#include <QtTest>

#include <cstring>

namespace {

// Returns an empty array if the file cannot be opened, so a missing file fails the size checks
// instead of throwing.
QByteArray Load(const QDir &ADir, const QString &AName)
{
    QFile f(ADir.filePath(AName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

uint16_t U16(const QByteArray &AData, int AOffset)
{
    // Little-endian: bytes 0x34, 0x12 give 0x1234; the uint8_t casts stop a negative char from
    // sign-extending into the high byte.
    return uint16_t(uint8_t(AData[AOffset]) | (uint8_t(AData[AOffset + 1]) << 8));
}

uint32_t U32(const QByteArray &AData, int AOffset)
{
    // The low word comes first, matching the byte order of the file contents.
    return uint32_t(U16(AData, AOffset)) | (uint32_t(U16(AData, AOffset + 2)) << 16);
}

// Reads holding registers (function 3) with a fresh simulator session, as a client would online.
std::vector<uint16_t> Read(TSimMeter &AMeter, uint16_t AAddr, uint16_t ACount)
{
    TSimSession s;
    std::vector<uint16_t> v;
    AMeter.ReadRegisters(3, AAddr, ACount, v, s);
    return v;
}

} // namespace

class TstSimCard : public QObject
{
    Q_OBJECT
private slots:
    void cardFolder()
    {
        TSimMeterOptions o;
        o.Seed = 11;
        QVERIFY(ParseSimDateTime(QStringLiteral("2024-04-04 22:48:45"), o.Start));
        o.HistoryDays = 3;
        // Record capacity per file 1 to 4; file 2 gets 100 records, which the wrapped-ring check
        // below depends on.
        o.Capacity = {40, 100, 30, 12};
        TSimMeter meter(o);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString path = tmp.filePath(QStringLiteral("DUR207"));
        SimWriteCard(meter, path);
        const QDir dir(path);

        // Record size in bytes for files 1 to 4; each file starts with a 6-byte header of file id,
        // 1 and record size.
        const int recSize[] = {242, 170, 170, 170};
        for (int fid = 1; fid <= 4; ++fid) {
            const QByteArray data = Load(dir, QStringLiteral("file%1.qld").arg(fid));
            const QByteArray index = Load(dir, QStringLiteral("file%1.qli").arg(fid));
            QVERIFY(data.size() >= 6);
            QCOMPARE(U16(data, 0), uint16_t(fid));
            QCOMPARE(U16(data, 2), uint16_t(1));
            QCOMPARE(U16(data, 4), uint16_t(recSize[fid - 1]));
            QCOMPARE((data.size() - 6) % recSize[fid - 1], 0);
            const int n = (data.size() - 6) / recSize[fid - 1];
            // The index holds 4 bytes per record, so its size fixes the record count as well.
            QCOMPARE(index.size(), 4 * n);
            QCOMPARE(uint32_t(n), meter.StorageInfo().files[fid - 1].rec_count);
            for (int i = 0; i < n; ++i) {
                const int rec = 6 + i * recSize[fid - 1];
                QCOMPARE(U32(index, 4 * i), U32(data, rec + 2)); // index entry = record datetime
                // The same record online, as a function-20 read delivers it.
                TSimSession s;
                QByteArray online;
                // The file id goes into the top bits and the record index is split into blocks of
                // 10000, e.g. file 2, record 12345 reads file (2<<13)|1 = 16385, record 2345; the
                // length is in registers, 170 bytes giving 85, and 0 means no exception.
                QCOMPARE(meter.ReadFileRecord(uint16_t((fid << 13) | (i / 10000)), uint16_t(i % 10000),
                                              uint16_t(recSize[fid - 1] / 2), online, s),
                         uint8_t(0));
                QCOMPARE(online, data.mid(rec, recSize[fid - 1]));
            }
        }
        // P2 holds 3 days of quarter hours in 100 records: a wrapped ring.
        const TDUR207_file_info p2 = meter.StorageInfo().files[1];
        // A last_index below the final slot means writing went round the ring.
        QVERIFY(p2.last_index < 99);
        const QByteArray p2data = Load(dir, QStringLiteral("file2.qld"));
        // Slot 0 holds a later datetime than slot 99, so it was overwritten after slot 99 was
        // written.
        QVERIFY(U32(p2data, 6 + 2) > U32(p2data, 6 + 99 * 170 + 2));

        // Factory block: characters in reading order, integers little-endian.
        const QByteArray cfgf = Load(dir, QStringLiteral("QCFGF.BIN"));
        QCOMPARE(cfgf.size(), 56);
        QCOMPARE(cfgf.left(10), QByteArray("SIMULATOR\0", 10));
        QCOMPARE(cfgf.mid(10, 13), QByteArray("ZUR207-230V5A"));
        QCOMPARE(U32(cfgf, 32), 1240315u);
        QCOMPARE(U16(cfgf, 44), uint16_t(207));
        QCOMPARE(U32(cfgf, 46), 2070001u);
        QCOMPARE(U16(cfgf, 50), uint16_t(230));
        QCOMPARE(U16(cfgf, 52), uint16_t(5000));

        // The other snapshots equal the register images of their blocks.
        struct TSnap
        {
            const char *Name;
            uint16_t Addr, Count;
        };
        // Each snapshot is the register block read from Addr, stored as 2 little-endian bytes per
        // register.
        for (const TSnap &snap : {TSnap{"QCFGU.BIN", 256, 33}, TSnap{"QKWH.BIN", 744, 18},
                                  TSnap{"QSTAT.BIN", 768, 38}, TSnap{"QSTATDT.BIN", 864, 54}}) {
            const QByteArray file = Load(dir, QLatin1String(snap.Name));
            QCOMPARE(file.size(), 2 * snap.Count);
            const auto regs = Read(meter, snap.Addr, snap.Count);
            for (int k = 0; k < snap.Count; ++k)
                QCOMPARE(U16(file, 2 * k), regs[k]);
        }
        QCOMPARE(U16(Load(dir, QStringLiteral("QCFGU.BIN")), 0), uint16_t(1)); // modbus_address
    }

    void unwritableFolder()
    {
        TSimMeterOptions o;
        // No history keeps the meter small, since the write must fail before any data matters.
        o.HistoryDays = 0;
        TSimMeter meter(o);
        QTemporaryDir tmp;
        QFile blocker(tmp.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The target path is an existing regular file, so no folder can be made there and
        // SimWriteCard throws std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SimWriteCard(meter, tmp.filePath(QStringLiteral("file"))));
    }
};

QTEST_GUILESS_MAIN(TstSimCard)
#include "tst_simcard.moc"
