#pragma once
// TArchiveModeController: the viewer's archive mode. The session goes
// offline (port closed, no polling) and, instead of a card folder, one meter
// of the archive feeds the pages: its factory configuration and a storage
// description built from the archive, so the Data page loads intervals from
// the archive through the same loader as offline. Leaving archive mode
// returns to the mode before it (the card file reopened, or the meter that
// was connected connected again).
//
// TArchiveMeterDialog: the archive's URL (the collector's default SQLite
// archive, or a postgresql:// URL without a password) and the meter picker
// (serial number, product, last caption, newest record time).
//
// Both live on the user-interface thread. The archive is opened there; the
// queries it answers for the viewer are few and indexed.

#include "app/ArchiveChoice.h"
#include "meter/DUR207Records.h"

#include <QDialog>
#include <QObject>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QTreeWidget;
class TArchive;
class TArchiveMeterSource;
class TDialogProvider;
class TQALObj;
class TZurSession;

class TReportFeed;

// A report feed over archive AChoice on a connection of its own, every meter
// of the archive to choose from; null with AError set when it cannot be opened.
std::unique_ptr<TReportFeed> MakeArchiveReportFeed(const TArchiveChoice &AChoice, QString *AError);

class TArchiveModeController : public QObject
{
    Q_OBJECT
public:
    // ASettingsFile: where the archive choice is kept (empty: not kept).
    TArchiveModeController(TZurSession &ASession, TDialogProvider &ADialogs, QWidget *AOwner,
                           const QString &ASettingsFile);
    ~TArchiveModeController() override;

    // The menu entry: the archive and meter dialog, then OpenArchiveMeter.
    void Enter();
    // Shows meter ASerial of the chosen archive in archive mode (entering it
    // when needed). False with an error box when the archive or the meter
    // cannot be read.
    bool OpenArchiveMeter(const QString &ASerial);
    // Leaves archive mode and returns to the mode before it.
    void Leave();
    // The online (AOffline false) or offline entry chosen in archive mode:
    // true when it was the mode before archive mode, which is restored;
    // otherwise archive mode is dropped and the caller switches (false).
    bool LeaveTo(bool AOffline);
    // Forgets archive mode without restoring anything (another mode was
    // chosen, or a meter is being connected).
    void Drop();

    bool Active() const { return FSource != nullptr; }
    TArchiveMeterSource *Source() const { return FSource.get(); }
    TArchiveChoice &Choice() { return FChoice; }
    // A report feed over the chosen archive (its own connection, every meter
    // of the archive to choose from); null with an error box when the
    // archive cannot be opened.
    std::unique_ptr<TReportFeed> MakeReportFeed();
    // "archive.sqlite, 2070001": for the status bar; empty when not active.
    QString StatusText() const;

signals:
    // Entered, left, or another meter shown.
    void Changed();

private:
    void Feed();

    TZurSession &FSession;
    TDialogProvider &FDialogs;
    QWidget *FOwner;
    QString FSettingsFile;
    TArchiveChoice FChoice;
    std::unique_ptr<TArchiveMeterSource> FSource;
    // The mode before archive mode.
    bool FPrevOffline = false;
    QString FPrevCardFile;
    std::unique_ptr<TQALObj> FPrevEntry; // the meter whose port was open
};

class TArchiveMeterDialog : public QDialog
{
    Q_OBJECT
public:
    TArchiveMeterDialog(const TArchiveChoice &AChoice, QWidget *AParent = nullptr);

    // The archive chosen in the dialog.
    TArchiveChoice Choice() const { return FChoice; }
    // The picked meter's serial number; empty when none.
    QString Serial() const;
    QTreeWidget *Meters() const { return FMeters; }
    // Reads the meters of the archive in the URL field into the list.
    bool ReadMeters();

    void accept() override;

private:
    TArchiveChoice FChoice;
    QLineEdit *FUrl;
    QLabel *FError;
    QTreeWidget *FMeters;
};
