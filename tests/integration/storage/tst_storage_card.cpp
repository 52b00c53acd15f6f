/*
 * Checks the program's card reader and command-line tool against a card folder that the simulator
 * program writes once for the whole test case. initTestCase must run first, because every test
 * slot reads the folder it leaves in FCard. Walk lists each profile's records oldest to newest,
 * and that order is the reference for the time-ordering checks and for the expected result of
 * every search. The CLI slots run the tool as a separate process and compare its exit code, its
 * JSON on stdout and its error text on stderr with what TDUR207Storage reads directly.
 */
#include "common/SimProcess.h"
#include "devices/ZurList.h"
#include "storage/DUR207Storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

QJsonObject JsonOf(const QByteArray &AText)
{
    // On a parse error the result is an empty object, so later isObject and value checks fail
    // instead of reading a partial document.
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(AText, &e);
    return e.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

// Index and packed time of every record in time order, walking the ring
// from the oldest record as readers do.
struct TWalk
{
    // Ring slot numbers, in time order.
    std::vector<uint32_t> index;
    // GetDataDT of the slot with the same position in index.
    std::vector<double> time;
};

TWalk Walk(TDUR207Storage &AStorage)
{
    TWalk w;
    const uint32_t n = AStorage.DataCount();
    for (uint32_t k = 0; k < n; ++k) {
        // The oldest record sits in the slot after DataIndexLast, and the walk wraps around from
        // there. Example: n = 500 and last = 120 give slots 121 to 499, then 0 to 120. The sum is
        // taken in 64 bits so that the +1 cannot overflow before the modulo. With n = 0 the loop
        // does not run.
        const uint32_t i = uint32_t((uint64_t(AStorage.DataIndexLast()) + 1 + k) % n);
        w.index.push_back(i);
        w.time.push_back(AStorage.GetDataDT(i));
    }
    return w;
}

} // namespace

class TstStorageCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void profilesAreConsistent();
    void searchMatchesWalk();
    void cliCard();
    void cliDevices();

private:
    QTemporaryDir FDir;
    QString FCard;
};

void TstStorageCard::initTestCase()
{
    QVERIFY(FDir.isValid());
    // Shared by all slots; it exists only if RunProgram below succeeds.
    FCard = FDir.filePath("DUR207");
    // 40 days of history into rings smaller than that: P2 and P3 wrap.
    const TProgramRun r =
        RunProgram(SimProgram(), {"--card", FCard, "--start", "2024-03-05 12:00:00", "--history-days", "40",
                            "--capacity", "500,2976,30,12", "--seed", "5"});
    // On failure the simulator's stderr becomes the test message.
    QVERIFY2(r.Exit == 0, r.Err.constData());
}

void TstStorageCard::profilesAreConsistent()
{
    TDUR207Storage s;
    s.SetDataDir(FCard);
    // The storage opened here is reused for all four profiles, switched with SetFileID.
    s.OpenStorage(1);
    QVERIFY(s.zur_config_factory().vendor_name[0] != 0);
    bool wrapped = false;
    for (uint32_t fid = 1; fid <= 4; ++fid) {
        s.SetFileID(fid);
        const TDUR207_file_info &d = s.zur_storage_info().files[fid - 1];
        QCOMPARE(d.fid, uint16_t(fid));
        // P1 records are 242 bytes and P2 to P4 records are 170 bytes.
        QCOMPARE(d.rec_size, uint16_t(fid == 1 ? 242 : 170));
        // The data file is a 6-byte header followed by exactly rec_count records, with no slack.
        QCOMPARE(QFileInfo(s.DataFile()).size(), 6 + qint64(d.rec_size) * d.rec_count);
        QVERIFY(d.rec_count > 0);
        // A ring whose last written slot is not its final slot has wrapped, and at least one
        // profile must have done so for the walk across the wrap to be tested.
        wrapped = wrapped || d.last_index != d.rec_count - 1;
        const TWalk w = Walk(s);
        // Times along the walk may repeat but never go back.
        for (size_t k = 1; k < w.time.size(); ++k)
            QVERIFY2(w.time[k - 1] <= w.time[k],
                     qPrintable(QStringLiteral("P%1 record %2").arg(fid).arg(w.index[k])));
        // The walk's ends must match the storage's own first and last times, which checks the
        // oldest-slot arithmetic in Walk.
        QCOMPARE(w.time.front(), s.DataDTfirst());
        QCOMPARE(w.time.back(), s.DataDTlast());
    }
    QVERIFY(wrapped);
}

