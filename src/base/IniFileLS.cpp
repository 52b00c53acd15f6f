/*
 * Keeps an INI document as an ordered list of sections, each an ordered list of lines, so Text
 * reproduces comments, blank lines and unknown keys while the typed Read and Write methods edit
 * that same list. SetText parses text into the list and Text serialises it; LoadFromFile decodes
 * the bytes with DecodeStoredText before SetText, and SaveToFile writes Text as UTF-8. Every
 * lookup goes through FindSection and FindKey, which compare names case-insensitively and take the
 * first match. Numbers, dates and times pass through the static text functions, which rest on the
 * parsers in the anonymous namespace and on SplitDayCount for the day-count doubles.
 */
#include "base/IniFileLS.h"

#include "base/CodePage1250.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <QTime>

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr qint64 kMsPerDay = 86400000;
const QDate kDayZero(1899, 12, 30);

// Whole days and milliseconds of the day, rounded to the millisecond first so
// that 12:00:01 stored as 0.500011574... does not come back as 12:00:00.
struct TDayMs
{
    qint64 Days;
    qint64 Ms;
};

// The floor keeps the time of day non-negative for values before day zero: -0.25 gives Days -1 and
// Ms 64800000 (18:00). A fraction that rounds up to a whole day moves to the next day:
// 1.9999999999 rounds to 86400000 ms, which becomes Days 2, Ms 0.
TDayMs SplitDayCount(double AValue)
{
    double whole = std::floor(AValue);
    auto ms = qint64(std::llround((AValue - whole) * double(kMsPerDay)));
    auto days = qint64(whole);
    if (ms >= kMsPerDay) {
        ++days;
        ms -= kMsPerDay;
    }
    return {days, ms};
}

bool ParseUInt(QStringView AText, int &AValue)
{
    // Nine digits at most keep v within int (999999999); signs, spaces and an empty text are
    // rejected, so callers trim first.
    if (AText.isEmpty() || AText.size() > 9) return false;
    int v = 0;
    for (QChar c : AText) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    AValue = v;
    return true;
}

// "d.M.yyyy" with one- or two-digit day and month; a two-digit year lies in
// the current century.
bool ParseDate(QStringView AText, QDate &ADate)
{
    const auto parts = AText.split(u'.');
    // A trailing dot, as in "1.2.2024.", is accepted, and each part is trimmed, so "1. 2. 2024"
    // parses too.
    if (parts.size() != 3 && !(parts.size() == 4 && parts[3].trimmed().isEmpty())) return false;
    int d = 0, m = 0, y = 0;
    if (!ParseUInt(parts[0].trimmed(), d) || !ParseUInt(parts[1].trimmed(), m) ||
        !ParseUInt(parts[2].trimmed(), y))
        return false;
    // The test is on the text, not the number: "24" gains the current century, while "024" stays
    // year 24.
    if (parts[2].trimmed().size() <= 2) y += QDate::currentDate().year() / 100 * 100;
    QDate date(y, m, d);
    if (!date.isValid()) return false;
    ADate = date;
    return true;
}

// "H:mm:ss" or "H:mm", optionally followed by the markers "dop."/"odp.".
bool ParseTime(QStringView AText, qint64 &AMs)
{
    QStringView text = AText.trimmed();
    int pm = -1;
    if (text.endsWith(u"dop.", Qt::CaseInsensitive)) {
        pm = 0;
        text = text.chopped(4).trimmed();
    } else if (text.endsWith(u"odp.", Qt::CaseInsensitive)) {
        pm = 1;
        text = text.chopped(4).trimmed();
    }
    const auto parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3) return false;
    int h = 0, m = 0, s = 0;
    if (!ParseUInt(parts[0], h) || !ParseUInt(parts[1], m) || (parts.size() == 3 && !ParseUInt(parts[2], s)))
        return false;
    // With a marker only hours 1..12 are valid: 12 dop. becomes 0, 12 odp. stays 12, and 1 odp.
    // becomes 13.
    if (pm >= 0) {
        if (h < 1 || h > 12) return false;
        h = h % 12 + pm * 12;
    }
    if (h > 23 || m > 59 || s > 59) return false;
    AMs = (qint64(h) * 3600 + m * 60 + s) * 1000;
    return true;
}

