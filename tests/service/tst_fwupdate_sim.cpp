// The update procedure over the meter client against the simulated meter on
// 127.0.0.1, as the page and rovav-cli run it.

#include "DUR207Simulator.h"
#include "meter/DUR207Client.h"
#include "service/FWPTools.h"
#include "service/FWUpdate.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Modbus unit address shared by the simulated meter and every request the rig sends.
constexpr uint8_t kUnit = 1;

// One day of history and a fixed start time; the port to connect to is read back through TcpPort()
// after Start().
TSimOptions SimOptions()
{
    TSimOptions o;
    o.TcpPort = 0;
    o.Meter.Unit = kUnit;
    o.Meter.HistoryDays = 1;
    ParseSimDateTime(QStringLiteral("2026-06-01 12:00:00"), o.Meter.Start);
    return o;
}

// Simulator, client and procedure, wired as the page wires them: the update
// information is read while the procedure waits for the meter.
struct TRig
{
    // Members are built in declaration order: FLink needs FClient and FInfo, and FProcess needs
    // FLink, so this order must stay.
    TDUR207Simulator FSim{SimOptions()};
    TDUR207Client FClient;
    TDUR207_fw_update_info FInfo{};
    // The lambda returns FInfo as last read, so the link always sees the newest update
    // information.
    TFWUpdateClientLink FLink{FClient, kUnit, [this] { return FInfo; }};
    TFWUpdateProcess FProcess{FLink};
    QTimer FPoll;
    int FInfoReads = 0;
    TBinding FUpdateInfo;

    TRig()
    {
        FLink.SetProcess(&FProcess);
        FUpdateInfo = FClient.Bind(FClient.on_zur_read_fw_update_info, [this](uint8_t AID, TMBCBError ACode,
                                                                            const QString &,
                                                                            const TDUR207_fw_update_info &AData) {
            // Failed reads and answers from other units are dropped: they neither change FInfo nor
            // count as a read.
            if (ACode != cbeNoError || AID != kUnit)
                return;
            FInfo = AData;
            FProcess.OnUpdateInfo(AData.status);
            ++FInfoReads;
        });
        // Every 300 ms, only while the procedure waits and nothing else is queued, one
        // update-information read is requested, so reads never pile up behind the update's own
        // requests.
        FPoll.setInterval(300);
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            if (FProcess.Phase() == fwpWaiting && FClient.RequestQueueIsEmpty())
                FClient.zur_read_fw_update_info(kUnit);
        });
        FPoll.start();
    }

    bool Open()
    {
        FSim.Start();
        FClient.OpenPortTCP(QStringLiteral("127.0.0.1"), FSim.TcpPort());
        // One timer covers both waits below, so Open() gives up after 5 s in total.
        QElapsedTimer t;
        t.start();
        while (!FClient.PortOpened() && t.elapsed() < 5000)
            QTest::qWait(10);
        if (!FClient.PortOpened())
            return false;
        const int reads = FInfoReads;
        // This first read fills FInfo, whose bootloader version StartRefusal needs; Open()
        // succeeds only once a good read has arrived.
        FClient.zur_read_fw_update_info(kUnit);
        while (FInfoReads == reads && t.elapsed() < 5000)
            QTest::qWait(10);
        return FInfoReads != reads;
    }
};

// Unlike in the fake-link tests, the announced CRC-32 is computed from the image, because the
// simulated meter checks it.
TFWPData SmallPackage(int ASize, uint32_t AStart = 0)
{
    QByteArray image(ASize, '\0');
    for (int i = 0; i < ASize; ++i)
        image[i] = char(i * 31 + 7);
    TFWPData fwp;
    fwp.SetAPI_Name(QStringLiteral("DUR207"));
    fwp.API().SetIntelhex(TIntelHex::MakeIntelhex(AStart, image));
    fwp.SetAPI_CRC32(fwp.API().CRC32());
    return fwp;
}

} // namespace

class TestFWUpdateSim : public QObject
{
    Q_OBJECT
private slots:
    void builtInPackage()
    {
        TRig rig;
        QVERIFY(rig.Open());
        TFWPData fwp;
        fwp.LoadFromResource();
        QCOMPARE(TFWUpdateProcess::StartRefusal(rig.FInfo.bldr_ver, fwp), QString());
        QSignalSpy finished(&rig.FProcess, &TFWUpdateProcess::Finished);
        // Counters are reset after Open() so only the update's own requests are counted.
        rig.FSim.ResetCounters();
        rig.FProcess.Start(fwp);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished[0][1].toString(), QStringLiteral("Aktualizace byla dokončena!"));
        QCOMPARE(finished[0][0].toBool(), true);
        // Records 0 .. size/128 + 1 in each pass, then the activation.
        const int records = int(fwp.API().Size() / 128) + 2;
        // Function 16 requests are the records of both passes plus one activation write.
        QCOMPARE(rig.FSim.RequestCount(16), 2 * records + 1);
        QCOMPARE(rig.FSim.RequestCount(6), 2); // the two restart writes
    }

    // The meter checks the announced CRC-32 over the bytes it received from
    // record 0 on: an image that does not start at 0 must still pass.
    void imageNotAtZero()
    {
        TRig rig;
        QVERIFY(rig.Open());
        QSignalSpy finished(&rig.FProcess, &TFWUpdateProcess::Finished);
        rig.FProcess.Start(SmallPackage(300, 0x2000));
        QVERIFY(finished.wait(30000));
        QCOMPARE(rig.FProcess.StatusText(), QStringLiteral("Aktualizace byla dokončena!"));
    }

    void smallImageAndRetries_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<int>("writes");    // function-16 requests received
        QTest::addColumn<QString>("result"); // final status line
        const QString done = QStringLiteral("Aktualizace byla dokončena!");
        // Four records in each pass and one activation make nine writes.
        QTest::newRow("256 bytes: records 0..3 twice") << QString() << 9 << done;
        // Two answers from another unit are retried like transmission errors, which adds two
        // writes.
        QTest::newRow("two answers from another unit retried")
            << QStringLiteral("wrongunit:n=2:fc=16") << 11 << done;
        // Three unanswered writes of record 0 end the update with the timeout text.
        QTest::newRow("third timeout ends the update")
            << QStringLiteral("noanswer:n=3:fc=16") << 3 << MBErrorText(cbeTimeout);
        // An exception answer is not retried: one write, ending with the illegal-data-address
        // text.
        QTest::newRow("meter refuses a record") << QStringLiteral("exception:2:n=1:fc=16") << 1
                                                << MBErrorText(cbe_ILLEGAL_DATA_ADDRESS);
    }
    void smallImageAndRetries()
    {
        QFETCH(QString, faults);
        QFETCH(int, writes);
        QFETCH(QString, result);
        TRig rig;
        // A 200 ms operation timeout keeps the no-answer rows short.
        rig.FClient.SetOperationTimeout(200);
        QVERIFY(rig.Open());
        // Faults are set after Open() so the first update-information read is not affected.
        if (!faults.isEmpty())
            rig.FSim.Faults() = TSimFaultPlan::Parse(faults);
        QSignalSpy finished(&rig.FProcess, &TFWUpdateProcess::Finished);
        rig.FSim.ResetCounters();
        rig.FProcess.Start(SmallPackage(256));
        QVERIFY(finished.wait(40000));
        QCOMPARE(rig.FProcess.StatusText(), result);
        QCOMPARE(rig.FSim.RequestCount(16), writes);
        QVERIFY(!rig.FProcess.InProgress());
    }
};

QTEST_MAIN(TestFWUpdateSim)
#include "tst_fwupdate_sim.moc"
