/*
 * Builds the status page and fills it from meter answers. The left column holds the uptime, the
 * last restart time and a tree of flag groups whose child items carry a blank, info, warning or
 * error icon. The right column holds the meter's line counters, a button that clears them and an
 * echo test. Each on_zur_read_* override first calls the base class, then uses ValidResponse to
 * decide whether to fill the fields. The echo test is a chain with one request in flight:
 * StartTest, then SendEcho, then OnEcho, then SendEcho again, until StopTest runs or the port
 * closes. While the test runs, RefreshValues turns off polling, and SendEcho issues the status
 * reads itself.
 */
#include "pages/FormPageStatus.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207DateTime.h"
#include "pages/FormSignalIcons.h"
#include "pages/StatusTexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// The texts are only marked for translation here under the TPageStatusForm context; each use
// passes them through tr() to get the translated text.
const char *const kTextAskClear =
    QT_TRANSLATE_NOOP("TPageStatusForm", "Opravdu chcete vynulovat statistiku komunikace?");
const char *const kTextClearing = QT_TRANSLATE_NOOP("TPageStatusForm", "Nulování statistiky komunikace...");
const char *const kTextCleared =
    QT_TRANSLATE_NOOP("TPageStatusForm", "Nulování statistiky komunikace bylo provedeno!");
const char *const kTextNoPort = QT_TRANSLATE_NOOP("TPageStatusForm", "Není otevřen port!");
const char *const kTextStart = QT_TRANSLATE_NOOP("TPageStatusForm", "Spustit");
const char *const kTextStop = QT_TRANSLATE_NOOP("TPageStatusForm", "Zastavit");

// Makes a right-aligned, read-only, fixed-width field parented to AParent, so Qt deletes it with
// the page. The object name lets code look the field up with findChild.
QLineEdit *ReadOnlyEdit(QWidget *AParent, const char *AName, int AWidth)
{
    auto *edit = new QLineEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(AWidth);
    return edit;
}

} // namespace

