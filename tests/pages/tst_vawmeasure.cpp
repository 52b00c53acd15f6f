// Display scale, number format, limits, chart series and phasor geometry of
// the live values page.

#include "pages/PhasorGeometry.h"
#include "pages/VAWMeasure.h"
#include "pages/VAWSeries.h"

#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// Builds a user configuration with the given VTR, CTR and wiring flag (non-zero for 3P3W). The
// thresholds are fixed so the limit rows below can be worked out by hand: sag 90 %, overvoltage
// 110 %, overcurrent 120 %, THD 8 % for voltage and 20 % for current, and a 30 kW maximum.
TDUR207_config_user User(uint16_t AVTR, uint16_t ACTR, uint16_t A3p3w = 0)
{
    TDUR207_config_user u{};
    u.VTR = AVTR;
    u.CTR = ACTR;
    u.mode_3p3w = A3p3w;
    u.voltage_sag_Th = 90;
    u.voltage_over_Th = 110;
    u.current_over_Th = 120;
    u.THD_voltage_Th = 8;
    u.THD_current_Th = 20;
    u.max_power_kW = 30;
    return u;
}

// The factory nominal current is in mA, so 5000 stands for a 5 A input.
TDUR207_config_factory Factory(uint16_t AVolts, uint16_t AmA)
{
    TDUR207_config_factory f{};
    f.nominal_voltage_V = AVolts;
    f.nominal_current_mA = AmA;
    return f;
}

} // namespace

class TestVAWMeasure : public QObject
{
    Q_OBJECT
private slots:
    void clearedScale();
    void updateScales_data();
    void updateScales();
    void formatMeasure_data();
    void formatMeasure();
    void limits_data();
    void limits();
    void outOfLimits_data();
    void outOfLimits();
    void seriesValues();
    void seriesLabelsAndTitles_data();
    void seriesLabelsAndTitles();
    void phasorAngle_data();
    void phasorAngle();
    void phasors();
    void layoutSizes();
};

// Calls UpdateScales first so that Clear has ratio-dependent values to undo. Every index must then
// fall back to multiplier 1, zero decimals and its base unit.
void TestVAWMeasure::clearedScale()
{
    TVAWScale s;
    s.UpdateScales(User(220, 100), Factory(57, 5000));
    s.Clear();
    // The units are listed in measure-index order. The loop reads this array up to
    // kMeasureIndexCount, so the array needs at least that many entries.
    const char16_t *units[] = {u"V", u"A", u"kW", u"kVAr", u"kVA", u"", u"%", u"°", u"Hz", u"°C"};
    for (int i = 0; i < kMeasureIndexCount; ++i) {
        QCOMPARE(s.FMsrMul[i], 1.0);
        QCOMPARE(s.FMsrPrec[i], 0);
        QCOMPARE(s.FMsrUnit[i], QString::fromUtf16(units[i]));
    }
}

