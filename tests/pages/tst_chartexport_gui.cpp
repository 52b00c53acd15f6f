// "Uložit do souboru..." of a chart: the filter the user chose decides the
// format and the ending, and a name rewritten after the dialog is never
// written over an existing file without asking.

#include "common/RecordingDialogs.h"
#include "pages/FormChartExport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The expected filter list is these three joined in this order, and kJpg is the preselected one.
const QString kBmp = QStringLiteral("Soubor Bitmap (bmp) (*.bmp)");
const QString kEmf = QStringLiteral("Soubor Metafile (emf) (*.emf)");
const QString kJpg = QStringLiteral("Soubor JPEG (jpg) (*.jpg)");
// Written into files that exist beforehand, so a file left alone can be told from a new picture.
const QByteArray kOld = "old contents";

// Returns an empty array when the file cannot be opened, so a missing file matches neither kOld
// nor a signature.
QByteArray Head(const QString &AFile, int ASize)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.read(ASize) : QByteArray();
}

// A small solid picture; only the format of the written file is checked.
QImage Picture()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(255, 128, 64));
    return image;
}

} // namespace

class TestChartExport : public QObject
{
    Q_OBJECT
private slots:
    void savedByChosenFilter_data()
    {
        QTest::addColumn<QString>("filter"); // empty: the preselected filter left alone
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("replace"); // the answer to the overwrite question
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("magic"); // empty: the existing file kept
        QTest::addColumn<bool>("asked");

        // The rows check each written file by the signature bytes at its start.
        const QByteArray jpeg("\xFF\xD8\xFF");
        // An empty filter leaves the preselected JPEG filter, and ".jpg" is added to the bare
        // name.
        QTest::newRow("jpeg preselected, no ending typed") << QString() << "graf" << "" << false << "graf.jpg" << jpeg << false;
        QTest::newRow("bitmap chosen, no ending typed") << kBmp << "graf" << "" << false << "graf.bmp" << QByteArray("BM") << false;
        // The chosen filter wins over the typed ending: "graf.jpg" is written as "graf.bmp".
        QTest::newRow("bitmap chosen, jpg typed") << kBmp << "graf.jpg" << "" << false << "graf.bmp" << QByteArray("BM") << false;
        QTest::newRow("metafile chosen") << kEmf << "graf.emf" << "" << false << "graf.emf" << QByteArray("\x01\x00\x00\x00", 4)
                                         << false;
        // Only the part after the last dot is replaced, so "graf.2024" survives.
        QTest::newRow("only the last ending replaced") << kJpg << "graf.2024.png" << "" << false << "graf.2024.jpg" << jpeg
                                                       << false;
        // The typed name itself exists, so the dialog's own overwrite prompt covered it and no
        // second question is asked.
        QTest::newRow("typed name exists: the dialog asked") << kBmp << "graf.bmp" << "graf.bmp" << false << "graf.bmp"
                                                             << QByteArray("BM") << false;
        // The rewrite turns "graf.png" into an existing "graf.jpg", so the export asks; the answer
        // true writes over it.
        QTest::newRow("rewritten name exists, replaced") << kJpg << "graf.png" << "graf.jpg" << true << "graf.jpg" << jpeg
                                                         << true;
        // Answering no makes the export return false and leaves kOld in "graf.jpg".
        QTest::newRow("rewritten name exists, kept") << kJpg << "graf.png" << "graf.jpg" << false << "graf.jpg" << QByteArray()
                                                     << true;
        // The typed "graf.png" exists, but the picture goes to "graf.bmp", so no question is asked
        // and the png keeps kOld.
        QTest::newRow("other file of the typed name untouched") << kBmp << "graf.png" << "graf.png" << false << "graf.bmp"
                                                                << QByteArray("BM") << false;
    }
    void savedByChosenFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(bool, replace);
        QFETCH(QString, saved);
        QFETCH(QByteArray, magic);
        QFETCH(bool, asked);
        // A fresh temporary folder per row keeps files of earlier rows out of the way.
        QTemporaryDir dir;
        if (!existing.isEmpty()) {
            QFile f(dir.filePath(existing));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kOld);
        }
        TRecordingDialogs d;
        d.SaveFile(dir.filePath(typed), filter);
        // The question answer is queued only for rows that expect one; Remaining() == 0 then shows
        // every queued answer was used.
        if (asked)
            d.OkCancel(replace);
        QWidget owner;
        // The export returns true exactly when a picture was written.
        QCOMPARE(ExportChartPicture(&owner, d, Picture), !magic.isEmpty());
        QCOMPARE(d.Remaining(), 0);
        QCOMPARE(d.Texts(QStringLiteral("okcancel")).size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(d.Texts(QStringLiteral("okcancel")).value(0),
                     QStringLiteral("Soubor \"%1\" již existuje. Chcete ho přepsat?").arg(saved));
        if (magic.isEmpty()) {
            QCOMPARE(Head(dir.filePath(saved), 100), kOld);
        } else {
            QCOMPARE(Head(dir.filePath(saved), int(magic.size())), magic);
            // For the metafile, the header is also checked at offset 40.
            if (magic.startsWith('\x01'))
                QCOMPARE(Head(dir.filePath(saved), 44).mid(40), QByteArray(" EMF"));
        }
        if (existing == typed && typed != saved) // a file the rewrite did not aim at
            QCOMPARE(Head(dir.filePath(typed), 100), kOld);

        // Every row has to open the same dialog: title, all three filters separated by ";;", JPEG
        // preselected and the overwrite prompt on.
        const TFileDialogRequest &request = d.FileRequests.constLast();
        QCOMPARE(request.Title, QStringLiteral("Exportovat graf do souboru"));
        QCOMPARE(request.Filter, QStringList({kBmp, kEmf, kJpg}).join(QStringLiteral(";;")));
        QCOMPARE(d.SelectedFilters, QStringList{kJpg});
        QVERIFY(request.PromptOverwrite);
    }

    // The real save dialog opens on the preselected filter and answers with
    // the one the user chose.
    void widgetDialogAnswersChosenFilter()
    {
        QTemporaryDir dir;
        const QString typed = dir.filePath(QStringLiteral("graf"));
        QString opened;
        // The zero timer fires once the modal dialog's event loop runs; it plays the user, picking
        // BMP and a name.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Without a dialog, opened stays empty and the comparison below fails.
            if (!dialog)
                return;
            opened = dialog->selectedNameFilter();
            // When the environment variable names a folder, a picture of the dialog is saved
            // there.
            const QString shots = qEnvironmentVariable("ROVAV_SCREENSHOTS");
            if (!shots.isEmpty())
                dialog->grab().save(shots + QStringLiteral("/export_dialog.png"));
            dialog->selectNameFilter(kBmp);
            dialog->selectFile(typed);
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept() checks the name as a click would
        });
        TWidgetDialogProvider provider;
        TFileDialogRequest request;
        request.Title = QStringLiteral("Exportovat graf do souboru");
        request.Filter = ChartPictureFilters().join(QStringLiteral(";;"));
        request.PromptOverwrite = true;
        // Blocks until the timer's lambda accepts the dialog.
        const TSaveFileChoice choice = provider.SaveFileChoice(nullptr, request, ChartPictureDefaultFilter());
        QCOMPARE(opened, kJpg);
        QCOMPARE(choice.Filter, kBmp);
        QCOMPARE(choice.FileName, typed);
    }

    void cancelledWritesNothing()
    {
        TRecordingDialogs d;
        d.SaveFile(QString());
        bool asked = false;
        // Cancelling must return false before the picture callback is ever called.
        QVERIFY(!ExportChartPicture(nullptr, d, [&] { asked = true; return Picture(); }));
        QVERIFY(!asked);
    }

    void unwritableFolderIsReported()
    {
        TRecordingDialogs d;
        // The folder does not exist, so writing fails. The error text names the path after the
        // ".bmp" ending has been added.
        d.SaveFile(QStringLiteral("/nonexistent-folder/graf"), kBmp).Error();
        QVERIFY(!ExportChartPicture(nullptr, d, Picture));
        QCOMPARE(d.Texts(QStringLiteral("error")).value(0),
                 QStringLiteral("Soubor \"/nonexistent-folder/graf.bmp\" nelze uložit!"));
    }
};

// A full QApplication is needed because the widget dialog test opens a real QFileDialog.
QTEST_MAIN(TestChartExport)
#include "tst_chartexport_gui.moc"
