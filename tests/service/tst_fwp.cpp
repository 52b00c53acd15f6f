/*
 * Tests TFWPData reading and writing firmware package files. The helpers build package bytes from
 * the file layout themselves: a 4-byte magic, the CRC-32 of the bzip2 body, a version and the body
 * enciphered with TBlowfish. The compressed text is INI-like Windows-1250 with CR LF ends. The
 * slots then check every parsed field, each envelope error message, the unenciphered tail, where
 * the text ends, partial state after an image error, the writer's round trip, the change flag, and
 * loading from files and resources.
 */
#include "service/Blowfish.h"
#include "service/CRC.h"
#include "service/FWPTools.h"

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

#include <bzlib.h>

namespace {

// Little-endian: least significant byte first, e.g. 1 becomes 01 00 00 00.
QByteArray LE32(uint32_t AV)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char(uint8_t(AV >> (8 * i))));
    return b;
}

QByteArray Bzip2(const QByteArray &AText)
{
    // Input size plus 1% plus 600 bytes is the worst-case compressed size bzip2 documents, so
    // BZ_OUTBUFF_FULL cannot occur.
    QByteArray out(AText.size() + AText.size() / 100 + 601, '\0');
    // len goes in as the buffer capacity and comes back as the number of bytes written, which
    // truncate then applies.
    auto len = unsigned(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char *>(AText.constData()), unsigned(AText.size()), 9, 0,
                                 0)
        != BZ_OK)
        qFatal("bzip2 failed");
    out.truncate(len);
    return out;
}

// A package file assembled from its layout: magic, CRC-32 of the compressed
// body, version, then the body enciphered with the package key.
QByteArray PackageFile(const QByteArray &ACompressed, uint32_t AVersion = 1, const QByteArray &AMagic = "FWP\0")
{
    QByteArray body = ACompressed;
    // The cipher works in place on the copy; the CRC below is taken over the compressed bytes
    // before enciphering, so a reader has to decipher before it can check it.
    TBlowfish(QByteArrayLiteral("quvbzmwhodsyfa")).EncipherLE(body);
    // Reading 4 bytes from constData() keeps the fourth magic byte even when it is zero: "FWP\0"
    // converts to a 3-byte array whose terminator supplies it. The header is 12 bytes in all.
    return QByteArray(AMagic.constData(), 4) + LE32(PackageCRC32(ACompressed.constData(), size_t(ACompressed.size())))
           + LE32(AVersion) + body;
}

// Records are joined by ";" because the Intelhex key holds a whole image on one text line.
const QByteArray kApiHex = ":0400000001020304F2;:00000001FF;";
// The ";;" gives an empty piece and there is no trailing ";", both checked in readsEveryField.
const QByteArray kBootHex = ":020000021000EC;:0300000011223397;;:00000001FF";

// Windows-1250 text as packages carry it: CR LF line ends, "\x9e" is z with caron.
QByteArray FixtureText()
{
    // Several values are unreadable or out of range (HW VerDate, Modif, SerialNum, uPID, a
    // negative CRC32, a ModifTxt over 32 characters) to pin how the reader maps each one.
    return "[INFO]\r\nAPIName=DUR207\r\n\r\n"
           "[FW]\r\nVerNum=3\r\nVerDate=15.3.2024\r\nModif=0x1F\r\n"
           "ModifTxt=Oprava \x9e" "adosti 1234567890123456789012345\r\n"
           "[HW]\r\nVerNum=2\r\nVerDate=nonsense\r\nModif=abc\r\nSerialNum=-1\r\nuPID=4294967295\r\n"
           "[API]\r\nCRC16=4660\r\nCRC32=-889275714\r\nIntelhex="
           + kApiHex + "\r\n[BOOT]\r\nEntry=65536\r\nCRC16=0xBEEF\r\nCRC32=3735928559\r\nIntelhex=" + kBootHex
           + "\r\n";
}

