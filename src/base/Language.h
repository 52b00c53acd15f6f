#pragma once
// The language of the user interface. Every text is written in Czech in the
// source; English comes from the translation catalogue built into each
// program (":/i18n/rovav_en.qm", made from translations/rovav_en.ts). The
// language is chosen once at start-up, before the first window, message or
// usage text: texts are translated when they are shown, so tables of texts
// hold only the Czech source (QT_TRANSLATE_NOOP) and never a translated
// QString made at static initialisation.

#include <QLocale>
#include <QString>

enum class TUiLanguage { Czech, English };

// "cs" or "en".
QString UiLanguageCode(TUiLanguage ALanguage);
// The language ACode names: "cs"/"en", also with a region ("en_GB",
// "cs-CZ") and in any letter case. False for anything else, the empty
// code (follow the system) included.
bool UiLanguageFromCode(const QString &ACode, TUiLanguage &AOut);
// The system's language: Czech for a Czech or Slovak locale and for the
// plain "C"/POSIX locale (the program's own texts), English for every other.
TUiLanguage SystemUiLanguage(const QLocale &ALocale = QLocale::system());
// The stored choice AChoice when it names a language, else the system's.
TUiLanguage ResolveUiLanguage(const QString &AChoice, const QLocale &ALocale = QLocale::system());

// Where the viewer keeps the choice: key "Language" in section "ROVAV" of
// its settings file; absent or empty follows the system.
inline const QString kUiLanguageKey = QStringLiteral("Language");
// The choice stored in the settings file ASettingsFile; empty when the file
// or the key is missing or the file cannot be read.
QString ReadLanguageChoice(const QString &ASettingsFile);
// The viewer's choice as the command-line programs see it: read from the
// settings file of the viewer installed for this user
// (<config>/REZODIZ/rovav/rovav.ini); empty when there is none.
QString ViewerLanguageChoice();

// Installs the catalogue of ALanguage into the running application (Czech
// needs none and removes an installed one). False when the English
// catalogue cannot be loaded; the texts then stay Czech.
bool InstallUiLanguage(TUiLanguage ALanguage);
// The language installed last (Czech before any call).
TUiLanguage CurrentUiLanguage();
