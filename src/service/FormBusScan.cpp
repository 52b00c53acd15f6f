/*
 * Searches a bus line for meters and adds the chosen ones to the meter list. Pressing Hledat reads
 * the controls into a TBusScanOptions, and TBusScanner runs the scan. Its progress, found and
 * finished signals fill the progress bar, the status line and a checkable table of hits. FHits
 * holds the hits in table-row order, so a row index picks its hit. Přidat do seznamu passes the
 * checked hits to BusScanAddToList, and ShowBusScanDialog returns the total added while the dialog
 * was open.
 */
#include "service/FormBusScan.h"

#include "devices/ZurList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char *const kCaption = QT_TRANSLATE_NOOP("TBusScanForm", "Hledat elektroměry na lince");
const char *const kPortType = QT_TRANSLATE_NOOP("TBusScanForm", "Linka:");
const char *const kCOMPort = QT_TRANSLATE_NOOP("TBusScanForm", "Sériový port:");
const char *const kBauds = QT_TRANSLATE_NOOP("TBusScanForm", "Rychlosti:");
const char *const kParities = QT_TRANSLATE_NOOP("TBusScanForm", "Parity:");
const char *const kHost = QT_TRANSLATE_NOOP("TBusScanForm", "Server:");
const char *const kNetPort = QT_TRANSLATE_NOOP("TBusScanForm", "Port:");
const char *const kUnits = QT_TRANSLATE_NOOP("TBusScanForm", "Adresy:");
const char *const kMargin = QT_TRANSLATE_NOOP("TBusScanForm", "Rezerva odezvy [ms]:");
const char *const kStopAtFirst =
    QT_TRANSLATE_NOOP("TBusScanForm", "Skončit po nastavení, na kterém odpověděl první elektroměr");
const char *const kStart = QT_TRANSLATE_NOOP("TBusScanForm", "Hledat");
const char *const kStop = QT_TRANSLATE_NOOP("TBusScanForm", "Zastavit");
const char *const kAdd = QT_TRANSLATE_NOOP("TBusScanForm", "Přidat do seznamu");
const char *const kClose = QT_TRANSLATE_NOOP("TBusScanForm", "Zavřít");
// The column order fixes the indexes that OnFound writes to: 0 is the address with the check box,
// and 5 is the line setting.
const char *const kColumns[] = {QT_TRANSLATE_NOOP("TBusScanForm", "Adresa"),
                                QT_TRANSLATE_NOOP("TBusScanForm", "Sériové číslo"),
                                QT_TRANSLATE_NOOP("TBusScanForm", "Produkt"),
                                QT_TRANSLATE_NOOP("TBusScanForm", "Firmware"),
                                QT_TRANSLATE_NOOP("TBusScanForm", "Odezva [ms]"),
                                QT_TRANSLATE_NOOP("TBusScanForm", "Nastavení linky")};
// Progress line: current setting, address, found so far, time left.
const char *const kProgress = QT_TRANSLATE_NOOP("TBusScanForm", "%1adresa %2, nalezeno %3, zbývá %4");
// %1 is the count and %2 the seconds. OnFinished fills %1 first, so the count lands in %1 although
// %2 comes first in the text.
const char *const kDone = QT_TRANSLATE_NOOP("TBusScanForm", "Hotovo za %2 s, nalezené elektroměry: %1.");
const char *const kStopped = QT_TRANSLATE_NOOP("TBusScanForm", "Zastaveno, nalezené elektroměry: %1.");
const char *const kAddedText =
    QT_TRANSLATE_NOOP("TBusScanForm", "Přidáno do seznamu: %1, již v seznamu: %2.");

// The baud text followed by "Bd", then the parity text; used in the progress line and in the
// table's last column.
QString SettingText(const TBusScanSetting &ASetting)
{
    return QStringLiteral("%1Bd, %2").arg(BaudRateText(ASetting.Baud), ParityText(ASetting.Parity));
}