void TstStorageCard::searchMatchesWalk()
{
    TDUR207Storage s;
    s.SetDataDir(FCard);
    s.OpenStorage(1);
    for (uint32_t fid = 1; fid <= 4; ++fid) {
        s.SetFileID(fid);
        const TWalk w = Walk(s);
        // Queries 40 days before the oldest and 40 days after the newest record test both ends of
        // the search.
        std::vector<double> queries{w.time.front() - 40, w.time.back() + 40};
        // Each seventh record gets three probes: its exact time, one second earlier, and 0.3 day
        // (7.2 hours) later.
        for (size_t k = 0; k < w.time.size(); k += 7) {
            queries.push_back(w.time[k]);
            queries.push_back(w.time[k] - 1.0 / 86400);
            queries.push_back(w.time[k] + 0.3);
        }
        for (double q : queries) {
            // The expected hit is the first walked record not earlier than the query rounded to
            // the profile's grid; 1e-9 day absorbs floating-point error. Past the newest record no
            // hit is expected.
            const double rounded = TDUR207Storage::RoundToGrid(fid, q);
            size_t k = 0;
            while (k < w.time.size() && w.time[k] < rounded - 1e-9)
                ++k;
            double dt = q;
            uint32_t index = 0;
            // SearchFor replaces dt with the time of the record it found.
            const bool found = s.SearchFor(dt, index);
            const QByteArray where = QStringLiteral("P%1 query %2").arg(fid).arg(q, 0, 'f', 6).toLatin1();
            QVERIFY2(found == (k < w.time.size()), where);
            if (found) {
                QVERIFY2(index == w.index[k], where + " index " + QByteArray::number(index));
                QVERIFY2(qAbs(dt - w.time[k]) < 1e-6, where);
            }
        }
    }
}

