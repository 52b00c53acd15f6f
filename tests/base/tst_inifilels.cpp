/*
 * Checks TIniFileLocaleSafe, a key-value store in INI form, with the QtTest framework. Numbers,
 * dates and times must be written in one fixed text form with a decimal comma and read back
 * whatever the system locale. Text the store does not manage (comments, unknown sections and keys,
 * blank lines, keys before the first header) must survive a rewrite unchanged. Most slots are
 * data-driven: each *_data slot fills a table whose rows QFETCH takes one at a time. Documents are
 * built in memory with SetText and checked with Text, ReadString or the typed readers, while the
 * file tests go through a temporary folder.
 */
#include "base/IniFileLS.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Turns a calendar date and clock time into the floating day count that the date readers and
// writers use: whole days from the fixed zero day in the code, plus the time as a fraction of
// 86400 seconds. Example: 9:05:03 adds (32400 + 300 + 3) / 86400 ≈ 0.3785 to the day number.
double Days(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))) + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

QByteArray ReadAll(const QString &AName)
{
    QFile f(AName);
    // Returns an empty array when the file cannot be opened, so a missing file shows up as a
    // failed comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstIniFileLS : public QObject
{
    Q_OBJECT

private slots:
    void floatText_data();
    void floatText();
    void readFloat_data();
    void readFloat();
    void dateTimeText_data();
    void dateTimeText();
    void readDateTime_data();
    void readDateTime();
    void writeDateDeletesKey();
    void integersAndBools_data();
    void integersAndBools();
    void foreignKeysSurvive();
    void unnamedSectionsKeepTheirHeaders();
    void saveIsAtomicAndUtf8();
    void loadEncodings_data();
    void loadEncodings();
    void missingFileAndFailedSave();
};

void TstIniFileLS::floatText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Each row pairs a value with the exact text WriteFloat must store: a comma as decimal sign,
    // no trailing zeros, at most 15 significant digits, and an E exponent at the far ends, where
    // 1,5E-6 and 1E15 switch form while 0,00001 and 123456789012345 stay plain.
    QTest::newRow("three and a half") << 3.5 << "3,5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -0.25 << "-0,25";
    QTest::newRow("integer") << 230.0 << "230";
    QTest::newRow("large integer") << 123456789012345.0 << "123456789012345";
    QTest::newRow("one tenth, shortest") << 0.1 << "0,1";
    QTest::newRow("15 digits rounded") << 1.0 / 3.0 << "0,333333333333333";
    QTest::newRow("small fixed") << 0.00001 << "0,00001";
    QTest::newRow("tiny scientific") << 0.0000015 << "1,5E-6";
    QTest::newRow("huge scientific") << 1.5e20 << "1,5E20";
    QTest::newRow("1e15") << 1e15 << "1E15";
}

void TstIniFileLS::floatText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    TIniFileLocaleSafe ini;
    // The value is checked twice, as stored text and read back through ReadFloat. QCOMPARE
    // compares doubles with qFuzzyCompare, so the 15-digit text of 1/3 still counts as a match.
    ini.WriteFloat("S", "K", value);
    QCOMPARE(ini.ReadString("S", "K", "?"), text);
    QCOMPARE(ini.ReadFloat("S", "K", -1), value);
}

void TstIniFileLS::readFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // Reading is looser than writing: a point typed by hand and blanks around the number pass. A
    // thousands separator, both separators or letters make ReadFloat return the default -1.
    QTest::newRow("comma") << "3,5" << 3.5;
    QTest::newRow("hand-typed point") << "2.25" << 2.25;
    QTest::newRow("blanks around") << "  7,5 " << 7.5;
    QTest::newRow("exponent") << "1E-6" << 1e-6;
    QTest::newRow("empty gives default") << "" << -1.0;
    QTest::newRow("thousands separator") << "1 000,5" << -1.0;
    QTest::newRow("both separators") << "1.000,5" << -1.0;
    QTest::newRow("garbage") << "abc" << -1.0;
}

void TstIniFileLS::readFloat()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    TIniFileLocaleSafe ini;
    // The row's text is put into a one-key section so it reaches the reader unchanged; the second
    // compare checks that an absent key also yields the default.
    ini.SetText("[S]\nK=" + text + "\n");
    QCOMPARE(ini.ReadFloat("S", "K", -1), expected);
    QCOMPARE(ini.ReadFloat("S", "missing", -1), -1.0);
}

