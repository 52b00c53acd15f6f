#pragma once
// The main window's tab "Přehled": hosts the fleet overview page on its tab
// sheet, shows the tab only while an archive is there to show (the archive
// chosen in the settings, or the collector's default file when it exists),
// and turns a double-click into a connection to a device-list entry or a
// request for archive mode. Its "Sestava..." opens the report dialog over
// the archive on a connection of its own.
//
// User-interface thread only.

#include "app/ArchiveChoice.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTabWidget;
class QWidget;
class TDialogProvider;
class TFleetOverviewPage;
class TQALList;

class TOverviewTab : public QObject
{
    Q_OBJECT
public:
    // ASheet is tab AIndex of ATabs; AList gives the window's device list.
    TOverviewTab(QTabWidget *ATabs, int AIndex, QWidget *ASheet, std::function<const TQALList *()> AList,
                 QObject *AParent = nullptr);

    // Reads the archive choice from ASettingsFile (empty: none) and shows
    // or hides the tab accordingly.
    void LoadSettings(const QString &ASettingsFile);
    TFleetOverviewPage *Page() const { return FPage; }
    // Where errors and the report's print preview go (default: the real dialogs).
    void SetDialogs(TDialogProvider &ADialogs) { FDialogs = &ADialogs; }
    // The report dialog over the archive, every meter of it to choose from
    // and ASerials checked; an error box when the archive cannot be opened.
    void OpenReport(const QStringList &ASerials);

signals:
    // Connect to entry AIndex of the device list.
    void ConnectRequested(int AIndex);
    // Show meter ASerial of the archive at AUrl in archive mode.
    void ArchiveRequested(const QString &AUrl, const QString &ASerial);

private:
    void SetVisible(bool AVisible);

    QTabWidget *FTabs;
    int FIndex;
    TFleetOverviewPage *FPage;
    TDialogProvider *FDialogs;
    TArchiveChoice FChoice;
};
