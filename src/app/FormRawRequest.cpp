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

const QString kCaption = QStringLiteral("Ruční požadavek");
const QString kUnit = QStringLiteral("Adresa elektroměru:");
const QString kFunc = QStringLiteral("Funkce:");
const QString kAddr = QStringLiteral("Adresa registru:");
const QString kValues = QStringLiteral("Počet / hodnoty:");
const QString kReadAddr = QStringLiteral("Adresa čtení:");
const QString kPeriod = QStringLiteral("Opakovat po:");
const QString kSend = QStringLiteral("Odeslat");
const QString kRepeat = QStringLiteral("Opakovat");
const QString kStop = QStringLiteral("Zastavit");
const QString kNotConnected = QStringLiteral("Elektroměr není připojen.");
const QString kBadInput = QStringLiteral("Chybný požadavek: %1");
const QString kAskWrite = QStringLiteral("Zapsat do elektroměru %1 (funkce %2, adresa %3, hodnoty %4)?");
const QString kWriteCancelled = QStringLiteral("Zápis zrušen.");
const QString kPinNotAccepted = QStringLiteral("Zápis neproveden - PIN nebyl přijat.");
const QString kAnswerOk = QStringLiteral("Odpověď v pořádku, %1 ms");
const QString kAnswerError = QStringLiteral("Chyba: %1");

struct TFuncItem
{
    int Func;
    const char *Text;
    const char *Hint; // what the values field takes
};
const TFuncItem kFunctions[] = {
    {3, "3 - čtení registrů", "počet 1..125"},
    {4, "4 - čtení vstupních registrů", "počet 1..125"},
    {6, "6 - zápis registru", "hodnota"},
    {16, "16 - zápis registrů", "hodnoty (1..123)"},
    {20, "20 - čtení záznamu souboru", "záznam délka"},
    {23, "23 - zápis a čtení registrů", "počet hodnoty..."},
};

} // namespace

