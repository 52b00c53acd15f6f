/*
 * Shows a live table of the Modbus frames a client exchanges, fed from a frame monitor that the
 * window attaches to the client on construction and detaches in its destructor. A 250 ms timer
 * calls Refresh, which appends only frames newer than FShownSeq, trims the table to the monitor's
 * capacity and redraws the per-unit statistics. A change of unit, function, error filter or
 * capacity, or a Clear, calls Rebuild, which empties the table and replays the monitor from
 * sequence 0. Export passes the same filter to the monitor and writes its frames as text or CSV.
 */
#include "app/FormTraffic.h"

#include "meter/DUR207FrameNames.h"
#include "modbus/ModbusClient.h"
#include "modbus/ModbusMonitor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kCaption = QT_TRANSLATE_NOOP("TTrafficForm", "Komunikace");
const char *const kUnit = QT_TRANSLATE_NOOP("TTrafficForm", "Adresa:");
const char *const kUnitAll = QT_TRANSLATE_NOOP("TTrafficForm", "vše");
const char *const kFunc = QT_TRANSLATE_NOOP("TTrafficForm", "Funkce:");
const char *const kErrorsOnly = QT_TRANSLATE_NOOP("TTrafficForm", "Jen chyby");
const char *const kPause = QT_TRANSLATE_NOOP("TTrafficForm", "Pozastavit");
const char *const kClear = QT_TRANSLATE_NOOP("TTrafficForm", "Vymazat");
const char *const kExport = QT_TRANSLATE_NOOP("TTrafficForm", "Exportovat...");
const char *const kCapacity = QT_TRANSLATE_NOOP("TTrafficForm", "Rámců:");
const char *const kExportFilter = QT_TRANSLATE_NOOP("TTrafficForm", "Text (*.txt);;CSV (*.csv)");
const char *const kExportFailed = QT_TRANSLATE_NOOP("TTrafficForm", "Export se nezdařil: %1");
// Header texts of the frame table in column order; AddRow fills its cells in the same order, so
// both must change together.
const char *const kColumns[] = {
    QT_TRANSLATE_NOOP("TTrafficForm", "Čas"),      QT_TRANSLATE_NOOP("TTrafficForm", "Směr"),
    QT_TRANSLATE_NOOP("TTrafficForm", "Adresa"),   QT_TRANSLATE_NOOP("TTrafficForm", "Funkce"),
    QT_TRANSLATE_NOOP("TTrafficForm", "Význam"),   QT_TRANSLATE_NOOP("TTrafficForm", "Délka"),
    QT_TRANSLATE_NOOP("TTrafficForm", "Výsledek"), QT_TRANSLATE_NOOP("TTrafficForm", "Odezva [ms]"),
    QT_TRANSLATE_NOOP("TTrafficForm", "Data"),
};
// Statistics header, in the order in which RefreshStats builds its cells.
const char *const kStatsColumns[] = {
    QT_TRANSLATE_NOOP("TTrafficForm", "Adresa"),     QT_TRANSLATE_NOOP("TTrafficForm", "Dotazy"),
    QT_TRANSLATE_NOOP("TTrafficForm", "Odpovědi"),   QT_TRANSLATE_NOOP("TTrafficForm", "Výjimky"),
    QT_TRANSLATE_NOOP("TTrafficForm", "Timeouty"),   QT_TRANSLATE_NOOP("TTrafficForm", "Chyby CRC"),
    QT_TRANSLATE_NOOP("TTrafficForm", "Jiné chyby"), QT_TRANSLATE_NOOP("TTrafficForm", "Průměr [ms]"),
    QT_TRANSLATE_NOOP("TTrafficForm", "99 % [ms]"),
};
// Function codes offered by the function filter; each combo item carries its code as data, which
// FilterOf puts into the filter.
const int kFunctions[] = {3, 4, 6, 16, 20, 23};

