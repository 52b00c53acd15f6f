// The Data page's chart content: captions per profile and group, points
// with gaps and restart breaks, event texts, limit lines and the ceiling.

#include "ProfileFixtures.h"

#include "storage/ProfileSeries.h"

#include <QtTest>

#include <cmath>

using namespace fixtures;

namespace {

// Builds the chart input the tests share. The view starts at AFrom, and PSView::ViewTo derives its
// end from the profile. The configuration gives the bases the limit tests expect: 230 V with VTR
// 1, 5 A with CTR 40, thresholds of 110 %, 90 % and 120 %, and a 30 kW maximum power.
TPSChartInput Input(uint32_t AFileID, TPSGroup AGroup, TDateTime AFrom)
{
    TPSChartInput in;
    in.FileID = AFileID;
    in.Group = AGroup;
    in.ViewFrom = AFrom;
    in.ViewTo = PSView::ViewTo(AFileID, AFrom);
    in.Description = QStringLiteral("Rozvodna");
    in.ConfigUser.VTR = 1;
    in.ConfigUser.CTR = 40;
    in.ConfigUser.voltage_over_Th = 110;
    in.ConfigUser.voltage_sag_Th = 90;
    in.ConfigUser.current_over_Th = 120;
    in.ConfigUser.max_power_kW = 30;
    in.ConfigFactory.nominal_voltage_V = 230;
    in.ConfigFactory.nominal_current_mA = 5000;
    return in;
}

// Milliseconds are kept so the stream checks can tell items a fraction of a second apart; Trace
// cuts them off again.
QString Hm(TDateTime AValue)
{
    return FormatDateTime(QStringLiteral("hh:mm:ss.zzz"), AValue);
}

// "time=value" per point, "|" for a null point.
QString Trace(const std::vector<TPSPoint> &APoints)
{
    // left(8) keeps the hh:mm:ss part of Hm's text. A NaN Y is the break the chart draws between
    // runs of points, written as "|".
    QStringList out;
    for (const TPSPoint &p : APoints)
        out << (std::isnan(p.Y) ? QStringLiteral("|") : Hm(p.X).left(8) + "=" + QString::number(p.Y));
    return out.join(' ');
}

} // namespace

// Drives the chart functions directly, without a widget: PSBuildChart from aggregated or stream
// records, PSWalkStream, and the caption, limit and axis helpers.
class TestProfileSeries : public QObject
{
    Q_OBJECT
private slots:
    // Each row lists the captions the legend shows, in series order. Series a group does not use
    // are not listed, so P1 group 6 lists none and P3/P4 energy groups have no limit lines.
    void captions_data()
    {
        QTest::addColumn<uint>("fid");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("listed"); // captions of the legend, drawing order
        QTest::newRow("P1 voltage") << 1u << int(psgVoltage)
                                    << QStringList{"L1 [V]", "L2 [V]", "L3 [V]", "Strop měření", "Limit/Max", "Limit/Min"};
        QTest::newRow("P2 current") << 2u << int(psgCurrent)
                                    << QStringList{"Průměry [A]", "Špičky [A]", "Zatížení [A]", "Strop měření", "Limit/Max"};
        QTest::newRow("P1 current") << 1u << int(psgCurrent)
                                    << QStringList{"L1 [A]", "L2 [A]", "L3 [A]", "Total [A]", "Strop měření", "Limit/Max"};
        QTest::newRow("P1 group 5") << 1u << int(psgPowerPQS)
                                    << QStringList{"P [kW]", "Q [kVAr]", "S [kVA]", "Strop měření", "Limit/Max"};
        QTest::newRow("P3 group 5") << 3u << int(psgPowerPQS) << QStringList{"P+ [kWh]", "QL+ [kVArh]", "QC- [kVArh]"};
        QTest::newRow("P4 group 6") << 4u << int(psgNEnergy) << QStringList{"P- [kWh]", "QC+ [kVArh]", "QL- [kVArh]"};
        QTest::newRow("P1 group 6") << 1u << int(psgNEnergy) << QStringList{};
        QTest::newRow("P2 group 7") << 2u << int(psgMaxH4) << QStringList{"P+ [kW]", "P- [kW]", "Strop měření", "Limit/Max"};
        QTest::newRow("P2 PF") << 2u << int(psgPF) << QStringList{"Účiník+", "Účiník-", "Limit/Min"};
        QTest::newRow("P1 PF") << 1u << int(psgPF) << QStringList{"L1", "L2", "L3", "Total", "Limit/Min"};
        QTest::newRow("P2 THD/I") << 2u << int(psgTHDI) << QStringList{"Maxima [%]", "Průměry [%]", "Minima [%]", "Limit/Max"};
        QTest::newRow("P1 temp") << 1u << int(psgTemp) << QStringList{"[°C]"};
    }
    void captions()
    {
        QFETCH(uint, fid);
        const TPSCaptions c = PSSeriesCaptions(fid, static_cast<TPSGroup>(FETCHED(int, group)));
        TPSChartData chart;
        chart.Captions = c;
        QStringList listed;
        // Walks every series index in enum order, so the expected lists also fix the drawing
        // order. The events caption is checked on every row because it is the same for each
        // profile and group.
        for (int s = 0; s < kPSSeriesCount; ++s)
            if (chart.Listed(static_cast<TPSSeries>(s)))
                listed << c[s];
        QCOMPARE(listed, FETCHED(QStringList, listed));
        QCOMPARE(c[pssEvents], QStringLiteral("Události"));
    }