void TstIniFileLS::dateTimeText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("datetime");
    // Expected texts drop leading zeros from day, month and hour but keep two-digit minutes and
    // seconds; a date-time at exactly midnight is written as a date alone.
    QTest::newRow("no leading zeros") << Days(2023, 3, 7, 9, 5, 3) << "7.3.2023"
                                      << "9:05:03"
                                      << "7.3.2023 9:05:03";
    QTest::newRow("midnight drops the time") << Days(2024, 12, 31) << "31.12.2024"
                                             << "0:00:00"
                                             << "31.12.2024";
    QTest::newRow("last second of day") << Days(2020, 2, 29, 23, 59, 59) << "29.2.2020"
                                        << "23:59:59"
                                        << "29.2.2020 23:59:59";
    // 12:00:01 is not exact in binary; rounding to the millisecond keeps the second.
    QTest::newRow("inexact fraction") << Days(2021, 6, 1, 12, 0, 1) << "1.6.2021"
                                      << "12:00:01"
                                      << "1.6.2021 12:00:01";
}

void TstIniFileLS::dateTimeText()
{
    QFETCH(double, value);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, datetime);
    TIniFileLocaleSafe ini;
    // The same value is written three ways: the date writer keeps only the whole day and the time
    // writer only the fraction.
    ini.WriteDate("S", "D", value);
    ini.WriteTime("S", "T", value);
    ini.WriteDateTime("S", "DT", value);
    QCOMPARE(ini.ReadString("S", "D", "?"), date);
    QCOMPARE(ini.ReadString("S", "T", "?"), time);
    QCOMPARE(ini.ReadString("S", "DT", "?"), datetime);
    QCOMPARE(ini.ReadDate("S", "D", 0), std::floor(value));
    // Time and date-time pass through a fraction of a day, so they are compared within 1e-9 of a
    // day (about 86 microseconds) instead of exactly.
    QVERIFY(qAbs(ini.ReadTime("S", "T", 0) - (value - std::floor(value))) < 1e-9);
    QVERIFY(qAbs(ini.ReadDateTime("S", "DT", 0) - value) < 1e-9);
}

void TstIniFileLS::readDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // A two-digit year lands in the current century, which is the current year cut down to
    // hundreds; for example 2150 gives 2100, so 23 would mean 2123.
    const int century = QDate::currentDate().year() / 100 * 100;
    QTest::newRow("leading zeros") << "07.03.2023 09:05:03" << Days(2023, 3, 7, 9, 5, 3);
    QTest::newRow("no seconds") << "7.3.2023 9:05" << Days(2023, 3, 7, 9, 5);
    QTest::newRow("date only") << "7.3.2023" << Days(2023, 3, 7);
    QTest::newRow("two-digit year") << "7.3.23" << Days(century + 23, 3, 7);
    // The markers odp. and dop. mean a 12-hour clock: odp. adds 12 hours, so 1:00:00 becomes
    // 13:00, and 12 with dop. becomes hour 0, so 12:30:00 reads as 0:30.
    QTest::newRow("afternoon marker") << "7.3.2023 1:00:00 odp." << Days(2023, 3, 7, 13);
    QTest::newRow("morning twelve") << "7.3.2023 12:30:00 dop." << Days(2023, 3, 7, 0, 30);
    // Each of these rows yields the default -1: a day or hour that does not exist, or text that is
    // not day.month.year with a colon time (slashes and ISO order are refused).
    QTest::newRow("impossible day") << "30.2.2023" << -1.0;
    QTest::newRow("hour 24") << "1.1.2023 24:00:00" << -1.0;
    QTest::newRow("slashes") << "1/1/2023" << -1.0;
    QTest::newRow("ISO") << "2023-03-07" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
}

void TstIniFileLS::readDateTime()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    TIniFileLocaleSafe ini;
    // This test uses CRLF line ends and the others LF, so the parser must accept both.
    ini.SetText("[S]\r\nK=" + text + "\r\n");
    const double v = ini.ReadDateTime("S", "K", -1);
    // On failure, the message shows the value read to nine decimals.
    QVERIFY2(qAbs(v - expected) < 1e-9, qPrintable(QString::number(v, 'f', 9)));
}

void TstIniFileLS::writeDateDeletesKey()
{
    TIniFileLocaleSafe ini;
    ini.SetText("[S]\nD=1.1.2020\nDT=1.1.2020 1:00:00\nOther=x\n");
    // Writing 0 through WriteDate and 1 through WriteDateTime is expected to remove the key rather
    // than store text. Only Other is then left in the section, and a later read returns the
    // caller's default.
    ini.WriteDate("S", "D", 0);
    ini.WriteDateTime("S", "DT", 1);
    QVERIFY(!ini.ValueExists("S", "D"));
    QVERIFY(!ini.ValueExists("S", "DT"));
    QCOMPARE(ini.ReadSection("S"), QStringList{"Other"});
    QCOMPARE(ini.ReadDate("S", "D", 42), 42.0);
}