void TestVAWMeasure::updateScales_data()
{
    QTest::addColumn<int>("vtr");
    QTest::addColumn<int>("ctr");
    QTest::addColumn<int>("volts");
    QTest::addColumn<int>("mA");
    QTest::addColumn<int>("p3w");
    QTest::addColumn<double>("unom");
    // voltage mul, prec, unit; current prec; power mul, prec, unit
    QTest::addColumn<double>("uMul");
    QTest::addColumn<int>("uPrec");
    QTest::addColumn<QString>("uUnit");
    QTest::addColumn<int>("iPrec");
    QTest::addColumn<double>("pMul");
    QTest::addColumn<int>("pPrec");
    QTest::addColumn<QString>("pUnit");

    QTest::newRow("direct 230 V 5 A") << 1 << 1 << 230 << 5000 << 0 << 230.0 << 1.0 << 0 << "V" << 3 << 1.0 << 3 << "kW";
    // With VTR 220 the expected nominal voltage is 100 × VTR divided by √3 in 3P4W, about 12702 V.
    // At 5 A on three phases that gives the noted Pnom.
    QTest::newRow("57 V, VTR 220, 3P4W") << 220 << 1 << 57 << 5000 << 0 << 22000 / std::sqrt(3.0) << 0.001 << 1
                                         << "kV" << 3 << 1.0 << 1 << "kW"; // Pnom 190,5
    // The same meter wired 3P3W expects 22000 V with no √3 division, and the rest of its scale
    // matches the 3P4W row.
    QTest::newRow("57 V, VTR 220, 3P3W") << 220 << 1 << 57 << 5000 << 1 << 22000.0 << 0.001 << 1 << "kV" << 3 << 1.0
                                         << 1 << "kW";
    QTest::newRow("VTR 50: kV with 2 decimals") << 50 << 10 << 57 << 5000 << 0 << 5000 / std::sqrt(3.0) << 0.001
                                                << 2 << "kV" << 1 << 1.0 << 1 << "kW";
    QTest::newRow("VTR 1, CTR 2: powers by Pnom") << 1 << 2 << 230 << 1000 << 0 << 230.0 << 1.0 << 0 << "V" << 2
                                                    << 1.0 << 2 << "kW";
    // CTR 20 on a 5 A input gives Inom 100 A. Three phases at 230 V and 100 A give the noted 69
    // kW.
    QTest::newRow("Inom 100: current 0 decimals") << 1 << 20 << 230 << 5000 << 0 << 230.0 << 1.0 << 0 << "V" << 0
                                                  << 1.0 << 2 << "kW"; // Pnom 69
    // Unom is 10000/√3 ≈ 5774 V and Inom is 5 A × 100 = 500 A, so three phases come to about 8660
    // kW. That is under the 10000 in the row's name.
    QTest::newRow("Pnom below 10000: kW, 0 decimals") << 100 << 100 << 57 << 5000 << 0 << 10000 / std::sqrt(3.0)
                                                      << 0.001 << 1 << "kV" << 0 << 1.0 << 0 << "kW";
    // Doubling both ratios gives about 11547 V and 1000 A, roughly 34641 kW. Above 10000 the power
    // multiplier becomes 0.001 and MW is used.
    QTest::newRow("Pnom 10000 or more: MW") << 200 << 200 << 57 << 5000 << 0 << 20000 / std::sqrt(3.0) << 0.001 << 1
                                            << "kV" << 0 << 0.001 << 2 << "MW";
}

void TestVAWMeasure::updateScales()
{
    QFETCH(int, vtr);
    QFETCH(int, ctr);
    QFETCH(int, volts);
    QFETCH(int, mA);
    QFETCH(int, p3w);
    QFETCH(double, unom);
    const auto user = User(vtr, ctr, p3w);
    const auto factory = Factory(volts, mA);
    // NominalVoltage is checked on its own first, with a tolerance because the expected value is
    // built with sqrt.
    QVERIFY(std::fabs(NominalVoltage(user, factory) - unom) < 1e-9);

    TVAWScale s;
    s.UpdateScales(user, factory);
    QTEST(s.FMsrMul[miVoltage], "uMul");
    QTEST(int(s.FMsrPrec[miVoltage]), "uPrec");
    QTEST(s.FMsrUnit[miVoltage], "uUnit");
    QTEST(int(s.FMsrPrec[miCurrent]), "iPrec");
    QCOMPARE(s.FMsrUnit[miCurrent], QString("A"));
    QFETCH(double, pMul);
    QFETCH(int, pPrec);
    QFETCH(QString, pUnit);
    // The MW switch moves all three power quantities together: reactive and apparent must then
    // read MVAr and MVA. All three also share one multiplier and one precision.
    const bool mega = pUnit == "MW";
    QCOMPARE(s.FMsrUnit[miPowerActive], pUnit);
    QCOMPARE(s.FMsrUnit[miPowerReactive], mega ? QString("MVAr") : QString("kVAr"));
    QCOMPARE(s.FMsrUnit[miPowerApparent], mega ? QString("MVA") : QString("kVA"));
    for (int i : {miPowerActive, miPowerReactive, miPowerApparent}) {
        QCOMPARE(s.FMsrMul[i], pMul);
        QCOMPARE(int(s.FMsrPrec[i]), pPrec);
    }
    // Power factor, frequency and THD precisions are expected to stay the same whatever the
    // ratios, and power factor has no unit.
    QCOMPARE(int(s.FMsrPrec[miPowerFactor]), 3);
    QCOMPARE(s.FMsrUnit[miPowerFactor], QString());
    QCOMPARE(int(s.FMsrPrec[miFrequency]), 2);
    QCOMPARE(int(s.FMsrPrec[miTHD]), 0);
}

