/*
 * Tests the update check against a local TTinyHttpServer: version arithmetic, version file
 * parsing, installer naming, the choice between the web page and a download, and the full dialogue
 * with the main window. TFakeUi records each call TUpdateCheck makes and answers the Ok/Cancel
 * questions from a script. The tests then compare the questions asked, the link states, the
 * requests served and the files opened. Https rows need the openssl tool, which LocalTls runs once
 * per process.
 */
#include "TinyHttpServer.h"
#include "app/UpdateCheck.h"
#include "app/URLFile.h"

#include <QBuffer>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Records what the update check asks of the main window and answers its
// questions from a script.
class TFakeUi : public TUpdateUi
{
public:
    QString WebVersion;
    int TabMarks = 0;
    // Every link state set, in order, so a test can check the sequence.
    QList<TUpdateLinkState> Links;
    QStringList Questions;
    QList<bool> Answers; // taken in order; missing answers are Cancel
    QStringList Errors;
    // The answer to ConfirmClose; a test sets it to false to see that the installer is then
    // neither opened nor the window closed.
    bool AllowClose = true;
    QStringList Opened;
    QStringList WebPages;
    int Closed = 0;

    void ShowWebVersion(const QString &AVersion) override { WebVersion = AVersion; }
    void MarkProgramTab() override { ++TabMarks; }
    void SetUpdateLink(TUpdateLinkState AState) override { Links << AState; }
    bool AskOkCancel(const QString &AText) override
    {
        Questions << AText;
        // With the script used up, the answer is Cancel.
        return Answers.isEmpty() ? false : Answers.takeFirst();
    }
    void ShowErrorMessage(const QString &AText) override { Errors << AText; }
    bool ConfirmClose() override { return AllowClose; }
    QString OpenWithShell(const QString &AFileName) override
    {
        Opened << AFileName;
        return {};
    }
    QString OpenWebPage(const QString &AUrl) override
    {
        WebPages << AUrl;
        return {};
    }
    void CloseMainWindow() override { ++Closed; }
};

// Builds a version file with a [ROVAV] section, CRLF line ends, the given Version and URL and a
// fixed WEB line.
QByteArray VersionFile(const QByteArray &AVersion, const QByteArray &AUrl)
{
    return "[ROVAV]\r\nVersion=" + AVersion + "\r\nURL=" + AUrl + "\r\nWEB=http://example.invalid/\r\n";
}

// A certificate for 127.0.0.1 made by openssl, trusted by this process's
// transfers, and the server side's configuration with its key.
QSslConfiguration LocalTls()
{
    // Built once per process on the first call; the temporary folder with the key and certificate
    // goes away once the lambda returns, after both files were read.
    static const QSslConfiguration tls = [] {
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), cert});
        openssl.waitForFinished(30000);
        QFile certFile(cert), keyFile(key);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        if (openssl.exitCode() != 0 || !certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return config; // no certificate: the https rows fail on the transfer
        const QSslCertificate certificate(certFile.readAll(), QSsl::Pem);
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(certificate);
        // Making the client configuration the process default lets this process's https transfers
        // trust the certificate made for 127.0.0.1.
        QSslConfiguration::setDefaultConfiguration(client);
        config.setLocalCertificate(certificate);
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        return config;
    }();
    return tls;
}

// The two questions the update check asks, compared literally in the tests.
const QString kAskDownload = QStringLiteral("Stáhnout nyní aktualizaci programu?");
const QString kAskInstall = QStringLiteral("Aktualizace programu byla stažena - aktualizovat nyní?");

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT
private slots:
    void versionValue_data();
    void versionValue();
    void parseVersionFile();
    void installerFileName_data();
    void installerFileName();
    void versionFileUrlFromSettings();
    void check_data();
    void check();
    void updateAction_data();
    void updateAction();
    void webPage_data();
    void webPage();
    void newerVersionRoute_data();
    void newerVersionRoute();
    void downloadAcceptedStartsInstaller();
    void declinedDownloadKeepsLink();
    void declinedSaveQuestionKeepsProgram();
    void failedDownloadShowsError();
    void blockingTransfers();
};