QString IntText(qint64 AValue)
{
    return QString::number(AValue);
}

} // namespace

QString DecodeStoredText(const QByteArray &ABytes)
{
    if (auto bom = QStringConverter::encodingForData(ABytes)) {
        QStringDecoder dec(*bom, QStringConverter::Flag::ConvertInitialBom);
        QString s = dec(ABytes);
        // The flag turns the initial byte-order mark into U+FEFF, which is removed here so it
        // never becomes part of the first section name or key.
        if (s.startsWith(QChar(0xFEFF))) s.remove(0, 1);
        return s;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString s = utf8(ABytes);
    // A stateless decoder flags any invalid sequence through hasError, which is the only test that
    // chooses Windows-1250.
    if (!utf8.hasError()) return s;
    return DecodeCP1250(ABytes);
}

TIniFileLocaleSafe::TIniFileLocaleSafe(const QString &AFileName) : FFileName(AFileName)
{
    // A missing file leaves the document empty without error; an existing file that cannot be read
    // throws from the constructor.
    if (QFile::exists(AFileName)) LoadFromFile(AFileName);
}

void TIniFileLocaleSafe::Clear()
{
    FSections.clear();
}

void TIniFileLocaleSafe::SetText(const QString &AText)
{
    Clear();
    TSection *cur = nullptr;
    const auto lines = QStringView(AText).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        // A final line end does not start another (blank) line.
        if (i == lines.size() - 1 && line.isEmpty()) break;
        QStringView t = line.trimmed();
        // A header is any trimmed line in brackets, and the name inside is trimmed too, so "[ A ]"
        // is section "A".
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            FSections.push_back({t.mid(1, t.size() - 2).trimmed().toString(), {}});
            // cur is re-pointed after every push_back, so a reallocation of FSections never leaves
            // it pointing at a moved section.
            cur = &FSections.back();
            continue;
        }
        // Lines before any header go into a section with no name and Header false, which Text
        // writes back without brackets.
        if (!cur) {
            FSections.push_back({QString(), {}, false});
            cur = &FSections.back();
        }
        const qsizetype eq = t.indexOf(u'=');
        // A key needs at least one character before '='; "=x", comment lines and lines without '='
        // are kept verbatim and untrimmed with an empty key. Key and value are trimmed, so Text
        // writes them back as "key=value" without the original spaces.
        if (eq > 0 && !t.startsWith(u';') && !t.startsWith(u'#'))
            cur->Lines.push_back({t.left(eq).trimmed().toString(), t.mid(eq + 1).trimmed().toString()});
        else
            cur->Lines.push_back({QString(), line.toString()});
    }
}

QString TIniFileLocaleSafe::Text() const
{
    QString out;
    for (const auto &sec : FSections) {
        if (sec.Header) out += u'[' + sec.Name + QStringLiteral("]\r\n");
        for (const auto &l : sec.Lines) {
            if (l.Key.isEmpty())
                out += l.Text;
            else
                out += l.Key + u'=' + l.Text;
            out += QStringLiteral("\r\n");
        }
    }
    return out;
}

void TIniFileLocaleSafe::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) throw EIniFileError(f.errorString());
    const QByteArray bytes = f.readAll();
    // The error is checked again after readAll, so a file that fails part-way throws instead of
    // loading a truncated document.
    if (f.error() != QFileDevice::NoError) throw EIniFileError(f.errorString());
    // SetText clears the previous content; FFileName is not changed, so UpdateFile still targets
    // the constructor's file.
    SetText(DecodeStoredText(bytes));
}

void TIniFileLocaleSafe::SaveToFile(const QString &AFileName) const
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly)) throw EIniFileError(f.errorString());
    // No byte-order mark is written; DecodeStoredText then finds valid UTF-8 and reads the file
    // back through its UTF-8 branch.
    const QByteArray bytes = Text().toUtf8();
    if (f.write(bytes) != bytes.size() || !f.commit()) throw EIniFileError(f.errorString());
}

void TIniFileLocaleSafe::UpdateFile() const
{
    SaveToFile(FFileName);
}