void TestVAWMeasure::formatMeasure_data()
{
    QTest::addColumn<int>("vtr");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("noUnit");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // The number is right-aligned to eight characters with a comma as decimal separator, followed
    // by a blank and the unit, for example five blanks plus "230" before " V".
    QTest::newRow("volts, 0 decimals") << 1 << int(miVoltage) << false << 230.4 << "     230 V";
    QTest::newRow("kV, 1 decimal") << 220 << int(miVoltage) << false << 12700.0 << "    12,7 kV";
    QTest::newRow("no unit") << 1 << int(miCurrent) << true << 4.9876 << "   4,988";
    QTest::newRow("THD below 10: 1 decimal") << 1 << int(miTHD) << false << 9.4 << "     9,4 %";
    // 9.95f is stored as slightly less than 9.95, so one-decimal rounding gives 9,9 rather than
    // 10,0.
    QTest::newRow("THD 9.95 as f32: 1 decimal") << 1 << int(miTHD) << false << double(9.95f) << "     9,9 %";
    // At 10 or more THD drops to zero decimals, so 10.2 shows as 10.
    QTest::newRow("THD 10.2: none") << 1 << int(miTHD) << false << 10.2 << "      10 %";
    QTest::newRow("empty unit adds no blank") << 1 << int(miPowerFactor) << false << -0.5 << "  -0,500";
    QTest::newRow("wider than 8 is not cut") << 1 << int(miPowerActive) << true << 1234567.5 << "1234567,500";
    QTest::newRow("frequency") << 1 << int(miFrequency) << false << 49.987 << "   49,99 Hz";
    // Index 10 is expected to give an empty string rather than any number.
    QTest::newRow("bad index") << 1 << 10 << false << 1.0 << "";
}

void TestVAWMeasure::formatMeasure()
{
    QFETCH(int, vtr);
    QFETCH(int, index);
    QFETCH(bool, noUnit);
    QFETCH(double, value);
    TVAWScale s;
    // A direct meter (VTR 1) gets a 230 V factory voltage. Otherwise it gets 57 V with VTR 220,
    // which puts voltage in kV with one decimal.
    s.UpdateScales(User(vtr, 1), Factory(vtr == 1 ? 230 : 57, 5000));
    QTEST(s.FormatMeasure(index, noUnit, value), "text");
}

void TestVAWMeasure::limits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("p3w");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("min");
    // Direct 230 V / 5 A meter: Unom 230, Inom 5, max power 30 kW.
    QTest::newRow("voltage") << int(mgVoltage) << 0 << 253.0 << 207.0;
    QTest::newRow("current") << int(mgCurrent) << 0 << 6.0 << 0.0;
    QTest::newRow("phase power 3P4W") << int(mgPowerActive) << 0 << 10.0 << 0.0;
    QTest::newRow("phase power 3P3W") << int(mgPowerApparent) << 1 << 15.0 << 0.0;
    QTest::newRow("total power") << int(mgPowerPQSTotal) << 0 << 30.0 << 0.0;
    // The power factor band is the only one here with a non-zero minimum. Angle and mgNone get
    // zero for both limits.
    QTest::newRow("power factor") << int(mgPowerFactor) << 0 << 1.0 << 0.95;
    QTest::newRow("THD U") << int(mgTHDU) << 0 << 8.0 << 0.0;
    QTest::newRow("THD I") << int(mgTHDI) << 0 << 20.0 << 0.0;
    QTest::newRow("angle: none") << int(mgPowerAngle) << 0 << 0.0 << 0.0;
    QTest::newRow("none") << int(mgNone) << 0 << 0.0 << 0.0;
}

