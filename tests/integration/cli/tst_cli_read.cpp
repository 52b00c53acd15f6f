// rovav-cli's meter verbs end to end: the simulated meter (dur207-sim) runs
// as a process on 127.0.0.1 and is stopped by its process id; every verb
// runs as its own rovav-cli process and its JSON line is checked.

#include "common/SimProcess.h"

#include <QJsonArray>
#include <QtTest>

namespace {

using TCliResult = TProgramRun;

// The simulator on a free TCP port with a fixed clock and seed.
bool StartSim(TSimProcess &ASim, const QStringList &AExtra)
{
    // Port 0 lets the simulator take a free port, which Address() reports. The extra arguments are
    // appended after the fixed clock and seed.
    return ASim.Start(QStringList{"--tcp", "127.0.0.1:0", "--start", "2024-04-04 22:48:45", "--seed", "7"} + AExtra);
}

TCliResult RunCli(const QStringList &AArgs)
{
    return RunProgram(CliProgram(), AArgs);
}

// rovav-cli under the locale ALang, with no viewer settings to follow.
TCliResult RunCliIn(const QString &ALang, const QString &AConfigHome, const QStringList &AArgs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the variables that take precedence over LANG leaves LANG alone to pick the
    // language. The temporary XDG_CONFIG_HOME holds no settings.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), ALang);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), AConfigHome);
    return RunProgram(CliProgram(), AArgs, 30000, env);
}

// The verb names of a usage text: the first word of each indented line.
QStringList UsageVerbs(const QByteArray &AUsage)
{
    QStringList verbs;
    for (const QString &line : QString::fromUtf8(AUsage).split(u'\n'))
        if (line.startsWith(QLatin1String("  "))) verbs << line.mid(2).section(u' ', 0, 0);
    return verbs;
}

} // namespace

// One simulator, started with serial 4242 and a 57 V class, serves every slot. Cli directs each
// verb at it.
class TestCliRead : public QObject
{
    Q_OBJECT

    TSimProcess FSim;

    TCliResult Cli(const QStringList &AArgs) { return RunCli(QStringList{"--tcp", FSim.Address()} + AArgs); }

private slots:
    void initTestCase()
    {
        QVERIFY2(StartSim(FSim, {"--serial-number", "4242", "--voltage", "57"}), qPrintable(FSim.Output()));
    }

