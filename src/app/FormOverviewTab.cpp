#include "app/FormOverviewTab.h"

#include "app/FormArchiveMode.h"
#include "app/FormDialogs.h"
#include "archive/Archive.h"
#include "archive/FormFleetOverview.h"
#include "report/FormReportDialog.h"

#include <QTabWidget>
#include <QVBoxLayout>

TOverviewTab::TOverviewTab(QTabWidget *ATabs, int AIndex, QWidget *ASheet, std::function<const TQALList *()> AList,
                           QObject *AParent)
    : QObject(AParent), FTabs(ATabs), FIndex(AIndex), FPage(new TFleetOverviewPage(ASheet)),
      FDialogs(&DefaultDialogProvider())
{
    auto *layout = new QVBoxLayout(ASheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPage);
    FPage->SetDeviceList(std::move(AList));
    connect(FPage, &TFleetOverviewPage::ConnectRequested, this, &TOverviewTab::ConnectRequested);
    connect(FPage, &TFleetOverviewPage::ArchiveRequested, this, &TOverviewTab::ArchiveRequested);
    connect(FPage, &TFleetOverviewPage::ReportRequested, this, &TOverviewTab::OpenReport);
    SetVisible(false);
}

void TOverviewTab::SetVisible(bool AVisible)
{
    // Hiding the current tab would let the tab bar pick any other one; the
    // next tab is the one a user expects.
    const bool wasCurrent = FTabs->currentIndex() == FIndex;
    FTabs->setTabVisible(FIndex, AVisible);
    if (!AVisible && wasCurrent && FIndex + 1 < FTabs->count())
        FTabs->setCurrentIndex(FIndex + 1);
}

void TOverviewTab::LoadSettings(const QString &ASettingsFile)
{
    TArchiveChoice choice;
    choice.Load(ASettingsFile);
    FChoice = choice;
    const bool available = !ASettingsFile.isEmpty() && choice.IsAvailable();
    SetVisible(available);
    // The reader opens the archive the way every viewer reader does: a
    // missing SQLite file is an error, never created empty.
    FPage->SetArchive(available ? choice.Url() : QString(),
                      [choice](QString *AError) { return choice.Open(AError); });
}

void TOverviewTab::OpenReport(const QStringList &ASerials)
{
    QString error;
    std::unique_ptr<TReportFeed> feed = MakeArchiveReportFeed(FChoice, &error);
    if (!feed) {
        FDialogs->ShowErrorMessage(FPage, error);
        return;
    }
    TReportDialog dialog(std::move(feed), *FDialogs, FPage);
    dialog.SetChecked(ASerials);
    dialog.exec();
}
