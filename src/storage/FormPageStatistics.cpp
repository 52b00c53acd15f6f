/*
 * Builds and fills the statistics page: one caption per StatisticsRows entry, each with read-only
 * phase values, clickable date-time labels under them and an optional limit field. The widgets of
 * each entry are kept in FRows in the same order as StatisticsRows. RefreshValues asks the host
 * for statistics and their date-times while the page is active, and for the user configuration
 * until the limits have been filled once. The three response handlers write texts produced by
 * StatisticsValueTexts, StatisticsLinkTexts and StatisticsLimits into these widgets. A released
 * click on a date-time label opens the storage page at that moment, and the reset button clears
 * the meter's statistics registers after a confirmation.
 */
#include "storage/FormPageStatistics.h"

#include "meter/DUR207Client.h"
#include "storage/FormPageStorage.h"
#include "storage/StatisticsRows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Each statistics entry takes two grid rows, values on gridRow and their date-time links on
// gridRow + 1. Column 0 holds the caption, columns 1 to 3 the phases and column 4 the limit or
// unit. Example: entry r = 2 starts at grid row 1 + 2·2 = 5 and its links sit on row 6.
TPageStatisticsForm::TPageStatisticsForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageStatisticsForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *sheet = new QWidget(scroll);
    scroll->setWidget(sheet);
    auto *grid = new QGridLayout(sheet);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);

    QFont bold = font();
    bold.setBold(true);
    const QString headings[4] = {tr("Fáze 1"), tr("Fáze 2"), tr("Fáze 3"), tr("Limit")};
    for (int c = 0; c < 4; ++c) {
        auto *h = new QLabel(headings[c], sheet);
        h->setFont(bold);
        grid->addWidget(h, 0, c + 1);
    }

    // Index r of rows equals the index into FRows, which LinkClicked and on_zur_read_config_user
    // rely on when they read StatisticsRows()[r] for an FRows entry.
    const auto &rows = StatisticsRows();
    int gridRow = 1;
    for (int r = 0; r < int(rows.size()); ++r) {
        const TStatRow &row = rows[r];
        TRowControls controls;
        // The caption is stored as source text and translated here at run time in the
        // "StatisticsRows" context.
        grid->addWidget(
            new QLabel(QCoreApplication::translate("StatisticsRows", row.Caption.toUtf8().constData()),
                       sheet),
            gridRow, 0);
        for (int p = 0; p < row.Phases; ++p) {
            auto *value = new QLineEdit(sheet);
            // Phase numbers in object names are 1-based, so row 0, phase 0 gets "E_0_1" and its
            // link "Ldt_0_1".
            value->setObjectName(QStringLiteral("E_%1_%2").arg(r).arg(p + 1));
            value->setReadOnly(true);
            value->setAlignment(Qt::AlignRight);
            grid->addWidget(value, gridRow, p + 1);
            auto *link = new QLabel(sheet);
            link->setObjectName(QStringLiteral("Ldt_%1_%2").arg(r).arg(p + 1));
            link->setTextFormat(Qt::PlainText);
            QFont underlined = link->font();
            underlined.setUnderline(true);
            link->setFont(underlined);
            link->setCursor(Qt::PointingHandCursor);
            link->setForegroundRole(QPalette::Link);
            // The page filters its own link labels, so a mouse release on one reaches eventFilter
            // and becomes a LinkClicked call.
            link->installEventFilter(this);
            grid->addWidget(link, gridRow + 1, p + 1);
            controls.Values << value;
            controls.Links << link;
        }
        // Only entries with a limit kind get a limit field; otherwise Limit stays nullptr, which
        // ClearValues and on_zur_read_config_user check before use.
        if (row.Limit != slNone) {
            auto *limit = new QLineEdit(sheet);
            limit->setObjectName(QStringLiteral("ELimit_%1").arg(r));
            limit->setReadOnly(true);
            limit->setAlignment(Qt::AlignRight);
            auto *box = new QHBoxLayout;
            box->addWidget(limit);
            box->addWidget(new QLabel(row.Unit, sheet));
            grid->addLayout(box, gridRow, 4);
            controls.Limit = limit;
        } else if (!row.Unit.isEmpty()) {
            grid->addWidget(new QLabel(row.Unit, sheet), gridRow, 4);
        }
        FRows << controls;
        gridRow += 2;
    }
    FBtnReset = new QPushButton(tr("Vynulovat!"), sheet);
    FBtnReset->setObjectName(QStringLiteral("BtnReset"));
    grid->addWidget(FBtnReset, gridRow, 4);
    // The stretch row below the button pushes the grid to the top, and stretch column 5 keeps
    // columns 0 to 4 at their natural width.
    grid->setRowStretch(gridRow + 1, 1);
    grid->setColumnStretch(5, 1);
    connect(FBtnReset, &QPushButton::clicked, this, &TPageStatisticsForm::ResetStatistics);
}

