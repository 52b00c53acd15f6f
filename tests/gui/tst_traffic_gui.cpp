// The "Komunikace" window on a live link to the embedded simulator: rows
// for the frames, the errors-only filter, statistics, the export, and the
// monitor taken off the client when the window closes.

#include "DUR207Simulator.h"
#include "app/FormTraffic.h"
#include "meter/DUR207Client.h"
#include "modbus/ModbusMonitor.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

class TstTrafficGui : public QObject
{
    Q_OBJECT
private slots:
    void framesFiltersStatsAndExport()
    {
        TSimOptions o;
        // Port 0 lets the simulator take a free port, which sim.TcpPort() reports back.
        o.TcpPort = 0;
        o.Meter.Seed = 2;
        TDUR207Simulator sim(o);
        sim.Start();
        TDUR207Client client;
        bool opened = false;
        client.OpenPortTCP(QStringLiteral("127.0.0.1"), sim.TcpPort(), [&](bool AOpened, const QString &) { opened = AOpened; });
        // QTRY_VERIFY runs the event loop until the open callback has set opened.
        QTRY_VERIFY(opened);

        QWidget main;
        // Opening the window attaches a monitor to the client, as the next line checks.
        QPointer<TTrafficForm> form = ShowTrafficWindow(&main, client);
        QVERIFY(client.Monitor());
        int done = 0;
        // done counts every finished request, whatever its outcome.
        const auto count = [&](uint8_t, TMBCBError, const QString &, uint16_t, uint16_t, const std::vector<uint16_t> &) {
            ++done;
        };
        client.ReadHoldingRegisters(1, 688, 13, count);
        // The simulator answers this address with exception 2.
        client.ReadHoldingRegisters(1, 240, 2, count); // exception
        QTRY_COMPARE(done, 2);
        form->Refresh();
        auto *table = form->findChild<QTableWidget *>(QStringLiteral("TableFrames"));
        QVERIFY(table);
        // The table shows four rows: a request and an answer for each of the two reads.
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("zur_read_status"));
        QCOMPARE(table->item(3, 6)->text(), QStringLiteral("exception 2 (Device error: ILLEGAL_DATA_ADDRESS)"));

        form->findChild<QCheckBox *>(QStringLiteral("CBErrorsOnly"))->setChecked(true);
        // With only errors shown, the failed request and its exception answer remain. The
        // statistics still count both requests.
        QCOMPARE(table->rowCount(), 2);
        auto *stats = form->findChild<QTableWidget *>(QStringLiteral("TableStats"));
        QCOMPARE(stats->rowCount(), 1);
        QCOMPARE(stats->item(0, 1)->text(), QStringLiteral("2")); // requests
        QCOMPARE(stats->item(0, 3)->text(), QStringLiteral("1")); // exceptions

        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("frames.csv"));
        // ExportTo returns an empty string on success and an error text on failure, as the
        // unwritable path below shows.
        QCOMPARE(form->ExportTo(csv), QString());
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // The export follows the errors-only filter, and the trailing newline yields an empty last
        // element.
        QCOMPARE(lines.size(), 4); // header, the failed request and its outcome, end of file
        QVERIFY(lines[0].startsWith("seq,"));
        QVERIFY(form->ExportTo(dir.filePath(QStringLiteral("no/such/dir/x.txt"))) != QString());

        if (qEnvironmentVariableIsSet("ROVAV_TRAFFIC_SHOT"))
            form->grab().save(qEnvironmentVariable("ROVAV_TRAFFIC_SHOT"));
        form->close();
        // The QPointer going null shows the window is deleted when it closes.
        QTRY_VERIFY(form.isNull());
        QVERIFY(!client.Monitor()); // closed: polling runs without it
    }
};

QTEST_MAIN(TstTrafficGui)
#include "tst_traffic_gui.moc"
