#pragma once
// TPageDFTForm: the "DFT" page: one phase's voltage or current harmonics as a
// bar chart with TOTAL, fundamental and THD, read while the tab is shown
// (the voltage record, then at once the current record). The chart can be
// copied, saved as BMP, EMF or JPEG, and printed. UI thread only.

#include "app/FormPageZur.h"
#include "pages/DFTData.h"

#include <QColor>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QMenu;
class QPushButton;
class QValueAxis;

class TPageDFTForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageDFTForm(TPageHost *AHost, QWidget *AParent = nullptr);

    void onPageEnter() override;
    void ClearValues() override;
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void on_zur_read_dft_hr_u(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                              const TDUR207_DFT_HR_U &Adata) override;
    void on_zur_read_dft_hr_i(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                              const TDUR207_DFT_HR_I &Adata) override;
    void SaveINI(TIniFileLocaleSafe &AIni) override;
    void LoadINI(TIniFileLocaleSafe &AIni) override;

    // The menu setters (caption, menu check, redraw when the value changes).
    void SetQuantity(int AValue);
    void SetPhase(int AValue);
    void SetSelection(int AValue);
    const TDFTOptions &Options() const { return FOptions; }
    QColor BarColor() const { return FBarColor; }
    // The last drawn chart data (for tests and the picture export).
    const TDFTChart &Chart() const { return FChart; }
    // The chart as a picture, as copied and saved.
    QImage ChartImage() const;

    // Colours as the settings file keeps them: red + green * 256 + blue * 65536.
    static int ColorToInt(const QColor &AColor);
    static QColor IntToColor(int AValue);

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    QPushButton *AddMenuButton(const char *AName, const QStringList &ACaptions, void (TPageDFTForm::*ASetter)(int));
    void SetMenuValue(QPushButton *AButton, int &AField, int AValue);
    void Redraw();
    void ScaleFonts();
    void BarColorPick();
    void CopyToClipboard();
    void SaveToFile();
    void PrintPreview();

    TDFTOptions FOptions;
    TDFTChart FChart;
    QColor FBarColor = QColor(255, 128, 64);
    TDUR207_DFT_HR_U FDFT_U{};
    TDUR207_DFT_HR_I FDFT_I{};
    int FHoveredBar = -1;

    QPushButton *BtnChartMenu;
    QPushButton *BtnUI;
    QPushButton *BtnPhase;
    QPushButton *BtnOE;
    QCheckBox *CBFundamental;
    QCheckBox *CBPercent;
    QMenu *FChartMenu;
    QChartView *ChartDFT;
    QChart *FChartObj;
    QBarSeries *FSeries;
    QBarSet *FBarSet;
    QBarCategoryAxis *FAxisX;
    QValueAxis *FAxisY;
};
