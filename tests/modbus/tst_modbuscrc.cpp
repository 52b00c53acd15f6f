/*
 * Checks ModbusCRC16 against fixed frames in a data-driven Qt test: each row pairs input bytes
 * with the expected 16-bit value, and empty input must give 0.
 */
#include "modbus/ModbusCRC.h"

#include <QtTest>

class TestModbusCRC : public QObject
{
    Q_OBJECT
private slots:
    void crc_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("crc");
        QTest::newRow("read one holding register") << QByteArray::fromHex("010300000001") << 0x0A84;
        QTest::newRow("exception answer 01 83 02") << QByteArray::fromHex("018302") << 0xF1C0;
        QTest::newRow("empty input") << QByteArray() << 0;
    }
    void crc()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, crc);
        QCOMPARE(int(ModbusCRC16(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size()))), crc);
    }
};

QTEST_GUILESS_MAIN(TestModbusCRC)
#include "tst_modbuscrc.moc"
