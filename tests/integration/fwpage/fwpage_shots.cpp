// Not a test: drives the main window's "FirmWare" page through a whole update
// against the embedded simulator on a real X server and saves a screenshot of
// the screen at each phase, for looking at the page. Usage (from the build
// folder): xvfb-run -a -s '-screen 0 1600x900x24' fwpage_shots OUTDIR [FAULTS]
// where FAULTS are simulator faults (dur207-sim --faults) to show a failure.

#include "app/FormMain.h"
#include "devices/ZurList.h"
#include "service/FWUpdate.h"
#include "service/FormPageFW.h"

#include "DUR207Simulator.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTextStream>

namespace {

// Answers every question with OK and writes the boxes to stderr.
class TAutoDialogs : public TDialogProvider
{
public:
    void ShowErrorMessage(QWidget *, const QString &AText) override { Note("error", AText); }
    void ShowInfoMessage(QWidget *, const QString &AText) override { Note("info", AText); }
    bool AskOkCancel(QWidget *, const QString &AText) override { return Note("ok?", AText), true; }
    TAskResult AskYesNoCancel(QWidget *, const QString &AText) override { return Note("yes?", AText), arYes; }
    QString OpenFileName(QWidget *, const TFileDialogRequest &) override { return QString(); }
    QString SaveFileName(QWidget *, const TFileDialogRequest &) override { return QString(); }
    bool AskPIN(QWidget *, uint32_t &) override { return false; }
    bool AskNewPIN(QWidget *, uint32_t &, uint32_t &) override { return false; }
    bool EditZURObj(QWidget *, TQALObj &) override { return false; }
    bool PickColor(QWidget *, QColor &) override { return false; }

private:
    static void Note(const char *AKind, const QString &AText)
    {
        QTextStream(stderr) << AKind << ": " << AText << Qt::endl;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    auto shot = [&](const QString &AName) {
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), out + u'/' + AName + ".png"});
    };

    TSimOptions o;
    o.TcpPort = 0;
    o.Meter.HistoryDays = 1;
    TDUR207Simulator sim(o);
    if (argc > 2)
        sim.Faults() = TSimFaultPlan::Parse(QString::fromLocal8Bit(argv[2]));
    sim.Start();
    TAutoDialogs dialogs;
    TMainForm form({QString(), &dialogs});
    form.resize(1280, 800);
    form.show();
    auto *page = qobject_cast<TPageFWForm *>(form.Page(TMainForm::tabFW));
    TQALObj e;
    e.Caption = QStringLiteral("Simulátor");
    e.UnitID = 1;
    e.PortType = qptTCP;
    e.Host = QStringLiteral("127.0.0.1");
    e.Port = sim.TcpPort();
    form.Connect(&e);
    page->ShowPage();

    int step = 0;
    QTimer poll;
    poll.setInterval(200);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        switch (step) {
        case 0: // connected, the update information read: idle page
            if (form.zur_fw_update_info().bldr_ver != 1)
                return;
            step = -1; // waiting for the start
            QTimer::singleShot(2500, [&] {
                shot(QStringLiteral("0-idle"));
                step = 1;
                page->findChild<QPushButton *>(QStringLiteral("BtnUpdate"))->click();
                QObject::connect(page->UpdateProcess(), &TFWUpdateProcess::PhaseChanged, [&](int APhase) {
                    static int last = -1;
                    if (APhase == last)
                        return;
                    last = APhase;
                    const QString name = APhase ? QStringLiteral("phase-%1").arg(APhase) : QStringLiteral("9-done");
                    QTimer::singleShot(APhase == 5 ? 1500 : 30, [&, name] { shot(name); });
                });
                QTimer::singleShot(100, [&] { shot(QStringLiteral("phase-1-start")); });
            });
            break;
        case 1:
            if (!page->UpdateInProgress()) {
                ++step;
                QTimer::singleShot(2500, [&] { app.quit(); });
            }
            break;
        default:
            break;
        }
    });
    poll.start();
    QTimer::singleShot(120000, &app, &QApplication::quit);
    return app.exec();
}
