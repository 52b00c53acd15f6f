#include "meter/DUR207Texts.h"

#include <QRegularExpression>

#include <array>

namespace {

constexpr TDUR207FlagText kErrorFlags[] = {
    {0x1000, "Chybí kalibrace"},
    {0x0800, "Chybí BOOTLOADER"},
    {0x0400, "Chyba DATAFLASH"},
    {0x0200, "Chyba úložiště - chybné datum souboru"},
    {0x0100, "Chyba úložiště - není místo"},
    {0x0080, "Chyba úložiště - nepřipraveno"},
    {0x0040, "Chyba úložiště - vysunuto"},
    {0x0020, "Chyba RTC - chybné datum"},
    {0x0010, "Chyba RTC - vybitá baterie"},
    {0x0008, "Chyba RTC - neběží čas"},
    {0x0004, "Chyba RTC - nepřipojeno"},
    {0x0002, "Chyba FRAM - nepřipojeno"},
    {0x0001, "Chyba měření - nepřipojeno"},
};

constexpr TDUR207FlagText kCurrentWarningFlags[] = {
    {0x8000, "Chybné pořadí fází"},
    {0x4000, "Překročen limit THD"},
    {0x2000, "Přetížení - fáze 1"},
    {0x1000, "Přetížení - fáze 2"},
    {0x0800, "Přetížení - fáze 3"},
};

constexpr TDUR207FlagText kVoltageWarningFlags[] = {
    {0x0400, "Přepětí - fáze 1"},
    {0x0200, "Přepětí - fáze 2"},
    {0x0100, "Přepětí - fáze 3"},
    {0x0080, "Chybné pořadí fází"},
    {0x0040, "Překročen limit THD"},
    {0x0020, "Podpětí - fáze 1"},
    {0x0010, "Podpětí - fáze 2"},
    {0x0008, "Podpětí - fáze 3"},
    {0x0004, "Výpadek - fáze 1"},
    {0x0002, "Výpadek - fáze 2"},
    {0x0001, "Výpadek - fáze 3"},
};

constexpr TDUR207FlagText kStatusFlags[] = {
    {0x8000, "Činná dodávka"},
    {0x4000, "Jalová dodávka"},
    {0x2000, "Podprahový činný výkon"},
    {0x1000, "Podprahový jalový výkon"},
    {0x0800, "Podprahový zdánlivý výkon"},
    {0x0400, "Podprahový proud - fáze 1"},
    {0x0200, "Podprahový proud - fáze 2"},
    {0x0100, "Podprahový proud - fáze 3"},
};

constexpr const char *kFsResultTexts[] = {
    "OK",           "DISK ERROR",   "INTERNAL ERROR",  "NOT READY",       "NO FILE",
    "NO PATH",      "INVALID NAME", "DENIED",          "EXIST",           "INVALID OBJECT",
    "WRITE PROTECTED", "INVALID DRIVE", "NOT ENABLED", "NO FILE SYSTEM",  "MKFS ABORTED",
    "TIMEOUT",      "LOCKED",       "NOT ENOUGH CORE", "TOO MANY OPEN FILES", "INVALID PARAMETER",
};

constexpr const char *kStorageStatusTexts[] = {
    "OK",         "EJECTED",     "NOT READY",         "NO DATA",            "READ ERROR",
    "WRITE ERROR", "INVALID DATA FILE", "INVALID INDEX FILE", "INVALID PARAMETER", "MEMORY ALLOC ERROR",
};

constexpr const char *kProfileNames[] = {
    "P1 - Detailní profil bez agregace",
    "P2 - Denní profil, agregace po 1/4h",
    "P3 - Měsíční profil, agregace po dnech",
    "P4 - Roční profil, agregace po měsících",
};

constexpr const char *kProfileCaptions[] = {
    "P1 (bez agregace)",
    "P2 (1/4h agregace)",
    "P3 (denní agregace)",
    "P4 (měsíční agregace)",
};

constexpr const char *kItemDesignations[] = {
    "PmeanT [kW]",   "PmeanA [kW]",   "PmeanB [kW]",   "PmeanC [kW]",   "QmeanT [kVAr]", "QmeanA [kVAr]",
    "QmeanB [kVAr]", "QmeanC [kVAr]", "SAmeanT [kVA]", "SmeanA [kVA]",  "SmeanB [kVA]",  "SmeanC [kVA]",
    "PFmeanT [-]",   "PFmeanA [-]",   "PFmeanB [-]",   "PFmeanC [-]",   "UrmsA [V]",     "UrmsB [V]",
    "UrmsC [V]",     "IrmsA [A]",     "IrmsB [A]",     "IrmsC [A]",     "IrmsN [A]",     "THDUA [%]",
    "THDUB [%]",     "THDUC [%]",     "THDIA [%]",     "THDIB [%]",     "THDIC [%]",     "PAngleA [°]",
    "PAngleB [°]",   "PAngleC [°]",   "UAngleB [°]",   "UAngleC [°]",   "Freq [Hz]",     "Temp [°C]",
    "Events",        "TICKS",
};

template <std::size_t N>
QString TableText(const char *const (&ATable)[N], unsigned ACode, const char *AOther)
{
    return QString::fromUtf8(ACode < N ? ATable[ACode] : AOther);
}

// One event name with the suffixes of its set phase bits, L1..L3.
void AddPhaseItem(QStringList &AItems, const char *AName, uint16_t AMask, std::array<uint16_t, 3> APhaseBits)
{
    QString item;
    for (int p = 0; p < 3; ++p)
        if (AMask & APhaseBits[static_cast<std::size_t>(p)])
            item += QStringLiteral("-L%1").arg(p + 1);
    if (!item.isEmpty())
        AItems << QString::fromUtf8(AName) + item;
}

} // namespace

