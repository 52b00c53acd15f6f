// CSV recording of the live measurement history.

#include "pages/MeasurementLog.h"
#include "pages/VAWLiveData.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Expected header: semicolon-separated names ending in CRLF. It must equal HeaderLine() plus
// "\r\n" and hold exactly kFieldCount - 1 semicolons.
const QByteArray kHeader =
    "d/m/yyyy;hh:mm:ss,000;UrmsA;UrmsB;UrmsC;IrmsA;IrmsB;IrmsC;IrmsN;PmeanA;PmeanB;PmeanC;PmeanT;QmeanA;QmeanB;"
    "QmeanC;QmeanT;SmeanA;SmeanB;SmeanC;SAmeanT;PFmeanA;PFmeanB;PFmeanC;PFmeanT;THDUA;THDUB;THDUC;THDIA;THDIB;THDIC;"
    "PangleA;PangleB;PangleC;UangleB;UangleC;Freq;Temp\r\n";

// Converts local calendar parts to a TDateTime through DateTimeFromQt. AMs is the millisecond
// part, which rows print after a comma, e.g. "22:43:25,120".
TDateTime At(int AY, int AM, int AD, int AH, int AMin, int AS, int AMs)
{
    return DateTimeFromQt(QDateTime(QDate(AY, AM, AD), QTime(AH, AMin, AS, AMs)));
}

// Every field distinct, so a swapped column shows.
TDUR207_measurement_values Sample(uint32_t ATicks = 1000)
{
    // Value-initialised, so every field not set below stays zero.
    TDUR207_measurement_values m{};
    m.UrmsA = 230.1f;  m.UrmsB = 231.2f;  m.UrmsC = 232.3f;
    m.IrmsA = 1.5f;    m.IrmsB = 2.5f;    m.IrmsC = 3.25f;  m.IrmsN = 0.125f;
    m.PmeanA = 0.3f;   m.PmeanB = 0.5f;   m.PmeanC = 0.7f;  m.PmeanT = 1.5f;
    m.QmeanA = -0.1f;  m.QmeanB = -0.2f;  m.QmeanC = -0.3f; m.QmeanT = -0.6f;
    m.SmeanA = 0.4f;   m.SmeanB = 0.6f;   m.SmeanC = 0.8f;  m.SAmeanT = 1.8f;
    m.PFmeanA = 0.95f; m.PFmeanB = 0.9f;  m.PFmeanC = 0.85f; m.PFmeanT = 0.875f;
    m.THDUA = 2.5f;    m.THDUB = 9.76f;   m.THDUC = 12.4f;
    m.THDIA = 1.24f;   m.THDIB = 10.4f;   m.THDIC = 33.6f;
    m.PAngleA = 18.25f; m.PAngleB = -25.6f; m.PAngleC = 31.75f;
    m.UAngleB = 240.25f; m.UAngleC = 119.75f;
    m.Freq = 50.016f;  m.Temp = 31.6f;
    // Meter uptime ticks. The history places entries by these, not by the moment of storing.
    m.system_time_ms = ATicks;
    return m;
}

// Direct meter scale (VTR = CTR = 1) but volts with one decimal, as in the
// example row of the format.
TVAWScale Scale()
{
    TVAWScale s;
    TDUR207_config_user u{};
    u.VTR = 1;
    u.CTR = 1;
    TDUR207_config_factory f{};
    f.nominal_voltage_V = 230;
    f.nominal_current_mA = 5000;
    s.UpdateScales(u, f);
    // Set after UpdateScales, so FormatRow sees one decimal for volts regardless of what
    // UpdateScales chose.
    s.FMsrPrec[miVoltage] = 1;
    return s;
}

const QByteArray kSampleValues =
    "   230,1;   231,2;   232,3;"
    "   1,500;   2,500;   3,250;   0,125;"
    "   0,300;   0,500;   0,700;   1,500;"
    "  -0,100;  -0,200;  -0,300;  -0,600;"
    "   0,400;   0,600;   0,800;   1,800;"
    "   0,950;   0,900;   0,850;   0,875;"
    "     2,5;     9,8;      12;     1,2;      10;      34;"
    "      18;     -26;      32;     240;     120;"
    "   50,02;      32\r\n";

