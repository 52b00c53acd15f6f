// dur207-sim: a simulated DUR207 meter for training, demos and tests of
// Modbus masters. See README.md in this folder.

#include "DUR207Simulator.h"
#include "SimCard.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
        if (!options.CardDir.isEmpty()) {
            TSimMeter meter(options.Meter);
            SimWriteCard(meter, options.CardDir);
            out << "dur207-sim: card folder written to " << options.CardDir << "\n";
            return 0;
        }
        if (options.TcpPort < 0 && options.UdpPort < 0 && options.RtuDevice.isEmpty()) {
            err << "dur207-sim: no transport given (--tcp, --udp or --rtu)\n" << SimUsage();
            return 2;
        }
        TDUR207Simulator sim(options);
        sim.Start();
        // Tests started with port 0 read the bound ports from these lines.
        if (sim.TcpPort())
            out << "dur207-sim: TCP " << options.TcpHost << ":" << sim.TcpPort() << "\n";
        if (sim.UdpPort())
            out << "dur207-sim: UDP " << options.UdpHost << ":" << sim.UdpPort() << "\n";
        if (!options.RtuDevice.isEmpty())
            out << "dur207-sim: RTU " << options.RtuDevice << " " << options.RtuBaud << " Bd\n";
        out << "dur207-sim: unit " << sim.Meter().UnitId() << ", serial number "
            << sim.Meter().ConfigFactory().serial_number << ", seed " << options.Meter.Seed << "\n";
        out.flush();
        return app.exec();
    } catch (const std::exception &e) {
        err << "dur207-sim: " << e.what() << "\n";
        return 1;
    }
}
