/*
 * Shows one phase's voltage or current harmonics as a bar chart that is refreshed from the meter.
 * When the page is active, RefreshValues queues the voltage read; its handler stores the voltages
 * and asks for the currents, and the current handler stores those and calls Redraw, which rebuilds
 * the chart through BuildDFTChart and loads the bars, axes and title. The menu buttons and check
 * boxes change FOptions and redraw, LoadINI and SaveINI keep the options and the bar colour, and
 * copying, saving and printing all work on a grab of the chart view.
 */
#include "pages/FormPageDFT.h"

#include "app/FormColor.h"
#include "app/FormDialogs.h"
#include "base/IniFileLS.h"
#include "meter/DUR207Client.h"
#include "pages/FormChartExport.h"

#include <QActionGroup>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

// INI section shared by SaveINI and LoadINI.
const QString kSection = QStringLiteral("TPageDFTForm");

// The order must stay as is: the constructor connects entries 0, 1 and 2 to copy, save and print.
QStringList ChartMenuCaptions()
{
    return {QCoreApplication::translate("TPageDFTForm", "Kopírovat do schránky"),
            QCoreApplication::translate("TPageDFTForm", "Uložit do souboru..."),
            QCoreApplication::translate("TPageDFTForm", "Tisk...")};
}

// Right-button clicks go to the page, which either recolours the bar under
// the mouse or opens the chart menu.
class TDFTChartView : public QChartView
{
public:
    TDFTChartView(QChart *AChart, QWidget *AParent) : QChartView(AChart, AParent) {}
    // When unset, right clicks go to QChartView as usual.
    std::function<void(const QPoint &)> FonRightClick;

protected:
    void mousePressEvent(QMouseEvent *AEvent) override
    {
        // An intercepted click is accepted and not passed on, so QChartView does not handle it as
        // well.
        if (AEvent->button() == Qt::RightButton && FonRightClick) {
            FonRightClick(AEvent->globalPosition().toPoint());
            AEvent->accept();
            return;
        }
        QChartView::mousePressEvent(AEvent);
    }
};

} // namespace

TPageDFTForm::TPageDFTForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageDFTForm"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    root->addLayout(top);

    FChartMenu = new QMenu(this);
    FChartMenu->setObjectName(QStringLiteral("ChartMenu"));
    const QStringList menuCaptions = ChartMenuCaptions();
    connect(FChartMenu->addAction(menuCaptions[0]), &QAction::triggered, this, &TPageDFTForm::CopyToClipboard);
    connect(FChartMenu->addAction(menuCaptions[1]), &QAction::triggered, this, &TPageDFTForm::SaveToFile);
    connect(FChartMenu->addAction(menuCaptions[2]), &QAction::triggered, this, &TPageDFTForm::PrintPreview);
    BtnChartMenu = new QPushButton(QStringLiteral("..."), this);
    BtnChartMenu->setObjectName(QStringLiteral("BtnChartMenu"));
    BtnChartMenu->setMenu(FChartMenu);
    top->addWidget(BtnChartMenu);

    // Each menu entry i calls its setter with i, so the caption order must follow the TDFTQuantity
    // and TDFTSelection values and phases 0..2.
    BtnUI = AddMenuButton("BtnUI", DFTQuantityCaptions(), &TPageDFTForm::SetQuantity);
    BtnPhase = AddMenuButton("BtnPhase", DFTPhaseCaptions(), &TPageDFTForm::SetPhase);
    BtnOE = AddMenuButton("BtnOE", DFTSelectionCaptions(), &TPageDFTForm::SetSelection);
    for (QPushButton *b : {BtnUI, BtnPhase, BtnOE})
        top->addWidget(b);
    top->addSpacing(12);
    CBFundamental = new QCheckBox(tr("Základní harmonická 50 Hz"), this);
    CBFundamental->setObjectName(QStringLiteral("CBFundamental"));
    CBPercent = new QCheckBox(tr("Procenta"), this);
    CBPercent->setObjectName(QStringLiteral("CBPercent"));
    // Matches the TDFTOptions default of Percent = true.
    CBPercent->setChecked(true);
    top->addWidget(CBFundamental);
    top->addWidget(CBPercent);
    top->addStretch(1);
    // clicked fires only on user clicks, not on setChecked, so LoadINI has to set FOptions itself.
    connect(CBFundamental, &QCheckBox::clicked, this, [this](bool AChecked) {
        FOptions.Fundamental = AChecked;
        Redraw();
    });
    connect(CBPercent, &QCheckBox::clicked, this, [this](bool AChecked) {
        FOptions.Percent = AChecked;
        Redraw();
    });

    FChartObj = new QChart;
    FChartObj->legend()->hide();
    FChartObj->setAnimationOptions(QChart::NoAnimation);
    // Czech number formatting gives decimal commas and no group separators on axis labels and bar
    // marks.
    QLocale numbers(QLocale::Czech, QLocale::CzechRepublic);
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    FChartObj->setLocale(numbers);
    FChartObj->setLocalizeNumbers(true);
    FSeries = new QBarSeries;
    FSeries->setName(QStringLiteral("DFT"));
    FBarSet = new QBarSet(QStringLiteral("DFT"));
    FBarSet->setColor(FBarColor);
    FBarSet->setBorderColor(FBarColor.darker(140));
    FSeries->append(FBarSet);
    FSeries->setLabelsVisible(true);
    FSeries->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    FSeries->setLabelsFormat(QStringLiteral("@value"));
    // Marks carry the subtitle's two decimals (values are rounded when
    // added); three significant digits gave 0,0999 beside 1,75.
    FSeries->setLabelsPrecision(12);
    FSeries->setBarWidth(0.7);
    FChartObj->addSeries(FSeries);
    FAxisX = new QBarCategoryAxis;
    FAxisY = new QValueAxis;
    // Redraw replaces this with the decimals that DFTValueAxis chooses.
    FAxisY->setLabelFormat(QStringLiteral("%.1f"));
    FChartObj->addAxis(FAxisX, Qt::AlignBottom);
    FChartObj->addAxis(FAxisY, Qt::AlignLeft);
    FSeries->attachAxis(FAxisX);
    FSeries->attachAxis(FAxisY);
    // Tracks the bar under the mouse, -1 when none, for the right-click handler.
    connect(FBarSet, &QBarSet::hovered, this, [this](bool AStatus, int AIndex) { FHoveredBar = AStatus ? AIndex : -1; });

    auto *view = new TDFTChartView(FChartObj, this); // the view owns the chart
    view->setObjectName(QStringLiteral("ChartDFT"));
    view->setRenderHint(QPainter::Antialiasing);
    // A right click over a bar opens the colour picker; anywhere else it opens the chart menu.
    view->FonRightClick = [this](const QPoint &AGlobal) {
        if (FHoveredBar >= 0)
            BarColorPick();
        else
            FChartMenu->popup(AGlobal);
    };
    ChartDFT = view;
    root->addWidget(ChartDFT, 1);
    // Shows the empty chart until the first readings arrive.
    Redraw();
}

