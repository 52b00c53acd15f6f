/*
 * A separate window that sends one hand-built Modbus request through the host's meter client and
 * shows the decoded answer. Prepare turns the widgets into a word list, parses it with
 * TZurRawRequest::Parse and, for a write, asks the user and then checks the PIN. It stores the
 * result in FReq and FReqUnit. SendPrepared sends only that stored request, and its callback fills
 * the answer text and status. FBusy is shared by the send button, the repeat timer and the
 * callback, so at most one request is out at a time. Repeating prepares and confirms once, then
 * the timer resends the stored request without asking again.
 */
#include "app/FormRawRequest.h"

#include "app/FormDialogs.h"
#include "app/PageHost.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>
#include <memory>

namespace {

// The texts are marked under the "TRawRequestForm" context, so the class's tr(k…) calls find their
// translations.
const char *const kCaption = QT_TRANSLATE_NOOP("TRawRequestForm", "Ruční požadavek");
const char *const kUnit = QT_TRANSLATE_NOOP("TRawRequestForm", "Adresa elektroměru:");
const char *const kFunc = QT_TRANSLATE_NOOP("TRawRequestForm", "Funkce:");
const char *const kAddr = QT_TRANSLATE_NOOP("TRawRequestForm", "Adresa registru:");
const char *const kValues = QT_TRANSLATE_NOOP("TRawRequestForm", "Počet / hodnoty:");
const char *const kReadAddr = QT_TRANSLATE_NOOP("TRawRequestForm", "Adresa čtení:");
const char *const kPeriod = QT_TRANSLATE_NOOP("TRawRequestForm", "Opakovat po:");
const char *const kSend = QT_TRANSLATE_NOOP("TRawRequestForm", "Odeslat");
const char *const kRepeat = QT_TRANSLATE_NOOP("TRawRequestForm", "Opakovat");
const char *const kStop = QT_TRANSLATE_NOOP("TRawRequestForm", "Zastavit");
const char *const kNotConnected = QT_TRANSLATE_NOOP("TRawRequestForm", "Elektroměr není připojen.");
const char *const kBadInput = QT_TRANSLATE_NOOP("TRawRequestForm", "Chybný požadavek: %1");
const char *const kAskWrite =
    QT_TRANSLATE_NOOP("TRawRequestForm", "Zapsat do elektroměru %1 (funkce %2, adresa %3, hodnoty %4)?");
const char *const kWriteCancelled = QT_TRANSLATE_NOOP("TRawRequestForm", "Zápis zrušen.");
const char *const kPinNotAccepted =
    QT_TRANSLATE_NOOP("TRawRequestForm", "Zápis neproveden - PIN nebyl přijat.");
const char *const kAnswerOk = QT_TRANSLATE_NOOP("TRawRequestForm", "Odpověď v pořádku, %1 ms");
const char *const kAnswerError = QT_TRANSLATE_NOOP("TRawRequestForm", "Chyba: %1");

struct TFuncItem
{
    int Func;
    const char *Text;
    const char *Hint; // what the values field takes
};
// The table order is the combo's index order, which FuncChanged relies on to pick the hint by
// index; the function number itself is stored as item data.
const TFuncItem kFunctions[] = {
    {3, QT_TRANSLATE_NOOP("TRawRequestForm", "3 - čtení registrů"),
     QT_TRANSLATE_NOOP("TRawRequestForm", "počet 1..125")},
    {4, QT_TRANSLATE_NOOP("TRawRequestForm", "4 - čtení vstupních registrů"),
     QT_TRANSLATE_NOOP("TRawRequestForm", "počet 1..125")},
    {6, QT_TRANSLATE_NOOP("TRawRequestForm", "6 - zápis registru"),
     QT_TRANSLATE_NOOP("TRawRequestForm", "hodnota")},
    {16, QT_TRANSLATE_NOOP("TRawRequestForm", "16 - zápis registrů"),
     QT_TRANSLATE_NOOP("TRawRequestForm", "hodnoty (1..123)")},
    {20, QT_TRANSLATE_NOOP("TRawRequestForm", "20 - čtení záznamu souboru"),
     QT_TRANSLATE_NOOP("TRawRequestForm", "záznam délka")},
    {23, QT_TRANSLATE_NOOP("TRawRequestForm", "23 - zápis a čtení registrů"),
     QT_TRANSLATE_NOOP("TRawRequestForm", "počet hodnoty...")},
};

} // namespace