void TstStorageCard::cliCard()
{
    TDUR207Storage s;
    s.SetDataDir(FCard);
    // The reference values the CLI output is compared against are read through the library.
    s.OpenStorage(2);

    // "info" prints the card's records as one JSON object.
    const TProgramRun info = RunProgram(CliProgram(), {"card", FCard, "info"});
    QCOMPARE(info.Exit, 0);
    const QJsonObject o = JsonOf(info.Out);
    for (const char *key :
         {"config_factory", "config_user", "energy", "statistics", "statistics_dt", "storage_info"})
        QVERIFY2(o.value(key).isObject(), key);
    const QJsonArray files = o["storage_info"].toObject()["files"].toArray();
    QCOMPARE(files.size(), 4);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(files[k].toObject()["rec_count"].toInteger(),
                 qint64(s.zur_storage_info().files[k].rec_count));
        QCOMPARE(files[k].toObject()["last_index"].toInteger(),
                 qint64(s.zur_storage_info().files[k].last_index));
        QCOMPARE(files[k].toObject()["dt_first"].toInteger(), qint64(s.zur_storage_info().files[k].dt_first));
    }
    QCOMPARE(o["energy"].toObject()["AP_energy_kWh"].toInteger(), qint64(s.zur_energy().AP_energy_kWh));

    // The oldest P2 record, and a time after the newest one.
    const TDateTimeParts p = DecodeDateTime(s.DataDTfirst());
    // Minute precision is enough because the oldest P2 record's time has zero seconds, which the
    // exact match on "datetime" below requires.
    const QString when = QStringLiteral("%1-%2-%3 %4:%5:00")
                             .arg(p.year)
                             .arg(p.month, 2, 10, QLatin1Char('0'))
                             .arg(p.day, 2, 10, QLatin1Char('0'))
                             .arg(p.hour, 2, 10, QLatin1Char('0'))
                             .arg(p.minute, 2, 10, QLatin1Char('0'));
    const TProgramRun found = RunProgram(CliProgram(), {"card", FCard, "search", "2", when});
    QCOMPARE(found.Exit, 0);
    // The oldest P2 slot is the one after the last written, so the search must return that slot
    // number.
    const uint32_t oldest = (s.DataIndexLast() + 1) % s.DataCount();
    QCOMPARE(
        found.Out.trimmed(),
        QStringLiteral("{\"found\":true,\"index\":%1,\"datetime\":\"%2\"}").arg(oldest).arg(when).toUtf8());
    const TProgramRun none = RunProgram(CliProgram(), {"card", FCard, "search", "2", "2030-01-01 00:00:00"});
    QCOMPARE(none.Exit, 0);
    // A search with no hit still exits 0 and reports found false.
    QCOMPARE(none.Out.trimmed(), QByteArray("{\"found\":false}"));

    // Opening errors: the storage's message with its prefix, exit code 3.
    const TProgramRun missing = RunProgram(CliProgram(), {"card", FDir.filePath("none"), "info"});
    // A folder that cannot be opened gives exit 3 and the storage's own message behind the prefix.
    QCOMPARE(missing.Exit, 3);
    QCOMPARE(QString::fromUtf8(missing.Err.trimmed()),
             QStringLiteral("Chyba načítání dat: Zadaná složka neexistuje: %1").arg(FDir.filePath("none")));
    QDir().mkpath(FDir.filePath("broken"));
    QFile bad(FDir.filePath("broken/file2.qld"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // A six-byte file the reader rejects as a header, so that opening fails on the header and not
    // on a missing folder.
    bad.write(QByteArray("\x03\x00\x01\x00\xaa\x00", 6));
    bad.close();
    const TProgramRun header = RunProgram(CliProgram(), {"card", FDir.filePath("broken"), "info"});
    QCOMPARE(header.Exit, 3);
    QCOMPARE(QString::fromUtf8(header.Err.trimmed()),
             QStringLiteral("Chyba načítání dat: Invalid file header (%1)!")
                 .arg(FDir.filePath("broken/file2.qld")));
    // Profile 5 and a date in the wrong format are argument errors, with exit 2.
    QCOMPARE(RunProgram(CliProgram(), {"card", FCard, "search", "5", when}).Exit, 2);
    QCOMPARE(RunProgram(CliProgram(), {"card", FCard, "search", "2", "5.3.2024"}).Exit, 2);
}

void TstStorageCard::cliDevices()
{
    const QString name = FDir.filePath("list.zur");
    {
        TQALList list;
        // Only some fields are set, so the JSON below also shows the defaults of the rest.
        TQALObj *a = list.Insert();
        a->Caption = QStringLiteral("Rozvodna Žďár");
        a->UnitID = 5;
        a->COMPort = "COM3";
        a->COMPortBdr = br19200;
        TQALObj *b = list.Insert();
        b->Caption = "Hala";
        b->PortType = qptUDP;
        b->Host = "127.0.0.1";
        b->Port = 1502;
        list.SaveToFile(name);
    }
    const TProgramRun r = RunProgram(CliProgram(), {"devices", name});
    QCOMPARE(r.Exit, 0);
    const QJsonObject o = JsonOf(r.Out);
    // The list is recognised by this exact "info" text.
    QCOMPARE(o["info"].toString(), QStringLiteral("ROVAV device list"));
    const QJsonArray devices = o["devices"].toArray();
    QCOMPARE(devices.size(), 2);
    const QJsonObject a = devices[0].toObject();
    // Every device is written with all nine keys, set or not.
    QCOMPARE(a.keys().size(), 9);
    QCOMPARE(a["Caption"].toString(), QStringLiteral("Rozvodna Žďár"));
    QCOMPARE(a["UnitID"].toInt(), 5);
    QCOMPARE(a["PortType"].toString(), QStringLiteral("Serial"));
    QCOMPARE(a["COMPortBdr"].toString(), QStringLiteral("19200"));
    QCOMPARE(a["COMPortPty"].toString(), QStringLiteral("NP"));
    // The first device has no Port set, so 502 is the default; the second device's COM1 and unit 1
    // below are defaults too.
    QCOMPARE(a["Port"].toInt(), 502);
    QCOMPARE(a["PortDesc"].toString(), QStringLiteral("COM3, 19200Bd, NP, 5"));
    QCOMPARE(devices[1].toObject()["PortDesc"].toString(), QStringLiteral("UDP, 127.0.0.1, 1502, 1"));
    QCOMPARE(devices[1].toObject()["COMPort"].toString(), QStringLiteral("COM1"));

    QFile wrong(FDir.filePath("wrong.zur"));
    QVERIFY(wrong.open(QIODevice::WriteOnly));
    // The "info" text differs only in letter case, which is enough for the tool to refuse the
    // file.
    wrong.write(R"({"info":"ROVAV Device List"})");
    wrong.close();
    const TProgramRun bad = RunProgram(CliProgram(), {"devices", wrong.fileName()});
    QCOMPARE(bad.Exit, 3);
    // On failure nothing is written to stdout; the message goes to stderr.
    QVERIFY(bad.Out.isEmpty());
    QCOMPARE(QString::fromUtf8(bad.Err.trimmed()),
             QStringLiteral("Chyba při načítání seznamu elektroměrů: Soubor neobsahuje seznam elektroměrů!"));
}

QTEST_GUILESS_MAIN(TstStorageCard)
#include "tst_storage_card.moc"
