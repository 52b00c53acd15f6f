/*
 * Keeps the list of meter entries and converts it to and from its JSON file. TQALList owns each
 * TQALObj through a unique_ptr. LoadFromFile reads the bytes, and LoadFromBytes parses them and
 * turns each item of the "devices" array into an entry through ReadDevice and the lenient member
 * conversions, replacing the list only after every item was read. SaveToBytes writes the JSON by
 * hand to fix the member order, and SaveToFile hands those bytes to a QSaveFile.
 */
#include "devices/ZurList.h"

#include "base/IniFileLS.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QSaveFile>

#include <array>
#include <cmath>

Q_LOGGING_CATEGORY(lcDevices, "rovav.devices", QtWarningMsg)

namespace {

// Indexed by TZurPortType ordinal; these are the texts written to the file and matched, ignoring
// case, when reading.
const std::array<QString, kZurPortTypeCount> kPortTypeTexts = {
    QStringLiteral("Serial"),
    QStringLiteral("TCP"),
    QStringLiteral("UDP"),
};

// Only marked for translation here; each use translates through QCoreApplication::translate with
// the same "TQALList" context.
const char *const kLoadError = QT_TRANSLATE_NOOP("TQALList", "Chyba při načítání seznamu elektroměrů: %1");
const char *const kNotADeviceList = QT_TRANSLATE_NOOP("TQALList", "Soubor neobsahuje seznam elektroměrů!");

// Conversions of JSON members to the expected type. A missing member reads as
// empty or 0; a member of another type is converted where that is meaningful
// (number <-> text, booleans, null); objects and arrays fail the load.
QString MemberString(const QJsonObject &AObj, const QString &AKey)
{
    const QJsonValue v = AObj.value(AKey);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return QString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers below 1e18 are written without a fraction, so a baud rate stored as the
        // number 19200 reads as "19200"; other numbers keep up to 17 significant digits, and 2.5
        // gives "2.5".
        return d == std::trunc(d) && std::abs(d) < 1e18 ? QString::number(qint64(d))
                                                        : QString::number(d, 'g', 17);
    }
    default:
        throw EZurListError(QStringLiteral("\"%1\" is not a text value").arg(AKey));
    }
}

qint64 MemberInteger(const QJsonObject &AObj, const QString &AKey)
{
    const QJsonValue v = AObj.value(AKey);
    switch (v.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return 0;
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // The 9.0e18 bound stays below the qint64 maximum so the cast cannot overflow; a fraction
        // such as 2.5 falls through to the error below.
        if (d == std::trunc(d) && std::abs(d) < 9.0e18) return qint64(d);
        break;
    }
    case QJsonValue::String: {
        bool ok = false;
        // Text is trimmed first, so " 12 " reads as 12.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
        throw EZurListError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    }
    default:
        break;
    }
    throw EZurListError(QStringLiteral("\"%1\" is not an integer value").arg(AKey));
}

// Escapes what JSON requires; everything else is written as UTF-8.
void AppendJsonText(QByteArray &AOut, const QString &AText)
{
    QString esc;
    esc.reserve(AText.size() + 2);
    esc += u'"';
    for (QChar c : AText) {
        switch (c.unicode()) {
        case u'"':
            esc += QStringLiteral("\\\"");
            break;
        case u'\\':
            esc += QStringLiteral("\\\\");
            break;
        case u'\n':
            esc += QStringLiteral("\\n");
            break;
        case u'\r':
            esc += QStringLiteral("\\r");
            break;
        case u'\t':
            esc += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                esc += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                esc += c;
        }
    }
    esc += u'"';
    AOut += esc.toUtf8();
}

void AppendMember(QByteArray &AOut, bool &AFirst, const char *AKey)
{
    // AFirst puts a comma before every member of an object but the first.
    if (!AFirst) AOut += ',';
    AFirst = false;
    AOut += '"';
    AOut += AKey;
    AOut += "\":";
}

