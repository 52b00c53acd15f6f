// A look-around program for reviewers: the real main window against the
// embedded simulator, every tab visited in a light and a dark theme, each
// shown tab saved as a picture; then the meter is stopped and the tabs are
// pictured again. Dialogs are printed and answered with "no".
//   qa_tour OUTDIR [WIDTHxHEIGHT [WAIT_MS]]
// ROVAV_QA_LANGUAGE=en shows the window in English.

#include "app/FormDialogs.h"
#include "app/FormMain.h"
#include "app/FormPageZur.h"
#include "app/FormTheme.h"
#include "base/Language.h"
#include "devices/ZurList.h"

#include "DUR207Simulator.h"
#include "SimOptions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

// Stands in for the user at every dialog: it prints the kind and text, then declines.
// Yes/no/cancel questions return cancel, file dialogs return an empty name, and PIN, edit and
// colour requests return false.
class TPrintDialogs : public TDialogProvider
{
public:
    void ShowErrorMessage(QWidget *, const QString &AText) override { Print("error", AText); }
    void ShowInfoMessage(QWidget *, const QString &AText) override { Print("info", AText); }
    // The comma operator runs Print first, then yields the declining value.
    bool AskOkCancel(QWidget *, const QString &AText) override { return Print("okcancel", AText), false; }
    TAskResult AskYesNoCancel(QWidget *, const QString &AText) override { return Print("yesnocancel", AText), arCancel; }
    QString OpenFileName(QWidget *, const TFileDialogRequest &ARequest) override
    {
        return Print("open", ARequest.Title), QString();
    }
    QString SaveFileName(QWidget *, const TFileDialogRequest &ARequest) override
    {
        return Print("save", ARequest.Title), QString();
    }
    bool AskPIN(QWidget *, uint32_t &) override { return Print("pin", QString()), false; }
    bool AskNewPIN(QWidget *, uint32_t &, uint32_t &) override { return Print("newpin", QString()), false; }
    bool EditZURObj(QWidget *, TQALObj &) override { return Print("edit", QString()), false; }
    bool PickColor(QWidget *, QColor &) override { return Print("color", QString()), false; }

private:
    // Flushes after each line so the output keeps its order when stdout is piped.
    static void Print(const char *AKind, const QString &AText)
    {
        std::printf("dialog %s: %s\n", AKind, qPrintable(AText));
        std::fflush(stdout);
    }
};

// Runs the event loop in 20 ms slices instead of sleeping, so the form keeps polling the simulator
// and repainting during the wait.
void Wait(int AMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < AMs)
        QTest::qWait(20);
}

