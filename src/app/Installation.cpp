/*
 * Decides at build time whether this is a packaged build, and at run time whether the executable
 * lies in the configured install folder; an empty install folder never matches.
 */
#include "app/Installation.h"

#include <QDir>
#include <QFileInfo>

bool PackagedBuild()
{
#if ROVAV_PACKAGED
    return true;
#else
    return false;
#endif
}

bool InstalledProgram(const QString &AExePath)
{
    if (PackagedBuild())
        return true;
    const QString bindir = QStringLiteral(ROVAV_INSTALL_BINDIR);
    return !bindir.isEmpty()
           && QDir::cleanPath(QFileInfo(AExePath).absolutePath()) == QDir::cleanPath(bindir);
}
