/*
 * Turns a theme name into a Qt palette and applies it to the whole application. Two constant
 * tables give each name a window, base and accent colour. MakePalette derives the rest of the
 * palette from those three and a light-or-dark flag. ThemePalette finds the name, searching the
 * light table first and ignoring letter case. ApplyTheme switches the application to the Fusion
 * style before it sets the palette.
 */
#include "app/FormTheme.h"

#include "app/ShellSettings.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

// One row of a theme table: the name ThemePalette matches and three 0xRRGGBB colours from which
// MakePalette derives every other role.
struct TThemeColors
{
    const char *Name;
    QRgb Window;
    QRgb Base;
    QRgb Accent;
};

// Window and base backgrounds and the accent (selection, links) per theme.
constexpr TThemeColors kLight[] = {
    {"Aqua Light Slate", 0xEEF3F6, 0xFFFFFF, 0x2B8CB8},
    {"Emerald Light Slate", 0xEEF4F0, 0xFFFFFF, 0x2E8B57},
    {"Iceberg Classico", 0xE9EFF5, 0xFBFDFF, 0x3A75B0},
    {"Light", 0xF3F3F3, 0xFFFFFF, 0x3079D6},
    {"Luna", 0xECE9D8, 0xFFFFFF, 0x316AC5},
    {"Sapphire Kamri", 0xE6EAF2, 0xFFFFFF, 0x1F4E9C},
    {"Silver", 0xE4E4E8, 0xFAFAFA, 0x6B7A8F},
    {"Sky", 0xE8F3FB, 0xFFFFFF, 0x2E9AE0},
    {"Slate Classico", 0xE3E6EA, 0xF8F9FA, 0x55697F},
    {"Smokey Quartz Kamri", 0xEAE6E3, 0xFDFCFB, 0x8C6A5A},
    {"Tablet Light", 0xF5F5F5, 0xFFFFFF, 0x0F7DC2},
    {"Turquoise Gray", 0xE7ECEC, 0xFFFFFF, 0x1A9C9C},
    {"Windows", 0xF0F0F0, 0xFFFFFF, 0x0078D7},
    {"Windows10", 0xF0F0F0, 0xFFFFFF, 0x0078D7},
};

// Searched only after kLight, so a name present in both tables would resolve to its light entry.
constexpr TThemeColors kDark[] = {
    {"Aqua Graphite", 0x2F3336, 0x242729, 0x38A3C7},
    {"Auric", 0x2E2B26, 0x23211D, 0xD4A233},
    {"Carbon", 0x2B2B2B, 0x1E1E1E, 0x5E9CD6},
    {"Glossy", 0x30323A, 0x24262C, 0x5C8FE6},
    {"Glow", 0x26282E, 0x1C1E22, 0x3FC1E0},
    {"Golden Graphite", 0x32312D, 0x262522, 0xC9A227},
    {"Charcoal Dark Slate", 0x2D3136, 0x22252A, 0x7D93AD},
    {"Obsidian", 0x1F2124, 0x16181A, 0x4F8DC9},
    {"Ruby Graphite", 0x322D2E, 0x262223, 0xC2364B},
    {"TabletDark", 0x262626, 0x1B1B1B, 0x1E90D6},
    {"Windows10 Blue", 0x1F2A38, 0x17202B, 0x3A8EE6},
    {"Windows10 Dark", 0x2B2B2B, 0x1F1F1F, 0x0078D7},
    {"Windows10 Green", 0x213027, 0x19251E, 0x3DAE6B},
    {"Windows10 Purple", 0x2B2436, 0x211B2A, 0x9A6BD6},
    {"Windows10 SlateGray", 0x2E3338, 0x24282C, 0x708090},
};

// Builds every role from the three table colours. Text and disabled greys depend only on ADark.
// Bevel shades, alternate rows, tooltips and links are the window or accent colour made lighter or
// darker by a percentage; for example, lighter(120) raises the brightness of a dark theme's window
// colour by 20 % for its buttons.
QPalette MakePalette(const TThemeColors &AColors, bool ADark)
{
    const QColor window(AColors.Window), base(AColors.Base), accent(AColors.Accent);
    const QColor text = ADark ? QColor(0xE6E6E6) : QColor(0x1A1A1A);
    const QColor disabled = ADark ? QColor(0x7A7A7A) : QColor(0x9A9A9A);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, ADark ? window.lighter(115) : window.darker(104));
    p.setColor(QPalette::ToolTipBase, ADark ? window.lighter(130) : QColor(0xFFFFE1));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, ADark ? window.lighter(120) : window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, ADark ? window.lighter(150) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, ADark ? window.lighter(130) : window.lighter(105));
    p.setColor(QPalette::Mid, ADark ? window.darker(130) : window.darker(130));
    p.setColor(QPalette::Dark, ADark ? window.darker(160) : window.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, ADark ? accent.lighter(140) : accent.darker(110));
    p.setColor(QPalette::LinkVisited, ADark ? accent.lighter(120) : accent.darker(140));
    // Disabled widgets share one grey for all three text roles, so greyed-out labels, fields and
    // buttons match.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, ADark ? window.lighter(140) : window.darker(120));
    return p;
}

} // namespace

// Returns on the first whole-name match, light table before dark. Rows with equal colours, such as
// "Windows" and "Windows10", are two names that give equal palettes.
std::optional<QPalette> ThemePalette(const QString &AName)
{
    for (const auto &c : kLight)
        if (AName.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return MakePalette(c, false);
    for (const auto &c : kDark)
        if (AName.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return MakePalette(c, true);
    return std::nullopt;
}

bool ApplyTheme(const QString &AName)
{
    const auto palette = ThemePalette(AName);
    if (!palette)
        return false;
    // The style is replaced only when it is not already Fusion, so repeated theme changes reuse
    // the current style object. If the factory returns null, the palette is still set on whatever
    // style is active.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion); // the application takes ownership
    QApplication::setPalette(*palette);
    return true;
}
