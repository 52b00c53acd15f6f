#include "app/FormStartFile.h"

#include "app/FormMain.h"
#include "service/FormPageFW.h"

#include <QTabWidget>

void OpenStartFile(TMainForm &AWindow, const TStartFile &AFile)
{
    switch (AFile.Kind) {
    case TStartFileKind::None:
        return;
    case TStartFileKind::Refused:
        AWindow.Dialogs().ShowErrorMessage(&AWindow, AFile.Error);
        return;
    case TStartFileKind::DeviceList:
        // The document reports an unreadable file itself and keeps the list
        // that was open; a missing one was refused above.
        AWindow.ListDocument().Load(AFile.Path);
        return;
    case TStartFileKind::FirmwarePackage:
        // The page is entered first: entering loads the built-in package
        // when none is shown, which must not replace the chosen one.
        AWindow.Tabs()->setCurrentIndex(TMainForm::tabFW);
        if (auto *page = qobject_cast<TPageFWForm *>(AWindow.Page(TMainForm::tabFW)))
            page->LoadPackageFile(AFile.Path);
        return;
    }
}
