// Fault list syntax and the decisions of the fault plan.

#include "SimFaults.h"

#include <QtTest>

class TstSimFaults : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("arg");
        QTest::addColumn<double>("probability");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("fc");
        // A bare kind gets probability 1, with count and function code -1; exception defaults its
        // code to 4 and split its pause to 100, kind names ignore case, and surrounding spaces are
        // trimmed.
        QTest::newRow("bare kind") << "noanswer" << int(sfkNoAnswer) << 0 << 1.0 << -1 << -1;
        QTest::newRow("exception default code") << "exception" << int(sfkException) << 4 << 1.0 << -1 << -1;
        QTest::newRow("delay with probability") << "delay:300:p=0.25" << int(sfkDelay) << 300 << 0.25 << -1 << -1;
        QTest::newRow("keys") << "Exception:code=6:n=2:fc=20" << int(sfkException) << 6 << 1.0 << 2 << 20;
        QTest::newRow("split default pause") << " split " << int(sfkSplit) << 100 << 1.0 << -1 << -1;
    }
    void parse()
    {
        QFETCH(QString, list);
        const TSimFaultPlan plan = TSimFaultPlan::Parse(list);
        QCOMPARE(plan.Faults().size(), size_t(1));
        const TSimFault &f = plan.Faults()[0];
        QTEST(int(f.Kind), "kind");
        QTEST(f.Arg, "arg");
        QTEST(f.Probability, "probability");
        QTEST(f.Count, "count");
        QTEST(f.FunctionCode, "fc");
    }

    void parseErrors_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("message");
        // The message quotes only the failing item, not the whole list; the valid noanswer before
        // it does not stop the error.
        QTest::newRow("unknown kind") << "noanswer,hiccup:3" << "Unknown fault: hiccup:3";
        QTest::newRow("bad number") << "delay:x" << "Invalid fault parameter: delay:x";
        QTest::newRow("exception 0") << "exception:0" << "Invalid fault parameter: exception:0";
        QTest::newRow("probability above 1") << "drop:p=2" << "Invalid fault parameter: drop:p=2";
        QTest::newRow("unknown key") << "drop:q=2" << "Invalid fault parameter: drop:q=2";
    }
    void parseErrors()
    {
        QFETCH(QString, list);
        QFETCH(QString, message);
        try {
            TSimFaultPlan::Parse(list);
            QFAIL("no exception");
        } catch (const ESimFaultSyntax &e) {
            // The message text is compared exactly, so wording changes in the parser break these
            // rows.
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    void countAndFunctionFilter()
    {
        // Noanswer fires only for function 3, twice; exception fires only for function 20 with
        // code 2.
        TSimFaultPlan plan = TSimFaultPlan::Parse("noanswer:n=2:fc=3,exception:code=2:fc=20");
        QVERIFY(plan.Decide(3, stTCP, "a").NoAnswer);
        // Function 4 does not match the filter and does not use up the count, so the third call
        // still fires and the fourth finds the count spent.
        QCOMPARE(plan.Decide(4, stTCP, "b").NoAnswer, false);
        QVERIFY(plan.Decide(3, stTCP, "c").NoAnswer);
        QCOMPARE(plan.Decide(3, stTCP, "d").NoAnswer, false);
        // The exception fault fires on UDP as well.
        QCOMPARE(plan.Decide(20, stUDP, "e").ExceptionCode, uint8_t(2));
        QCOMPARE(plan.Fired(sfkNoAnswer), 2);
        QCOMPARE(plan.Fired(sfkException), 1);
    }

    void retryAnswersTheRepeat()
    {
        // Retry withholds the first answer to a request and answers the repeat of the same bytes;
        // with n=1 the count is spent, so "other" is answered at once.
        TSimFaultPlan plan = TSimFaultPlan::Parse("retry:n=1");
        QVERIFY(plan.Decide(3, stRTU, "req").NoAnswer);
        QCOMPARE(plan.Decide(3, stRTU, "req").NoAnswer, false);
        QCOMPARE(plan.Decide(3, stRTU, "other").NoAnswer, false);

        // Without n, every new request loses its first answer, so Fired counts x and the first y.
        TSimFaultPlan always = TSimFaultPlan::Parse("retry");
        QVERIFY(always.Decide(3, stRTU, "x").NoAnswer);
        QVERIFY(always.Decide(3, stRTU, "y").NoAnswer); // a different request is a first try
        QCOMPARE(always.Decide(3, stRTU, "y").NoAnswer, false);
        QCOMPARE(always.Fired(sfkRetry), 2);
    }

    void transportOnlyFaultsKeepTheirCount()
    {
        TSimFaultPlan plan = TSimFaultPlan::Parse("badcrc:n=1,split:50:n=1,drop:n=1");
        // On TCP badcrc does not fire and keeps its count, while split and drop fire and spend
        // theirs.
        const TSimFaultAction tcp = plan.Decide(3, stTCP, "a");
        QCOMPARE(tcp.BadCRC, false);
        QCOMPARE(tcp.SplitDelayMs, 50);
        QVERIFY(tcp.Drop);
        // The RTU request then gets the bad CRC, but no split or drop, since those were spent on
        // TCP.
        const TSimFaultAction rtu = plan.Decide(3, stRTU, "b");
        QVERIFY(rtu.BadCRC);
        QCOMPARE(rtu.SplitDelayMs, -1);
        QCOMPARE(rtu.Drop, false);
    }

    void probabilityFollowsTheSeed()
    {
        // Builds a 1000-character pattern for a seed, '1' where a delay fired; the request bytes
        // differ per call.
        auto run = [](uint32_t ASeed) {
            TSimFaultPlan plan = TSimFaultPlan::Parse("delay:10:p=0.3");
            plan.SetSeed(ASeed);
            QString pattern;
            for (int i = 0; i < 1000; ++i)
                pattern += plan.Decide(3, stTCP, QByteArray::number(i)).DelayMs ? '1' : '0';
            return pattern;
        };
        const QString a = run(7);
        QCOMPARE(run(7), a);
        QVERIFY(run(8) != a);
        const auto fired = a.count('1');
        // With p=0.3, about 300 of 1000 should fire; the window is 240 to 360.
        QVERIFY2(fired > 240 && fired < 360, qPrintable(QString::number(fired)));
    }
};

QTEST_GUILESS_MAIN(TstSimFaults)
#include "tst_simfaults.moc"
