/*
 * Keeps the calibration wizard's logic apart from its page. It covers step and phase captions,
 * which inputs are shown, and the preconditions checked against live measurements before a step is
 * sent. It also builds the step parameters, sets the step order and forms the messages for meter
 * answers. CheckCalibrationConditions, CalibrDisplay and CalibrNextStep all read the same
 * selection, and a phase outside 1..3 is treated as 1. BuildFactoryConfig checks the factory form
 * and writes a config record with a product name derived from it.
 */
#include "service/CalibrLogic.h"

#include "meter/DUR207DateTime.h"

#include <cmath>
#include <cstring>

namespace {

int PhaseOf(const TCalibrSelection &ASel)
{
    return ASel.Phase >= 1 && ASel.Phase <= 3 ? ASel.Phase : 1;
}

QString Numbered(const char *AName, int APhase)
{
    return QString::fromLatin1(AName) + QString::number(APhase);
}

// Surrounding whitespace is allowed. Empty text, or text toLongLong rejects as a base-10 integer,
// gives nullopt.
std::optional<int64_t> ParseDecimal(const QString &AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    return ok ? std::optional<int64_t>(v) : std::nullopt;
}

// Per-phase voltage, current and mean power factor; index 0 is phase 1.
struct TPhases
{
    double U[3];
    double I[3];
    double PF[3];
};

TPhases PhasesOf(const TDUR207_measurement_values &AV)
{
    return {{AV.UrmsA, AV.UrmsB, AV.UrmsC}, {AV.IrmsA, AV.IrmsB, AV.IrmsC}, {AV.PFmeanA, AV.PFmeanB, AV.PFmeanC}};
}

// The checks of the two energy steps; APF05 selects the PF 0.5 variant.
void CheckEnergyStep(bool APF05, int AP, const QString &ARefMeterConst, const TDUR207_config_factory &AF,
                     const TPhases &AV, TCalibrCheck &AR)
{
    const std::optional<int64_t> refConst = ParseDecimal(ARefMeterConst);
    // The reference constant must exceed 1000 and fit in uint32_t. Otherwise a text message is
    // listed and ref_const is not set.
    if (refConst && *refConst > 1000 && *refConst <= int64_t(UINT32_MAX))
        AR.Params.ref_const = static_cast<uint32_t>(*refConst);
    else
        AR.Failed << QCoreApplication::translate("CalibrText", "Neplatná konstanta elektroměru");
    // Every phase voltage must exceed 80 % of nominal; the negated comparison also fails NaN
    // readings.
    for (int k = 0; k < 3; ++k)
        if (!(AV.U[k] > 0.8 * AF.nominal_voltage_V))
            AR.Failed << Numbered("U", k + 1);
    // 0.0005 × mA is half the nominal current in the units of I. Example: PF 1 on a 10000 mA meter
    // needs more than 1.0, while a 5000 mA meter needs more than 2.5.
    const double minCurrent =
        !APF05 && AF.nominal_current_mA > 5000 ? 1.0 : 0.0005 * double(AF.nominal_current_mA);
    if (!(AV.I[AP - 1] > minCurrent))
        AR.Failed << Numbered("I", AP);
    // Each other phase must carry less than 0.01.
    for (int k = 1; k <= 3; ++k)
        if (k != AP && !(AV.I[k - 1] < 0.01))
            AR.Failed << Numbered("I", k);
    const double pf = AV.PF[AP - 1];
    // The PF 0.5 step needs 0.3 < PF < 0.7; the PF 1 step needs PF above 0.97.
    const bool pfOk = APF05 ? pf > 0.3 && pf < 0.7 : pf > 0.97;
    if (!pfOk)
        AR.Failed << Numbered("PF", AP);
}

} // namespace

QStringList CalibrStepItems()
{
    // The index of each item is the TCalibrationStep value; CalibrStepDescription looks captions
    // up by it.
    return {QCoreApplication::translate("CalibrText", "0) Nastavit výchozí hodnoty"),
            QCoreApplication::translate("CalibrText", "1) Kalibrovat offset [V, A]"),
            QCoreApplication::translate("CalibrText", "2) Kalibrovat offset [W]"),
            QCoreApplication::translate("CalibrText", "3) Kalibrovat zesílení [V]"),
            QCoreApplication::translate("CalibrText", "4) Kalibrovat zesílení [A]"),
            QCoreApplication::translate("CalibrText", "5) Kalibrovat [WH], PF=1,0"),
            QCoreApplication::translate("CalibrText", "6) Korigovat fázi, PF=0,5"),
            QCoreApplication::translate("CalibrText", "7) Potvrdit platnost kalibrace")};
}

