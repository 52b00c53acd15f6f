/*
 * Checks the plain text and rule helpers behind the live pages: uptime formatting, the status flag
 * tree and the icon chosen for each flag, energy, current, voltage and storage texts, meter clock
 * validation with its drift warning, and building a clock record to write. The *_data slots build
 * rows that the matching slot reads back with QFETCH. No slot shares state with another, so they
 * can run in any order.
 */
#include "pages/LiveTexts.h"
#include "pages/RTCLogic.h"
#include "pages/StatusTexts.h"

#include <QtTest>

class TestLivePageLogic : public QObject
{
    Q_OBJECT
private slots:
    void uptime_data();
    void uptime();
    void flagTree();
    void flagIcon_data();
    void flagIcon();
    void valueTexts_data();
    void valueTexts();
    void rtcClock_data();
    void rtcClock();
    void rtcToWrite();
};

void TestLivePageLogic::uptime_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<uint>("ms");
    QTest::addColumn<QString>("text");
    // The day count comes only from the days argument, and hours wrap at 24: 93784000 ms is 93784
    // s, which is 26 h 3 min 4 s, so it shows as 02:03:04 after day 3.
    QTest::newRow("3 02:03:04") << 3 << 93784000u << "3 02:03:04";
    QTest::newRow("zero") << 0 << 0u << "0 00:00:00";
    // 90061999 ms is 25 h 1 min 1,999 s. That gives 01:01:01: the leftover milliseconds are cut
    // off, not rounded, and 65535 days stays as it is.
    QTest::newRow("hours wrap at 24") << 65535 << 90061999u << "65535 01:01:01";
}

void TestLivePageLogic::uptime()
{
    QFETCH(int, days);
    QFETCH(uint, ms);
    QFETCH(QString, text);
    QCOMPARE(UptimeText(uint16_t(days), ms), text);
}

void TestLivePageLogic::flagTree()
{
    // The groups come in a fixed order and the flags keep theirs (13 + 5 + 11 + 8 = 37). Each flag
    // text ends in its bit mask as "(0x....)", and StatusFlagIcon reads that suffix.
    const std::vector<TStatusFlagGroup> groups = StatusFlagGroups();
    QCOMPARE(groups.size(), size_t(4));
    QCOMPARE(groups[0].Caption, QStringLiteral("Poruchy elektroměru"));
    QCOMPARE(groups[1].Caption, QStringLiteral("Proud - Varovné upozornění"));
    QCOMPARE(groups[2].Caption, QStringLiteral("Napětí - Varovné upozornění"));
    QCOMPARE(groups[3].Caption, QStringLiteral("Stavové příznaky"));
    QCOMPARE(groups[0].Flags.size(), 13);
    QCOMPARE(groups[1].Flags.size(), 5);
    QCOMPARE(groups[2].Flags.size(), 11);
    QCOMPARE(groups[3].Flags.size(), 8);
    QCOMPARE(groups[0].Flags.first(), QStringLiteral("Chybí kalibrace (0x1000)"));
    QCOMPARE(groups[0].Flags.last(), QStringLiteral("Chyba měření - nepřipojeno (0x0001)"));
    QCOMPARE(groups[1].Flags.first(), QStringLiteral("Chybné pořadí fází (0x8000)"));
    QCOMPARE(groups[2].Flags.first(), QStringLiteral("Přepětí - fáze 1 (0x0400)"));
    QCOMPARE(groups[3].Flags.last(), QStringLiteral("Podprahový proud - fáze 3 (0x0100)"));
}

void TestLivePageLogic::flagIcon_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("node");
    QTest::addColumn<uint>("info");
    QTest::addColumn<uint>("warn");
    QTest::addColumn<uint>("err");
    QTest::addColumn<int>("icon");
    const QString errors = QStringLiteral("Poruchy elektroměru");
    const QString current = QStringLiteral("Proud - Varovné upozornění");
    const QString voltage = QStringLiteral("Napětí - Varovné upozornění");
    const QString status = QStringLiteral("Stavové příznaky");
    // Icon 3 needs a node in the error group whose mask bit is set in err; no other word is looked
    // at for that group.
    QTest::newRow("missing calibration") << errors << "Chybí kalibrace (0x1000)" << 0u << 0u << 0x1000u << 3;
    QTest::newRow("other error bit") << errors << "Chybí kalibrace (0x1000)" << 0u << 0u << 0x0800u << 0;
    // The error group ignores info and warn, so setting every bit in them still gives no icon.
    QTest::newRow("error bit in warnings") << errors << "Chybí kalibrace (0x1000)" << 0xFFFFu << 0xFFFFu << 0u << 0;
    // Nodes in both warning groups are matched against warn and get icon 2. Nodes in the status
    // group are matched against info and get icon 1.
    QTest::newRow("current warning") << current << "Přetížení - fáze 1 (0x2000)" << 0u << 0x2000u << 0u << 2;
    QTest::newRow("voltage warning") << voltage << "Výpadek - fáze 3 (0x0001)" << 0u << 0x0001u << 0u << 2;
    QTest::newRow("status flag") << status << "Činná dodávka (0x8000)" << 0x8000u << 0u << 0u << 1;
    QTest::newRow("all zero") << errors << "Chybí kalibrace (0x1000)" << 0u << 0u << 0u << 0;
    // A node text without a "(0x....)" suffix has no mask, so it gets no icon even when every
    // error bit is set.
    QTest::newRow("no suffix") << errors << "Chybí kalibrace" << 0u << 0u << 0xFFFFu << 0;
}