// Returns a marker on open failure so a missing file cannot pass for the empty content expected in
// startWithEmptyHistory.
QByteArray ReadAll(const QString &AName)
{
    QFile f(AName);
    if (!f.open(QIODevice::ReadOnly))
        return "<cannot open>";
    return f.readAll();
}

} // namespace

class TestMeasurementLog : public QObject
{
    Q_OBJECT
private slots:
    void rowLayout_data();
    void rowLayout();
    void startWithEmptyHistory();
    void startWithFullHistory();
    void secondStartClosesFirst();
    void createFailure();
    void writeErrorStopsRecording();

private:
    // Shared by every slot; each test uses its own file name inside it.
    QTemporaryDir FDir;
};

void TestMeasurementLog::rowLayout_data()
{
    QTest::addColumn<double>("dt");
    QTest::addColumn<QByteArray>("stamp");
    // Day and month have no leading zero, while hours, minutes, seconds and the three millisecond
    // digits are zero-padded.
    QTest::newRow("evening") << At(2026, 12, 8, 22, 43, 25, 120) << QByteArray("8.12.2026;22:43:25,120;");
    QTest::newRow("last millisecond of the day") << At(2026, 1, 5, 23, 59, 59, 999) << QByteArray("5.1.2026;23:59:59,999;");
    QTest::newRow("leading zeros of the time") << At(2027, 10, 31, 0, 4, 5, 7) << QByteArray("31.10.2027;00:04:05,007;");
}

void TestMeasurementLog::rowLayout()
{
    QFETCH(double, dt);
    QFETCH(QByteArray, stamp);
    const QByteArray row = TMeasurementLog::FormatRow(Scale(), Sample(), dt);
    QCOMPARE(row, stamp + kSampleValues);
    // kFieldCount fields, counting both stamp fields, are joined by kFieldCount - 1 semicolons.
    QCOMPARE(row.count(';'), TMeasurementLog::kFieldCount - 1);
    QCOMPARE(TMeasurementLog::HeaderLine() + "\r\n", kHeader);
    QCOMPARE(kHeader.count(';'), TMeasurementLog::kFieldCount - 1);
}

void TestMeasurementLog::startWithEmptyHistory()
{
    const QString name = FDir.filePath("empty.csv");
    {
        QFile old(name); // an existing file is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content\r\n");
    }
    TVAWLiveData d;
    d.Scale = Scale();
    d.Log.StartLog(name, d.History, d.Scale);
    QVERIFY(d.Log.IsActive());
    // An empty history gives an empty file: the header waits for the first row.
    QCOMPARE(ReadAll(name), QByteArray());

    // The first stored record brings the header, a gap entry its own row.
    TDUR207_status st{};
    // Forces a gap entry, so this answer stores two entries with the same time and therefore two
    // identical rows.
    d.Reader.FAddNullPoint = true;
    const auto r = d.OnAnswer(true, cbeNoError, Sample(), st, At(2026, 12, 8, 22, 43, 27, 120));
    QVERIFY(r.LogError.isEmpty());
    // The first stored sample is placed 2 s before now: 22:43:27,120 - 2 s = 22:43:25,120.
    const QByteArray row = "8.12.2026;22:43:25,120;" + kSampleValues; // anchored 2 s back
    QCOMPARE(ReadAll(name), kHeader + row + row); // written through at once, no close needed
    d.Log.StopLog();
    QVERIFY(!d.Log.IsActive());
}

