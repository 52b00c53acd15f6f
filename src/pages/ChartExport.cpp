/*
 * Keeps the picture filters and file endings of chart export in one place. The filters are
 * translated each time they are built, and ChartPictureFormatOf compares the chosen filter against
 * those same translated texts.
 */
#include "pages/ChartExport.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const char *const kFilterBitmap = QT_TRANSLATE_NOOP("ChartExport", "Soubor Bitmap (bmp) (*.bmp)");
const char *const kFilterMetafile = QT_TRANSLATE_NOOP("ChartExport", "Soubor Metafile (emf) (*.emf)");
const char *const kFilterJpeg = QT_TRANSLATE_NOOP("ChartExport", "Soubor JPEG (jpg) (*.jpg)");

QString Filter(const char *AFilter)
{
    return QCoreApplication::translate("ChartExport", AFilter);
}

} // namespace

QStringList ChartPictureFilters()
{
    return {Filter(kFilterBitmap), Filter(kFilterMetafile), Filter(kFilterJpeg)};
}

QString ChartPictureDefaultFilter()
{
    return Filter(kFilterJpeg);
}

TChartPictureFormat ChartPictureFormatOf(const QString &AFilter)
{
    if (AFilter == Filter(kFilterJpeg))
        return cpfJpeg;
    if (AFilter == Filter(kFilterMetafile))
        return cpfMetafile;
    return cpfBitmap;
}

QString ChartPictureFileName(const QString &AFileName, TChartPictureFormat AFormat)
{
    // Indexed by TChartPictureFormat, so the order must stay bitmap, metafile, JPEG.
    static const char *const endings[] = {".bmp", ".emf", ".jpg"};
    const QFileInfo info(AFileName);
    // Built from the folder part as given, so a relative name stays relative.
    const qsizetype slash = AFileName.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : AFileName.left(slash + 1);
    // completeBaseName drops only the last suffix, so "out/graf" with cpfBitmap gives
    // "out/graf.bmp".
    return folder + info.completeBaseName() + QLatin1String(endings[AFormat]);
}
