/*
 * Compares the program's version with the one named in a remote INI version file, then offers,
 * downloads and, when allowed, opens the installer. Free functions parse the INI text, version
 * numbers and addresses. TUpdateCheck drives the flow on one TURLFile: Start fetches the version
 * file, OnVersionFile decides whether to offer an update, DownloadInstaller streams the installer
 * into a temporary file, and OnInstaller uses UpdateActionFor to decide whether to open it.
 * SetLink keeps the link state in FLinkState and mirrors it to the UI, and LinkClicked acts only
 * while that state is Offered.
 */
#include "app/UpdateCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

const char *const kTextAskDownload = QT_TRANSLATE_NOOP("TUpdateCheck", "Stáhnout nyní aktualizaci programu?");
const char *const kTextAskInstall =
    QT_TRANSLATE_NOOP("TUpdateCheck", "Aktualizace programu byla stažena - aktualizovat nyní?");
const char *const kTextNotOpened = QT_TRANSLATE_NOOP(
    "TUpdateCheck",
    "Aktualizace programu byla stažena nezabezpečeným spojením (http), a proto nebude spuštěna. "
    "Stažený soubor: %1");

// Windows INI values may be quoted; the quotes are not part of the value.
QString UnquoteValue(QString AValue)
{
    AValue = AValue.trimmed();
    // Only a matching pair of quotes is removed: "\"a\"" gives a, while "\"a" stays as it is.
    if (AValue.size() >= 2 && AValue.startsWith(u'"') && AValue.endsWith(u'"'))
        AValue = AValue.mid(1, AValue.size() - 2);
    return AValue;
}

} // namespace

quint32 VersionValue(const QString &AText)
{
    const QStringList parts = AText.split(u'.');
    static constexpr quint32 weights[4] = {1000000u, 10000u, 100u, 1u};
    quint32 value = 0;
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int part = parts[i].trimmed().toInt(&ok, 10);
        // A part that is not a plain decimal adds nothing: "1.2.3a" gives 1020000.
        if (ok)
            value += static_cast<quint32>(part) * weights[i];
    }
    return value;
}

