// The setup page's checks, conversions and texts without a window.

#include "service/SetupLogic.h"

#include <QtTest>

#include <cstring>

namespace {

// A form that passes every check on a 230 V meter.
TSetupInput ValidInput()
{
    TSetupInput in;
    in.modbus_address = QStringLiteral("1");
    // Index 4 in SetupBaudItems(), 115200Bd.
    in.modbus_baudrate = 4;
    in.CTR = QStringLiteral("1");
    in.VTR = QStringLiteral("1");
    in.meter_constant = QStringLiteral("1000");
    // 0 selects the star (3P4W) connection.
    in.mode_3p3w = 0;
    in.voltage_over_Th = QStringLiteral("110");
    in.voltage_sag_Th = QStringLiteral("90");
    in.voltage_loss_Th = QStringLiteral("10");
    in.current_over_Th = QStringLiteral("120");
    // Decimal comma, as the form shows it; 1,28 s is stored as 3, see recordFromInput.
    in.overload_duration = QStringLiteral("1,28");
    in.THD_voltage_Th = QStringLiteral("8");
    in.THD_current_Th = QStringLiteral("20");
    in.max_power_kW = QStringLiteral("100");
    in.description = QStringLiteral("Rozvodna 1");
    return in;
}

// "name=value" edits of a form, as the table rows write them.
void Apply(TSetupInput &AIn, const QStringList &AEdits)
{
    // Splits at the first '=' only, so a value may itself contain '='; an unknown name fails the
    // running test.
    for (const QString &edit : AEdits) {
        const QString name = edit.section(u'=', 0, 0);
        const QString value = edit.section(u'=', 1);
        if (name == u"address") AIn.modbus_address = value;
        else if (name == u"baud") AIn.modbus_baudrate = value.toInt();
        else if (name == u"CTR") AIn.CTR = value;
        else if (name == u"VTR") AIn.VTR = value;
        else if (name == u"MC") AIn.meter_constant = value;
        else if (name == u"mode") AIn.mode_3p3w = value.toInt();
        else if (name == u"over") AIn.voltage_over_Th = value;
        else if (name == u"sag") AIn.voltage_sag_Th = value;
        else if (name == u"loss") AIn.voltage_loss_Th = value;
        else if (name == u"iover") AIn.current_over_Th = value;
        else if (name == u"overload") AIn.overload_duration = value;
        else if (name == u"THDU") AIn.THD_voltage_Th = value;
        else if (name == u"THDI") AIn.THD_current_Th = value;
        else if (name == u"maxkW") AIn.max_power_kW = value;
        else if (name == u"desc") AIn.description = value;
        else QFAIL(qPrintable(QStringLiteral("unknown field ") + name));
    }
}

// Factory record with only the nominal voltage and current set and the rest zero; the derived
// labels use these two.
TDUR207_config_factory Factory(uint16_t AVoltage, uint16_t ACurrentmA)
{
    TDUR207_config_factory f{};
    f.nominal_voltage_V = AVoltage;
    f.nominal_current_mA = ACurrentmA;
    return f;
}

// Shorthand for the range message that a failing number check returns.
QString Range(int AMin, int AMax)
{
    return SetupRangeMessage(AMin, AMax);
}

} // namespace

class TestSetupLogic : public QObject
{
    Q_OBJECT
private slots:
    void rangeMessage()
    {
        QCOMPARE(SetupRangeMessage(1, 247), QStringLiteral("Neplatná hodnota! Zadejte číslo v intervalu: 1 až 247"));
    }

