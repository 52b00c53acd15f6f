// dur207-sim: a simulated DUR207 meter for training, demos and tests of
// Modbus masters. See README.md in this folder.

#include "base/Language.h"
#include "DUR207Simulator.h"
#include "SimCard.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

// Exit codes: 2 for bad options or no transport, 0 for help or written card folders, 1 for an
// exception later, otherwise the event loop's result.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    InstallUiLanguage(ResolveUiLanguage(ViewerLanguageChoice()));
    QTextStream out(stdout), err(stderr);
    TSimOptions options;
    try {
        options = ParseSimOptions(app.arguments().mid(1));
    } catch (const std::exception &e) {
        err << "dur207-sim: " << e.what() << "\n" << SimUsage();
        return 2;
    }
    if (options.Help) {
        out << SimUsage();
        return 0;
    }
    if (options.Verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("rovav.sim.debug=true\nrovav.sim.*.debug=true"));
    try {
        // Card folder mode only writes files and returns without starting any transport.
        if (!options.CardDir.isEmpty()) {
            for (const QString &dir : SimWriteCards(options))
                out << "dur207-sim: card folder written to " << dir << "\n";
            return 0;
        }
        // A negative port means that transport was not asked for; port 0 asks for a free port.
        if (options.TcpPort < 0 && options.UdpPort < 0 && options.RtuDevice.isEmpty()) {
            err << "dur207-sim: no transport given (--tcp, --udp or --rtu)\n" << SimUsage();
            return 2;
        }
        TDUR207Simulator sim(options);
        sim.Start();
        // Tests started with port 0 read the bound ports from these lines:
        // one block per meter, the port lines before the meter's line.
        for (int i = 0; i < sim.MeterCount(); ++i) {
            // A port of 0 prints no line for that transport.
            if (sim.TcpPort(i))
                out << "dur207-sim: TCP " << options.TcpHost << ":" << sim.TcpPort(i) << "\n";
            if (sim.UdpPort(i))
                out << "dur207-sim: UDP " << options.UdpHost << ":" << sim.UdpPort(i) << "\n";
            // There is one serial line, so its line appears only in the first meter's block.
            if (!options.RtuDevice.isEmpty() && i == 0)
                out << "dur207-sim: RTU " << sim.RtuPath() << " " << options.RtuBaud << " Bd\n";
            out << "dur207-sim: unit " << sim.Meter(i).UnitId() << ", serial number "
                << sim.Meter(i).ConfigFactory().serial_number << ", seed " << SimMeterOptionsOf(options, i).Seed
                << "\n";
        }
        // Flushed so a test reading standard output sees the ports before the event loop starts.
        out.flush();
        return app.exec();
    } catch (const std::exception &e) {
        err << "dur207-sim: " << e.what() << "\n";
        return 1;
    }
}