QStringList CalibrPhaseItems()
{
    return {QCoreApplication::translate("CalibrText", "--- Fáze 1"),
            QCoreApplication::translate("CalibrText", "--- Fáze 2"),
            QCoreApplication::translate("CalibrText", "--- Fáze 3")};
}

QString CalibrResultText(uint16_t AResult)
{
    switch (AResult) {
    case 1:
        return QCoreApplication::translate("CalibrText", "neplatné parametry");
    case 2:
        return QCoreApplication::translate("CalibrText", "nesplěné podmínky");
    case 3:
        return QCoreApplication::translate("CalibrText", "interní chyba elektroměru");
    default:
        return QCoreApplication::translate("CalibrText", "neznámá chyba: %1").arg(AResult);
    }
}

bool CalibrAllPhasesAtOnce(const TCalibrSelection &ASel)
{
    // Only the voltage gain step can run on all three phases in one request.
    return ASel.Step == csGainU && ASel.AllPhases;
}

QString CalibrStepDescription(const TCalibrSelection &ASel)
{
    QString text = CalibrStepItems().value(ASel.Step);
    // Default, validate and all-phase steps get no phase suffix; otherwise the phase caption is
    // appended directly.
    if (ASel.Step != csDefault && ASel.Step != csValidate && !CalibrAllPhasesAtOnce(ASel))
        text += CalibrPhaseItems().value(PhaseOf(ASel) - 1);
    return text;
}

bool WithinPercent(double AValue, double ARef, double APercent)
{
    // Strict relative tolerance, and a zero reference always fails. Example: 207 against 230 at 20
    // %: 23/230 = 10 %, within.
    return ARef != 0.0 && std::abs(AValue - ARef) / std::abs(ARef) < APercent / 100.0;
}

TCalibrCheck CheckCalibrationConditions(const TCalibrSelection &ASel, const QString &ARefValue,
                                        const QString &ARefMeterConst, bool AConnected,
                                        const TDUR207_config_factory &AFactory,
                                        const TDUR207_measurement_values &AValues)
{
    TCalibrCheck r;
    // When not connected, only Message is set; Params keeps its defaults and Failed stays empty.
    if (!AConnected) {
        r.Message = CalibrText::Tr(CalibrText::kStepNotConnected);
        return r;
    }
    const int p = PhaseOf(ASel);
    r.Params.id = ASel.Step;
    r.Params.phase = static_cast<uint16_t>(p);
    const TPhases v = PhasesOf(AValues);
    const double unom = AFactory.nominal_voltage_V;
    const double inom = AFactory.nominal_current_mA / 1000.0;

    switch (ASel.Step) {
    case csOffsetUI:
        if (!(v.U[p - 1] < 1.0))
            r.Failed << Numbered("U", p);
        if (!(v.I[p - 1] < 0.01))
            r.Failed << Numbered("I", p);
        break;
    case csOffsetP:
        if (!(v.I[p - 1] < 0.01))
            r.Failed << Numbered("I", p);
        break;
    case csGainU: {
        bool ok = false;
        const double ref = ParseFloat(ARefValue, &ok);
        // The phase voltages are compared only with a plausible reference.
        if (!ok || !WithinPercent(ref, unom, 20)) {
            r.Failed << QCoreApplication::translate("CalibrText", "Neplatné Uref");
            break;
        }
        if (ASel.AllPhases) {
            for (int k = 0; k < 3; ++k)
                if (!WithinPercent(v.U[k], ref, 50))
                    r.Failed << Numbered("U", k + 1);
            // Phase 0 in the parameters stands for all three phases.
            r.Params.phase = 0;
        } else if (!WithinPercent(v.U[p - 1], ref, 50)) {
            r.Failed << Numbered("U", p);
        }
        r.Params.ref_value = static_cast<float>(ref);
        break;
    }
    case csGainI: {
        bool ok = false;
        const double ref = ParseFloat(ARefValue, &ok);
        if (!ok) {
            r.Failed << QCoreApplication::translate("CalibrText", "Neplatné Iref");
            break;
        }
        double tolerance = 50;
        // On meters above 5000 mA, any Iref above 1 is accepted with an 80 % tolerance. Otherwise
        // Iref must lie within 30 % of nominal and the reading within 50 %. Example: 5000 mA
        // nominal with Iref 4: 20 % off, accepted.
        if (AFactory.nominal_current_mA > 5000 && ref > 1.0) {
            tolerance = 80;
        } else if (!WithinPercent(ref, inom, 30)) {
            r.Failed << QCoreApplication::translate("CalibrText", "Neplatné Iref");
            break;
        }
        if (!WithinPercent(v.I[p - 1], ref, tolerance))
            r.Failed << Numbered("I", p);
        r.Params.ref_value = static_cast<float>(ref);
        break;
    }
    case csWhPF10:
        CheckEnergyStep(false, p, ARefMeterConst, AFactory, v, r);
        break;
    case csWhPF05:
        CheckEnergyStep(true, p, ARefMeterConst, AFactory, v, r);
        break;
    case csDefault:
    case csValidate:
        break;
    }
    // An empty Failed list leaves Message empty, which means every condition held.
    if (!r.Failed.isEmpty())
        r.Message = QCoreApplication::translate("CalibrText", "Nesplněné výchozí podmínky: %1")
                        .arg(r.Failed.join(QStringLiteral("\r\n")));
    return r;
}

