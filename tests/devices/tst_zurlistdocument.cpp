// The device list as a document: which file it is bound to after an open or
// a start-up load (a refused file never becomes it), saving, and the
// question about unsaved changes, driven through scripted questions.

#include "devices/ZurListDocument.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers set before each step; every question is recorded as "kind: text".
class TScriptedQuestions : public TZurListQuestions
{
public:
    QStringList Asked;
    // Defaults to cancel, so a yes/no/cancel question that a row did not script stops the action
    // it came from.
    TAskResult YesNo = arCancel;
    // Answer to every OK/Cancel question; false unless a step sets it.
    bool Ok = false;
    // Returned unchanged by the open dialog; an empty string reads as a cancelled dialog.
    QString OpenFile;
    // Returned unchanged by the save dialog; empty means cancelled, and a test may leave it set
    // when no save dialog is expected.
    QString SaveFile;
    QString NewCaption; // empty: the entry dialog is cancelled

    void ShowErrorMessage(const QString &AText) override { Asked << QStringLiteral("error: ") + AText; }
    bool AskOkCancel(const QString &AText) override
    {
        Asked << QStringLiteral("okcancel: ") + AText;
        return Ok;
    }
    TAskResult AskYesNoCancel(const QString &AText) override
    {
        Asked << QStringLiteral("yesnocancel: ") + AText;
        return YesNo;
    }
    QString OpenFileName(const TFileDialogRequest &ARequest) override
    {
        Asked << QStringLiteral("open: ") + ARequest.Title;
        return OpenFile;
    }
    QString SaveFileName(const TFileDialogRequest &ARequest) override
    {
        Asked << QStringLiteral("save: ") + ARequest.Title;
        return SaveFile;
    }
    // Renames the entry only when NewCaption is set; returning false leaves AObj as it came in.
    bool EditZURObj(TQALObj &AObj) override
    {
        Asked << QStringLiteral("edit: ") + AObj.Caption;
        if (NewCaption.isEmpty())
            return false;
        AObj.Caption = NewCaption;
        return true;
    }
};

// The exact record the unsaved-changes question leaves in Asked; saveQuestion expects it as the
// first thing asked after a change.
const QString kChanged = QStringLiteral("yesnocancel: Seznam elektroměrů byl pozměněn. Chcete tyto změny uložit?");

// Writes a list file through TQALList itself, so the document reads a file in its own format; each
// caption becomes one appended entry.
void WriteList(const QString &AFile, const QStringList &ACaptions)
{
    TQALList l;
    for (const QString &c : ACaptions)
        l.Insert()->Caption = c;
    l.SaveToFile(AFile);
}