// Skips hidden tabs. Files are named TAG_NN.png with a zero-padded tab index, for example
// light_03.png, so runs in each theme can be compared file by file.
void Tour(TMainForm &AForm, const QString &ADir, const QString &ATag, int AWaitMs)
{
    QTabWidget *tabs = AForm.Tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        tabs->setCurrentIndex(i);
        Wait(AWaitMs);
        const QString name = QStringLiteral("%1/%2_%3.png").arg(ADir, ATag).arg(i, 2, 10, QChar('0'));
        AForm.grab().save(name);
        std::printf("shot %s (%s)\n", qPrintable(name), qPrintable(tabs->tabText(i)));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With the variable unset or unknown, the C locale decides the language.
    InstallUiLanguage(ResolveUiLanguage(qEnvironmentVariable("ROVAV_QA_LANGUAGE"), QLocale::c()));
    const QStringList args = app.arguments();
    const QString dir = args.value(1, QStringLiteral("qa-shots"));
    QDir().mkpath(dir);
    QSize size(1280, 800);
    if (args.size() > 2) {
        const QStringList wh = args[2].split(QChar('x'));
        // A size argument without an "x" or with non-numbers turns into zero for the missing part.
        size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
    }
    const int waitMs = args.size() > 3 ? args[3].toInt() : 4500;

    // Port 0 lets the system pick a free port, which is read back through TcpPort. The fixed seed
    // and three days of history keep the pictures repeatable.
    const TSimOptions o = ParseSimOptions({QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--seed"),
                                           QStringLiteral("207"), QStringLiteral("--history-days"), QStringLiteral("3")});
    auto sim = std::make_unique<TDUR207Simulator>(o);
    sim->Start();

    TPrintDialogs dialogs;
    TMainForm form({QString(), &dialogs});
    form.resize(size);
    form.show();
    // Reveals the calibration tab before the tour so that it is pictured as well.
    form.RevealCalibrationTab();

    TQALObj entry;
    entry.Caption = QStringLiteral("Simulátor");
    entry.UnitID = 1;
    entry.PortType = qptTCP;
    entry.Host = QStringLiteral("127.0.0.1");
    entry.Port = uint16_t(sim->TcpPort());
    form.Connect(&entry);
    QElapsedTimer t;
    t.start();
    // Waits at most 8 s. The tour goes on even without a connection, and the printed 0 records
    // that.
    while (!form.ZurConnected() && t.elapsed() < 8000)
        QTest::qWait(50);
    std::printf("connected: %d\n", int(form.ZurConnected()));

    ApplyTheme(QStringLiteral("Windows"));
    Tour(form, dir, QStringLiteral("light"), waitMs);
    ApplyTheme(QStringLiteral("Carbon"));
    Tour(form, dir, QStringLiteral("dark"), waitMs);

    // A user's typing: letters and out-of-range numbers in the setup form.
    ApplyTheme(QStringLiteral("Windows"));
    QTabWidget *tabs = form.Tabs();
    tabs->setCurrentIndex(TMainForm::tabSetup);
    Wait(2500);
    const std::pair<const char *, const char *> typed[] = {
        {"ECTR", "abc"}, {"EVTR", "-5"}, {"EMC", "12345"}, {"Eoverload_duration", "1.5.2"}, {"EMaxkW", "70000"},
        {"Emodbus_address", " "}, {"Ecurrent_over_Th", "1e3"}};
    // Names that match no line edit are skipped. Each bad entry is submitted with BtnSetup and
    // pictured, then the old text is restored, so each entry is tried against otherwise valid
    // values.
    for (const auto &[name, text] : typed) {
        auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(name));
        if (!edit)
            continue;
        const QString was = edit->text();
        edit->setText(QString::fromUtf8(text));
        std::printf("typed %s=%s\n", name, text);
        std::fflush(stdout);
        form.findChild<QPushButton *>(QStringLiteral("BtnSetup"))->click();
        Wait(200);
        form.grab().save(QStringLiteral("%1/typed_%2.png").arg(dir, QString::fromLatin1(name)));
        edit->setText(was);
    }
    // The echo test runs when the meter goes away.
    tabs->setCurrentIndex(TMainForm::tabStatus);
    Wait(500);
    auto *btnTest = form.findChild<QPushButton *>(QStringLiteral("BtnTest"));
    btnTest->click();
    Wait(1500);
    std::printf("echo: %s %s\n", qPrintable(btnTest->text()),
                qPrintable(form.findChild<QLabel *>(QStringLiteral("LTransCount"))->text()));

    // The meter goes away: the pages must drop their values.
    form.SetZurConnectTimeout(1500);
    // Destroying the simulator is what stops the meter.
    sim.reset();
    t.restart();
    while (form.ZurConnected() && t.elapsed() < 15000)
        QTest::qWait(50);
    std::printf("connected after stop: %d; echo button %s\n", int(form.ZurConnected()), qPrintable(btnTest->text()));
    // Only 300 ms per tab, since the pages are expected to have dropped their values already.
    Tour(form, dir, QStringLiteral("lost"), 300);

    // A new meter on another port: every page fills again.
    form.Disconnect(true);
    sim = std::make_unique<TDUR207Simulator>(o);
    sim->Start();
    entry.Port = uint16_t(sim->TcpPort());
    form.SetZurConnectTimeout(TMainForm::kDefaultConnectTimeout);
    form.Connect(&entry);
    t.restart();
    while (!form.ZurConnected() && t.elapsed() < 8000)
        QTest::qWait(50);
    std::printf("reconnected: %d\n", int(form.ZurConnected()));
    Tour(form, dir, QStringLiteral("again"), waitMs);
    form.Disconnect(true);
    return 0;
}
