#pragma once
// TArchiveChoice: which archive the viewer reads (archive mode, the fleet
// overview). The URL is kept in the settings file, section "Archive", key
// "Url"; a password never goes there (PostgreSQL takes it from PGPASSWORD or
// ~/.pgpass), so a URL that carries one is refused before it is stored.
// An empty stored value means the collector's default SQLite archive.
//
// Plain value without widgets, used on the caller's thread. Open() returns a
// TArchive bound to the calling thread (open one per thread that reads).

#include <QString>

#include <memory>

class TArchive;

class TArchiveChoice
{
public:
    // The collector's default archive (TArchive::DefaultUrl()).
    static QString DefaultUrl();
    // Empty when AUrl can be stored: it begins with "sqlite:" followed by a
    // path, or "postgresql://" / "postgres://" without a password.
    // Otherwise the reason in Czech, for the dialog.
    static QString CheckUrl(const QString &AUrl);

    TArchiveChoice() = default;
    explicit TArchiveChoice(const QString &AUrl) : FUrl(AUrl) {}

    // Empty: the default archive.
    QString StoredUrl() const { return FUrl; }
    // The archive to open: the stored URL or the default.
    QString Url() const { return FUrl.isEmpty() ? DefaultUrl() : FUrl; }
    bool IsDefault() const { return FUrl.isEmpty() || FUrl == DefaultUrl(); }
    // Sets the URL; false (and no change) when CheckUrl refuses it.
    bool SetUrl(const QString &AUrl);

    // Whether an archive is there to show: a configured PostgreSQL URL, or an
    // SQLite file that exists. Does not connect.
    bool IsAvailable() const;
    // A short name for the status bar: the file name of an SQLite archive,
    // "db@host" of a PostgreSQL one.
    QString DisplayName() const;

    // Reads section "Archive" of ASettingsFile (a missing file or key: the
    // default). A stored value that CheckUrl refuses reads as the default.
    void Load(const QString &ASettingsFile);
    // Writes the URL into ASettingsFile, keeping every other key. Throws
    // EIniFileError when the file cannot be written.
    void Save(const QString &ASettingsFile) const;

    // Opens the archive for reading. An SQLite file that does not exist is an
    // error (a reader never creates an empty archive). Null with AError set
    // on failure.
    std::unique_ptr<TArchive> Open(QString *AError) const;

private:
    QString FUrl;
};