void TestVAWMeasure::limits()
{
    QFETCH(int, type);
    QFETCH(int, p3w);
    const auto user = User(1, 1, p3w);
    const auto factory = Factory(230, 5000);
    TVAWScale s;
    s.UpdateScales(user, factory);
    QFETCH(double, max);
    QFETCH(double, min);
    QVERIFY(std::fabs(s.GetLimitMaximal(type, user, factory) - max) < 1e-9);
    QVERIFY(std::fabs(s.GetLimitMinimal(type, user, factory) - min) < 1e-9);
}

void TestVAWMeasure::outOfLimits_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("out");
    QTest::newRow("voltage inside") << int(miVoltage) << int(mgVoltage) << 230.0 << false;
    QTest::newRow("overvoltage") << int(miVoltage) << int(mgVoltage) << 253.5 << true;
    QTest::newRow("sag") << int(miVoltage) << int(mgVoltage) << 200.0 << true;
    // Power is judged by magnitude: −10.5 lies past the 10 kW phase limit even though it is
    // negative.
    QTest::newRow("negative power beyond limit") << int(miPowerActive) << int(mgPowerActive) << -10.5 << true;
    // A power factor of exactly 0 is not flagged. −0.98 also passes, because its magnitude lies in
    // the 0.95–1 band, while 0.5 does not.
    QTest::newRow("power factor 0 (no load)") << int(miPowerFactor) << int(mgPowerFactor) << 0.0 << false;
    QTest::newRow("power factor 0.5") << int(miPowerFactor) << int(mgPowerFactor) << 0.5 << true;
    QTest::newRow("power factor -0.98") << int(miPowerFactor) << int(mgPowerFactor) << -0.98 << false;
    QTest::newRow("frequency: no limits") << int(miFrequency) << int(mgNone) << 70.0 << false;
}

void TestVAWMeasure::outOfLimits()
{
    QFETCH(int, index);
    QFETCH(int, type);
    QFETCH(double, value);
    const auto user = User(1, 1);
    const auto factory = Factory(230, 5000);
    TVAWScale s;
    s.UpdateScales(user, factory);
    QTEST(s.IsOutOfLimits(index, type, value, user, factory), "out");
}

void TestVAWMeasure::seriesValues()
{
    TDUR207_measurement_values m{};
    m.UrmsA = 230;
    m.UrmsB = 231;
    m.UrmsC = 232;
    m.IrmsN = 0.5f;
    m.PmeanT = 12000;
    m.QmeanT = 3000;
    m.SAmeanT = 13000;
    m.UAngleB = 240;
    m.PAngleA = 10;
    TVAWScale s;
    // These ratios give the MW scale from updateScales, so power and voltage multipliers are both
    // 0.001.
    s.UpdateScales(User(200, 200), Factory(57, 5000)); // MW, multiplier 0.001
    // Voltage series values come out already scaled by the voltage multiplier. The fourth voltage
    // slot, labelled NaN, reads 0.
    QCOMPARE(GetSeriesValue(mgVoltage, s, m, 1), 231 * 0.001);
    QCOMPARE(GetSeriesValue(mgVoltage, s, m, 3), 0.0);
    // For current the fourth slot carries the neutral current, unscaled.
    QCOMPARE(GetSeriesValue(mgCurrent, s, m, 3), 0.5);
    // Total powers map slots 0–2 to P, Q and S. 12000 × 0.001 = 12 shows the power multiplier is
    // applied.
    QCOMPARE(GetSeriesValue(mgPowerPQSTotal, s, m, 0), 12.0);
    QCOMPARE(GetSeriesValue(mgPowerPQSTotal, s, m, 1), 3.0);
    QCOMPARE(GetSeriesValue(mgPowerPQSTotal, s, m, 2), 13.0);
    QCOMPARE(GetSeriesValue(mgPowerPQSTotal, s, m, 3), 0.0);
    // Angles are passed through unscaled. Slot 0 of the voltage angle reads 0 here, and slot 1
    // gives UAngleB as it is.
    QCOMPARE(GetSeriesValue(mgVoltageAngle, s, m, 0), 0.0);
    QCOMPARE(GetSeriesValue(mgVoltageAngle, s, m, 1), 240.0);
    QCOMPARE(GetSeriesValue(mgPowerAngle, s, m, 0), 10.0);
    QCOMPARE(GetSeriesValue(mgNone, s, m, 0), 0.0);
}