const TIniFileLocaleSafe::TSection *TIniFileLocaleSafe::FindSection(const QString &ASection) const
{
    // The first section whose name matches case-insensitively wins; later sections with the same
    // name are never found here.
    for (const auto &sec : FSections)
        if (sec.Name.compare(ASection, Qt::CaseInsensitive) == 0) return &sec;
    return nullptr;
}

TIniFileLocaleSafe::TSection *TIniFileLocaleSafe::FindSection(const QString &ASection)
{
    // Reuses the const overload and casts its result back, which is valid because this overload
    // runs only on a non-const object.
    return const_cast<TSection *>(std::as_const(*this).FindSection(ASection));
}

const TIniFileLocaleSafe::TLine *TIniFileLocaleSafe::FindKey(const QString &ASection,
                                                             const QString &AKey) const
{
    const TSection *sec = FindSection(ASection);
    if (!sec) return nullptr;
    // Only the first matching key of the first matching section is seen.
    for (const auto &l : sec->Lines)
        if (!l.Key.isEmpty() && l.Key.compare(AKey, Qt::CaseInsensitive) == 0) return &l;
    return nullptr;
}

QStringList TIniFileLocaleSafe::ReadSections() const
{
    QStringList out;
    for (const auto &sec : FSections)
        if (!sec.Name.isEmpty()) out << sec.Name;
    return out;
}

QStringList TIniFileLocaleSafe::ReadSection(const QString &ASection) const
{
    QStringList out;
    if (const TSection *sec = FindSection(ASection))
        for (const auto &l : sec->Lines)
            if (!l.Key.isEmpty()) out << l.Key;
    return out;
}

bool TIniFileLocaleSafe::SectionExists(const QString &ASection) const
{
    return FindSection(ASection) != nullptr;
}

bool TIniFileLocaleSafe::ValueExists(const QString &ASection, const QString &AKey) const
{
    return FindKey(ASection, AKey) != nullptr;
}

void TIniFileLocaleSafe::DeleteKey(const QString &ASection, const QString &AKey)
{
    TSection *sec = FindSection(ASection);
    if (!sec) return;
    // Removes every line with that key in the first matching section, duplicates included, but not
    // in later sections of the same name.
    std::erase_if(sec->Lines, [&](const TLine &l) {
        return !l.Key.isEmpty() && l.Key.compare(AKey, Qt::CaseInsensitive) == 0;
    });
}

void TIniFileLocaleSafe::EraseSection(const QString &ASection)
{
    // Unlike DeleteKey, every section with that name is removed; an empty name removes the
    // preamble and any "[]" section.
    std::erase_if(FSections,
                  [&](const TSection &s) { return s.Name.compare(ASection, Qt::CaseInsensitive) == 0; });
}

QString TIniFileLocaleSafe::ReadString(const QString &ASection, const QString &AKey,
                                       const QString &ADefault) const
{
    const TLine *l = FindKey(ASection, AKey);
    return l ? l->Text : ADefault;
}

void TIniFileLocaleSafe::WriteString(const QString &ASection, const QString &AKey, const QString &AValue)
{
    // Line breaks would split the entry into lines that no longer read back.
    QString value = AValue;
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    TSection *sec = FindSection(ASection);
    // A missing section is appended after all others and gets a header.
    if (!sec) {
        FSections.push_back({ASection, {}});
        sec = &FSections.back();
    }
    for (auto &l : sec->Lines) {
        // Only the first occurrence is updated. The value is stored untrimmed, but SetText trims
        // values, so " x " reads back as "x" after a save and reload.
        if (!l.Key.isEmpty() && l.Key.compare(AKey, Qt::CaseInsensitive) == 0) {
            l.Text = value;
            return;
        }
    }
    // New keys go after the last key, before trailing blank lines that
    // separate this section from the next one.
    auto pos = sec->Lines.end();
    // Example: lines a=1, blank, blank put the new key at index 1; a non-blank comment line stops
    // the scan, so the key goes after it.
    while (pos != sec->Lines.begin() && std::prev(pos)->Key.isEmpty() &&
           std::prev(pos)->Text.trimmed().isEmpty())
        --pos;
    sec->Lines.insert(pos, {AKey, value});
}

