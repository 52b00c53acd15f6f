// The language of the user interface: which one a locale and a stored choice
// give, and the built-in English catalogue going in and out.

#include "base/Language.h"

#include <QCoreApplication>
#include <QTest>

class TTestLanguage : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a stored choice, a system locale and the expected language code. A usable
    // choice wins over the locale, with case and region ignored. Otherwise Czech, Slovak and the
    // plain C locale give Czech, and every other locale gives English.
    void resolve_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Czech locale") << "" << "cs_CZ" << "cs";
        QTest::newRow("Slovak locale reads Czech") << "" << "sk_SK" << "cs";
        QTest::newRow("plain C locale: the program's own texts") << "" << "C" << "cs";
        QTest::newRow("English locale") << "" << "en_US" << "en";
        QTest::newRow("any other language: English") << "" << "de_DE" << "en";
        QTest::newRow("choice beats a Czech locale") << "en" << "cs_CZ" << "en";
        QTest::newRow("choice beats an English locale") << "cs" << "en_GB" << "cs";
        QTest::newRow("choice with region and case") << "EN-gb" << "cs_CZ" << "en";
        QTest::newRow("unknown choice follows the locale") << "xx" << "de_AT" << "en";
        QTest::newRow("blank choice follows the locale") << "  " << "cs_CZ" << "cs";
    }
    void resolve()
    {
        QFETCH(QString, choice);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(UiLanguageCode(ResolveUiLanguage(choice, QLocale(locale))), expected);
    }

    void catalogueInAndOut()
    {
        const char *source = "Jazyk";
        // The test expects Czech to be current at the start and leaves it current at the end.
        // Installing English makes translate return the English catalogue's text; installing Czech
        // again brings back the source text.
        QCOMPARE(CurrentUiLanguage(), TUiLanguage::Czech);
        QVERIFY(InstallUiLanguage(TUiLanguage::English));
        QCOMPARE(CurrentUiLanguage(), TUiLanguage::English);
        QCOMPARE(QCoreApplication::translate("TProgramTab", source), QStringLiteral("Language"));
        QVERIFY(InstallUiLanguage(TUiLanguage::Czech));
        QCOMPARE(CurrentUiLanguage(), TUiLanguage::Czech);
        QCOMPARE(QCoreApplication::translate("TProgramTab", source), QStringLiteral("Jazyk"));
    }
};

QTEST_GUILESS_MAIN(TTestLanguage)
#include "tst_language.moc"