void TestUpdate::versionValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("value");
    QTest::newRow("four parts") << "1.2.3.4" << 1020304u;
    QTest::newRow("fourth part decides") << "1.2.3.10" << 1020310u;
    QTest::newRow("third outweighs fourth") << "1.2.10.0" << 1021000u;
    QTest::newRow("own 1.2.9.99") << "1.2.9.99" << 1020999u;
    QTest::newRow("missing parts") << "3.1" << 3010000u;
    QTest::newRow("bad part counts 0") << "1.x.3.4" << 1000304u;
    QTest::newRow("fifth part ignored") << "1.2.3.4.5" << 1020304u;
    QTest::newRow("empty") << "" << 0u;
    QTest::newRow("not a number") << "abc" << 0u;
}

void TestUpdate::versionValue()
{
    QFETCH(QString, text);
    QFETCH(quint32, value);
    QCOMPARE(VersionValue(text), value);
}

// Needs a section named rovav in any letter case, and returns none without it or for empty text.
// The BOM and comment line are skipped, as is the earlier section with 9.9.9.9. Keys match in any
// case with spaces trimmed, quotes around a value are dropped, and a missing WEB is empty.
void TestUpdate::parseVersionFile()
{
    QVERIFY(!ParseVersionFile(QStringLiteral("[OTHER]\nVersion=1.2.3.4\n")));
    QVERIFY(!ParseVersionFile(QString()));
    const auto info = ParseVersionFile(QStringLiteral(
        "\xFEFF; comment\r\n[other]\r\nVersion=9.9.9.9\r\n[rovav]\r\n version = 1.2.3.4 \r\nURL=\"http://h/a.exe\"\r\n"));
    QVERIFY(info);
    QCOMPARE(info->Version, QStringLiteral("1.2.3.4"));
    QCOMPARE(info->URL, QStringLiteral("http://h/a.exe"));
    QCOMPARE(info->WEB, QString());
}

// The name is the last path segment after decoding, without the query. "%2F" decodes to a slash,
// so only "evil.exe" remains. An empty last segment or ".." falls back to rovav_setup.exe.
void TestUpdate::installerFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("name kept") << "http://h/dl/rovav_setup_1.3.exe" << "rovav_setup_1.3.exe";
    QTest::newRow("query dropped") << "http://h/get/setup.exe?x=1" << "setup.exe";
    QTest::newRow("folder only") << "http://h/dl/" << "rovav_setup.exe";
    QTest::newRow("host only") << "http://h" << "rovav_setup.exe";
    QTest::newRow("escaped slash stays a name") << "http://h/a%2F..%2Fevil.exe" << "evil.exe";
    QTest::newRow("dot dot") << "http://h/a/%2E%2E" << "rovav_setup.exe";
}

void TestUpdate::installerFileName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(InstallerFileName(url), name);
}

// Without a settings file the built-in address is used; an UpdateURL key in the ROVAV section
// replaces it.
void TestUpdate::versionFileUrlFromSettings()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("rovav.ini"));
    QCOMPARE(VersionFileURL(ini), QString::fromLatin1(kDefaultVersionFileURL));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[ROVAV]\r\nWindow.Left=5\r\nUpdateURL=http://127.0.0.1:1/v.inf\r\n");
    file.close();
    QCOMPARE(VersionFileURL(ini), QStringLiteral("http://127.0.0.1:1/v.inf"));
}

