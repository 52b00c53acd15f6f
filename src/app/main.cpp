// rovav: the DUR207 viewer. One optional argument: a device list (.zur) or a
// firmware package (.fwp) to open. The settings file lives beside the
// program when run from its build folder; an installed program keeps it in
// the user's configuration folder.

#include "app/FormMain.h"
#include "app/FormStartFile.h"
#include "app/Installation.h"
#include "app/ShellSettings.h"
#include "base/Language.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetApplicationIdentity();

    TMainForm::TOptions options;
    options.UpdateCheck = true;
    options.Packaged = PackagedBuild();
    const QString exe = QApplication::applicationFilePath();
    options.SettingsFile = SettingsFileNameFor(exe, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                                               InstalledProgram(exe));
    // The language before the first window or message: the one chosen on
    // the "Program" tab, else the system's.
    InstallUiLanguage(ResolveUiLanguage(ReadLanguageChoice(options.SettingsFile)));
    // The configuration folder may not exist yet on a first start.
    QDir().mkpath(QFileInfo(options.SettingsFile).absolutePath());
    const TStartFile startFile = ParseStartArguments(QApplication::arguments().mid(1));
    TMainForm window(options);
    window.show();
    QMetaObject::invokeMethod(&window, [&window, startFile] { OpenStartFile(window, startFile); }, Qt::QueuedConnection);
    return QApplication::exec();
}
