// The viewer in English: the built-in catalogue is installed as at start-up,
// the window connects to the simulated meter and shows an archive, and every
// tab, menu and window is walked. Any visible text still in Czech fails the
// test: a text with a Czech letter, or a whole text that the catalogue
// translates to something else (so an untranslated "Hodiny" is caught too).
// Texts painted by the charts themselves are not widgets and are looked at
// in pictures instead.

#include "app/FormMain.h"
#include "app/FormPageZur.h"
#include "archive/Archive.h"
#include "base/Language.h"
#include "common/RecordingDialogs.h"
#include "devices/ZurList.h"
#include "storage/FormPageStorage.h"

#include "DUR207Simulator.h"
#include "SimOptions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractAxis>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QXmlStreamReader>

#include <functional>
#include <set>

namespace {

// Texts that are Czech on purpose in every language.
const QStringList kDeliberate = {
    QStringLiteral("Čeština"), // the language list names each language in its own words
};

// Letters with Czech diacritics; any one of them in a visible line flags it.
const QString kCzechLetters = QStringLiteral("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");

// Source texts of the catalogue whose English differs: a visible text equal
// to one of them was left untranslated.
std::set<QString> TranslatedSources()
{
    std::set<QString> out;
    // The catalogue is found under ROVAV_SOURCE_DIR; without it the set stays empty and only the
    // letter check is left.
    QFile f(qEnvironmentVariable("ROVAV_SOURCE_DIR") + QStringLiteral("/translations/rovav_en.ts"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Within a message the source comes before its translation, so source still holds the text
        // the translation belongs to.
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            const QString english = xml.readElementText();
            // Only sources whose English is non-empty and different are kept, so a text that is
            // the same in both languages, such as a number or unit, does not flag.
            if (!english.isEmpty() && english != source)
                out.insert(source.trimmed());
        }
    }
    return out;
}

// Turns rich text into plain text, drops every '&' (mnemonic markers such as "&File" become
// "File") and trims.
QString Plain(const QString &AText)
{
    QString t = Qt::mightBeRichText(AText) ? QTextDocumentFragment::fromHtml(AText).toPlainText() : AText;
    t.remove(QLatin1Char('&'));
    return t.trimmed();
}

class TTextWalker
{
public:
    explicit TTextWalker(std::set<QString> ASources) : FSources(std::move(ASources)) {}

    QStringList Offenders() const { return FOffenders; }
    // A text the meter reports about itself (its description): data, shown
    // as the meter holds it in any language.
    void AddData(const QString &AText) { FData << AText; }
    int Seen() const { return FSeen; }

    void Check(const QString &AText, const QString &AWhere)
    {
        QString text = Plain(AText);
        // Meter-reported texts are replaced by an ellipsis first, so data in Czech does not count
        // as an untranslated text.
        for (const QString &data : FData)
            text.replace(data, QStringLiteral("…"));
        if (text.isEmpty())
            return;
        // Counts each non-empty text, checked or not, for the final check that the walk saw
        // enough.
        ++FSeen;
        // Lines are checked one by one, so a single Czech line in a longer text is caught and
        // reported alone.
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const QString l = line.trimmed();
            if (l.isEmpty() || kDeliberate.contains(l))
                continue;
            const bool letters = std::any_of(l.begin(), l.end(), [](QChar c) { return kCzechLetters.contains(c); });
            if (letters || FSources.count(l)) {
                // A text found again elsewhere is not listed twice.
                if (!FTexts.count(l)) { // each text once, where it was seen first
                    FTexts.insert(l);
                    FOffenders << QStringLiteral("%1: \"%2\"").arg(AWhere, l);
                }
            }
        }
    }

