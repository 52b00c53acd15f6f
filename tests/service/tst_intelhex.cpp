/*
 * Checks the Intel HEX reader and writer. SetIntelhex decodes text lines into a fixed 0x20000-byte
 * buffer whose unused bytes read 0xFF, and reports the used range through StartAddr, EndAddr and
 * Size, with checksums over that range. A failing decode throws IntelHexException and leaves the
 * object empty. MakeIntelhex turns bytes at a start address back into lines that decode to the
 * same range.
 */
#include "service/IntelHexTools.h"

#include <QtTest>

class TestIntelHex : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("end");
        QTest::addColumn<uint>("size");
        QTest::addColumn<uint>("probeAddr");
        QTest::addColumn<int>("probeByte");

        // Leading blanks, empty lines, lower-case digits and text after the checksum are accepted;
        // 4 bytes at 0x10 and 2 at 0x14 give the range 0x10 to 0x15, size 6.
        QTest::newRow("two records, lower case, blanks, trailing text")
            << QStringList{"  :0400100001020304E2", "", ":02001400aabb85 junk", ":00000001FF"}
            << 0x10u << 0x15u << 6u << 0x15u << 0xBB;
        // A type 02 record holding 0x1000 sets the base to 0x1000 × 16 = 0x10000 for the data
        // records after it.
        QTest::newRow("segment base 0x10000")
            << QStringList{":020000021000EC", ":0200000055AAFF", ":00000001FF"}
            << 0x10000u << 0x10001u << 2u << 0x10000u << 0x55;
        // Decoding stops at the end-of-file record: the byte for address 1 after it is not loaded
        // and reads 0xFF.
        QTest::newRow("lines after end of file ignored")
            << QStringList{":0100000011EE", ":00000001FF", ":0100010022DC", "garbage"}
            << 0u << 0u << 0u << 1u << 0xFF;
        // A single used byte gives start and end at the same address but a size of 0.
        QTest::newRow("only address 5: size 0")
            << QStringList{":0100050033C7", ":00000001FF"} << 5u << 5u << 0u << 5u << 0x33;
        // The second byte of a record at 0xFFFF lands at 0x0000 of the same segment, so the range
        // spans 0 to 0xFFFF, size 0x10000.
        QTest::newRow("record address wraps inside its segment")
            << QStringList{":02FFFF00A1B2AD", ":00000001FF"} << 0u << 0xFFFFu << 0x10000u << 0u << 0xB2;
        QTest::newRow("only the last buffer address")
            << QStringList{":020000021000EC", ":01FFFF00778A", ":00000001FF"}
            << 0x1FFFFu << 0x1FFFFu << 0u << 0x1FFFFu << 0x77;
        // With no lines nothing is used, and the buffer stays filled with 0xFF.
        QTest::newRow("no lines") << QStringList{} << 0u << 0u << 0u << 0u << 0xFF;
    }
    void decode()
    {
        QFETCH(QStringList, lines);
        QFETCH(uint, start);
        QFETCH(uint, end);
        QFETCH(uint, size);
        QFETCH(uint, probeAddr);
        QFETCH(int, probeByte);
        TIntelHex hex;
        hex.SetIntelhex(lines);
        // List() keeps the lines exactly as given, blanks and trailing text included.
        QCOMPARE(hex.List(), lines);
        QCOMPARE(hex.StartAddr(), start);
        QCOMPARE(hex.EndAddr(), end);
        QCOMPARE(hex.Size(), size);
        QCOMPARE(int(hex.Data()[probeAddr]), probeByte);
    }

    void checksumsOfUsedRange()
    {
        // "123456789" at 0x100: the checksums of the digits, the bytes around untouched.
        TIntelHex hex;
        hex.SetIntelhex({":0901000031323334353637383919", ":00000001FF"});
        QCOMPARE(hex.Size(), 9u);
        QCOMPARE(uint(hex.CRC16()), 0xA69Du);
        QCOMPARE(hex.CRC32(), 0x340BC6D9u);
        QCOMPARE(int(hex.Data()[0xFF]), 0xFF);
        QCOMPARE(int(hex.Data()[0x109]), 0xFF);
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        const QString rec = QStringLiteral("Error in intelhex record ");
        // A record with 0x11 = 17 data bytes and a matching checksum, rejected for holding more
        // than 16.
        const QString seventeen = ":11000000" + QString(34, u'0') + "EF";
        QTest::newRow("17 data bytes") << QStringList{seventeen} << rec + seventeen;
        QTest::newRow("bad checksum") << QStringList{":0100000011EF"} << rec + ":0100000011EF";
        QTest::newRow("no colon") << QStringList{"0100000011EE"} << rec + "0100000011EE";
        QTest::newRow("too short for its count") << QStringList{":02000000"} << rec + ":02000000";
        QTest::newRow("non-hex digit") << QStringList{":01000000G1EE"} << rec + ":01000000G1EE";
        // A type 04 record and a type 02 record of the wrong length get a format message instead
        // of the record message.
        QTest::newRow("type 04") << QStringList{":020000040001F9"} << QStringLiteral("Unsupported intelhex format!");
        QTest::newRow("type 02 with one byte") << QStringList{":0100000210ED"}
                                               << QStringLiteral("Unsupported intelhex format!");
        // Segment 0x2000 puts the next byte at 0x20000, the first address past the 131072-byte
        // buffer.
        QTest::newRow("address 0x20000")
            << QStringList{":020000022000DC", ":0100000011EE"}
            << QStringLiteral("Intelhex address range exceed internal buffer size (131072)");
    }
    void errors()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        TIntelHex hex;
        // A first, good decode gives the failing one something to discard.
        hex.SetIntelhex({":0100000011EE"});
        QString got;
        try {
            // The good lines after the bad one must not be kept either.
            hex.SetIntelhex(lines + QStringList{":0100010022DC", ":00000001FF"});
        } catch (const IntelHexException &e) {
            got = e.message();
        }
        QCOMPARE(got, message);
        // No partial image survives a failed decode.
        QVERIFY(hex.List().isEmpty());
        QCOMPARE(hex.Size(), 0u);
        QCOMPARE(int(hex.Data()[0]), 0xFF);
        QCOMPARE(int(hex.Data()[1]), 0xFF);
    }

    void makeIntelhex_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("expectedHead");
        QTest::newRow("one short record")
            << 0u << 3 << QStringList{":03000000000102FA", ":00000001FF"};
        // Four bytes from 0xFFFE are split at the segment end: two data bytes, a type 02 record
        // for base 0x10000, then the last two at offset 0.
        QTest::newRow("crosses into segment 0x10000")
            << 0xFFFEu << 4
            << QStringList{":02FFFE00000100", ":020000021000EC", ":020000000203F9", ":00000001FF"};
    }
    void makeIntelhex()
    {
        QFETCH(uint, start);
        QFETCH(int, length);
        QFETCH(QStringList, expectedHead);
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes.append(char(i));
        const QStringList lines = TIntelHex::MakeIntelhex(start, bytes);
        QCOMPARE(lines, expectedHead);
        TIntelHex hex;
        hex.SetIntelhex(lines);
        QCOMPARE(hex.StartAddr(), start);
        // EndAddr is the address of the last byte, start + length − 1.
        QCOMPARE(hex.EndAddr(), start + uint(length) - 1);
    }

    void makeIntelhexLongImageRoundTrip()
    {
        QByteArray bytes(70000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + 3);
        TIntelHex hex;
        // 70000 bytes from 0x100 run past 0x10000, so the round trip passes through a segment
        // record.
        hex.SetIntelhex(TIntelHex::MakeIntelhex(0x100, bytes));
        QCOMPARE(hex.Size(), 70000u);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(hex.Data().data()) + 0x100, bytes.size()), bytes);
        // Two bytes from 0x1FFFF would end past the buffer, so MakeIntelhex throws.
        QVERIFY_THROWS_EXCEPTION(IntelHexException, TIntelHex::MakeIntelhex(0x1FFFF, QByteArray(2, 'x')));
    }
};

QTEST_GUILESS_MAIN(TestIntelHex)
#include "tst_intelhex.moc"