// The label column is the text passed to ShowWebVersion. It is empty when the version cannot be
// read or the request fails, but shown even when the own version is unknown. The offered column
// says whether the download question is asked and the link offered.
void TestUpdate::check_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("offered");
    const QByteArray newer = VersionFile("1.2.3.10", "http://h/s.exe");
    QTest::newRow("fourth part newer") << 200 << newer << "1.2.3.4" << "1.2.3.10" << true;
    QTest::newRow("third part newer") << 200 << VersionFile("1.2.10.0", "") << "1.2.9.99" << "1.2.10.0" << true;
    QTest::newRow("equal") << 200 << VersionFile("1.2.3.4", "") << "1.2.3.4" << "1.2.3.4" << false;
    QTest::newRow("older on web") << 200 << VersionFile("1.0.0.0", "") << "1.2.3.4" << "1.0.0.0" << false;
    QTest::newRow("own version unknown") << 200 << newer << "" << "1.2.3.10" << false;
    QTest::newRow("empty version") << 200 << VersionFile("", "") << "1.2.3.4" << "" << false;
    QTest::newRow("abc") << 200 << VersionFile("abc", "") << "1.2.3.4" << "" << false;
    QTest::newRow("no section") << 200 << QByteArray("Version=9.0.0.0\r\n") << "1.2.3.4" << "" << false;
    QTest::newRow("server error") << 500 << newer << "1.2.3.4" << "" << false;
    QTest::newRow("redirect followed") << 302 << newer << "1.2.3.4" << "1.2.3.10" << true;
}

void TestUpdate::check()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, own);
    QFETCH(QString, label);
    QFETCH(bool, offered);
    TTinyHttpServer server;
    // The 302 row serves the version file only behind a redirect, so the check must follow
    // Location.
    if (status == 302) {
        server.Set("/rovav/rovav.inf", {302, {}, "/moved/rovav.inf"});
        server.Set("/moved/rovav.inf", {200, body, {}});
    } else {
        server.Set("/rovav/rovav.inf", {status, body, {}});
    }
    TFakeUi ui;
    // The second argument is the packaged flag, here false: a build from source.
    TUpdateCheck check(ui, false);
    QSignalSpy done(&check, &TUpdateCheck::versionCheckDone);
    check.Start(own, server.Url(QStringLiteral("/rovav/rovav.inf")));
    QVERIFY(done.wait(5000));
    QCOMPARE(ui.WebVersion, label);
    QCOMPARE(ui.TabMarks, offered ? 1 : 0);
    QCOMPARE(check.LinkState(), offered ? TUpdateLinkState::Offered : TUpdateLinkState::Hidden);
    QCOMPARE(ui.Questions, offered ? QStringList{kAskDownload} : QStringList{});
    // A bad version file or a server error asks nothing and shows no error message.
    QVERIFY(ui.Errors.isEmpty());
}

// A packaged program always points to the web page. A build from source also opens the installer
// only when both the version file and the installer come over https with a host, with the scheme
// matched in any case. Otherwise it only downloads.
void TestUpdate::updateAction_data()
{
    QTest::addColumn<bool>("packaged");
    QTest::addColumn<QString>("versionFile");
    QTest::addColumn<QString>("installer");
    QTest::addColumn<TUpdateAction>("action");
    const QString https = QStringLiteral("https://h/rovav.inf"), http = QStringLiteral("http://h/rovav.inf");
    const QString exeS = QStringLiteral("https://h/s.exe"), exe = QStringLiteral("http://h/s.exe");
    QTest::newRow("packaged, https") << true << https << exeS << TUpdateAction::PointToWebPage;
    QTest::newRow("packaged, http") << true << http << exe << TUpdateAction::PointToWebPage;
    QTest::newRow("source, https throughout") << false << https << exeS << TUpdateAction::DownloadAndOpen;
    QTest::newRow("source, scheme in capitals") << false << QStringLiteral("HTTPS://h/v.inf") << exeS
                                                << TUpdateAction::DownloadAndOpen;
    QTest::newRow("source, http version file") << false << http << exeS << TUpdateAction::DownloadOnly;
    QTest::newRow("source, https file names an http installer") << false << https << exe << TUpdateAction::DownloadOnly;
    QTest::newRow("source, https without a host") << false << QStringLiteral("https:/v.inf") << exeS
                                                  << TUpdateAction::DownloadOnly;
    QTest::newRow("source, local file") << false << QStringLiteral("file:///tmp/v.inf") << exeS
                                        << TUpdateAction::DownloadOnly;
}

void TestUpdate::updateAction()
{
    QFETCH(bool, packaged);
    QFETCH(QString, versionFile);
    QFETCH(QString, installer);
    QFETCH(TUpdateAction, action);
    QCOMPARE(UpdateActionFor(packaged, versionFile, installer), action);
}