    // Every visible text of AWidget and its visible children, and the texts
    // of the menus they own (shown on demand).
    void Walk(QWidget *AWidget, const QString &AWhere)
    {
        Check(AWidget->windowTitle(), AWhere + QStringLiteral(" (title)"));
        // findChildren returns all descendants, not only direct children, and the widget itself is
        // put first.
        QList<QWidget *> widgets = AWidget->findChildren<QWidget *>();
        widgets.prepend(AWidget);
        for (QWidget *w : widgets) {
            // Menus are kept even when hidden, as they show only on demand.
            if (!w->isVisibleTo(AWidget->window()) && !qobject_cast<QMenu *>(w))
                continue;
            const QString where = AWhere + QLatin1Char('/') + Name(w);
            Check(w->toolTip(), where + QStringLiteral(" (tooltip)"));
            // The first matching type wins, so each widget is checked as one kind only.
            if (auto *menu = qobject_cast<QMenu *>(w)) {
                Check(menu->title(), where);
                for (QAction *a : menu->actions())
                    if (a->isVisible())
                        Check(a->text(), where + QLatin1Char('/') + Name(a));
            } else if (auto *l = qobject_cast<QLabel *>(w))
                Check(l->text(), where);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                Check(b->text(), where);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                Check(g->title(), where);
            else if (auto *bar = qobject_cast<QTabBar *>(w)) {
                // Hidden tabs are skipped.
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->isTabVisible(i))
                        Check(bar->tabText(i), where + QStringLiteral("[%1]").arg(i));
            } else if (auto *c = qobject_cast<QComboBox *>(w)) {
                // Every combo item is checked, not just the one currently shown.
                for (int i = 0; i < c->count(); ++i)
                    Check(c->itemText(i), where + QStringLiteral("[%1]").arg(i));
            } else if (auto *e = qobject_cast<QLineEdit *>(w))
                Check(e->placeholderText(), where + QStringLiteral(" (placeholder)"));
            else if (auto *pt = qobject_cast<QPlainTextEdit *>(w))
                Check(pt->toPlainText(), where);
            else if (auto *te = qobject_cast<QTextEdit *>(w))
                Check(te->toPlainText(), where);
            else if (auto *view = qobject_cast<QAbstractItemView *>(w))
                WalkModel(view, where);
            else if (auto *cv = qobject_cast<QChartView *>(w))
                WalkChart(cv->chart(), where);
        }
    }

private:
    std::set<QString> FSources;
    QStringList FOffenders;
    std::set<QString> FTexts;
    QStringList FData;
    int FSeen = 0;

    // Falls back to the class name when a widget or action has no object name.
    static QString Name(const QObject *AObject)
    {
        return AObject->objectName().isEmpty() ? QString::fromLatin1(AObject->metaObject()->className())
                                               : AObject->objectName();
    }

    void WalkModel(QAbstractItemView *AView, const QString &AWhere)
    {
        const QAbstractItemModel *m = AView->model();
        if (!m)
            return;
        for (int c = 0; c < m->columnCount(); ++c)
            Check(m->headerData(c, Qt::Horizontal).toString(), AWhere + QStringLiteral(" (column %1)").arg(c));
        // At most 400 rows per view keep the walk short on long tables.
        const int rows = qMin(m->rowCount(), 400);
        for (int r = 0; r < rows; ++r) {
            Check(m->headerData(r, Qt::Vertical).toString(), AWhere + QStringLiteral(" (row %1)").arg(r));
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                Check(m->data(i).toString(), AWhere + QStringLiteral(" (%1,%2)").arg(r).arg(c));
                Check(m->data(i, Qt::ToolTipRole).toString(), AWhere + QStringLiteral(" (%1,%2 tooltip)").arg(r).arg(c));
            }
        }
    }

    // Titles, axis titles and legend labels that the chart draws itself.
    void WalkChart(QChart *AChart, const QString &AWhere)
    {
        if (!AChart)
            return;
        Check(AChart->title(), AWhere + QStringLiteral(" (chart title)"));
        for (QAbstractAxis *axis : AChart->axes())
            Check(axis->titleText(), AWhere + QStringLiteral(" (axis)"));
        for (QLegendMarker *marker : AChart->legend()->markers())
            if (marker->isVisible())
                Check(marker->label(), AWhere + QStringLiteral(" (legend)"));
    }
};

std::unique_ptr<TDUR207Simulator> StartSim()
{
    TSimOptions o;
    // The simulated meter starts at the current local time with a fixed seed and two days of
    // history, so every run shows comparable data.
    ParseSimDateTime(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), o.Meter.Start);
    // The port actually used is read back through TcpPort() when the window connects.
    o.TcpPort = 0;
    o.Meter.Unit = 1;
    o.Meter.Seed = 7;
    o.Meter.HistoryDays = 2;
    auto sim = std::make_unique<TDUR207Simulator>(o);
    sim->Start();
    return sim;
}

// Runs AOpen, which shows a modal dialog, walks the dialog once it is up
// and closes it.
void WalkModal(TTextWalker &AWalker, const QString &AWhere, const std::function<void()> &AOpen)
{
    // AOpen blocks in the modal dialog's own event loop, so a 50 ms timer does the walking from
    // inside it.
    bool walked = false;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Waits up to 100 ticks, about five seconds, for a modal widget; if none appears walked
        // stays false and the check below fails with AWhere.
        if (!modal && ++ticks < 100)
            return;
        poll.stop();
        if (!modal)
            return;
        // qWait runs events inside the dialog's loop, so it can fill in before being walked.
        QTest::qWait(300); // let it fill in
        AWalker.Walk(modal, AWhere);
        walked = true;
        // Rejecting or closing ends the modal loop, so AOpen returns.
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
        else
            modal->close();
    });
    poll.start(50);
    AOpen();
    poll.stop();
    QVERIFY2(walked, qPrintable(AWhere));
}

} // namespace

