// The Data page's tables: the overview of P2..P4 with its fixed rows and
// formats, the selected-group table, the P1 item table, the information
// table and the table-as-text rule of copy and CSV export.

#include "ProfileFixtures.h"

#include "common/MarkingTranslator.h"
#include "storage/ProfileSeries.h"
#include "storage/ProfileTables.h"

#include <QtTest>

using namespace fixtures;

// Checks the table builders directly. Each returns a TPSTable of display strings, so values are
// compared as shown text, with a comma as the decimal separator.
class TestProfileTables : public QObject
{
    Q_OBJECT
private slots:
    // Rows are the two caption rows plus one per interval: 96 quarters for P2, 31 days for any P3
    // month and 12 months for P4. In P3's February the rows past its last day have no label.
    void overviewLayout_data()
    {
        QTest::addColumn<uint>("fid");
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QString>("lastLabel");
        QTest::newRow("P2") << 2u << PSView::MakeDateTime(2024, 4, 3) << 98 << "2024-04-03" << "00:00" << "23:45";
        QTest::newRow("P3 February") << 3u << PSView::MakeDateTime(2023, 2, 1) << 33 << "2023-02" << "1.2.2023" << "";
        QTest::newRow("P3 January") << 3u << PSView::MakeDateTime(2023, 1, 1) << 33 << "2023-01" << "1.1.2023"
                                    << "31.1.2023";
        QTest::newRow("P4") << 4u << PSView::MakeDateTime(2024, 1, 1) << 14 << "2024" << "leden" << "prosinec";
    }
    void overviewLayout()
    {
        QFETCH(uint, fid);
        QFETCH(double, from);
        const TPSTable t = PSOverviewTable(fid, from, PSView::ViewTo(fid, from), {});
        QCOMPARE(t.RowCount(), FETCHED(int, rows));
        QCOMPARE(t.ColumnCount(), 22);
        QCOMPARE(t.FixedRows, 2);
        QCOMPARE(t.Cell(0, 0), QStringLiteral("Interval"));
        QCOMPARE(t.Cell(0, 8), QStringLiteral("Účiník"));
        QCOMPARE(t.Cell(1, 3), QStringLiteral("počet"));
        QCOMPARE(t.Cell(1, 0), FETCHED(QString, period));
        QCOMPARE(t.Cell(2, 0), FETCHED(QString, firstLabel));
        QCOMPARE(t.Cell(t.RowCount() - 1, 0), FETCHED(QString, lastLabel));
        // Without records, every data cell stays empty and only the labels in column 0 are filled.
        for (int r = 2; r < t.RowCount(); ++r)
            for (int c = 1; c < 22; ++c)
                QVERIFY(t.Cell(r, c).isEmpty());
        // Row 29 is day 28, because day 1 sits in row 2 below the captions.
        if (fid == 3 && t.Cell(t.RowCount() - 1, 0).isEmpty())
            QCOMPARE(t.Cell(29, 0), QStringLiteral("28.2.2023")); // the last day of February
    }

