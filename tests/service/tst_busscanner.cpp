// The bus scan's arithmetic and its device-list rules, without a line: the
// per-address timeout from the wire times, the order in which settings are
// tried, and entries added once per serial number.

#include "devices/ZurList.h"
#include "service/BusScanner.h"

#include <QtTest>

// Tests the static helpers AddressTimeoutMs and OrderSettings, the free function BusScanAddToList,
// and the option checks that Start makes before it scans.
class TestBusScanner : public QObject
{
    Q_OBJECT
private slots:
    void addressTimeout_data();
    void addressTimeout();
    void settingOrder();
    void addToList();
    void badOptions_data();
    void badOptions();
};

void TestBusScanner::addressTimeout_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("margin");
    // The expected timeout is in milliseconds, as uint to match the type AddressTimeoutMs returns.
    QTest::addColumn<uint>("expected");
    // 8 + 61 characters plus 3.5 of silence: 72.5 characters.
    // 115200 8N1: 72.5 x 10 bits = 725 bits = 6.29 ms -> 7 ms.
    QTest::newRow("115200-N-no-margin") << int(br115200) << int(ptNONE) << 0 << 7u;
    // 19200 8E1: 72.5 x 11 = 797.5 bits = 41.5 ms -> 42 ms, + 30.
    QTest::newRow("19200-E-margin-30") << int(br19200) << int(ptEVEN) << 30 << 72u;
    // 9600 8N1: 725 bits = 75.5 ms -> 76 ms, + 20.
    QTest::newRow("9600-N-margin-20") << int(br9600) << int(ptNONE) << 20 << 96u;
    // A negative margin counts as zero. At 9600 8N1, 725 bits take 75.5 ms, which rounds up to 76,
    // plus 0.
    QTest::newRow("negative-margin-is-zero") << int(br9600) << int(ptNONE) << -5 << 76u;
}

void TestBusScanner::addressTimeout()
{
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, margin);
    QFETCH(uint, expected);
    // The columns store the enums as int; they are cast back here to build the setting.
    const TBusScanSetting s{TComPortBaudRate(baud), TComPortParity(parity)};
    QCOMPARE(TBusScanner::AddressTimeoutMs(s, margin), expected);
}

void TestBusScanner::settingOrder()
{
    // The given list contains 9600 N twice and mixes rates and parities in no particular order.
    const std::vector<TBusScanSetting> given{{br9600, ptODD},  {br9600, ptNONE}, {br38400, ptNONE},
                                             {br115200, ptEVEN}, {br19200, ptEVEN}, {br115200, ptNONE},
                                             {br9600, ptNONE}};
    // The expected list has six entries: the repeated 9600 N appears once, and the entries come in
    // the order this test pins down rather than the given order.
    const std::vector<TBusScanSetting> expected{{br115200, ptNONE}, {br115200, ptEVEN}, {br19200, ptEVEN},
                                                {br9600, ptNONE},   {br9600, ptODD},    {br38400, ptNONE}};
    QVERIFY(TBusScanner::OrderSettings(given) == expected);
}