namespace {

// Calls AOnLine(section, key, value) for every key line of an INI text, and
// AOnLine(section, {}, {}) for every section header.
template <typename F>
void ForEachIniLine(const QString &AText, F &&AOnLine)
{
    QString section;
    // The text is split on '\n' only; trimmed then removes the '\r' that CRLF text leaves at each
    // line's end.
    for (QString line : AText.split(u'\n')) {
        line = line.trimmed();
        // Skips a byte order mark at the start of the text, so the first header still matches.
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without a closing bracket, the rest of the line after '[' becomes the section name.
            section = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            AOnLine(section, QString(), QString());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 skips lines that have no '=' or an empty key before it. Key lines before any
        // header get an empty section.
        if (eq > 0)
            AOnLine(section, line.left(eq).trimmed(), UnquoteValue(line.mid(eq + 1)));
    }
}

bool SameName(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> IniTextValue(const QString &AText, const QString &ASection, const QString &AKey)
{
    std::optional<QString> result;
    ForEachIniLine(AText, [&](const QString &ASec, const QString &AK, const QString &AValue) {
        // The first match wins, so later duplicate keys are ignored. A header call with an empty
        // key never matches.
        if (!result && !AK.isEmpty() && SameName(ASec, ASection) && SameName(AK, AKey))
            result = AValue;
    });
    return result;
}

std::optional<TWebVersionInfo> ParseVersionFile(const QString &AText)
{
    // The section must exist; its keys may be missing (they read as empty).
    bool hasSection = false;
    ForEachIniLine(AText, [&](const QString &ASec, const QString &, const QString &) {
        // Key lines also pass their section, so a key under "ROVAV" sets the flag just as its
        // header does.
        hasSection = hasSection || SameName(ASec, QStringLiteral("ROVAV"));
    });
    if (!hasSection)
        return std::nullopt;
    const QString section = QStringLiteral("ROVAV");
    TWebVersionInfo info;
    info.Version = IniTextValue(AText, section, QStringLiteral("Version")).value_or(QString());
    info.URL = IniTextValue(AText, section, QStringLiteral("URL")).value_or(QString());
    info.WEB = IniTextValue(AText, section, QStringLiteral("WEB")).value_or(QString());
    return info;
}

QString VersionFileURL(const QString &ASettingsFileName)
{
    QFile file(ASettingsFileName);
    // An empty setting falls back to the default just as a missing file or key does. The file is
    // read in the local 8-bit encoding.
    if (!ASettingsFileName.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLocal8Bit(file.readAll());
        const std::optional<QString> url = IniTextValue(text, QStringLiteral("ROVAV"), QStringLiteral("UpdateURL"));
        if (url && !url->isEmpty())
            return *url;
    }
    return QString::fromLatin1(kDefaultVersionFileURL);
}

QString InstallerFileName(const QString &AUrl)
{
    // Only the last path segment is kept, so an address cannot steer the file
    // out of the temporary folder.
    QString name = QUrl(AUrl).fileName();
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1).trimmed();
    // "." or ".." would name the folder itself or its parent, so the default name is used instead.
    if (name.isEmpty() || name == u"." || name == u"..")
        return QString::fromLatin1(kDefaultInstallerFileName);
    return name;
}

namespace {

bool IsHttps(const QString &AUrl)
{
    const QUrl url(AUrl);
    // A host is also required, so a text such as "https:foo" does not count.
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && !url.host().isEmpty();
}

} // namespace

TUpdateAction UpdateActionFor(bool APackaged, const QString &AVersionFileURL, const QString &AInstallerURL)
{
    if (APackaged)
        return TUpdateAction::PointToWebPage;
    // Qt's redirect rule never leaves https for http, so the address asked
    // for is the transport that was used.
    if (IsHttps(AVersionFileURL) && IsHttps(AInstallerURL))
        return TUpdateAction::DownloadAndOpen;
    return TUpdateAction::DownloadOnly;
}

QString UpdateWebPage(const QString &AWeb)
{
    const QUrl url(AWeb.trimmed());
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case. Anything else, including a file address or an empty
    // text, gives the default page. toString rebuilds the text from the parsed URL.
    if (url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https"))
        return url.toString();
    return QString::fromLatin1(kDefaultWebPage);
}

TUpdateCheck::TUpdateCheck(TUpdateUi &AUi, bool APackaged, QObject *AParent)
    : QObject(AParent), FUi(AUi), FPackaged(APackaged), FURLFile(this)
{
}

void TUpdateCheck::Start(const QString &AOwnVersion, const QString &AVersionFileURL)
{
    FOwnVersion = AOwnVersion;
    FVersionFileURL = AVersionFileURL;
    FURLFile.SetOnDownloadFinished([this](TURLFile &AFile) { OnVersionFile(AFile); });
    FURLFile.ThreadedDownloadTextContent(AVersionFileURL);
}

void TUpdateCheck::OnVersionFile(TURLFile &AFile)
{
    // Every failure of the check is silent: no box, the label stays empty.
    const std::optional<TWebVersionInfo> info =
        AFile.Error().isEmpty() ? ParseVersionFile(AFile.Content()) : std::nullopt;
    const quint32 webValue = info ? VersionValue(info->Version) : 0;
    if (webValue != 0) {
        FUi.ShowWebVersion(info->Version);
        const quint32 ownValue = VersionValue(FOwnVersion);
        // An own version that parses to 0 never leads to an offer.
        if (ownValue != 0 && ownValue < webValue) {
            FUi.MarkProgramTab();
            FUpdateURL = info->URL;
            FWebPage = UpdateWebPage(info->WEB);
            SetLink(TUpdateLinkState::Offered);
            // Emitted before the question box, so listeners see the check end even while the modal
            // question is open.
            emit versionCheckDone();
            // A packaged program asks nothing: the link leads to the web page.
            if (!FPackaged && FUi.AskOkCancel(QCoreApplication::translate("TUpdateCheck", kTextAskDownload)))
                DownloadInstaller();
            return;
        }
    }
    emit versionCheckDone();
}

void TUpdateCheck::LinkClicked()
{
    if (FLinkState != TUpdateLinkState::Offered)
        return;
    if (FPackaged) {
        const QString error = FUi.OpenWebPage(FWebPage);
        if (!error.isEmpty())
            FUi.ShowErrorMessage(error);
        return;
    }
    DownloadInstaller();
}

void TUpdateCheck::DownloadInstaller()
{
    // Extra clicks during a download return here through Busy().
    if (FPackaged || FUpdateURL.isEmpty() || FURLFile.Busy())
        return;
    const QString folder = FTempFolder.isEmpty() ? QDir::tempPath() : FTempFolder;
    // The fallback to the system folder happens above; a folder that is missing or is not a folder
    // stops the download without a message.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString path = QDir(folder).filePath(InstallerFileName(FUpdateURL));
    // An older file with the same name is removed first. If that fails, nothing is downloaded and
    // the link stays Offered.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return;
    FInstallerFile.setFileName(path);
    // When the file cannot be created, the link stays Offered so the user can try again.
    if (!FInstallerFile.open(QIODevice::WriteOnly)) {
        FUi.ShowErrorMessage(FInstallerFile.errorString());
        return;
    }
    FInstallerPath = path;
    SetLink(TUpdateLinkState::Downloading);
    // The finish callback is replaced, so the transfer ends in OnInstaller and no longer in
    // OnVersionFile.
    FURLFile.SetOnDownloadFinished([this](TURLFile &AFile) { OnInstaller(AFile); });
    FURLFile.ThreadedDownloadStream(FUpdateURL, &FInstallerFile);
}

void TUpdateCheck::OnInstaller(TURLFile &AFile)
{
    // Closed before any question, so the file is complete on disk when the shell opens it.
    FInstallerFile.close();
    SetLink(TUpdateLinkState::Empty);
    if (!AFile.Error().isEmpty()) {
        // The partial file stays; the link stays empty until the next start.
        FUi.ShowErrorMessage(AFile.Error());
    } else if (UpdateActionFor(FPackaged, FVersionFileURL, FUpdateURL) != TUpdateAction::DownloadAndOpen) {
        // The file stays for the user to check; the program never starts it.
        FUi.ShowErrorMessage(QCoreApplication::translate("TUpdateCheck", kTextNotOpened)
                                 .arg(QDir::toNativeSeparators(FInstallerPath)));
    } else if (FUi.AskOkCancel(QCoreApplication::translate("TUpdateCheck", kTextAskInstall)) &&
               FUi.ConfirmClose()) {
        // Runs only after the user agrees and ConfirmClose allows the program to close. The window
        // closes only if the shell reported no error.
        const QString error = FUi.OpenWithShell(FInstallerPath);
        if (!error.isEmpty())
            FUi.ShowErrorMessage(error);
        else
            FUi.CloseMainWindow();
    }
    // Emitted on every branch, including failures and a refused question.
    emit installerDone();
}

void TUpdateCheck::SetLink(TUpdateLinkState AState)
{
    FLinkState = AState;
    FUi.SetUpdateLink(AState);
}