QString DUR207ErrorFlagsCaption()
{
    return QStringLiteral("Poruchy elektroměru");
}
QString DUR207CurrentWarningFlagsCaption()
{
    return QStringLiteral("Proud - Varovné upozornění");
}
QString DUR207VoltageWarningFlagsCaption()
{
    return QStringLiteral("Napětí - Varovné upozornění");
}
QString DUR207StatusFlagsCaption()
{
    return QStringLiteral("Stavové příznaky");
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

QString DUR207FlagListText(const TDUR207FlagText &AFlag)
{
    return QStringLiteral("%1 (0x%2)")
        .arg(QString::fromUtf8(AFlag.text), QString::number(AFlag.mask, 16).toUpper().rightJustified(4, u'0'));
}

uint16_t DUR207FlagMaskFromText(const QString &AText)
{
    static const QRegularExpression suffix(QStringLiteral("\\(0x([0-9A-Fa-f]{4})\\)$"));
    const QRegularExpressionMatch m = suffix.match(AText);
    return m.hasMatch() ? static_cast<uint16_t>(m.captured(1).toUInt(nullptr, 16)) : 0;
}

void FillMeterBaudList(QStringList &AList)
{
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
    static const char *const texts[] = {"OK", "NEPŘIPRAVENO", "VYSUNUTO"};
    return TableText(texts, ACode, "?");
}

QString EventFlagsText(uint16_t AMask)
{
    QStringList items;
    AddPhaseItem(items, "Výpadek", AMask, {0x0004, 0x0002, 0x0001});
    // A phase that lost its voltage is reported under "Výpadek" only.
    const uint16_t lostPhases = static_cast<uint16_t>(((AMask & 0x0004) << 3) | ((AMask & 0x0002) << 3)
                                                      | ((AMask & 0x0001) << 3));
    AddPhaseItem(items, "Podpětí", static_cast<uint16_t>(AMask & ~lostPhases), {0x0020, 0x0010, 0x0008});
    AddPhaseItem(items, "Přepětí", AMask, {0x0400, 0x0200, 0x0100});
    AddPhaseItem(items, "Přetížení", AMask, {0x2000, 0x1000, 0x0800});
    if (AMask & 0x0040)
        items << QStringLiteral("THD/U");
    if (AMask & 0x4000)
        items << QStringLiteral("THD/I");
    if (AMask & 0x8000)
        items << QStringLiteral("Pořadí-I123");
    if (AMask & 0x0080)
        items << QStringLiteral("Pořadí-U123");
    return items.join(QStringLiteral(", "));
}

QString DUR207ProfileName(unsigned AFid)
{
    return AFid >= 1 ? TableText(kProfileNames, AFid - 1, "") : QString();
}

QString DUR207ProfileCaption(unsigned AFid)
{
    return AFid >= 1 ? TableText(kProfileCaptions, AFid - 1, "") : QString();
}

QString DUR207MStreamItemDesignation(unsigned AId)
{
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
