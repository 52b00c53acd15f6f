#include "pages/FormChartExport.h"

#include "app/FormDialogs.h"
#include "pages/EmfImage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>

#include <stdexcept>

namespace {

const char *const kExportTitle = QT_TRANSLATE_NOOP("ChartExport", "Exportovat graf do souboru");
const char *const kOverwriteQuestion =
    QT_TRANSLATE_NOOP("ChartExport", "Soubor \"%1\" již existuje. Chcete ho přepsat?");
const char *const kWriteFailed = QT_TRANSLATE_NOOP("ChartExport", "Soubor \"%1\" nelze uložit!");

QString Text(const char *AText)
{
    return QCoreApplication::translate("ChartExport", AText);
}

} // namespace

void SaveChartPicture(const QImage &APicture, const QString &AFileName, TChartPictureFormat AFormat)
{
    if (AFormat == cpfMetafile) {
        SaveEmfFile(EmfFromImage(APicture), AFileName);
        return;
    }
    const bool jpeg = AFormat == cpfJpeg;
    QImageWriter writer(AFileName, jpeg ? QByteArrayLiteral("jpg") : QByteArrayLiteral("bmp"));
    if (jpeg)
        writer.setQuality(100);
    if (!writer.write(APicture.convertToFormat(QImage::Format_RGB32)))
        throw std::runtime_error(Text(kWriteFailed).arg(AFileName).toStdString());
}

bool ExportChartPicture(QWidget *AOwner, TDialogProvider &ADialogs, const std::function<QImage()> &APicture)
{
    TFileDialogRequest request;
    request.Title = Text(kExportTitle);
    request.Filter = ChartPictureFilters().join(QStringLiteral(";;"));
    // No default ending: the chosen filter decides it below, and a dialog
    // that appended its own would hide what the user typed.
    request.PromptOverwrite = true;
    const TSaveFileChoice choice = ADialogs.SaveFileChoice(AOwner, request, ChartPictureDefaultFilter());
    if (choice.FileName.isEmpty())
        return false;
    const TChartPictureFormat format = ChartPictureFormatOf(choice.Filter);
    const QString name = ChartPictureFileName(choice.FileName, format);
    // The dialog asked about the name it returned; a rewritten name is a
    // different file, which must not be replaced without asking.
    if (name != choice.FileName && QFileInfo::exists(name)
        && !ADialogs.AskOkCancel(AOwner, Text(kOverwriteQuestion).arg(QFileInfo(name).fileName())))
        return false;
    try {
        SaveChartPicture(APicture(), name, format);
    } catch (const std::exception &e) {
        ADialogs.ShowErrorMessage(AOwner, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