// Translates each text in the same "TTrafficForm" context that QT_TRANSLATE_NOOP marked it with,
// for the header labels.
template <size_t N> QStringList TranslatedColumns(const char *const (&ATexts)[N])
{
    QStringList list;
    for (const char *t : ATexts)
        list << QCoreApplication::translate("TTrafficForm", t);
    return list;
}

} // namespace

TTrafficForm::TTrafficForm(TModBusClient &AClient, QWidget *AParent)
    : QWidget(AParent, Qt::Window), FClient(&AClient), FMonitor(std::make_shared<TModbusMonitor>())
{
    setObjectName(QStringLiteral("TrafficForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr(kCaption));
    FMonitor->SetDecoder(DUR207MonitorDecoder());

    FUnit = new QSpinBox(this);
    FUnit->setObjectName(QStringLiteral("SEUnit"));
    // Unit 0 displays as "vše"; FilterOf turns it into -1.
    FUnit->setRange(0, 247);
    FUnit->setSpecialValueText(tr(kUnitAll)); // 0: every unit
    FFunc = new QComboBox(this);
    FFunc->setObjectName(QStringLiteral("CBFunc"));
    // The first item carries -1 as data, the same value FilterOf uses for unit 0.
    FFunc->addItem(tr(kUnitAll), -1);
    for (int f : kFunctions)
        FFunc->addItem(QString::number(f), f);
    FErrorsOnly = new QCheckBox(tr(kErrorsOnly), this);
    FErrorsOnly->setObjectName(QStringLiteral("CBErrorsOnly"));
    FPause = new QPushButton(tr(kPause), this);
    FPause->setObjectName(QStringLiteral("BtnPause"));
    FPause->setCheckable(true);
    auto *clear = new QPushButton(tr(kClear), this);
    clear->setObjectName(QStringLiteral("BtnClear"));
    auto *exportButton = new QPushButton(tr(kExport), this);
    exportButton->setObjectName(QStringLiteral("BtnExport"));
    FCapacity = new QSpinBox(this);
    FCapacity->setObjectName(QStringLiteral("SECapacity"));
    FCapacity->setRange(100, 1000000);
    FCapacity->setSingleStep(1000);
    // Starts at the monitor's own capacity; a new value reaches the monitor only when editing
    // finishes.
    FCapacity->setValue(int(FMonitor->Capacity()));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr(kUnit), this));
    bar->addWidget(FUnit);
    bar->addWidget(new QLabel(tr(kFunc), this));
    bar->addWidget(FFunc);
    bar->addWidget(FErrorsOnly);
    bar->addStretch();
    bar->addWidget(new QLabel(tr(kCapacity), this));
    bar->addWidget(FCapacity);
    bar->addWidget(FPause);
    bar->addWidget(clear);
    bar->addWidget(exportButton);

    FTable = new QTableWidget(0, int(std::size(kColumns)), this);
    FTable->setObjectName(QStringLiteral("TableFrames"));
    FTable->setHorizontalHeaderLabels(TranslatedColumns(kColumns));
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first eight columns; the ninth, the hex data, takes the rest through the
    // stretched last section.
    const int widths[] = {110, 40, 55, 55, 200, 50, 250, 80};
    for (int c = 0; c < int(std::size(widths)); ++c)
        FTable->setColumnWidth(c, widths[c]);
    FStats = new QTableWidget(0, int(std::size(kStatsColumns)), this);
    FStats->setObjectName(QStringLiteral("TableStats"));
    FStats->setHorizontalHeaderLabels(TranslatedColumns(kStatsColumns));
    FStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FStats->verticalHeader()->hide();
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(FTable);
    split->addWidget(FStats);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split);
    resize(1000, 600);

    // Every filter change redraws from scratch, because rows the old filter dropped cannot be
    // recovered from the table.
    connect(FUnit, &QSpinBox::valueChanged, this, [this] { Rebuild(); });
    connect(FFunc, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
    connect(FErrorsOnly, &QCheckBox::toggled, this, [this] { Rebuild(); });
    // The timer keeps running while paused; pausing acts only on the monitor.
    connect(FPause, &QPushButton::toggled, this, [this](bool AOn) { FMonitor->SetPaused(AOn); });
    connect(clear, &QPushButton::clicked, this, [this] {
        FMonitor->Clear();
        Rebuild();
    });
    // Applied on editingFinished (Enter or focus loss) rather than on every step or keystroke;
    // Rebuild then redraws within the new limit.
    connect(FCapacity, &QSpinBox::editingFinished, this, [this] {
        FMonitor->SetCapacity(size_t(FCapacity->value()));
        Rebuild();
    });
    // An empty name means the dialog was cancelled; a failed export shows ExportTo's error text.
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, tr(kExport), QString(), tr(kExportFilter));
        if (file.isEmpty())
            return;
        if (const QString error = ExportTo(file); !error.isEmpty())
            QMessageBox::critical(this, tr(kCaption), tr(kExportFailed).arg(error));
    });
    FTimer = new QTimer(this);
    FTimer->setInterval(250);
    connect(FTimer, &QTimer::timeout, this, [this] { Refresh(); });
    FTimer->start();

    // Attached last, after the table and the timer exist.
    FClient->SetMonitor(FMonitor);
}

