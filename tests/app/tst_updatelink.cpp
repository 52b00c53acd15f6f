// The update check on the "Program" tab's widgets: label, link states, tab
// mark and questions, against a local HTTP server.

#include "TinyHttpServer.h"
#include "app/FormUpdateLink.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "common/RecordingDialogs.h"
#pragma GCC diagnostic pop

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

class TestUpdateLink : public QObject
{
    Q_OBJECT
private slots:
    void declinedThenClickedLink();
};

void TestUpdateLink::declinedThenClickedLink()
{
    TTinyHttpServer server;
    server.Set("/rovav/rovav.inf",
               {200, "[ROVAV]\r\nVersion=1.2.10.0\r\nURL=" + server.Url(QStringLiteral("/s.exe")).toUtf8() + "\r\n", {}});
    server.Set("/s.exe", {200, QByteArray(5000, 'x'), {}});
    QTabWidget tabs;
    auto *program = new QWidget;
    tabs.addTab(new QWidget, QStringLiteral("Info"));
    tabs.addTab(program, QStringLiteral("Program"));
    QLabel web;
    QLabel link;
    link.hide();
    TRecordingDialogs dialogs;
    int closed = 0;
    TFormUpdateLink update({&web, &link, &tabs, program}, dialogs, [] { return true; }, [&] { ++closed; }, false);
    QTemporaryDir temp;
    update.Check().SetTempFolder(temp.path());

    dialogs.OkCancel(false); // not now
    QSignalSpy checked(&update.Check(), &TUpdateCheck::versionCheckDone);
    update.Start(QStringLiteral("1.2.9.99"), server.Url(QStringLiteral("/rovav/rovav.inf")));
    QVERIFY(checked.wait(5000));
    QCOMPARE(web.text(), QStringLiteral("1.2.10.0"));
    QCOMPARE(tabs.tabText(1), QStringLiteral("Program (!)"));
    QVERIFY(!link.isHidden());
    QVERIFY(link.text().contains(QStringLiteral("aktualizovat...")));
    QVERIFY(link.textInteractionFlags() & Qt::LinksAccessibleByMouse);

    // A later click downloads; fetched over http the installer is never
    // started: an error box says so instead of the final question.
    dialogs.Error();
    QSignalSpy done(&update.Check(), &TUpdateCheck::installerDone);
    emit link.linkActivated(QStringLiteral("update:"));
    QCOMPARE(link.text(), QStringLiteral("Stahuje se..."));
    QCOMPARE(link.textInteractionFlags(), Qt::NoTextInteraction);
    QVERIFY(done.wait(5000));
    QCOMPARE(link.text(), QString());
    QCOMPARE(closed, 0);
    QCOMPARE(dialogs.Texts(QStringLiteral("okcancel")), QStringList{QStringLiteral("Stáhnout nyní aktualizaci programu?")});
    QCOMPARE(dialogs.Texts(QStringLiteral("error")).size(), 1);
    QVERIFY(dialogs.Texts(QStringLiteral("error")).first().contains(QStringLiteral("nezabezpečeným spojením")));
    QCOMPARE(tabs.tabText(1), QStringLiteral("Program (!)"));
    QCOMPARE(QFileInfo(temp.filePath(QStringLiteral("s.exe"))).size(), 5000);
}

QTEST_MAIN(TestUpdateLink)
#include "tst_updatelink.moc"
