// Code-table texts and the short event list of warning bits.

#include "meter/DUR207Texts.h"

#include <QTranslator>
#include <QtTest>

namespace {

// Marks every text of the meter's code tables as translated.
class TMarkingTranslator : public QTranslator
{
public:
    // Only texts in the DUR207Texts context get the [en] prefix; the null string returned for any
    // other context leaves those texts untranslated.
    QString translate(const char *AContext, const char *ASource, const char *, int) const override
    {
        return qstrcmp(AContext, "DUR207Texts") == 0 ? QStringLiteral("[en]") + QString::fromUtf8(ASource)
                                                     : QString();
    }
    // The base class would count as empty, having loaded no file. Returning false lets
    // installTranslator report success, which the test checks.
    bool isEmpty() const override { return false; }
};

} // namespace

class TestDUR207Texts : public QObject
{
    Q_OBJECT
private slots:
    // 0x003C sets a loss on one phase and sags on all three, and the sag on the lost phase is
    // dropped. With all bits set no sag appears, because every phase is lost. Groups are joined by
    // a comma and a space, and phases within a group by hyphens.
    void eventFlags_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0x0000u << QString();
        QTest::newRow("loss L1 and L3") << 0x0005u << QStringLiteral("Výpadek-L1-L3");
        QTest::newRow("lost phase not also a sag") << 0x003Cu << QStringLiteral("Výpadek-L1, Podpětí-L2-L3");
        QTest::newRow("sag only on lost phases") << 0x0009u << QStringLiteral("Výpadek-L3");
        QTest::newRow("THD/U and current order") << 0x8040u << QStringLiteral("THD/U, Pořadí-I123");
        QTest::newRow("voltage order") << 0x0080u << QStringLiteral("Pořadí-U123");
        QTest::newRow("over-voltage and overload")
            << 0x2500u << QStringLiteral("Přepětí-L1-L3, Přetížení-L1");
        QTest::newRow("all bits")
            << 0xFFFFu
            << QStringLiteral("Výpadek-L1-L2-L3, Přepětí-L1-L2-L3, Přetížení-L1-L2-L3, THD/U, THD/I, "
                              "Pořadí-I123, Pořadí-U123");
    }
    void eventFlags()
    {
        QFETCH(uint, mask);
        QFETCH(QString, text);
        // The data column is uint, while the function takes the 16-bit mask.
        QCOMPARE(EventFlagsText(static_cast<uint16_t>(mask)), text);
    }

    // Out-of-range codes fall back to Unknown in the result and storage tables, but to ? for the
    // card status.
    void resultCodes()
    {
        QCOMPARE(FsResultText(0), QStringLiteral("OK"));
        QCOMPARE(FsResultText(19), QStringLiteral("INVALID PARAMETER"));
        QCOMPARE(FsResultText(20), QStringLiteral("Unknown"));
        QCOMPARE(StorageStatusText(8), QStringLiteral("INVALID PARAMETER"));
        QCOMPARE(StorageStatusText(9), QStringLiteral("MEMORY ALLOC ERROR"));
        QCOMPARE(StorageStatusText(10), QStringLiteral("Unknown"));
        QCOMPARE(StorageCardStatusText(1), QStringLiteral("NEPŘIPRAVENO"));
        QCOMPARE(StorageCardStatusText(3), QStringLiteral("?"));
    }

    void flagListsInOrderWithMaskSuffix()
    {
        // The list text is the flag text followed by its mask as four hex digits in parentheses.
        // Reading the mask back needs that suffix, and without it the result is 0.
        QCOMPARE(DUR207FlagListText(DUR207ErrorFlags()[0]), QStringLiteral("Chybí kalibrace (0x1000)"));
        QCOMPARE(DUR207FlagMaskFromText(QStringLiteral("Chybí kalibrace (0x1000)")), uint16_t(0x1000));
        QCOMPARE(DUR207FlagMaskFromText(QStringLiteral("Chybí kalibrace")), uint16_t(0));
        // Each group lists its masks from the highest bit down, and all
        // groups together cover errors 13 bits, warnings 16, status 8.
        const std::span<const TDUR207FlagText> groups[] = {DUR207ErrorFlags(), DUR207CurrentWarningFlags(),
                                                          DUR207VoltageWarningFlags(), DUR207StatusFlags()};
        // warnings gathers the union of the current and voltage masks, which must cover all 16
        // bits.
        uint32_t warnings = 0;
        for (const auto &group : groups) {
            for (std::size_t i = 1; i < group.size(); ++i)
                QVERIFY(group[i - 1].mask > group[i].mask);
        }
        for (const auto &f : DUR207CurrentWarningFlags())
            warnings |= f.mask;
        for (const auto &f : DUR207VoltageWarningFlags())
            warnings |= f.mask;
        QCOMPARE(warnings, 0xFFFFu);
        QCOMPARE(DUR207ErrorFlags().size(), std::size_t(13));
        QCOMPARE(DUR207StatusFlags().back().mask, uint16_t(0x0100));
        // Entry 10 of the voltage warnings is the phase-3 loss on bit 0.
        QCOMPARE(DUR207FlagListText(DUR207VoltageWarningFlags()[10]), QStringLiteral("Výpadek - fáze 3 (0x0001)"));
    }

    // Shown texts follow the installed language; the flag table keeps the
    // Czech source, which the collector's metric labels use, and the shown
    // flag text still gives its mask back.
    void shownTextsTranslatedSourcesKept()
    {
        // Texts are taken while the translator is installed and compared only after it is removed,
        // so a failed comparison, which returns from the slot, leaves no translator behind.
        TMarkingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const TDUR207FlagText &flag = DUR207ErrorFlags()[0];
        const QString shown = DUR207FlagListText(flag);
        // 0x8005 yields two parts, each translated on its own before joining.
        const QString events = EventFlagsText(0x8005);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shown, QStringLiteral("[en]Chybí kalibrace (0x1000)"));
        // The translated list text still ends in (0x1000), so the mask is recovered.
        QCOMPARE(DUR207FlagMaskFromText(shown), uint16_t(0x1000));
        QCOMPARE(QString::fromUtf8(flag.text), QStringLiteral("Chybí kalibrace"));
        QCOMPARE(events, QStringLiteral("[en]Výpadek-L1-L3, [en]Pořadí-I123"));
    }

    // FillMeterBaudList replaces what the list held, as the dropped stale entry shows.
    void baudListAndNames()
    {
        QStringList list{QStringLiteral("stale")};
        FillMeterBaudList(list);
        QCOMPARE(list, QStringList({"9600Bd", "19200Bd", "38400Bd", "57600Bd", "115200Bd"}));
        QCOMPARE(DUR207ProfileName(2), QStringLiteral("P2 - Denní profil, agregace po 1/4h"));
        QCOMPARE(DUR207ProfileCaption(4), QStringLiteral("P4 (měsíční agregace)"));
        // Unknown profile or item numbers give an empty string, not a placeholder.
        QCOMPARE(DUR207ProfileName(0), QString());
        QCOMPARE(DUR207MStreamItemDesignation(35), QStringLiteral("Temp [°C]"));
        QCOMPARE(DUR207MStreamItemDesignation(37), QStringLiteral("TICKS"));
        QCOMPARE(DUR207MStreamItemDesignation(38), QString());
    }
};

QTEST_GUILESS_MAIN(TestDUR207Texts)
#include "tst_dur207texts.moc"
