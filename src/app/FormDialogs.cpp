/*
 * Implements the dialog provider with real Qt widgets. Every message box goes through RunBox,
 * which adds the application title and falls back to the active window when no owner is given. The
 * three file requests share RunFileDialog, which builds a QFileDialog from the request. The PIN,
 * connection and colour dialogs run modally and copy their values out only when accepted.
 * DefaultDialogProvider hands out one static instance.
 */
#include "app/FormDialogs.h"

#include "app/ShellLogic.h"
#include "devices/FormPIN.h"
#include "devices/FormZUREdit.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QWidget *OwnerOrActive(QWidget *AOwner)
{
    return AOwner ? AOwner : QApplication::activeWindow();
}

QMessageBox::StandardButton RunBox(QWidget *AOwner, QMessageBox::Icon AIcon, const QString &AText,
                                   QMessageBox::StandardButtons AButtons)
{
    // The box is a stack object run with exec(), so it is modal and gone on return; exec() answers
    // with the clicked standard button, which is cast back here.
    QMessageBox box(AIcon, ShellText::AppTitle(), AText, AButtons, OwnerOrActive(AOwner));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

TSaveFileChoice RunFileDialog(QWidget *AOwner, const TFileDialogRequest &ARequest, bool ASave,
                              const QString &ASelectedFilter = QString())
{
    QFileDialog dlg(OwnerOrActive(AOwner), ARequest.Title, ARequest.Folder, ARequest.Filter);
    dlg.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save accepts a name that does not exist yet, while an open demands an existing file.
    dlg.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(ARequest.DefaultSuffix);
    if (!ARequest.PromptOverwrite)
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!ASelectedFilter.isEmpty())
        dlg.selectNameFilter(ASelectedFilter);
    if (!ARequest.FileName.isEmpty())
        dlg.selectFile(ARequest.FileName);
    // Cancelling, or an accepted dialog with no selected file, gives an empty choice, so callers
    // test FileName for emptiness.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    // Only the first selected file is used, paired with the filter left selected, which the
    // picture export reads.
    return {dlg.selectedFiles().constFirst(), dlg.selectedNameFilter()};
}

} // namespace

void TWidgetDialogProvider::ShowErrorMessage(QWidget *AOwner, const QString &AText)
{
    // Whitespace-only text counts as blank, so no box appears for it either.
    if (AText.trimmed().isEmpty())
        return;
    RunBox(AOwner, QMessageBox::Critical, AText, QMessageBox::Ok);
}

void TWidgetDialogProvider::ShowInfoMessage(QWidget *AOwner, const QString &AText)
{
    RunBox(AOwner, QMessageBox::NoIcon, AText, QMessageBox::Ok);
}

bool TWidgetDialogProvider::AskOkCancel(QWidget *AOwner, const QString &AText)
{
    return RunBox(AOwner, QMessageBox::Question, AText, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

TAskResult TWidgetDialogProvider::AskYesNoCancel(QWidget *AOwner, const QString &AText)
{
    switch (RunBox(AOwner, QMessageBox::Question, AText, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return arYes;
    case QMessageBox::No:
        return arNo;
    // Cancel, and any other returned button value, maps to arCancel.
    default:
        return arCancel;
    }
}

QString TWidgetDialogProvider::OpenFileName(QWidget *AOwner, const TFileDialogRequest &ARequest)
{
    return RunFileDialog(AOwner, ARequest, false).FileName;
}

QString TWidgetDialogProvider::SaveFileName(QWidget *AOwner, const TFileDialogRequest &ARequest)
{
    return RunFileDialog(AOwner, ARequest, true).FileName;
}

TSaveFileChoice TWidgetDialogProvider::SaveFileChoice(QWidget *AOwner, const TFileDialogRequest &ARequest,
                                                      const QString &ASelectedFilter)
{
    return RunFileDialog(AOwner, ARequest, true, ASelectedFilter);
}

bool TWidgetDialogProvider::AskPIN(QWidget *AOwner, uint32_t &APIN)
{
    TPINForm dlg(false, OwnerOrActive(AOwner));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The PIN is read from the dialog only after OK; on cancel APIN keeps whatever the caller put
    // in it.
    APIN = dlg.FPIN;
    return true;
}

bool TWidgetDialogProvider::AskNewPIN(QWidget *AOwner, uint32_t &APIN, uint32_t &ANewPIN)
{
    TPINForm dlg(true, OwnerOrActive(AOwner));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    APIN = dlg.FPIN;
    ANewPIN = dlg.FPINnew;
    return true;
}

bool TWidgetDialogProvider::EditZURObj(QWidget *AOwner, TQALObj &AObj)
{
    // The form receives this provider, so the questions it asks go through the same real dialogs.
    TQALEditForm dlg(AObj, *this, OwnerOrActive(AOwner));
    return dlg.exec() == QDialog::Accepted;
}

bool TWidgetDialogProvider::PickColor(QWidget *AOwner, QColor &AColor)
{
    const QColor c = QColorDialog::getColor(AColor, OwnerOrActive(AOwner));
    // An invalid colour means the dialog was cancelled; AColor then keeps its old value.
    if (!c.isValid())
        return false;
    AColor = c;
    return true;
}

TDialogProvider &DefaultDialogProvider()
{
    static TWidgetDialogProvider provider; // stateless
    return provider;
}
