// The calibration page's conditions, texts and step order without a window.

#include "service/CalibrLogic.h"

#include <QtTest>

#include <cstring>

// Registers the step enum so it can be used as a QTest data column.
Q_DECLARE_METATYPE(TCalibrationStep)

namespace {

// U1..U3, I1..I3, PF1..PF3.
using TBench = QList<double>;

// Copies the nine bench values into the measurement struct in the order U, I, PF for phases A to
// C; every other field stays zero. The bench must have at least nine entries.
TDUR207_measurement_values Measured(const TBench &AB)
{
    TDUR207_measurement_values m{};
    m.UrmsA = float(AB[0]);
    m.UrmsB = float(AB[1]);
    m.UrmsC = float(AB[2]);
    m.IrmsA = float(AB[3]);
    m.IrmsB = float(AB[4]);
    m.IrmsC = float(AB[5]);
    m.PFmeanA = float(AB[6]);
    m.PFmeanB = float(AB[7]);
    m.PFmeanC = float(AB[8]);
    return m;
}

// Sets only the nominal voltage and current; the calibration checks read these as the meter's
// rated values.
TDUR207_config_factory Factory(uint16_t AVoltage, uint16_t ACurrentmA)
{
    TDUR207_config_factory f{};
    f.nominal_voltage_V = AVoltage;
    f.nominal_current_mA = ACurrentmA;
    return f;
}

// Builds a refusal message: the fixed prefix followed by the failed items, which the rows join
// with CRLF.
QString Refused(const QString &AItems)
{
    return QStringLiteral("Nesplněné výchozí podmínky: ") + AItems;
}

} // namespace

