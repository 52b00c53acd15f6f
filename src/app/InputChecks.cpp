/*
 * Parses the program's integer syntax and checks the connection dialog's fields in a fixed order,
 * returning the first failure with a translated message and the field to focus. CheckZurEditInput
 * relies on ParseWholeNumber for its ranged numbers, while ParseIntegerText stands alone and keeps
 * 32 bits of any input.
 */
#include "app/InputChecks.h"

#include <QCoreApplication>

std::optional<uint32_t> ParseIntegerText(const QString &AText)
{
    const QString s = AText.trimmed();
    int i = 0;
    bool negative = false;
    // At most one sign is taken, and only before any "$" or "0x" prefix, so "-$10" parses but
    // "$-10" fails on the "-" as a digit.
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return std::nullopt;
    uint32_t value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            return std::nullopt;
        // Example: "$1FF" goes 1, 31, 511; "$100000000" wraps to 0.
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d); // wraps modulo 2^32
    }
    // Negation is also modulo 2^32, so "-1" returns 4294967295.
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

std::optional<int> ParseWholeNumber(const QString &AText, int AMin, int AMax)
{
    bool ok = false;
    // Parsing into 64 bits lets a value beyond int's range fail the range test rather than the
    // conversion; "248" fails for the unit id and "+12" passes.
    const qlonglong v = AText.trimmed().toLongLong(&ok, 10);
    if (!ok || v < AMin || v > AMax)
        return std::nullopt;
    return static_cast<int>(v);
}

TZurEditCheck CheckZurEditInput(const TZurEditInput &AIn)
{
    if (AIn.Caption.trimmed().isEmpty())
        return {QCoreApplication::translate("InputChecks", "Zadejte popis!"), zefCaption};
    if (!ParseWholeNumber(AIn.UnitID, 1, 247))
        return {
            QCoreApplication::translate("InputChecks", "Adresa elektroměru musí být v rozsahu: 1 až 247!"),
            zefUnitID};
    if (AIn.PortType < 0 || AIn.PortType > 2)
        return {QCoreApplication::translate("InputChecks", "Zadejte typ portu!"), zefPortType};
    if (AIn.PortType != 0) {
        if (AIn.Host.isEmpty())
            return {QCoreApplication::translate("InputChecks", "Zadejte síťovou adresu!"), zefHost};
        if (!ParseWholeNumber(AIn.Port, 1, 65535))
            return {QCoreApplication::translate("InputChecks", "Neplatné číslo portu!"), zefPort};
    } else {
        if (AIn.COMPort.isEmpty())
            return {QCoreApplication::translate("InputChecks", "Zadejte COM port!"), zefCOMPort};
        if (AIn.Baud < 0)
            return {QCoreApplication::translate("InputChecks", "Zadejte rychlost COM portu!"), zefBaud};
        if (AIn.Parity < 0)
            return {QCoreApplication::translate("InputChecks", "Zadejte paritu COM portu!"), zefParity};
    }
    return {};
}