    void validate_data()
    {
        QTest::addColumn<int>("voltage");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");

        // 17 Czech letters take 34 UTF-8 bytes, more than the 32 the description allows, though
        // they are only 17 characters.
        const QString czech17 = QStringLiteral("ěščřžýáíéůúťďňóěš");
        QCOMPARE(czech17.toUtf8().size(), 34);

        QTest::newRow("valid 230 V") << 230 << QStringList{} << QString() << int(sfNone);
        QTest::newRow("address 0") << 230 << QStringList{"address=0"} << Range(1, 247) << int(sfModbusAddress);
        QTest::newRow("address 248") << 230 << QStringList{"address=248"} << Range(1, 247) << int(sfModbusAddress);
        // A blank or partly numeric address fails, while one padded with spaces is trimmed and
        // accepted.
        QTest::newRow("address blank") << 230 << QStringList{"address= "} << Range(1, 247) << int(sfModbusAddress);
        QTest::newRow("address letters") << 230 << QStringList{"address=1a"} << Range(1, 247) << int(sfModbusAddress);
        QTest::newRow("address padded") << 230 << QStringList{"address= 247 "} << QString() << int(sfNone);
        // With two bad fields only the first in checking order is reported, and the address comes
        // before the baud rate.
        QTest::newRow("address before baud")
            << 230 << QStringList{"address=0", "baud=-1"} << Range(1, 247) << int(sfModbusAddress);
        // -1 is an unselected baud-rate item.
        QTest::newRow("no baud") << 230 << QStringList{"baud=-1"} << SetupText::kBaudInvalid << int(sfBaudrate);
        QTest::newRow("CTR 2001") << 230 << QStringList{"CTR=2001"} << Range(1, 2000) << int(sfCTR);
        QTest::newRow("VTR 0") << 57 << QStringList{"VTR=0"} << Range(1, 1000) << int(sfVTR);
        QTest::newRow("MC 499") << 230 << QStringList{"MC=499"} << Range(500, 50000) << int(sfMC);
        // 1250 lies within 500 to 50000 but still fails a separate meter-constant rule that 1000
        // and 1200 pass.
        QTest::newRow("MC 1250") << 230 << QStringList{"MC=1250"} << SetupText::kMeterConstant << int(sfMC);
        QTest::newRow("MC 1200") << 230 << QStringList{"MC=1200"} << QString() << int(sfNone);
        // When CTR is out of range as well, its range message is the one returned.
        QTest::newRow("range before divisibility")
            << 230 << QStringList{"MC=1250", "CTR=0"} << Range(1, 2000) << int(sfCTR);
        // -1 means no connection is selected.
        QTest::newRow("no connection") << 230 << QStringList{"mode=-1"} << SetupText::kNoConnection << int(sfMode3p3w);
        // A 230 V meter refuses the delta connection and any VTR other than 1; a 57 V meter
        // accepts both.
        QTest::newRow("230 V delta") << 230 << QStringList{"mode=1"} << SetupText::kDeltaRefused << int(sfMode3p3w);
        QTest::newRow("230 V VTR 2") << 230 << QStringList{"VTR=2"} << SetupText::kVTRRefused << int(sfVTR);
        QTest::newRow("57 V delta VTR 220") << 57 << QStringList{"mode=1", "VTR=220"} << QString() << int(sfNone);
        QTest::newRow("over 201") << 230 << QStringList{"over=201"} << Range(0, 200) << int(sfVoltageOver);
        QTest::newRow("sag 100") << 230 << QStringList{"sag=100"} << Range(0, 99) << int(sfVoltageSag);
        QTest::newRow("loss -1") << 230 << QStringList{"loss=-1"} << Range(0, 99) << int(sfVoltageLoss);
        QTest::newRow("iover 201") << 230 << QStringList{"iover=201"} << Range(0, 200) << int(sfCurrentOver);
        // The overload duration accepts 0 to 3200 seconds with a decimal comma; a value above or
        // below that, or one that is not a number, gets its own message.
        QTest::newRow("overload 3200") << 230 << QStringList{"overload=3200"} << QString() << int(sfNone);
        QTest::newRow("overload 3200,01")
            << 230 << QStringList{"overload=3200,01"} << QStringLiteral("Zadejte hodnotu 0 až 3200")
            << int(sfOverloadDuration);
        QTest::newRow("overload negative")
            << 230 << QStringList{"overload=-0,5"} << QStringLiteral("Zadejte hodnotu 0 až 3200")
            << int(sfOverloadDuration);
        QTest::newRow("overload text")
            << 230 << QStringList{"overload=1 s"} << QStringLiteral("Zadejte hodnotu 0 až 3200")
            << int(sfOverloadDuration);
        QTest::newRow("THD U 101") << 230 << QStringList{"THDU=101"} << Range(0, 100) << int(sfTHDVoltage);
        QTest::newRow("THD I 101") << 230 << QStringList{"THDI=101"} << Range(0, 100) << int(sfTHDCurrent);
        QTest::newRow("max kW 65536") << 230 << QStringList{"maxkW=65536"} << Range(0, 65535) << int(sfMaxkW);
        // The limit is 32 bytes of UTF-8, not 32 characters.
        QTest::newRow("desc 34 bytes")
            << 230 << QStringList{"desc=" + czech17} << SetupText::kDescTooLong << int(sfDesc);
        QTest::newRow("desc 32 ASCII") << 230 << QStringList{"desc=" + QString(32, u'x')} << QString() << int(sfNone);
        QTest::newRow("desc 33 ASCII")
            << 230 << QStringList{"desc=" + QString(33, u'x')} << SetupText::kDescTooLong << int(sfDesc);
    }