// Tests the window-free calibration functions: condition checks, display flags, the step sequence,
// result and answer texts, the product name and factory record, and reference suggestions.
class TestCalibrLogic : public QObject
{
    Q_OBJECT
private slots:
    void conditions_data()
    {
        QTest::addColumn<TCalibrationStep>("step");
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("refConst");
        // Nominal current in mA; the nominal voltage is always 230 V here.
        QTest::addColumn<int>("currentmA"); // of a 230 V meter
        QTest::addColumn<TBench>("bench");
        QTest::addColumn<QString>("message");
        // The sent columns give the parameters expected when the check passes; on a refusal they
        // are not compared.
        QTest::addColumn<int>("sentPhase");
        QTest::addColumn<double>("sentRef");
        QTest::addColumn<uint>("sentConst");

        // idle is rated voltage with no current, dead holds small residues that the offset step
        // must accept, and load1 carries 5 A at PF 0.99 on phase 1.
        const TBench idle{230, 230, 230, 0, 0, 0, 0, 0, 0};
        const TBench dead{0.2, 0.3, 0.1, 0.002, 0, 0, 0, 0, 0};
        const TBench load1{230, 231, 229, 5, 0, 0, 0.99, 0, 0};

        // The default step needs no reference and sends the selected phase unchanged.
        QTest::newRow("default") << csDefault << 2 << true << "" << "" << 5000 << idle << "" << 2 << 0.0 << 0u;
        QTest::newRow("validate") << csValidate << 1 << true << "" << "" << 5000 << idle << "" << 1 << 0.0 << 0u;
        // On phase 1 the offset step accepts the dead bench's 0.2 V and 2 mA residue.
        QTest::newRow("offset UI ok") << csOffsetUI << 1 << true << "" << "" << 5000 << dead << "" << 1 << 0.0 << 0u;
        // Phase 2 carries 230 V and 0.5 A, so both U2 and I2 are reported.
        QTest::newRow("offset UI live phase")
            << csOffsetUI << 2 << true << "" << "" << 5000 << TBench{0, 230, 0, 0, 0.5, 0, 0, 0, 0}
            << Refused("U2\r\nI2") << 2 << 0.0 << 0u;
        QTest::newRow("offset P current") << csOffsetP << 1 << true << "" << "" << 5000 << load1 << Refused("I1")
                                          << 1 << 0.0 << 0u;
        // 180 V is 21.7 % below 230 V, so the reference is refused; the expected sent phase for
        // this step is 0.
        QTest::newRow("gain U 180 V") << csGainU << 1 << true << "180" << "" << 5000 << idle << Refused("Neplatné Uref")
                                      << 0 << 0.0 << 0u;
        // With all phases the voltage gain sends phase 0 and the reference 190, even though phase
        // 2 is selected.
        QTest::newRow("gain U 190 V all") << csGainU << 2 << true << "190" << "" << 5000 << idle << "" << 0 << 190.0
                                          << 0u;
        // A decimal comma is accepted, so "230,5" becomes 230.5.
        QTest::newRow("gain U decimal comma")
            << csGainU << 1 << true << "230,5" << "" << 5000 << idle << "" << 0 << 230.5 << 0u;
        // A unit suffix makes the text unreadable as a number, so the reference is refused.
        QTest::newRow("gain U not a number")
            << csGainU << 1 << true << "230 V" << "" << 5000 << idle << Refused("Neplatné Uref") << 0 << 0.0 << 0u;
        // With all phases every voltage must be near the reference; U3 at 100 V fails.
        QTest::newRow("gain U all, phase 3 low")
            << csGainU << 1 << true << "230" << "" << 5000 << TBench{230, 230, 100, 0, 0, 0, 0, 0, 0}
            << Refused("U3") << 0 << 0.0 << 0u;
        // With a single phase only U2 is checked; zero on the other phases is accepted, and phase
        // 2 is sent.
        QTest::newRow("gain U phase 2 only")
            << csGainU << 2 << false << "230" << "" << 5000 << TBench{0, 230, 0, 0, 0, 0, 0, 0, 0} << "" << 2
            << 230.0 << 0u;
        // On phase 3, 5.1 A measured against a 5 A reference on a 5 A meter passes.
        QTest::newRow("gain I ok") << csGainI << 3 << true << "5" << "" << 5000 << TBench{230, 230, 230, 0, 0, 5.1, 0, 0, 1}
                                   << "" << 3 << 5.0 << 0u;
        // A 10 A reference is too far from the 5 A rating and is refused.
        QTest::newRow("gain I ref far from In")
            << csGainI << 1 << true << "10" << "" << 5000 << TBench{230, 230, 230, 10, 0, 0, 1, 0, 0}
            << Refused("Neplatné Iref") << 1 << 0.0 << 0u;
        // 8 A measured against a 5 A reference is 60 % off, so I1 is reported.
        QTest::newRow("gain I phase off 60 %")
            << csGainI << 1 << true << "5" << "" << 5000 << TBench{230, 230, 230, 8, 0, 0, 1, 0, 0} << Refused("I1")
            << 1 << 0.0 << 0u;
        // For a 25 A meter with a 10 A reference, this row expects 17 A (70 % off) to pass and the
        // next row expects 18.5 A (85 % off) to fail.
        QTest::newRow("25 A meter, 10 A ref, 70 % off")
            << csGainI << 1 << true << "10" << "" << 25000 << TBench{230, 230, 230, 17, 0, 0, 1, 0, 0} << "" << 1
            << 10.0 << 0u;
        QTest::newRow("25 A meter, 10 A ref, 85 % off")
            << csGainI << 1 << true << "10" << "" << 25000 << TBench{230, 230, 230, 18.5, 0, 0, 1, 0, 0}
            << Refused("I1") << 1 << 0.0 << 0u;
        // A 1 A reference is refused on a 25 A meter because it is compared with the rated
        // current.
        QTest::newRow("25 A meter, 1 A ref compared with In")
            << csGainI << 1 << true << "1" << "" << 25000 << TBench{230, 230, 230, 1, 0, 0, 1, 0, 0}
            << Refused("Neplatné Iref") << 1 << 0.0 << 0u;
        // The meter constant text "100000" is sent as ref_const 100000.
        QTest::newRow("Wh PF 1 ok") << csWhPF10 << 1 << true << "" << "100000" << 5000 << load1 << "" << 1 << 0.0
                                    << 100000u;
        // Every failure is reported, in the fixed order of this message: the constant, U1, I2, I1,
        // PF2. The expected text therefore depends on the order of the checks.
        QTest::newRow("Wh PF 1 everything wrong")
            << csWhPF10 << 2 << true << "" << "1000" << 5000 << TBench{150, 230, 230, 0.02, 2.0, 0, 0, 0.9, 0}
            << Refused("Neplatná konstanta elektroměru\r\nU1\r\nI2\r\nI1\r\nPF2") << 2 << 0.0 << 0u;
        // 1.5 A on a 25 A meter passes at PF 1; the same current at PF 0.5 fails two rows below.
        QTest::newRow("Wh PF 1, 25 A meter at 1,5 A")
            << csWhPF10 << 1 << true << "" << "100000" << 25000 << TBench{230, 230, 230, 1.5, 0, 0, 1, 0, 0} << ""
            << 1 << 0.0 << 100000u;
        // The unselected phases must carry no current; 0.02 A on each is reported as I2 and I3.
        QTest::newRow("Wh PF 0,5 others at 0,02 A")
            << csWhPF05 << 1 << true << "" << "100000" << 5000 << TBench{230, 230, 230, 5, 0.02, 0.02, 0.5, 0, 0}
            << Refused("I2\r\nI3") << 1 << 0.0 << 0u;
        QTest::newRow("Wh PF 0,5 ok") << csWhPF05 << 3 << true << "" << "5000" << 5000
                                      << TBench{230, 230, 230, 0, 0, 4, 0, 0, 0.5} << "" << 3 << 0.0 << 5000u;
        QTest::newRow("Wh PF 0,5, 25 A meter at 1,5 A")
            << csWhPF05 << 1 << true << "" << "100000" << 25000 << TBench{230, 230, 230, 1.5, 0, 0, 0.5, 0, 0}
            << Refused("I1") << 1 << 0.0 << 0u;
        // PF 0.99 does not satisfy the PF 0.5 step.
        QTest::newRow("Wh PF 0,5 at PF 1")
            << csWhPF05 << 1 << true << "" << "100000" << 5000 << load1 << Refused("PF1") << 1 << 0.0 << 0u;
    }