TPageStatusForm::TPageStatusForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageStatusForm"));
    // Ticks() is measured from this point in milliseconds and truncated to 32 bits, so echo
    // timestamps wrap after about 49.7 days of page lifetime.
    FTicks.start();

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    // Left column: uptime, restart, the flag tree.
    auto *left = new QVBoxLayout;
    root->addLayout(left, 1);
    auto *times = new QGridLayout;
    left->addLayout(times);
    ESysTime = ReadOnlyEdit(this, "ESysTime", 140);
    EDTRestart = ReadOnlyEdit(this, "EDTRestart", 140);
    times->addWidget(new QLabel(tr("Čas od posledního restartu"), this), 0, 0);
    times->addWidget(ESysTime, 0, 1);
    times->addWidget(new QLabel(tr("dny HH:MM:SS"), this), 0, 2);
    times->addWidget(new QLabel(tr("Čas posledního restartu"), this), 1, 0);
    times->addWidget(EDTRestart, 1, 1);
    times->setColumnStretch(3, 1);

    auto *legend = new QHBoxLayout;
    left->addLayout(legend);
    legend->addWidget(new QLabel(tr("Seznam příznaků:"), this));
    legend->addSpacing(12);
    // Each entry gives an icon and its caption for the legend row above the tree.
    const std::pair<TSignalIconKind, QString> legendItems[] = {
        {sikInfo, tr("info")},
        {sikWarning, tr("upozornění")},
        {sikError, tr("porucha")},
    };
    for (const auto &[kind, text] : legendItems) {
        auto *icon = new QLabel(this);
        icon->setPixmap(SignalPixmap(kind, 16, devicePixelRatioF()));
        legend->addWidget(icon);
        legend->addWidget(new QLabel(text, this));
        legend->addSpacing(8);
    }
    legend->addStretch(1);
    auto *collapse = new QPushButton(QStringLiteral("-"), this);
    auto *expand = new QPushButton(QStringLiteral("+"), this);
    collapse->setObjectName(QStringLiteral("BtnCollapse"));
    expand->setObjectName(QStringLiteral("BtnExpand"));
    for (QPushButton *b : {collapse, expand}) {
        b->setFixedWidth(28);
        legend->addWidget(b);
    }
    auto *note = new QLabel(
        tr("(pokud je příznak signalizován, zobrazí se u něj symbol info, upozornění nebo porucha)"), this);
    note->setWordWrap(true);
    left->addWidget(note);

    StatusTreeView = new QTreeWidget(this);
    StatusTreeView->setObjectName(QStringLiteral("StatusTreeView"));
    StatusTreeView->setHeaderHidden(true);
    StatusTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatusTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    StatusTreeView->setIconSize(QSize(16, 16));
    // Each top-level item stores its group's icon kind in Qt::UserRole, and UpdateTree reads it
    // back. The child items hold only the flag text, which UpdateTree passes to StatusFlagIcon to
    // choose the icon.
    for (const TStatusFlagGroup &group : StatusFlagGroups()) {
        auto *top = new QTreeWidgetItem(StatusTreeView, QStringList{group.Caption});
        top->setData(0, Qt::UserRole, int(group.Icon));
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        for (const QString &flag : group.Flags)
            new QTreeWidgetItem(top, QStringList{flag});
    }
    StatusTreeView->expandAll();
    left->addWidget(StatusTreeView, 1);
    connect(collapse, &QPushButton::clicked, StatusTreeView, &QTreeWidget::collapseAll);
    connect(expand, &QPushButton::clicked, StatusTreeView, &QTreeWidget::expandAll);

    // Right column: the meter's line counters, clearing and the echo test.
    auto *right = new QVBoxLayout;
    root->addSpacing(16);
    root->addLayout(right, 0);
    auto *counters = new QGridLayout;
    right->addLayout(counters);
    // Each call appends its caption and field as the next row of the counter grid, so the rows
    // follow the call order below.
    const auto addCounter = [&](const QString &ACaption, const char *AName) {
        const int row = counters->rowCount();
        QLineEdit *edit = ReadOnlyEdit(this, AName, 90);
        counters->addWidget(new QLabel(ACaption, this), row, 0);
        counters->addWidget(edit, row, 1);
        return edit;
    };
    EPktCnt = addCounter(tr("Počet odeslaných paketů"), "EPktCnt");
    EPktFrag = addCounter(tr("Počet fragmentů"), "EPktFrag");
    EPktLen = addCounter(tr("Počet paketů chybné délky"), "EPktLen");
    EPktUns = addCounter(tr("Počet volání nepodporované funkce"), "EPktUns");
    EPktErrCnt = addCounter(tr("Počet chybových odpovědí"), "EPktErrCnt");
    EPTY = addCounter(tr("Počet chyb rámce nebo parity"), "EPTY");
    ECharOV = addCounter(tr("Počet přeplnění znakového buferu"), "ECharOV");
    EBufOV = addCounter(tr("Počet přeplnění vstupního buferu"), "EBufOV");
    BtnClear = new QPushButton(tr("Vynulovat!"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    right->addWidget(BtnClear, 0, Qt::AlignRight);
    right->addSpacing(12);

    auto *test = new QGroupBox(tr("Test spolehlivosti komunikace"), this);
    right->addWidget(test);
    auto *tg = new QGridLayout(test);
    BtnTest = new QPushButton(tr(kTextStart), test);
    BtnTest->setObjectName(QStringLiteral("BtnTest"));
    tg->addWidget(BtnTest, 0, 0, 1, 2, Qt::AlignLeft);
    tg->addWidget(new QLabel(tr("Transakce / ztráty:"), test), 1, 0);
    LTransCount = new QLabel(test);
    LTransCount->setObjectName(QStringLiteral("LTransCount"));
    tg->addWidget(LTransCount, 1, 1);
    tg->addWidget(new QLabel(tr("Doba transakce:"), test), 2, 0);
    LTransDur = new QLabel(test);
    LTransDur->setObjectName(QStringLiteral("LTransDur"));
    tg->addWidget(LTransDur, 2, 1);
    LTestlen = new QLabel(test);
    LTestlen->setObjectName(QStringLiteral("LTestlen"));
    tg->addWidget(LTestlen, 3, 0, 1, 2);
    TestLen = new QSlider(Qt::Horizontal, test);
    TestLen->setObjectName(QStringLiteral("TestLen"));
    // Values are counts of 16-bit registers. The slider moves in steps of 5 and starts at the
    // largest message.
    TestLen->setRange(TEchoTest::kMinRegisters, TEchoTest::kMaxRegisters);
    TestLen->setTickInterval(5);
    TestLen->setSingleStep(5);
    TestLen->setPageStep(5);
    TestLen->setTickPosition(QSlider::TicksBelow);
    TestLen->setValue(TEchoTest::kMaxRegisters);
    tg->addWidget(TestLen, 4, 0, 1, 2);
    LLoss = new QLabel(test);
    LLoss->setObjectName(QStringLiteral("LLoss"));
    LLoss->setWordWrap(true);
    LLoss->setMaximumWidth(320);
    LLoss->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tg->addWidget(LLoss, 5, 0, 1, 2);
    right->addStretch(1);

    connect(BtnClear, &QPushButton::clicked, this, &TPageStatusForm::BtnClearClick);
    connect(BtnTest, &QPushButton::clicked, this, &TPageStatusForm::BtnTestClick);
    connect(TestLen, &QSlider::valueChanged, this, &TPageStatusForm::TestLenChange);
    // The valueChanged connection is made after setValue, so this call fills the length label for
    // the first time.
    TestLenChange(TestLen->value());
}

// Entering the page ends any echo test still running and selects the first flag group with the
// tree scrolled to its top.
void TPageStatusForm::onPageEnter()
{
    TPageZurForm::onPageEnter();
    StopTest();
    if (QTreeWidgetItem *first = StatusTreeView->topLevelItem(0)) {
        StatusTreeView->scrollToItem(first, QAbstractItemView::PositionAtTop);
        StatusTreeView->setCurrentItem(first);
    }
    StatusTreeView->setFocus();
}

// Leaving the page ends the echo test, and StopTest gives polling back.
void TPageStatusForm::onPageExit()
{
    TPageZurForm::onPageExit();
    StopTest();
}

// The flag words are zeroed before UpdateTree, so the icons are recomputed from empty flags and
// not from the last meter.
void TPageStatusForm::ClearValues()
{
    TPageZurForm::ClearValues();
    StopTest();
    for (QLineEdit *edit : {ESysTime, EDTRestart, EPktCnt, EPktFrag, EPktLen, EPktUns, EPktErrCnt, EPTY, ECharOV, EBufOV})
        edit->clear();
    LTransCount->clear();
    LTransDur->clear();
    LLoss->clear();
    s_info = s_warn = s_err = 0;
    UpdateTree();
}

// While a test runs, the whole set is replaced by refresh_disable, dropping whatever the base
// class added. Otherwise the three reads are added only while this page is the active one.
void TPageStatusForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    TPageZurForm::RefreshValues(ARefreshData);
    if (FEcho.Active())
        ARefreshData = TPageZurRefreshDataSet{refresh_disable};
    else if (FPageIsActive)
        ARefreshData << refresh_status << refresh_statistics_dt << refresh_statistics_MB;
}

