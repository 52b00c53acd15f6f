#pragma once
// TProgramTab: the "Program" tab of the main window - the program's name,
// version and logo, its web links, the version found on the web with the
// update link, and the choice of the visual style. It only builds and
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
};