TTrafficForm::~TTrafficForm()
{
    // FClient is a QPointer and reads null once the client is deleted. The monitor is detached
    // only if it is still this window's, so a monitor set by someone else is left in place.
    if (FClient && FClient->Monitor() == FMonitor)
        FClient->SetMonitor(nullptr);
}

namespace {

// Reads the three filter widgets: a unit of 0 becomes -1, and the function is the combo item's
// data (-1 for "vše").
TModbusMonitorFilter FilterOf(const QSpinBox *AUnit, const QComboBox *AFunc, const QCheckBox *AErrors)
{
    TModbusMonitorFilter f;
    f.Unit = AUnit->value() == 0 ? -1 : AUnit->value();
    f.Func = AFunc->currentData().toInt();
    f.ErrorsOnly = AErrors->isChecked();
    return f;
}

} // namespace

void TTrafficForm::AddRow(const TModbusFrame &AFrame)
{
    const int row = FTable->rowCount();
    FTable->insertRow(row);
    // TimeUs is in microseconds: the clock shows milliseconds and the remaining three digits are
    // appended. For example, a TimeUs ending in 123456789 gives "…:ss.456789", from 123456 ms plus
    // 789 µs.
    const QString time = QDateTime::fromMSecsSinceEpoch(AFrame.TimeUs / 1000)
                             .toString(QStringLiteral("HH:mm:ss.zzz")) +
                         QStringLiteral("%1").arg(AFrame.TimeUs % 1000, 3, 10, QLatin1Char('0'));
    // Round-trip time is shown only for received frames; for example, RoundTripUs 12345 shows
    // "12.3". The data column shows the first Stored bytes as space-separated hex.
    const QStringList cells{time,
                            AFrame.Dir == mfdTx ? QStringLiteral("TX") : QStringLiteral("RX"),
                            QString::number(AFrame.Unit),
                            QString::number(AFrame.Func),
                            FMonitor->Meaning(AFrame),
                            QString::number(AFrame.Length),
                            MonitorOutcomeText(AFrame),
                            AFrame.Dir == mfdRx ? QString::number(AFrame.RoundTripUs / 1000.0, 'f', 1) : QString(),
                            QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(AFrame.Bytes.data()),
                                                           AFrame.Stored)
                                                    .toHex(' '))};
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        // An error frame is painted red in every cell, not only in the outcome column.
        if (AFrame.IsError())
            item->setForeground(Qt::red);
        FTable->setItem(row, c, item);
    }
}