void TPageStatusForm::on_zur_read_status(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                         const TDUR207_status &Adata)
{
    TPageZurForm::on_zur_read_status(AID, AErrorCode, AErrorText, Adata);
    // An invalid answer leaves the last shown values in place.
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    ESysTime->setText(UptimeText(Adata.system_days, Adata.system_time_ms));
    s_info = Adata.status_info;
    s_warn = Adata.status_warnings;
    s_err = Adata.status_errors;
    UpdateTree();
    // Only warning or error bits raise the page alert; info bits alone do not.
    SetPageAlert(s_warn != 0 || s_err != 0);
}

// Sets each flag item's icon from the current flag words and stores the chosen kind in the item's
// Qt::UserRole.
void TPageStatusForm::UpdateTree()
{
    // A blank icon keeps the texts of unsignalled flags aligned with the others.
    static const auto icons = [] {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        return std::array<QIcon, 4>{QIcon(blank), SignalIcon(sikInfo), SignalIcon(sikWarning), SignalIcon(sikError)};
    }();
    for (int g = 0; g < StatusTreeView->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = StatusTreeView->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *node = group->child(i);
            // The group's icon kind was stored on the top-level item when the tree was built.
            const auto groupIcon = TStatusFlagIcon(group->data(0, Qt::UserRole).toInt());
            const TStatusFlagIcon icon = StatusFlagIcon(groupIcon, node->text(0), s_info, s_warn, s_err);
            node->setIcon(0, icons[icon]);
            node->setData(0, Qt::UserRole, int(icon));
        }
    }
}