    void aggregatedGapAndEvents()
    {
        // A P2 day with records at 00:00..09:45 and 11:00..23:45.
        const TDateTime day = PSView::MakeDateTime(2024, 4, 3);
        std::vector<TDUR207_filerec_aggregated> recs;
        // Quarters 40..43 (10:00..10:45) are skipped, which leaves 92 records. The voltage cycles
        // 230, 231, 232.
        for (int q = 0; q < 96; ++q) {
            if (q >= 40 && q < 44)
                continue;
            recs.push_back(Agg(Packed(2024, 4, 3, q / 4, q % 4 * 15), 230.0f + q % 3));
        }
        // recs[5] is 01:15 and recs[6] is 01:30. As the expected texts show, a count above 1
        // appears as "(n)" after the name and a count of 1 as the name alone.
        recs[5].cnt.phase_loss = 3;
        recs[5].cnt.voltage_sag = 1;
        recs[6].cnt.overloadc = 2;
        recs[6].cnt.overvoltage = 1;
        const TPSChartData c = PSBuildChart(Input(2, psgVoltage, day), recs, {});
        for (TPSSeries s : {pssLine1, pssLine2, pssLine3}) {
            const auto &pts = c.Points[s];
            // 92 records plus one null point give 93 points. Index 39 is 09:45; index 40 is the
            // null point, which carries the time of the next record (11:00); index 41 is that
            // record.
            QCOMPARE(pts.size(), recs.size() + 1); // one null point at the gap
            QCOMPARE(Hm(pts[39].X), QStringLiteral("09:45:00.000"));
            QVERIFY(std::isnan(pts[40].Y));
            QCOMPARE(Hm(pts[40].X), QStringLiteral("11:00:00.000"));
            QCOMPARE(Hm(pts[41].X), QStringLiteral("11:00:00.000"));
            QVERIFY(!std::isnan(pts[41].Y));
        }
        QVERIFY(c.Points[pssArea1].empty()); // not used by the voltage group
        QCOMPARE(c.EventTexts, (std::vector<QString>{QStringLiteral("Výpadek(3), Podpětí"),
                                                     QStringLiteral("Přepětí, Přetížení(2)")}));
        QCOMPARE(c.Points[pssEvents].size(), 2u);
        QCOMPARE(c.Points[pssEvents][0].Y, 0.01);
        QVERIFY(c.SubFoot.isEmpty());
        QCOMPARE(c.Title, QStringLiteral("Napětí [V] (Rozvodna)"));
        QCOMPARE(c.SubTitle, QStringLiteral("P2 - Denní profil, agregace po 1/4h"));
        QCOMPARE(c.Foot, QStringLiteral("3. duben 2024"));
    }