    void overviewValues()
    {
        // Records 00:00..09:45 and 11:00..23:45: rows 10:00..10:45 stay empty.
        const TDateTime day = PSView::MakeDateTime(2024, 4, 3);
        std::vector<TDUR207_filerec_aggregated> recs;
        for (int q = 0; q < 96; ++q)
            if (q < 40 || q >= 44)
                recs.push_back(Agg(Packed(2024, 4, 3, q / 4, q % 4 * 15)));
        // 00:15 lands in table row 3, because row 2 holds 00:00.
        TDUR207_filerec_aggregated &r = recs[1]; // 00:15
        r.energy.AP_energy_kWh = 12345;
        r.energy.AP_energy_Wh = 678;
        r.energy.AP_RP_energy_kVArh = 5;
        r.energy.AP_RP_energy_VArh = 7;
        r.energy.AP_RN_energy_kVArh = 123;
        r.energy.AP_RN_energy_VArh = 450;
        r.energy.AN_energy_kWh = 45;
        r.energy.AN_energy_Wh = 6;
        r.max.Irms = 12.6f;
        r.min.Irms = 3.49f;
        r.cnt.overloadc = 2;
        r.cnt.phase_loss = 1;
        r.max_APP15m = 7.6f;
        r.avg.THDU = 2.25f;
        recs.push_back(Agg(Packed(2024, 4, 4, 0, 0))); // next day: outside the view
        const TPSTable t = PSOverviewTable(2, day, PSView::ViewTo(2, day), recs);
        const QStringList row = t.Cells[3];
        QCOMPARE(row[0], QStringLiteral("00:15"));
        // These columns show whole numbers: max current 12.6 as 13, min 3.49 as 3, the count 2 as
        // 2 and the 15-minute maximum 7.6 as 8.
        QCOMPARE(row[1], QStringLiteral("13"));
        QCOMPARE(row[2], QStringLiteral("3"));
        QCOMPARE(row[3], QStringLiteral("2"));
        QCOMPARE(row[4], QStringLiteral("8"));
        // 12345.678 kWh has a whole part of 1000 or more, so it gets no decimals: 12346. 5.007
        // keeps three decimals, 123.450 one (123,5) and 45.006 two (45,01).
        QCOMPARE(row[5], QStringLiteral("12346"));
        QCOMPARE(row[6], QStringLiteral("5,007"));
        QCOMPARE(row[7], QStringLiteral("123,5"));
        QCOMPARE(row[8], QStringLiteral("1,000")); // 12345678 Wh against 5007 VArh
        QCOMPARE(row[10], QStringLiteral("45,01"));
        QCOMPARE(row[13], QStringLiteral("1,000")); // export without reactive energy
        QCOMPARE(t.Cells[2][8], QString());        // no active energy: no power factor
        QCOMPARE(row[14], QStringLiteral("230,0"));
        QCOMPARE(row[15], QStringLiteral("235,0"));
        QCOMPARE(row[17], QStringLiteral("1"));
        QCOMPARE(row[18], QString()); // count 0 is empty
        QCOMPARE(row[20], QStringLiteral("2,3"));
        // The four missing quarters keep their time labels (q / 96 of a day after midnight) but
        // have no values. The 11:00 row after them has values again.
        for (int q = 40; q < 44; ++q) {
            QCOMPARE(t.Cells[2 + q][0], FormatDateTime(QStringLiteral("hh:mm"), day + q / 96.0));
            QVERIFY(t.Cells[2 + q][14].isEmpty());
        }
        QVERIFY(!t.Cells[2 + 44][14].isEmpty());
    }

    // The Wh part alone makes P nonzero, so 1 Wh with no reactive energy gives 1,000. Only 0 kWh
    // with 0 Wh gives an empty text.
    void powerFactorText_data()
    {
        QTest::addColumn<uint>("p");
        QTest::addColumn<uint>("pWh");
        QTest::addColumn<uint>("q");
        QTest::addColumn<QString>("text");
        QTest::newRow("P zero") << 0u << 0u << 5u << "";
        QTest::newRow("3-4-5") << 3u << 0u << 4u << "0,600";
        QTest::newRow("Wh only") << 0u << 1u << 0u << "1,000";
        QTest::newRow("Q zero") << 7u << 300u << 0u << "1,000";
    }
    void powerFactorText()
    {
        TDUR207_energy e{};
        e.AP_energy_kWh = FETCHED(uint, p);
        e.AP_energy_Wh = static_cast<uint16_t>(FETCHED(uint, pWh));
        e.AP_RP_energy_kVArh = FETCHED(uint, q);
        QCOMPARE(PSPowerFactorText(e, pseAP, pseAP_RP), FETCHED(QString, text));
    }