void TPageStatusForm::on_zur_read_statistics_dt(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                const TDUR207_statistics_dt &Adata)
{
    TPageZurForm::on_zur_read_statistics_dt(AID, AErrorCode, AErrorText, Adata);
    // The restart time comes in packed form and is turned into text by FormatPackedDateTime.
    if (ValidResponse(AID, AErrorCode, AErrorText))
        EDTRestart->setText(FormatPackedDateTime(Adata.dt_last_restart));
}

void TPageStatusForm::on_zur_read_statistics_MB(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                const TDUR207_statistics_MB &Adata)
{
    TPageZurForm::on_zur_read_statistics_MB(AID, AErrorCode, AErrorText, Adata);
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    EPktCnt->setText(QString::number(Adata.tx_packets_count));
    EPktFrag->setText(QString::number(Adata.err_count_packet_fragment));
    EPktLen->setText(QString::number(Adata.err_count_packet_length));
    EPktUns->setText(QString::number(Adata.err_count_packet_unsupported));
    EPktErrCnt->setText(QString::number(Adata.err_count_result));
    EPTY->setText(QString::number(Adata.rx_char_fe_pe_cnt));
    ECharOV->setText(QString::number(Adata.rx_char_overrun_cnt));
    EBufOV->setText(QString::number(Adata.rx_buff_overrun_cnt));
}

// The user confirms before availability is checked. The answer arrives later through the callback.
void TPageStatusForm::BtnClearClick()
{
    if (!AskOkCancel(tr(kTextAskClear)) || !CheckFunctionAvailable(true))
        return;
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    SetStatusText(tr(kTextClearing));
    // The QPointer lets the callback see whether the page has been destroyed before the answer
    // arrives, and return if so.
    QPointer<TPageStatusForm> self(this);
    client->zur_clear_statistics_MB(ZurUnitID(), [self](uint8_t AID, TMBCBError AErrorCode,
                                                        const QString &AErrorText, uint16_t, uint16_t) {
        if (!self)
            return;
        if (self->ValidResponse(AID, AErrorCode, AErrorText)) {
            self->SetStatusText(tr(kTextCleared));
            self->PostInfoMessage(tr(kTextCleared));
        } else {
            self->PostErrorMessage(AErrorText);
        }
    });
}

void TPageStatusForm::TestLenChange(int AValue)
{
    // Each register is two bytes, so a slider value of 50 shows "100B".
    LTestlen->setText(tr("Délka zprávy: %1B").arg(2 * AValue));
}

