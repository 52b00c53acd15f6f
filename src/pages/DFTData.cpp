/*
 * Turns the meter's voltage and current harmonic records into a bar chart for one phase. The
 * caption lists give the texts for the option indices. BuildDFTChart picks the phase words and
 * forms the title, subtitle and bars, and DFTValueAxis scales the value axis to the highest bar.
 * Option indices are clamped first, so the caption lists are always indexed in range.
 */
#include "pages/DFTData.h"

#include "meter/DUR207DateTime.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

QStringList DFTQuantityCaptions()
{
    return {QCoreApplication::translate("DFTData", "Napětí"),
            QCoreApplication::translate("DFTData", "Proud")};
}

QStringList DFTPhaseCaptions()
{
    return {QCoreApplication::translate("DFTData", "Fáze 1"),
            QCoreApplication::translate("DFTData", "Fáze 2"),
            QCoreApplication::translate("DFTData", "Fáze 3")};
}

QStringList DFTSelectionCaptions()
{
    return {QCoreApplication::translate("DFTData", "Liché"), QCoreApplication::translate("DFTData", "Sudé"),
            QCoreApplication::translate("DFTData", "Liché+Sudé")};
}

TDFTChart BuildDFTChart(const TDUR207_DFT_HR_U &AU, const TDUR207_DFT_HR_I &AI, const TDFTOptions &AOptions,
                        const QString &ADescription)
{
    const int quantity = std::clamp(AOptions.Quantity, 0, 1);
    const int phase = std::clamp(AOptions.Phase, 0, 2);
    const int selection = std::clamp(AOptions.Selection, 0, 2);
    const bool voltage = quantity == dqVoltage;

    TDFTChart chart;
    chart.Title = QCoreApplication::translate("DFTData", "%1, %2, %3 harmonické (%4)")
                      .arg(DFTQuantityCaptions()[quantity], DFTPhaseCaptions()[phase],
                           DFTSelectionCaptions()[selection], ADescription);
    const QString unit = voltage ? QStringLiteral("V") : QStringLiteral("A");
    chart.AxisTitle = AOptions.Percent ? QStringLiteral("[%]") : QStringLiteral("[%1]").arg(unit);

    const uint16_t *words = voltage ? AU.HR.phase[phase] : AI.HR.phase[phase];
    const double f = voltage ? AU.FUND[phase].U : AU.FUND[phase].I;
    // Words are hundredths of a percent, so 523 reads as 5.23 %. A THD of 100 % or more returns
    // the notice subtitle and no bars.
    const double thd = words[TDUR207_DFT_HR_PHASES::kTHDIndex] / 100.0;
    if (thd >= 100.0) {
        chart.TooSmall = true;
        chart.Subtitle = voltage ? QCoreApplication::translate("DFTData", "(příliš malé napětí)")
                                 : QCoreApplication::translate("DFTData", "(příliš malý proud)");
        return chart;
    }
    // The total combines the fundamental with the harmonic content. For example, f = 230 V and THD
    // = 5 % give 230 x sqrt(1.0025) = 230.29.
    const double total = std::sqrt(f * f + (f * thd / 100.0) * (f * thd / 100.0));
    if (AOptions.Fundamental)
        chart.Bars.push_back({QStringLiteral("50Hz"), 1, AOptions.Percent ? 100.0 : f});
    chart.Subtitle = QStringLiteral("TOTAL = %1 %2 | HR1(50Hz) = %3 %4 | THD = %5%")
                         .arg(FormatFixed(total, 2), unit, FormatFixed(f, 2), unit, FormatFixed(thd, 2));
    for (int k = 0; k < TDUR207_DFT_HR_PHASES::kTHDIndex; ++k) {
        // Word k holds harmonic k + 2, so words[0] is HR2 and the THD word comes after the last
        // harmonic.
        const int n = k + 2;
        const bool even = n % 2 == 0;
        if ((selection == dsOdd && even) || (selection == dsEven && !even))
            continue;
        const double value = words[k] / 100.0;
        // Each bar is either a percent of the fundamental or an amplitude; for example, 3.00 % of
        // 230 V gives 6.9 V.
        chart.Bars.push_back({QStringLiteral("HR%1").arg(n), n, AOptions.Percent ? value : f * value / 100.0});
    }
    return chart;
}

TDFTAxis DFTValueAxis(double AHighestBar)
{
    TDFTAxis axis;
    if (!(AHighestBar > 0) || !std::isfinite(AHighestBar))
        return axis;
    const double wanted = AHighestBar * 1.15;
    // The finest round step that needs at most six intervals.
    double power = std::pow(10.0, std::floor(std::log10(wanted / 60.0)));
    for (int guard = 0; guard < 8; ++guard, power *= 10.0) {
        for (double m : {1.0, 2.0, 2.5, 5.0}) {
            const double step = m * power;
            const int intervals = std::max(1, int(std::ceil(wanted / step - 1e-9)));
            if (intervals > 6)
                continue;
            axis.Max = step * intervals;
            axis.TickCount = intervals + 1;
            // Enough decimals to tell the ticks apart (2.5 steps need one more).
            const int decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
            // Step 0.25 gets 1 + 1 = 2 decimals; step 25 stays at 0.
            axis.Decimals = decimals + (m == 2.5 && step < 10.0 ? 1 : 0);
            return axis;
        }
    }
    return axis;
}