void TestBusScanner::addToList()
{
    TQALList list;
    TQALObj *mine = list.Insert();
    // This hand-named entry contains 2070002, so the hit for unit 2 must count as already listed
    // and must not be added.
    mine->Caption = QStringLiteral("Rozvaděč 2070002 (hala)"); // named by hand, serial inside
    TQALObj *other = list.Insert();
    // 20700055 is a different number from 2070005, so this entry must not stop the hit for unit 5
    // from being added.
    other->Caption = QStringLiteral("ZUR207-230V5A 20700055"); // a longer number is another meter

    TBusScanOptions o;
    o.PortType = mbpSerial;
    o.Device = QStringLiteral("ttyUSB0");
    auto hit = [](uint8_t AUnit, uint32_t ASerial, TBusScanSetting ASetting) {
        TBusScanHit h;
        h.UnitID = AUnit;
        h.SerialNumber = ASerial;
        h.Product = QStringLiteral("ZUR207-230V5A");
        h.Setting = ASetting;
        return h;
    };
    // Of the four hits, unit 2 matches the existing entry and unit 5 appears twice, so only
    // 2070001 and 2070005 are added: 2 new entries, 4 in total.
    const std::vector<TBusScanHit> hits{hit(1, 2070001, {br19200, ptEVEN}), hit(2, 2070002, {br19200, ptEVEN}),
                                        hit(5, 2070005, {br115200, ptNONE}),
                                        hit(5, 2070005, {br115200, ptNONE})};
    QCOMPARE(BusScanAddToList(list, o, hits), 2);
    QCOMPARE(list.Count(), 4);
    // New entries are appended after the two existing ones, so the first added entry is at index
    // 2.
    const TQALObj &first = list.Items(2);
    // The caption is built from the product and the serial number, separated by one space.
    QCOMPARE(first.Caption, QStringLiteral("ZUR207-230V5A 2070001"));
    QCOMPARE(first.PortType, qptSerial);
    QCOMPARE(first.COMPort, QStringLiteral("ttyUSB0"));
    QCOMPARE(first.UnitID, uint8_t(1));
    QCOMPARE(first.COMPortBdr, br19200);
    QCOMPARE(first.COMPortPty, ptEVEN);
    QCOMPARE(list.Items(3).Caption, QStringLiteral("ZUR207-230V5A 2070005"));
    QCOMPARE(list.Items(3).COMPortBdr, br115200);
    // A second add of the same scan changes nothing.
    QCOMPARE(BusScanAddToList(list, o, hits), 0);
    QCOMPARE(list.Count(), 4);

    TQALList net;
    TBusScanOptions g;
    g.PortType = mbpTCP;
    g.Host = QStringLiteral("10.0.0.7");
    g.Port = 5020;
    // With TCP options the hit's setting is empty; the entry takes its host, port and unit from
    // the options and the hit.
    QCOMPARE(BusScanAddToList(net, g, {hit(7, 2070009, {})}), 1);
    QCOMPARE(net.Items(0).PortType, qptTCP);
    QCOMPARE(net.Items(0).Host, QStringLiteral("10.0.0.7"));
    QCOMPARE(net.Items(0).Port, uint16_t(5020));
    QCOMPARE(net.Items(0).UnitID, uint8_t(7));
}

void TestBusScanner::badOptions_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("withSetting");
    QTest::addColumn<QString>("device");
    // Each row breaks exactly one rule: a reversed range, unit 0, unit 248, no setting, or an
    // empty device.
    QTest::newRow("range-reversed") << 10 << 9 << true << QStringLiteral("ttyS0");
    QTest::newRow("unit-zero") << 0 << 9 << true << QStringLiteral("ttyS0");
    QTest::newRow("unit-248") << 1 << 248 << true << QStringLiteral("ttyS0");
    QTest::newRow("no-setting") << 1 << 9 << false << QStringLiteral("ttyS0");
    QTest::newRow("no-device") << 1 << 9 << true << QString();
}

void TestBusScanner::badOptions()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, withSetting);
    QFETCH(QString, device);
    TBusScanOptions o;
    o.Device = device;
    // 248 still fits in uint8_t, so that row reaches the range check rather than being truncated.
    o.FirstUnit = uint8_t(first);
    o.LastUnit = uint8_t(last);
    if (withSetting)
        o.Settings.push_back({br9600, ptNONE});
    TBusScanner scanner;
    // Start must refuse bad options by throwing EBusScanError.
    QVERIFY_THROWS_EXCEPTION(EBusScanError, scanner.Start(o));
    // After a refused Start the scanner must not be left running.
    QVERIFY(!scanner.Running());
}

QTEST_GUILESS_MAIN(TestBusScanner)
#include "tst_busscanner.moc"
