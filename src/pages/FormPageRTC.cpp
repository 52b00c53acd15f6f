/*
 * Compares the meter's clock with the PC's clock and sets the meter's clock from either the PC
 * time or a date and time the user enters. A one-second timer keeps the PC-clock label current.
 * While the PC option is chosen, the timer also copies the PC time into the disabled date and time
 * editors, which the set button then sends. The meter's clock is read whenever the page is active,
 * and in the background while connected until a valid read fills ERTC. Each valid read shows or
 * hides the warning icon and sets the page alert. The set button writes through the client, and a
 * QPointer guards the reply callback.
 */
#include "pages/FormPageRTC.h"

#include "meter/DUR207Client.h"
#include "pages/FormSignalIcons.h"
#include "pages/RTCLogic.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kTextWriting = QT_TRANSLATE_NOOP("TPageRTCForm", "Probíhá nastavení hodin elektroměru...");
const char *const kTextWritten =
    QT_TRANSLATE_NOOP("TPageRTCForm", "Nastavení hodin elektroměru bylo potvrzeno!");

} // namespace

TPageRTCForm::TPageRTCForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageRTCForm"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setVerticalSpacing(8);
    QFont big = font();
    big.setPixelSize(18);
    big.setBold(true);

    grid->addWidget(new QLabel(tr("Aktuální datum a čas na elektroměru:"), this), 0, 0, 1, 2);
    ERTC = new QLineEdit(this);
    ERTC->setObjectName(QStringLiteral("ERTC"));
    ERTC->setReadOnly(true);
    ERTC->setFont(big);
    ERTC->setMinimumWidth(260);
    grid->addWidget(ERTC, 1, 0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(SignalPixmap(sikWarning, 32, devicePixelRatioF()));
    Image1->setFixedSize(36, 36);
    grid->addWidget(Image1, 1, 1);

    grid->addWidget(new QLabel(tr("Aktuální datum a čas počítače:"), this), 2, 0, 1, 2);
    LPC = new QLabel(this);
    LPC->setObjectName(QStringLiteral("LPC"));
    LPC->setFont(big);
    grid->addWidget(LPC, 3, 0, 1, 2);
    grid->setRowMinimumHeight(4, 12);

    RGRTC = new QGroupBox(tr("Pro nastavení použít:"), this);
    RGRTC->setObjectName(QStringLiteral("RGRTC"));
    auto *rg = new QGridLayout(RGRTC);
    // The ids matter: 0 is the PC time and 1 is the own date and time, which OwnDateTime tests.
    FRGRTCItems = new QButtonGroup(this);
    auto *pc = new QRadioButton(tr("Aktuální čas tohoto počítače"), RGRTC);
    auto *own = new QRadioButton(tr("Vlastní datum a čas"), RGRTC);
    pc->setObjectName(QStringLiteral("RGRTC0"));
    own->setObjectName(QStringLiteral("RGRTC1"));
    FRGRTCItems->addButton(pc, 0);
    FRGRTCItems->addButton(own, 1);
    rg->addWidget(pc, 0, 0, 1, 4);
    rg->addWidget(own, 1, 0, 1, 4);
    DTPDate = new QDateEdit(RGRTC);
    DTPDate->setObjectName(QStringLiteral("DTPDate"));
    DTPDate->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    DTPDate->setCalendarPopup(true);
    DTPTime = new QTimeEdit(RGRTC);
    DTPTime->setObjectName(QStringLiteral("DTPTime"));
    DTPTime->setDisplayFormat(QStringLiteral("H:mm:ss"));
    rg->addWidget(new QLabel(tr("Datum"), RGRTC), 2, 0);
    rg->addWidget(DTPDate, 2, 1);
    rg->addWidget(new QLabel(tr("Čas"), RGRTC), 2, 2);
    rg->addWidget(DTPTime, 2, 3);
    grid->addWidget(RGRTC, 5, 0, 1, 2);

    BitBtn1 = new QPushButton(tr("Seřídit hodiny elektroměru"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    grid->addWidget(BitBtn1, 6, 0, 1, 2, Qt::AlignLeft);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TPageRTCForm::Timer1Timer);
    connect(FRGRTCItems, &QButtonGroup::idClicked, this, &TPageRTCForm::RGRTCClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TPageRTCForm::BitBtn1Click);
    // The state ClearValues gives, also for a page not docked into a tab.
    pc->setChecked(true);
    DTPDate->setEnabled(false);
    DTPTime->setEnabled(false);
    Image1->hide();
    Timer1->start();
    // Run once now so that the PC label and the editors are filled before the first timeout, one
    // second later.
    Timer1Timer();
}

// With no button checked, checkedId is -1 and this counts as the PC option.
bool TPageRTCForm::OwnDateTime() const
{
    return FRGRTCItems->checkedId() == 1;
}

void TPageRTCForm::ClearValues()
{
    TPageZurForm::ClearValues();
    ERTC->clear();
    // setChecked does not emit idClicked, so RGRTCClick does not run here. That is why the editors
    // are disabled explicitly below.
    FRGRTCItems->button(0)->setChecked(true);
    const QDateTime now = QDateTime::currentDateTime();
    DTPDate->setDate(now.date());
    DTPTime->setTime(now.time());
    DTPDate->setEnabled(false);
    DTPTime->setEnabled(false);
    Image1->hide();
}

// ERTC stays empty after ClearValues until a valid reply arrives, so the background read is
// requested again on each refresh until one succeeds.
void TPageRTCForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    TPageZurForm::RefreshValues(ARefreshData);
    // Read once in the background after each connection, so a wrong clock
    // is flagged on the tab without visiting it.
    if (FPageIsActive || (ZurConnected() && ERTC->text().isEmpty()))
        ARefreshData << refresh_rtc;
}

