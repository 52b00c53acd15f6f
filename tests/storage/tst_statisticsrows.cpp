// The statistics page's rows, value formats, thresholds and links.

#include "ProfileFixtures.h"

#include "storage/StatisticsRows.h"

#include <QtTest>

using namespace fixtures;

class TestStatisticsRows : public QObject
{
    Q_OBJECT
private slots:
    // For 230 V with VTR 1, the thresholds are 90 % and 110 % of 230, that is 207 and 253. In
    // three-wire mode the 57 V base changes, so the same percentages give 900 and 1100.
    void thresholds_data()
    {
        QTest::addColumn<int>("nominalV");
        QTest::addColumn<int>("vtr");
        QTest::addColumn<int>("threeWire");
        QTest::addColumn<int>("sag");
        QTest::addColumn<int>("over");
        QTest::addColumn<QString>("sagText");
        QTest::addColumn<QString>("overText");
        QTest::newRow("230 V") << 230 << 1 << 0 << 90 << 110 << "207" << "253";
        QTest::newRow("57 V four-wire") << 57 << 10 << 0 << 90 << 110 << "520" << "635";
        QTest::newRow("57 V three-wire") << 57 << 10 << 1 << 90 << 110 << "900" << "1100";
    }
    void thresholds()
    {
        TDUR207_config_user u{};
        TDUR207_config_factory f{};
        f.nominal_voltage_V = static_cast<uint16_t>(FETCHED(int, nominalV));
        f.nominal_current_mA = 5000;
        u.VTR = static_cast<uint16_t>(FETCHED(int, vtr));
        u.mode_3p3w = static_cast<uint16_t>(FETCHED(int, threeWire));
        u.voltage_sag_Th = static_cast<uint16_t>(FETCHED(int, sag));
        u.voltage_over_Th = static_cast<uint16_t>(FETCHED(int, over));
        u.voltage_loss_Th = 10;
        u.CTR = 40;
        u.current_over_Th = 120;
        u.THD_voltage_Th = 8;
        u.THD_current_Th = 15;
        // The current threshold works out as 5000 mA × CTR 40 × 120 % = 240 A. The THD limits are
        // shown as the raw percentages, and slNone has no text.
        const TStatLimits l = StatisticsLimits(u, f);
        QCOMPARE(l.Sag, FETCHED(QString, sagText));
        QCOMPARE(l.Over, FETCHED(QString, overText));
        QCOMPARE(l.Current, QStringLiteral("240"));
        QCOMPARE(l.Text(slTHDU), QStringLiteral("8"));
        QCOMPARE(l.Text(slTHDI), QStringLiteral("15"));
        QCOMPARE(l.Text(slNone), QString());
    }

    // Per-phase rows give one text per phase, and the others give one text. Floats are rounded to
    // whole numbers: 12.6 gives 13, 0.4 gives 0 and -4.6 gives -5. A count of 65535 is shown in
    // full.
    void rowsAndTexts()
    {
        const auto &rows = StatisticsRows();
        QCOMPARE(rows.size(), 13u);
        QCOMPARE(rows[2].Caption, QStringLiteral("Počet přetížení"));
        QCOMPARE(rows[2].Limit, slCurrent);
        QCOMPARE(rows[7].LinkGroup, psgTHDU);
        QCOMPARE(rows[10].LinkGroup, psgTemp);
        QCOMPARE(rows[12].Caption, QStringLiteral("Počet nulování registrů energie"));

        TDUR207_statistics st{};
        st.max_IrmsA = 12.6f;
        st.max_IrmsC = 0.4f;
        st.ThU_sag_count_B = 7;
        st.ThI_THD_count = 3;
        st.min_Temp = -4.6f;
        st.restart_count = 65535;
        QCOMPARE(StatisticsValueTexts(0, st), (QStringList{"13", "0", "0"}));
        QCOMPARE(StatisticsValueTexts(5, st), (QStringList{"0", "7", "0"}));
        QCOMPARE(StatisticsValueTexts(8, st), (QStringList{"3"}));
        QCOMPARE(StatisticsValueTexts(10, st), (QStringList{"-5"}));
        QCOMPARE(StatisticsValueTexts(11, st), (QStringList{"65535"}));

        TDUR207_statistics_dt dt{};
        dt.dt_last_over_IB = Packed(2024, 4, 3, 14, 12, 5);
        dt.dt_last_energy_clear = Packed(2023, 12, 31, 23, 59, 59);
        // Only phase B's time is set, so the other two phase texts stay empty: a zero packed time
        // prints as nothing.
        QCOMPARE(StatisticsLinkTexts(2, dt), (QStringList{"", "3.4.2024 14:12:05", ""}));
        QCOMPARE(StatisticsLinkTexts(12, dt), (QStringList{"31.12.2023 23:59:59"}));
    }

    // A link text is parsed back into a time. 1 January 2020 is accepted and the last second of
    // 2019 is refused. Empty text, text that is not a date and a day that does not exist all give
    // nothing.
    void links_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: the link does nothing
        QTest::newRow("2024") << "3.4.2024 14:12:00" << "3.4.2024 14:12:00";
        QTest::newRow("1 Jan 2020") << "1.1.2020 00:00:00" << "1.1.2020 00:00:00";
        QTest::newRow("2019") << "31.12.2019 23:59:59" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("garbage") << "zítra" << "";
        QTest::newRow("impossible day") << "31.4.2024 10:00:00" << "";
    }
    void links()
    {
        QFETCH(QString, expected);
        // An accepted text must format back to exactly the same string.
        const auto dt = StatisticsLinkDateTime(FETCHED(QString, text));
        QCOMPARE(dt.has_value(), !expected.isEmpty());
        if (dt)
            QCOMPARE(FormatDateTime(QStringLiteral("d.m.yyyy hh:mm:ss"), *dt), expected);
    }
};

QTEST_GUILESS_MAIN(TestStatisticsRows)
#include "tst_statisticsrows.moc"