QPushButton *TPageDFTForm::AddMenuButton(const char *AName, const QStringList &ACaptions,
                                         void (TPageDFTForm::*ASetter)(int))
{
    // The caption of entry 0 matches the checked first action and the 0 defaults in TDFTOptions.
    auto *button = new QPushButton(ACaptions.value(0), this);
    button->setObjectName(QString::fromLatin1(AName));
    button->setMinimumWidth(100);
    auto *menu = new QMenu(button);
    menu->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Menu"));
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int i = 0; i < ACaptions.size(); ++i) {
        QAction *action = menu->addAction(ACaptions[i]);
        action->setCheckable(true);
        action->setChecked(i == 0);
        group->addAction(action);
        // i is captured by value so each action keeps its own index.
        connect(action, &QAction::triggered, this, [this, ASetter, i] { (this->*ASetter)(i); });
    }
    button->setMenu(menu);
    return button;
}

void TPageDFTForm::SetMenuValue(QPushButton *AButton, int &AField, int AValue)
{
    const QList<QAction *> actions = AButton->menu()->actions();
    // Out-of-range values are ignored, and so is the current value, which avoids a redraw; picking
    // the entry that is already checked does nothing.
    if (AValue < 0 || AValue >= actions.size() || AValue == AField)
        return;
    AField = AValue;
    actions[AValue]->setChecked(true);
    // Removes the mnemonic ampersands that the menu text may carry.
    AButton->setText(actions[AValue]->text().remove(QLatin1Char('&')));
    Redraw();
}

void TPageDFTForm::SetQuantity(int AValue)
{
    SetMenuValue(BtnUI, FOptions.Quantity, AValue);
}

void TPageDFTForm::SetPhase(int AValue)
{
    SetMenuValue(BtnPhase, FOptions.Phase, AValue);
}

void TPageDFTForm::SetSelection(int AValue)
{
    SetMenuValue(BtnOE, FOptions.Selection, AValue);
}

// Colours are taken from the palette on every entry, so a palette change takes effect the next
// time the page is shown.
void TPageDFTForm::onPageEnter()
{
    TPageZurForm::onPageEnter();
    const QPalette pal = palette();
    const QColor text = pal.color(QPalette::WindowText);
    FChartObj->setBackgroundBrush(pal.color(QPalette::Button));
    FChartObj->setTitleBrush(text);
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(FAxisX), static_cast<QAbstractAxis *>(FAxisY)}) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
    }
    FSeries->setLabelsVisible(true);
    FBarSet->setLabelColor(text);
    ChartDFT->update();
    Redraw();
}

