// Pages read in every theme: what a user must see stays visible when a
// dark palette is chosen.

#include "app/FormTheme.h"
#include "common/TestPageHost.h"
#include "pages/FormPageInfo.h"
#include "service/FormPageSetup.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest>

class TestQaThemes : public QObject
{
    Q_OBJECT
private slots:
    void uncheckedBoxesShow_data();
    void uncheckedBoxesShow();
    void linkReadable_data();
    void linkReadable();
};

namespace {

double Luma(const QColor &AColor)
{
    return 0.2126 * AColor.red() + 0.7152 * AColor.green() + 0.0722 * AColor.blue();
}

} // namespace

void TestQaThemes::uncheckedBoxesShow_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << QStringLiteral("Windows");
    QTest::newRow("dark") << QStringLiteral("Carbon");
    QTest::newRow("darkest") << QStringLiteral("Obsidian");
}

// The profile quantities of the Nastavení page: an unchecked entry must
// still show its box, not a blank in the list's background.
void TestQaThemes::uncheckedBoxesShow()
{
    QFETCH(QString, theme);
    QVERIFY(ApplyTheme(theme));
    TTestPageHost host;
    QTabWidget tabs;
    tabs.resize(1200, 760);
    auto *sheet = new QWidget;
    tabs.addTab(sheet, QStringLiteral("Nastavení"));
    TPageSetupForm *page = TPageForm::CreatePageDockForm<TPageSetupForm>(sheet, &host);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    auto *list = page->findChild<QListWidget *>(QStringLiteral("CHLBmstream"));
    QVERIFY(list);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);

    const QImage shot = list->viewport()->grab().toImage();
    const QRect row = list->visualItemRect(list->item(1));
    const QColor base = list->palette().color(QPalette::Base);
    const QColor text = list->palette().color(QPalette::Text);
    // The box sits left of the text, within the row's height from its left
    // edge; count pixels there that stand out from the background.
    const int boxArea = row.height() + 2;
    int marked = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x < row.left() + boxArea; ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int d = std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) +
                          std::abs(c.blue() - base.blue());
            if (d > 60)
                ++marked;
        }
    QVERIFY2(marked >= 12, qPrintable(QStringLiteral("%1 marked pixels; text %2 on base %3")
                                          .arg(marked)
                                          .arg(text.name(), base.name())));
}

void TestQaThemes::linkReadable_data()
{
    uncheckedBoxesShow_data();
}

// The maker's product link on the Info page stands out from the page in
// light and dark themes alike.
void TestQaThemes::linkReadable()
{
    QFETCH(QString, theme);
    QVERIFY(ApplyTheme(theme));
    TTestPageHost host;
    QTabWidget tabs;
    tabs.resize(1200, 760);
    auto *sheet = new QWidget;
    tabs.addTab(sheet, QStringLiteral("Info"));
    TPageInfoForm *page = TPageForm::CreatePageDockForm<TPageInfoForm>(sheet, &host);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    auto *link = page->findChild<QLabel *>(QStringLiteral("LDUR207URL"));
    QVERIFY(link);
    const QImage shot = link->grab().toImage();
    const double background = Luma(page->palette().color(QPalette::Window));
    double contrast = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            contrast = std::max(contrast, std::fabs(Luma(shot.pixelColor(x, y)) - background));
    QVERIFY2(contrast >= 80, qPrintable(QString::number(contrast)));
}

QTEST_MAIN(TestQaThemes)
#include "tst_qa_themes.moc"
