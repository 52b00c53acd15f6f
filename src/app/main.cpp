// rovav: the DUR207 viewer. No command-line options; the settings file lives
// beside the program (or, for an installed program, in the user's
// configuration folder).

#include "app/FormMain.h"
#include "app/ShellSettings.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetApplicationIdentity();

    TMainForm::TOptions options;
    options.UpdateCheck = true;
    options.SettingsFile = SettingsFileNameFor(QApplication::applicationFilePath(),
                                               QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    TMainForm window(options);
    window.show();
    return QApplication::exec();
}
