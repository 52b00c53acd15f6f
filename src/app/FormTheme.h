#pragma once
// The named visual themes of the "Program" tab, mapped onto Qt's Fusion
// style with one palette per name: light names give light palettes, dark
// names dark ones, each with its own accent colour.

#include <QPalette>
#include <QString>

#include <optional>

// The palette of a theme name (letter case ignored); none for an unknown name.
std::optional<QPalette> ThemePalette(const QString &AName);
// Switches the application to Fusion with the theme's palette; an unknown
// name changes nothing and gives false.
bool ApplyTheme(const QString &AName);
