// TMainForm: the "Program" tab's side of the program-update check. The
// check itself (version file, version rule, installer download) lives in
// TUpdateCheck; TFormUpdateLink shows its results on the tab's widgets and
// asks its questions.

#include "app/FormMain.h"

#include "app/FormUpdateLink.h"
#include "app/UpdateCheck.h"

#include <QLabel>
#include <QTabWidget>

void TMainForm::StartUpdateCheck()
{
    FUpdate = new TFormUpdateLink({FWebVersion, FUpdateLink, FTabs, FTabs->widget(tabProgram)}, Dialogs(),
                                  [this] { return SaveQuestion(); }, [this] { close(); }, FOptions.Packaged, this);
    FUpdate->Start(FVersion->text(), VersionFileURL(FSettingsFile));
}
