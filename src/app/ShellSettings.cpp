/*
 * Holds the widget-free settings rules: where the ini file lives, how a saved window rectangle is
 * fitted to a screen, the version text, the theme name lists, the search of mounted media for a
 * meter folder, and the reading and writing of the window's section. TShellSettings::Read and
 * Write work on an already opened TIniFileLocaleSafe and share one section and key set; Write must
 * collect the section's unknown keys before it erases the section.
 */
#include "app/ShellSettings.h"

#include "base/IniFileLS.h"
#include "base/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

// Sets the application and organisation names that Qt uses for its standard settings and data
// locations, and the version built from the project numbers.
void SetApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("rovav"));
    QCoreApplication::setOrganizationName(QStringLiteral("REZODIZ"));
    QCoreApplication::setApplicationVersion(ProgramVersionText());
}

QString SettingsFileNameFor(const QString &AExePath, const QString &AConfigDir, bool AInstalled)
{
    const QFileInfo exe(AExePath);
    // completeBaseName drops only the last suffix, so "rovav.x86.exe" gives "rovav.x86.ini".
    const QString name = exe.completeBaseName() + QStringLiteral(".ini");
    const QFileInfo dir(exe.absolutePath());
    const QFileInfo beside(exe.absoluteDir().filePath(name));
    // An existing file only has to be writable, while a missing one needs a writable folder to be
    // created in; an installed program never uses the folder beside it.
    const bool usable = !AInstalled && (beside.exists() ? beside.isWritable() : dir.isWritable());
    // When no config folder is known, the file beside the program is returned even if it cannot be
    // written.
    if (usable || AConfigDir.isEmpty())
        return beside.absoluteFilePath();
    return QDir(AConfigDir).filePath(name);
}

QRect ClampWindowRect(const QRect &ARect, const QSize &AScreen)
{
    int left = ARect.left(), top = ARect.top();
    int width = ARect.width(), height = ARect.height();
    // Each bound is applied separately, the upper one first, so a screen under 40 px wide still
    // ends with left 0. Example: on a 1920x1080 screen, (2000, -10, 2500, 600) becomes (1880, 0,
    // 1920, 600).
    if (left > AScreen.width() - 40)
        left = AScreen.width() - 40;
    if (left < 0)
        left = 0;
    if (width > AScreen.width())
        width = AScreen.width();
    if (top > AScreen.height() - 40)
        top = AScreen.height() - 40;
    if (top < 0)
        top = 0;
    if (height > AScreen.height())
        height = AScreen.height();
    return QRect(left, top, width, height);
}

QString VersionText(uint32_t AMajor, uint32_t AMinor, uint32_t ARelease, uint32_t ABuild)
{
    return QStringLiteral("%1.%2.%3.%4").arg(AMajor).arg(AMinor).arg(ARelease).arg(ABuild);
}

QString ProgramVersionText()
{
    return VersionText(ROVAV_VERSION_MAJOR, ROVAV_VERSION_MINOR, ROVAV_VERSION_PATCH, ROVAV_VERSION_TWEAK);
}

const QStringList &LightThemeNames()
{
    // The list is built once on the first call and returned by reference, so callers may keep the
    // reference.
    static const QStringList names = {
        QStringLiteral("Aqua Light Slate"), QStringLiteral("Emerald Light Slate"),
        QStringLiteral("Iceberg Classico"), QStringLiteral("Light"),
        QStringLiteral("Luna"),             QStringLiteral("Sapphire Kamri"),
        QStringLiteral("Silver"),           QStringLiteral("Sky"),
        QStringLiteral("Slate Classico"),   QStringLiteral("Smokey Quartz Kamri"),
        QStringLiteral("Tablet Light"),     QStringLiteral("Turquoise Gray"),
        QStringLiteral("Windows"),          QStringLiteral("Windows10"),
    };
    return names;
}

const QStringList &DarkThemeNames()
{
    static const QStringList names = {
        QStringLiteral("Aqua Graphite"),   QStringLiteral("Auric"),
        QStringLiteral("Carbon"),          QStringLiteral("Glossy"),
        QStringLiteral("Glow"),            QStringLiteral("Golden Graphite"),
        QStringLiteral("Charcoal Dark Slate"), QStringLiteral("Obsidian"),
        QStringLiteral("Ruby Graphite"),   QStringLiteral("TabletDark"),
        QStringLiteral("Windows10 Blue"),  QStringLiteral("Windows10 Dark"),
        QStringLiteral("Windows10 Green"), QStringLiteral("Windows10 Purple"),
        QStringLiteral("Windows10 SlateGray"),
    };
    return names;
}

