/*
 * Checks PackageCRC32 and ImageCRC16 against fixed expected values for the same inputs, one data
 * row per input. The empty row pins that a zero-length range returns 0 from both functions rather
 * than any preset register value.
 */
#include "service/CRC.h"

#include <QtTest>

class TestCRC : public QObject
{
    Q_OBJECT
private slots:
    void checksums_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<uint>("crc32");
        QTest::addColumn<uint>("crc16");
        QTest::newRow("digits 1-9") << QByteArray("123456789") << 0x340BC6D9u << 0xA69Du;
        QTest::newRow("abc") << QByteArray("abc") << 0xCADBBE3Du << 0xD278u;
        // JAMCRC of one zero byte: table entry 0xFF (0x2D02EF8D) xor 0x00FFFFFF.
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0x2DFD1072u << 0xE1F0u;
        QTest::newRow("empty range is 0, not the preset") << QByteArray() << 0u << 0u;
    }
    void checksums()
    {
        QFETCH(QByteArray, data);
        QFETCH(uint, crc32);
        QFETCH(uint, crc16);
        // QByteArray sizes are signed, hence the cast to size_t for the pointer-and-length
        // interface.
        QCOMPARE(PackageCRC32(data.constData(), size_t(data.size())), crc32);
        QCOMPARE(uint(ImageCRC16(data.constData(), size_t(data.size()))), crc16);
    }
};

QTEST_GUILESS_MAIN(TestCRC)
#include "tst_crc.moc"