TRawRequestForm::TRawRequestForm(TPageHost &AHost, QWidget *AParent) : QWidget(AParent, Qt::Window), FHost(AHost)
{
    setObjectName(QStringLiteral("RawRequestForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);

    FUnit = new QSpinBox(this);
    FUnit->setObjectName(QStringLiteral("SEUnit"));
    FUnit->setRange(1, 247);
    FUnit->setValue(qBound(1, int(FHost.ZurUnitID()), 247));
    FFunc = new QComboBox(this);
    FFunc->setObjectName(QStringLiteral("CBFunc"));
    for (const TFuncItem &f : kFunctions)
        FFunc->addItem(QString::fromUtf8(f.Text), f.Func);
    FAddr = new QLineEdit(this);
    FAddr->setObjectName(QStringLiteral("EditAddr"));
    FAddr->setPlaceholderText(QStringLiteral("např. 688 nebo 0x2B0"));
    FValues = new QLineEdit(this);
    FValues->setObjectName(QStringLiteral("EditValues"));
    FReadAddr = new QLineEdit(this);
    FReadAddr->setObjectName(QStringLiteral("EditReadAddr"));
    FReadAddr->setPlaceholderText(QStringLiteral("jako adresa registru"));
    FPeriod = new QSpinBox(this);
    FPeriod->setObjectName(QStringLiteral("SEPeriod"));
    FPeriod->setRange(10, 3600000);
    FPeriod->setValue(1000);
    FPeriod->setSuffix(QStringLiteral(" ms"));
    FSend = new QPushButton(kSend, this);
    FSend->setObjectName(QStringLiteral("BtnSend"));
    FSend->setDefault(true);
    FRepeat = new QPushButton(kRepeat, this);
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
    form->addRow(kUnit, FUnit);
    form->addRow(kFunc, FFunc);
    form->addRow(kAddr, FAddr);
    form->addRow(kValues, FValues);
    form->addRow(kReadAddr, FReadAddr);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FSend);
    buttons->addStretch();
    buttons->addWidget(new QLabel(kPeriod, this));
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
    connect(FTimer, &QTimer::timeout, this, [this] {
        // A slow answer is not stacked with another request.
        if (!FBusy)
            SendPrepared();
    });
    FuncChanged();
}

void TRawRequestForm::FuncChanged()
{
    const int i = FFunc->currentIndex();
    if (i >= 0 && i < int(std::size(kFunctions)))
        FValues->setPlaceholderText(QString::fromUtf8(kFunctions[i].Hint));
    FReadAddr->setEnabled(FFunc->currentData().toInt() == 23);
}

void TRawRequestForm::ShowStatus(const QString &AText, bool AError)
{
    FStatus->setText(AText);
    FStatus->setStyleSheet(AError ? QStringLiteral("color: #c00000;") : QString());
}

bool TRawRequestForm::Prepare(bool AAsk)
{
    if (!FHost.ZurConnected()) {
        ShowStatus(kNotConnected, true);
        return false;
    }
    QStringList words{QString::number(FFunc->currentData().toInt()), FAddr->text().trimmed()};
    words += FValues->text().split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    const QString readAddr = FFunc->currentData().toInt() == 23 ? FReadAddr->text().trimmed() : QString();
    TZurRawRequest req;
    if (const QString error = TZurRawRequest::Parse(words, readAddr, req); !error.isEmpty()) {
        ShowStatus(kBadInput.arg(error), true);
        return false;
    }
    if (req.IsWrite() && AAsk) {
        QStringList values;
        for (uint16_t v : req.Values)
            values << QString::number(v);
        if (!FHost.Dialogs().AskOkCancel(this, kAskWrite.arg(FUnit->value()).arg(req.Func).arg(req.Addr)
                                                   .arg(values.join(QStringLiteral(", "))))) {
            ShowStatus(kWriteCancelled, false);
            return false;
        }
        if (!FHost.CheckPIN()) {
            ShowStatus(kPinNotAccepted, true);
            return false;
        }
    }
    FReq = req;
    FReqUnit = uint8_t(FUnit->value());
    return true;
}

void TRawRequestForm::SendClick()
{
    if (FBusy)
        return;
    if (Prepare(true))
        SendPrepared();
}

void TRawRequestForm::SetRepeating(bool AOn)
{
    if (!AOn) {
        FTimer->stop();
        FRepeat->setText(kRepeat);
        return;
    }
    // A repeated write is confirmed once, when it starts.
    if (FBusy || !Prepare(true)) {
        const QSignalBlocker block(FRepeat);
        FRepeat->setChecked(false);
        return;
    }
    FRepeat->setText(kStop);
    FTimer->start(FPeriod->value());
    SendPrepared();
}

void TRawRequestForm::SendPrepared()
{
    if (!FHost.ZurConnected()) {
        ShowStatus(kNotConnected, true);
        FRepeat->setChecked(false);
        return;
    }
    FBusy = true;
    FSend->setEnabled(false);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QPointer<TRawRequestForm> self(this);
    const TZurRawRequest req = FReq;
    const uint8_t unit = FReqUnit;
    SendZurRawRequest(FHost.ZurClient(), unit, 0, req, [self, req, unit, clock](const TZurRawAnswer &AAnswer) {
        if (!self)
            return;
        self->FBusy = false;
        self->FSend->setEnabled(true);
        const double ms = clock->nsecsElapsed() / 1e6;
        QStringList lines{ZurRawHeadLine(unit, req)};
        lines += ZurRawRegisterLines(req, AAnswer);
        if (const QString record = ZurRawRecordLine(req, AAnswer); !record.isEmpty())
            lines << record;
        self->FAnswer->setPlainText(lines.join(u'\n'));
        if (AAnswer.Code == cbeNoError)
            self->ShowStatus(kAnswerOk.arg(ms, 0, 'f', 1), false);
        else
            self->ShowStatus(kAnswerError.arg(AAnswer.Text), true);
    });
}

TRawRequestForm *ShowRawRequestWindow(QWidget *AParent, TPageHost &AHost)
{
    auto *form = AParent->findChild<TRawRequestForm *>(QStringLiteral("RawRequestForm"), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TRawRequestForm(AHost, AParent);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}
