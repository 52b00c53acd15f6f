#pragma once

#include "meter/DUR207Records.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the "DFT" page draws: one phase's harmonics of the voltage or the
// current as bars, with the chart's title, subtitle and axis title. Built
// from the page's copies of the two harmonic records; no widgets.

enum TDFTQuantity : int
{
    dqVoltage = 0,
    dqCurrent = 1
};
enum TDFTSelection : int
{
    dsOdd = 0,
    dsEven = 1,
    dsBoth = 2
};

struct TDFTOptions
{
    int Quantity = dqVoltage; // 0..1
    int Phase = 0;            // 0..2
    int Selection = dsOdd;    // 0..2
    bool Fundamental = false; // "Základní harmonická 50 Hz"
    bool Percent = true;      // "Procenta"
};

struct TDFTBar
{
    QString Label; // "50Hz" or "HR%d"
    int Position;  // harmonic number (1 for the fundamental)
    double Value;  // % or V / A
};

struct TDFTChart
{
    QString Title;
    QString Subtitle;
    QString AxisTitle;
    std::vector<TDFTBar> Bars;
    bool TooSmall = false; // THD of 100 % or more: nothing to analyse
};

// Menu captions, by value.
QStringList DFTQuantityCaptions(); // "Napětí", "Proud"
QStringList DFTPhaseCaptions();    // "Fáze 1" .. "Fáze 3"
QStringList DFTSelectionCaptions(); // "Liché", "Sudé", "Liché+Sudé"

// A value axis from 0 that leaves room above the highest bar for its mark:
// Max is a whole number of round steps (1, 2, 2.5 or 5 times a power of ten).
struct TDFTAxis
{
    // Empty chart: steps of 0,2 that one decimal shows exactly.
    double Max = 1.0;
    int TickCount = 6;  // including 0 and Max
    int Decimals = 1;   // for the axis labels
};
TDFTAxis DFTValueAxis(double AHighestBar);

// Options outside their ranges are clamped into range by the caller's INI
// check; here they must be valid.
TDFTChart BuildDFTChart(const TDUR207_DFT_HR_U &AU, const TDUR207_DFT_HR_I &AI, const TDFTOptions &AOptions,
                        const QString &ADescription);