int FindThemeName(const QStringList &AList, const QString &AName)
{
    // Linear search in which the first case-insensitive match wins; "windows10" finds "Windows10"
    // at index 13 of the light list.
    for (int i = 0; i < AList.size(); ++i)
        if (AList.at(i).compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FindDUR207Folder(const QStringList &ARoots)
{
    for (const QString &root : ARoots) {
        const QDir dir(root);
        // The isDir test skips a plain file named DUR207.
        if (dir.exists(QStringLiteral("DUR207")) && QFileInfo(dir.filePath(QStringLiteral("DUR207"))).isDir())
            return dir.filePath(QStringLiteral("DUR207"));
    }
    return {};
}

QStringList RemovableMediaRoots()
{
    QStringList roots;
    for (const QStorageInfo &vol : QStorageInfo::mountedVolumes()) {
        if (!vol.isValid() || !vol.isReady())
            continue;
        const QString root = vol.rootPath();
        // Only mounts under these two prefixes count, so a card mounted elsewhere is never
        // offered.
        if (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/")))
            roots << root;
    }
    // Sorting makes the order, and with it the first match FindDUR207Folder picks, independent of
    // the order of the mount table.
    std::sort(roots.begin(), roots.end());
    return roots;
}

void TShellSettings::Read(const TIniFileLocaleSafe &AIni)
{
    const QString &s = kSection;
    // Each key falls back to the field's current value, so a caller's defaults survive absent
    // keys; the rectangle is built from left, top, width and height.
    Window = QRect(AIni.ReadInteger(s, QStringLiteral("Window.Left"), Window.left()),
                   AIni.ReadInteger(s, QStringLiteral("Window.Top"), Window.top()),
                   AIni.ReadInteger(s, QStringLiteral("Window.Width"), Window.width()),
                   AIni.ReadInteger(s, QStringLiteral("Window.Height"), Window.height()));
    Maximized = AIni.ReadBool(s, QStringLiteral("Window.Maximized"), Maximized);
    PageIndex = AIni.ReadInteger(s, QStringLiteral("PageIndex"), PageIndex);
    LastFileName = AIni.ReadString(s, QStringLiteral("LastFileName"), LastFileName);
    ZurIndex = AIni.ReadInteger(s, QStringLiteral("ZurIndex"), ZurIndex);
    DarkTheme = AIni.ReadString(s, QStringLiteral("DarkTheme.Name"), DarkTheme);
    DarkChecked = AIni.ReadBool(s, QStringLiteral("DarkTheme.Checked"), DarkChecked);
    LightTheme = AIni.ReadString(s, QStringLiteral("LightTheme.Name"), LightTheme);
    LightChecked = AIni.ReadBool(s, QStringLiteral("LightTheme.Checked"), LightChecked);
    Language = AIni.ReadString(s, kUiLanguageKey, Language);
}

void TShellSettings::Write(TIniFileLocaleSafe &AIni) const
{
    const QString &s = kSection;
    const QStringList ownKeys = {QStringLiteral("Window.Maximized"), QStringLiteral("Window.Left"),
                                 QStringLiteral("Window.Top"),       QStringLiteral("Window.Width"),
                                 QStringLiteral("Window.Height"),    QStringLiteral("LastFileName"),
                                 QStringLiteral("PageIndex"),        QStringLiteral("ZurIndex"),
                                 QStringLiteral("DarkTheme.Name"),   QStringLiteral("DarkTheme.Checked"),
                                 QStringLiteral("LightTheme.Name"),  QStringLiteral("LightTheme.Checked"),
                                 kUiLanguageKey};
    QList<QPair<QString, QString>> foreign;
    // Unknown keys are compared case-insensitively against the known ones and saved before the
    // erase, then written back after the known keys.
    for (const QString &key : AIni.ReadSection(s))
        if (!ownKeys.contains(key, Qt::CaseInsensitive))
            foreign.append({key, AIni.ReadString(s, key, QString())});
    // Erasing first gives the known keys their fixed order, whatever order the file held them in.
    AIni.EraseSection(s);
    AIni.WriteBool(s, QStringLiteral("Window.Maximized"), Maximized);
    AIni.WriteInteger(s, QStringLiteral("Window.Left"), Window.left());
    AIni.WriteInteger(s, QStringLiteral("Window.Top"), Window.top());
    AIni.WriteInteger(s, QStringLiteral("Window.Width"), Window.width());
    AIni.WriteInteger(s, QStringLiteral("Window.Height"), Window.height());
    AIni.WriteString(s, QStringLiteral("LastFileName"), LastFileName);
    AIni.WriteInteger(s, QStringLiteral("PageIndex"), PageIndex);
    AIni.WriteInteger(s, QStringLiteral("ZurIndex"), ZurIndex);
    AIni.WriteString(s, QStringLiteral("DarkTheme.Name"), DarkTheme);
    AIni.WriteBool(s, QStringLiteral("DarkTheme.Checked"), DarkChecked);
    AIni.WriteString(s, QStringLiteral("LightTheme.Name"), LightTheme);
    AIni.WriteBool(s, QStringLiteral("LightTheme.Checked"), LightChecked);
    // An empty language writes no key, and since the erase removed any old one, the next Read
    // keeps its default, the system's language.
    if (!Language.isEmpty())
        AIni.WriteString(s, kUiLanguageKey, Language);
    for (const auto &[key, value] : foreign)
        AIni.WriteString(s, key, value);
}
