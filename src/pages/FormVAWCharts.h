#pragma once
// The three charts of the live values page, painted with QPainter: the
// time chart (value lines, limit lines, event marks, legend with check
// boxes, pages of at most 2500 points, wheel zoom), the bar chart of the
// newest values with its limit lines and stripes, and the phasor diagram.
// A chart paints what it is given and reports the user's clicks; the page
// decides. A plain painter keeps a 250 ms tick with a full history within a
// few milliseconds, where appending point by point to a chart library's
// series costs about a millisecond per point.
//
// User-interface thread only.

#include "pages/ChartAxis.h"
#include "pages/FormChartLine.h"
#include "pages/PhasorGeometry.h"
#include "pages/VAWChartColumns.h"
#include "pages/VAWChartData.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QPainter;
class QPushButton;

struct TVAWSeriesStyle
{
    QString Title;
    QColor Color;
    bool Active = true;
};

// Font pixel sizes that follow a chart's size: s = round(sqrt(w · h)).
struct TVAWChartFonts
{
    int Title = 12;
    int SubTitle = 9;
    int Labels = 8; // axis labels, legend, marks
    static TVAWChartFonts ForSize(int AWidth, int AHeight);
};

class TVAWTimeChart : public QWidget
{
    Q_OBJECT
public:
    enum TSeries { tsLine1, tsLine2, tsLine3, tsTotal, tsMax, tsMin, tsEvents, kSeriesCount };

    explicit TVAWTimeChart(const TVAWChartData &AData, QWidget *AParent = nullptr);

    TVAWSeriesStyle &Series(int AIndex) { return FSeries[AIndex]; }
    const TVAWSeriesStyle &Series(int AIndex) const { return FSeries[AIndex]; }
    void SetTitle(const QString &ATitle);
    void SetTextColor(const QColor &AColor);
    void SetBackground(const QColor &AColor);
    void SetPenWidth(int AWidth);
    void SetFonts(const TVAWChartFonts &AFonts);
    const TVAWChartFonts &Fonts() const { return FFonts; }

    // Pages of the data, numbered from 1.
    int Page() const { return FPage; }
    int PageCount() const { return FData.PageCount(); }
    void SetPage(int APage);
    bool IsZoomed() const { return FZoom.has_value(); }
    void UnZoom();
    // X range shown now (zoom or page).
    std::pair<double, double> VisibleXRange() const;
    // The data changed: repaint and update the paging buttons.
    void DataChanged();

signals:
    void PrevPageClicked();
    void NextPageClicked();
    void ZoomChanged(bool AZoomed);
    // Right button on a value or limit line (or its legend entry).
    void SeriesColorRequested(int ASeries);
    // A legend check box was toggled (already applied to the series).
    void SeriesToggled(int ASeries, bool AActive);
    // Right button elsewhere: the page's menu.
    void MenuRequested(const QPoint &AGlobalPos);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    struct TGeometry
    {
        QRect Plot;
        QRect Legend;
        TChartAxisRange Y;
        double X0 = 0, X1 = 1;
    };
    TGeometry Layout() const;
    void LayoutButtons();
    void UpdateButtons();
    QRect LegendRow(const TGeometry &AG, int ARow) const;
    int SeriesAt(const TGeometry &AG, const QPoint &APos) const;
    // ALayer, when given, is an opaque image of the plot at ALayerOrigin
    // that the line may be written into directly.
    void DrawLine(QPainter &AP, const TGeometry &AG, const TChartSeriesData &ALine, int AFirst, int ALast,
                  QImage *ALayer, QPoint ALayerOrigin);

    const TVAWChartData &FData;
    std::array<TVAWSeriesStyle, kSeriesCount> FSeries;
    QString FTitle;
    QColor FTextColor = Qt::black;
    QColor FBackground = Qt::white;
    int FPenWidth = 2;
    TVAWChartFonts FFonts;
    int FPage = 1;
    std::optional<std::pair<double, double>> FZoom;
    QPushButton *FBtnPrev;
    QPushButton *FBtnNext;
    QPushButton *FBtnUnZoom;
    // Buffers of the line painting, kept so a tick allocates nothing.
    TChartLinePainter FLinePainter;
    std::vector<QRect> FGridDots;
    QImage FPlotLayer;
};

class TVAWBarChart : public QWidget
{
    Q_OBJECT
public:
    enum TPart { bpNone = -1, bpBar1 = 0, bpBar2, bpBar3, bpMin, bpMax };

    explicit TVAWBarChart(QWidget *AParent = nullptr);

    void SetTitle(const QString &ATitle);
    void SetTextColor(const QColor &AColor);
    void SetBackground(const QColor &AColor);
    void SetPenWidth(int AWidth);
    void SetFonts(const TVAWChartFonts &AFonts);
    void SetDecimals(int ADecimals);
    void SetBars(const std::array<double, 3> &AValues, const std::array<QString, 3> &ALabels,
                 const std::array<QColor, 3> &AColors);
    void SetValues(const std::array<double, 3> &AValues);
    // A limit of 0 draws no line; the stripes are drawn only with ADecorate.
    void SetLimits(double AMinimal, double AMaximal, bool ADecorate);
    void SetLimitColors(const QColor &AMin, const QColor &AMax);
    void SetLimitLinesVisible(bool AMin, bool AMax);
    void Clear();

    const std::array<double, 3> &Values() const { return FValues; }
    double LimitMinimal() const { return FLimitMinimal; }
    double LimitMaximal() const { return FLimitMaximal; }

signals:
    void PartColorRequested(int APart);
    void MenuRequested(const QPoint &AGlobalPos);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    QRect PlotRect() const;
    void ValueRange(double &AMin, double &AMax) const;
    int PartAt(const QPoint &APos) const;

    QString FTitle;
    QColor FTextColor = Qt::black;
    QColor FBackground = Qt::white;
    int FPenWidth = 2;
    TVAWChartFonts FFonts;
    int FDecimals = 0;
    std::array<double, 3> FValues{};
    std::array<QString, 3> FLabels{"L1", "L2", "L3"};
    std::array<QColor, 3> FColors{};
    double FLimitMinimal = 0;
    double FLimitMaximal = 0;
    bool FDecorate = false;
    QColor FMinColor = Qt::yellow;
    QColor FMaxColor = Qt::red;
    bool FShowMin = true;
    bool FShowMax = true;
};

class TVAWPhasorChart : public QWidget
{
    Q_OBJECT
public:
    static inline const QColor kVoltageColor{58, 155, 207};
    static inline const QColor kCurrentColor{241, 76, 20};

    explicit TVAWPhasorChart(QWidget *AParent = nullptr);

    void SetPhasors(const std::array<TPhasor, 6> &APhasors);
    void Clear();
    void SetTextColor(const QColor &AColor);
    void SetBackground(const QColor &AColor);
    void SetPenWidth(int AWidth);
    void SetMarkPixels(int APixels);
    const std::array<TPhasor, 6> &Phasors() const { return FPhasors; }

signals:
    void MenuRequested(const QPoint &AGlobalPos);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    std::array<TPhasor, 6> FPhasors{};
    QColor FTextColor = Qt::black;
    QColor FBackground = Qt::white;
    int FPenWidth = 2;
    int FMarkPixels = 8;
};