// When a test is running, the same button stops it. Exceptions from StartTest reach the user in a
// message box, which is acceptable here because this runs from a button click.
void TPageStatusForm::BtnTestClick()
{
    if (!CheckFunctionAvailable(false))
        return;
    if (FEcho.Active()) {
        StopTest();
        return;
    }
    try {
        StartTest();
    } catch (const std::exception &e) {
        ShowErrorMessage(QString::fromStdString(e.what()));
    }
}

void TPageStatusForm::StartTest()
{
    if (!PortOpened() || !ZurClient()) {
        ShowErrorMessage(tr(kTextNoPort));
        return;
    }
    // The random 32-bit value is the seed the test uses for its echo data.
    FEcho.Start(QRandomGenerator::global()->generate());
    // Answers still in flight from an earlier run carry the old generation, and OnEcho drops them.
    ++FTestGeneration;
    LLoss->clear();
    BtnTest->setText(tr(kTextStop));
    SetRefreshDisabled(true);
    try {
        SendEcho();
    } catch (...) {
        StopTest();
        throw;
    }
}

void TPageStatusForm::StopTest()
{
    // The state is read before Stop, because Stop clears it.
    const bool wasActive = FEcho.Active();
    FEcho.Stop();
    // Polling is given back only by the test that took it.
    if (wasActive)
        SetRefreshDisabled(false);
    BtnTest->setText(tr(kTextStart));
}

void TPageStatusForm::SendEcho()
{
    TDUR207Client *client = ZurClient();
    // The current slider value is read for each message, so moving the slider during a test
    // changes the length of the next echo.
    const std::span<const uint16_t> values = FEcho.NextEcho(TestLen->value(), Ticks());
    QPointer<TPageStatusForm> self(this);
    // The generation is captured by value, so the callback keeps the number of the run that sent
    // it.
    const uint64_t generation = FTestGeneration;
    client->zur_test_echo(ZurUnitID(), values, static_cast<uint16_t>(values.size()),
                          [self, generation](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                             uint16_t, uint16_t ACount, const std::vector<uint16_t> &AValues) {
                              if (self)
                                  self->OnEcho(generation, AID, AErrorCode, AErrorText, ACount, AValues);
                          });
    // FEcho decides how often these reads go out along with an echo.
    if (FEcho.StatusReadsDue()) {
        // Polling is off while testing; these keep the page's fields fresh.
        client->zur_read_status(ZurUnitID());
        client->zur_read_statistics(ZurUnitID());
        client->zur_read_statistics_MB(ZurUnitID());
    }
}

// Records one echo answer and immediately sends the next echo, so exactly one transaction is in
// flight.
void TPageStatusForm::OnEcho(uint64_t AGeneration, uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                             uint16_t ACount, const std::vector<uint16_t> &AValues)
{
    // Answers that arrive after a stop, or from an earlier run, are ignored entirely.
    if (!FEcho.Active() || AGeneration != FTestGeneration)
        return;
    // An answer counts as good only if the meter accepted it and it echoed as many registers as
    // were sent.
    const bool valid = ValidResponse(AID, AErrorCode, AErrorText) && ACount == FEcho.TransLen();
    // The slice is clamped to the smaller of the two counts, so the span never reaches past the
    // vector. For example, ACount 50 with 48 values gives 48 values to compare.
    const size_t n = std::min<size_t>(AValues.size(), ACount);
    FEcho.Complete(valid, std::span<const uint16_t>(AValues.data(), n), Ticks());
    LTransCount->setText(FEcho.CountText());
    LTransDur->setText(FEcho.DurationText());
    LLoss->setText(FEcho.LossText());
    // A closed port ends the chain here instead of failing in the next send.
    if (!PortOpened()) {
        StopTest();
        return;
    }
    try {
        SendEcho();
    } catch (const std::exception &e) {
        // Inside a meter callback: no modal box here.
        StopTest();
        // PostErrorMessage is used instead of ShowErrorMessage because this runs inside the meter
        // callback.
        PostErrorMessage(QString::fromStdString(e.what()));
    }
}