    // P3 is daily: 2024 is a leap year, so 28 Feb to 29 Feb is consecutive, while 28 Feb to 1 Mar
    // skips a day. P4 is monthly, so February's 28 days are no gap but a skipped March is. P2's
    // quarter-hour step tolerates a record one second late but not two.
    void gapRulePerProfile_data()
    {
        QTest::addColumn<uint>("fid");
        QTest::addColumn<uint>("first");
        QTest::addColumn<uint>("second");
        QTest::addColumn<bool>("gap");
        QTest::newRow("P3 next day") << 3u << Packed(2024, 2, 28) << Packed(2024, 2, 29) << false;
        QTest::newRow("P3 day missing") << 3u << Packed(2024, 2, 28) << Packed(2024, 3, 1) << true;
        QTest::newRow("P4 short month") << 4u << Packed(2023, 2, 1) << Packed(2023, 3, 1) << false;
        QTest::newRow("P4 month missing") << 4u << Packed(2023, 2, 1) << Packed(2023, 4, 1) << true;
        QTest::newRow("P2 one second late") << 2u << Packed(2024, 1, 1, 10, 0) << Packed(2024, 1, 1, 10, 15, 1) << false;
        QTest::newRow("P2 two seconds late") << 2u << Packed(2024, 1, 1, 10, 0) << Packed(2024, 1, 1, 10, 15, 2) << true;
    }
    void gapRulePerProfile()
    {
        QFETCH(uint, fid);
        const std::vector recs{Agg(FETCHED(uint, first)), Agg(FETCHED(uint, second))};
        const TPSChartData c = PSBuildChart(Input(fid, psgVoltage, UnpackDateTime(recs[0].header.datetime)), recs, {});
        // A gap inserts one null point between the two records, giving 3 points instead of 2.
        QCOMPARE(c.Points[pssLine2].size(), FETCHED(bool, gap) ? 3u : 2u);
    }

    void energyGroupsAndPowerFactor()
    {
        // r holds 3 kWh active, 4 kVArh positive reactive and 1 kVArh + 500 VArh = 1.5 kVArh
        // negative reactive energy. zeroP has reactive energy but no active energy.
        TDUR207_filerec_aggregated r = Agg(Packed(2024, 4, 3, 10, 0));
        r.energy.AP_energy_kWh = 3;
        r.energy.AP_energy_Wh = 0;
        r.energy.AP_RP_energy_kVArh = 4;
        r.energy.AP_RN_energy_kVArh = 1;
        r.energy.AP_RN_energy_VArh = 500;
        TDUR207_filerec_aggregated zeroP = Agg(Packed(2024, 4, 3, 10, 15));
        zeroP.energy.AP_RP_energy_kVArh = 2;
        const TDateTime day = PSView::MakeDateTime(2024, 4, 3);
        const TPSChartData e = PSBuildChart(Input(2, psgPowerPQS, day), {r, zeroP}, {});
        // On P2, group 5 fills the area series from the energies (3.0 and 1.5) and leaves the line
        // series empty.
        QCOMPARE(e.Points[pssArea1][0].Y, 3.0);
        QCOMPARE(e.Points[pssArea3][0].Y, 1.5);
        QVERIFY(e.Points[pssLine1].empty());
        const TPSChartData pf = PSBuildChart(Input(2, psgPF, day), {r, zeroP}, {});
        // cos(atan(4/3)) = 0.6; no point where P is 0.
        QCOMPARE(pf.Points[pssLine1].size(), 1u);
        // 0.6 is 3 / sqrt(3² + 4²). The value comes through floating-point trigonometry, hence the
        // 1e-12 tolerance instead of an exact compare.
        QVERIFY(std::abs(pf.Points[pssLine1][0].Y - 0.6) < 1e-12);
        QVERIFY(pf.Points[pssLine2].empty()); // AN is 0 in both
    }

