// The collector's Prometheus exposition: label values and sample values as
// the text format wants them, and a small fleet's lines with the meter's
// units turned into base units.

#include "CollectorMetrics.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TstCollectorMetrics : public QObject
{
    Q_OBJECT
private slots:
    void labelValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("plain") << QStringLiteral("Meter 1") << QByteArray("Meter 1");
        // Non-ASCII characters are not escaped; the expected bytes are simply the value's UTF-8
        // encoding.
        QTest::newRow("Czech letters stay UTF-8") << QStringLiteral("Rozvaděč") << QByteArray("Rozvad\xc4\x9b\xc4\x8d");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QByteArray("a\\\\b");
        QTest::newRow("quote") << QStringLiteral("\"A\"") << QByteArray("\\\"A\\\"");
        QTest::newRow("newline") << QStringLiteral("a\nb") << QByteArray("a\\nb");
        // The input is a backslash followed by the letter n, so only the backslash is doubled and
        // the output is three bytes, not an escaped newline.
        QTest::newRow("backslash before n is not a newline") << QStringLiteral("\\n") << QByteArray("\\\\n");
    }
    void labelValue()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, escaped);
        QCOMPARE(PromLabelValue(value), escaped);
    }

    void sampleValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        // Non-finite values use the text format's spellings NaN, +Inf and -Inf.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QByteArray("NaN");
        QTest::newRow("+Inf") << std::numeric_limits<double>::infinity() << QByteArray("+Inf");
        QTest::newRow("-Inf") << -std::numeric_limits<double>::infinity() << QByteArray("-Inf");
        // Whole numbers print with no decimal point and no exponent, including the large counter
        // row past the 32-bit range.
        QTest::newRow("integer") << 12345.0 << QByteArray("12345");
        // A float widened to double prints with the double's full round-trip digits, so 230.1f
        // shows as 230.10000610351562 and not as 230.1.
        QTest::newRow("float voltage exactly") << double(230.1f) << QByteArray("230.10000610351562");
        QTest::newRow("large counter") << 4294967295000.0 << QByteArray("4294967295000");
        QTest::newRow("negative") << -0.5 << QByteArray("-0.5");
    }
    void sampleValue()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(PromSampleValue(value), text);
    }

    // Two meters: one with a snapshot and a caption full of characters to
    // escape, one that never answered.
    void fleet()
    {
        TCollectorState state;
        TArchiveMeter id;
        id.Product = QStringLiteral("DUR207");
        id.Firmware = QStringLiteral("1200603");
        // The caption holds a quote, a backslash and a newline, so the caption label in prefix a
        // exercises every escape tested by labelValue.
        state.Identified(QStringLiteral("2070001"), QStringLiteral("Rozvaděč \"A\"\\1\nB"), id);
        TArchiveLive live;
        live.Values.UrmsA = 230.5f;
        live.Values.IrmsN = 0.25f;
        live.Values.PmeanT = 1.5f;   // kW
        live.Values.QmeanB = -0.25f; // kVAr
        live.Values.PFmeanT = 0.75f;
        live.Values.THDUA = 2.5f;    // per cent
        live.Values.Freq = 50.0f;
        // The NaN temperature is expected to come out as the text NaN, not to be dropped.
        live.Values.Temp = std::numeric_limits<float>::quiet_NaN();
        live.Values.status_errors = 0x0001;
        // Energy comes split into a kilo part and a remainder: 12 kWh plus 345 Wh is expected as
        // 12345 Wh, and 4294967 kVArh plus 999 VArh as 4294967999.
        live.Energy.AP_energy_kWh = 12;
        live.Energy.AP_energy_Wh = 345;
        live.Energy.AN_RN_energy_kVArh = 4294967;
        live.Energy.AN_RN_energy_VArh = 999;
        state.LiveTaken(QStringLiteral("2070001"), live);
        state.ReadOk(QStringLiteral("2070001"));
        // Two failed reads of the same kind are expected to add up to one read_errors_total sample
        // of 2; this meter was never identified, so its caption label is empty.
        state.ReadFailed(QStringLiteral("2070002"), QStringLiteral("timeout"));
        state.ReadFailed(QStringLiteral("2070002"), QStringLiteral("timeout"));
        // The batch counter is set directly and expected back unchanged as
        // rovav_collector_batches_committed_total.
        state.Counters().Batches = 7;
        // Two entries that never answered (no serial yet); one answers later.
        state.EntryFailed(QStringLiteral("entry:tcp:127.0.0.1:1#1"), QStringLiteral("nikdo"), QStringLiteral("connection"));
        state.EntryFailed(QStringLiteral("entry:tcp:127.0.0.1:2#1"), QStringLiteral("pozdě"), QStringLiteral("timeout"));
        // The entry key ties this identification to the second failed entry, so that entry's error
        // line under its caption is expected to be gone.
        state.Identified(QStringLiteral("2070003"), QStringLiteral("pozdě"), id, QStringLiteral("entry:tcp:127.0.0.1:2#1"));

        const QByteArray text = FormatCollectorMetrics(state);
        const QByteArray a = "serial=\"2070001\",caption=\"Rozvad\xc4\x9b\xc4\x8d \\\"A\\\"\\\\1\\nB\"";
        const QByteArray b = "serial=\"2070002\",caption=\"\"";
        // Scaling checked here: kW times 1000 to watts (1.5 gives 1500), kVAr to VAr (-0.25 gives
        // -250), THD per cent over 100 (2.5 gives 0.025). The B reading is labelled phase L2, and
        // the meter count of 4 covers the three serials plus the unidentified entry.
        const QList<QByteArray> expected{
            "# TYPE rovav_meter_voltage_volts gauge",
            "rovav_meter_voltage_volts{" + a + ",phase=\"L1\"} 230.5",
            "rovav_meter_current_amperes{" + a + ",phase=\"N\"} 0.25",
            "rovav_meter_active_power_watts{" + a + ",phase=\"total\"} 1500",
            "rovav_meter_reactive_power_volt_amperes_reactive{" + a + ",phase=\"L2\"} -250",
            "rovav_meter_power_factor_ratio{" + a + ",phase=\"total\"} 0.75",
            "rovav_meter_voltage_thd_ratio{" + a + ",phase=\"L1\"} 0.025",
            "rovav_meter_frequency_hertz{" + a + "} 50",
            "rovav_meter_temperature_celsius{" + a + "} NaN",
            "# TYPE rovav_meter_active_energy_import_watt_hours_total counter",
            "rovav_meter_active_energy_import_watt_hours_total{" + a + "} 12345",
            "rovav_meter_reactive_energy_export_capacitive_var_hours_total{" + a + "} 4294967999",
            "rovav_meter_up{" + a + "} 1",
            "rovav_meter_up{" + b + "} 0",
            "rovav_meter_read_errors_total{" + b + ",kind=\"timeout\"} 2",
            "rovav_meter_up{serial=\"\",caption=\"nikdo\"} 0",
            "rovav_meter_read_errors_total{serial=\"\",caption=\"nikdo\",kind=\"connection\"} 1",
            "rovav_collector_meters 4",
            "rovav_collector_batches_committed_total 7",
        };
        // Lines are matched whole and in any order, so each expected line has to appear exactly as
        // written somewhere in the output.
        const QList<QByteArray> lines = text.split('\n');
        for (const QByteArray &line : expected)
            QVERIFY2(lines.contains(line), line.constData());
        // Error flag 0x0001 set, the others clear; each flag once per meter.
        QVERIFY(lines.contains("rovav_meter_error_flag{" + a + ",flag=\"0x0001\"} 1"));
        // What a flag means is told once, not per meter.
        QCOMPARE(text.count("flag=\"0x0001\",text="), qsizetype(2)); // an error and a warning flag share the mask
        // set counts error-flag samples whose value is 1 and all counts every error-flag sample;
        // exactly one set with more than one in total shows that clear flags are still emitted, as
        // 0.
        int set = 0, all = 0;
        for (const QByteArray &line : lines) {
            if (!line.startsWith("rovav_meter_error_flag{"))
                continue;
            ++all;
            set += line.endsWith(" 1") ? 1 : 0;
        }
        QCOMPARE(set, 1);
        QVERIFY(all > 1);
        // No snapshot, no live values for the meter that never answered.
        QVERIFY(!text.contains("rovav_meter_voltage_volts{" + b));
        QVERIFY(!text.contains("rovav_meter_archive_lag_seconds{")); // not known yet
        QVERIFY(!text.contains("caption=\"pozd\xc4\x9b\",kind=\"timeout\"")); // the entry went with its identification
        // The exposition must end with a newline after its last line.
        QVERIFY(text.endsWith('\n'));
    }
};

// Runs the slots under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TstCollectorMetrics)
#include "tst_collectormetrics.moc"
