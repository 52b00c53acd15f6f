// The Windows-1250 code page: bytes against the code page's table, and what
// happens to characters it does not have.

#include "base/CodePage1250.h"

#include <QtTest>

// Checks the Windows-1250 conversion both ways, DecodeCP1250 from bytes and EncodeCP1250 back, on
// fixed pairs, on every byte value and on characters the code page lacks.
class TestCodePage1250 : public QObject
{
    Q_OBJECT
private slots:
    void bytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("U1 = 230,5 V") << QStringLiteral("U1 = 230,5 V");
        QTest::newRow("Czech letters")
            << QByteArray("\x8e\x9e\x8a\x9a\xc8\xe8\xd8\xf8\xcf\xef\x8d\x9d\xd2\xf2\xcc\xec\xd9\xf9")
            << QStringLiteral("ŽžŠšČčŘřĎďŤťŇňĚěŮů");
        QTest::newRow("long vowels") << QByteArray("\xc1\xe1\xc9\xe9\xcd\xed\xd3\xf3\xda\xfa\xdd\xfd")
                                     << QStringLiteral("ÁáÉéÍíÓóÚúÝý");
        QTest::newRow("signs") << QByteArray("\x80\x84\x93\x96\xb0\xa7") << QStringLiteral("€„“–°§");
        // A byte the code page leaves unassigned decodes to the character with the same value and
        // encodes back to that byte.
        QTest::newRow("unassigned byte") << QByteArray("\x81") << QString(QChar(0x81));
    }
    void bytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeCP1250(bytes), text);
        QCOMPARE(EncodeCP1250(text), bytes);
    }

    void everyByteComesBack()
    {
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        // All 256 bytes, unassigned ones included, must survive decode then encode unchanged.
        QCOMPARE(EncodeCP1250(DecodeCP1250(all)), all);
    }

    void charactersOutsideTheCodePage()
    {
        // Characters the code page lacks each become '?', while ä, which it has, keeps its own
        // byte.
        QCOMPARE(EncodeCP1250(QStringLiteral("Ωä中")), QByteArray("?\xe4?"));
    }
};

QTEST_GUILESS_MAIN(TestCodePage1250)
#include "tst_codepage1250.moc"