void TstIniFileLS::integersAndBools_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");
    // Integers accept decimal, a 0x or $ hex prefix, and hex up to 32 bits taken as a signed
    // pattern, so 0xFFFFFFFF reads as -1. Anything else, including a value past 32 bits or
    // trailing letters, gives the default 77. ReadBool is false only for 0 here; because its
    // default is also true, the non-numeric rows do not show whether their text was parsed.
    QTest::newRow("decimal") << "1880" << 1880 << true;
    QTest::newRow("negative") << "-200" << -200 << true;
    QTest::newRow("zero is false") << "0" << 0 << false;
    QTest::newRow("hex 0x") << "0x1F" << 31 << true;
    QTest::newRow("hex dollar") << "$10" << 16 << true;
    QTest::newRow("hex 32-bit pattern") << "0xFFFFFFFF" << -1 << true;
    QTest::newRow("not a number") << "yes" << 77 << true;
    QTest::newRow("trailing garbage") << "12px" << 77 << true;
    QTest::newRow("out of range") << "4294967296" << 77 << true;
    QTest::newRow("empty") << "" << 77 << true;
}

void TstIniFileLS::integersAndBools()
{
    QFETCH(QString, text);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    TIniFileLocaleSafe ini;
    ini.SetText("[S]\nK=" + text + "\n");
    // Section and key are given in lower case against an upper-case document, because lookups
    // ignore case.
    QCOMPARE(ini.ReadInteger("s", "k", 77), integer);
    QCOMPARE(ini.ReadBool("S", "K", true), boolean);

    ini.WriteBool("S", "B", false);
    ini.WriteInteger("S", "I", -5);
    // Writers store false as 0 and integers in plain decimal.
    QCOMPARE(ini.ReadString("S", "B", "?"), QStringLiteral("0"));
    QCOMPARE(ini.ReadString("S", "I", "?"), QStringLiteral("-5"));
}

void TstIniFileLS::foreignKeysSurvive()
{
    const QString text = QStringLiteral("; written by hand\r\n"
                                        "[ROVAV]\r\n"
                                        "Window.Left=10\r\n"
                                        "Foreign.Key=keep me = too\r\n"
                                        "\r\n"
                                        "[Unknown]\r\n"
                                        "; comment inside\r\n"
                                        "A=1\r\n"
                                        "\r\n"
                                        "[TPageDFTForm]\r\n"
                                        "X=2\r\n");
    TIniFileLocaleSafe ini;
    ini.SetText(text);
    // Only the first equals sign splits key from value, so the rest of the line, including its
    // spaces and second equals sign, is the value.
    QCOMPARE(ini.ReadString("ROVAV", "Foreign.Key", ""), QStringLiteral("keep me = too"));
    QCOMPARE(ini.ReadSections(), (QStringList{"ROVAV", "Unknown", "TPageDFTForm"}));

    ini.WriteInteger("rovav", "window.left", 20); // names are case-insensitive; the stored spelling stays
    ini.WriteBool("ROVAV", "Window.Maximized", true);
    ini.WriteString("New", "K", "v");
    // The rewrite changes the one value in place. It appends a new key after the section's last
    // key but before its blank line, and appends a new section at the end. Comment lines and the
    // other sections stay as they were.
    QCOMPARE(ini.Text(), QStringLiteral("; written by hand\r\n"
                                        "[ROVAV]\r\n"
                                        "Window.Left=20\r\n"
                                        "Foreign.Key=keep me = too\r\n"
                                        "Window.Maximized=1\r\n"
                                        "\r\n"
                                        "[Unknown]\r\n"
                                        "; comment inside\r\n"
                                        "A=1\r\n"
                                        "\r\n"
                                        "[TPageDFTForm]\r\n"
                                        "X=2\r\n"
                                        "[New]\r\n"
                                        "K=v\r\n"));

    // A value with a line break must not inject a key.
    ini.WriteString("New", "K", "a\r\nInjected=1");
    // The text is read back through a fresh object: the CR and LF in the value come out as two
    // spaces, so no second key appears.
    TIniFileLocaleSafe again;
    again.SetText(ini.Text());
    QVERIFY(!again.ValueExists("New", "Injected"));
    QCOMPARE(again.ReadString("New", "K", ""), QStringLiteral("a  Injected=1"));

    // Erasing by a lower-case name removes the whole section, comment line included.
    ini.EraseSection("unknown");
    QCOMPARE(ini.ReadSections(), (QStringList{"ROVAV", "TPageDFTForm", "New"}));
}

