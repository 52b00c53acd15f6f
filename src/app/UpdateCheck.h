#pragma once

#include "app/URLFile.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <optional>

// Where the version file lives unless the settings file names another address
// (key "UpdateURL" of section "ROVAV"); deployment data.
inline constexpr const char *kDefaultVersionFileURL = "http://www.rezodiz.cz/rovav/rovav.inf";
// Installer name used when the installer's address does not end in a file name.
inline constexpr const char *kDefaultInstallerFileName = "rovav_setup.exe";
// The maker's page of the program, when the version file names none.
inline constexpr const char *kDefaultWebPage = "http://www.rezodiz.cz/rovav/";

// major.minor.release.build as one comparable number (32-bit arithmetic);
// parts that are missing or not decimal count as 0, parts after the fourth
// are ignored. 0 means "no version".
quint32 VersionValue(const QString &AText);

// Section "ROVAV" of the version file served by the maker's web server.
struct TWebVersionInfo
{
    QString Version;
    QString URL;
    QString WEB;
};
// nullopt when the text has no section "ROVAV".
std::optional<TWebVersionInfo> ParseVersionFile(const QString &AText);

// One value of an INI text (sections and keys compared without letter case);
// nullopt when the section or the key is missing.
std::optional<QString> IniTextValue(const QString &AText, const QString &ASection, const QString &AKey);

// The version file's address: "UpdateURL" of section "ROVAV" in the given
// settings file when it is set, the built-in default otherwise.
QString VersionFileURL(const QString &ASettingsFileName);

// File name part of the installer's address, or the default name when the
// address ends without one. Never contains a path separator.
QString InstallerFileName(const QString &AUrl);

// What the check does about a newer version.
enum class TUpdateAction
{
    PointToWebPage,  // the link opens the maker's web page; nothing is downloaded
    DownloadAndOpen, // the installer is downloaded and, when the user agrees, opened
    DownloadOnly     // the installer is downloaded but never opened
};
// A packaged program gets its updates from the package manager: it only
// points to the web page. A build from source downloads the installer, and
// opens it only when both the version file (which names the installer) and
// the installer came over https: over plain http anyone on the path could
// swap either, and the program would start what they sent.
TUpdateAction UpdateActionFor(bool APackaged, const QString &AVersionFileURL, const QString &AInstallerURL);

// The web page the link opens: AWeb when it is an http(s) address, the
// default page otherwise (a version file must not make the desktop open a
// local file or another program's address).
QString UpdateWebPage(const QString &AWeb);

enum class TUpdateLinkState
{
    Hidden,      // no newer version known
    Offered,     // "aktualizovat..." underlined, clickable
    Downloading, // "Stahuje se...", not underlined, inactive
    Empty        // after the download: no text, inactive
};

// What the update check needs from the main window. Called on the UI thread.
class TUpdateUi
{
public:
    virtual ~TUpdateUi() = default;
    virtual void ShowWebVersion(const QString &AVersion) = 0;
    virtual void MarkProgramTab() = 0;
    virtual void SetUpdateLink(TUpdateLinkState AState) = 0;
    virtual bool AskOkCancel(const QString &AText) = 0;
    virtual void ShowErrorMessage(const QString &AText) = 0;
    // The device-list save question before the program closes; false = stay.
    virtual bool ConfirmClose() = 0;
    // Opens the file with the desktop's "open" action; empty or the error text.
    virtual QString OpenWithShell(const QString &AFileName) = 0;
    // Opens an http(s) address in the desktop's browser; empty or the error text.
    virtual QString OpenWebPage(const QString &AUrl) = 0;
    virtual void CloseMainWindow() = 0;
};

// The start-up check for a newer program version and the installer download.
// Lives on the UI thread; the one TURLFile carries both transfers in turn.
class TUpdateCheck : public QObject
{
    Q_OBJECT
public:
    // APackaged: this program came from a system package (PackagedBuild()).
    TUpdateCheck(TUpdateUi &AUi, bool APackaged, QObject *AParent = nullptr);

    // Starts the background fetch of the version file. Every failure of the
    // check is silent.
    void Start(const QString &AOwnVersion, const QString &AVersionFileURL);
    // Click on the "aktualizovat..." link.
    void LinkClicked();

    TUpdateLinkState LinkState() const { return FLinkState; }
    QString UpdateURL() const { return FUpdateURL; }
    QString WebPage() const { return FWebPage; }
    QString InstallerPath() const { return FInstallerPath; }
    // Temporary folder for the installer; the system's one unless set (tests).
    void SetTempFolder(const QString &AFolder) { FTempFolder = AFolder; }

signals:
    // The version check has ended (whatever its outcome); for tests and logs.
    void versionCheckDone();
    // The installer download has ended and its questions have been asked.
    void installerDone();

private:
    void OnVersionFile(TURLFile &AFile);
    void OnInstaller(TURLFile &AFile);
    void DownloadInstaller();
    void SetLink(TUpdateLinkState AState);

    TUpdateUi &FUi;
    const bool FPackaged;
    TURLFile FURLFile;
    QString FOwnVersion;
    QString FVersionFileURL;
    QString FUpdateURL;
    QString FWebPage;
    QString FTempFolder;
    QString FInstallerPath;
    QFile FInstallerFile;
    TUpdateLinkState FLinkState = TUpdateLinkState::Hidden;
};