std::unique_ptr<TQALObj> ReadDevice(const QJsonValue &AValue)
{
    if (!AValue.isObject())
        throw EZurListError(QStringLiteral("\"devices\" holds an item that is not an object"));
    const QJsonObject o = AValue.toObject();
    auto item = std::make_unique<TQALObj>();
    item->Caption = MemberString(o, QStringLiteral("Caption"));
    // Only the low 8 bits are kept, so 300 becomes 44; likewise Port keeps 16 bits, so 70000
    // becomes 4464.
    item->UnitID = uint8_t(MemberInteger(o, QStringLiteral("UnitID")) & 0xFF);
    // An unknown or missing port type text reads as serial. Only that type's members are read, and
    // the other type's fields keep the new-entry values.
    item->PortType = ZurPortTypeFromText(MemberString(o, QStringLiteral("PortType")), qptSerial);
    if (item->PortType == qptSerial) {
        item->COMPort = MemberString(o, QStringLiteral("COMPort"));
        item->COMPortBdr = BaudRateFromText(MemberString(o, QStringLiteral("COMPortBdr")), br19200);
        item->COMPortPty = ParityFromText(MemberString(o, QStringLiteral("COMPortPty")), ptNONE);
    } else {
        item->Host = MemberString(o, QStringLiteral("Host"));
        item->Port = uint16_t(MemberInteger(o, QStringLiteral("Port")) & 0xFFFF);
    }
    return item;
}

} // namespace

QString ZurPortTypeText(TZurPortType AType)
{
    // An out-of-range value gives an empty text, which ZurPortTypeFromText never matches, so such
    // an entry reads back as serial.
    return AType < kZurPortTypeCount ? kPortTypeTexts[AType] : QString();
}

TZurPortType ZurPortTypeFromText(const QString &AText, TZurPortType ADefault)
{
    for (int i = 0; i < kZurPortTypeCount; ++i)
        if (kPortTypeTexts[i].compare(AText, Qt::CaseInsensitive) == 0) return TZurPortType(i);
    return ADefault;
}

void FillPortTypeList(QStringList &AList)
{
    AList.clear();
    for (const auto &t : kPortTypeTexts)
        AList << t;
}

void TQALObj::Assign(const TQALObj *AObj)
{
    // A whole-object copy through the defaulted assignment; copying onto itself is skipped.
    if (AObj && AObj != this) *this = *AObj;
}

void TQALObj::Clear()
{
    *this = TQALObj();
}

QString TQALObj::GetPortDesc() const
{
    switch (PortType) {
    case qptTCP:
        return QStringLiteral("TCP, %1, %2, %3").arg(Host).arg(Port).arg(UnitID);
    case qptUDP:
        return QStringLiteral("UDP, %1, %2, %3").arg(Host).arg(Port).arg(UnitID);
    default:
        // The multi-argument arg fills %1..%3 in one pass, then the last arg puts the unit id into
        // %4.
        return QStringLiteral("%1, %2Bd, %3, %4")
            .arg(COMPort, BaudRateText(COMPortBdr), ParityText(COMPortPty))
            .arg(UnitID);
    }
}

TQALObj &TQALList::Items(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count()) throw std::out_of_range("TQALList index out of range");
    return *FItems[size_t(AIndex)];
}

const TQALObj &TQALList::Items(int AIndex) const
{
    return const_cast<TQALList *>(this)->Items(AIndex);
}

QString TQALList::Captions(int AIndex) const
{
    return Items(AIndex).Caption;
}

QString TQALList::PortDesc(int AIndex) const
{
    return Items(AIndex).GetPortDesc();
}

TQALObj *TQALList::Insert()
{
    // Entries sit behind unique_ptrs, so growing or erasing in the vector moves only the pointers
    // and returned entry addresses stay the same.
    FItems.push_back(std::make_unique<TQALObj>());
    return FItems.back().get();
}

void TQALList::Delete(int AIndex)
{
    if (AIndex >= 0 && AIndex < Count()) FItems.erase(FItems.begin() + AIndex);
}

void TQALList::Remove(const TQALObj *AItem)
{
    // IndexOf gives -1 for an unknown entry, and Delete ignores it.
    Delete(IndexOf(AItem));
}

int TQALList::IndexOf(const TQALObj *AItem) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AItem) return int(i);
    return -1;
}

void TQALList::Clear()
{
    FItems.clear();
}