void TestVAWMeasure::seriesLabelsAndTitles_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("time");
    QTest::newRow("voltage") << int(mgVoltage) << QStringList{"L1", "L2", "L3", "NaN"} << "Napětí [kV]"
                             << "Napětí [kV] (Rozvodna)";
    QTest::newRow("current") << int(mgCurrent) << QStringList{"L1", "L2", "L3", "TOTAL"} << "Proud [A]"
                             << "Proud [A] (Rozvodna)";
    QTest::newRow("total powers") << int(mgPowerPQSTotal) << QStringList{"P", "Q", "S", "NaN"} << "MW, MVAr, MVA"
                                  << "Celkový výkon [MW, MVAr, MVA] (Rozvodna)";
    QTest::newRow("power factor: no unit") << int(mgPowerFactor) << QStringList{"L1", "L2", "L3", "TOTAL"}
                                           << "Účiník" << "Účiník (Rozvodna)";
    QTest::newRow("THD I") << int(mgTHDI) << QStringList{"L1", "L2", "L3", "NaN"} << "THD - proud [%]"
                           << "THD - proud [%] (Rozvodna)";
    QTest::newRow("angle U/U1") << int(mgVoltageAngle) << QStringList{"L1", "L2", "L3", "NaN"} << "Úhel U/U1 [°]"
                                << "Úhel U/U1 [°] (Rozvodna)";
}

void TestVAWMeasure::seriesLabelsAndTitles()
{
    QFETCH(int, group);
    QFETCH(QStringList, labels);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(GetSeriesLabel(group, i), labels[i]);
    TVAWScale s;
    s.UpdateScales(User(200, 200), Factory(57, 5000));
    // The bar title carries the units of the current scale. The time title wraps the units in
    // brackets and appends the given name in parentheses.
    QTEST(BarChartTitle(group, s), "bar");
    QTEST(TimeChartTitle(group, s, "Rozvodna"), "time");
}

void TestVAWMeasure::phasorAngle_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("degrees");
    QTest::newRow("no base, positive") << 0.0 << 30.0 << 30.0;
    QTest::newRow("no base, negative gets 360") << 0.0 << -30.0 << 330.0;
    QTest::newRow("no base, beyond 180 kept") << 0.0 << 240.0 << 240.0;
    // The result is in radians, and the test converts the expected degrees. A negative result gets
    // 360 added: −120 + −90 = −210 becomes 150.
    QTest::newRow("base sum above 180") << 240.0 << 10.0 << 250.0; // 250 - 360 = -110 -> 250
    QTest::newRow("base sum below -180") << -120.0 << -90.0 << 150.0;
    QTest::newRow("base sum inside") << 120.0 << 15.0 << 135.0;
}