QString TimeText(qint64 AMs)
{
    // Milliseconds are rounded up to whole seconds, then shown as minutes and two-digit seconds.
    // Example: 61001 ms gives 62 s, shown as 1:02, and 0 ms gives 0:00.
    const qint64 s = (AMs + 999) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TBusScanForm::TBusScanForm(TQALList &AList, QWidget *AParent) : QDialog(AParent), FList(AList)
{
    setObjectName(QStringLiteral("FormBusScan"));
    setWindowTitle(tr(kCaption));
    auto *layout = new QVBoxLayout(this);

    auto *form = new QFormLayout;
    FPortType = new QComboBox(this);
    FPortType->setObjectName(QStringLiteral("CBPortType"));
    // Item order matters: index 0 is serial, 1 is TCP and 2 is UDP, as the change handler,
    // OptionsFromControls and UpdateStates assume.
    FPortType->addItems({ZurPortTypeText(qptSerial), ZurPortTypeText(qptTCP), ZurPortTypeText(qptUDP)});
    form->addRow(tr(kPortType), FPortType);

    FLinkPages = new QStackedWidget(this);
    auto *serialPage = new QWidget(FLinkPages);
    auto *serialForm = new QFormLayout(serialPage);
    serialForm->setContentsMargins(0, 0, 0, 0);
    FCOMPort = new QComboBox(serialPage);
    FCOMPort->setObjectName(QStringLiteral("CBCOMPort"));
    FCOMPort->setEditable(true);
    QStringList ports;
    EnumSerialPorts(ports);
    FCOMPort->addItems(ports);
    serialForm->addRow(tr(kCOMPort), FCOMPort);
    auto *bauds = new QHBoxLayout;
    // Each box is kept with its rate in FBauds for OptionsFromControls; 9600, 19200 and 115200
    // start checked.
    for (TComPortBaudRate b : {br9600, br19200, br38400, br57600, br115200}) {
        auto *c = new QCheckBox(BaudRateText(b), serialPage);
        c->setObjectName(QStringLiteral("CB%1").arg(BaudRateText(b)));
        c->setChecked(b == br9600 || b == br19200 || b == br115200);
        bauds->addWidget(c);
        FBauds.emplace_back(b, c);
    }
    serialForm->addRow(tr(kBauds), bauds);
    auto *parities = new QHBoxLayout;
    // No parity and even parity start checked, odd does not.
    for (TComPortParity p : {ptNONE, ptEVEN, ptODD}) {
        auto *c = new QCheckBox(ParityText(p), serialPage);
        c->setObjectName(QStringLiteral("CB%1").arg(ParityText(p)));
        c->setChecked(p != ptODD);
        parities->addWidget(c);
        FParities.emplace_back(p, c);
    }
    serialForm->addRow(tr(kParities), parities);
    // The serial page is stack index 0 and the network page index 1, matching the switch on port
    // type.
    FLinkPages->addWidget(serialPage);

    auto *netPage = new QWidget(FLinkPages);
    auto *netForm = new QFormLayout(netPage);
    netForm->setContentsMargins(0, 0, 0, 0);
    FHost = new QLineEdit(netPage);
    FHost->setObjectName(QStringLiteral("EHost"));
    netForm->addRow(tr(kHost), FHost);
    FNetPort = new QSpinBox(netPage);
    FNetPort->setObjectName(QStringLiteral("EPort"));
    // Port 502 is the standard Modbus TCP port, the default for both network types.
    FNetPort->setRange(1, 65535);
    FNetPort->setValue(502);
    netForm->addRow(tr(kNetPort), FNetPort);
    FLinkPages->addWidget(netPage);
    form->addRow(FLinkPages);

    auto *units = new QHBoxLayout;
    FFirstUnit = new QSpinBox(this);
    FFirstUnit->setObjectName(QStringLiteral("EFirstUnit"));
    // Addresses 1 to 247 are the Modbus unit address range, and the two ends start out covering
    // all of it.
    FFirstUnit->setRange(1, 247);
    FLastUnit = new QSpinBox(this);
    FLastUnit->setObjectName(QStringLiteral("ELastUnit"));
    FLastUnit->setRange(1, 247);
    FLastUnit->setValue(247);
    units->addWidget(FFirstUnit);
    units->addWidget(new QLabel(QStringLiteral("–"), this));
    units->addWidget(FLastUnit);
    units->addStretch();
    form->addRow(tr(kUnits), units);
    FMargin = new QSpinBox(this);
    FMargin->setObjectName(QStringLiteral("EMargin"));
    FMargin->setRange(0, 60000);
    FMargin->setValue(TBusScanner::kDefaultSerialMarginMs);
    form->addRow(tr(kMargin), FMargin);
    FStopAtFirst = new QCheckBox(tr(kStopAtFirst), this);
    FStopAtFirst->setObjectName(QStringLiteral("CBStopAtFirst"));
    form->addRow(FStopAtFirst);
    layout->addLayout(form);

    auto *run = new QHBoxLayout;
    FBtnStart = new QPushButton(tr(kStart), this);
    FBtnStart->setObjectName(QStringLiteral("BtnStart"));
    FBtnStop = new QPushButton(tr(kStop), this);
    FBtnStop->setObjectName(QStringLiteral("BtnStop"));
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("PBScan"));
    // A 0–1 range is used instead of 0–0, which would show a busy indicator, so the bar is simply
    // empty before a scan.
    FProgress->setRange(0, 1);
    FProgress->setValue(0);
    run->addWidget(FBtnStart);
    run->addWidget(FBtnStop);
    run->addWidget(FProgress, 1);
    layout->addLayout(run);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("LScanStatus"));
    FStatus->setWordWrap(true);
    layout->addWidget(FStatus);

    FFound = new QTreeWidget(this);
    FFound->setObjectName(QStringLiteral("LVFound"));
    FFound->setRootIsDecorated(false);
    QStringList columns;
    for (const char *column : kColumns)
        columns << tr(column);
    FFound->setHeaderLabels(columns);
    FFound->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(FFound, 1);

    auto *buttons = new QDialogButtonBox(this);
    FBtnAdd = buttons->addButton(tr(kAdd), QDialogButtonBox::ActionRole);
    FBtnAdd->setObjectName(QStringLiteral("BtnAddToList"));
    QPushButton *close = buttons->addButton(tr(kClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("BtnClose"));
    layout->addWidget(buttons);
    resize(720, 520);

    // Switching type also resets the margin to that type's default, discarding an edited value,
    // and UDP uses the TCP default. The handler is connected only now, so the start state for
    // index 0 is set above by hand.
    connect(FPortType, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        FLinkPages->setCurrentIndex(AIndex == 0 ? 0 : 1);
        FMargin->setValue(TBusScanner::DefaultMarginMs(AIndex == 0 ? mbpSerial : mbpTCP));
        FStopAtFirst->setEnabled(AIndex == 0);
    });
    connect(FBtnStart, &QPushButton::clicked, this, &TBusScanForm::StartScan);
    // Stop goes straight to the scanner; the buttons change only when its finished signal reaches
    // OnFinished.
    connect(FBtnStop, &QPushButton::clicked, &FScanner, &TBusScanner::Stop);
    connect(FBtnAdd, &QPushButton::clicked, this, &TBusScanForm::AddChecked);
    connect(buttons, &QDialogButtonBox::rejected, this, &TBusScanForm::reject);
    connect(&FScanner, &TBusScanner::progress, this, &TBusScanForm::OnProgress);
    connect(&FScanner, &TBusScanner::found, this, &TBusScanForm::OnFound);
    connect(&FScanner, &TBusScanner::finished, this, &TBusScanForm::OnFinished);
    // Checking or unchecking a row re-evaluates whether Add is enabled.
    connect(FFound, &QTreeWidget::itemChanged, this, &TBusScanForm::UpdateStates);
    UpdateStates();
}