// Yields an empty array when the file cannot be opened, so a missing file never equals non-empty
// expected bytes.
QByteArray FileBytes(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TTestZurListDocument : public QObject
{
    Q_OBJECT

private slots:
    // The document starts bound to "a.zur" (one entry "A") unless the row
    // loads at start-up; then the chosen or remembered file is opened.
    void open_data()
    {
        // True runs LoadRemembered on the chosen file; false loads a.zur first and then answers
        // the open dialog with it.
        QTest::addColumn<bool>("atStartUp");
        QTest::addColumn<QString>("chosen"); // file name in the folder, "" for a cancelled dialog
        QTest::addColumn<QString>("fileName"); // expected, "" for unnamed
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("errorShown");

        QTest::newRow("another list") << false << "b.zur" << "b.zur" << "Seznam (b)" << QStringList{"B1", "B2"} << false;
        // The JSON file is refused with an error, so the document keeps a.zur's name and its
        // single entry.
        QTest::newRow("refused file keeps the list and its name")
            << false << "cizí.json" << "a.zur" << "Seznam (a)" << QStringList{"A"} << true;
        // A file that does not exist yet takes over the name, while the entry loaded from a.zur
        // stays.
        QTest::newRow("new file names the list") << false << "nový.zur" << "nový.zur" << "Seznam (nový)" << QStringList{"A"} << false;
        QTest::newRow("cancelled dialog") << false << "" << "a.zur" << "Seznam (a)" << QStringList{"A"} << false;
        QTest::newRow("remembered list") << true << "b.zur" << "b.zur" << "Seznam (b)" << QStringList{"B1", "B2"} << false;
        // At start-up nothing was loaded before, so a refused file leaves the document unnamed and
        // empty, with the plain caption.
        QTest::newRow("remembered refused file leaves the list unnamed")
            << true << "cizí.json" << "" << "Seznam elektroměrů" << QStringList{} << true;
        QTest::newRow("remembered missing file keeps its name")
            << true << "nový.zur" << "nový.zur" << "Seznam (nový)" << QStringList{} << false;
    }
    void open()
    {
        QFETCH(bool, atStartUp);
        QFETCH(QString, chosen);
        QFETCH(QString, fileName);
        QFETCH(QString, caption);
        QFETCH(QStringList, entries);
        QFETCH(bool, errorShown);

        QTemporaryDir tmp;
        const QString a = tmp.filePath(QStringLiteral("a.zur"));
        const QString foreign = tmp.filePath(QStringLiteral("cizí.json"));
        // JSON with a devices array that is still not a list file; its bytes are kept to prove no
        // later save wrote over it.
        const QByteArray foreignBytes = "{\"info\":\"něco jiného\",\"devices\":[{\"Caption\":\"X\"}]}\n";
        WriteList(a, {QStringLiteral("A")});
        WriteList(tmp.filePath(QStringLiteral("b.zur")), {QStringLiteral("B1"), QStringLiteral("B2")});
        {
            QFile f(foreign);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(foreignBytes);
        }
        TScriptedQuestions q;
        TZurListDocument doc(q);
        // An empty column value becomes a null name, which the scripted open dialog returns as a
        // cancel.
        const QString file = chosen.isEmpty() ? QString() : tmp.filePath(chosen);
        if (atStartUp) {
            doc.LoadRemembered(file);
        } else {
            // Binding to a.zur first lets the rows check what Open keeps after a refusal or a
            // cancel.
            QCOMPARE(doc.Load(a), TZurListDocument::lrLoaded);
            q.OpenFile = file;
            doc.Open();
        }

        QCOMPARE(doc.FileName(), fileName.isEmpty() ? QString() : tmp.filePath(fileName));
        QCOMPARE(doc.Caption(), caption);
        QStringList got;
        for (int i = 0; i < doc.List().Count(); ++i)
            got << doc.List().Captions(i);
        QCOMPARE(got, entries);
        // Loading, refusing or cancelling must all leave no unsaved changes.
        QVERIFY(!doc.Modified());
        const QStringList errors = q.Asked.filter(QStringLiteral("error: "));
        // At most one error is expected, and none for a cancel or an accepted file.
        QCOMPARE(errors.size(), errorShown ? 1 : 0);
        if (errorShown)
            QVERIFY(errors.first().endsWith(QStringLiteral("Soubor neobsahuje seznam elektroměrů!")));

        // The next save never writes over the refused file.
        q.NewCaption = QStringLiteral("N");
        // The new entry is expected at the end, e.g. index 2 for the B list and 0 for an empty
        // one.
        QCOMPARE(doc.Add(-1), int(entries.size()));
        // Used only in the unnamed start-up row; every other row saves to the name it already has.
        q.SaveFile = tmp.filePath(QStringLiteral("uložený.zur")); // asked only while unnamed
        QVERIFY(doc.Save());
        QCOMPARE(FileBytes(foreign), foreignBytes);
        TQALList saved;
        // Read back from whatever FileName() is after the save, either the old name or the save
        // dialog's file, which must hold one entry more than before.
        saved.LoadFromFile(doc.FileName());
        QCOMPARE(saved.Count(), entries.size() + 1);
    }

    // A list with one added entry, named or not, meets the question about
    // unsaved changes (closing the window, opening another list).
    void saveQuestion_data()
    {
        QTest::addColumn<bool>("named");
        // Kept as int in the table and cast back to TAskResult before it is scripted.
        QTest::addColumn<int>("answer");        // TAskResult
        // "-" means the test expects no save dialog at all; "" means the dialog comes and is
        // cancelled.
        QTest::addColumn<QString>("saveTo");    // the save dialog's answer: "" cancelled, "-" not asked
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<bool>("written");      // the list with the new entry is on disk
        QTest::addColumn<bool>("errorShown");

        QTest::newRow("yes saves to its file") << true << int(arYes) << "-" << true << true << false;
        QTest::newRow("yes on an unnamed list asks for a file") << false << int(arYes) << "k.zur" << true << true << false;
        QTest::newRow("yes, save dialog cancelled") << false << int(arYes) << "" << false << false << false;
        QTest::newRow("yes, file cannot be written") << false << int(arYes) << "chybí/k.zur" << false << false << true;
        QTest::newRow("no drops the changes") << true << int(arNo) << "-" << true << false << false;
        QTest::newRow("cancel keeps them") << true << int(arCancel) << "-" << false << false << false;
    }
    void saveQuestion()
    {
        QFETCH(bool, named);
        QFETCH(int, answer);
        QFETCH(QString, saveTo);
        QFETCH(bool, goOn);
        QFETCH(bool, written);
        QFETCH(bool, errorShown);

        QTemporaryDir tmp;
        const QString a = tmp.filePath(QStringLiteral("a.zur"));
        WriteList(a, {QStringLiteral("A")});
        TScriptedQuestions q;
        TZurListDocument doc(q);
        if (named)
            QCOMPARE(doc.Load(a), TZurListDocument::lrLoaded);
        // A freshly loaded or empty document has no changes, so it lets the caller go on without
        // any question.
        QVERIFY(doc.SaveQuestion()); // nothing changed: nothing asked
        QVERIFY(q.Asked.isEmpty());

        // Set up before Add so it catches the state change the added entry causes.
        QSignalSpy state(&doc, &TZurListDocument::StateChanged);
        q.NewCaption = QStringLiteral("Nový");
        // For the unnamed empty document Count() is 0, so last is -1 and the entry is expected at
        // 0; for a.zur last is 0 and the entry lands at 1.
        const int last = doc.List().Count() - 1;
        QCOMPARE(doc.Add(last), last + 1);
        QVERIFY(doc.Modified());
        QVERIFY(!state.isEmpty());

        q.Asked.clear();
        q.YesNo = TAskResult(answer);
        // Both "-" and "" become a null name, i.e. a cancelled save dialog; "chybí/k.zur" points
        // into a folder that does not exist, so the write fails.
        q.SaveFile = saveTo == QLatin1String("-") || saveTo.isEmpty() ? QString() : tmp.filePath(saveTo);
        QCOMPARE(doc.SaveQuestion(), goOn);
        // value(0) gives an empty string when nothing was asked, so a skipped question also fails
        // this compare.
        QCOMPARE(q.Asked.value(0), kChanged);
        QCOMPARE(q.Asked.filter(QStringLiteral("save: ")).size(), saveTo == QLatin1String("-") ? 0 : 1);
        QCOMPARE(q.Asked.filter(QStringLiteral("error: ")).size(), errorShown ? 1 : 0);
        // Going on means the changes were saved or dropped, which clears Modified; stopping keeps
        // them pending.
        QCOMPARE(doc.Modified(), !goOn);

        // With a cancelled save dialog SaveFile is null, QFile::exists is false and onDisk stays
        // empty, so written must be false.
        const QString target = named ? a : q.SaveFile;
        TQALList onDisk;
        if (QFile::exists(target))
            onDisk.LoadFromFile(target);
        // The last entry on disk being "Nový" marks that the change reached the file; after "no"
        // a.zur still holds only "A".
        QCOMPARE(onDisk.Count() > 0 && onDisk.Captions(onDisk.Count() - 1) == QStringLiteral("Nový"), written);
    }
};

QTEST_GUILESS_MAIN(TTestZurListDocument)
#include "tst_zurlistdocument.moc"