// Returns the ExceptionFWP message, or an empty string when the load succeeds, so rows that expect
// success use QString().
QString LoadError(const QByteArray &AFile)
{
    TFWPData fwp;
    try {
        fwp.LoadFromBytes(AFile);
    } catch (const ExceptionFWP &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestFWP : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryField()
    {
        TFWPData fwp;
        QBuffer buf;
        buf.setData(PackageFile(Bzip2(FixtureText())));
        QVERIFY(buf.open(QIODevice::ReadOnly));
        fwp.LoadFromStream(buf);

        QCOMPARE(fwp.API_Name(), QStringLiteral("DUR207"));
        QCOMPARE(fwp.FW().VerInfo.VerNum, 3u);
        // Dates are stored as a day count from 30.12.1899.
        QCOMPARE(fwp.FW().VerInfo.VerDate, double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 15))));
        QCOMPARE(fwp.FW().VerInfo.Modif, 0x1Fu);
        // "\x9e" is decoded through Windows-1250, and the text is cut to its first 32 characters.
        QCOMPARE(fwp.FW().ModifTxt, QStringLiteral("Oprava žadosti 12345678901234567")); // 32 characters kept
        QCOMPARE(fwp.HW().VerInfo.VerNum, 2u);
        QCOMPARE(fwp.HW().VerInfo.VerDate, 0.0); // unreadable date
        QCOMPARE(fwp.HW().VerInfo.Modif, 0u);    // unreadable integer
        // SerialNum=-1 wraps to the 32-bit maximum, the same value uPID gives directly.
        QCOMPARE(fwp.HW().serial, 0xFFFFFFFFu);
        QCOMPARE(fwp.HW().uPID, 0xFFFFFFFFu);
        QCOMPARE(uint(fwp.API_CRC16()), 4660u);
        // -889275714 + 2^32 = 3405691582, which is 0xCAFEBABE.
        QCOMPARE(fwp.API_CRC32(), 0xCAFEBABEu);
        QCOMPARE(fwp.BOOT_entry(), 0x10000u);
        // The 0x prefix is accepted for hex values as well.
        QCOMPARE(uint(fwp.BOOT_CRC16()), 0xBEEFu);
        QCOMPARE(fwp.BOOT_CRC32(), 0xDEADBEEFu);
        QCOMPARE(fwp.API().List(), (QStringList{":0400000001020304F2", ":00000001FF"}));
        QCOMPARE(fwp.API().Size(), 4u);
        QCOMPARE(int(fwp.API().Data()[3]), 4);
        // Empty pieces stay as lines; a remainder after the last ";" is a line.
        QCOMPARE(fwp.BOOT().List(), (QStringList{":020000021000EC", ":0300000011223397", "", ":00000001FF"}));
        QCOMPARE(fwp.BOOT().StartAddr(), 0x10000u);
        QCOMPARE(fwp.BOOT().Size(), 3u);
        // VerNum 3, then year 24, month 03 and day 15.
        QCOMPARE(fwp.VersionNumber(), QStringLiteral("3240315"));
        // Loading does not count as a change.
        QVERIFY(!fwp.Change());
    }

    void envelopeErrors_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QString notFwp = QStringLiteral("This is not FirmWare Package File!");
        const QByteArray good = PackageFile(Bzip2(FixtureText()));
        QByteArray flipped = good;
        // Byte 40 lies past the 12-byte header, inside the enciphered body, so after deciphering
        // the compressed data no longer matches the stored CRC.
        flipped[40] = char(flipped[40] ^ 0x10);
        const QByteArray garbage(64, 'x');

        // Input shorter than the 12-byte header gets the not-a-package message rather than a
        // separate length error.
        QTest::newRow("11 bytes") << good.left(11) << notFwp;
        QTest::newRow("FWP then 1") << PackageFile(Bzip2(FixtureText()), 1, "FWP\1") << notFwp;
        QTest::newRow("fwp lower case") << PackageFile(Bzip2(FixtureText()), 1, "fwp\0") << notFwp;
        // Version 2 is refused while version 0, in the next row, loads.
        QTest::newRow("version 2") << PackageFile(Bzip2(FixtureText()), 2)
                                   << QStringLiteral("FirmWare Package File version number is unsupported!");
        QTest::newRow("version 0 accepted") << PackageFile(Bzip2(FixtureText()), 0) << QString();
        QTest::newRow("one flipped body bit") << flipped << QStringLiteral("Bad data CRC in FirmWare Package File!");
        // The CRC is correct for these bytes, so the check passes and the failure only comes from
        // bzip2.
        QTest::newRow("right CRC, not bzip2")
            << PackageFile(garbage) << QStringLiteral("Error in decompression FirmWare Package File!");
        QTest::newRow("right CRC, truncated bzip2")
            << PackageFile(Bzip2(FixtureText()).chopped(10))
            << QStringLiteral("Error in decompression FirmWare Package File!");
        // A header with no body: decompressing zero bytes fails.
        QTest::newRow("header only")
            << QByteArray::fromHex("465750000000000001000000")
            << QStringLiteral("Error in decompression FirmWare Package File!");
    }
    void envelopeErrors()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QCOMPARE(LoadError(file), message);
    }

    // Blowfish works on 8-byte blocks; with a compressed length of 8k+3 the last 3 bytes fall
    // outside any block and must be stored unenciphered.
    void tailOfEightKPlusThreeStaysPlain()
    {
        // Pad the text until its compressed form is 8k+3 bytes long.
        QByteArray text, compressed;
        for (int pad = 0; pad < 200; ++pad) {
            // Both the padding length and the number vary with pad, so the compressed length keeps
            // changing until one hits 3 modulo 8.
            text = "[INFO]\r\nAPIName=DUR207\r\n[FW]\r\nModifTxt=" + QByteArray(pad, 'a') + QByteArray::number(pad * 7919)
                   + "\r\n";
            compressed = Bzip2(text);
            if (compressed.size() % 8 == 3)
                break;
        }
        QCOMPARE(compressed.size() % 8, 3);
        const QByteArray file = PackageFile(compressed);
        QCOMPARE(file.right(3), compressed.right(3));
        QVERIFY(file.mid(12, 8) != compressed.left(8));
        // The file is 12 + 8k + 3 bytes long, so size - 11 is the start of the last whole block,
        // which must be enciphered.
        QVERIFY(file.mid(file.size() - 11, 8) != compressed.mid(compressed.size() - 11, 8));
        // The writer lays the body out the same way.
        QCOMPARE(fwp::Pack(text), file);
        TFWPData fwp;
        fwp.LoadFromBytes(file);
        QCOMPARE(fwp.API_Name(), QStringLiteral("DUR207"));
    }

    // Missing keys fall back to "?" for the API name, 0 for VerNum and an empty API image.
    void defaultsAndTextEnd_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("apiName");
        QTest::addColumn<uint>("verNum");
        QTest::newRow("missing APIName reads ?") << QByteArray("[FW]\r\nVerNum=4\r\n") << "?" << 4u;
        QTest::newRow("empty text") << QByteArray() << "?" << 0u;
        // The last byte is dropped: without a final line end it is the value's.
        QTest::newRow("no final line end") << QByteArray("[FW]\r\nVerNum=47") << "?" << 4u;
        // The explicit length 36 keeps the embedded zero; text after it is not read, so VerNum
        // stays 0 while APIName before it is X.
        QTest::newRow("text ends at a zero byte")
            << QByteArray("[INFO]\r\nAPIName=X\r\n\0[FW]\r\nVerNum=9\r\n", 36) << "X" << 0u;
    }
    void defaultsAndTextEnd()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, apiName);
        QFETCH(uint, verNum);
        TFWPData fwp;
        fwp.LoadFromBytes(PackageFile(Bzip2(text)));
        QCOMPARE(fwp.API_Name(), apiName);
        QCOMPARE(fwp.FW().VerInfo.VerNum, verNum);
        QCOMPARE(fwp.API().Size(), 0u);
    }

    // A second load on the same object: fields before the bad image are replaced and the API image
    // is left empty, but BOOT Entry=5 comes after the image and is never read, so BOOT_entry keeps
    // 0x10000 from the first load.
    void imageErrorPropagatesAndKeepsEarlierFields()
    {
        TFWPData fwp;
        fwp.LoadFromBytes(PackageFile(Bzip2(FixtureText())));
        const QByteArray bad = "[INFO]\r\nAPIName=OTHER\r\n[API]\r\nIntelhex=:040000040001F9;\r\n[BOOT]\r\nEntry=5\r\n";
        QVERIFY_THROWS_EXCEPTION(IntelHexException, fwp.LoadFromBytes(PackageFile(Bzip2(bad))));
        QCOMPARE(fwp.API_Name(), QStringLiteral("OTHER"));
        QCOMPARE(fwp.API().Size(), 0u);
        QVERIFY(fwp.API().List().isEmpty());
        QCOMPARE(fwp.BOOT_entry(), 0x10000u); // not reached
    }

    void writerRoundTrip()
    {
        TFWPData out;
        QVERIFY(!out.Change());
        out.SetAPI_Name(QStringLiteral("DUR207"));
        // A setter given a value different from the current one raises Change.
        QVERIFY(out.Change());
        QByteArray image(300, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 13);
        // 300 bytes of varied content from address 0 must read back as Size 300.
        out.API().SetIntelhex(TIntelHex::MakeIntelhex(0, image));
        out.BOOT().SetIntelhex(TIntelHex::MakeIntelhex(0x1F000, QByteArray("boot")));
        out.SetAPI_CRC16(out.API().CRC16());
        out.SetAPI_CRC32(0x80000001u);
        out.SetBOOT_entry(0x1F000);
        out.SetBOOT_CRC16(0xFFFF);
        out.SetBOOT_CRC32(0xFFFFFFFFu);
        const double date = double(QDate(1899, 12, 30).daysTo(QDate(2025, 1, 2)));
        // TFWInfo is {VerNum, VerDate, Modif} followed by ModifTxt; THWInfo below adds serial and
        // uPID.
        out.SetFW(TFWInfo{{7, date, 2}, QStringLiteral("Měření π")});
        out.SetHW(THWInfo{{1, 0, 3}, 123456, 0x80000000u});

        TFWPData in;
        in.LoadFromBytes(out.SaveToBytes());
        QCOMPARE(in.API_Name(), out.API_Name());
        QCOMPARE(in.API().List(), out.API().List());
        QCOMPARE(in.API().Size(), 300u);
        QCOMPARE(in.BOOT().StartAddr(), 0x1F000u);
        QCOMPARE(in.API_CRC16(), out.API_CRC16());
        QCOMPARE(in.API_CRC32(), 0x80000001u);
        QCOMPARE(in.BOOT_entry(), 0x1F000u);
        QCOMPARE(in.BOOT_CRC16(), uint16_t(0xFFFF));
        QCOMPARE(in.BOOT_CRC32(), 0xFFFFFFFFu);
        QCOMPARE(in.FW().VerInfo.VerNum, 7u);
        QCOMPARE(in.FW().VerInfo.VerDate, date);
        QCOMPARE(in.FW().VerInfo.Modif, 2u);
        // Text is saved in Windows-1250, which has no "π", so it comes back as "?".
        QCOMPARE(in.FW().ModifTxt, QStringLiteral("Měření ?")); // "π" is not in the code page
        // The HW date was written as 0 and reads back as 0.
        QCOMPARE(in.HW().VerInfo.VerDate, 0.0);
        QCOMPARE(in.HW().VerInfo.Modif, 3u);
        QCOMPARE(in.HW().serial, 123456u);
        QCOMPARE(in.HW().uPID, 0x80000000u);
        // VerNum 7, then year 25, month 01 and day 02.
        QCOMPARE(in.VersionNumber(), QStringLiteral("7250102"));
    }

    void changeFlag()
    {
        TFWPData fwp;
        fwp.SetAPI_Name(QString());
        fwp.SetBOOT_entry(0);
        // Setting values equal to the current ones leaves Change false.
        QVERIFY(!fwp.Change()); // same values
        fwp.SetBOOT_entry(1);
        QVERIFY(fwp.Change());
        fwp.Clear();
        QVERIFY(!fwp.Change());
        // Here SetHW raises the flag even with a default-constructed value.
        fwp.SetHW(THWInfo{});
        QVERIFY(fwp.Change());
    }

    void files()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString missing = dir.filePath(QStringLiteral("missing.fwp"));
        TFWPData fwp;
        QString message;
        try {
            fwp.LoadFromFile(missing);
        } catch (const ExceptionFWP &e) {
            message = e.message();
        }
        // The missing-file message quotes the full path given.
        QCOMPARE(message, QStringLiteral("File \"%1\" not found!").arg(missing));

        const QString bad = dir.filePath(QStringLiteral("bad.fwp"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("FWP");
        f.close();
        // A 3-byte file is shorter than the header and throws ExceptionFWP.
        QVERIFY_THROWS_EXCEPTION(ExceptionFWP, fwp.LoadFromFile(bad));
        QVERIFY(fwp.FileName().isEmpty()); // only a successful load names the file

        const QString good = dir.filePath(QStringLiteral("good.fwp"));
        fwp.SetAPI_Name(QStringLiteral("DUR207"));
        // Saving names the file and clears Change.
        fwp.SaveToFile(good);
        QCOMPARE(fwp.FileName(), good);
        QVERIFY(!fwp.Change());
        TFWPData back;
        back.LoadFromFile(good);
        QCOMPARE(back.FileName(), good);
        QCOMPARE(back.API_Name(), QStringLiteral("DUR207"));
    }

    // 1 MB of one letter compresses to under 1000 bytes, so BZDecompress must grow its output
    // buffer many times to get it back.
    void largeTextGrowsTheBuffer()
    {
        // 1 MB of text compresses to a few hundred bytes: many growth steps.
        QByteArray text = "[INFO]\r\nAPIName=DUR207\r\n[FW]\r\nModifTxt=" + QByteArray(1 << 20, 'z') + "\r\n";
        const QByteArray compressed = Bzip2(text);
        QVERIFY(compressed.size() < 1000);
        QCOMPARE(fwp::BZDecompress(compressed), text);
        TFWPData fwp;
        fwp.LoadFromBytes(PackageFile(compressed));
        // Even at this length ModifTxt keeps only its first 32 characters.
        QCOMPARE(fwp.FW().ModifTxt, QString(32, u'z'));
    }

    // With no argument LoadFromResource reads the built-in package; its stored CRCs and boot entry
    // must agree with the images, FileName stays empty, and an unknown resource name throws
    // ExceptionFWP.
    void builtInPackage()
    {
        TFWPData fwp;
        fwp.LoadFromResource();
        QCOMPARE(fwp.API_Name(), QStringLiteral("DUR207"));
        QCOMPARE(fwp.API().StartAddr(), 0u);
        QVERIFY(fwp.API().Size() > 0);
        QCOMPARE(fwp.API_CRC32(), fwp.API().CRC32());
        QCOMPARE(fwp.API_CRC16(), fwp.API().CRC16());
        QCOMPARE(fwp.BOOT_entry(), fwp.BOOT().StartAddr());
        QVERIFY(fwp.FW().VerInfo.VerNum > 0);
        QVERIFY(fwp.FileName().isEmpty());
        QVERIFY_THROWS_EXCEPTION(ExceptionFWP, fwp.LoadFromResource(QStringLiteral("NOSUCH")));
    }
};

QTEST_GUILESS_MAIN(TestFWP)
#include "tst_fwp.moc"