int TIniFileLocaleSafe::ReadInteger(const QString &ASection, const QString &AKey, int ADefault) const
{
    // Surrounding spaces are ignored, and the sign is taken off before the prefix test, so "-0x10"
    // reads as -16.
    QString text = ReadString(ASection, AKey, QString()).trimmed();
    if (text.isEmpty()) return ADefault;
    bool neg = false;
    QStringView v(text);
    if (v.startsWith(u'-') || v.startsWith(u'+')) {
        neg = v.startsWith(u'-');
        v = v.mid(1);
    }
    bool ok = false;
    bool hex = false;
    qint64 n = 0;
    if (v.startsWith(u"0x", Qt::CaseInsensitive) || v.startsWith(u'$')) {
        hex = true;
        n = v.mid(v.startsWith(u'$') ? 1 : 2).toLongLong(&ok, 16);
    } else if (!v.isEmpty() && v.front().isDigit()) {
        n = v.toLongLong(&ok, 10);
    }
    // n < 0 catches a second sign after the prefix, as in "0x-5", which toLongLong parses as
    // negative.
    if (!ok || n < 0) return ADefault;
    // Unsigned hexadecimal up to 0xFFFFFFFF is a 32-bit pattern.
    if (hex && !neg && n <= 0xFFFFFFFFLL) return int(uint32_t(n));
    if (neg) n = -n;
    // Example: "-2147483648" gives INT32_MIN, while "3000000000" gives ADefault.
    if (n < INT32_MIN || n > INT32_MAX) return ADefault;
    return int(n);
}

void TIniFileLocaleSafe::WriteInteger(const QString &ASection, const QString &AKey, int AValue)
{
    WriteString(ASection, AKey, IntText(AValue));
}