// Only http and https addresses with a host are kept, trimmed of spaces; anything else gives
// kDefaultWebPage.
void TestUpdate::webPage_data()
{
    QTest::addColumn<QString>("web");
    QTest::addColumn<QString>("page");
    const QString fallback = QString::fromLatin1(kDefaultWebPage);
    QTest::newRow("https kept") << "https://www.rezodiz.cz/rovav/" << "https://www.rezodiz.cz/rovav/";
    QTest::newRow("http kept") << " http://h/p " << "http://h/p";
    QTest::newRow("missing") << "" << fallback;
    QTest::newRow("local file refused") << "file:///usr/bin/xterm" << fallback;
    QTest::newRow("other scheme refused") << "javascript:alert(1)" << fallback;
    QTest::newRow("no host") << "https:///p" << fallback;
}

void TestUpdate::webPage()
{
    QFETCH(QString, web);
    QFETCH(QString, page);
    QCOMPARE(UpdateWebPage(web), page);
}

// What happens after a newer version is found, for a packaged program and a
// build from source, with the version file and installer over http and over
// https; the user says yes to every question.
void TestUpdate::newerVersionRoute_data()
{
    QTest::addColumn<bool>("packaged");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("requests");
    const QStringList none, both{kAskDownload, kAskInstall};
    // row: packaged, tls, questions, installer opened, refusal shown, requests
    QTest::newRow("packaged, http: web page only") << true << false << none << false << false << 1;
    QTest::newRow("packaged, https: web page only") << true << true << none << false << false << 1;
    // From source over http, the installer is downloaded but not opened: the install question is
    // never asked, and one error message naming the saved file is shown instead.
    QTest::newRow("source, http: downloaded, never opened") << false << false << QStringList{kAskDownload} << false
                                                            << true << 2;
    QTest::newRow("source, https: downloaded and opened") << false << true << both << true << false << 2;
}

void TestUpdate::newerVersionRoute()
{
    QFETCH(bool, packaged);
    QFETCH(bool, tls);
    QFETCH(QStringList, questions);
    QFETCH(bool, opened);
    QFETCH(bool, refused);
    QFETCH(int, requests);
    std::unique_ptr<TTinyHttpServer> server =
        tls ? std::make_unique<TTinyHttpServer>(LocalTls()) : std::make_unique<TTinyHttpServer>();
    QTemporaryDir temp;
    // The version file points its URL at this same server, so Requests counts both the version
    // file and the installer.
    server->Set("/v.inf", {200,
                           "[ROVAV]\r\nVersion=2.0.0.0\r\nURL=" + server->Url(QStringLiteral("/s.exe")).toUtf8()
                               + "\r\nWEB=https://example.invalid/rovav/\r\n",
                           {}});
    server->Set("/s.exe", {200, "EXE", {}});
    TFakeUi ui;
    ui.Answers = {true, true};
    TUpdateCheck check(ui, packaged);
    check.SetTempFolder(temp.path());
    QSignalSpy checked(&check, &TUpdateCheck::versionCheckDone);
    QSignalSpy done(&check, &TUpdateCheck::installerDone);
    check.Start(QStringLiteral("1.0.0.0"), server->Url(QStringLiteral("/v.inf")));
    QVERIFY(checked.wait(10000));
    QCOMPARE(ui.TabMarks, 1);
    // From source, the yes to the download question starts the transfer right away, so the link
    // already shows Downloading. A packaged program only offers the link.
    QCOMPARE(check.LinkState(), packaged ? TUpdateLinkState::Offered : TUpdateLinkState::Downloading);
    if (packaged) {
        // In the packaged case, clicking opens the WEB page and sends no request for the
        // installer, so Requests stays 1 and no file is saved.
        check.LinkClicked();
        QCOMPARE(ui.WebPages, QStringList{QStringLiteral("https://example.invalid/rovav/")});
        QCOMPARE(check.LinkState(), TUpdateLinkState::Offered); // stays clickable
    } else {
        QVERIFY(done.wait(10000));
        QVERIFY(ui.WebPages.isEmpty());
    }
    QCOMPARE(ui.Questions, questions);
    const QString installer = temp.filePath(QStringLiteral("s.exe"));
    QCOMPARE(ui.Opened, opened ? QStringList{installer} : QStringList{});
    QCOMPARE(ui.Closed, opened ? 1 : 0);
    QCOMPARE(ui.Errors.size(), refused ? 1 : 0);
    if (refused)
        QVERIFY(ui.Errors.first().contains(installer));
    QCOMPARE(server->Requests(), requests);
    QCOMPARE(QFileInfo::exists(installer), !packaged);
}

