/*
 * Swaps the session's live meter for one read from an archive, and provides the dialog that picks
 * the archive and the meter. Enter runs the dialog, saves the chosen URL and calls
 * OpenArchiveMeter. That loads the meter list, refreshes a TArchiveMeterSource and, only on first
 * entry, remembers how the session ran: offline with a card file, or connected to an entry. It
 * then puts the session offline and feeds the source's configuration and storage info through the
 * client's own completion handlers. Leave restores the remembered state, LeaveTo restores it only
 * when the target mode matches, and Drop forgets it; each of these that acts emits Changed.
 */
#include "app/FormArchiveMode.h"

#include "app/FormDialogs.h"
#include "archive/Archive.h"
#include "archive/ArchiveMeterSource.h"
#include "base/IniFileLS.h"
#include "devices/ZurList.h"
#include "meter/DUR207DateTime.h"
#include "report/ReportJob.h"
#include "report/ReportSource.h"
#include "meter/DUR207Client.h"
#include "session/ZurSession.h"
#include "storage/DUR207Storage.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const kTitle = QT_TRANSLATE_NOOP("FormArchiveMode", "Režim archiv");
const char *const kArchiveLabel = QT_TRANSLATE_NOOP(
    "FormArchiveMode", "Archiv (sqlite:SOUBOR nebo postgresql://UŽIVATEL@POČÍTAČ:PORT/DATABÁZE):");
const char *const kDefaultButton = QT_TRANSLATE_NOOP("FormArchiveMode", "Výchozí");
const char *const kReadButton = QT_TRANSLATE_NOOP("FormArchiveMode", "Načíst elektroměry");
const char *const kNoMeter = QT_TRANSLATE_NOOP("FormArchiveMode", "Archiv neobsahuje elektroměr %1.");
const char *const kPickMeter = QT_TRANSLATE_NOOP("FormArchiveMode", "Vyberte elektroměr.");

} // namespace

// ---- Controller ----

TArchiveModeController::TArchiveModeController(TZurSession &ASession, TDialogProvider &ADialogs, QWidget *AOwner,
                                               const QString &ASettingsFile)
    : QObject(AOwner),
      FSession(ASession),
      FDialogs(ADialogs),
      FOwner(AOwner),
      FSettingsFile(ASettingsFile)
{
    // A missing or unreadable settings file, or a refused stored URL, leaves the default archive.
    FChoice.Load(FSettingsFile);
}

TArchiveModeController::~TArchiveModeController() = default;