TCalibrDisplay CalibrDisplay(const TCalibrSelection &ASel)
{
    TCalibrDisplay d;
    const int p = PhaseOf(ASel);
    const bool all = CalibrAllPhasesAtOnce(ASel);
    // The two phases other than p, in ascending order, for the energy-step condition text.
    QList<int> others;
    for (int k = 1; k <= 3; ++k)
        if (k != p)
            others << k;
    switch (ASel.Step) {
    case csOffsetUI:
        d.Conditions = QStringLiteral("U%1=0, I%1=0").arg(p);
        break;
    case csOffsetP:
        d.Conditions = QStringLiteral("U%1=Unom, I%1=0").arg(p);
        break;
    case csGainU:
        d.Conditions = all ? QCoreApplication::translate("CalibrText", "U1=U2=U3=Ref. hodnota")
                            : QCoreApplication::translate("CalibrText", "U%1=Ref. hodnota").arg(p);
        d.RefValueUnit = QStringLiteral("V");
        break;
    case csGainI:
        d.Conditions = QCoreApplication::translate("CalibrText", "I%1=Ref. hodnota").arg(p);
        d.RefValueUnit = QStringLiteral("A");
        break;
    case csWhPF10:
    case csWhPF05:
        d.Conditions = QStringLiteral("U%1=Unom, I%1=Inom, I%2=I%3=0, PF%1=")
                           .arg(p)
                           .arg(others[0])
                           .arg(others[1])
                       + (ASel.Step == csWhPF10 ? QStringLiteral("1,0") : QStringLiteral("0,5"));
        break;
    case csDefault:
    case csValidate:
        break;
    }
    d.ConditionsVisible = !d.Conditions.isEmpty();
    d.RefValueVisible = ASel.Step == csGainU || ASel.Step == csGainI;
    d.RefMeterVisible = ASel.Step == csWhPF10 || ASel.Step == csWhPF05;
    d.Phase123Visible = ASel.Step == csGainU;
    // Relies on the enum order: the steps from csOffsetUI to csWhPF05 show the phase list unless
    // all phases run at once.
    d.PhaseListVisible = ASel.Step >= csOffsetUI && ASel.Step <= csWhPF05 && !all;
    return d;
}

std::optional<TCalibrSelection> CalibrNextStep(const TCalibrSelection &ASel)
{
    if (ASel.Step == csValidate)
        return std::nullopt;
    TCalibrSelection next = ASel;
    // Within a step, phases go 1→2→3, then the next step starts at phase 1. Default and all-phase
    // steps move on at once. Example: csGainI phase 3 becomes csWhPF10 phase 1.
    if (ASel.Step == csDefault || PhaseOf(ASel) == 3 || CalibrAllPhasesAtOnce(ASel)) {
        next.Step = static_cast<TCalibrationStep>(ASel.Step + 1);
        next.Phase = 1;
    } else {
        next.Phase = PhaseOf(ASel) + 1;
    }
    return next;
}

std::optional<QString> CalibrReferenceText(const TCalibrSelection &ASel, const TDUR207_measurement_values &ARef)
{
    // With all phases at once, phase 1's reference reading is used.
    const int p = CalibrAllPhasesAtOnce(ASel) ? 1 : PhaseOf(ASel);
    if (ASel.Step == csGainU) {
        const float u[3] = {ARef.UrmsA, ARef.UrmsB, ARef.UrmsC};
        return FormatFixed(u[p - 1], 1);
    }
    if (ASel.Step == csGainI) {
        const float i[3] = {ARef.IrmsA, ARef.IrmsB, ARef.IrmsC};
        return FormatFixed(i[p - 1], 3);
    }
    return std::nullopt;
}

std::optional<uint8_t> CalibrRefUnitID(const QString &AText, uint8_t AActiveUnit)
{
    const std::optional<int64_t> id = ParseDecimal(AText);
    // The reference meter must have a unicast id 1..247 different from the active unit.
    if (!id || *id < 1 || *id > 247 || *id == AActiveUnit)
        return std::nullopt;
    return static_cast<uint8_t>(*id);
}