    // The number of decimals follows the whole part before rounding: none from 1000, one for
    // 100..999, two for 10..99 and three below 10. So 999.950 becomes 1000,0 and 99.999 becomes
    // 100,00.
    void energyFormat_data()
    {
        QTest::addColumn<uint>("whole");
        QTest::addColumn<uint>("rest");
        QTest::addColumn<QString>("text");
        QTest::newRow("12345.678") << 12345u << 678u << "12346";
        QTest::newRow("1000.0") << 1000u << 0u << "1000";
        QTest::newRow("999.95") << 999u << 950u << "1000,0"; // the whole part picks the format
        QTest::newRow("100.04") << 100u << 40u << "100,0";
        QTest::newRow("99.999") << 99u << 999u << "100,00";
        QTest::newRow("10.5") << 10u << 500u << "10,50";
        QTest::newRow("5.007") << 5u << 7u << "5,007";
        QTest::newRow("0") << 0u << 0u << "0,000";
    }
    void energyFormat()
    {
        TDUR207_energy e{};
        e.AN_RN_energy_kVArh = FETCHED(uint, whole);
        e.AN_RN_energy_VArh = static_cast<uint16_t>(FETCHED(uint, rest));
        QCOMPARE(PSEnergyText(e, pseAN_RN), FETCHED(QString, text));
    }

    // For P2 current the columns run peak, load, average, then events, so the max 9.126 comes
    // first as 9,13. The row time shows the date and hh:mm.
    void groupTable()
    {
        TDUR207_filerec_aggregated a = Agg(Packed(2024, 4, 3, 10, 15));
        a.avg.Irms = 4.5f;
        a.max.Irms = 9.126f;
        a.min.Irms = 1.0f;
        a.cnt.phase_loss = 3;
        a.cnt.voltage_sag = 1;
        const TPSTable t = PSGroupTable(2, psgCurrent, {a});
        QCOMPARE(t.Cells[0], (QStringList{"Proud [A]", "Špičky [A]", "Zatížení [A]", "Průměry [A]", "Události"}));
        QCOMPARE(t.Cells[1], (QStringList{"3.4.2024 10:15", "9,13", "1,00", "4,50", "Výpadek(3), Podpětí"}));
        // A P3 row is dated without a time. This record has no energies set, so both power-factor
        // cells and the events cell stay empty.
        const TPSTable p3 = PSGroupTable(3, psgPF, {Agg(Packed(2024, 4, 3))});
        QCOMPARE(p3.Cells[0], (QStringList{"Účiník", "Účiník+", "Účiník-", "Události"}));
        QCOMPARE(p3.Cells[1], (QStringList{"3.4.2024", "", "", ""}));
        // Group 5's caption follows the profile.
        QCOMPARE(PSGroupTable(4, psgPowerPQS, {}).Cells[0].first(), QStringLiteral("+kWh, +/-kVArh"));
    }

    void streamTable()
    {
        // Ticks 100 and 350 put the event 250 ms after 10:00:00. The second record's tick 50 is a
        // restart, re-anchored to 10:01:00. The value before the first tick, the zero event and
        // the id-40 item add no rows, leaving three below the header.
        const std::vector recs{
            Stream(Packed(2024, 4, 3, 10, 0), {{16, 9.0}, {37, 100}, {16, 230.456}, {36, 0}, {37, 350}, {36, 0x20}}),
            Stream(Packed(2024, 4, 3, 10, 1), {{37, 50}, {36, 0x20}, {40, 1.0}}),
        };
        const TPSTable t = PSStreamTable(recs);
        QCOMPARE(t.Cells[0], (QStringList{"d.m.yyyy h:m:s.ms", "MID", "Označení", "Hodnota"}));
        QCOMPARE(t.RowCount(), 4);
        QCOMPARE(t.Cells[1], (QStringList{"3.4.2024 10:00:00.000", "16", "UrmsA [V]", "230,46"}));
        QCOMPARE(t.Cells[2], (QStringList{"3.4.2024 10:00:00.250", "36", "Events", "Podpětí-L1"}));
        QCOMPARE(t.Cells[3], (QStringList{"3.4.2024 10:01:00.000", "36", "Events", "RESTART"}));
        // Nothing produced: the header and one empty row.
        const TPSTable empty = PSStreamTable({});
        QCOMPARE(empty.RowCount(), 2);
        // QStringList(4) is four empty strings, one per column.
        QCOMPARE(empty.Cells[1], QStringList(4));
    }