void TPageRTCForm::on_zur_read_rtc(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                   const TDUR207_RTC &Adata)
{
    TPageZurForm::on_zur_read_rtc(AID, AErrorCode, AErrorText, Adata);
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    // The optional is passed unchanged to both RTCText and RTCWarning, so the text and the warning
    // come from the same conversion.
    const std::optional<QDateTime> meter = RTCDateTime(Adata);
    ERTC->setText(RTCText(meter));
    const bool warning = RTCWarning(meter, QDateTime::currentDateTime());
    Image1->setVisible(warning);
    // The same flag drives the icon and the page alert, so the tab and the page always agree.
    SetPageAlert(warning);
}

// The editors are enabled only for the own date and time. Switching back to the PC option lets the
// next tick overwrite whatever was typed.
void TPageRTCForm::RGRTCClick()
{
    const bool own = OwnDateTime();
    DTPDate->setEnabled(own);
    DTPTime->setEnabled(own);
}

void TPageRTCForm::Timer1Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    LPC->setText(PCClockText(now));
    // Skipped for the own date and time so that the timer does not overwrite what the user
    // entered.
    if (!OwnDateTime()) {
        DTPDate->setDate(now.date());
        DTPTime->setTime(now.time());
    }
}

void TPageRTCForm::BitBtn1Click()
{
    if (!CheckFunctionAvailable(true))
        return;
    TDUR207Client *client = ZurClient();
    if (!client)
        return;
    // Combines the record from zur_RTC() with the editors' date and time. With the PC option, the
    // editors hold the time of the last tick, so the value sent can lag the PC clock by up to one
    // timer interval.
    const TDUR207_RTC rtc = RTCWithDateTime(zur_RTC(), DTPDate->date(), DTPTime->time());
    SetStatusText(tr(kTextWriting));
    QPointer<TPageRTCForm> self(this);
    client->zur_write_rtc(ZurUnitID(), rtc, [self](uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                                   uint16_t, uint16_t) {
        // The write reply may come after the page is gone; the null QPointer makes the callback
        // return at once.
        if (!self)
            return;
        if (self->ValidResponse(AID, AErrorCode, AErrorText)) {
            self->SetStatusText(tr(kTextWritten));
            self->PostInfoMessage(tr(kTextWritten));
        } else {
            self->PostErrorMessage(AErrorText);
        }
    });
}