    void streamWalkAnchorsAndRestarts()
    {
        // Ticks 1000, 2000, then 500 in a later record: the meter restarted.
        const uint32_t t0 = Packed(2024, 4, 3, 10, 0, 0);
        // t1 is five minutes after t0, so the re-anchored item lands on 10:05:00 rather than on a
        // time counted on from the old ticks.
        const uint32_t t1 = Packed(2024, 4, 3, 10, 5, 0);
        const std::vector recs{
            Stream(t0, {{16, 1.0}, {37, 1000}, {16, 230.5}, {36, 0x0001}, {37, 2000}, {16, 231.0}, {29, 12.0}}),
            Stream(t1, {{37, 500}, {16, 229.0}, {36, 0x0001}, {36, 0x0009}}),
        };
        // The items are, by index: 0 tick 1000, 1 value 230.5, 2 event, 3 tick 2000, 4 value
        // 231.0, 5 the id-29 item, 6 tick 500, 7 value 229.0. Ticks 1000 to 2000 advance the time
        // by one second, so a tick is a millisecond.
        const auto items = PSWalkStream(recs);
        // The item before the first tick has no time and is skipped.
        QCOMPARE(items.front().Id, uint8_t(37));
        QCOMPARE(Hm(items[1].Time), QStringLiteral("10:00:00.000"));
        QCOMPARE(Hm(items[4].Time), QStringLiteral("10:00:01.000"));
        QCOMPARE(Hm(items[7].Time), QStringLiteral("10:05:00.000")); // re-anchored to the record's time

        const TPSChartData c = PSBuildChart(Input(1, psgVoltage, PSView::MakeDateTime(2024, 4, 3, 10, 0)), {}, recs);
        QCOMPARE(Trace(c.Points[pssLine1]), QStringLiteral("10:00:00=230.5 10:00:01=231 | 10:05:00=229"));
        // The first event of the second record repeats the earlier bits, so it yields only
        // "RESTART". The next one adds a bit and yields just the new bit's text.
        QCOMPARE(c.EventTexts, (std::vector<QString>{QStringLiteral("Výpadek-L3"), QStringLiteral("RESTART"),
                                                     QStringLiteral("Podpětí-L3")}));
        QCOMPARE(c.Points[pssEvents][0].Y, 0.05);

        // Events after a restart that bring new bits: "RESTART, <text>".
        const std::vector recs2{Stream(t0, {{37, 5000}, {36, 0}}), Stream(t1, {{37, 10}, {36, 0x0400}})};
        // Here the first event after the restart carries a bit that the earlier zero event lacked,
        // so both parts share one text.
        QCOMPARE(PSBuildChart(Input(1, psgVoltage, 0), {}, recs2).EventTexts,
                 (std::vector<QString>{QStringLiteral("RESTART, Přepětí-L1")}));
    }

    void streamGroupsWithoutLines()
    {
        // One record with a tick and two value items. Every series before pssEvents is checked,
        // which relies on the data series preceding pssEvents in the enum.
        const std::vector recs{Stream(Packed(2024, 4, 3, 10, 0), {{37, 1}, {0, 5.0}, {4, 1.0}})};
        for (TPSGroup g : {psgNEnergy, psgMaxH4}) {
            const TPSChartData c = PSBuildChart(Input(1, g, 0), {}, recs);
            for (int s = 0; s < pssEvents; ++s)
                QVERIFY(c.Points[s].empty());
        }
        const TPSChartData pqs = PSBuildChart(Input(1, psgPowerPQS, 0), {}, recs);
        QCOMPARE(pqs.Points[pssLine1].size(), 1u);
        QCOMPARE(pqs.Points[pssLine2].size(), 1u);
    }

    void damagedCountIsCapped()
    {
        TDUR207_filerec_mstream r = Stream(Packed(2024, 4, 3, 10, 0), {{37, 1}});
        for (int k = 1; k < TDUR207_filerec_mstream::kItemCount; ++k)
            r.items[k].id = 16;
        // count claims 200 items, more than the record holds. The walk stops at kItemCount: the
        // tick first, then the id-16 values.
        r.count = 200;
        QCOMPARE(PSWalkStream({r}).size(), size_t(TDUR207_filerec_mstream::kItemCount));
    }

