/*
 * Maps language codes and the system locale to TUiLanguage, reads the stored choice from the
 * viewer's settings file and installs the English catalogue. InstallUiLanguage owns the one
 * installed translator through GTranslator and records the result in GCurrent, which
 * CurrentUiLanguage reports; each call removes and deletes the previous translator before anything
 * else.
 */
#include "base/Language.h"

#include "base/IniFileLS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace {

TUiLanguage GCurrent = TUiLanguage::Czech;
QTranslator *GTranslator = nullptr;

} // namespace

QString UiLanguageCode(TUiLanguage ALanguage)
{
    return ALanguage == TUiLanguage::English ? QStringLiteral("en") : QStringLiteral("cs");
}

bool UiLanguageFromCode(const QString &ACode, TUiLanguage &AOut)
{
    const QString code = ACode.trimmed().toLower();
    // Only the part before the first '_' or '-' counts: "en_GB" gives "en" and "cs-CZ" gives "cs".
    const QString base = code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    if (base == QLatin1String("cs")) {
        AOut = TUiLanguage::Czech;
        return true;
    }
    if (base == QLatin1String("en")) {
        AOut = TUiLanguage::English;
        return true;
    }
    return false;
}

TUiLanguage SystemUiLanguage(const QLocale &ALocale)
{
    // The first of the user's interface languages (LANGUAGE, LC_MESSAGES,
    // LANG) decides; the "C" locale means no language was asked for.
    const QStringList ui = ALocale.uiLanguages();
    // With no interface languages the locale itself decides.
    const QLocale first = ui.isEmpty() ? ALocale : QLocale(ui.first());
    switch (first.language()) {
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::C:
    case QLocale::AnyLanguage:
        return TUiLanguage::Czech;
    default:
        return TUiLanguage::English;
    }
}

TUiLanguage ResolveUiLanguage(const QString &AChoice, const QLocale &ALocale)
{
    TUiLanguage chosen;
    return UiLanguageFromCode(AChoice, chosen) ? chosen : SystemUiLanguage(ALocale);
}

QString ReadLanguageChoice(const QString &ASettingsFile)
{
    if (ASettingsFile.isEmpty() || !QFileInfo(ASettingsFile).isFile())
        return {};
    try {
        // The constructor loads the file, and EIniFileError derives from std::runtime_error, so a
        // read failure lands in the catch below.
        const TIniFileLocaleSafe ini(ASettingsFile);
        return ini.ReadString(QStringLiteral("ROVAV"), kUiLanguageKey, QString());
    } catch (const std::exception &) {
        return {}; // the viewer reports an unreadable file itself
    }
}

QString ViewerLanguageChoice()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return ReadLanguageChoice(QDir(config).filePath(QStringLiteral("REZODIZ/rovav/rovav.ini")));
}

bool InstallUiLanguage(TUiLanguage ALanguage)
{
    if (GTranslator) {
        QCoreApplication::removeTranslator(GTranslator);
        delete GTranslator;
        GTranslator = nullptr;
    }
    // GCurrent is reset before loading, so a failed English load leaves it Czech, matching the
    // translator just removed.
    GCurrent = TUiLanguage::Czech;
    if (ALanguage == TUiLanguage::Czech)
        return true;
    auto *translator = new QTranslator;
    if (!translator->load(QStringLiteral(":/i18n/rovav_en.qm"))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    GTranslator = translator;
    GCurrent = ALanguage;
    return true;
}

TUiLanguage CurrentUiLanguage()
{
    return GCurrent;
}