    void validate()
    {
        QFETCH(int, voltage);
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        QFETCH(int, field);
        // The form starts valid, so only the edited fields can fail.
        TSetupInput in = ValidInput();
        Apply(in, edits);
        // The nominal voltage decides which connection and VTR rules apply.
        const TSetupCheck check = ValidateSetup(in, uint16_t(voltage));
        QCOMPARE(check.Message, message);
        QCOMPARE(int(check.Field), field);
    }

    // The stored value counts 0,32 s steps starting at 0,32 s, and the text shown is (stored + 1)
    // × 0,32: 9 shows 3,20 and 9999 shows 3200,00. Any entry up to 0,32 stores 0, and 1 s stores
    // 2, which shows back as 0,96.
    void overloadDuration_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << "0" << 0 << "0,32";
        QTest::newRow("0,3") << "0,3" << 0 << "0,32";
        QTest::newRow("0,32") << "0,32" << 0 << "0,32";
        QTest::newRow("0,64") << "0,64" << 1 << "0,64";
        QTest::newRow("0,96") << "0,96" << 2 << "0,96";
        QTest::newRow("1") << "1" << 2 << "0,96";
        QTest::newRow("3,2") << "3,2" << 9 << "3,20";
        QTest::newRow("3200") << "3200" << 9999 << "3200,00";
    }

    void overloadDuration()
    {
        QFETCH(QString, seconds);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        TSetupInput in = ValidInput();
        in.overload_duration = seconds;
        // An empty base record is enough here, since only overload_duration is compared.
        const TDUR207_config_user rec = SetupRecordFromInput(in, {});
        QCOMPARE(int(rec.overload_duration), stored);
        QCOMPARE(OverloadDurationText(rec.overload_duration), shown);
    }

    // A form written back unchanged must store what it showed.
    void overloadDurationShownValueIsStable()
    {
        // Every storable value from 0 to 9999 is shown and then parsed back to itself.
        for (int v = 0; v <= 9999; ++v) {
            TSetupInput in = ValidInput();
            in.overload_duration = OverloadDurationText(uint16_t(v));
            QCOMPARE(int(SetupRecordFromInput(in, {}).overload_duration), v);
        }
    }

    void recordFromInput()
    {
        TSetupInput in = ValidInput();
        in.modbus_address = QStringLiteral("17");
        in.modbus_baudrate = 2;
        in.CTR = QStringLiteral("100");
        in.VTR = QStringLiteral("220");
        in.mode_3p3w = 1;
        // Stream flags go into 16-bit words, word i / 16 bit i % 16: stream 0 is word 0 bit 0, 17
        // is word 1 bit 1 (0x0002), and 35 is word 2 bit 3 (0x0008).
        in.mstream[0] = in.mstream[17] = in.mstream[35] = true;
        in.description = QStringLiteral("Trafo č. 2");
        TDUR207_config_user base{};
        std::memset(&base, 0xAA, sizeof base); // nothing of the cached record may leak through
        const TDUR207_config_user r = SetupRecordFromInput(in, base);
        QCOMPARE(r.modbus_address, uint16_t(17));
        QCOMPARE(r.modbus_baudrate, uint16_t(2));
        QCOMPARE(r.CTR, uint16_t(100));
        QCOMPARE(r.VTR, uint16_t(220));
        QCOMPARE(r.meter_constant, uint16_t(1000));
        QCOMPARE(r.mode_3p3w, uint16_t(1));
        QCOMPARE(r.voltage_over_Th, uint16_t(110));
        QCOMPARE(r.voltage_sag_Th, uint16_t(90));
        QCOMPARE(r.voltage_loss_Th, uint16_t(10));
        QCOMPARE(r.current_over_Th, uint16_t(120));
        // The 1,28 s from ValidInput is (3 + 1) × 0,32.
        QCOMPARE(r.overload_duration, uint16_t(3));
        QCOMPARE(r.THD_voltage_Th, uint16_t(8));
        QCOMPARE(r.THD_current_Th, uint16_t(20));
        QCOMPARE(r.max_power_kW, uint16_t(100));
        QCOMPARE(r.mstream_enabled[0], uint16_t(0x0001));
        QCOMPARE(r.mstream_enabled[1], uint16_t(0x0002));
        QCOMPARE(r.mstream_enabled[2], uint16_t(0x0008));
        // The description is stored as UTF-8, where č takes two bytes for 11 bytes in all, and is
        // padded with zeros to 32 bytes.
        const QByteArray desc("Trafo \xc4\x8d. 2", 11);
        QCOMPARE(QByteArray(r.description, 32), desc + QByteArray(32 - desc.size(), '\0'));
    }

    void formFromRecord()
    {
        TDUR207_config_user r{};
        r.modbus_address = 5;
        r.modbus_baudrate = 7; // no such item
        r.VTR = 1;
        r.CTR = 40;
        r.meter_constant = 1000;
        r.mode_3p3w = 3; // anything but 1 shows the star connection
        r.overload_duration = 0;
        r.mstream_enabled[1] = 0x0001;
        r.mstream_enabled[2] = 0x0008;
        std::memset(r.description, 'z', sizeof r.description); // no terminating zero
        const TSetupInput in = SetupInputFromRecord(r);
        QCOMPARE(in.modbus_address, QStringLiteral("5"));
        // A baud-rate code with no list item maps to -1, the unselected item.
        QCOMPARE(in.modbus_baudrate, -1);
        QCOMPARE(in.mode_3p3w, 0);
        QCOMPARE(in.CTR, QStringLiteral("40"));
        // Stored 0 shows the shortest duration, 0,32 s.
        QCOMPARE(in.overload_duration, QStringLiteral("0,32"));
        // Without a terminating zero, all 32 bytes become the description.
        QCOMPARE(in.description, QString(32, u'z'));
        // Word 1 bit 0 is stream 16 and word 2 bit 3 is stream 35; all other streams stay off.
        for (int i = 0; i < TSetupInput::kMStreamCount; ++i)
            QCOMPARE(in.mstream[size_t(i)], i == 16 || i == 35);

        r.modbus_baudrate = 4;
        r.mode_3p3w = 1;
        std::memset(r.description, 0, sizeof r.description);
        // Reading stops at the first zero, so the bytes after it are dropped, and the two-byte
        // UTF-8 sequence decodes to one character.
        std::memcpy(r.description, "Hala \xc3\xba\0xx", 10);
        const TSetupInput in2 = SetupInputFromRecord(r);
        QCOMPARE(in2.modbus_baudrate, 4);
        QCOMPARE(in2.mode_3p3w, 1);
        QCOMPARE(in2.description, QStringLiteral("Hala ú"));
    }

    void lists()
    {
        // The baud-rate code is an index into this list, so 4 is 115200Bd and 7 has no item.
        QCOMPARE(SetupBaudItems(), (QStringList{"9600Bd", "19200Bd", "38400Bd", "57600Bd", "115200Bd"}));
        QCOMPARE(SetupConnectionItems(), (QStringList{"3P4W: hvězda", "3P3W: delta (Aron)"}));
        const QStringList m = SetupMStreamItems();
        // 36 stream items, matching the indices 0 to 35 used in recordFromInput.
        QCOMPARE(m.size(), 36);
        QCOMPARE(m.first(), QStringLiteral("Činný výkon, celkový"));
        QCOMPARE(m[22], QStringLiteral("Proud, střední vodič N"));
        QCOMPARE(m.last(), QStringLiteral("Teplota"));
    }

    void derivedLabels_data()
    {
        QTest::addColumn<int>("voltage");
        QTest::addColumn<int>("currentmA");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("labels"); // LCTR, LVTR, LVover, LVsag, LVloss, LIover

        // CTR 100 on a 5 A meter shows 500/5 A, and VTR 220 shows 22/0,1 kV.
        QTest::newRow("57 V star VTR 220")
            << 57 << 5000 << QStringList{"CTR=100", "VTR=220", "over=110", "sag=90", "loss=10", "iover=120"}
            << QStringList{"500/5 A", "22/0,1 kV", "14,0 kV", "11,4 kV", "1,3 kV", "600 A"};
        // In delta the over-voltage label is 110 % of 22 kV, that is 24,2 kV; a zero or unparsed
        // threshold leaves its label empty, and the default 120 % of 5 A gives 6 A.
        QTest::newRow("57 V delta VTR 220")
            << 57 << 5000 << QStringList{"VTR=220", "mode=1", "over=110", "sag=0", "loss=abc"}
            << QStringList{"5 A", "22/0,1 kV", "24,2 kV", "", "", "6 A"};
        // With VTR 1 the labels stay in volts: 110 % of 57 V is 63 V, and 1000 mA shows as 1 A; a
        // zero current threshold leaves LIover empty.
        QTest::newRow("57 V VTR 1") << 57 << 1000 << QStringList{"VTR=1", "over=110", "iover=0"}
                                    << QStringList{"1 A", "57 V", "63 V", "51 V", "6 V", ""};
        // An unparsed CTR and VTR fall back to the unscaled ratings.
        QTest::newRow("57 V VTR unparsed") << 57 << 5000 << QStringList{"VTR=", "CTR=x"}
                                           << QStringList{"5 A", "57 V", "", "", "", "6 A"};
        // On a 230 V meter the voltage threshold labels stay empty.
        QTest::newRow("230 V") << 230 << 5000 << QStringList{"CTR=1", "VTR=1"}
                               << QStringList{"5 A", "230 V", "", "", "", "6 A"};
        // A typed VTR 2 is ignored at 230 V, while CTR 2 on 25 A gives 50/25 A and 120 % of that,
        // 60 A.
        QTest::newRow("230 V typed VTR 2") << 230 << 25000 << QStringList{"CTR=2", "VTR=2"}
                                           << QStringList{"50/25 A", "230 V", "", "", "", "60 A"};
    }

    void derivedLabels()
    {
        QFETCH(int, voltage);
        QFETCH(int, currentmA);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, labels);
        TSetupInput in = ValidInput();
        Apply(in, edits);
        const TSetupLabels l = SetupDerivedLabels(in, Factory(uint16_t(voltage), uint16_t(currentmA)));
        QCOMPARE((QStringList{l.LCTR, l.LVTR, l.LVover, l.LVsag, l.LVloss, l.LIover}), labels);
    }

    void confirmText()
    {
        // A change to the description alone gets the plain confirmation; a change of address or
        // baud rate gets the warning that the connection will drop.
        TDUR207_config_user cached{};
        cached.modbus_address = 1;
        cached.modbus_baudrate = 4;
        TDUR207_config_user changed = cached;
        std::memcpy(changed.description, "jiny", 4);
        QCOMPARE(SetupConfirmText(changed, cached),
                 QStringLiteral("Nastavení bude odesláno do elektroměru - pokračovat?"));
        const QString warning = QStringLiteral("Pozor! Změna adresy nebo rychlosti komunikace!\n\n"
                                               " - spojení bude přerušeno!\n\nOpravdu chcete pokračovat?");
        changed.modbus_address = 2;
        QCOMPARE(SetupConfirmText(changed, cached), warning);
        changed.modbus_address = 1;
        changed.modbus_baudrate = 0;
        QCOMPARE(SetupConfirmText(changed, cached), warning);
    }

    void setID_data()
    {
        QTest::addColumn<QString>("addr");
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        // The address must be 1 to 247 and the serial number 1 to 2147483647, the largest signed
        // 32-bit value; the address is checked first, so the row with both empty reports the
        // address.
        QTest::newRow("ok") << "12" << "2070001" << QString() << int(sfNone);
        QTest::newRow("largest") << "247" << "2147483647" << QString() << int(sfNone);
        QTest::newRow("address 0") << "0" << "5" << Range(1, 247) << int(sfNewAddr);
        QTest::newRow("address empty, sn empty") << "" << "" << Range(1, 247) << int(sfNewAddr);
        QTest::newRow("sn 0") << "1" << "0" << SetupRangeMessage(1, 2147483647) << int(sfSN);
        QTest::newRow("sn too big") << "1" << "2147483648" << SetupRangeMessage(1, 2147483647) << int(sfSN);
    }

    void setID()
    {
        QFETCH(QString, addr);
        QFETCH(QString, sn);
        QFETCH(QString, message);
        QFETCH(int, field);
        TSetIDInput out;
        const TSetupCheck c = ValidateSetID(addr, sn, out);
        QCOMPARE(c.Message, message);
        QCOMPARE(int(c.Field), field);
        // out is read only when the check passes.
        if (c.Ok()) {
            QCOMPARE(int(out.NewAddr), addr.toInt());
            QCOMPARE(qint64(out.SerialNumber), sn.toLongLong());
        }
    }

    void pinChangeError()
    {
        // An illegal-data-value answer to a PIN change gets the PIN-mismatch text; other errors
        // keep the text they came with.
        QCOMPARE(PinChangeErrorText(cbe_ILLEGAL_DATA_VALUE, QStringLiteral("Illegal data value")),
                 QStringLiteral("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!"));
        QCOMPARE(PinChangeErrorText(cbeTimeout, QStringLiteral("Timeout")), QStringLiteral("Timeout"));
    }
};

// Creates a QCoreApplication; the setup logic needs no window.
QTEST_GUILESS_MAIN(TestSetupLogic)
#include "tst_setuplogic.moc"