// Finds the row and phase of the released label by searching each row's Links list; a release on a
// link is consumed, and every other event goes on to the base filter.
bool TPageStatisticsForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        for (int r = 0; r < FRows.size(); ++r) {
            const int p = FRows[r].Links.indexOf(static_cast<QLabel *>(AWatched));
            if (p >= 0) {
                LinkClicked(r, p);
                return true;
            }
        }
    }
    return TPageZurForm::eventFilter(AWatched, AEvent);
}

// A page set through SetStoragePage wins; otherwise the first TPageStorageForm under the top-level
// window is used, or null when there is none.
TPageStorageForm *TPageStatisticsForm::StoragePage() const
{
    if (FStoragePage)
        return FStoragePage;
    return window() ? window()->findChild<TPageStorageForm *>() : nullptr;
}

// An inactive page requests nothing; the user configuration is requested only until a valid
// response has set config_readed.
void TPageStatisticsForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    if (!PageIsActive())
        return;
    ARefreshData << refresh_statistics << refresh_statistics_dt;
    if (!config_readed)
        ARefreshData << refresh_config_user;
}

void TPageStatisticsForm::onPageEnter()
{
    TPageZurForm::onPageEnter();
    // Cleared on every entry so the limits are read again each time the page is shown.
    config_readed = false;
}

void TPageStatisticsForm::ClearValues()
{
    TPageZurForm::ClearValues();
    for (const TRowControls &c : FRows) {
        for (QLineEdit *e : c.Values)
            e->clear();
        for (QLabel *l : c.Links)
            l->clear();
        if (c.Limit)
            c.Limit->clear();
    }
    // Reset so the next refresh requests the user configuration and refills the limits.
    config_readed = false;
}

void TPageStatisticsForm::on_zur_read_statistics(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                 const TDUR207_statistics &Adata)
{
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    for (int r = 0; r < FRows.size(); ++r) {
        const QStringList texts = StatisticsValueTexts(r, Adata);
        // Bound by both counts, so a shorter text list leaves the remaining fields untouched.
        for (int p = 0; p < FRows[r].Values.size() && p < texts.size(); ++p)
            FRows[r].Values[p]->setText(texts[p]);
    }
}

void TPageStatisticsForm::on_zur_read_statistics_dt(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                    const TDUR207_statistics_dt &Adata)
{
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    for (int r = 0; r < FRows.size(); ++r) {
        const QStringList texts = StatisticsLinkTexts(r, Adata);
        for (int p = 0; p < FRows[r].Links.size() && p < texts.size(); ++p)
            FRows[r].Links[p]->setText(texts[p]);
    }
}

void TPageStatisticsForm::on_zur_read_config_user(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                  const TDUR207_config_user &Adata)
{
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    // Limits are computed from both the user and the factory configuration; entries without a
    // limit field are skipped.
    const TStatLimits limits = StatisticsLimits(Adata, zur_config_factory());
    const auto &rows = StatisticsRows();
    for (int r = 0; r < FRows.size(); ++r)
        if (FRows[r].Limit)
            FRows[r].Limit->setText(limits.Text(rows[r].Limit));
    // Set only after a valid response, so a failed read is requested again on the next refresh.
    config_readed = true;
}

void TPageStatisticsForm::LinkClicked(int ARow, int APhase)
{
    // Out-of-range row or phase is ignored.
    if (ARow < 0 || ARow >= FRows.size() || APhase < 0 || APhase >= FRows[ARow].Links.size())
        return;
    // The link's own text is parsed back into a date-time; an empty or unparsable label yields
    // nothing and the click has no effect.
    const auto dt = StatisticsLinkDateTime(FRows[ARow].Links[APhase]->text());
    if (!dt)
        return;
    if (TPageStorageForm *page = StoragePage())
        page->SwitchToStoragePageAndLoadData(StatisticsRows()[ARow].LinkGroup, *dt);
}

void TPageStatisticsForm::ResetStatistics()
{
    // Confirmation comes first, and because of short-circuiting the availability check runs only
    // after the user agrees.
    if (!AskOkCancel(tr("Opravdu chcete vynulovat registry statistiky?")) || !CheckFunctionAvailable(true))
        return;
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    SetStatusText(tr("Nulování registrů statistiky..."));
    // The two trailing uint16_t values of the reply are not used; the status line is set only when
    // the reply is valid.
    client->zur_clear_statistics(ZurUnitID(), [this](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                     uint16_t, uint16_t) {
        if (ValidResponse(AID, AErrorCode, AErrorText)) {
            const QString done = tr("Nulování registrů statistiky bylo provedeno!");
            SetStatusText(done);
            PostInfoMessage(done);
        } else {
            PostErrorMessage(AErrorText);
        }
    });
}