    void conditions()
    {
        QFETCH(TCalibrationStep, step);
        QFETCH(int, phase);
        QFETCH(bool, all);
        QFETCH(QString, ref);
        QFETCH(QString, refConst);
        QFETCH(int, currentmA);
        QFETCH(TBench, bench);
        QFETCH(QString, message);
        QFETCH(int, sentPhase);
        QFETCH(double, sentRef);
        QFETCH(uint, sentConst);
        const TCalibrSelection sel{step, phase, all};
        // The meter is reported as connected; the factory data always has 230 V and the row's
        // current.
        const TCalibrCheck c =
            CheckCalibrationConditions(sel, ref, refConst, true, Factory(230, uint16_t(currentmA)), Measured(bench));
        QCOMPARE(c.Message, message);
        // A refusal carries only its message, so the parameters are checked only on success.
        if (!c.Ok())
            return;
        // Params.id carries the step's enum value.
        QCOMPARE(int(c.Params.id), int(step));
        QCOMPARE(int(c.Params.phase), sentPhase);
        QCOMPARE(double(c.Params.ref_value), sentRef);
        QCOMPARE(c.Params.ref_const, uint32_t(sentConst));
    }

    void conditionsNeedConnection()
    {
        // When the meter is not connected, this message is the whole result, even with empty
        // references and measurements.
        const TCalibrCheck c = CheckCalibrationConditions({csDefault, 1, true}, {}, {}, false, Factory(230, 5000), {});
        QCOMPARE(c.Message, QStringLiteral("Elektroměr nepřipojen!"));
    }