// Qt::Window makes the form a top-level window even though it has a parent.
TRawRequestForm::TRawRequestForm(TPageHost &AHost, QWidget *AParent) : QWidget(AParent, Qt::Window), FHost(AHost)
{
    setObjectName(QStringLiteral("RawRequestForm"));
    // Closing the window deletes it; the QPointer in SendPrepared keeps a late answer from
    // touching a deleted form.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr(kCaption));

    FUnit = new QSpinBox(this);
    FUnit->setObjectName(QStringLiteral("SEUnit"));
    FUnit->setRange(1, 247);
    // The host's unit id is clamped into the valid 1..247 range; for example, 0 becomes 1.
    FUnit->setValue(qBound(1, int(FHost.ZurUnitID()), 247));
    FFunc = new QComboBox(this);
    FFunc->setObjectName(QStringLiteral("CBFunc"));
    for (const TFuncItem &f : kFunctions)
        FFunc->addItem(tr(f.Text), f.Func);
    FAddr = new QLineEdit(this);
    FAddr->setObjectName(QStringLiteral("EditAddr"));
    FAddr->setPlaceholderText(tr("např. 688 nebo 0x2B0"));
    FValues = new QLineEdit(this);
    FValues->setObjectName(QStringLiteral("EditValues"));
    FReadAddr = new QLineEdit(this);
    FReadAddr->setObjectName(QStringLiteral("EditReadAddr"));
    FReadAddr->setPlaceholderText(tr("jako adresa registru"));
    FPeriod = new QSpinBox(this);
    FPeriod->setObjectName(QStringLiteral("SEPeriod"));
    // The repeat period ranges from 10 ms to one hour.
    FPeriod->setRange(10, 3600000);
    FPeriod->setValue(1000);
    FPeriod->setSuffix(QStringLiteral(" ms"));
    FSend = new QPushButton(tr(kSend), this);
    FSend->setObjectName(QStringLiteral("BtnSend"));
    FSend->setDefault(true);
    FRepeat = new QPushButton(tr(kRepeat), this);
    FRepeat->setObjectName(QStringLiteral("BtnRepeat"));
    FRepeat->setCheckable(true);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("LblStatus"));
    FStatus->setWordWrap(true);
    FAnswer = new QPlainTextEdit(this);
    FAnswer->setObjectName(QStringLiteral("MemoAnswer"));
    FAnswer->setReadOnly(true);
    FAnswer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FTimer = new QTimer(this);

    auto *form = new QFormLayout;
    form->addRow(tr(kUnit), FUnit);
    form->addRow(tr(kFunc), FFunc);
    form->addRow(tr(kAddr), FAddr);
    form->addRow(tr(kValues), FValues);
    form->addRow(tr(kReadAddr), FReadAddr);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FSend);
    buttons->addStretch();
    buttons->addWidget(new QLabel(tr(kPeriod), this));
    buttons->addWidget(FPeriod);
    buttons->addWidget(FRepeat);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(FStatus);
    layout->addWidget(FAnswer, 1);
    resize(560, 460);

    connect(FFunc, &QComboBox::currentIndexChanged, this, &TRawRequestForm::FuncChanged);
    connect(FSend, &QPushButton::clicked, this, &TRawRequestForm::SendClick);
    connect(FRepeat, &QPushButton::toggled, this, &TRawRequestForm::SetRepeating);
    // With a 10 ms period and a 300 ms answer, the ticks that fall during the wait are dropped,
    // not queued.
    connect(FTimer, &QTimer::timeout, this, [this] {
        // A slow answer is not stacked with another request.
        if (!FBusy)
            SendPrepared();
    });
    // The items were added before the connection, so the first item's hint and the read-address
    // state are set by hand.
    FuncChanged();
}

void TRawRequestForm::FuncChanged()
{
    const int i = FFunc->currentIndex();
    // The bounds check covers index -1, which an empty combo gives.
    if (i >= 0 && i < int(std::size(kFunctions)))
        FValues->setPlaceholderText(tr(kFunctions[i].Hint));
    // A separate read address exists only for function 23, write-and-read.
    FReadAddr->setEnabled(FFunc->currentData().toInt() == 23);
}

void TRawRequestForm::ShowStatus(const QString &AText, bool AError)
{
    FStatus->setText(AText);
    // An empty style sheet restores the label's default colour after an error.
    FStatus->setStyleSheet(AError ? QStringLiteral("color: #c00000;") : QString());
}