void TTrafficForm::Refresh()
{
    const TModbusMonitorFilter filter = FilterOf(FUnit, FFunc, FErrorsOnly);
    // A request waits for its outcome so "errors only" and the colours are right.
    std::vector<TModbusFrame> frames = FMonitor->Frames({}, FShownSeq);
    for (const TModbusFrame &f : frames) {
        // Stops at the first unfinished request without moving FShownSeq, so the next tick fetches
        // it again together with everything behind it; later frames wait even if they are
        // finished.
        if (f.Dir == mfdTx && !f.Done)
            break;
        // Filtered here, after the fetch, so FShownSeq still moves past frames the filter hides.
        if (filter.Matches(f))
            AddRow(f);
        FShownSeq = f.Seq;
    }
    // Keeps the table no longer than the monitor's capacity by dropping the oldest rows; for
    // example, capacity 1000 and 1030 rows removes the top 30.
    const int excess = FTable->rowCount() - int(FMonitor->Capacity());
    for (int i = 0; i < excess; ++i)
        FTable->removeRow(0);
    // Scrolls whenever the monitor returned anything, even if all of it was filtered out or held
    // back.
    if (!frames.empty())
        FTable->scrollToBottom();
    RefreshStats();
}

// Replays the monitor from sequence 0 under the current filter and capacity.
void TTrafficForm::Rebuild()
{
    FTable->setRowCount(0);
    FShownSeq = 0;
    Refresh();
}

void TTrafficForm::RefreshStats()
{
    const auto stats = FMonitor->Stats();
    // The row count follows the stats list; existing items are updated in place below, and only
    // new rows get fresh items.
    FStats->setRowCount(int(stats.size()));
    for (int r = 0; r < int(stats.size()); ++r) {
        const TModbusUnitStats &s = stats[size_t(r)];
        const QStringList cells{QString::number(s.Unit),       QString::number(s.Requests),
                                QString::number(s.Answers),    QString::number(s.Exceptions),
                                QString::number(s.Timeouts),   QString::number(s.CRCErrors),
                                QString::number(s.OtherErrors), QString::number(s.MeanRoundTripMs, 'f', 1),
                                QString::number(s.P99RoundTripMs, 'f', 1)};
        for (int c = 0; c < cells.size(); ++c) {
            if (QTableWidgetItem *item = FStats->item(r, c))
                item->setText(cells[c]);
            else
                FStats->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
}

QString TTrafficForm::ExportTo(const QString &AFile) const
{
    // The extension alone picks the format, letter case ignored: "log.CSV" gives CSV, and any
    // other name gives text.
    const bool csv = AFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    QSaveFile file(AFile); // all or nothing: no half-written export
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return file.errorString();
    QTextStream out(&file);
    if (csv)
        out << TModbusMonitor::CsvHeader() << "\n";
    // Unlike in Refresh, the filter is passed to the monitor and no request is held back, so the
    // export can include frames the table has not shown yet.
    for (const TModbusFrame &f : FMonitor->Frames(FilterOf(FUnit, FFunc, FErrorsOnly)))
        out << (csv ? FMonitor->CsvLine(f) : FMonitor->TextLine(f)) << "\n";
    // Text exports end with the statistics as "# " lines; CSV exports get frames only.
    if (!csv)
        for (const QString &line : FMonitor->StatsLines())
            out << "# " << line << "\n";
    out.flush();
    // The target file is replaced only when commit succeeds; an empty return means success.
    if (!file.commit())
        return file.errorString();
    return {};
}

TTrafficForm *ShowTrafficWindow(QWidget *AParent, TModBusClient &AClient)
{
    // Found by object name among direct children. Because WA_DeleteOnClose destroys a closed
    // window, the next call creates a new one, which attaches a fresh monitor. An existing window
    // keeps the client it was made with.
    auto *form = AParent->findChild<TTrafficForm *>(QStringLiteral("TrafficForm"), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TTrafficForm(AClient, AParent);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}