bool TIniFileLocaleSafe::ReadBool(const QString &ASection, const QString &AKey, bool ADefault) const
{
    // Words such as "true" or "yes" are not integers, so they give ADefault.
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TIniFileLocaleSafe::WriteBool(const QString &ASection, const QString &AKey, bool AValue)
{
    WriteString(ASection, AKey, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFileLocaleSafe::ReadFloat(const QString &ASection, const QString &AKey, double ADefault) const
{
    double v = 0;
    return TextToFloat(ReadString(ASection, AKey, QString()), v) ? v : ADefault;
}

void TIniFileLocaleSafe::WriteFloat(const QString &ASection, const QString &AKey, double AValue)
{
    WriteString(ASection, AKey, FloatToText(AValue));
}

double TIniFileLocaleSafe::ReadDate(const QString &ASection, const QString &AKey, double ADefault) const
{
    double v = 0;
    return TextToDate(ReadString(ASection, AKey, QString()), v) ? v : ADefault;
}

void TIniFileLocaleSafe::WriteDate(const QString &ASection, const QString &AKey, double AValue)
{
    if (AValue > 1)
        WriteString(ASection, AKey, DateToText(AValue));
    else
        DeleteKey(ASection, AKey);
}

double TIniFileLocaleSafe::ReadTime(const QString &ASection, const QString &AKey, double ADefault) const
{
    double v = 0;
    return TextToTime(ReadString(ASection, AKey, QString()), v) ? v : ADefault;
}

void TIniFileLocaleSafe::WriteTime(const QString &ASection, const QString &AKey, double AValue)
{
    // Only the time of day is written; the whole days of AValue are dropped.
    WriteString(ASection, AKey, TimeToText(AValue));
}

double TIniFileLocaleSafe::ReadDateTime(const QString &ASection, const QString &AKey, double ADefault) const
{
    double v = 0;
    return TextToDateTime(ReadString(ASection, AKey, QString()), v) ? v : ADefault;
}

void TIniFileLocaleSafe::WriteDateTime(const QString &ASection, const QString &AKey, double AValue)
{
    if (AValue > 1)
        WriteString(ASection, AKey, DateTimeToText(AValue));
    else
        DeleteKey(ASection, AKey);
}

QString TIniFileLocaleSafe::FloatToText(double AValue)
{
    if (std::isnan(AValue)) return QStringLiteral("NAN");
    if (std::isinf(AValue)) return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to 0 and is also written as "0".
    if (AValue == 0) return QStringLiteral("0");
    // 15 significant digits, trailing zeros dropped; fixed notation for
    // exponents -5..14, scientific ("1,5E20", "1E-6") outside.
    const QString sci = QString::number(AValue, 'e', 14);
    const qsizetype epos = sci.indexOf(u'e');
    const int exp = sci.mid(epos + 1).toInt();
    QString digits = sci.left(epos);
    const bool neg = digits.startsWith(u'-');
    digits.remove(u'-').remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out;
    if (exp >= -5 && exp < 15) {
        if (exp < 0) {
            out = QStringLiteral("0,") + QString(-exp - 1, u'0') + digits;
        } else {
            // Whole numbers are padded: 1E14 has digits "1" and exponent 14, so it is written as
            // "100000000000000".
            if (digits.size() <= exp + 1) digits += QString(exp + 1 - digits.size(), u'0');
            out = digits.left(exp + 1);
            if (digits.size() > exp + 1) out += u',' + digits.mid(exp + 1);
        }
    } else {
        out = digits.left(1);
        if (digits.size() > 1) out += u',' + digits.mid(1);
        out += u'E' + IntText(exp);
    }
    return neg ? u'-' + out : out;
}

bool TIniFileLocaleSafe::TextToFloat(const QString &AText, double &AValue)
{
    QString t = AText.trimmed();
    if (t.isEmpty()) return false;
    // The comma is the written separator; a point typed by hand is accepted too.
    if (t.contains(u',') && t.contains(u'.')) return false;
    t.replace(u',', u'.');
    // Inner spaces, such as digit grouping in "1 234", are rejected.
    for (QChar c : t)
        if (c.isSpace()) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return false;
    AValue = v;
    return true;
}

QString TIniFileLocaleSafe::DateToText(double AValue)
{
    // Only the day part counts, after millisecond rounding, so 45000.9999999999 is written as the
    // next day; 2 gives "1.1.1900".
    const QDate d = kDayZero.addDays(SplitDayCount(AValue).Days);
    return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString TIniFileLocaleSafe::TimeToText(double AValue)
{
    // Seconds are truncated, not rounded, and hours have no leading zero: 0.75 gives 64800000 ms
    // and "18:00:00".
    const qint64 s = SplitDayCount(AValue).Ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString TIniFileLocaleSafe::DateTimeToText(double AValue)
{
    const TDayMs dm = SplitDayCount(AValue);
    QString out = DateToText(AValue);
    // A time under one second still writes "0:00:00"; only a rounded Ms of exactly zero leaves the
    // time out.
    if (dm.Ms != 0) out += u' ' + TimeToText(AValue);
    return out;
}

bool TIniFileLocaleSafe::TextToDate(const QString &AText, double &AValue)
{
    QDate d;
    if (!ParseDate(QStringView(AText).trimmed(), d)) return false;
    // Whole days only, so the value read has no time part.
    AValue = double(kDayZero.daysTo(d));
    return true;
}

bool TIniFileLocaleSafe::TextToTime(const QString &AText, double &AValue)
{
    qint64 ms = 0;
    if (!ParseTime(AText, ms)) return false;
    // Only the fraction of a day: 18:00 gives 0.75.
    AValue = double(ms) / double(kMsPerDay);
    return true;
}

bool TIniFileLocaleSafe::TextToDateTime(const QString &AText, double &AValue)
{
    const QStringView t = QStringView(AText).trimmed();
    if (t.isEmpty()) return false;
    // The first space splits date from time, so "1. 2. 2024 8:00" fails even though TextToDate
    // accepts "1. 2. 2024".
    const qsizetype sp = t.indexOf(u' ');
    QDate d;
    if (sp < 0) {
        if (ParseDate(t, d)) {
            AValue = double(kDayZero.daysTo(d));
            return true;
        }
        // A lone time is accepted as a value below 1, that is on day zero.
        return TextToTime(t.toString(), AValue);
    }
    qint64 ms = 0;
    if (!ParseDate(t.left(sp), d) || !ParseTime(t.mid(sp + 1), ms)) return false;
    AValue = double(kDayZero.daysTo(d)) + double(ms) / double(kMsPerDay);
    return true;
}
