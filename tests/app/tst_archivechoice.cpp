// The viewer's archive choice: which URLs may be stored, that the settings
// file keeps everything else and never a password, and that a reader never
// creates an archive that is not there.

#include "app/ArchiveChoice.h"
#include "archive/Archive.h"
#include "base/IniFileLS.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TTestArchiveChoice : public QObject
{
    Q_OBJECT
private slots:
    void checkUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sqlite file") << "sqlite:/tmp/a.sqlite" << true;
        QTest::newRow("sqlite without file") << "sqlite:" << false;
        QTest::newRow("postgresql") << "postgresql://rovav@db.example:5432/energy" << true;
        QTest::newRow("postgresql socket folder") << "postgresql://rovav@/energy?host=/run/postgresql" << true;
        QTest::newRow("postgresql with password") << "postgresql://rovav:secret@db/energy" << false;
        QTest::newRow("postgresql without database") << "postgresql://rovav@db/" << false;
        QTest::newRow("other scheme") << "mysql://db/energy" << false;
    }
    void checkUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QCOMPARE(TArchiveChoice::CheckUrl(url).isEmpty(), accepted);
        TArchiveChoice choice(QStringLiteral("sqlite:/before.sqlite"));
        QCOMPARE(choice.SetUrl(url), accepted);
        QCOMPARE(choice.Url(), accepted ? url : QStringLiteral("sqlite:/before.sqlite"));
    }

    void settingsKeepOtherKeysAndNoPassword()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rovav.ini"));
        {
            TIniFileLocaleSafe ini;
            ini.WriteString(QStringLiteral("Main"), QStringLiteral("LastFileName"), QStringLiteral("x.zur"));
            ini.SaveToFile(file);
        }
        TArchiveChoice choice;
        QVERIFY(choice.SetUrl(QStringLiteral("postgresql://rovav@db/energy")));
        choice.Save(file);
        TArchiveChoice loaded;
        loaded.Load(file);
        QCOMPARE(loaded.Url(), QStringLiteral("postgresql://rovav@db/energy"));
        QCOMPARE(loaded.DisplayName(), QStringLiteral("energy@db"));
        TIniFileLocaleSafe ini(file);
        QCOMPARE(ini.ReadString(QStringLiteral("Main"), QStringLiteral("LastFileName"), {}), QStringLiteral("x.zur"));

        // A hand-edited file with a password is not taken over.
        ini.WriteString(QStringLiteral("Archive"), QStringLiteral("Url"), QStringLiteral("postgresql://u:pw@db/e"));
        ini.UpdateFile();
        loaded.Load(file);
        QVERIFY(loaded.IsDefault());

        // Back to the default: the key goes away.
        TArchiveChoice def;
        def.Save(file);
        QVERIFY(!TIniFileLocaleSafe(file).ValueExists(QStringLiteral("Archive"), QStringLiteral("Url")));
    }

    void defaultIsTheCollectorsFile()
    {
        // The collector, the CLI and the viewer name themselves differently;
        // the default archive must still be one file.
        QVERIFY(TArchiveChoice::DefaultUrl().endsWith(QLatin1String("/rovav/archive.sqlite")));
        QCoreApplication::setOrganizationName(QStringLiteral("Other"));
        QCoreApplication::setApplicationName(QStringLiteral("other"));
        QVERIFY(TArchiveChoice::DefaultUrl().endsWith(QLatin1String("/rovav/archive.sqlite")));
    }

    void openMissingSqliteCreatesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none.sqlite"));
        TArchiveChoice choice(QStringLiteral("sqlite:") + path);
        QVERIFY(!choice.IsAvailable());
        QString error;
        QVERIFY(!choice.Open(&error));
        QVERIFY2(error.contains(QLatin1String("neexistuje")), qPrintable(error));
        QVERIFY(!QFile::exists(path));

        QVERIFY(TArchive::Open(QStringLiteral("sqlite:") + path, &error)); // the writer creates it
        QVERIFY(choice.IsAvailable());
        QVERIFY2(choice.Open(&error), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TTestArchiveChoice)
#include "tst_archivechoice.moc"
