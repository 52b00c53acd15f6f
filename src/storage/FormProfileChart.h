#pragma once
// TProfileChart: the Data page's chart, painted by hand. A P1 quarter hour
// holds thousands of points per series; a painter that reduces each pixel
// column to its minimum and maximum draws them in a few milliseconds, where
// a chart library's series would take seconds to fill. It draws a
// TPSChartData as it comes (areas as stairs, lines broken at null points,
// the limit lines, event marks with rotated texts on a hidden 0..1 axis),
// scales the left axis to the drawn series, and offers the chart's
// interaction: legend check boxes, wheel zoom with the "UnZoom" button,
// the hover hint, left click on a point (drill-down) and a click with
// another button (series colour).
//
// Lives on the user-interface thread.

#include "storage/ProfileSeries.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QPushButton;

class TProfileChart : public QWidget
{
    Q_OBJECT
public:
    explicit TProfileChart(QWidget *AParent = nullptr);

    // New content; undoes any zoom. AFileID and AGroup choose the line
    // widths and hover formats.
    void SetData(const TPSChartData &AData, uint32_t AFileID, TPSGroup AGroup);
    const TPSChartData &Data() const { return FData; }

    QColor SeriesColor(TPSSeries ASeries) const { return FColors[ASeries]; }
    void SetSeriesColor(TPSSeries ASeries, const QColor &AColor);
    bool SeriesVisible(TPSSeries ASeries) const { return FVisible[ASeries]; }
    void SetSeriesVisible(TPSSeries ASeries, bool AVisible);
    void SetChartColors(const QColor &ABackground, const QColor &AText);

    // Spans of missing history (archive gap rows), drawn as hatched bands
    // across the plot with a hint that names the span; kept over SetData.
    struct TGapBand
    {
        TDateTime From = 0;
        TDateTime To = 0;
    };
    void SetGapBands(const std::vector<TGapBand> &ABands);
    const std::vector<TGapBand> &GapBands() const { return FGapBands; }
    // "Archiv nemá údaje od … do …" for the band under APos, else empty.
    QString GapHintAt(const QPoint &APos) const;

    // The left axis as drawn: scaled to the series that are switched on.
    const TPSAxisRange &LeftAxis() const { return FY; }

    bool Zoomed() const { return FZoomed; }
    void UnZoom();
    // The shown bottom axis range.
    TDateTime ViewFrom() const { return FXFrom; }
    TDateTime ViewTo() const { return FXTo; }

    // The chart as a picture of its current size (clipboard, export, print).
    QImage Picture();
    void Render(QPainter &APainter, const QRect &ARect);

    // The hover hint for a position (what the label shows); empty when no
    // point lies under it.
    QString HintAt(const QPoint &APos) const;
    // The series point under a position: its series and time; false when none.
    bool PointAt(const QPoint &APos, TPSSeries &ASeries, TDateTime &ATime) const;

signals:
    void PointClicked(TPSSeries ASeries, TDateTime ATime);
    void ColorRequested(TPSSeries ASeries);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;

private:
    struct TLayout
    {
        QRect Plot;
        std::array<QRect, kPSSeriesCount> LegendBoxes;
        int TitleH = 0, LabelPx = 10;
    };
    TLayout ComputeLayout(const QRect &ARect) const;
    void Rescale();
    void Paint(QPainter &APainter, const QRect &ARect) const;
    void PaintAxes(QPainter &APainter, const TLayout &AL) const;
    void PaintSeries(QPainter &APainter, const TLayout &AL) const;
    void PaintEvents(QPainter &APainter, const TLayout &AL) const;
    void PaintGapBands(QPainter &APainter, const TLayout &AL) const;
    void PaintLegend(QPainter &APainter, const TLayout &AL) const;
    double XPix(const QRect &APlot, TDateTime AX) const;
    double YPix(const QRect &APlot, double AY) const;
    int LineWidth(TPSSeries ASeries) const;
    bool Drawn(TPSSeries ASeries) const;
    QFont ScaledFont(double AFactor, bool ABold = false) const;

    TPSChartData FData;
    std::vector<TGapBand> FGapBands;
    uint32_t FFileID = 2;
    TPSGroup FGroup = psgVoltage;
    std::array<QColor, kPSSeriesCount> FColors;
    TPSShown FVisible;
    QColor FBackground = Qt::white;
    QColor FText = Qt::black;
    TPSAxisRange FY;
    bool FCeiling = false;
    TDateTime FXFrom = 0, FXTo = 1;
    bool FZoomed = false;
    QPushButton *FUnZoom;
    QLabel *FHint;
};
