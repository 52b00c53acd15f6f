#pragma once
// TIniFileLocaleSafe: an INI document held in memory, loaded from and saved to
// a file or a text. Numbers and dates are written in one fixed Czech format
// (decimal comma, "d.M.yyyy", "H:mm:ss") whatever the user's locale, so a file
// written on one computer reads the same on every other. Sections, keys,
// comments and their order are kept as read, so foreign keys survive a
// read-modify-write cycle. Plain value, used on the caller's thread; file
// errors are exceptions (EIniFileError).
//
// Date-times are day counts held in a double: whole part = days since
// 30 December 1899, fraction = time of day.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class QByteArray;

class EIniFileError : public std::runtime_error
{
public:
    explicit EIniFileError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Text of a stored file (settings, device list) in the encoding it was written
// in: a UTF-8 or UTF-16 byte-order mark selects that encoding; otherwise valid
// UTF-8 is read as UTF-8 and anything else as Windows-1250, the code page of
// files written by the program on Czech Windows.
QString DecodeStoredText(const QByteArray &ABytes);

class TIniFileLocaleSafe
{
public:
    TIniFileLocaleSafe() = default;
    // Remembers AFileName for UpdateFile and loads it when it exists.
    explicit TIniFileLocaleSafe(const QString &AFileName);

    QString FileName() const { return FFileName; }

    void Clear();
    void SetText(const QString &AText);
    // Lines end with CR LF; a non-empty document ends with a line end.
    QString Text() const;
    // Throws EIniFileError with the system's message when the file cannot be read.
    void LoadFromFile(const QString &AFileName);
    // Writes UTF-8 through a temporary file that replaces AFileName only when
    // complete, so a failed save leaves the previous file intact. Throws
    // EIniFileError with the system's message.
    void SaveToFile(const QString &AFileName) const;
    // SaveToFile(FileName()).
    void UpdateFile() const;

    QStringList ReadSections() const;
    // Keys of a section in file order.
    QStringList ReadSection(const QString &ASection) const;
    bool SectionExists(const QString &ASection) const;
    bool ValueExists(const QString &ASection, const QString &AKey) const;
    void DeleteKey(const QString &ASection, const QString &AKey);
    void EraseSection(const QString &ASection);

    QString ReadString(const QString &ASection, const QString &AKey, const QString &ADefault) const;
    void WriteString(const QString &ASection, const QString &AKey, const QString &AValue);
    // Decimal, or hexadecimal with "0x" or "$"; anything else gives ADefault.
    int ReadInteger(const QString &ASection, const QString &AKey, int ADefault) const;
    void WriteInteger(const QString &ASection, const QString &AKey, int AValue);
    // Stored as "1"/"0"; read as an integer, any non-zero value is true.
    bool ReadBool(const QString &ASection, const QString &AKey, bool ADefault) const;
    void WriteBool(const QString &ASection, const QString &AKey, bool AValue);

    double ReadFloat(const QString &ASection, const QString &AKey, double ADefault) const;
    void WriteFloat(const QString &ASection, const QString &AKey, double AValue);
    double ReadDate(const QString &ASection, const QString &AKey, double ADefault) const;
    // Values <= 1 delete the key.
    void WriteDate(const QString &ASection, const QString &AKey, double AValue);
    double ReadTime(const QString &ASection, const QString &AKey, double ADefault) const;
    void WriteTime(const QString &ASection, const QString &AKey, double AValue);
    double ReadDateTime(const QString &ASection, const QString &AKey, double ADefault) const;
    // Values <= 1 delete the key; the time part is left out at midnight.
    void WriteDateTime(const QString &ASection, const QString &AKey, double AValue);

    // The fixed formats, also for callers that store such texts elsewhere.
    static QString FloatToText(double AValue);
    static bool TextToFloat(const QString &AText, double &AValue);
    static QString DateToText(double AValue);
    static QString TimeToText(double AValue);
    static QString DateTimeToText(double AValue);
    static bool TextToDate(const QString &AText, double &AValue);
    static bool TextToTime(const QString &AText, double &AValue);
    static bool TextToDateTime(const QString &AText, double &AValue);

private:
    struct TLine
    {
        QString Key;  // empty for a comment or blank line
        QString Text; // the value, or the raw comment line
    };
    struct TSection
    {
        QString Name; // empty for lines before the first section header
        std::vector<TLine> Lines;
        // False only for the lines before the first header. A section named
        // "[]" is a section of its own and keeps its header when written.
        bool Header = true;
    };

    const TSection *FindSection(const QString &ASection) const;
    TSection *FindSection(const QString &ASection);
    const TLine *FindKey(const QString &ASection, const QString &AKey) const;

    QString FFileName;
    std::vector<TSection> FSections;
};
