/*
 * Maps the meter's numeric codes and flag bits to the texts the program shows. Flag groups,
 * profile names and card states keep their Czech source text in constant tables marked with
 * QT_TRANSLATE_NOOP, and are translated under the "DUR207Texts" context only when a string is
 * built. File-system, storage and item codes stay untranslated. Code tables are indexed directly
 * by the code, with bounds checked in TableText or TranslatedTableText. Flag texts carry their
 * mask as a "(0x%04X)" suffix that DUR207FlagMaskFromText reads back.
 */
#include "meter/DUR207Texts.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

namespace {

// Each entry pairs one bit with its source text. QT_TRANSLATE_NOOP only marks the text for
// extraction, so the table holds the Czech string and callers see it translated only through
// DUR207FlagListText.
constexpr TDUR207FlagText kErrorFlags[] = {
    {0x1000, QT_TRANSLATE_NOOP("DUR207Texts", "Chybí kalibrace")},
    {0x0800, QT_TRANSLATE_NOOP("DUR207Texts", "Chybí BOOTLOADER")},
    {0x0400, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba DATAFLASH")},
    {0x0200, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba úložiště - chybné datum souboru")},
    {0x0100, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba úložiště - není místo")},
    {0x0080, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba úložiště - nepřipraveno")},
    {0x0040, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba úložiště - vysunuto")},
    {0x0020, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba RTC - chybné datum")},
    {0x0010, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba RTC - vybitá baterie")},
    {0x0008, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba RTC - neběží čas")},
    {0x0004, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba RTC - nepřipojeno")},
    {0x0002, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba FRAM - nepřipojeno")},
    {0x0001, QT_TRANSLATE_NOOP("DUR207Texts", "Chyba měření - nepřipojeno")},
};

// Current warning bits sit at 0x8000..0x0800 and voltage warning bits below them at
// 0x0400..0x0001, so the two groups share no bit and EventFlagsText can read both from one mask.
constexpr TDUR207FlagText kCurrentWarningFlags[] = {
    {0x8000, QT_TRANSLATE_NOOP("DUR207Texts", "Chybné pořadí fází")},
    {0x4000, QT_TRANSLATE_NOOP("DUR207Texts", "Překročen limit THD")},
    {0x2000, QT_TRANSLATE_NOOP("DUR207Texts", "Přetížení - fáze 1")},
    {0x1000, QT_TRANSLATE_NOOP("DUR207Texts", "Přetížení - fáze 2")},
    {0x0800, QT_TRANSLATE_NOOP("DUR207Texts", "Přetížení - fáze 3")},
};

constexpr TDUR207FlagText kVoltageWarningFlags[] = {
    {0x0400, QT_TRANSLATE_NOOP("DUR207Texts", "Přepětí - fáze 1")},
    {0x0200, QT_TRANSLATE_NOOP("DUR207Texts", "Přepětí - fáze 2")},
    {0x0100, QT_TRANSLATE_NOOP("DUR207Texts", "Přepětí - fáze 3")},
    {0x0080, QT_TRANSLATE_NOOP("DUR207Texts", "Chybné pořadí fází")},
    {0x0040, QT_TRANSLATE_NOOP("DUR207Texts", "Překročen limit THD")},
    {0x0020, QT_TRANSLATE_NOOP("DUR207Texts", "Podpětí - fáze 1")},
    {0x0010, QT_TRANSLATE_NOOP("DUR207Texts", "Podpětí - fáze 2")},
    {0x0008, QT_TRANSLATE_NOOP("DUR207Texts", "Podpětí - fáze 3")},
    {0x0004, QT_TRANSLATE_NOOP("DUR207Texts", "Výpadek - fáze 1")},
    {0x0002, QT_TRANSLATE_NOOP("DUR207Texts", "Výpadek - fáze 2")},
    {0x0001, QT_TRANSLATE_NOOP("DUR207Texts", "Výpadek - fáze 3")},
};

constexpr TDUR207FlagText kStatusFlags[] = {
    {0x8000, QT_TRANSLATE_NOOP("DUR207Texts", "Činná dodávka")},
    {0x4000, QT_TRANSLATE_NOOP("DUR207Texts", "Jalová dodávka")},
    {0x2000, QT_TRANSLATE_NOOP("DUR207Texts", "Podprahový činný výkon")},
    {0x1000, QT_TRANSLATE_NOOP("DUR207Texts", "Podprahový jalový výkon")},
    {0x0800, QT_TRANSLATE_NOOP("DUR207Texts", "Podprahový zdánlivý výkon")},
    {0x0400, QT_TRANSLATE_NOOP("DUR207Texts", "Podprahový proud - fáze 1")},
    {0x0200, QT_TRANSLATE_NOOP("DUR207Texts", "Podprahový proud - fáze 2")},
    {0x0100, QT_TRANSLATE_NOOP("DUR207Texts", "Podprahový proud - fáze 3")},
};

// Indexed by the result code itself, so entry 0 is code 0 and the 20 entries cover codes 0..19.
// The texts are shown untranslated.
constexpr const char *kFsResultTexts[] = {
    "OK",           "DISK ERROR",   "INTERNAL ERROR",  "NOT READY",       "NO FILE",
    "NO PATH",      "INVALID NAME", "DENIED",          "EXIST",           "INVALID OBJECT",
    "WRITE PROTECTED", "INVALID DRIVE", "NOT ENABLED", "NO FILE SYSTEM",  "MKFS ABORTED",
    "TIMEOUT",      "LOCKED",       "NOT ENOUGH CORE", "TOO MANY OPEN FILES", "INVALID PARAMETER",
};

// Ten entries for storage codes 0..9, indexed and shown the same way as kFsResultTexts.
constexpr const char *kStorageStatusTexts[] = {
    "OK",         "EJECTED",     "NOT READY",         "NO DATA",            "READ ERROR",
    "WRITE ERROR", "INVALID DATA FILE", "INVALID INDEX FILE", "INVALID PARAMETER", "MEMORY ALLOC ERROR",
};

// Indexed by fid - 1, so profile P1 (fid 1) is entry 0; kProfileCaptions uses the same order.
constexpr const char *kProfileNames[] = {
    QT_TRANSLATE_NOOP("DUR207Texts", "P1 - Detailní profil bez agregace"),
    QT_TRANSLATE_NOOP("DUR207Texts", "P2 - Denní profil, agregace po 1/4h"),
    QT_TRANSLATE_NOOP("DUR207Texts", "P3 - Měsíční profil, agregace po dnech"),
    QT_TRANSLATE_NOOP("DUR207Texts", "P4 - Roční profil, agregace po měsících"),
};

constexpr const char *kProfileCaptions[] = {
    QT_TRANSLATE_NOOP("DUR207Texts", "P1 (bez agregace)"),
    QT_TRANSLATE_NOOP("DUR207Texts", "P2 (1/4h agregace)"),
    QT_TRANSLATE_NOOP("DUR207Texts", "P3 (denní agregace)"),
    QT_TRANSLATE_NOOP("DUR207Texts", "P4 (měsíční agregace)"),
};

// 38 designations for P1 item ids 0..37. Ids 36 and 37 are the entries that
// DUR207MStreamItemMarker marks with "$" and "%".
constexpr const char *kItemDesignations[] = {
    "PmeanT [kW]",   "PmeanA [kW]",   "PmeanB [kW]",   "PmeanC [kW]",   "QmeanT [kVAr]", "QmeanA [kVAr]",
    "QmeanB [kVAr]", "QmeanC [kVAr]", "SAmeanT [kVA]", "SmeanA [kVA]",  "SmeanB [kVA]",  "SmeanC [kVA]",
    "PFmeanT [-]",   "PFmeanA [-]",   "PFmeanB [-]",   "PFmeanC [-]",   "UrmsA [V]",     "UrmsB [V]",
    "UrmsC [V]",     "IrmsA [A]",     "IrmsB [A]",     "IrmsC [A]",     "IrmsN [A]",     "THDUA [%]",
    "THDUB [%]",     "THDUC [%]",     "THDIA [%]",     "THDIB [%]",     "THDIC [%]",     "PAngleA [°]",
    "PAngleB [°]",   "PAngleC [°]",   "UAngleB [°]",   "UAngleC [°]",   "Freq [Hz]",     "Temp [°C]",
    "Events",        "TICKS",
};

// Looks up ACode in a table of untranslated texts. A code at or past N yields AOther; for example,
// code 20 in the 20-entry file-system table gives "Unknown".
template <std::size_t N>
QString TableText(const char *const (&ATable)[N], unsigned ACode, const char *AOther)
{
    return QString::fromUtf8(ACode < N ? ATable[ACode] : AOther);
}

// As TableText, for a table of texts shown in the user-interface language.
template <std::size_t N>
QString TranslatedTableText(const char *const (&ATable)[N], unsigned ACode)
{
    // An out-of-range code yields an empty string rather than a fallback text.
    return ACode < N ? QCoreApplication::translate("DUR207Texts", ATable[ACode]) : QString();
}

// One event name with the suffixes of its set phase bits, L1..L3.
void AddPhaseItem(QStringList &AItems, const char *AName, uint16_t AMask, std::array<uint16_t, 3> APhaseBits)
{
    // Phase p takes bit APhaseBits[p]. For bits {0x0020, 0x0010, 0x0008} and AMask 0x0018, the
    // loop adds "-L2" then "-L3", so the item reads "Podpětí-L2-L3".
    QString item;
    for (int p = 0; p < 3; ++p)
        if (AMask & APhaseBits[static_cast<std::size_t>(p)])
            item += QStringLiteral("-L%1").arg(p + 1);
    // With no phase bit set, no item is added at all, not even a bare name.
    if (!item.isEmpty())
        AItems << QCoreApplication::translate("DUR207Texts", AName) + item;
}

} // namespace

QString DUR207ErrorFlagsCaption()
{
    return QCoreApplication::translate("DUR207Texts", "Poruchy elektroměru");
}
QString DUR207CurrentWarningFlagsCaption()
{
    return QCoreApplication::translate("DUR207Texts", "Proud - Varovné upozornění");
}
QString DUR207VoltageWarningFlagsCaption()
{
    return QCoreApplication::translate("DUR207Texts", "Napětí - Varovné upozornění");
}
QString DUR207StatusFlagsCaption()
{
    return QCoreApplication::translate("DUR207Texts", "Stavové příznaky");
}

std::span<const TDUR207FlagText> DUR207ErrorFlags()
{
    return kErrorFlags;
}
std::span<const TDUR207FlagText> DUR207CurrentWarningFlags()
{
    return kCurrentWarningFlags;
}
std::span<const TDUR207FlagText> DUR207VoltageWarningFlags()
{
    return kVoltageWarningFlags;
}
std::span<const TDUR207FlagText> DUR207StatusFlags()
{
    return kStatusFlags;
}

// Example: mask 0x0020 prints as "20", is upper-cased and padded to "0020", giving "<translated
// text> (0x0020)". The padding keeps the four digits that DUR207FlagMaskFromText requires.
QString DUR207FlagListText(const TDUR207FlagText &AFlag)
{
    return QStringLiteral("%1 (0x%2)")
        .arg(QCoreApplication::translate("DUR207Texts", AFlag.text),
             QString::number(AFlag.mask, 16).toUpper().rightJustified(4, u'0'));
}

uint16_t DUR207FlagMaskFromText(const QString &AText)
{
    // The pattern is anchored at the end and needs exactly four hex digits, so only a suffix in
    // the form DUR207FlagListText writes will match. The expression is built once.
    static const QRegularExpression suffix(QStringLiteral("\\(0x([0-9A-Fa-f]{4})\\)$"));
    const QRegularExpressionMatch m = suffix.match(AText);
    // Without a match the result is 0, which is not a mask in any of the flag tables.
    return m.hasMatch() ? static_cast<uint16_t>(m.captured(1).toUInt(nullptr, 16)) : 0;
}

void FillMeterBaudList(QStringList &AList)
{
    // The speeds are listed in index order 0..4, so a row number equals the meter's speed setting.
    AList.clear();
    AList << QStringLiteral("9600Bd") << QStringLiteral("19200Bd") << QStringLiteral("38400Bd")
          << QStringLiteral("57600Bd") << QStringLiteral("115200Bd");
}

QString FsResultText(unsigned ACode)
{
    return TableText(kFsResultTexts, ACode, "Unknown");
}

QString StorageStatusText(unsigned ACode)
{
    return TableText(kStorageStatusTexts, ACode, "Unknown");
}

QString StorageCardStatusText(unsigned ACode)
{
    // These texts are translated on lookup, unlike the file-system and storage tables.
    static const char *const texts[] = {QT_TRANSLATE_NOOP("DUR207Texts", "OK"),
                                        QT_TRANSLATE_NOOP("DUR207Texts", "NEPŘIPRAVENO"),
                                        QT_TRANSLATE_NOOP("DUR207Texts", "VYSUNUTO")};
    // Codes past the three entries give "?" instead of the empty string TranslatedTableText would
    // return.
    return ACode < std::size(texts) ? TranslatedTableText(texts, ACode) : QStringLiteral("?");
}

QString EventFlagsText(uint16_t AMask)
{
    QStringList items;
    // Outage bits 0x0004, 0x0002 and 0x0001 name phases L1, L2 and L3.
    AddPhaseItem(items, QT_TRANSLATE_NOOP("DUR207Texts", "Výpadek"), AMask, {0x0004, 0x0002, 0x0001});
    // A phase that lost its voltage is reported under "Výpadek" only.
    const uint16_t lostPhases = static_cast<uint16_t>(((AMask & 0x0004) << 3) | ((AMask & 0x0002) << 3)
                                                      | ((AMask & 0x0001) << 3));
    // Shifting each outage bit left by 3 lands on the undervoltage bit of the same phase (0x0004
    // becomes 0x0020, and so on), and clearing those bits hides that undervoltage. Example: AMask
    // 0x0034 gives lostPhases 0x0020, leaving 0x0014, so the list reads "Výpadek-L1, Podpětí-L2".
    AddPhaseItem(items, QT_TRANSLATE_NOOP("DUR207Texts", "Podpětí"),
                 static_cast<uint16_t>(AMask & ~lostPhases), {0x0020, 0x0010, 0x0008});
    AddPhaseItem(items, QT_TRANSLATE_NOOP("DUR207Texts", "Přepětí"), AMask, {0x0400, 0x0200, 0x0100});
    AddPhaseItem(items, QT_TRANSLATE_NOOP("DUR207Texts", "Přetížení"), AMask, {0x2000, 0x1000, 0x0800});
    // THD and phase-order items take no phase suffix. The voltage items use voltage-table bits
    // 0x0040 and 0x0080; the current items use 0x4000 and 0x8000.
    if (AMask & 0x0040)
        items << QStringLiteral("THD/U");
    if (AMask & 0x4000)
        items << QStringLiteral("THD/I");
    if (AMask & 0x8000)
        items << QCoreApplication::translate("DUR207Texts", "Pořadí-I123");
    if (AMask & 0x0080)
        items << QCoreApplication::translate("DUR207Texts", "Pořadí-U123");
    // Items keep the fixed order above whatever the bit order. A mask with none of these bits
    // gives an empty string.
    return items.join(QStringLiteral(", "));
}

QString DUR207ProfileName(unsigned AFid)
{
    // fid 1 reads entry 0; fid 0 and any fid past 4 give an empty string.
    return AFid >= 1 ? TranslatedTableText(kProfileNames, AFid - 1) : QString();
}

QString DUR207ProfileCaption(unsigned AFid)
{
    return AFid >= 1 ? TranslatedTableText(kProfileCaptions, AFid - 1) : QString();
}

QString DUR207MStreamItemDesignation(unsigned AId)
{
    // The fallback is empty, so ids past 37 give no designation.
    return TableText(kItemDesignations, AId, "");
}

QString DUR207MStreamItemMarker(unsigned AId)
{
    if (AId == 36)
        return QStringLiteral("$");
    if (AId == 37)
        return QStringLiteral("%");
    return {};
}
