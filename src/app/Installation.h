#pragma once
// How this copy of the program was built and installed. A packaged build
// (ROVAV_PACKAGED, set by scripts/package.sh) gets its updates from the
// system's package manager; an installed program keeps its settings in the
// user's configuration folder and never writes beside itself.

#include <QString>

bool PackagedBuild();

// True for a packaged build, and for a program that lies in the program
// folder this build installs into (e.g. /usr/local/bin after
// "cmake --install"): such a folder belongs to the system even when the
// user may write there (root).
bool InstalledProgram(const QString &AExePath);
