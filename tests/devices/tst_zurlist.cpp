/*
 * Unit tests for the meter device list (TQALList of TQALObj entries): the port description text,
 * the exact JSON bytes SaveToBytes writes, tolerant loading in several encodings, loads that fail
 * and must leave the list as it was, saving and loading through files, and the list's own
 * operations. Helpers build serial or network entries and a two-entry list (Fill). The load tests
 * start from that list, so a load that appends, or that fails half way, shows up in the
 * comparisons.
 */
#include "devices/ZurList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sets only the serial members; PortType keeps its default, which saveLayout expects to be written
// as "Serial".
TQALObj Serial(const QString &ACaption, uint8_t AUnit, const QString &APort, TComPortBaudRate ABdr,
               TComPortParity APty)
{
    TQALObj o;
    o.Caption = ACaption;
    o.UnitID = AUnit;
    o.COMPort = APort;
    o.COMPortBdr = ABdr;
    o.COMPortPty = APty;
    return o;
}

// Sets only the network members; the serial members keep their defaults, which fileRoundTrip
// expects to read back as COM1.
TQALObj Net(TZurPortType AType, const QString &ACaption, uint8_t AUnit, const QString &AHost, uint16_t APort)
{
    TQALObj o;
    o.Caption = ACaption;
    o.UnitID = AUnit;
    o.PortType = AType;
    o.Host = AHost;
    o.Port = APort;
    return o;
}

// Puts device objects (several joined with commas by the caller) under the header the loader
// checks: the exact info text and version 1.
QByteArray Wrap(const QByteArray &ADevice)
{
    return "{\"info\":\"ROVAV device list\",\"version\":1,\"devices\":[" + ADevice + "]}";
}

// An unreadable file gives an empty array, so the caller's comparison fails instead of anything
// being thrown.
QByteArray ReadAll(const QString &AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return only from this helper; the failure is still recorded for the running
// test function.
void WriteAll(const QString &AName, const QByteArray &ABytes)
{
    QFile f(AName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(ABytes), ABytes.size());
}

void Fill(TQALList &AList)
{
    // Cleared first, so a list that was already used (fileRoundTrip) ends up with exactly the two
    // entries.
    AList.Clear();
    *AList.Insert() = Serial("A", 3, "COM2", br9600, ptEVEN);
    *AList.Insert() = Net(qptUDP, "B", 4, "10.0.0.1", 1502);
}

} // namespace

// Lets addColumn<TQALObj> and QFETCH carry whole entries in data rows.
Q_DECLARE_METATYPE(TQALObj)

class TstZurList : public QObject
{
    Q_OBJECT

private slots:
    void portDesc_data();
    void portDesc();
    void saveLayout();
    void load_data();
    void load();
    void loadFailureKeepsList_data();
    void loadFailureKeepsList();
    void fileRoundTrip();
    void failedSaveKeepsFile();
    void listOperations();
    void enumerationTexts();
};

// Expected formats: serial "port, baud Bd, parity code (NP/OP/EP), unit" and network "TCP or UDP,
// host, port, unit".
void TstZurList::portDesc_data()
{
    QTest::addColumn<TQALObj>("obj");
    QTest::addColumn<QString>("desc");
    QTest::newRow("serial") << Serial("x", 5, "COM3", br19200, ptNONE) << "COM3, 19200Bd, NP, 5";
    QTest::newRow("serial odd") << Serial("x", 247, "ttyUSB0", br110, ptODD) << "ttyUSB0, 110Bd, OP, 247";
    QTest::newRow("tcp") << Net(qptTCP, "x", 1, "meter.local", 502) << "TCP, meter.local, 502, 1";
    QTest::newRow("udp") << Net(qptUDP, "x", 12, "192.168.1.7", 65535) << "UDP, 192.168.1.7, 65535, 12";
    QTest::newRow("new entry") << TQALObj() << "COM1, 115200Bd, NP, 1";
}

// The same text must also come from the list's index accessor, so both paths give one answer.
void TstZurList::portDesc()
{
    QFETCH(TQALObj, obj);
    QFETCH(QString, desc);
    QCOMPARE(obj.GetPortDesc(), desc);
    TQALList list;
    *list.Insert() = obj;
    QCOMPARE(list.PortDesc(0), desc);
    QCOMPARE(list.Captions(0), obj.Caption);
}