void TArchiveModeController::Enter()
{
    TArchiveMeterDialog dialog(FChoice, FOwner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The choice is the URL whose meter list the dialog last read successfully, not necessarily
    // the text left in the edit field.
    FChoice = dialog.Choice();
    // With no settings file the choice lives only in this controller. A failed save is shown, but
    // the meter is still opened.
    if (!FSettingsFile.isEmpty()) {
        try {
            FChoice.Save(FSettingsFile);
        } catch (const EIniFileError &e) {
            FDialogs.ShowErrorMessage(FOwner, e.message());
        }
    }
    OpenArchiveMeter(dialog.Serial());
}

bool TArchiveModeController::OpenArchiveMeter(const QString &ASerial)
{
    QString error;
    std::unique_ptr<TArchive> archive = FChoice.Open(&error);
    std::optional<std::vector<TArchiveMeterInfo>> meters;
    // meters stays empty both when Open failed (error already set) and when Meters() fails (error
    // taken from LastError), so one branch reports either case.
    if (archive && !(meters = archive->Meters()))
        error = archive->LastError();
    if (!meters) {
        FDialogs.ShowErrorMessage(FOwner, error);
        return false;
    }
    const auto it = std::find_if(meters->begin(), meters->end(),
                                 [&](const TArchiveMeterInfo &AInfo) { return AInfo.Meter.Serial == ASerial; });
    if (it == meters->end()) {
        FDialogs.ShowErrorMessage(FOwner,
                                  QCoreApplication::translate("FormArchiveMode", kNoMeter).arg(ASerial));
        return false;
    }
    auto source = std::make_unique<TArchiveMeterSource>(std::move(archive), it->Meter);
    if (!source->Refresh(&error)) {
        FDialogs.ShowErrorMessage(FOwner, error);
        return false;
    }
    // State is captured only when entering archive mode from outside it. Switching to another
    // meter while already in archive mode keeps the original state to return to.
    if (!FSource) {
        FPrevOffline = FSession.OfflineMode();
        // A card file is remembered only when the session was offline with its storage opened, so
        // Leave can reopen it.
        FPrevCardFile = FPrevOffline && FSession.Storage().Opened() ? FSession.Storage().DataFile() : QString();
        FPrevEntry.reset();
        // The entry is copied only when online with the port open or opening, so Leave can
        // reconnect to the same device.
        if (!FPrevOffline && (FSession.PortOpened() || FSession.Pending()))
            FPrevEntry = std::make_unique<TQALObj>(FSession.Active());
    }
    FSource.reset(); // the pages see no source while the values are cleared
    FSession.EnterOffline();
    FSource = std::move(source);
    // Feed reads FSource, so it must come after the source is installed.
    Feed();
    emit Changed();
    return true;
}

void TArchiveModeController::Feed()
{
    // The same road as a card's records: unit id 0, no error.
    const TDUR207Client &c = FSession.Client();
    const QString none;
    c.on_zur_read_config_factory(0, cbeNoError, none, FSource->ConfigFactory(), true);
    c.on_zur_read_storage_info(0, cbeNoError, none, FSource->StorageInfo());
}

void TArchiveModeController::Leave()
{
    if (!FSource)
        return;
    // The source goes first, so the pages no longer see the archive meter when the session leaves
    // offline.
    FSource.reset();
    FSession.LeaveOffline();
    // Offline before: go back offline and reopen the card file, showing any error while still
    // finishing the leave. Online before: reconnect the saved entry. With neither, the session
    // stays disconnected.
    if (FPrevOffline) {
        FSession.EnterOffline();
        if (!FPrevCardFile.isEmpty()) {
            try {
                FSession.OpenCardFile(FPrevCardFile);
            } catch (const std::exception &e) {
                FDialogs.ShowErrorMessage(FOwner, QString::fromUtf8(e.what()));
            }
        }
    } else if (FPrevEntry) {
        FSession.Connect(*FPrevEntry);
    }
    FPrevEntry.reset();
    emit Changed();
}

bool TArchiveModeController::LeaveTo(bool AOffline)
{
    if (!FSource)
        return false;
    // Entered from offline (FPrevOffline true): LeaveTo(true) restores the card file and returns
    // true, while LeaveTo(false) only drops the saved state and returns false so the caller sets
    // up the new mode. Not in archive mode also returns false.
    if (FPrevOffline == AOffline) {
        Leave();
        return true;
    }
    Drop();
    return false;
}

void TArchiveModeController::Drop()
{
    if (!FSource)
        return;
    // Drop does not call LeaveOffline, so the session stays offline and nothing is reconnected.
    FSource.reset();
    FPrevEntry.reset();
    emit Changed();
}

QString TArchiveModeController::StatusText() const
{
    if (!FSource)
        return {};
    return QStringLiteral("%1, %2").arg(FChoice.DisplayName(), FSource->Serial());
}

// ---- Dialog ----

TArchiveMeterDialog::TArchiveMeterDialog(const TArchiveChoice &AChoice, QWidget *AParent)
    : QDialog(AParent),
      FChoice(AChoice)
{
    setWindowTitle(QCoreApplication::translate("FormArchiveMode", kTitle));
    setObjectName(QStringLiteral("ArchiveMeterDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QCoreApplication::translate("FormArchiveMode", kArchiveLabel), this));
    auto *row = new QHBoxLayout;
    // The field starts with the resolved URL, the default included, so the user sees what will be
    // opened.
    FUrl = new QLineEdit(AChoice.Url(), this);
    FUrl->setObjectName(QStringLiteral("EArchiveUrl"));
    auto *btnDefault = new QPushButton(QCoreApplication::translate("FormArchiveMode", kDefaultButton), this);
    btnDefault->setObjectName(QStringLiteral("BtnArchiveDefault"));
    auto *btnRead = new QPushButton(QCoreApplication::translate("FormArchiveMode", kReadButton), this);
    btnRead->setObjectName(QStringLiteral("BtnArchiveRead"));
    row->addWidget(FUrl, 1);
    row->addWidget(btnDefault);
    row->addWidget(btnRead);
    layout->addLayout(row);
    FError = new QLabel(this);
    FError->setObjectName(QStringLiteral("LArchiveError"));
    FError->setWordWrap(true);
    FError->hide();
    layout->addWidget(FError);
    FMeters = new QTreeWidget(this);
    FMeters->setObjectName(QStringLiteral("ArchiveMeters"));
    FMeters->setRootIsDecorated(false);
    FMeters->setSortingEnabled(true);
    FMeters->setHeaderLabels({QCoreApplication::translate("FormArchiveMode", "Výrobní číslo"),
                              QCoreApplication::translate("FormArchiveMode", "Výrobek"),
                              QCoreApplication::translate("FormArchiveMode", "Popis"),
                              QCoreApplication::translate("FormArchiveMode", "Nejnovější záznam")});
    FMeters->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(FMeters, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TArchiveMeterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TArchiveMeterDialog::reject);
    connect(btnDefault, &QPushButton::clicked, this, [this] {
        FUrl->setText(TArchiveChoice::DefaultUrl());
        ReadMeters();
    });
    connect(btnRead, &QPushButton::clicked, this, [this] { ReadMeters(); });
    connect(FUrl, &QLineEdit::returnPressed, this, [this] { ReadMeters(); });
    connect(FMeters, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(720, 420);
    // The meters are read on opening only when IsAvailable holds. A missing SQLite file is then
    // not shown as an error, but a PostgreSQL URL connects here.
    if (FChoice.IsAvailable())
        ReadMeters();
}

bool TArchiveMeterDialog::ReadMeters()
{
    FMeters->clear();
    auto fail = [this](const QString &AText) {
        FError->setText(AText);
        FError->show();
        return false;
    };
    TArchiveChoice choice;
    // SetUrl trims the text, so the reason comes from CheckUrl on the same trimmed text. An empty
    // field passes and reads the default archive.
    if (!choice.SetUrl(FUrl->text()))
        return fail(TArchiveChoice::CheckUrl(FUrl->text().trimmed()));
    QString error;
    std::unique_ptr<TArchive> archive = choice.Open(&error);
    if (!archive)
        return fail(error);
    const auto meters = archive->Meters();
    if (!meters)
        return fail(archive->LastError());
    FError->hide();
    // FChoice is replaced only after a successful read, so Choice() returns an archive whose
    // meters were listed.
    FChoice = choice;
    for (const TArchiveMeterInfo &m : *meters) {
        // The column shows the largest of the Newest timestamps, or 0 when Newest is empty.
        uint32_t newest = 0;
        for (uint32_t t : m.Newest)
            newest = std::max(newest, t);
        auto *item = new QTreeWidgetItem(
            FMeters, {m.Meter.Serial, m.Meter.Product, m.Meter.Caption, FormatPackedDateTime(newest)});
        // Serial() reads this role from the current item.
        item->setData(0, Qt::UserRole, m.Meter.Serial);
    }
    // After sorting by serial, the first row is made current, so OK works without a click.
    FMeters->sortItems(0, Qt::AscendingOrder);
    if (FMeters->topLevelItemCount() > 0)
        FMeters->setCurrentItem(FMeters->topLevelItem(0));
    return true;
}

QString TArchiveMeterDialog::Serial() const
{
    const QTreeWidgetItem *item = FMeters->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TArchiveMeterDialog::accept()
{
    // Reached both from OK and from a double click; with no meter selected the dialog stays open
    // and shows a hint.
    if (Serial().isEmpty()) {
        FError->setText(QCoreApplication::translate("FormArchiveMode", kPickMeter));
        FError->show();
        return;
    }
    QDialog::accept();
}

std::unique_ptr<TReportFeed> MakeArchiveReportFeed(const TArchiveChoice &AChoice, QString *AError)
{
    std::unique_ptr<TArchive> archive = AChoice.Open(AError);
    if (!archive)
        return nullptr;
    // The archive keeps no configuration: the dialog asks for the nominal
    // voltage and the THD limit, these are its starting values.
    auto source = MakeReportArchiveSource(std::move(archive), AChoice.DisplayName(), 230.0, 8.0);
    return std::make_unique<TReportSourceFeed>(std::move(source), true);
}

std::unique_ptr<TReportFeed> TArchiveModeController::MakeReportFeed()
{
    QString error;
    std::unique_ptr<TReportFeed> feed = MakeArchiveReportFeed(FChoice, &error);
    // The reason is shown here, and the caller receives null.
    if (!feed)
        FDialogs.ShowErrorMessage(FOwner, error);
    return feed;
}
