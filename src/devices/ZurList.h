#pragma once
// The user's list of meters ("Seznam elektroměrů"): TQALObj is one entry with
// everything needed to reach a meter, TQALList the ordered list and its ".zur"
// file (one compact JSON object). Plain values used on the UI thread; file
// errors are exceptions (EZurListError) with fixed, user-facing messages.

#include "modbus/SerialPortTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

enum TZurPortType : uint8_t
{
    qptSerial = 0,
    qptTCP = 1,
    qptUDP = 2,
};
constexpr int kZurPortTypeCount = 3;

// "Serial", "TCP", "UDP"; an out-of-range value gives "".
QString ZurPortTypeText(TZurPortType AType);
// The member whose text equals AText ignoring case, else ADefault.
TZurPortType ZurPortTypeFromText(const QString &AText, TZurPortType ADefault);
// Clear the list and add the three port type texts in ordinal order.
void FillPortTypeList(QStringList &AList);

class EZurListError : public std::runtime_error
{
public:
    explicit EZurListError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// One meter. Every field is kept whatever the port type; only the fields of
// the port type are shown, saved and used.
class TQALObj
{
public:
    QString Caption;
    uint8_t UnitID = 1;
    TZurPortType PortType = qptSerial;
    QString COMPort = QStringLiteral("COM1");
    TComPortBaudRate COMPortBdr = br115200;
    TComPortParity COMPortPty = ptNONE;
    QString Host;
    uint16_t Port = 502;

    // Copies all eight fields; a null AObj leaves the entry unchanged.
    void Assign(const TQALObj *AObj);
    // Back to the values of a new entry.
    void Clear();
    // "COM3, 19200Bd, NP, 5", "TCP, host, 502, 1" or "UDP, host, 502, 1".
    QString GetPortDesc() const;

    bool operator==(const TQALObj &) const = default;
};

// Owns its entries; pointers returned by Insert and Items stay valid until the
// entry is deleted or the list cleared or loaded.
class TQALList
{
public:
    static inline const QString kFileInfo = QStringLiteral("ROVAV device list");

    TQALList() = default;
    TQALList(const TQALList &) = delete;
    TQALList &operator=(const TQALList &) = delete;

    int Count() const { return int(FItems.size()); }
    // An index outside 0..Count-1 throws std::out_of_range.
    TQALObj &Items(int AIndex);
    const TQALObj &Items(int AIndex) const;
    QString Captions(int AIndex) const;
    QString PortDesc(int AIndex) const;

    // A new entry with the new-entry values, appended at the end.
    TQALObj *Insert();
    // Indexes outside 0..Count-1 are ignored.
    void Delete(int AIndex);
    // An entry that is not in the list is ignored.
    void Remove(const TQALObj *AItem);
    int IndexOf(const TQALObj *AItem) const;
    void Clear();

    // The list is replaced only when the whole file has been read; on any
    // failure it stays exactly as it was and EZurListError carries the message
    // with the prefix "Chyba při načítání seznamu elektroměrů: ".
    void LoadFromFile(const QString &AFileName);
    void LoadFromBytes(const QByteArray &ABytes);
    // Writes UTF-8 through a temporary file that replaces AFileName only when
    // complete; a failure throws EZurListError with the system's message and
    // leaves an existing file intact.
    void SaveToFile(const QString &AFileName) const;
    // The compact JSON text, members in file order.
    QByteArray SaveToBytes() const;

private:
    std::vector<std::unique_ptr<TQALObj>> FItems;
};
