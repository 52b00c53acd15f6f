#pragma once
// The rules of "Uložit do souboru..." for chart pictures, shared by the
// pages that export a chart: the save dialog's filters, the format chosen
// by the filter and the file name ending that the format forces. Plain
// string logic; the widgets write the picture (FormChartExport.h).

#include <QString>
#include <QStringList>

#include <cstdint>

enum TChartPictureFormat : uint8_t {
    cpfBitmap = 0,
    cpfMetafile,
    cpfJpeg,
};

// The save dialog's filters in their order, and the one preselected (JPEG).
QStringList ChartPictureFilters();
QString ChartPictureDefaultFilter();

// The format of the chosen filter: the third gives JPEG, the second a
// metafile, anything else (also an unknown or empty filter) a bitmap.
TChartPictureFormat ChartPictureFormatOf(const QString &AFilter);

// AFileName with its ending replaced by the format's (".bmp", ".emf",
// ".jpg"); a name without an ending gets it appended. Only the last ending
// is replaced ("graf.2024.png" becomes "graf.2024.jpg").
QString ChartPictureFileName(const QString &AFileName, TChartPictureFormat AFormat);
