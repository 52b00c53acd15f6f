// TMainForm: the "Program" tab's side of the program-update check. The
// check itself (version file, version rule, installer download) lives in
// TUpdateCheck; this adapter shows its results and asks its questions.

#include "app/FormMain.h"

#include "app/UpdateCheck.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QUrl>

namespace {

const QString kUpdateLinkHtml =
    QStringLiteral("<a href=\"update:\" style=\"text-decoration:underline;\">aktualizovat...</a>");

} // namespace

class TMainFormUpdateUi : public TUpdateUi
{
public:
    explicit TMainFormUpdateUi(TMainForm &AForm) : FForm(AForm) {}

    void ShowWebVersion(const QString &AVersion) override { FForm.WebVersionLabel()->setText(AVersion); }
    void MarkProgramTab() override
    {
        QTabWidget *tabs = FForm.Tabs();
        const QString caption = tabs->tabText(TMainForm::tabProgram);
        if (!caption.endsWith(QStringLiteral(" (!)")))
            tabs->setTabText(TMainForm::tabProgram, caption + QStringLiteral(" (!)"));
    }
    void SetUpdateLink(TUpdateLinkState AState) override
    {
        QLabel *link = FForm.UpdateLinkLabel();
        switch (AState) {
        case TUpdateLinkState::Hidden:
            link->hide();
            break;
        case TUpdateLinkState::Offered:
            link->setText(kUpdateLinkHtml);
            link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
            link->setCursor(Qt::PointingHandCursor);
            link->show();
            break;
        case TUpdateLinkState::Downloading:
            link->setText(QStringLiteral("Stahuje se..."));
            link->setTextInteractionFlags(Qt::NoTextInteraction);
            link->unsetCursor();
            link->show();
            break;
        case TUpdateLinkState::Empty:
            link->clear();
            link->setTextInteractionFlags(Qt::NoTextInteraction);
            link->unsetCursor();
            break;
        }
    }
    bool AskOkCancel(const QString &AText) override { return FForm.Dialogs().AskOkCancel(&FForm, AText); }
    void ShowErrorMessage(const QString &AText) override { FForm.Dialogs().ShowErrorMessage(&FForm, AText); }
    bool ConfirmClose() override { return FForm.SaveQuestion(); }
    QString OpenWithShell(const QString &AFileName) override
    {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName)))
            return QStringLiteral("Soubor nelze otevřít: %1").arg(AFileName);
        return {};
    }
    void CloseMainWindow() override { FForm.close(); }

private:
    TMainForm &FForm;
};

void TMainForm::StartUpdateCheck()
{
    FUpdateUi = std::make_unique<TMainFormUpdateUi>(*this);
    FUpdate = new TUpdateCheck(*FUpdateUi, this);
    connect(FUpdateLink, &QLabel::linkActivated, FUpdate, &TUpdateCheck::LinkClicked);
    FUpdate->Start(FVersion->text(), VersionFileURL(FSettingsFile));
}
