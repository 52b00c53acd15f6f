// The file named on the viewer's command line, opened in the main window:
// a device list replaces the list, a firmware package lands on the FirmWare
// page, and anything else ends in one error box with the list untouched.

#include "app/FormMain.h"
#include "app/FormStartFile.h"
#include "common/RecordingDialogs.h"
#include "devices/ZurList.h"
#include "service/FWPTools.h"
#include "service/FormPageFW.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes a device list with a single entry whose caption is ACaption, so the test can tell which
// list is open from its first item's caption. Returns APath so the call can feed a variable
// directly.
QString WriteList(const QString &APath, const QString &ACaption)
{
    TQALList list;
    TQALObj *e = list.Insert();
    e->Caption = ACaption;
    e->PortType = qptTCP;
    e->Host = QStringLiteral("127.0.0.1");
    e->Port = 1502;
    list.SaveToFile(APath);
    return APath;
}

QString WritePackage(const QString &APath, uint32_t AVersion)
{
    // The 256 image bytes follow the pattern i * 7 + 3, so the image is not all zeros.
    QByteArray image(256, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + 3);
    TFWPData fwp;
    fwp.SetAPI_Name(QStringLiteral("DUR207"));
    fwp.API().SetIntelhex(TIntelHex::MakeIntelhex(0, image));
    // The CRC stored in the package is taken from the image just set, so the package's own check
    // matches.
    fwp.SetAPI_CRC32(fwp.API().CRC32());
    // The date is passed as a day count from 30 December 1899, and AVersion becomes the package's
    // version number.
    fwp.SetFW(TFWInfo{{AVersion, double(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 1))), 0}, QStringLiteral("test")});
    fwp.SaveToFile(APath);
    return APath;
}

// Writes raw bytes to make the broken and unknown fixtures. If the file cannot be opened, nothing
// is written and the path is still returned, so the file is then simply missing.
QString WriteBytes(const QString &APath, const QByteArray &ABytes)
{
    QFile f(APath);
    if (f.open(QIODevice::WriteOnly))
        f.write(ABytes);
    return APath;
}

} // namespace

class TestStartFile : public QObject
{
    Q_OBJECT
private slots:
    // In each row, errors is the number of error boxes expected. An empty listFile means the list
    // opened before the file must still be in place.
    void open_data()
    {
        QTest::addColumn<QString>("file");      // in the fixture folder
        QTest::addColumn<QString>("listFile");  // the list's file afterwards ("" = the one open before)
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("fileVer");   // FirmWare page's package version ("" = not checked)
        QTest::addColumn<int>("errors");
        QTest::newRow("device list") << "other.zur" << "other.zur" << int(TMainForm::tabInfo) << "" << 0;
        QTest::newRow("firmware package") << "new.fwp" << "" << int(TMainForm::tabFW) << "new" << 0;
        // broken.zur holds cut-off JSON, so it fails to load as a list.
        QTest::newRow("unreadable list keeps the open one") << "broken.zur" << "" << int(TMainForm::tabInfo) << ""
                                                          << 1;
        QTest::newRow("unreadable package") << "broken.fwp" << "" << int(TMainForm::tabFW) << "" << 1;
        // gone.zur is never written, which gives the missing-file case.
        QTest::newRow("missing file") << "gone.zur" << "" << int(TMainForm::tabInfo) << "" << 1;
        QTest::newRow("unknown kind") << "notes.txt" << "" << int(TMainForm::tabInfo) << "" << 1;
    }
    void open()
    {
        QFETCH(QString, file);
        QFETCH(QString, listFile);
        QFETCH(int, tab);
        QFETCH(QString, fileVer);
        QFETCH(int, errors);
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        const QString first = WriteList(dir.filePath(QStringLiteral("first.zur")), QStringLiteral("První"));
        WriteList(dir.filePath(QStringLiteral("other.zur")), QStringLiteral("Druhý"));
        const QString package = WritePackage(dir.filePath(QStringLiteral("new.fwp")), 7);
        WriteBytes(dir.filePath(QStringLiteral("broken.zur")), "{\"not\": \"a list\"");
        WriteBytes(dir.filePath(QStringLiteral("broken.fwp")), "garbage");
        WriteBytes(dir.filePath(QStringLiteral("notes.txt")), "text");

        // Each expected error box is scripted in advance. Remaining() == 0 afterwards proves every
        // scripted box was shown, and the count of "error" texts proves no others were.
        TRecordingDialogs d;
        for (int i = 0; i < errors; ++i)
            d.Error();
        TMainForm form({QString(), &d});
        // A list is open before the start file is handled, so the rows that must keep it have
        // something to compare against.
        QCOMPARE(form.ListDocument().Load(first), TZurListDocument::lrLoaded);
        form.show();
        OpenStartFile(form, ParseStartArguments({dir.filePath(file)}));

        QCOMPARE(d.Remaining(), 0);
        QCOMPARE(d.Texts(QStringLiteral("error")).size(), errors);
        // For an empty listFile, both the file name and the first caption must still be those of
        // first.zur.
        QCOMPARE(form.ListFileName(), listFile.isEmpty() ? first : dir.filePath(listFile));
        QCOMPARE(form.ListData().Items(0).Caption,
                 listFile.isEmpty() ? QStringLiteral("První") : QStringLiteral("Druhý"));
        QCOMPARE(form.Tabs()->currentIndex(), tab);
        // The expected version is read back from the same package rather than taken from the
        // number 7 written into it. The page and its EFileVer field must then show the loader's
        // text for that version.
        if (!fileVer.isEmpty()) {
            TFWPData expected;
            expected.LoadFromFile(package);
            auto *page = qobject_cast<TPageFWForm *>(form.Page(TMainForm::tabFW));
            QVERIFY(page);
            QCOMPARE(page->FWP().VersionNumber(), expected.VersionNumber());
            QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("EFileVer"))->text(), expected.VersionNumber());
        }
    }
};

QTEST_MAIN(TestStartFile)
#include "tst_startfile.moc"