// Over https the installer's address redirects once and its body has 200000 bytes. The stale file
// of the same name must end up replaced by the whole body, and the link states must run Offered,
// Downloading, Empty.
void TestUpdate::downloadAcceptedStartsInstaller()
{
    TTinyHttpServer server(LocalTls());
    QTemporaryDir temp;
    const QByteArray installer(200000, 'I');
    server.Set("/rovav/rovav.inf", {200, VersionFile("2.0.0.0", server.Url(QStringLiteral("/dl/setup_2.exe")).toUtf8()), {}});
    server.Set("/dl/setup_2.exe", {302, {}, "/real/setup_2.exe"});
    server.Set("/real/setup_2.exe", {200, installer, {}});
    // A stale installer of the same name is replaced.
    QFile stale(temp.filePath(QStringLiteral("setup_2.exe")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    TFakeUi ui;
    ui.Answers = {true, true};
    TUpdateCheck check(ui, false);
    check.SetTempFolder(temp.path());
    QSignalSpy done(&check, &TUpdateCheck::installerDone);
    check.Start(QStringLiteral("1.0.0.0"), server.Url(QStringLiteral("/rovav/rovav.inf")));
    QVERIFY(done.wait(5000));
    QCOMPARE(ui.Questions, (QStringList{kAskDownload, kAskInstall}));
    QCOMPARE(ui.Links, (QList<TUpdateLinkState>{TUpdateLinkState::Offered, TUpdateLinkState::Downloading,
                                                TUpdateLinkState::Empty}));
    const QString path = temp.filePath(QStringLiteral("setup_2.exe"));
    QCOMPARE(ui.Opened, QStringList{path});
    QCOMPARE(ui.Closed, 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), installer);
}

// Declining the download keeps the link offered and sends no installer request. A later click
// downloads at once, without asking again, and a second click during the transfer is ignored. So
// installerDone fires once and the server sees two requests; the address ends in a slash, so the
// file is saved as rovav_setup.exe.
void TestUpdate::declinedDownloadKeepsLink()
{
    TTinyHttpServer server;
    QTemporaryDir temp;
    // No file name in the address: the default name is used.
    server.Set("/rovav/rovav.inf", {200, VersionFile("2.0.0.0", server.Url(QStringLiteral("/dl/")).toUtf8()), {}});
    server.Set("/dl/", {200, "EXE", {}});
    TFakeUi ui;
    ui.Answers = {false};
    TUpdateCheck check(ui, false);
    check.SetTempFolder(temp.path());
    QSignalSpy checked(&check, &TUpdateCheck::versionCheckDone);
    QSignalSpy done(&check, &TUpdateCheck::installerDone);
    check.Start(QStringLiteral("1.0.0.0"), server.Url(QStringLiteral("/rovav/rovav.inf")));
    QVERIFY(checked.wait(5000));
    QCOMPARE(ui.Questions, QStringList{kAskDownload});
    QCOMPARE(ui.TabMarks, 1);
    QCOMPARE(check.LinkState(), TUpdateLinkState::Offered);
    QCOMPARE(server.Requests(), 1);

    ui.Answers = {false}; // came over http: never started, so nothing is asked
    check.LinkClicked();
    QCOMPARE(check.LinkState(), TUpdateLinkState::Downloading);
    check.LinkClicked(); // inactive while downloading
    QVERIFY(done.wait(5000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(server.Requests(), 2);
    QVERIFY(ui.Opened.isEmpty());
    QCOMPARE(ui.Closed, 0);
    QCOMPARE(check.LinkState(), TUpdateLinkState::Empty);
    QVERIFY(QFileInfo::exists(temp.filePath(QStringLiteral("rovav_setup.exe"))));
}

// Both questions are answered yes, but ConfirmClose refuses, so the installer is neither opened
// nor the window closed.
void TestUpdate::declinedSaveQuestionKeepsProgram()
{
    TTinyHttpServer server(LocalTls());
    QTemporaryDir temp;
    server.Set("/v.inf", {200, VersionFile("2.0.0.0", server.Url(QStringLiteral("/s.exe")).toUtf8()), {}});
    server.Set("/s.exe", {200, "EXE", {}});
    TFakeUi ui;
    ui.Answers = {true, true};
    ui.AllowClose = false;
    TUpdateCheck check(ui, false);
    check.SetTempFolder(temp.path());
    QSignalSpy done(&check, &TUpdateCheck::installerDone);
    check.Start(QStringLiteral("1.0.0.0"), server.Url(QStringLiteral("/v.inf")));
    QVERIFY(done.wait(5000));
    QVERIFY(ui.Opened.isEmpty());
    QCOMPARE(ui.Closed, 0);
}

// The installer path is not set on the server, so it answers 404. This gives exactly one non-empty
// error and leaves the link Empty, where a further click changes nothing.
void TestUpdate::failedDownloadShowsError()
{
    TTinyHttpServer server;
    QTemporaryDir temp;
    server.Set("/v.inf", {200, VersionFile("2.0.0.0", server.Url(QStringLiteral("/missing.exe")).toUtf8()), {}});
    TFakeUi ui;
    ui.Answers = {true};
    TUpdateCheck check(ui, false);
    check.SetTempFolder(temp.path());
    QSignalSpy done(&check, &TUpdateCheck::installerDone);
    check.Start(QStringLiteral("1.0.0.0"), server.Url(QStringLiteral("/v.inf")));
    QVERIFY(done.wait(5000));
    QCOMPARE(ui.Errors.size(), 1);
    QVERIFY(!ui.Errors.first().isEmpty());
    QCOMPARE(ui.Questions, QStringList{kAskDownload});
    QCOMPARE(check.LinkState(), TUpdateLinkState::Empty);
    check.LinkClicked(); // stays inactive until the next start
    QCOMPARE(check.LinkState(), TUpdateLinkState::Empty);
    QVERIFY(ui.Opened.isEmpty());
}

void TestUpdate::blockingTransfers()
{
    // The blocking calls are meant for worker threads; the server answers on
    // this thread's event loop meanwhile.
    TTinyHttpServer server;
    // The body is UTF-8 bytes, and /r redirects to it with a 301.
    server.Set("/t.inf", {200, "caf\xC3\xA9", {}});
    server.Set("/r", {301, {}, "/t.inf"});
    QString text;
    QByteArray streamed;
    QString error;
    std::atomic_bool finished = false;
    // The worker makes three blocking calls. The first follows the redirect and decodes the text,
    // the second streams the bytes into a buffer, and the third requests an unknown path whose 404
    // ends in a caught TURLFileError.
    std::thread worker([&] {
        try {
            text = TURLFile::DownloadTextContent(server.Url(QStringLiteral("/r")));
            QBuffer buffer(&streamed);
            buffer.open(QIODevice::WriteOnly);
            TURLFile::DownloadStream(server.Url(QStringLiteral("/t.inf")), buffer);
            TURLFile::DownloadTextContent(server.Url(QStringLiteral("/none")));
        } catch (const TURLFileError &e) {
            error = QString::fromStdString(e.what());
        }
        finished = true;
    });
    // QTRY_VERIFY_WITH_TIMEOUT keeps this thread's event loop running, which the server needs in
    // order to answer. Joining the worker straight away would block that loop while the worker
    // waits for replies.
    QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 5000);
    worker.join();
    QCOMPARE(text, QStringLiteral("café"));
    QCOMPARE(streamed, QByteArray("caf\xC3\xA9"));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_updatecheck.moc"