TBusScanForm::~TBusScanForm() = default;

TBusScanOptions TBusScanForm::OptionsFromControls() const
{
    TBusScanOptions o;
    const int type = FPortType->currentIndex();
    o.PortType = type == 0 ? mbpSerial : type == 1 ? mbpTCP : mbpUDP;
    o.Device = FCOMPort->currentText().trimmed();
    // Every checked rate is paired with every checked parity, with rates outermost. The defaults
    // give six settings: 9600 none, 9600 even, 19200 none, and so on. With no rate or no parity
    // checked, the list stays empty.
    for (const auto &[b, cb] : FBauds)
        for (const auto &[p, cp] : FParities)
            if (cb->isChecked() && cp->isChecked())
                o.Settings.push_back({b, p});
    // Serial and network fields are all filled whatever the type. The casts fit because the spin
    // box ranges stay within 8 and 16 bits.
    o.Host = FHost->text().trimmed();
    o.Port = uint16_t(FNetPort->value());
    o.FirstUnit = uint8_t(FFirstUnit->value());
    o.LastUnit = uint8_t(FLastUnit->value());
    o.MarginMs = FMargin->value();
    o.StopAtFirst = FStopAtFirst->isChecked();
    return o;
}

void TBusScanForm::StartScan()
{
    if (FScanner.Running())
        return;
    try {
        const TBusScanOptions o = OptionsFromControls();
        // Old results are cleared before Start, so when Start throws, the table stays empty and
        // the status line shows the error.
        FFound->clear();
        FHits.clear();
        FScanner.Start(o);
        // The options are kept as the scanner holds them, so a later Add uses those of the scan
        // that found the hits, even if the controls change.
        FScanOptions = FScanner.Options();
        FStatus->clear();
    } catch (const EBusScanError &e) {
        FStatus->setText(e.Message());
    }
    UpdateStates();
}