bool TRawRequestForm::Prepare(bool AAsk)
{
    if (!FHost.ZurConnected()) {
        ShowStatus(tr(kNotConnected), true);
        return false;
    }
    // For example, function 16, address "0x2B0" and values "1, 2;3" give ["16", "0x2B0", "1", "2",
    // "3"]; commas, semicolons and whitespace all separate values.
    QStringList words{QString::number(FFunc->currentData().toInt()), FAddr->text().trimmed()};
    words += FValues->text().split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    const QString readAddr = FFunc->currentData().toInt() == 23 ? FReadAddr->text().trimmed() : QString();
    TZurRawRequest req;
    // Parse reports failure as a non-empty error text, which is shown inside the bad-input
    // message.
    if (const QString error = TZurRawRequest::Parse(words, readAddr, req); !error.isEmpty()) {
        ShowStatus(tr(kBadInput).arg(error), true);
        return false;
    }
    if (req.IsWrite() && AAsk) {
        QStringList values;
        for (uint16_t v : req.Values)
            values << QString::number(v);
        // Reads skip this step; the confirmation names the unit, function, address and every value
        // to be written.
        if (!FHost.Dialogs().AskOkCancel(this, tr(kAskWrite)
                                                   .arg(FUnit->value())
                                                   .arg(req.Func)
                                                   .arg(req.Addr)
                                                   .arg(values.join(QStringLiteral(", "))))) {
            ShowStatus(tr(kWriteCancelled), false);
            return false;
        }
        // The PIN is checked only after the user confirms, so a cancel never reaches the PIN gate.
        if (!FHost.CheckPIN()) {
            ShowStatus(tr(kPinNotAccepted), true);
            return false;
        }
    }
    // The request is stored only after every check passes, so a failed Prepare leaves the previous
    // request in place.
    FReq = req;
    FReqUnit = uint8_t(FUnit->value());
    return true;
}

void TRawRequestForm::SendClick()
{
    // A second click while an answer is pending is ignored rather than queued.
    if (FBusy)
        return;
    if (Prepare(true))
        SendPrepared();
}

void TRawRequestForm::SetRepeating(bool AOn)
{
    if (!AOn) {
        // Stopping only halts the timer; an answer already on its way is still shown.
        FTimer->stop();
        FRepeat->setText(tr(kRepeat));
        return;
    }
    // A repeated write is confirmed once, when it starts.
    if (FBusy || !Prepare(true)) {
        // The blocker keeps the unchecking from emitting toggled and re-entering
        // SetRepeating(false).
        const QSignalBlocker block(FRepeat);
        FRepeat->setChecked(false);
        return;
    }
    FRepeat->setText(tr(kStop));
    // The first request goes out at once instead of after one period.
    FTimer->start(FPeriod->value());
    SendPrepared();
}

void TRawRequestForm::SendPrepared()
{
    if (!FHost.ZurConnected()) {
        ShowStatus(tr(kNotConnected), true);
        // The connection can drop between timer ticks. This setChecked is not blocked, so it runs
        // SetRepeating(false), which stops the timer.
        FRepeat->setChecked(false);
        return;
    }
    FBusy = true;
    FSend->setEnabled(false);
    // The timer is shared, so the callback's copy measures from this send to the answer.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QPointer<TRawRequestForm> self(this);
    // The callback uses these captured copies of the request and unit rather than reading members
    // when the answer arrives.
    const TZurRawRequest req = FReq;
    const uint8_t unit = FReqUnit;
    SendZurRawRequest(FHost.ZurClient(), unit, 0, req, [self, req, unit, clock](const TZurRawAnswer &AAnswer) {
        if (!self)
            return;
        // Busy is cleared first, so the next timer tick can send again.
        self->FBusy = false;
        self->FSend->setEnabled(true);
        // Converts nanoseconds to milliseconds; for example, 12,345,678 ns shows as "12.3".
        const double ms = clock->nsecsElapsed() / 1e6;
        QStringList lines{ZurRawHeadLine(unit, req)};
        lines += ZurRawRegisterLines(req, AAnswer);
        if (const QString record = ZurRawRecordLine(req, AAnswer); !record.isEmpty())
            lines << record;
        self->FAnswer->setPlainText(lines.join(u'\n'));
        if (AAnswer.Code == cbeNoError)
            self->ShowStatus(tr(kAnswerOk).arg(ms, 0, 'f', 1), false);
        else
            self->ShowStatus(tr(kAnswerError).arg(AAnswer.Text), true);
    });
}

TRawRequestForm *ShowRawRequestWindow(QWidget *AParent, TPageHost &AHost)
{
    // The window is found as a direct child by object name, so a parent has one window at a time.
    // A closed window is deleted, so the next call creates a fresh one.
    auto *form = AParent->findChild<TRawRequestForm *>(QStringLiteral("RawRequestForm"), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TRawRequestForm(AHost, AParent);
    // Show, raise and activate bring an existing window to the front as well as a new one.
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}