// Compares exact bytes: member order, compact output, escaped quote and backslash, non-ASCII
// written as raw UTF-8, baud as a string but Port as a number, and members of the unused transport
// (Host and Port on serial, COMPort on TCP) left out.
void TstZurList::saveLayout()
{
    TQALList list;
    TQALObj serial = Serial(QStringLiteral("Rozvodna \"A\" – měřič"), 5, "COM3", br19200, ptEVEN);
    serial.Host = "ignored";
    serial.Port = 1;
    *list.Insert() = serial;
    TQALObj tcp = Net(qptTCP, "Hala\\2", 1, "10.1.2.3", 502);
    tcp.COMPort = "ignored";
    *list.Insert() = tcp;
    const QByteArray expected =
        "{\"info\":\"ROVAV device list\",\"version\":1,\"devices\":["
        "{\"Caption\":\"Rozvodna \\\"A\\\" \xe2\x80\x93 m\xc4\x9b\xc5\x99i\xc4\x8d\","
        "\"UnitID\":5,\"PortType\":\"Serial\",\"COMPort\":\"COM3\",\"COMPortBdr\":\"19200\",\"COMPortPty\":"
        "\"EP\"},"
        "{\"Caption\":\"Hala\\\\2\",\"UnitID\":1,\"PortType\":\"TCP\",\"Host\":\"10.1.2.3\",\"Port\":502}"
        "]}";
    QCOMPARE(list.SaveToBytes(), expected);

    // An empty list still writes the full header with an empty devices array.
    TQALList empty;
    QCOMPARE(empty.SaveToBytes(),
             QByteArray("{\"info\":\"ROVAV device list\",\"version\":1,\"devices\":[]}"));
}

// Rows of input the loader is expected to accept, each with the single entry it must produce.
void TstZurList::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TQALObj>("expected");

    TQALObj tcp = Net(qptTCP, "t", 9, "h", 5020);
    QTest::newRow("port type in lower case")
        << Wrap(R"({"Caption":"t","UnitID":9,"PortType":"tcp","Host":"h","Port":5020})") << tcp;
    // An unknown port type is read as serial, so Host and Port are ignored; lower-case "op" still
    // maps to odd parity.
    QTest::newRow("unknown port type reads serial members")
        << Wrap(
               R"({"Caption":"s","UnitID":2,"PortType":"RS485","COMPort":"COM7","COMPortBdr":"9600","COMPortPty":"op","Host":"h","Port":1})")
        << Serial("s", 2, "COM7", br9600, ptODD);
    QTest::newRow("baud 115200")
        << Wrap(R"({"PortType":"Serial","UnitID":1,"COMPort":"C","COMPortBdr":"115200","COMPortPty":"EP"})")
        << Serial("", 1, "C", br115200, ptEVEN);
    // Unknown baud and parity fall back to br19200 and ptNONE, the same values the next row
    // expects for missing members.
    QTest::newRow("unknown baud and parity")
        << Wrap(R"({"PortType":"Serial","UnitID":1,"COMPort":"C","COMPortBdr":"12345","COMPortPty":"XP"})")
        << Serial("", 1, "C", br19200, ptNONE);
    QTest::newRow("missing serial members")
        << Wrap(R"({"PortType":"Serial","UnitID":1})") << Serial("", 1, "", br19200, ptNONE);
    // Only the low bits are kept: 300 & 0xFF = 44 and 70000 - 65536 = 4464.
    QTest::newRow("unit id low 8 bits, port low 16 bits")
        << Wrap(R"({"Caption":"t","UnitID":300,"PortType":"UDP","Host":"h","Port":70000})")
        << Net(qptUDP, "t", 44, "h", 4464);
    QTest::newRow("missing unit id and port")
        << Wrap(R"({"Caption":"t","PortType":"TCP"})") << Net(qptTCP, "t", 0, "", 0);
    QTest::newRow("numbers as text, text as number")
        << Wrap(R"({"Caption":12,"UnitID":"7","PortType":"TCP","Host":"h","Port":"503"})")
        << Net(qptTCP, "12", 7, "h", 503);
    QTest::newRow("null members")
        << Wrap(R"({"Caption":null,"UnitID":null,"PortType":"TCP","Host":null,"Port":null})")
        << Net(qptTCP, "", 0, "", 0);
    // Bytes that are not valid UTF-8 are expected to be read as Windows-1250.
    QTest::newRow("windows-1250 caption")
        << Wrap(
               "{\"Caption\":\"M\xec\xf8i\xe8\",\"UnitID\":1,\"PortType\":\"TCP\",\"Host\":\"h\",\"Port\":1}")
        << Net(qptTCP, QStringLiteral("Měřič"), 1, "h", 1);
    QTest::newRow("utf-8 bom") << "\xef\xbb\xbf" +
                                      Wrap("{\"Caption\":\"M\xc4\x9b\xc5\x99i\xc4\x8d\",\"UnitID\":1,"
                                           "\"PortType\":\"TCP\",\"Host\":\"h\",\"Port\":1}")
                               << Net(qptTCP, QStringLiteral("Měřič"), 1, "h", 1);
    // Builds UTF-16BE by hand: the BOM, then each code unit as high byte then low byte; every
    // character here fits one unit.
    QByteArray utf16("\xfe\xff", 2);
    for (QChar c : QString::fromUtf8(Wrap("{\"Caption\":\"M\xc4\x9b\xc5\x99i\xc4\x8d\",\"UnitID\":1,"
                                          "\"PortType\":\"TCP\",\"Host\":\"h\",\"Port\":1}")))
        utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xFF);
    QTest::newRow("utf-16be bom") << utf16 << Net(qptTCP, QStringLiteral("Měřič"), 1, "h", 1);
}