    void pageTableChoosesByProfileAndMode()
    {
        const TDateTime day = PSView::MakeDateTime(2024, 4, 3);
        // P1 gets the four-column stream table, and P2 the 22-column overview. With the group flag
        // set, P2 gets the five-column group table instead.
        QCOMPARE(PSPageTable(1, psgVoltage, false, day, day, {}, {}).ColumnCount(), 4);
        QCOMPARE(PSPageTable(2, psgVoltage, false, day, PSView::ViewTo(2, day), {}, {}).ColumnCount(), 22);
        QCOMPARE(PSPageTable(2, psgVoltage, true, day, day, {}, {}).ColumnCount(), 5);
    }

    void storageSheet()
    {
        TDUR207_storage_info si{};
        si.storage_status = 2;
        si.storage_size_kB = 2000000;
        si.storage_free_kB = 512;
        si.files_count = 2;
        si.files[0] = {1, 1, 242, 5000, 4999, Packed(2024, 1, 1), Packed(2024, 4, 3, 10, 0, 5), Packed(2024, 1, 1),
                       Packed(2024, 4, 3, 10, 0, 5), 0, 0, 0};
        si.files[1] = {2, 1, 170, 0, TDUR207_file_info::kNoRecord, 0, 0, 0, 0, 3, 4, 1};
        si.files[2] = {3, 1, 170, 9, 8, 0, 0, 0, 0, 0, 0, 0}; // beyond files_count
        // files_count 2 limits the sheet to the first two files, so column 3 stays empty although
        // files[2] holds values. The capacity is 2000000 kB / 1024 / 1024 ≈ 1.91 GB.
        const TPSStorageSheet s = PSStorageSheet(si);
        QCOMPARE(s.Status, QStringLiteral("VYSUNUTO"));
        QCOMPARE(s.Capacity, QStringLiteral("1,91 GB"));
        QCOMPARE(s.Free, QStringLiteral("512 kB"));
        QCOMPARE(s.FileCount, QStringLiteral("2"));
        const TPSTable &t = s.Table;
        QCOMPARE(t.RowCount(), 13);
        QCOMPARE(t.ColumnCount(), 5);
        QCOMPARE(t.Cells[0], (QStringList{"Profily (soubory):", "P1 (bez agregace)", "P2 (1/4h agregace)",
                                          "P3 (denní agregace)", "P4 (měsíční agregace)"}));
        QCOMPARE(t.Cell(12, 0), QStringLiteral("Indexový soubor"));
        QCOMPARE(t.Cell(1, 1), QStringLiteral("1,15 MB")); // 242 x 5000 / 1024 = 1181 kB
        QCOMPARE(t.Cell(2, 1), QStringLiteral("5000"));
        QCOMPARE(t.Cell(3, 1), QStringLiteral("4999"));
        QCOMPARE(t.Cell(5, 1), QStringLiteral("3.4.2024 10:00:05"));
        QCOMPARE(t.Cell(8, 1), QStringLiteral("242 B"));
        QCOMPARE(t.Cell(12, 1), QStringLiteral("OK"));
        QCOMPARE(t.Cell(1, 2), QStringLiteral("0 kB"));
        QCOMPARE(t.Cell(3, 2), QString()); // no record
        QCOMPARE(t.Cell(4, 2), QString()); // no date
        QCOMPARE(t.Cell(12, 2), QStringLiteral("INVALID"));
        for (int r = 1; r < 13; ++r)
            QVERIFY(t.Cell(r, 3).isEmpty());
    }