class TTestEnglishGui : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The English catalogue is installed before any window exists, so every widget is built in
        // English.
        QVERIFY(InstallUiLanguage(TUiLanguage::English));
        QCOMPARE(CurrentUiLanguage(), TUiLanguage::English);
    }

    void everyScreenIsEnglish()
    {
        auto sim = StartSim();
        QTemporaryDir dir;
        const QString archiveFile = dir.filePath(QStringLiteral("fleet.sqlite"));
        {
            QString error;
            // The archive gets one meter record and is closed when this scope ends, before the
            // window opens it again through the ini file.
            auto archive = TArchive::Open(QStringLiteral("sqlite:") + archiveFile, &error);
            QVERIFY2(archive, qPrintable(error));
            QVERIFY(archive->StoreMeter({QStringLiteral("2070001"), QStringLiteral("DUR207"), QStringLiteral("1.00"),
                                         QStringLiteral("Line 1"), QStringLiteral("TCP 127.0.0.1:502")}));
        }
        const QString ini = dir.filePath(QStringLiteral("rovav.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The ini points the window's archive setting at that file.
            f.write("[Archive]\nUrl=sqlite:" + archiveFile.toUtf8() + "\n");
        }

        TRecordingDialogs dialogs;
        TMainForm form({ini, &dialogs});
        form.resize(1280, 860);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *logo = form.findChild<QLabel *>(QStringLiteral("ImageLogo"));
        QVERIFY(logo);
        // This click comes before any walk, so the extra page it reveals is among the tabs walked
        // below.
        QTest::mouseClick(logo, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier); // "Kalibrace" too

        TTextWalker walker(TranslatedSources());
        // How the simulated meter describes itself, treated as data in any language.
        walker.AddData(QStringLiteral("Simulovaný elektroměr")); // how the simulated meter describes itself
        // A first walk before connecting covers the texts shown only while disconnected.
        walker.Walk(&form, QStringLiteral("window (not connected)"));

        TQALObj entry;
        entry.Caption = QStringLiteral("Line 1");
        entry.UnitID = 1;
        entry.PortType = qptTCP;
        entry.Host = QStringLiteral("127.0.0.1");
        entry.Port = sim->TcpPort();
        form.Connect(&entry);
        // The tabs are walked only once the connection is up, at most five seconds later.
        QTRY_VERIFY_WITH_TIMEOUT(form.ZurConnected(), 5000);

        QTabWidget *tabs = form.Tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            // A wait of 1.5 s per tab lets the page refresh a few times and fill in its texts.
            QTest::qWait(1500); // a few refreshes of the page
            walker.Walk(&form, QStringLiteral("tab %1").arg(i));
        }

        // The windows and dialogs of the main menu.
        for (const char *name : {"MITraffic", "MIRawRequest"}) {
            auto *action = form.MainMenu()->findChild<QAction *>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            action->trigger();
            QTest::qWait(300);
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top != &form && top->isVisible() && !qobject_cast<QMenu *>(top))
                    walker.Walk(top, QString::fromLatin1(name));
        }
        // These two open modal dialogs, so they go through WalkModal.
        for (const char *name : {"MIBusScan", "MIArchive"}) {
            auto *action = form.MainMenu()->findChild<QAction *>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            WalkModal(walker, QString::fromLatin1(name), [action] { action->trigger(); });
        }
        auto *storage = qobject_cast<TPageStorageForm *>(form.Page(TMainForm::tabStorage));
        QVERIFY(storage);
        // The report dialog is opened from the storage page rather than from the menu.
        WalkModal(walker, QStringLiteral("report dialog"), [storage] { storage->OpenReport(); });

        // Messages that went through the dialog layer on the way.
        for (const auto &call : dialogs.Calls)
            walker.Check(call.Text, QStringLiteral("message"));

        // Over 200 non-empty texts guard against a walk that found almost nothing and passed.
        QVERIFY(walker.Seen() > 200);
        for (const QString &o : walker.Offenders())
            qInfo().noquote() << "Czech:" << o;
        QVERIFY2(walker.Offenders().isEmpty(),
                 qPrintable(QStringLiteral("%1 texts left in Czech (listed above)").arg(walker.Offenders().size())));
    }
};

QTEST_MAIN(TTestEnglishGui)
#include "tst_english_gui.moc"
