#pragma once
// TProgramTab: the "Program" tab of the main window - the program's name,
// version and logo, its web links, the version found on the web with the
// update link, the choice of the visual style and of the language. It only builds and
// paints; the main window reads the choices, runs the update check and
// applies the theme. User-interface thread only.

#include <QWidget>

class QComboBox;
class QLabel;
class QRadioButton;

class TProgramTab : public QWidget
{
    Q_OBJECT
public:
    // AEventFilter watches the logo and the name (their hidden gestures).
    explicit TProgramTab(QObject *AEventFilter, QWidget *AParent = nullptr);

    // The logo square spans the name to the description.
    void ResizeLogo();

    QLabel *Logo() const { return FLogo; }
    QLabel *ProgramName() const { return FProgramName; }
    QLabel *Version() const { return FVersion; }
    QLabel *Description() const { return FDescription; }
    QLabel *WebVersion() const { return FWebVersion; }
    QLabel *UpdateLink() const { return FUpdateLink; }
    QRadioButton *RadioLight() const { return FRadioLight; }
    QRadioButton *RadioDark() const { return FRadioDark; }
    QComboBox *ComboLight() const { return FComboLight; }
    QComboBox *ComboDark() const { return FComboDark; }
    QComboBox *ComboLanguage() const { return FComboLanguage; }

    // The language choice of the settings file ("cs", "en"; empty: the
    // system's). The list shows the chosen language, without a choice the
    // running one; a pick other than the running language shows when it
    // takes effect.
    void SetLanguageChoice(const QString &ACode);
    // What to store: the code the user picked, else the one set before.
    QString LanguageChoice() const { return FLanguageChoice; }

signals:
    // A link under the mouse (its text for the status bar; empty: none).
    void LinkHovered(const QString &AText);
    void ThemeClicked();
    void ThemeChosen(bool ADark);

private:
    QLabel *FLogo = nullptr;
    QLabel *FProgramName = nullptr;
    QLabel *FVersion = nullptr;
    QLabel *FDescription = nullptr;
    QLabel *FWebVersion = nullptr;
    QLabel *FUpdateLink = nullptr;
    QRadioButton *FRadioLight = nullptr;
    QRadioButton *FRadioDark = nullptr;
    QComboBox *FComboLight = nullptr;
    QComboBox *FComboDark = nullptr;
    QComboBox *FComboLanguage = nullptr;
    QLabel *FLanguageNote = nullptr;
    QString FLanguageChoice;

    void ShowLanguageNote();
};