void TestVAWMeasure::phasorAngle()
{
    QFETCH(double, base);
    QFETCH(double, angle);
    QFETCH(double, degrees);
    QVERIFY(std::fabs(PhasorAngle(base, angle) - degrees * std::numbers::pi / 180) < 1e-12);
}

void TestVAWMeasure::phasors()
{
    TDUR207_measurement_values m{};
    m.UrmsA = 230;
    m.UrmsB = 115;
    m.UrmsC = 5; // 5/230*0.9 = 0.0196: not drawn
    m.IrmsA = 10;
    m.IrmsB = 0.6f; // 0.6/10*0.75 = 0.045: drawn, no label
    m.IrmsC = 0;
    m.UAngleB = 120;
    m.PAngleB = 30;
    // Slots 0–2 are voltages scaled so the largest voltage is 0.9, and slots 3–5 are currents
    // scaled so the largest current is 0.75: 115/230 × 0.9 = 0.45.
    const auto p = ComputePhasors(m);
    QCOMPARE(p[0].Label, QString("U1"));
    QCOMPARE(p[0].Length, 0.9);
    QCOMPARE(p[1].Length, 0.45);
    QVERIFY(!p[2].Drawn());
    QCOMPARE(p[3].Length, 0.75);
    QVERIFY(p[3].IsCurrent && p[3].Labelled());
    QVERIFY(p[4].Drawn() && !p[4].Labelled());
    // The L2 current is drawn at its voltage angle plus the power angle, 120 + 30 = 150 degrees.
    QVERIFY(std::fabs(p[4].Angle - 150 * std::numbers::pi / 180) < 1e-6);
    QVERIFY(!p[5].Drawn());
    // X is the length times the cosine of the angle.
    QVERIFY(std::fabs(p[1].X() - 0.45 * std::cos(120 * std::numbers::pi / 180)) < 1e-9);

    // With every value zero there is no maximum to scale by, and nothing may be drawn.
    const auto none = ComputePhasors(TDUR207_measurement_values{}); // no maximum: every length 0
    for (const auto &ph : none)
        QVERIFY(!ph.Drawn());
}

void TestVAWMeasure::layoutSizes()
{
    // Ties round to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and −0.5 gives 0.
    QCOMPARE(RoundHalfEven(2.5), 2);
    QCOMPARE(RoundHalfEven(3.5), 4);
    QCOMPARE(RoundHalfEven(-0.5), 0);
    QCOMPARE(ChartPenWidth(100), 1);   // 0,4 -> at least 1
    QCOMPARE(ChartPenWidth(1400), 6);  // 5,6
    QCOMPARE(BarStripeWidth(100), 4);  // 3 -> at least 4
    // The width is 3 % of the given size: 300 gives 9, and 100 would give 3, which is raised to
    // the minimum of 4.
    QCOMPARE(BarStripeWidth(300), 9);
    QCOMPARE(BarStripeWidth(1010), 30); // 30,3

    // The table height is 27 % of 903, which is 243.81, and the fraction is dropped.
    const auto l = VAWTableLayout(903);
    QCOMPARE(l.TableHeight, 243); // 243.81 truncated
    QCOMPARE(l.RowHeight, 48);
    int sum = 0;
    for (int p : TVAWTableLayout::kColumnPercent)
        sum += p;
    QCOMPARE(sum, 100);

    // Fake metric: width 10 per point of size, height = size.
    const auto metric = [](int ASize) { return TTextExtent{10 * ASize, ASize}; };
    QCOMPARE(FitTableFontSize(1100, 1000, metric), 9);  // width limit 100: 90 < 100
    QCOMPARE(FitTableFontSize(11000, 100, metric), 15); // height limit 16: 15 < 16
    // When even the smallest size is too big, the size is expected to come back as 2.
    QCOMPARE(FitTableFontSize(110, 100, metric), 2);    // nothing fits
}

QTEST_GUILESS_MAIN(TestVAWMeasure)
#include "tst_vawmeasure.moc"