    void within()
    {
        // 190 is 17.4 % below 230, within 20 %.
        QVERIFY(WithinPercent(190, 230, 20));
        QVERIFY(!WithinPercent(180, 230, 20)); // 21.7 % off
        // The bound is exclusive: 184 is exactly 20 % off and does not pass.
        QVERIFY(!WithinPercent(184, 230, 20)); // exactly 20 %: not within
        // Negative values work by the size of the difference: 0.5 of 5.5 is 9.1 %.
        QVERIFY(WithinPercent(-5, -5.5, 10));
        // A zero reference gives false even when the value equals it.
        QVERIFY(!WithinPercent(0, 0, 50));
    }

    void display_data()
    {
        QTest::addColumn<TCalibrationStep>("step");
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("visible"); // C ref value, R ref meter, A all-phases box, P phase list

        QTest::newRow("default") << csDefault << 1 << true << "" << "" << "";
        QTest::newRow("offset UI 2") << csOffsetUI << 2 << true << "U2=0, I2=0" << "" << "CP";
        QTest::newRow("offset P 1") << csOffsetP << 1 << true << "U1=Unom, I1=0" << "" << "CP";
        // With all phases the conditions name all three voltages and the unit is V.
        QTest::newRow("gain U all") << csGainU << 2 << true << "U1=U2=U3=Ref. hodnota" << "V" << "CVA";
        // Without all phases the phase list is also shown.
        QTest::newRow("gain U 3") << csGainU << 3 << false << "U3=Ref. hodnota" << "V" << "CVAP";
        QTest::newRow("gain I 2") << csGainI << 2 << true << "I2=Ref. hodnota" << "A" << "CVP";
        // The energy steps list the other phases at zero and the PF with a decimal comma.
        QTest::newRow("Wh PF 1 phase 2") << csWhPF10 << 2 << true << "U2=Unom, I2=Inom, I1=I3=0, PF2=1,0" << ""
                                         << "CRP";
        QTest::newRow("Wh PF 0,5 phase 3") << csWhPF05 << 3 << false << "U3=Unom, I3=Inom, I1=I2=0, PF3=0,5" << ""
                                           << "CRP";
        QTest::newRow("validate") << csValidate << 3 << true << "" << "" << "";
    }

    void display()
    {
        QFETCH(TCalibrationStep, step);
        QFETCH(int, phase);
        QFETCH(bool, all);
        QFETCH(QString, conditions);
        QFETCH(QString, unit);
        QFETCH(QString, visible);
        const TCalibrDisplay d = CalibrDisplay({step, phase, all});
        QCOMPARE(d.Conditions, conditions);
        QCOMPARE(d.RefValueUnit, unit);
        QCOMPARE(d.ConditionsVisible, visible.contains(u'C'));
        QCOMPARE(d.RefValueVisible, visible.contains(u'V'));
        QCOMPARE(d.RefMeterVisible, visible.contains(u'R'));
        QCOMPARE(d.Phase123Visible, visible.contains(u'A'));
        QCOMPARE(d.PhaseListVisible, visible.contains(u'P'));
    }

    void next_data()
    {
        QTest::addColumn<TCalibrationStep>("step");
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("nextStep"); // -1: none
        QTest::addColumn<int>("nextPhase");
        // From the default step the sequence moves to step 1, phase 1, whatever phase was
        // selected.
        QTest::newRow("default, phase 3") << csDefault << 3 << true << 1 << 1;
        // The offset step walks phases 1 to 3 and then moves to step 2.
        QTest::newRow("offset UI 1") << csOffsetUI << 1 << true << 1 << 2;
        QTest::newRow("offset UI 3") << csOffsetUI << 3 << true << 2 << 1;
        // The voltage gain with all phases skips straight to step 4, phase 1.
        QTest::newRow("gain U all") << csGainU << 1 << true << 4 << 1;
        // The voltage gain on a single phase stays on the same step and moves to the next phase.
        QTest::newRow("gain U 2 alone") << csGainU << 2 << false << 3 << 3;
        QTest::newRow("gain I 3") << csGainI << 3 << true << 5 << 1;
        QTest::newRow("Wh PF 0,5 3") << csWhPF05 << 3 << true << 7 << 1;
        // Validation is last; the expected next phase is ignored when no step follows.
        QTest::newRow("validate") << csValidate << 1 << true << -1 << 0;
    }

