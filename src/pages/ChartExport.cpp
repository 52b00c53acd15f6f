#include "pages/ChartExport.h"

#include <QFileInfo>

namespace {

const QString kFilterBitmap = QStringLiteral("Soubor Bitmap (bmp) (*.bmp)");
const QString kFilterMetafile = QStringLiteral("Soubor Metafile (emf) (*.emf)");
const QString kFilterJpeg = QStringLiteral("Soubor JPEG (jpg) (*.jpg)");

} // namespace

QStringList ChartPictureFilters()
{
    return {kFilterBitmap, kFilterMetafile, kFilterJpeg};
}

QString ChartPictureDefaultFilter()
{
    return kFilterJpeg;
}

TChartPictureFormat ChartPictureFormatOf(const QString &AFilter)
{
    if (AFilter == kFilterJpeg)
        return cpfJpeg;
    if (AFilter == kFilterMetafile)
        return cpfMetafile;
    return cpfBitmap;
}

QString ChartPictureFileName(const QString &AFileName, TChartPictureFormat AFormat)
{
    static const char *const endings[] = {".bmp", ".emf", ".jpg"};
    const QFileInfo info(AFileName);
    // Built from the folder part as given, so a relative name stays relative.
    const qsizetype slash = AFileName.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : AFileName.left(slash + 1);
    return folder + info.completeBaseName() + QLatin1String(endings[AFormat]);
}
