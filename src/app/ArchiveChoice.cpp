/*
 * Validates, stores and opens the URL of the archive the viewer reads. CheckUrl is the one gate:
 * SetUrl refuses what it rejects, Load passes the stored value through SetUrl, and Open checks
 * again before handing the URL to TArchive::Open. The default archive is kept as an empty FUrl.
 * Url() resolves it to TArchive::DefaultUrl(), and Save deletes the key instead of writing a copy,
 * so the settings follow whatever the default is.
 */
#include "app/ArchiveChoice.h"

#include "archive/Archive.h"
#include "base/IniFileLS.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kSection = QStringLiteral("Archive");
const QString kKeyUrl = QStringLiteral("Url");

bool IsPostgresUrl(const QString &AUrl)
{
    return AUrl.startsWith(QLatin1String("postgresql://")) || AUrl.startsWith(QLatin1String("postgres://"));
}

} // namespace

QString TArchiveChoice::DefaultUrl()
{
    return TArchive::DefaultUrl();
}

QString TArchiveChoice::CheckUrl(const QString &AUrl)
{
    if (AUrl.startsWith(QLatin1String("sqlite:"))) {
        // "sqlite:" is 7 characters, so a size of 7 means no path follows. Any longer text passes
        // here without the path being looked at.
        if (AUrl.size() == 7)
            return QCoreApplication::translate("TArchiveChoice",
                                               "Adresa \"sqlite:\" neuvádí soubor archivu.");
        return {};
    }
    if (IsPostgresUrl(AUrl)) {
        // StrictMode makes QUrl report malformed text as invalid instead of quietly repairing it.
        const QUrl url(AUrl, QUrl::StrictMode);
        if (!url.isValid())
            return QCoreApplication::translate("TArchiveChoice", "Adresa archivu není platná.");
        if (!url.password().isEmpty())
            return QCoreApplication::translate(
                "TArchiveChoice", "Adresa nesmí obsahovat heslo; zadejte ho v PGPASSWORD nebo ~/.pgpass.");
        if (url.path().size() <= 1)
            return QCoreApplication::translate("TArchiveChoice", "Adresa neuvádí databázi.");
        return {};
    }
    return QCoreApplication::translate("TArchiveChoice",
                                       "Adresa archivu musí začínat \"sqlite:\" nebo \"postgresql://\".");
}

bool TArchiveChoice::SetUrl(const QString &AUrl)
{
    const QString url = AUrl.trimmed();
    if (!url.isEmpty() && !CheckUrl(url).isEmpty())
        return false;
    // Input is trimmed first, and an empty result is accepted as the default. A URL equal to the
    // default is also stored empty.
    FUrl = url == DefaultUrl() ? QString() : url;
    return true;
}

bool TArchiveChoice::IsAvailable() const
{
    const QString url = Url();
    // Only an SQLite archive is looked for on disk. A PostgreSQL URL counts as available as soon
    // as CheckUrl accepts it.
    if (url.startsWith(QLatin1String("sqlite:")))
        return QFileInfo(url.mid(7)).isFile();
    return CheckUrl(url).isEmpty();
}

QString TArchiveChoice::DisplayName() const
{
    const QString url = Url();
    if (url.startsWith(QLatin1String("sqlite:")))
        return QFileInfo(url.mid(7)).fileName();
    const QUrl u(url);
    const QString db = u.path().mid(1);
    return u.host().isEmpty() ? db : db + QLatin1Char('@') + u.host();
}

void TArchiveChoice::Load(const QString &ASettingsFile)
{
    FUrl.clear();
    if (ASettingsFile.isEmpty() || !QFileInfo::exists(ASettingsFile))
        return;
    TIniFileLocaleSafe ini;
    try {
        ini.LoadFromFile(ASettingsFile);
    } catch (const EIniFileError &) {
        return; // unreadable settings: the default archive
    }
    // A refused value makes SetUrl change nothing, so FUrl stays cleared and the default is used.
    SetUrl(ini.ReadString(kSection, kKeyUrl, QString()));
}

void TArchiveChoice::Save(const QString &ASettingsFile) const
{
    TIniFileLocaleSafe ini;
    // Loading the existing file first keeps its other sections and keys in the rewrite.
    if (QFileInfo::exists(ASettingsFile))
        ini.LoadFromFile(ASettingsFile);
    if (FUrl.isEmpty())
        ini.DeleteKey(kSection, kKeyUrl);
    else
        ini.WriteString(kSection, kKeyUrl, FUrl);
    ini.SaveToFile(ASettingsFile);
}

std::unique_ptr<TArchive> TArchiveChoice::Open(QString *AError) const
{
    const QString url = Url();
    const QString bad = CheckUrl(url);
    if (!bad.isEmpty()) {
        if (AError)
            *AError = bad;
        return nullptr;
    }
    // A missing SQLite file is reported here, so a reader never opens a path that has no file
    // behind it.
    if (url.startsWith(QLatin1String("sqlite:")) && !QFileInfo(url.mid(7)).isFile()) {
        if (AError)
            *AError = QCoreApplication::translate("TArchiveChoice", "Archiv %1 neexistuje.").arg(url.mid(7));
        return nullptr;
    }
    return TArchive::Open(url, AError);
}
