#include "pages/EmfWriter.h"

#include <QTemporaryDir>

#include <vector>
#include <QtTest>

namespace {

QByteArray Le32(std::initializer_list<int64_t> AValues)
{
    QByteArray out;
    for (int64_t v : AValues)
        for (int i = 0; i < 4; ++i)
            out.append(char((uint64_t(v) >> (8 * i)) & 0xFF));
    return out;
}

QByteArray Le16(std::initializer_list<int> AValues)
{
    QByteArray out;
    for (int v : AValues) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

} // namespace

class TestEmfWriter : public QObject
{
    Q_OBJECT
private slots:
    void twoByTwoPicture();
    void saveToFile();
};

void TestEmfWriter::twoByTwoPicture()
{
    // Top row red, green; bottom row blue, white. 254 dpi: 1 px = 0,1 mm.
    const std::vector<uint32_t> pixels{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF};

    QByteArray expected;
    // EMR_HEADER, 108 bytes
    expected += Le32({1, 108});
    expected += Le32({0, 0, 1, 1});          // rclBounds, pixels, inclusive
    expected += Le32({0, 0, 19, 19});        // rclFrame, 0.01 mm, inclusive
    expected += Le32({0x464D4520, 0x10000}); // " EMF", version
    expected += Le32({264, 3});              // nBytes, nRecords
    expected += Le16({1, 0});                // nHandles, reserved
    expected += Le32({0, 0, 0});             // description, palette
    expected += Le32({2, 2});                // szlDevice
    expected += Le32({1, 1});                // szlMillimeters (0,2 mm, at least 1)
    expected += Le32({0, 0, 0});             // pixel format, OpenGL
    expected += Le32({200, 200});            // szlMicrometers
    // EMR_STRETCHDIBITS, 80 + 40 + 16 bytes
    expected += Le32({81, 136});
    expected += Le32({0, 0, 1, 1});
    expected += Le32({0, 0, 0, 0, 2, 2});    // xDest yDest xSrc ySrc cxSrc cySrc
    expected += Le32({80, 40, 120, 16});     // offBmi cbBmi offBits cbBits
    expected += Le32({0, 0x00CC0020, 2, 2}); // DIB_RGB_COLORS, SRCCOPY, cxDest, cyDest
    expected += Le32({40, 2, 2});            // BITMAPINFOHEADER: size, width, height (bottom-up)
    expected += Le16({1, 24});
    expected += Le32({0, 16, 10000, 10000, 0, 0});
    expected += QByteArray("\xFF\x00\x00" "\xFF\xFF\xFF" "\x00\x00", 8); // bottom row: blue, white (BGR) + pad
    expected += QByteArray("\x00\x00\xFF" "\x00\xFF\x00" "\x00\x00", 8); // top row: red, green
    // EMR_EOF
    expected += Le32({14, 20, 0, 16, 20});

    QCOMPARE(EmfFromPixels(2, 2, pixels, 254).toHex(' '), expected.toHex(' '));
}

void TestEmfWriter::saveToFile()
{
    QTemporaryDir dir;
    const std::vector<uint32_t> pixels(33 * 7, 0xFF008080);
    const QString name = dir.filePath(QStringLiteral("chart.emf"));
    SaveEmfFile(EmfFromPixels(33, 7, pixels), name);
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // 33 px of 3 bytes pad to 100 bytes per row.
    QCOMPARE(data.size(), 108 + 80 + 40 + 7 * 100 + 20);
    QCOMPARE(data.mid(40, 4), QByteArray(" EMF"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             SaveEmfFile(data, dir.filePath(QStringLiteral("no/such/folder/x.emf"))));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, EmfFromPixels(33, 8, pixels));
}

QTEST_GUILESS_MAIN(TestEmfWriter)
#include "tst_emfwriter.moc"
