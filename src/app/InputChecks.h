#pragma once
// Checks of what the operator types into the connection and PIN dialogs,
// kept apart from the widgets so they are tested directly.

#include <QString>

#include <cstdint>
#include <optional>

// The program's integer syntax: optional sign and decimal digits, or a
// hexadecimal number after "$" or "0x"; surrounding blanks are ignored and
// the value is kept modulo 2^32. Empty or anything else: no number.
std::optional<uint32_t> ParseIntegerText(const QString &AText);

// What the connection dialog holds when OK is pressed. Indices are -1 when
// nothing is selected.
struct TZurEditInput
{
    QString Caption;
    QString UnitID;
    int PortType = -1;  // 0 COM, 1 TCP, 2 UDP
    QString Host;
    QString Port;
    QString COMPort;
    int Baud = -1;
    int Parity = -1;
};

enum TZurEditField : uint8_t {
    zefNone = 0,
    zefCaption,
    zefUnitID,
    zefPortType,
    zefHost,
    zefPort,
    zefCOMPort,
    zefBaud,
    zefParity,
};

struct TZurEditCheck
{
    QString Message;              // empty when everything is in order
    TZurEditField Field = zefNone; // control that gets the focus
    bool Ok() const { return Message.isEmpty(); }
};

// The first failing check in the dialog's order, with its message.
TZurEditCheck CheckZurEditInput(const TZurEditInput &AIn);

// A whole decimal number in [AMin, AMax], blanks around it allowed.
std::optional<int> ParseWholeNumber(const QString &AText, int AMin, int AMax);