// Found by the fuzzer: a document starting with "[]" lost one header per save,
// moving that section's keys into the lines before the first header.
void TstIniFileLS::unnamedSectionsKeepTheirHeaders()
{
    const QString text = QStringLiteral("[]\r\nA=1\r\n[]\r\nB=2\r\n[S]\r\nC=3\r\n");
    TIniFileLocaleSafe ini;
    ini.SetText(text);
    // Headers with an empty name are kept as they are: the text must survive one load and also a
    // second load of its own output.
    QCOMPARE(ini.Text(), text);
    TIniFileLocaleSafe again;
    again.SetText(ini.Text());
    QCOMPARE(again.Text(), text);

    // Keys before any header form a preamble that stays apart from the empty-named section after
    // it.
    const QString preamble = QStringLiteral("; no header\r\nX=1\r\n[]\r\nY=2\r\n");
    ini.SetText(preamble);
    QCOMPARE(ini.Text(), preamble);
}

void TstIniFileLS::saveIsAtomicAndUtf8()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("ROVAV.ini");
    TIniFileLocaleSafe ini;
    ini.WriteString("ROVAV", "LastFileName", QStringLiteral("C:\\Měřiče\\seznam.zur"));
    ini.WriteFloat("ROVAV", "F", 3.5);
    // The expected bytes fix the file format: CRLF line ends, UTF-8 with no byte-order mark, and
    // the float in its comma form. Afterwards the folder holds only the target file, so any
    // temporary file used while saving must be gone.
    ini.SaveToFile(name);
    QCOMPARE(
        ReadAll(name),
        QByteArray("[ROVAV]\r\nLastFileName=C:\\M\xc4\x9b\xc5\x99i\xc4\x8d\x65\\seznam.zur\r\nF=3,5\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ROVAV.ini"});

    // Constructing with a name loads that file and remembers the name. UpdateFile writes the
    // changed document back to the same name, with the new key landing last in its section.
    TIniFileLocaleSafe loaded(name);
    QCOMPARE(loaded.FileName(), name);
    QCOMPARE(loaded.ReadString("ROVAV", "LastFileName", ""), QStringLiteral("C:\\Měřiče\\seznam.zur"));
    loaded.WriteInteger("ROVAV", "PageIndex", 3);
    loaded.UpdateFile();
    QVERIFY(ReadAll(name).endsWith("PageIndex=3\r\n"));
}

void TstIniFileLS::loadEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // "Měřič" in each encoding
    QTest::newRow("utf-8") << QByteArray("[S]\nK=M\xc4\x9b\xc5\x99i\xc4\x8d\n");
    QTest::newRow("utf-8 bom") << QByteArray("\xef\xbb\xbf[S]\nK=M\xc4\x9b\xc5\x99i\xc4\x8d\n");
    QTest::newRow("windows-1250") << QByteArray("[S]\r\nK=M\xec\xf8i\xe8\r\n");
    // The UTF-16 sample is built by hand: the byte-order mark, then each code unit with its low
    // byte first.
    QByteArray utf16("\xff\xfe", 2);
    for (QChar c : QStringLiteral("[S]\r\nK=Měřič\r\n"))
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    QTest::newRow("utf-16le bom") << utf16;
}

void TstIniFileLS::loadEncodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString name = dir.filePath("x.ini");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TIniFileLocaleSafe ini;
    // All four byte forms must decode to the same section and value, so the loader has to tell the
    // encodings apart from the bytes alone.
    ini.LoadFromFile(name);
    QCOMPARE(ini.ReadSections(), QStringList{"S"});
    QCOMPARE(ini.ReadString("S", "K", ""), QStringLiteral("Měřič"));
}

void TstIniFileLS::missingFileAndFailedSave()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("none.ini");
    // The constructor treats a missing file as an empty document, but an explicit LoadFromFile of
    // the same name throws EIniFileError.
    TIniFileLocaleSafe ini(name); // a missing file is an empty document
    QVERIFY(ini.ReadSections().isEmpty());
    QVERIFY_THROWS_EXCEPTION(EIniFileError, ini.LoadFromFile(name));

    // A save into a folder that does not exist fails without touching anything.
    ini.WriteString("S", "K", "v");
    // Saving into a path whose folders do not exist throws EIniFileError instead of creating the
    // folders.
    QVERIFY_THROWS_EXCEPTION(EIniFileError, ini.SaveToFile(dir.filePath("no/such/dir/x.ini")));
}

QTEST_GUILESS_MAIN(TstIniFileLS)
#include "tst_inifilels.moc"