void TPageDFTForm::ClearValues()
{
    TPageZurForm::ClearValues();
    // Value-initialised records make Redraw show an empty chart.
    FDFT_U = {};
    FDFT_I = {};
    Redraw();
}

void TPageDFTForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    TPageZurForm::RefreshValues(ARefreshData);
    // Only the voltages are queued; the currents are chained from their handler.
    if (FPageIsActive)
        ARefreshData << refresh_dft_hr_u;
}

void TPageDFTForm::on_zur_read_dft_hr_u(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                        const TDUR207_DFT_HR_U &Adata)
{
    TPageZurForm::on_zur_read_dft_hr_u(AID, AErrorCode, AErrorText, Adata);
    // A failed read keeps the previous data and does not ask for currents.
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    FDFT_U = Adata;
    // The currents right behind the voltages, so both come from one moment.
    if (TDUR207Client *client = ZurClient())
        client->zur_read_dft_hr_i(ZurUnitID());
}

void TPageDFTForm::on_zur_read_dft_hr_i(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                        const TDUR207_DFT_HR_I &Adata)
{
    TPageZurForm::on_zur_read_dft_hr_i(AID, AErrorCode, AErrorText, Adata);
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    FDFT_I = Adata;
    Redraw();
}

void TPageDFTForm::Redraw()
{
    // The chart is rebuilt from scratch on every call; FChart also feeds ScaleFonts.
    FChart = BuildDFTChart(FDFT_U, FDFT_I, FOptions, ZurDescription());
    QStringList categories;
    QList<qreal> values;
    double top = 0;
    for (const TDFTBar &bar : FChart.Bars) {
        categories << bar.Label;
        // Marks show two decimals, e.g. 1.754 becomes 1.75, while the axis top uses the unrounded
        // value.
        values << std::round(bar.Value * 100.0) / 100.0;
        top = std::max(top, bar.Value);
    }
    // The old bars are removed before the categories change, so the set never holds more values
    // than there are categories.
    FBarSet->remove(0, FBarSet->count());
    FAxisX->clear();
    FAxisX->append(categories);
    FBarSet->append(values);
    FAxisY->setTitleText(FChart.AxisTitle);
    const TDFTAxis axis = DFTValueAxis(top);
    FAxisY->setRange(0, axis.Max);
    FAxisY->setTickCount(axis.TickCount);
    // Decimals 1 gives "%.1f".
    FAxisY->setLabelFormat(QStringLiteral("%.%1f").arg(axis.Decimals));
    // Narrow bars get upright marks and captions so neighbours do not overlap.
    const bool narrow = FChart.Bars.size() > 16;
    FSeries->setLabelsAngle(narrow ? -90 : 0);
    FAxisX->setLabelsAngle(narrow ? -90 : 0);
    // Runs last because the title text has just changed.
    ScaleFonts();
}

void TPageDFTForm::ScaleFonts()
{
    ScaleChartFonts(FChartObj);
    // The subtitle rides in the title as a second, smaller line.
    const QSizeF size = FChartObj->size();
    // The side of a square with the chart's area: 800 x 450 gives 600 and a 18 px subtitle.
    const int s = int(std::lround(std::sqrt(std::max(0.0, size.width() * size.height()))));
    const int subtitlePx = std::max(8, int(std::lround(s * 0.03)));
    // The chart elides a title wider than itself and drops the subtitle line
    // with it; a long meter description shrinks the title to fit instead.
    QFont titleFont = FChartObj->titleFont();
    // Measures in bold because the title line is drawn in <b>; the stored font gets its own weight
    // back below.
    titleFont.setBold(true);
    const double room = size.width() * 0.94;
    // Shrinks one pixel at a time until the title fits in 94 % of the width or reaches 8 px, at
    // most 64 steps; a font sized in points reports -1 and is left unchanged.
    for (int guard = 0; guard < 64 && titleFont.pixelSize() > 8; ++guard) {
        const QFontMetricsF fm(titleFont);
        if (fm.horizontalAdvance(FChart.Title) <= room)
            break;
        titleFont.setPixelSize(titleFont.pixelSize() - 1);
    }
    titleFont.setBold(FChartObj->titleFont().bold());
    FChartObj->setTitleFont(titleFont);
    // Escaping keeps characters such as < in the meter description from breaking the markup.
    FChartObj->setTitle(QStringLiteral("<b>%1</b><br><span style=\"font-size:%2px; font-weight:normal\">%3</span>")
                            .arg(FChart.Title.toHtmlEscaped())
                            .arg(subtitlePx)
                            .arg(FChart.Subtitle.toHtmlEscaped()));
    QFont labels = FBarSet->labelFont();
    // Bar marks take the axis labels' pixel size when that font is sized in pixels.
    const int labelPx = FAxisY->labelsFont().pixelSize();
    if (labelPx > 0)
        labels.setPixelSize(labelPx);
    FBarSet->setLabelFont(labels);
}