    void emptyViews()
    {
        // A P3 view of February 2024 with no records: the foot names the month, and the subfoot
        // notes the empty interval. A P4 foot names only the year, and a P1 view starting at 0
        // gets the same empty note.
        const TPSChartData c = PSBuildChart(Input(3, psgVoltage, PSView::MakeDateTime(2024, 2, 1)), {}, {});
        QCOMPARE(c.SubFoot, QStringLiteral("(v tomto intervalu nejsou data)"));
        QCOMPARE(c.Foot, QStringLiteral("únor 2024"));
        QVERIFY(c.Points[pssLine1].empty());
        QCOMPARE(PSBuildChart(Input(4, psgVoltage, PSView::MakeDateTime(2024, 1, 1)), {}, {}).Foot, QStringLiteral("2024"));
        QCOMPARE(PSBuildChart(Input(1, psgVoltage, 0), {}, {}).SubFoot, QStringLiteral("(v tomto intervalu nejsou data)"));
    }

    // 253 and 207 are 230 V × 110 % and × 90 %, 240 is 200 A × 120 %, 10 kW is 30 kW over three
    // phases, and 30 kW is the whole limit. P2 PQS and P1 1/4h get all three values 0, while P3
    // 1/4h gets the power limits.
    void limitValues_data()
    {
        QTest::addColumn<uint>("fid");
        QTest::addColumn<int>("group");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("min");
        // VTR 1, 230 V, 5 A, CTR 40, 30 kW, four-wire: U 230, I 200, Ic 400, Sph 92, Stot 276.
        QTest::newRow("voltage") << 2u << int(psgVoltage) << 275.0 << 253.0 << 207.0;
        QTest::newRow("current") << 1u << int(psgCurrent) << 400.0 << 240.0 << 0.0;
        QTest::newRow("P1 power") << 1u << int(psgPowerP) << 92.0 << 10.0 << 0.0;
        QTest::newRow("P2 power") << 2u << int(psgPowerS) << 276.0 << 30.0 << 0.0;
        QTest::newRow("P1 PQS") << 1u << int(psgPowerPQS) << 276.0 << 30.0 << 0.0;
        QTest::newRow("P2 PQS") << 2u << int(psgPowerPQS) << 0.0 << 0.0 << 0.0;
        QTest::newRow("P1 1/4h") << 1u << int(psgMaxH4) << 0.0 << 0.0 << 0.0;
        QTest::newRow("P3 1/4h") << 3u << int(psgMaxH4) << 276.0 << 30.0 << 0.0;
        QTest::newRow("PF") << 4u << int(psgPF) << 0.0 << 0.0 << 0.95;
    }
    void limitValues()
    {
        QFETCH(uint, fid);
        const TPSChartInput in = Input(fid, static_cast<TPSGroup>(FETCHED(int, group)), 0);
        const TPSLimits l = PSLimitValues(fid, in.Group, in.ConfigUser, in.ConfigFactory);
        QCOMPARE(l.Top, FETCHED(double, top));
        QCOMPARE(l.Max, FETCHED(double, max));
        // Min is compared with a tolerance because 0.95 is not exact in binary floating point.
        QVERIFY(std::abs(l.Min - FETCHED(double, min)) < 1e-9);
    }

    void limitBaseSpecialMeters()
    {
        // Zero-initialised configs, so only the fields set below matter. With VTR 10 on a 57 V
        // meter in four-wire mode, U is expected as 1000 / sqrt(3) ≈ 577.35 V and Pph as 60 / 3 =
        // 20 kW. Setting mode_3p3w gives U 1000 V, Pph 60 / 2 = 30 kW, and a total of two phases
        // instead of three.
        TDUR207_config_user u{};
        TDUR207_config_factory f{};
        u.VTR = 10;
        u.CTR = 1;
        u.max_power_kW = 60;
        f.nominal_voltage_V = 57;
        f.nominal_current_mA = 1000;
        TPSLimitBase b = PSLimitBase(u, f);
        QVERIFY(std::abs(b.U - 1000.0 / std::sqrt(3.0)) < 1e-9);
        QCOMPARE(b.Uc, 1500.0);
        QCOMPARE(b.Pph, 20.0);
        u.mode_3p3w = 1;
        b = PSLimitBase(u, f);
        QCOMPARE(b.U, 1000.0);
        QCOMPARE(b.Pph, 30.0);
        QCOMPARE(b.Stot, b.Sph * 2);
    }