void TQALList::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EZurListError(QCoreApplication::translate("TQALList", kLoadError).arg(f.errorString()));
    const QByteArray bytes = f.readAll();
    // readAll reports no failure of its own, so the device's error state is checked afterwards.
    if (f.error() != QFileDevice::NoError)
        throw EZurListError(QCoreApplication::translate("TQALList", kLoadError).arg(f.errorString()));
    LoadFromBytes(bytes);
}

void TQALList::LoadFromBytes(const QByteArray &ABytes)
{
    // Everything is read into a new list first, so a file that fails half-way
    // never leaves a partial list that the user could save over the original.
    std::vector<std::unique_ptr<TQALObj>> items;
    try {
        QJsonParseError perr;
        // The bytes pass through DecodeStoredText and back to UTF-8 before parsing; a parse error
        // reports its text and byte offset.
        const QJsonDocument doc = QJsonDocument::fromJson(DecodeStoredText(ABytes).toUtf8(), &perr);
        if (perr.error != QJsonParseError::NoError)
            throw EZurListError(QStringLiteral("%1 (offset %2)").arg(perr.errorString()).arg(perr.offset));
        // A document whose top is not an object gives an empty object here, so it fails the info
        // check as not a device list.
        const QJsonObject root = doc.object();
        if (MemberString(root, QStringLiteral("info")) != kFileInfo)
            throw EZurListError(QCoreApplication::translate("TQALList", kNotADeviceList));
        const QJsonValue devices = root.value(QStringLiteral("devices"));
        // A missing or null "devices" converts to an empty array below, which loads an empty list.
        if (!devices.isUndefined() && !devices.isNull() && !devices.isArray())
            throw EZurListError(QStringLiteral("\"devices\" is not an array"));
        for (const QJsonValue &v : devices.toArray())
            items.push_back(ReadDevice(v));
    } catch (const EZurListError &e) {
        qCDebug(lcDevices) << "device list not loaded:" << e.message();
        // Each EZurListError from the steps above is logged at debug level and re-thrown with the
        // user-facing prefix; FItems has not been touched yet.
        throw EZurListError(QCoreApplication::translate("TQALList", kLoadError).arg(e.message()));
    }
    // The old entries are destroyed when items goes out of scope after the swap.
    FItems.swap(items);
}

QByteArray TQALList::SaveToBytes() const
{
    QByteArray out;
    out += "{\"info\":";
    AppendJsonText(out, kFileInfo);
    out += ",\"version\":1,\"devices\":[";
    for (size_t i = 0; i < FItems.size(); ++i) {
        const TQALObj &d = *FItems[i];
        if (i) out += ',';
        out += '{';
        bool first = true;
        AppendMember(out, first, "Caption");
        AppendJsonText(out, d.Caption);
        AppendMember(out, first, "UnitID");
        out += QByteArray::number(d.UnitID);
        AppendMember(out, first, "PortType");
        AppendJsonText(out, ZurPortTypeText(d.PortType));
        // Any other port type, including out-of-range values, is written with the serial members.
        if (d.PortType == qptTCP || d.PortType == qptUDP) {
            AppendMember(out, first, "Host");
            AppendJsonText(out, d.Host);
            AppendMember(out, first, "Port");
            out += QByteArray::number(d.Port);
        } else {
            AppendMember(out, first, "COMPort");
            AppendJsonText(out, d.COMPort);
            AppendMember(out, first, "COMPortBdr");
            AppendJsonText(out, BaudRateText(d.COMPortBdr));
            AppendMember(out, first, "COMPortPty");
            AppendJsonText(out, ParityText(d.COMPortPty));
        }
        out += '}';
    }
    out += "]}";
    return out;
}

void TQALList::SaveToFile(const QString &AFileName) const
{
    QSaveFile f(AFileName);
    // QSaveFile writes to a temporary file and commit replaces the target only then; a short write
    // skips commit, so the target stays as it was.
    if (!f.open(QIODevice::WriteOnly)) throw EZurListError(f.errorString());
    const QByteArray bytes = SaveToBytes();
    if (f.write(bytes) != bytes.size() || !f.commit()) throw EZurListError(f.errorString());
}