void TPageDFTForm::resizeEvent(QResizeEvent *AEvent)
{
    TPageZurForm::resizeEvent(AEvent);
    // Fonts and the title's fit depend on the chart's size, so they are recomputed on every
    // resize.
    ScaleFonts();
}

void TPageDFTForm::SaveINI(TIniFileLocaleSafe &AIni)
{
    TPageZurForm::SaveINI(AIni);
    // The colour is stored as a BGR integer, and LoadINI reads it back the same way.
    AIni.WriteInteger(kSection, QStringLiteral("ColorDFT"), ColorToBGR(FBarColor));
    AIni.WriteInteger(kSection, QStringLiteral("UI"), FOptions.Quantity);
    AIni.WriteInteger(kSection, QStringLiteral("Phase"), FOptions.Phase);
    AIni.WriteInteger(kSection, QStringLiteral("OE"), FOptions.Selection);
    AIni.WriteBool(kSection, QStringLiteral("Fundamental"), FOptions.Fundamental);
    AIni.WriteBool(kSection, QStringLiteral("Percent"), FOptions.Percent);
}

void TPageDFTForm::LoadINI(TIniFileLocaleSafe &AIni)
{
    TPageZurForm::LoadINI(AIni);
    // Values outside their ranges (a hand-edited file) keep the current ones.
    const auto inRange = [&](const QString &AKey, int ACurrent, int AMax) {
        // With OE = 5 in the file and AMax 2, the current selection stays.
        const int value = AIni.ReadInteger(kSection, AKey, ACurrent);
        return value >= 0 && value <= AMax ? value : ACurrent;
    };
    FBarColor = ColorFromBGR(inRange(QStringLiteral("ColorDFT"), ColorToBGR(FBarColor), 0xFFFFFF));
    FBarSet->setColor(FBarColor);
    FBarSet->setBorderColor(FBarColor.darker(140));
    // The setters also check the menu entry, set the button text and redraw when the value
    // changes.
    SetQuantity(inRange(QStringLiteral("UI"), FOptions.Quantity, 1));
    SetPhase(inRange(QStringLiteral("Phase"), FOptions.Phase, 2));
    SetSelection(inRange(QStringLiteral("OE"), FOptions.Selection, 2));
    FOptions.Fundamental = AIni.ReadBool(kSection, QStringLiteral("Fundamental"), FOptions.Fundamental);
    FOptions.Percent = AIni.ReadBool(kSection, QStringLiteral("Percent"), FOptions.Percent);
    // setChecked emits no clicked, so FOptions has been set directly just above.
    CBFundamental->setChecked(FOptions.Fundamental);
    CBPercent->setChecked(FOptions.Percent);
    // Needed because the setters skip the redraw when nothing changed, and the check boxes never
    // redraw here.
    Redraw();
}

void TPageDFTForm::BarColorPick()
{
    QColor color = FBarColor;
    // A cancelled dialog or an invalid colour keeps the old one.
    if (!Dialogs().PickColor(this, color) || !color.isValid())
        return;
    FBarColor = color;
    // The bar set repaints with its new colour, so no Redraw is needed.
    FBarSet->setColor(FBarColor);
    FBarSet->setBorderColor(FBarColor.darker(140));
}

QImage TPageDFTForm::ChartImage() const
{
    // The picture is the view's pixels at its current on-screen size.
    return ChartDFT->grab().toImage();
}

void TPageDFTForm::CopyToClipboard()
{
    QGuiApplication::clipboard()->setImage(ChartImage());
}

void TPageDFTForm::SaveToFile()
{
    // The picture is grabbed only after the user has chosen a file.
    ExportChartPicture(this, Dialogs(), [this] { return ChartImage(); });
}

void TPageDFTForm::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *APrinter) {
        QPainter painter(APrinter);
        // The chart grab is scaled to the page's paint area, keeping its aspect ratio, and drawn
        // from the top left.
        const QRectF page = APrinter->pageLayout().paintRectPixels(APrinter->resolution());
        const QImage image = ChartImage();
        const QSizeF fitted = QSizeF(image.size()).scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
    });
    // Modal: the printer and dialog on the stack outlive every paintRequested call.
    dialog.exec();
}
