#pragma once
// "Uložit do souboru..." of a chart: the save dialog with the picture
// filters (JPEG preselected), the format and ending forced by the filter the
// user chose, the overwrite question for a name that the ending changed, and
// the write. Shared by the pages that export a chart; UI thread only.

#include "pages/ChartExport.h"

#include <QImage>

#include <functional>

class QWidget;
class TDialogProvider;

// APicture is asked for only once a file is to be written. Write errors are
// shown through ADialogs; true when a file was written.
bool ExportChartPicture(QWidget *AOwner, TDialogProvider &ADialogs, const std::function<QImage()> &APicture);

// Writes APicture into AFileName in AFormat (JPEG at quality 100). Throws
// std::runtime_error with a fixed message naming the file on failure.
void SaveChartPicture(const QImage &APicture, const QString &AFileName, TChartPictureFormat AFormat);
