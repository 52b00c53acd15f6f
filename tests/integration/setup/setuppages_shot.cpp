// Shows the "Nastavení" and "Kalibrace" pages filled from the simulated
// meter, for looking at them (under Xvfb: screenshot of the root window).
// Usage: setuppages_shot setup|calibr [seconds]
// Not a test: it only opens the window and quits after the given time.

#include "DUR207Simulator.h"
#include "common/TestPageHost.h"
#include "service/FormPageCalibr.h"
#include "service/FormPageSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool calibr = args.value(1) == QStringLiteral("calibr");
    const int seconds = args.value(2, QStringLiteral("6")).toInt();

    TSimOptions o;
    o.TcpPort = 0;
    o.Meter.HistoryDays = 1;
    TDUR207Simulator sim(o);
    sim.Start();

    TTestPageHost host;
    QTabWidget tabs;
    auto *setupSheet = new QWidget;
    auto *calibrSheet = new QWidget;
    tabs.addTab(setupSheet, QStringLiteral("Nastavení"));
    tabs.addTab(calibrSheet, QStringLiteral("Kalibrace"));
    auto *setup = TPageForm::CreatePageDockForm<TPageSetupForm>(setupSheet, &host);
    auto *cal = TPageForm::CreatePageDockForm<TPageCalibrForm>(calibrSheet, &host);
    tabs.setCurrentIndex(calibr ? 1 : 0);
    (calibr ? static_cast<TPageZurForm *>(cal) : setup)->onPageEnter();
    if (calibr) {
        cal->findChild<QCheckBox *>(QStringLiteral("CHB_Phase123"))->setChecked(false);
        cal->findChild<QRadioButton *>(QStringLiteral("RGCalStep5"))->setChecked(true);
        cal->findChild<QRadioButton *>(QStringLiteral("RGCalPhase1"))->setChecked(true);
    }
    tabs.resize(1400, 860);
    tabs.show();
    if (!host.Open(sim.TcpPort()))
        return 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (host.ZurClient().RequestQueueIsEmpty())
            host.RefreshPass();
    });
    poll.start(500);
    if (calibr)
        QTimer::singleShot(2500, cal, [cal] { cal->findChild<QPushButton *>(QStringLiteral("BtnCalibrate"))->click(); });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int rc = app.exec();
    return rc;
}