// Fill comes first, so a Count of 1 also proves the load replaces the list instead of appending to
// it.
void TstZurList::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TQALObj, expected);
    TQALList list;
    Fill(list);
    list.LoadFromBytes(bytes);
    QCOMPARE(list.Count(), 1);
    const TQALObj &got = list.Items(0);
    // Field by field, so a failing row names the field that differs.
    QCOMPARE(got.Caption, expected.Caption);
    QCOMPARE(got.UnitID, expected.UnitID);
    QCOMPARE(got.PortType, expected.PortType);
    QCOMPARE(got.COMPort, expected.COMPort);
    QCOMPARE(got.COMPortBdr, expected.COMPortBdr);
    QCOMPARE(got.COMPortPty, expected.COMPortPty);
    QCOMPARE(got.Host, expected.Host);
    QCOMPARE(got.Port, expected.Port);
}

void TstZurList::loadFailureKeepsList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // An empty message is used where the text comes from the JSON parser and only the prefix and a
    // non-empty rest are checked.
    QTest::addColumn<QString>("message"); // empty: any message after the prefix
    const QString wrongFile = QStringLiteral("Soubor neobsahuje seznam elektroměrů!");
    // The info text must match in case as well.
    QTest::newRow("info in other case")
        << QByteArray(R"({"info":"rovav device list","devices":[]})") << wrongFile;
    QTest::newRow("no info") << QByteArray(R"({"devices":[]})") << wrongFile;
    QTest::newRow("root is an array") << QByteArray(R"([{"info":"ROVAV device list"}])") << wrongFile;
    QTest::newRow("syntax error") << QByteArray(R"({"info":"ROVAV device list",)") << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
    // The second device is broken: the first must not be left behind.
    QTest::newRow("unit id object after a good entry")
        << Wrap(R"({"Caption":"ok","UnitID":1,"PortType":"TCP","Host":"h","Port":1},{"UnitID":{"x":1}})")
        << QString();
    QTest::newRow("unit id not a number") << Wrap(R"({"UnitID":"abc"})") << QString();
    QTest::newRow("unit id fraction") << Wrap(R"({"UnitID":1.5})") << QString();
    QTest::newRow("caption array") << Wrap(R"({"Caption":[1]})") << QString();
    QTest::newRow("device not an object") << Wrap(R"("COM1")") << QString();
    QTest::newRow("devices not an array")
        << QByteArray(R"({"info":"ROVAV device list","devices":"none"})") << QString();
}

void TstZurList::loadFailureKeepsList()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TQALList list;
    Fill(list);
    const QByteArray before = list.SaveToBytes();
    // The first entry's address is kept so the test can prove the loader did not rebuild the list
    // before the whole input parsed.
    const TQALObj *first = &list.Items(0);
    try {
        list.LoadFromBytes(bytes);
        QFAIL("load did not fail");
    } catch (const EZurListError &e) {
        const QString prefix = QStringLiteral("Chyba při načítání seznamu elektroměrů: ");
        QVERIFY2(e.message().startsWith(prefix), qPrintable(e.message()));
        QVERIFY(e.message().size() > prefix.size());
        if (!message.isEmpty()) QCOMPARE(e.message(), prefix + message);
    }
    QCOMPARE(list.SaveToBytes(), before);
    QCOMPARE(&list.Items(0), first);
}