    void next()
    {
        QFETCH(TCalibrationStep, step);
        QFETCH(int, phase);
        QFETCH(bool, all);
        QFETCH(int, nextStep);
        QFETCH(int, nextPhase);
        const std::optional<TCalibrSelection> n = CalibrNextStep({step, phase, all});
        QCOMPARE(n.has_value(), nextStep >= 0);
        if (n) {
            QCOMPARE(int(n->Step), nextStep);
            QCOMPARE(n->Phase, nextPhase);
            // The all-phases flag is carried over unchanged.
            QCOMPARE(n->AllPhases, all);
        }
    }

    void texts()
    {
        // One item per step.
        QCOMPARE(CalibrStepItems().size(), kCalibrationStepCount);
        QCOMPARE(CalibrStepItems()[csWhPF10], QStringLiteral("5) Kalibrovat [WH], PF=1,0"));
        // Result codes 1 to 3 have fixed texts; any other code is shown with its number appended.
        QCOMPARE(CalibrResultText(1), QStringLiteral("neplatné parametry"));
        QCOMPARE(CalibrResultText(2), QStringLiteral("nesplěné podmínky"));
        QCOMPARE(CalibrResultText(3), QStringLiteral("interní chyba elektroměru"));
        QCOMPARE(CalibrResultText(9), QStringLiteral("neznámá chyba: 9"));
        QCOMPARE(CalibrStepDescription({csDefault, 2, true}), QStringLiteral("0) Nastavit výchozí hodnoty"));
        QCOMPARE(CalibrStepDescription({csGainU, 2, true}), QStringLiteral("3) Kalibrovat zesílení [V]"));
        // For a single phase the phase suffix is appended directly, with no space.
        QCOMPARE(CalibrStepDescription({csGainU, 2, false}),
                 QStringLiteral("3) Kalibrovat zesílení [V]--- Fáze 2"));
        QCOMPARE(CalibrStepDescription({csGainI, 3, true}),
                 QStringLiteral("4) Kalibrovat zesílení [A]--- Fáze 3"));
    }