TCalStatus AccessAnswerStatus(bool AValid, bool AFromActive, TMBCBError AErrorCode, const QString &AErrorText)
{
    if (AValid)
        return {CalibrText::Tr(CalibrText::kAccessGranted), calSoundInfo};
    // From the active unit, an illegal data value means refused access; any other failure shows
    // the transport's text.
    if (AFromActive && AErrorCode == cbe_ILLEGAL_DATA_VALUE)
        return {CalibrText::Tr(CalibrText::kAccessInvalid), calSoundError};
    return {AErrorText, calSoundError};
}

TCalStatus FactoryAnswerStatus(bool AValid, bool AFromActive, TMBCBError AErrorCode, const QString &AErrorText)
{
    if (AValid)
        return {CalibrText::Tr(CalibrText::kFactoryWritten), calSoundInfo};
    // For the factory write, the meter signals refused access as an illegal data address.
    if (AFromActive && AErrorCode == cbe_ILLEGAL_DATA_ADDRESS)
        return {CalibrText::Tr(CalibrText::kAccessInvalid), calSoundError};
    return {AErrorText, calSoundError};
}

TCalibrAnswer CalibrationAnswer(const TCalibrSelection &ASel, bool AValid, TMBCBError AErrorCode,
                                const QString &AErrorText, uint16_t AResult)
{
    if (!AValid) {
        // The bool of the answer tells whether the step succeeded, which is true only for a valid
        // answer with result 0.
        if (AErrorCode == cbe_ILLEGAL_DATA_ADDRESS)
            return {{CalibrText::Tr(CalibrText::kAccessInvalid), calSoundError}, false};
        return {{AErrorText, calSoundError}, false};
    }
    if (AResult == 0)
        return {{QCoreApplication::translate("CalibrText", "Krok: %1 proběhl úspěšně!")
                     .arg(CalibrStepDescription(ASel)),
                 calSoundInfo},
                true};
    return {{QCoreApplication::translate("CalibrText", "Chyba kalibrace: %1").arg(CalibrResultText(AResult)),
             calSoundError},
            false};
}

QString FactoryProductName(uint16_t AProductSpec, uint16_t ANominalVoltage, uint16_t ANominalCurrentmA)
{
    // Example: spec 207, 230 V and 5000 mA give "ZUR207-230V5A"; the current in amperes is
    // formatted with no decimals.
    return QStringLiteral("ZUR%1-%2V%3A")
        .arg(AProductSpec)
        .arg(ANominalVoltage)
        .arg(FormatFixed(ANominalCurrentmA / 1000.0, 0));
}

void SetFactoryProductName(TDUR207_config_factory &ARec, const QString &AName)
{
    // Zeroing first and truncating to one less than the field keeps a terminating NUL. The text
    // goes through toLatin1.
    std::memset(ARec.product_name, 0, sizeof ARec.product_name);
    const QByteArray bytes = AName.left(int(sizeof ARec.product_name) - 1).toLatin1();
    std::memcpy(ARec.product_name, bytes.constData(), size_t(bytes.size()));
}

TFactoryCheck BuildFactoryConfig(const TFactoryInput &AIn, const TDUR207_config_factory &ABase,
                                 TDUR207_config_factory &ARec)
{
    const std::pair<const QString *, TFactoryField> selections[] = {
        {&AIn.ProductCode, ffProductCode}, {&AIn.Vnom, ffVnom}, {&AIn.Inom, ffInom}, {&AIn.VerHW, ffVerHW}};
    // The four required fields are checked in order, and the first one that fails to parse is
    // reported with its field.
    for (const auto &[text, field] : selections)
        if (!ParseDecimal(*text))
            return {CalibrText::Tr(CalibrText::kSpecify), field};
    const std::optional<int64_t> sn = ParseDecimal(AIn.SN);
    // The serial must lie in 0..UINT32_MAX.
    if (!sn || *sn < 0 || *sn > int64_t(UINT32_MAX))
        return {CalibrText::Tr(CalibrText::kSerialInvalid), ffSN};
    // ARec is written only after every field has passed, so it is unchanged on failure. It starts
    // from ABase, so the fields not set here keep ABase's values.
    ARec = ABase;
    ARec.product_spec = static_cast<uint16_t>(*ParseDecimal(AIn.ProductCode));
    ARec.nominal_voltage_V = static_cast<uint16_t>(*ParseDecimal(AIn.Vnom));
    ARec.nominal_current_mA = static_cast<uint16_t>(*ParseDecimal(AIn.Inom));
    ARec.revision_hw = static_cast<uint32_t>(*ParseDecimal(AIn.VerHW));
    ARec.serial_number = static_cast<uint32_t>(*sn);
    SetFactoryProductName(
        ARec, FactoryProductName(ARec.product_spec, ARec.nominal_voltage_V, ARec.nominal_current_mA));
    return {};
}