void TstZurList::fileRoundTrip()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("seznam.zur");
    TQALList list;
    TQALObj serial = Serial(QStringLiteral("Trafostanice Žďár"), 17, "/dev/ttyUSB0", br57600, ptODD);
    serial.Host = "lost";
    serial.Port = 600;
    *list.Insert() = serial;
    TQALObj udp = Net(qptUDP, QStringLiteral("tab\there 😀"), 247, "::1", 1502);
    udp.COMPort = "COM9";
    *list.Insert() = udp;
    list.SaveToFile(name);
    // The saved file is compact JSON with no newline.
    QVERIFY(!ReadAll(name).contains('\n'));

    TQALList loaded;
    loaded.LoadFromFile(name);
    QCOMPARE(loaded.Count(), 2);
    // Members of the unused transport come back at their defaults: empty Host and port 502 for
    // serial, COM1 for UDP.
    serial.Host.clear();
    serial.Port = 502;
    QVERIFY(loaded.Items(0) == serial);
    udp.COMPort = "COM1";
    QVERIFY(loaded.Items(1) == udp);

    // Only "info": an empty list.
    WriteAll(name, R"({"info":"ROVAV device list"})");
    loaded.LoadFromFile(name);
    QCOMPARE(loaded.Count(), 0);

    // A missing file reports the system's message with the prefix.
    Fill(loaded);
    QVERIFY_THROWS_EXCEPTION(EZurListError, loaded.LoadFromFile(dir.filePath("none.zur")));
    // The failed open leaves the two filled entries in place.
    QCOMPARE(loaded.Count(), 2);
}

void TstZurList::failedSaveKeepsFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("seznam.zur");
    WriteAll(name, "original");
    TQALList list;
    Fill(list);
    // A read-only folder cannot take the temporary file: the save fails and
    // the existing file is neither truncated nor replaced.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // A probe file shows whether the folder permission is enforced; a user who ignores it skips
    // only the read-only check.
    const bool enforced = !QFile(dir.filePath("probe")).open(QIODevice::WriteOnly);
    QFile::remove(dir.filePath("probe"));
    if (enforced) {
        QVERIFY_THROWS_EXCEPTION(EZurListError, list.SaveToFile(name));
        QCOMPARE(ReadAll(name), QByteArray("original"));
    }
    // Write permission is restored so QTemporaryDir can remove the folder and the later saves can
    // succeed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY_THROWS_EXCEPTION(EZurListError, list.SaveToFile(dir.filePath("no/such/dir/x.zur")));
    list.SaveToFile(name);
    QCOMPARE(ReadAll(name), list.SaveToBytes());
    // No temporary file is left next to the saved one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"seznam.zur"});
    // Skipped only at the end, so the other checks still ran.
    if (!enforced) QSKIP("running with rights that ignore folder permissions");
}

void TstZurList::listOperations()
{
    TQALList list;
    // Insert appends a default entry and returns a pointer to it.
    TQALObj *a = list.Insert();
    QVERIFY(*a == TQALObj());
    TQALObj *b = list.Insert();
    b->Caption = "b";
    TQALObj *c = list.Insert();
    c->Caption = "c";
    QCOMPARE(list.IndexOf(b), 1);

    TQALObj foreign;
    // Removing a foreign or null pointer and deleting an index out of range change nothing and
    // throw nothing.
    list.Remove(&foreign);
    list.Remove(nullptr);
    list.Delete(-1);
    list.Delete(list.Count());
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.IndexOf(&foreign), -1);

    // Removing shifts the later entries down by one.
    list.Remove(b);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.IndexOf(c), 1);
    QCOMPARE(list.Captions(1), QStringLiteral("c"));
    // Indexed access out of range throws std::out_of_range instead of being ignored.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Items(2));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Captions(-1));

    // Assign copies every field; a null source changes nothing.
    TQALObj copy;
    copy.Assign(c);
    QVERIFY(copy == *c);
    copy.Assign(nullptr);
    QCOMPARE(copy.Caption, QStringLiteral("c"));
    copy = Net(qptTCP, "x", 9, "h", 1);
    copy.Clear();
    QVERIFY(copy == TQALObj());

    list.Clear();
    QCOMPARE(list.Count(), 0);
}

void TstZurList::enumerationTexts()
{
    QStringList types;
    FillPortTypeList(types);
    QCOMPARE(types, (QStringList{"Serial", "TCP", "UDP"}));
    // Text matching is case-insensitive; empty or unknown text gives the default argument.
    QCOMPARE(ZurPortTypeFromText("udp", qptSerial), qptUDP);
    QCOMPARE(ZurPortTypeFromText("", qptTCP), qptTCP);
    // A value outside the three port types gives an empty string.
    QCOMPARE(ZurPortTypeText(TZurPortType(3)), QString());
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstZurList)
#include "tst_zurlist.moc"