    void tableText()
    {
        TPSTable t;
        t.Cells = {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "Účiník"}};
        // Cells are joined by the given separator, and every row ends with CRLF, the last one
        // included.
        QCOMPARE(PSTableText(t, u';'), QStringLiteral("a;b;c\r\nd;e;f\r\ng;h;Účiník\r\n"));
        // A single selected cell copies the whole table.
        QCOMPARE(PSTableText(t, u'\t', {1, 1, 1, 1}), QStringLiteral("a\tb\tc\r\nd\te\tf\r\ng\th\tÚčiník\r\n"));
        // The selection is top, left, bottom, right: {1, 1, 2, 2} takes rows 1..2 of columns 1..2.
        QCOMPARE(PSTableText(t, u'\t', {1, 1, 2, 2}), QStringLiteral("e\tf\r\nh\tÚčiník\r\n"));
        QCOMPARE(PSTableCsv(t, {2, 2, 2, 3}), QByteArray("\xDA\xE8in\xEDk\r\n")); // clipped to the table
        // Rows 1..2 of column 2. The CSV form is returned as bytes, not as a QString.
        QCOMPARE(PSTableCsv(t, {1, 2, 2, 2}), QByteArray("f\r\n\xDA\xE8in\xEDk\r\n"));
    }

    // Under an installed language the headings, captions and event names
    // come from the catalogue when the tables are made; figures, dates and
    // symbols stay as they are.
    void headingsTranslated()
    {
        TDUR207_filerec_aggregated a = Agg(Packed(2024, 4, 3, 10, 15));
        a.cnt.phase_loss = 3;
        a.cnt.voltage_sag = 1;
        const TDateTime day = PSView::MakeDateTime(2024, 4, 3);
        // Text that goes through the catalogue comes back wrapped in « », so the checks can tell
        // translated text from text the builders keep as it is.
        TMarkingTranslator translator({"PSGroup", "PSSeries", "ProfileTables"});
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const TPSTable group = PSGroupTable(2, psgCurrent, {a});
        const TPSTable overview = PSOverviewTable(2, day, PSView::ViewTo(2, day), {a});
        const TPSTable info = PSInfoTableCaptions();
        TPSChartInput in;
        in.FileID = 2;
        in.Group = psgVoltage;
        in.ViewFrom = day;
        in.ViewTo = PSView::ViewTo(2, day);
        const TPSChartData chart = PSBuildChart(in, {}, {});
        // Removed before the checks: the tables and chart already hold the text translated while
        // the translator was installed.
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(group.Cells[0], (QStringList{"«Proud [A]»", "«Špičky [A]»", "«Zatížení [A]»",
                                              "«Průměry [A]»", "«Události»"}));
        QCOMPARE(group.Cells[1].last(), QStringLiteral("«Výpadek»(3), «Podpětí»"));
        QCOMPARE(overview.Cells[0][1], QStringLiteral("«Špičky»"));
        QCOMPARE(overview.Cells[1][3], QStringLiteral("«počet»"));
        // Every cell of both caption rows must be free of Czech once the markers are stripped, so
        // each Czech heading must have passed through the catalogue.
        for (int r = 0; r < 2; ++r)
            for (const QString &cell : overview.Cells[r])
                QVERIFY2(!TMarkingTranslator::HasCzech(TMarkingTranslator::Unmarked(cell)), qPrintable(cell));
        for (int r = 0; r < info.RowCount(); ++r)
            QVERIFY2(TMarkingTranslator::Marked(info.Cell(r, 0)), qPrintable(info.Cell(r, 0)));
        QCOMPARE(chart.SubFoot, QStringLiteral("«(v tomto intervalu nejsou data)»"));
        // The unit stays outside the markers; only the caption word is translated.
        QCOMPARE(chart.Captions[pssLine2], QStringLiteral("«Průměry» [V]"));
        QVERIFY(chart.Title.startsWith(QStringLiteral("«Napětí [V]»")));
    }
};

QTEST_GUILESS_MAIN(TestProfileTables)
#include "tst_profiletables.moc"
