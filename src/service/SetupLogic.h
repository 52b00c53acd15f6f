#pragma once
// The "Nastavení" page without its widgets: what the form holds (texts and
// selections as typed), the checks it runs before a write, the conversion
// between the form and TDUR207_config_user, the labels derived from the
// ratios and thresholds, and the texts of the questions and answers. Plain
// functions on values; used on the user-interface thread by the page and
// directly by the tests.

#include "meter/DUR207Records.h"
#include "modbus/ModbusTypes.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace SetupText {
// Source texts; shown through Tr(), which translates them when they are used.
inline const char *const kBaudInvalid = QT_TRANSLATE_NOOP("SetupText", "Chybná rychlost komunikace!");
inline const char *const kMeterConstant =
    QT_TRANSLATE_NOOP("SetupText", "Konstanta elektroměru musí být dělitelná číslem 100!");
inline const char *const kNoConnection = QT_TRANSLATE_NOOP("SetupText", "Chybí způsob zapojení!");
inline const char *const kDeltaRefused = QT_TRANSLATE_NOOP(
    "SetupText", "Delta zapojení (Aron) je vyhrazeno pouze pro nepřímý elektroměr (DUR207-57V5A)!");
inline const char *const kVTRRefused =
    QT_TRANSLATE_NOOP("SetupText", "Převod napětí je vyhrazen pouze pro nepřímý elektroměr (DUR207-57V5A)!");
inline const char *const kDescTooLong =
    QT_TRANSLATE_NOOP("SetupText", "Popis je příliš dlouhý! Zkraťte nebo vynechejte diakritiku.");
inline const char *const kConfirmSame =
    QT_TRANSLATE_NOOP("SetupText", "Nastavení bude odesláno do elektroměru - pokračovat?");
inline const char *const kWriting = QT_TRANSLATE_NOOP("SetupText", "Probíhá nastavení elektroměru...");
inline const char *const kWritten = QT_TRANSLATE_NOOP("SetupText", "Nastavení elektroměru bylo potvrzeno!");
inline const char *const kPinChanged =
    QT_TRANSLATE_NOOP("SetupText", "Změna PIN elektroměru byla potvrzena!");
inline const char *const kPinRefused =
    QT_TRANSLATE_NOOP("SetupText", "Přístup do elektroměru byl zamítnut - nesouhlasí PIN!");
// The text of one of the constants above in the user-interface language.
inline QString Tr(const char *ASource)
{
    return QCoreApplication::translate("SetupText", ASource);
}
} // namespace SetupText

// The controls that a failed check puts the focus on.
enum TSetupField : uint8_t {
    sfNone = 0,
    sfModbusAddress,
    sfBaudrate,
    sfCTR,
    sfVTR,
    sfMC,
    sfMode3p3w,
    sfVoltageOver,
    sfVoltageSag,
    sfVoltageLoss,
    sfCurrentOver,
    sfOverloadDuration,
    sfTHDVoltage,
    sfTHDCurrent,
    sfMaxkW,
    sfDesc,
    sfNewAddr,
    sfSN,
};

// The form's content as the operator left it. Selections are -1 when
// nothing is selected.
struct TSetupInput
{
    static constexpr int kMStreamCount = 36;

    QString modbus_address;
    int modbus_baudrate = -1;
    QString CTR;
    QString VTR;
    QString meter_constant;
    int mode_3p3w = -1;
    QString voltage_over_Th;
    QString voltage_sag_Th;
    QString voltage_loss_Th;
    QString current_over_Th;
    QString overload_duration; // seconds, decimal comma
    QString THD_voltage_Th;
    QString THD_current_Th;
    QString max_power_kW;
    std::array<bool, kMStreamCount> mstream{};
    QString description;
};

struct TSetupCheck
{
    QString Message; // empty when the input is in order
    TSetupField Field = sfNone;
    bool Ok() const { return Message.isEmpty(); }
};

// The six labels beside the ratio and threshold fields.
struct TSetupLabels
{
    QString LCTR;
    QString LVTR;
    QString LVover;
    QString LVsag;
    QString LVloss;
    QString LIover;
};

// A decimal integer (optional sign), blanks around it allowed.
std::optional<int64_t> SetupParseInteger(const QString &AText);
// "Neplatná hodnota! Zadejte číslo v intervalu: %d až %d".
QString SetupRangeMessage(int64_t AMin, int64_t AMax);

// Item texts of the lists.
QStringList SetupBaudItems();
QStringList SetupConnectionItems();
QStringList SetupMStreamItems(); // 36, in bit order

// Stored overload duration (units of 0.32 s, minus one) from seconds, and
// the seconds the form shows for a stored value ("%.2f").
uint16_t OverloadDurationFromSeconds(double ASeconds);
QString OverloadDurationText(uint16_t AValue);

// The description's bytes up to the first zero, as UTF-8.
QString DescriptionFromRecord(const TDUR207_config_user &ARec);
// At most the first 32 bytes of the UTF-8 text, zero-filled.
void DescriptionToRecord(const QString &AText, TDUR207_config_user &ARec);

// The form filled from a configuration read from the meter.
TSetupInput SetupInputFromRecord(const TDUR207_config_user &ARec);

// The first failing check in the page's order. ANominalVoltage is the
// meter's factory nominal voltage (230 or 57).
TSetupCheck ValidateSetup(const TSetupInput &AIn, uint16_t ANominalVoltage);

// ABase with every field the form edits replaced by the form's values; the
// input must have passed ValidateSetup.
TDUR207_config_user SetupRecordFromInput(const TSetupInput &AIn, const TDUR207_config_user &ABase);

// The question asked before the write: a changed address or baud rate
// warns that the connection will break.
QString SetupConfirmText(const TDUR207_config_user &ANew, const TDUR207_config_user &ACached);

TSetupLabels SetupDerivedLabels(const TSetupInput &AIn, const TDUR207_config_factory &AFactory);

// "Přidělit adresu dle výrobního čísla": address 1-247, serial number
// 1-2147483647.
struct TSetIDInput
{
    uint8_t NewAddr = 0;
    uint32_t SerialNumber = 0;
};
TSetupCheck ValidateSetID(const QString &ANewAddr, const QString &ASN, TSetIDInput &AOut);

// The error box text of a refused PIN change.
QString PinChangeErrorText(TMBCBError AErrorCode, const QString &AErrorText);