void TBusScanForm::OnProgress(const TBusScanProgress &AProgress)
{
    // At least 1, so a zero total does not switch the bar into its busy mode.
    FProgress->setRange(0, std::max(1, AProgress.Total));
    FProgress->setValue(AProgress.Done);
    QString setting;
    // The setting prefix appears only on a serial line and for an index the option list holds;
    // otherwise %1 is empty.
    if (FScanner.Options().PortType == mbpSerial && size_t(AProgress.SettingIndex) < FScanner.Options().Settings.size())
        setting = SettingText(FScanner.Options().Settings[size_t(AProgress.SettingIndex)]) + QStringLiteral(": ");
    FStatus->setText(tr(kProgress).arg(setting)
                         .arg(AProgress.UnitID)
                         .arg(AProgress.Found)
                         .arg(TimeText(AProgress.TimeLeftMs)));
}

void TBusScanForm::OnFound(const TBusScanHit &AHit)
{
    // The hit is appended to FHits and to the table together, keeping row i and FHits[i] for the
    // same hit.
    FHits.push_back(AHit);
    auto *item = new QTreeWidgetItem(FFound);
    item->setText(0, QString::number(AHit.UnitID));
    item->setText(1, QString::number(AHit.SerialNumber));
    item->setText(2, AHit.Product);
    item->setText(3, QString::number(AHit.FirmwareRevision));
    item->setText(4, QString::number(AHit.RoundTripMs, 'f', 1));
    item->setText(5, FScanner.Options().PortType == mbpSerial ? SettingText(AHit.Setting) : QString());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A meter whose serial number the list already has starts unchecked; any other starts checked.
    item->setCheckState(0, BusScanListHasSerial(FList, AHit.SerialNumber) ? Qt::Unchecked : Qt::Checked);
}

void TBusScanForm::OnFinished(bool AStopped, const QString &AError)
{
    const int found = int(FScanner.Hits().size());
    // An error text wins over the stopped and done texts. The count comes from the scanner's own
    // hit list.
    if (!AError.isEmpty())
        FStatus->setText(TBusScanner::ShownError(AError));
    else if (AStopped)
        FStatus->setText(tr(kStopped).arg(found));
    else
        FStatus->setText(tr(kDone).arg(found).arg(double(FScanner.ElapsedMs()) / 1000.0, 0, 'f', 1));
    UpdateStates();
}

void TBusScanForm::AddChecked()
{
    std::vector<TBusScanHit> chosen;
    // Rows and hits are walked together, up to the shorter of the two.
    for (int i = 0; i < FFound->topLevelItemCount() && size_t(i) < FHits.size(); ++i)
        if (FFound->topLevelItem(i)->checkState(0) == Qt::Checked)
            chosen.push_back(FHits[size_t(i)]);
    const int added = BusScanAddToList(FList, FScanOptions, chosen);
    // FAdded sums every Add in this dialog, and ShowBusScanDialog returns it.
    FAdded += added;
    // Checked hits that were not added are reported as already in the list. Example: 5 checked and
    // 3 added gives 2.
    FStatus->setText(tr(kAddedText).arg(added).arg(int(chosen.size()) - added));
    // All rows are unchecked afterwards, so Add stays disabled until a row is checked again.
    for (int i = 0; i < FFound->topLevelItemCount(); ++i)
        FFound->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    UpdateStates();
}

void TBusScanForm::reject()
{
    // Closing ends the scan first; its port is closed with it.
    FScanner.Stop();
    QDialog::reject();
}

void TBusScanForm::UpdateStates()
{
    const bool running = FScanner.Running();
    FBtnStart->setEnabled(!running);
    FBtnStop->setEnabled(running);
    bool anyChecked = false;
    for (int i = 0; i < FFound->topLevelItemCount(); ++i)
        anyChecked = anyChecked || FFound->topLevelItem(i)->checkState(0) == Qt::Checked;
    FBtnAdd->setEnabled(!running && anyChecked);
    // During a scan every line control is locked, and stop-at-first is also locked for TCP and
    // UDP.
    for (QWidget *w : {static_cast<QWidget *>(FPortType), static_cast<QWidget *>(FLinkPages),
                       static_cast<QWidget *>(FFirstUnit), static_cast<QWidget *>(FLastUnit),
                       static_cast<QWidget *>(FMargin), static_cast<QWidget *>(FStopAtFirst)})
        w->setEnabled(!running && (w != FStopAtFirst || FPortType->currentIndex() == 0));
}

int ShowBusScanDialog(QWidget *AParent, TQALList &AList)
{
    TBusScanForm form(AList, AParent);
    // Modal: returns once the dialog is closed, with the count of meters added while it was open.
    form.exec();
    return form.Added();
}
