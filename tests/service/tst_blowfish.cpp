/*
 * Checks the TBlowfish block cipher against published test vectors and checks its byte-buffer
 * helpers. `vectors` builds a key schedule for each row, encrypts one 64-bit block held as two
 * 32-bit halves, then decrypts it back to the plain text. `littleEndianBuffer` runs `EncipherLE`
 * and then `DecipherLE` over whole buffers with an all-zero 8-byte key. Each row is stored as hex
 * text and decoded by `QByteArray::fromHex`, and `BE32` reads the decoded bytes as big-endian
 * words so they match the published form.
 */
#include "service/Blowfish.h"

#include <QtTest>

namespace {

// Builds one word from four bytes at AOfs, most significant first, so bytes 4E F9 97 45 give
// 0x4EF99745. It does not check bounds; the callers pass only offsets 0 and 4 on 8-byte rows.
uint32_t BE32(const QByteArray &AB, int AOfs)
{
    // The cast to uint8_t comes before the widening so that a byte with its high bit set does not
    // sign-extend: 0xF0 becomes 0x000000F0, not 0xFFFFFFF0, before the shift.
    return uint32_t(uint8_t(AB[AOfs])) << 24 | uint32_t(uint8_t(AB[AOfs + 1])) << 16
           | uint32_t(uint8_t(AB[AOfs + 2])) << 8 | uint32_t(uint8_t(AB[AOfs + 3]));
}

} // namespace

class TestBlowfish : public QObject
{
    Q_OBJECT
private slots:
    // Published vectors (big-endian words as the algorithm's description writes them).
    void vectors_data()
    {
        // The columns hold raw bytes after hex decoding, so the key length follows the length of
        // the hex text.
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Each hex pair becomes one byte, so "F0" gives a 1-byte key and the 28-digit key gives 14
        // bytes.
        auto row = [](const char *AName, const char *AKey, const char *APlain, const char *ACipher) {
            QTest::newRow(AName) << QByteArray::fromHex(AKey) << QByteArray::fromHex(APlain)
                                 << QByteArray::fromHex(ACipher);
        };
        row("zero key, zero block", "0000000000000000", "0000000000000000", "4EF997456198DD78");
        row("all ones", "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A");
        row("key 30..", "3000000000000000", "1000000000000001", "7D856F9A613063F2");
        row("key 11..", "1111111111111111", "1111111111111111", "2466DD878B963C9D");
        row("key 0123..", "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096");
        row("key FEDC..", "FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D");
        row("key 7CA1..", "7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B");
        // Keys of other lengths check that key bytes cycle over the P-array;
        // the package key is 14 bytes long.
        row("1-byte key", "F0", "FEDCBA9876543210", "F9AD597C49DB005E");
        row("7-byte key", "F0E1D2C3B4A596", "FEDCBA9876543210", "8BB77032F960629D");
        row("14-byte key", "F0E1D2C3B4A5968778695A4B3C2D", "FEDCBA9876543210", "1F85031C19E11968");
        row("16-byte key", "F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C");
    }
    void vectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // The schedule is built once in the constructor; EncryptBlock and DecryptBlock are then
        // called on a const object.
        const TBlowfish bf(key);
        uint32_t l = BE32(plain, 0), r = BE32(plain, 4);
        // Encrypts the two halves in place; the comparisons that follow check each half against
        // the cipher row.
        bf.EncryptBlock(l, r);
        QCOMPARE(l, BE32(cipher, 0));
        QCOMPARE(r, BE32(cipher, 4));
        // Decrypts the values just produced, so the round trip must return the original plain
        // words.
        bf.DecryptBlock(l, r);
        QCOMPARE(l, BE32(plain, 0));
        QCOMPARE(r, BE32(plain, 4));
    }

    // Buffers are taken as little-endian words: the zero-key vector's result
    // 4EF99745 6198DD78 appears byte-reversed per word; a tail of 1..7 bytes
    // stays as it is.
    void littleEndianBuffer_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // One block of eight zero bytes.
        QTest::newRow("one block") << QByteArray(8, '\0') << QByteArray::fromHex("4597F94E78DD9861");
        QTest::newRow("two blocks and 3 tail bytes")
            << QByteArray(16, '\0') + QByteArray::fromHex("A1B2C3")
            << QByteArray::fromHex("4597F94E78DD9861" "4597F94E78DD9861" "A1B2C3");
        // Seven bytes are shorter than one block, so no block is processed and the buffer must
        // stay unchanged.
        QTest::newRow("7 bytes only: untouched") << QByteArray::fromHex("00112233445566")
                                                 << QByteArray::fromHex("00112233445566");
        // An empty buffer must pass through both calls and stay empty.
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void littleEndianBuffer()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // The zero key makes each full block comparable with the zero-key vector from the first
        // test.
        const TBlowfish bf(QByteArray(8, '\0'));
        // Works on a copy so that plain is still available for the check after deciphering.
        QByteArray buf = plain;
        bf.EncipherLE(buf);
        // Comparing the hex forms makes a mismatch print as readable digits.
        QCOMPARE(buf.toHex(), cipher.toHex());
        bf.DecipherLE(buf);
        QCOMPARE(buf.toHex(), plain.toHex());
    }
};

QTEST_GUILESS_MAIN(TestBlowfish)
#include "tst_blowfish.moc"