    void answers_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sound");
        QTest::addColumn<bool>("success");
        // Success rows expect sound 64 and every failure row expects 16.
        QTest::newRow("done") << true << int(cbeNoError) << 0
                              << "Krok: 4) Kalibrovat zesílení [A]--- Fáze 2 proběhl úspěšně!" << 64 << true;
        // A valid answer with a nonzero result uses the result text after the error prefix.
        QTest::newRow("result 2") << true << int(cbeNoError) << 2 << "Chyba kalibrace: nesplěné podmínky" << 16
                                  << false;
        QTest::newRow("result 77") << true << int(cbeNoError) << 77 << "Chyba kalibrace: neznámá chyba: 77" << 16
                                   << false;
        // An invalid answer with an illegal data address asks for the access code; a timeout shows
        // the error text that was passed in.
        QTest::newRow("no access") << false << int(cbe_ILLEGAL_DATA_ADDRESS) << 0 << "Zadejte platný přístupový kód!"
                                   << 16 << false;
        QTest::newRow("timeout") << false << int(cbeTimeout) << 0 << "Timeout" << 16 << false;
    }

    void answers()
    {
        QFETCH(bool, valid);
        QFETCH(int, code);
        QFETCH(int, result);
        QFETCH(QString, text);
        QFETCH(int, sound);
        QFETCH(bool, success);
        // The selection is fixed at voltage... current gain, phase 2, all phases; its description
        // is embedded in the success text.
        const TCalibrAnswer a = CalibrationAnswer({csGainI, 2, true}, valid, TMBCBError(code),
                                                  QStringLiteral("Timeout"), uint16_t(result));
        QCOMPARE(a.Status.Text, text);
        QCOMPARE(int(a.Status.Sound), sound);
        QCOMPARE(a.Success, success);
    }

    void accessAndFactoryAnswers()
    {
        const QString err = QStringLiteral("Illegal data value");
        QCOMPARE(AccessAnswerStatus(true, true, cbeNoError, {}).Text, QStringLiteral("Přístup povolen!"));
        QCOMPARE(int(AccessAnswerStatus(true, true, cbeNoError, {}).Sound), 64);
        // An illegal data value with the second flag set asks for the access code; with the flag
        // cleared, or for an illegal address, the error text passed in is shown.
        QCOMPARE(AccessAnswerStatus(false, true, cbe_ILLEGAL_DATA_VALUE, err).Text,
                 QStringLiteral("Zadejte platný přístupový kód!"));
        QCOMPARE(AccessAnswerStatus(false, false, cbe_ILLEGAL_DATA_VALUE, err).Text, err);
        QCOMPARE(AccessAnswerStatus(false, true, cbe_ILLEGAL_DATA_ADDRESS, err).Text, err);
        QCOMPARE(FactoryAnswerStatus(true, true, cbeNoError, {}).Text, QStringLiteral("Tovární nastavení bylo provedeno!"));
        // The factory answer maps codes the other way: an illegal address asks for the code and an
        // illegal value shows the error text.
        QCOMPARE(FactoryAnswerStatus(false, true, cbe_ILLEGAL_DATA_ADDRESS, err).Text,
                 QStringLiteral("Zadejte platný přístupový kód!"));
        QCOMPARE(FactoryAnswerStatus(false, true, cbe_ILLEGAL_DATA_VALUE, err).Text, err);
        QCOMPARE(int(FactoryAnswerStatus(false, true, cbe_ILLEGAL_DATA_VALUE, err).Sound), 16);
    }

    void productName()
    {
        // The name is built from the code, the voltage and the current in whole amperes: 5000 mA
        // gives 5A and 25000 mA gives 25A.
        QCOMPARE(FactoryProductName(207, 230, 5000), QStringLiteral("ZUR207-230V5A"));
        QCOMPARE(FactoryProductName(107, 57, 1000), QStringLiteral("ZUR107-57V1A"));
        QCOMPARE(FactoryProductName(207, 230, 25000), QStringLiteral("ZUR207-230V25A"));
        TDUR207_config_factory f{};
        // Filling the field with 'x' first shows that the bytes after the name are zeroed.
        std::memset(f.product_name, 'x', sizeof f.product_name);
        SetFactoryProductName(f, QStringLiteral("ZUR207-230V5A"));
        // In the 22-byte field, the 13-character name is followed by 9 zeros.
        QCOMPARE(QByteArray(f.product_name, 22), QByteArray("ZUR207-230V5A") + QByteArray(9, '\0'));
        SetFactoryProductName(f, QStringLiteral("ZUR65535-65535V65535A-long"));
        // A longer name is cut to 21 characters so that a terminating zero still fits.
        QCOMPARE(QByteArray(f.product_name, 22), QByteArray("ZUR65535-65535V65535A") + QByteArray(1, '\0'));
    }

    void factoryConfig_data()
    {
        QTest::addColumn<QStringList>("input"); // code, V, mA, HW, SN
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("ok") << QStringList{"207", "57", "1000", "1200423", "2070099"} << QString() << int(ffNone);
        // Serial number 0 is accepted.
        QTest::newRow("serial 0") << QStringList{"207", "230", "5000", "1200423", "0"} << QString() << int(ffNone);
        // With several fields missing, only the first in form order is reported: the product code
        // before the current.
        QTest::newRow("no code, no current")
            << QStringList{"", "230", "", "1200423", "1"} << CalibrText::kSpecify << int(ffProductCode);
        QTest::newRow("no current") << QStringList{"207", "230", "", "1200423", "1"} << CalibrText::kSpecify
                                    << int(ffInom);
        // The empty hardware field is reported before the unreadable serial "x".
        QTest::newRow("no hardware") << QStringList{"207", "230", "5000", "", "x"} << CalibrText::kSpecify
                                     << int(ffVerHW);
        QTest::newRow("negative serial") << QStringList{"207", "230", "5000", "1200423", "-1"}
                                         << CalibrText::kSerialInvalid << int(ffSN);
        QTest::newRow("serial text") << QStringList{"207", "230", "5000", "1200423", "SN1"}
                                     << CalibrText::kSerialInvalid << int(ffSN);
    }

    void factoryConfig()
    {
        QFETCH(QStringList, input);
        QFETCH(QString, message);
        QFETCH(int, field);
        // base supplies the fields the form does not edit; rec receives the built record.
        TDUR207_config_factory base{};
        std::memcpy(base.vendor_name, "REZODIZ", 7);
        base.revision_fw = 1200603;
        base.didtEn = 1;
        TDUR207_config_factory rec{};
        const TFactoryCheck c = BuildFactoryConfig({input[0], input[1], input[2], input[3], input[4]}, base, rec);
        QCOMPARE(c.Message, message);
        QCOMPARE(int(c.Field), field);
        if (!c.Ok())
            return;
        QCOMPARE(QByteArray(rec.vendor_name, 7), QByteArray("REZODIZ"));
        QCOMPARE(rec.revision_fw, 1200603u);
        QCOMPARE(rec.didtEn, uint16_t(1));
        QCOMPARE(uint(rec.product_spec), input[0].toUInt());
        QCOMPARE(uint(rec.nominal_voltage_V), input[1].toUInt());
        QCOMPARE(uint(rec.nominal_current_mA), input[2].toUInt());
        QCOMPARE(uint(rec.revision_hw), input[3].toUInt());
        QCOMPARE(uint(rec.serial_number), input[4].toUInt());
        // product_name must be NUL-terminated and match the name built from the same code, voltage
        // and current.
        QCOMPARE(QString::fromLatin1(rec.product_name),
                 FactoryProductName(rec.product_spec, rec.nominal_voltage_V, rec.nominal_current_mA));
    }

    void reference()
    {
        TDUR207_measurement_values m{};
        // 230.04 and 229.96 both show as "230,0", with one decimal and a comma; the current shows
        // three decimals, "5,000".
        m.UrmsA = 230.04f;
        m.UrmsB = 229.96f;
        m.IrmsC = 4.9996f;
        // With all phases the text does not come from phase 3, whose voltage is zero here.
        QCOMPARE(CalibrReferenceText({csGainU, 3, true}, m), std::optional<QString>(QStringLiteral("230,0")));
        QCOMPARE(CalibrReferenceText({csGainU, 2, false}, m), std::optional<QString>(QStringLiteral("230,0")));
        QCOMPARE(CalibrReferenceText({csGainI, 3, true}, m), std::optional<QString>(QStringLiteral("5,000")));
        // The energy step offers no reference text.
        QCOMPARE(CalibrReferenceText({csWhPF10, 1, true}, m), std::nullopt);
        // The second argument appears to be the meter's own unit: 1 matches it and is refused, 248
        // is out of range, and empty text is refused.
        QCOMPARE(CalibrRefUnitID(QStringLiteral("100"), 1), std::optional<uint8_t>(100));
        QCOMPARE(CalibrRefUnitID(QStringLiteral("1"), 1), std::nullopt);
        QCOMPARE(CalibrRefUnitID(QStringLiteral("248"), 1), std::nullopt);
        QCOMPARE(CalibrRefUnitID(QString(), 1), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestCalibrLogic)
#include "tst_calibrlogic.moc"