    void readRecord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstKey");
        QTest::addColumn<int>("keys");
        // Each row gives a record name, the first key expected inside data and the number of keys
        // data must hold.
        QTest::newRow("config_factory") << "config_factory" << "vendor_name" << 10;
        QTest::newRow("config_user") << "config_user" << "modbus_address" << 16;
        QTest::newRow("rtc") << "rtc" << "year" << 6;
        QTest::newRow("measurement_values") << "measurement_values" << "PmeanT" << 40;
        QTest::newRow("status") << "status" << "system_time_ms" << 10;
        QTest::newRow("energy") << "energy" << "AP_energy_kWh" << 12;
        QTest::newRow("statistics") << "statistics" << "restart_count" << 27;
        QTest::newRow("statistics_dt") << "statistics_dt" << "dt_last_restart" << 27;
        QTest::newRow("statistics_MB") << "statistics_MB" << "tx_packets_count" << 9;
        QTest::newRow("storage_info") << "storage_info" << "storage_status" << 5;
        QTest::newRow("dft_hr_i") << "dft_hr_i" << "HR" << 1;
        QTest::newRow("dft_hr_u") << "dft_hr_u" << "HR" << 2;
        QTest::newRow("fw_update_info") << "fw_update_info" << "bldr_ver" << 4;
    }
    void readRecord()
    {
        QFETCH(QString, name);
        QFETCH(QString, firstKey);
        QFETCH(int, keys);
        const TCliResult r = Cli({"read", name});
        QVERIFY2(r.Exit == 0, r.Err.constData());
        // Field order is part of the output: check the raw text, not only the object.
        QVERIFY2(r.Out.startsWith(QStringLiteral("{\"unit\":1,\"error\":0,\"error_text\":\"\",\"data\":{\"%1\":")
                                      .arg(firstKey)
                                      .toUtf8()),
                 r.Out.constData());
        QCOMPARE(r.Json().value("data").toObject().size(), keys);
    }

    void configFactoryThroughTheWholeStack()
    {
        const TCliResult r = Cli({"read", "config_factory"});
        QCOMPARE(r.Exit, 0);
        const QJsonObject data = r.Json().value("data").toObject();
        // Character registers arrive swapped; the text reads in order only
        // when the client swaps them back.
        QCOMPARE(data.value("vendor_name").toString(), QStringLiteral("SIMULATOR"));
        QVERIFY(data.value("product_name").toString().startsWith(QStringLiteral("ZUR207-57V")));
        // These values come from the --serial-number and --voltage options given in initTestCase.
        QCOMPARE(data.value("serial_number").toInteger(), 4242);
        QCOMPARE(data.value("nominal_voltage_V").toInteger(), 57);
        QCOMPARE(r.Json().value("compatible").toBool(false), true);
    }

    void dftShapes()
    {
        const QJsonObject data = Cli({"read", "dft_hr_u"}).Json().value("data").toObject();
        const QJsonArray hr = data.value("HR").toArray();
        // HR holds 3 arrays, of which the third has 32 values. FUND holds 3 pairs, and the second
        // value of the first pair is checked against the voltage class.
        QCOMPARE(hr.size(), 3);
        QCOMPARE(hr[2].toArray().size(), 32);
        const QJsonArray fund = data.value("FUND").toArray();
        QCOMPARE(fund.size(), 3);
        QCOMPARE(fund[0].toArray().size(), 2);
        QVERIFY(fund[0].toArray()[1].toDouble() > 40.0); // a phase voltage of the 57 V class
    }

    void searchThenReadTheFoundRecord()
    {
        const TCliResult s = Cli({"search", "2", "2024-04-01 00:00:00"});
        QVERIFY2(s.Exit == 0, s.Out.constData());
        const QJsonObject answer = s.Json();
        const QJsonObject info = answer.value("data").toObject();
        QCOMPARE(info.value("result_code").toInteger(), 0);
        QCOMPARE(answer.value("fid").toInteger(), 2);
        const qint64 recNo = answer.value("rec_no").toInteger();
        // The record number combines the low 13 bits of the file number with the record number
        // inside it. For example, file 0x2003 and record 17 give 3 * 10000 + 17 = 30017.
        QCOMPARE(recNo, (info.value("result_file_no").toInteger() & 0x1FFF) * 10000
                            + info.value("result_rec_no").toInteger());

        const TCliResult a = Cli({"filerec-aggregated", "2", QString::number(recNo)});
        QCOMPARE(a.Exit, 0);
        const QJsonObject header = a.Json().value("data").toObject().value("header").toObject();
        QCOMPARE(header.value("status").toInteger(), 0);
        // Reading that record number back must give the same time as the search result.
        QCOMPARE(header.value("datetime").toInteger(), info.value("result_dt").toInteger());
        QVERIFY(a.Out.contains("\"avg\":{\"PmeanT\":"));
    }

    void streamAndHistoryRecords()
    {
        const TCliResult m = Cli({"filerec-mstream", "0"});
        QCOMPARE(m.Exit, 0);
        const QJsonObject data = m.Json().value("data").toObject();
        const QJsonArray items = data.value("items").toArray();
        // The count field must match the items array, and each item needs an id from 0 to 37 and a
        // numeric value.
        QCOMPARE(items.size(), data.value("count").toInt());
        QVERIFY(!items.isEmpty());
        for (const QJsonValue &item : items) {
            const int id = item.toObject().value("id").toInt(-1);
            QVERIFY(id >= 0 && id <= 37);
            QVERIFY(item.toObject().value("value").isDouble());
        }

        const TCliResult h = Cli({"mfile", "0"});
        QCOMPARE(h.Exit, 0);
        QVERIFY(h.Json().value("data").toObject().value("Freq").toDouble() > 45.0);
    }

    void meterErrorIsPrintedWithExitThree()
    {
        TSimProcess faulty;
        // A second simulator with a fault plan. The --tcp=ADDR form of the option is used here.
        QVERIFY(StartSim(faulty, {"--faults", "exception:2:fc=3"}));
        const TCliResult r = RunCli({"--tcp=" + faulty.Address(), "read", "rtc"});
        QCOMPARE(r.Exit, 3);
        // On a meter error, the JSON line is still printed on stdout with the error code, the
        // error text and zeroed data, and the exit code is 3.
        QCOMPARE(r.Out, QByteArray("{\"unit\":1,\"error\":9,\"error_text\":\"Device error: ILLEGAL_DATA_ADDRESS\","
                                   "\"data\":{\"year\":0,\"month\":0,\"day\":0,\"hour\":0,\"minute\":0,\"second\":0}}\n"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<int>("exitCode");
        // With connect true, the row is run with --tcp to the shared simulator, so "two
        // connections" has --tcp as well as --udp. Only the refused connection on port 1 is a
        // runtime failure with exit 3.
        QTest::newRow("no connection") << QStringList{"read", "rtc"} << false << 2;
        QTest::newRow("two connections") << QStringList{"--udp", "127.0.0.1:1", "read", "rtc"} << true << 2;
        QTest::newRow("unknown record") << QStringList{"read", "nothing"} << true << 2;
        QTest::newRow("unit 0") << QStringList{"--unit", "0", "read", "rtc"} << true << 2;
        QTest::newRow("bad baud") << QStringList{"--rtu", "ttyS0:12345", "read", "rtc"} << false << 2;
        QTest::newRow("bad date") << QStringList{"search", "2", "2024-02-30 00:00:00"} << true << 2;
        QTest::newRow("missing argument") << QStringList{"filerec-aggregated", "2"} << true << 2;
        QTest::newRow("profile id out of range") << QStringList{"filerec-aggregated", "9", "1"} << true << 2;
        QTest::newRow("refused connection") << QStringList{"--tcp", "127.0.0.1:1", "read", "rtc"} << false << 3;
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, connect);
        QFETCH(int, exitCode);
        const TCliResult r = connect ? Cli(args) : RunCli(args);
        QCOMPARE(r.Exit, exitCode);
        // Every one of these failures prints nothing on stdout and something on stderr.
        QVERIFY(r.Out.isEmpty());
        QVERIFY(!r.Err.isEmpty());
    }

    // The language follows the locale; only the texts for people change,
    // never the verbs or the JSON a script reads.
    void languageFollowsLocale_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("usageStart");
        QTest::addColumn<QString>("error");
        QTest::newRow("Czech") << "cs_CZ.UTF-8"
                               << "použití: rovav-cli "
                               << "neznámý záznam \"nothing\"";
        QTest::newRow("Slovak reads Czech") << "sk_SK.UTF-8"
                                            << "použití: rovav-cli "
                                            << "neznámý záznam \"nothing\"";
        QTest::newRow("English") << "en_US.UTF-8"
                                 << "usage: rovav-cli "
                                 << "unknown record \"nothing\"";
        QTest::newRow("German reads English") << "de_DE.UTF-8"
                                              << "usage: rovav-cli "
                                              << "unknown record \"nothing\"";
    }
    void languageFollowsLocale()
    {
        QFETCH(QString, lang);
        QFETCH(QString, usageStart);
        QFETCH(QString, error);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QStringList read{"--tcp", FSim.Address(), "read", "config_factory"};
        // The C.UTF-8 runs are the reference that every locale row is compared against.
        const TCliResult czechHelp = RunCliIn(QStringLiteral("C.UTF-8"), config.path(), {"--help"});
        const TCliResult czechRead = RunCliIn(QStringLiteral("C.UTF-8"), config.path(), read);
        QCOMPARE(czechHelp.Exit, 0);
        QCOMPARE(czechRead.Exit, 0);

        const TCliResult help = RunCliIn(lang, config.path(), {"--help"});
        QCOMPARE(help.Exit, 0);
        QVERIFY2(QString::fromUtf8(help.Out).startsWith(usageStart), help.Out.constData());
        QVERIFY(UsageVerbs(help.Out).size() > 10);
        // Translations may change the texts but never the verb names, so the verb lists of both
        // help outputs must be equal.
        QCOMPARE(UsageVerbs(help.Out), UsageVerbs(czechHelp.Out));

        const TCliResult wrong = RunCliIn(lang, config.path(), {"--tcp", FSim.Address(), "read", "nothing"});
        QCOMPARE(wrong.Exit, 2);
        // An unknown record is a usage error with exit 2, and its message must be in the row's
        // language.
        QVERIFY2(wrong.ErrText().contains(error), wrong.Err.constData());

        const TCliResult json = RunCliIn(lang, config.path(), read);
        QCOMPARE(json.Exit, 0);
        // The JSON a script reads must be identical byte for byte whatever the locale.
        QCOMPARE(json.Out, czechRead.Out);
    }
};

QTEST_GUILESS_MAIN(TestCliRead)
#include "tst_cli_read.moc"
