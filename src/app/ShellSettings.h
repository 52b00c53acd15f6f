#pragma once
// Widget-free parts of the program's settings and identity: where the
// settings file lives, how a remembered window place is kept on the screen,
// the version text, the theme names and the search for a meter card folder.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

class TIniFileLocaleSafe;

// The main window's own keys in the "ROVAV" section of the settings file.
struct TShellSettings
{
    static inline const QString kSection = QStringLiteral("ROVAV");

    bool Maximized = false;
    QRect Window;             // the normal (not maximized) place
    QString LastFileName;     // the device list
    int PageIndex = -1;       // the tab from "Info" = 0 on; -1 the overview before it
    int ZurIndex = 0;         // the selected list row, -1 for none
    QString DarkTheme = QStringLiteral("Windows10 SlateGray");
    bool DarkChecked = false;
    QString LightTheme = QStringLiteral("Windows10");
    bool LightChecked = true;
    QString Language;         // "cs", "en"; empty: the system's language


    // Absent keys keep the values set before.
    void Read(const TIniFileLocaleSafe &AIni);
    // Rewrites the section with these keys in their fixed order; keys of the
    // section that the program does not know are kept behind them.
    void Write(TIniFileLocaleSafe &AIni) const;
};

// Settings file for the program at AExePath: beside it, named after it with
// ".ini". When that folder is not writable, or AInstalled says the program is
// an installed one (see InstalledProgram), the same file name inside
// AConfigDir, so the settings still survive and nothing is written into a
// system folder.
QString SettingsFileNameFor(const QString &AExePath, const QString &AConfigDir, bool AInstalled = false);

// Keeps a remembered window place on a screen of AScreen: the left and top
// edges at most 40 px short of the right and bottom edge and never negative,
// width and height at most the screen's.
QRect ClampWindowRect(const QRect &ARect, const QSize &AScreen);

// The application's name, maker and version. No display name is set: the
// window systems append it to every window title (" — …"), and the window
// caption must read exactly as the program sets it.
void SetApplicationIdentity();

// "%u.%u.%u.%u".
QString VersionText(uint32_t AMajor, uint32_t AMinor, uint32_t ARelease, uint32_t ABuild);
// This build's version, from the project version.
QString ProgramVersionText();

// Theme names offered in the "Světlý" and "Tmavý" lists.
const QStringList &LightThemeNames();
const QStringList &DarkThemeNames();
// Index of AName in AList ignoring letter case, -1 when absent.
int FindThemeName(const QStringList &AList, const QString &AName);

// The first of ARoots (in the order given) that holds a folder "DUR207",
// as that folder's path; empty when none does.
QString FindDUR207Folder(const QStringList &ARoots);
// Root folders of mounted removable media (under /media and /run/media),
// sorted.
QStringList RemovableMediaRoots();
