/*
 * Drives the echo test without a device. NextEcho returns the register block to send, beginning
 * with a five-register marker whose end carries the echo count. Complete grades the answer against
 * it and gathers counts, durations and losses, read back as display texts. The test also checks
 * that status reads come due every sixteenth echo and that Start after Stop clears the statistics.
 */
#include "pages/EchoTest.h"

#include <QtTest>

#include <vector>

// One echo of a scripted test run: how the answer came back and when.
struct TEchoStep
{
    // Good is a correct answer; Invalid reports the exchange failed; WrongData flips one register;
    // Short drops the last one. DurationMs is the time until completion.
    enum TKind { Good, Invalid, WrongData, Short } Kind;
    uint32_t DurationMs;
};
// Needed before the vector can be used as a test data column.
Q_DECLARE_METATYPE(std::vector<TEchoStep>)

class TestEchoTest : public QObject
{
    Q_OBJECT
private slots:
    void marker_data();
    void marker();
    void statistics_data();
    void statistics();
    void statusReadsEverySixteenEchoes();
    void restartResetsStatistics();
};

void TestEchoTest::marker_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::addColumn<std::vector<uint16_t>>("registers");
    // "--TEST0001": every register of a 5-register echo is marker.
    QTest::newRow("slider at 5") << 5 << 1 << std::vector<uint16_t>{0x2D2D, 0x5445, 0x5354, 0x3030, 0x3031};
    QTest::newRow("count 1234") << 120 << 1234 << std::vector<uint16_t>{0x2D2D, 0x5445, 0x5354, 0x3132, 0x3334};
    QTest::newRow("count mod 10000") << 120 << 12345 << std::vector<uint16_t>{0x2D2D, 0x5445, 0x5354, 0x3233, 0x3435};
    // A length of 200 is clamped to 120, the largest allowed; 5 is the smallest, the marker alone.
    QTest::newRow("length clamped") << 200 << 1 << std::vector<uint16_t>{0x2D2D, 0x5445, 0x5354, 0x3030, 0x3031};
}

void TestEchoTest::marker()
{
    QFETCH(int, length);
    QFETCH(int, count);
    QFETCH(std::vector<uint16_t>, registers);
    TEchoTest test;
    test.Start(7);
    std::span<const uint16_t> sent;
    // Each call is one more echo, so the last block sent carries the count the row names.
    for (int i = 0; i < count; ++i)
        sent = test.NextEcho(length, 0);
    QCOMPARE(int(sent.size()), std::clamp(length, 5, 120));
    QCOMPARE(std::vector<uint16_t>(sent.begin(), sent.begin() + 5), registers);
    // Registers after the marker are checked only against the top of their range.
    for (uint16_t value : sent.subspan(5))
        QVERIFY(value <= 65534);
}

void TestEchoTest::statistics_data()
{
    QTest::addColumn<std::vector<TEchoStep>>("steps");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("durations");
    QTest::addColumn<QString>("losses");
    using S = TEchoStep;
    // The average is the mean of the good round trips, not of every echo sent.
    QTest::newRow("one timeout of four")
        << std::vector<S>{{S::Good, 30}, {S::Invalid, 1000}, {S::Good, 40}, {S::Good, 50}}
        << "4 / 1" << "30 / 40 / 50 ms" << "2 ";
    // The shortest time counts every completion, lost ones included.
    QTest::newRow("quick exception answer")
        << std::vector<S>{{S::Good, 30}, {S::Good, 40}, {S::Invalid, 5}, {S::Good, 50}}
        << "4 / 1" << "5 / 40 / 50 ms" << "3 ";
    // Both corrupted answers count as errors, in losses "1 2 ", and their 20 ms still sets the
    // shortest time.
    QTest::newRow("corrupted and short echoes")
        << std::vector<S>{{S::WrongData, 20}, {S::Short, 20}, {S::Good, 21}, {S::Good, 22}}
        << "4 / 2" << "20 / 22 / 22 ms" << "1 2 ";
    // 10 and 11 average to 10.5, shown as 11.
    QTest::newRow("average rounded") << std::vector<S>{{S::Good, 10}, {S::Good, 11}} << "2 / 0" << "10 / 11 / 11 ms"
                                     << "";
    // With no good answer the average and the longest stay 0, while the shortest is the lost 250
    // ms.
    QTest::newRow("nothing good") << std::vector<S>{{S::Invalid, 250}} << "1 / 1" << "250 / 0 / 0 ms" << "1 ";
}

void TestEchoTest::statistics()
{
    QFETCH(std::vector<TEchoStep>, steps);
    QFETCH(QString, counts);
    QFETCH(QString, durations);
    QFETCH(QString, losses);
    TEchoTest test;
    test.Start(1);
    // Ticks near the wrap of the 32-bit millisecond counter.
    uint32_t now = 0xFFFFFF00u;
    for (const TEchoStep &step : steps) {
        const std::span<const uint16_t> sent = test.NextEcho(120, now);
        std::vector<uint16_t> answer(sent.begin(), sent.end());
        // Flipping the low bit of one register makes the data differ from what was sent.
        if (step.Kind == TEchoStep::WrongData)
            answer[60] ^= 1;
        if (step.Kind == TEchoStep::Short)
            answer.pop_back();
        now += step.DurationMs;
        const bool good = test.Complete(step.Kind != TEchoStep::Invalid, answer, now);
        QCOMPARE(good, step.Kind == TEchoStep::Good);
        // The pause between echoes must not enter any duration.
        now += 3;
    }
    QCOMPARE(test.CountText(), counts);
    QCOMPARE(test.DurationText(), durations);
    QCOMPARE(test.LossText(), losses);
}

void TestEchoTest::statusReadsEverySixteenEchoes()
{
    TEchoTest test;
    test.Start(3);
    QList<int> due;
    for (int i = 1; i <= 33; ++i) {
        test.NextEcho(10, 0);
        // Checked after NextEcho, so due comes true on the 16th and 32nd echo.
        if (test.StatusReadsDue())
            due << i;
        test.Complete(true, {}, 1);
    }
    QCOMPARE(due, (QList<int>{16, 32}));
}

void TestEchoTest::restartResetsStatistics()
{
    TEchoTest test;
    test.Start(5);
    test.NextEcho(5, 0);
    test.Complete(false, {}, 9);
    test.Stop();
    QVERIFY(!test.Active());
    test.Start(5);
    QVERIFY(test.Active());
    QCOMPARE(test.TransCount(), 0);
    QCOMPARE(test.TransErrors(), 0);
    // The shortest time restarts at the largest value, so any first completion replaces it.
    QCOMPARE(test.DurMin(), 0xFFFFFFFFu);
    QCOMPARE(test.LossText(), QString());
    const std::span<const uint16_t> sent = test.NextEcho(5, 0);
    // The echo count restarts, so the first echo carries the same marker as the first row of
    // marker_data.
    QCOMPARE(sent[4], uint16_t(0x3031));
}

QTEST_GUILESS_MAIN(TestEchoTest)
#include "tst_echotest.moc"