void TestLivePageLogic::flagIcon()
{
    QFETCH(QString, parent);
    QFETCH(QString, node);
    QFETCH(uint, info);
    QFETCH(uint, warn);
    QFETCH(uint, err);
    QFETCH(int, icon);
    QCOMPARE(int(StatusFlagIcon(parent, node, uint16_t(info), uint16_t(warn), uint16_t(err))), icon);
}

void TestLivePageLogic::valueTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // The actual texts are built here in the data slot, so both columns are strings and the test
    // slot only compares them.
    QTest::newRow("energy 12,345") << EnergyText(12, 345) << "12,345";
    // The fraction is padded to three digits: 0 and 7 give "0,007".
    QTest::newRow("energy 0,007") << EnergyText(0, 7) << "0,007";
    QTest::newRow("energy large") << EnergyText(4294967295u, 999) << "4294967295,999";
    // The argument is in mA and the text is in A with one decimal place.
    QTest::newRow("5000 mA") << NominalCurrentText(5000) << "5,0 A";
    QTest::newRow("1000 mA") << NominalCurrentText(1000) << "1,0 A";
    // Only 57 and 230 have a phase/line text; any other value, such as 100, gives "?".
    QTest::newRow("57 V") << NominalVoltageText(57) << "57,7/100 V";
    QTest::newRow("230 V") << NominalVoltageText(230) << "230/400 V";
    QTest::newRow("100 V") << NominalVoltageText(100) << "?";
    // 15523840 / 1024 = 15160, shown with one decimal place and a decimal comma.
    QTest::newRow("15523840 kB") << StorageMBText(15523840) << "15160,0 MB";
}

void TestLivePageLogic::valueTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestLivePageLogic::rtcClock_data()
{
    // Each row gives the six clock fields in the order they are copied into rtc below.
    QTest::addColumn<QList<int>>("clock"); // y m d h n s
    QTest::addColumn<int>("behindSecs");    // computer time minus meter time
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warning");
    // Impossible dates, hour 24 and an all-zero clock make RTCDateTime return no value. The page
    // then shows the invalid-value text and always warns.
    QTest::newRow("31.2.2024") << QList<int>{2024, 2, 31, 10, 0, 0} << 0 << "<neplatné hodnoty>" << true;
    QTest::newRow("hour 24") << QList<int>{2024, 3, 1, 24, 0, 0} << 0 << "<neplatné hodnoty>" << true;
    QTest::newRow("all zero") << QList<int>{0, 0, 0, 0, 0, 0} << 0 << "<neplatné hodnoty>" << true;
    QTest::newRow("4:59 behind") << QList<int>{2024, 4, 4, 9, 5, 7} << 299 << "4.4.2024 09:05:07" << false;
    // The warning limit is 300 s: a meter exactly 5:00 behind passes and 5:01 warns. The limit
    // applies in both directions.
    QTest::newRow("5:00 behind") << QList<int>{2024, 4, 4, 9, 5, 7} << 300 << "4.4.2024 09:05:07" << false;
    QTest::newRow("5:01 behind") << QList<int>{2024, 4, 4, 9, 5, 7} << 301 << "4.4.2024 09:05:07" << true;
    QTest::newRow("5:01 ahead") << QList<int>{2024, 12, 31, 23, 59, 59} << -301 << "31.12.2024 23:59:59" << true;
}

void TestLivePageLogic::rtcClock()
{
    QFETCH(QList<int>, clock);
    QFETCH(int, behindSecs);
    QFETCH(QString, text);
    QFETCH(bool, warning);
    TDUR207_RTC rtc{};
    rtc.year = uint16_t(clock[0]);
    rtc.month = uint16_t(clock[1]);
    rtc.day = uint16_t(clock[2]);
    rtc.hour = uint16_t(clock[3]);
    rtc.minute = uint16_t(clock[4]);
    rtc.second = uint16_t(clock[5]);
    const std::optional<QDateTime> meter = RTCDateTime(rtc);
    // now is derived from the meter time, so the gap is exactly behindSecs. With no valid meter
    // time the current time is used, and the warning does not depend on it.
    const QDateTime now = meter ? meter->addSecs(behindSecs) : QDateTime::currentDateTime();
    QCOMPARE(RTCText(meter), text);
    QCOMPARE(RTCWarning(meter, now), warning);
}

void TestLivePageLogic::rtcToWrite()
{
    TDUR207_RTC base{2020, 1, 1, 0, 0, 0};
    // The 999 ms are dropped, not rounded: the stored second stays 45.
    const TDUR207_RTC rtc = RTCWithDateTime(base, QDate(2024, 4, 4), QTime(22, 48, 45, 999));
    QCOMPARE(rtc.year, uint16_t(2024));
    QCOMPARE(rtc.month, uint16_t(4));
    QCOMPARE(rtc.day, uint16_t(4));
    QCOMPARE(rtc.hour, uint16_t(22));
    QCOMPARE(rtc.minute, uint16_t(48));
    QCOMPARE(rtc.second, uint16_t(45));
    // The PC clock text gives the hour without a leading zero, unlike RTCText's "09:05:07".
    QCOMPARE(PCClockText(QDateTime(QDate(2024, 4, 4), QTime(9, 5, 7))), QStringLiteral("4.4.2024 9:05:07"));
}

QTEST_GUILESS_MAIN(TestLivePageLogic)
#include "tst_livepagelogic.moc"