void TestMeasurementLog::startWithFullHistory()
{
    TMeasurementHistory h;
    const TDateTime now = At(2026, 3, 1, 10, 0, 0, 0);
    // Ticks step by 320 ms. Row 1 is anchored at 10:00:00 - 2 s = 09:59:58,000. Row 1000 lies
    // 999·320 = 319680 ms later, at 10:05:17,680.
    for (uint32_t i = 0; i < 1000; ++i) {
        auto m = Sample(5000 + 320 * i);
        // Temp = i makes the last field identify each row: "       0" up to "     999".
        m.Temp = float(i);
        h.StoreValues(m, false, 0, now);
    }
    const QString name = FDir.filePath("full.csv");
    TMeasurementLog log;
    log.StartLog(name, h, Scale());
    const QList<QByteArray> lines = ReadAll(name).split('\n');
    // Splitting on LF leaves the CR on each line, so the endsWith checks include "\r".
    QCOMPARE(lines.size(), 1002); // header, 1000 rows, the empty rest after the last LF
    QCOMPARE(lines[0] + '\n', kHeader);
    QVERIFY(lines[1].startsWith("1.3.2026;09:59:58,000;"));
    QVERIFY(lines[1].endsWith(";       0\r"));
    QVERIFY(lines[1000].startsWith("1.3.2026;10:05:17,680;"));
    QVERIFY(lines[1000].endsWith(";     999\r"));
    QVERIFY(lines[1001].isEmpty());
}

void TestMeasurementLog::secondStartClosesFirst()
{
    TMeasurementHistory h;
    const TVAWScale s = Scale();
    TMeasurementLog log;
    const QString first = FDir.filePath("first.csv");
    const QString second = FDir.filePath("second.csv");
    log.StartLog(first, h, s);
    log.WriteLogRow(Sample(), At(2026, 1, 1, 0, 0, 0, 0), s);
    // Starting a second file closes the first, which keeps its header and its single row.
    log.StartLog(second, h, s);
    log.WriteLogRow(Sample(), At(2026, 1, 1, 0, 0, 1, 0), s);
    QCOMPARE(log.FileName(), second);
    QCOMPARE(ReadAll(first), kHeader + "1.1.2026;00:00:00,000;" + kSampleValues);
    QCOMPARE(ReadAll(second), kHeader + "1.1.2026;00:00:01,000;" + kSampleValues);
    log.StopLog();
    // After StopLog, WriteLogRow writes nothing, so the second file still holds 2 lines.
    log.WriteLogRow(Sample(), At(2026, 1, 1, 0, 0, 2, 0), s); // no recording: nothing
    QCOMPARE(ReadAll(second).count('\n'), 2);
}

void TestMeasurementLog::createFailure()
{
    TMeasurementHistory h;
    TMeasurementLog log;
    log.StartLog(FDir.filePath("running.csv"), h, Scale());
    try {
        log.StartLog(FDir.filePath("no-such-folder/x.csv"), h, Scale());
        QFAIL("no error for a file in a missing folder");
    } catch (const EMeasurementLogError &e) {
        QVERIFY(e.Message().contains("x.csv"));
    }
    QVERIFY(!log.IsActive());
}

void TestMeasurementLog::writeErrorStopsRecording()
{
    // /dev/full opens for writing, but every write to it fails.
    if (!QFile::exists("/dev/full"))
        QSKIP("needs /dev/full to fail a write");
    TVAWLiveData d;
    // The history is empty here, so StartLog writes nothing and succeeds.
    d.Log.StartLog("/dev/full", d.History, d.Scale); // nothing to write yet
    QVERIFY(d.Log.IsActive());
    TDUR207_status st{};
    const auto r = d.OnAnswer(true, cbeNoError, Sample(), st, At(2026, 1, 1, 0, 0, 0, 0));
    // The write failure is reported in LogError and ends the recording, but the sample stays in
    // the history.
    QCOMPARE(r.StoredCount, 1); // the history keeps the sample
    QVERIFY(!r.LogError.isEmpty());
    QVERIFY(!d.Log.IsActive());

    // A backlog that cannot be written leaves no recording open.
    try {
        // The history now holds one entry, so StartLog must write its backlog; that write fails
        // and throws.
        d.Log.StartLog("/dev/full", d.History, d.Scale);
        QFAIL("no error for a full device");
    } catch (const EMeasurementLogError &) {
    }
    QVERIFY(!d.Log.IsActive());
}

QTEST_GUILESS_MAIN(TestMeasurementLog)
#include "tst_measurementlog.moc"
