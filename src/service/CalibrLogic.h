#pragma once
// The "Kalibrace" page without its widgets: the calibration steps and their
// texts, the conditions the test bench must meet before a step is sent
// (checked on the meter's live values), the request each step sends, the
// meter's result texts, the "Další..." order, the visibility of the step's
// controls, the reference meter's values, and the factory setup's product
// name. Plain functions on values, used on the user-interface thread by the
// page and directly by the tests.

#include "meter/DUR207Records.h"
#include "modbus/ModbusTypes.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum TCalibrationStep : uint8_t {
    csDefault = 0,
    csOffsetUI,
    csOffsetP,
    csGainU,
    csGainI,
    csWhPF10,
    csWhPF05,
    csValidate,
};
inline constexpr int kCalibrationStepCount = 8;

// Sound of a status message: none, the information sound, the error sound.
enum TCalSound : uint8_t {
    calSoundNone = 0,
    calSoundError = 16,
    calSoundInfo = 64,
};

namespace CalibrText {
// Source texts; shown through Tr(), which translates them when they are used.
inline const char *const kAccessInvalid = QT_TRANSLATE_NOOP("CalibrText", "Zadejte platný přístupový kód!");
inline const char *const kNotConnected = QT_TRANSLATE_NOOP("CalibrText", "Elektroměr není připojen!");
inline const char *const kAccessChecking = QT_TRANSLATE_NOOP("CalibrText", "Ověření přístupu...");
inline const char *const kAccessGranted = QT_TRANSLATE_NOOP("CalibrText", "Přístup povolen!");
inline const char *const kSpecify = QT_TRANSLATE_NOOP("CalibrText", "Upřesněte zadání!");
inline const char *const kSerialInvalid = QT_TRANSLATE_NOOP("CalibrText", "Neplatné sériové číslo!");
inline const char *const kFactoryWriting = QT_TRANSLATE_NOOP("CalibrText", "Probíhá tovární nastavení...");
inline const char *const kFactoryWritten =
    QT_TRANSLATE_NOOP("CalibrText", "Tovární nastavení bylo provedeno!");
inline const char *const kStepNotConnected = QT_TRANSLATE_NOOP("CalibrText", "Elektroměr nepřipojen!");
inline const char *const kRefOk = QT_TRANSLATE_NOOP("CalibrText", "OK!");
// The text of one of the constants above in the user-interface language.
inline QString Tr(const char *ASource)
{
    return QCoreApplication::translate("CalibrText", ASource);
}
} // namespace CalibrText

// A status message with its sound.
struct TCalStatus
{
    QString Text;
    TCalSound Sound = calSoundNone;
};

// What the calibration controls hold. APhase is 1..3.
struct TCalibrSelection
{
    TCalibrationStep Step = csDefault;
    int Phase = 1;
    bool AllPhases = true; // "Všechny fáze 1+2+3 kalibrovat současně"
};

QStringList CalibrStepItems();  // "0) Nastavit výchozí hodnoty" ...
QStringList CalibrPhaseItems(); // "--- Fáze 1" ...

// Meter result code of a step: "neplatné parametry", ...
QString CalibrResultText(uint16_t AResult);

// gainU with all phases calibrates the three phases at once.
bool CalibrAllPhasesAtOnce(const TCalibrSelection &ASel);
// The step item's text followed by the phase item's text (without the
// phase for the steps that do not use one).
QString CalibrStepDescription(const TCalibrSelection &ASel);

// |AValue - ARef| / |ARef| < APercent / 100, and ARef not 0.
bool WithinPercent(double AValue, double ARef, double APercent);

// The conditions check before a step. Message is empty when the step may be
// sent; Params is the request then.
struct TCalibrCheck
{
    QString Message;
    QStringList Failed; // the failed items, in check order
    TDUR207_calibration_parameters Params{};
    bool Ok() const { return Message.isEmpty(); }
};
TCalibrCheck CheckCalibrationConditions(const TCalibrSelection &ASel, const QString &ARefValue,
                                        const QString &ARefMeterConst, bool AConnected,
                                        const TDUR207_config_factory &AFactory,
                                        const TDUR207_measurement_values &AValues);

// What the step's controls show.
struct TCalibrDisplay
{
    QString Conditions;        // LConditions
    QString RefValueUnit;      // LRefValueUnit
    bool ConditionsVisible = false;
    bool RefValueVisible = false;
    bool RefMeterVisible = false;
    bool Phase123Visible = false;
    bool PhaseListVisible = false;
};
TCalibrDisplay CalibrDisplay(const TCalibrSelection &ASel);

// The step after ASel ("Další..."), or nothing at the last step.
std::optional<TCalibrSelection> CalibrNextStep(const TCalibrSelection &ASel);

// The reference value read from the reference meter for the selected step
// ("%.1f" V for gainU, "%.3f" A for gainI), or nothing for other steps.
std::optional<QString> CalibrReferenceText(const TCalibrSelection &ASel, const TDUR207_measurement_values &ARef);
// The reference meter's unit id from its field: 1..247 and not the active
// unit, else nothing.
std::optional<uint8_t> CalibrRefUnitID(const QString &AText, uint8_t AActiveUnit);

// The answers. AValid is the page's ValidResponse; AFromActive says the
// answer carries the active unit id.
TCalStatus AccessAnswerStatus(bool AValid, bool AFromActive, TMBCBError AErrorCode, const QString &AErrorText);
TCalStatus FactoryAnswerStatus(bool AValid, bool AFromActive, TMBCBError AErrorCode, const QString &AErrorText);
// AResult is the register read back; Success is set for result 0.
struct TCalibrAnswer
{
    TCalStatus Status;
    bool Success = false;
};
TCalibrAnswer CalibrationAnswer(const TCalibrSelection &ASel, bool AValid, TMBCBError AErrorCode,
                                const QString &AErrorText, uint16_t AResult);

// Factory setup: "ZUR%u-%uV%.0fA" and the record field (the first 21
// characters as single bytes, zero-filled to 22).
QString FactoryProductName(uint16_t AProductSpec, uint16_t ANominalVoltage, uint16_t ANominalCurrentmA);
void SetFactoryProductName(TDUR207_config_factory &ARec, const QString &AName);

// The factory setup's fields as chosen on the page (item texts) and typed.
struct TFactoryInput
{
    QString ProductCode; // empty: nothing selected
    QString Vnom;
    QString Inom;
    QString VerHW;
    QString SN;
};
enum TFactoryField : uint8_t {
    ffNone = 0,
    ffProductCode,
    ffVnom,
    ffInom,
    ffVerHW,
    ffSN,
};
struct TFactoryCheck
{
    QString Message;
    TFactoryField Field = ffNone;
    bool Ok() const { return Message.isEmpty(); }
};
// The selections and the serial number (the connection is checked by the
// caller after these). On success ARec is ABase with the chosen fields and
// the product name.
TFactoryCheck BuildFactoryConfig(const TFactoryInput &AIn, const TDUR207_config_factory &ABase,
                                 TDUR207_config_factory &ARec);