    void ceilingShownOnlyBelowAxisMax()
    {
        // Group 0 with ceiling 275 V: hidden while the axis (scaled to the
        // other series, limit 253 included) stays below it.
        const TDateTime day = PSView::MakeDateTime(2024, 4, 3);
        // One 230 V record at 00:00. The limit lines get two points each, spanning the whole view;
        // the second point sits at ViewTo.
        TPSChartData c = PSBuildChart(Input(2, psgVoltage, day), {Agg(Packed(2024, 4, 3), 230.0f)}, {});
        QCOMPARE(c.Points[pssLimitTop].size(), 2u);
        QCOMPARE(c.Points[pssLimitMax][1].X, PSView::ViewTo(2, day));
        // The axis range counts only the series shown at start-up. The ceiling becomes visible
        // only once the data push the axis above 275 V, as the 281 V record does.
        const TPSShown shown = PSInitiallyShown();
        QVERIFY(PSLeftAxisRange(c, shown).Max < 275.0);
        QVERIFY(!PSCeilingVisible(c, shown));
        c = PSBuildChart(Input(2, psgVoltage, day), {Agg(Packed(2024, 4, 3), 281.0f)}, {});
        QVERIFY(PSLeftAxisRange(c, shown).Max > 275.0);
        QVERIFY(PSCeilingVisible(c, shown));
    }

    // P1 power: phases of 20..30 kW, their total 75 kW, the maximum line at
    // 10 kW and the ceiling at 92 kW. A series switched off in the legend
    // does not count; the total starts off, so the phases fill the axis.
    void leftAxisCountsShownSeries_data()
    {
        // Switching the 75 kW total on gives 0..80. Switching phase 3 off leaves 20 and 25 kW, so
        // the maximum drops to 25. With nothing shown, the range falls back to 0..1.
        QTest::addColumn<QList<int>>("flipped"); // series switched from their start-up state
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("start-up: total off") << QList<int>{} << 10.0 << 30.0;
        QTest::newRow("total switched on") << QList<int>{pssTotal} << 0.0 << 80.0;
        QTest::newRow("maximum line off") << QList<int>{pssLimitMax} << 20.0 << 30.0;
        QTest::newRow("phase 3 off") << QList<int>{pssLine3} << 10.0 << 25.0;
        QTest::newRow("nothing shown")
            << QList<int>{pssLine1, pssLine2, pssLine3, pssLimitMax, pssLimitMin} << 0.0 << 1.0;
    }
    void leftAxisCountsShownSeries()
    {
        const uint32_t t0 = Packed(2024, 4, 3, 10, 0, 0);
        const std::vector recs{Stream(t0, {{37, 1000}, {1, 20.0}, {2, 25.0}, {3, 30.0}, {0, 75.0}})};
        // One P1 stream record at 10:00 gives one point per phase and one for the total. The
        // listed series are then toggled against PSInitiallyShown before the range is taken.
        const TPSChartData c = PSBuildChart(Input(1, psgPowerP, PSView::MakeDateTime(2024, 4, 3, 10, 0)), {}, recs);
        QCOMPARE(c.Points[pssTotal].size(), 1u);
        TPSShown shown = PSInitiallyShown();
        QVERIFY(!shown[pssTotal]);
        for (int s : FETCHED(QList<int>, flipped))
            shown[s] = !shown[s];
        const TPSAxisRange r = PSLeftAxisRange(c, shown);
        QCOMPARE(r.Min, FETCHED(double, min));
        QCOMPARE(r.Max, FETCHED(double, max));
    }
};

QTEST_GUILESS_MAIN(TestProfileSeries)
#include "tst_profileseries.moc"
