/*
 * Drives the firmware update procedure by hand through a recording link. Each test feeds the
 * procedure the answers the meter would give and checks the calls it makes, its phase, progress,
 * status text and signals. A test builds a TFakeLink, hands it to a TFWUpdateProcess and calls
 * Start() with a package. It then reports record, activation, restart and update-information
 * answers in the order the procedure asks for them. The static helpers StartRefusal,
 * VersionQuestion and CopyProgress are checked on their own, without a process.
 */
#include "service/FWPTools.h"
#include "service/FWUpdate.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Records what the procedure asks of the meter.
class TFakeLink : public TFWUpdateLink
{
public:
    // One entry per link call, in call order: "c" or "v" plus the record index for a record write
    // ("c" when the access argument is 0), "act <size> <crc in hex>" for the activation, and
    // "restart".
    QStringList FCalls;
    // Payload of each record write, in the same order as the record entries of FCalls, so FBufs[i]
    // belongs to the i-th record written.
    QList<QByteArray> FBufs;
    void WriteRecord(uint16_t AIndex, uint16_t AAccess, const QByteArray &ABuf) override
    {
        FCalls << QStringLiteral("%1%2").arg(AAccess ? 'v' : 'c').arg(AIndex);
        FBufs << ABuf;
    }
    void WriteActivation(uint32_t ASize, uint32_t ACRC32) override
    {
        // QString::arg with base 16 prints lower-case hex without leading zeros, so the 0xCAFE of
        // Package() appears as "cafe".
        FCalls << QStringLiteral("act %1 %2").arg(ASize).arg(ACRC32, 0, 16);
    }
    void Restart() override { FCalls << QStringLiteral("restart"); }
};

// Builds a DUR207 package whose image is ASize bytes at address 0, byte i holding i modulo 256, so
// any record byte can be checked against its offset. The announced CRC-32 is fixed at 0xCAFE
// rather than computed: the fake link does not check it, and it only has to reach the activation
// call unchanged.
TFWPData Package(int ASize)
{
    TFWPData fwp;
    QByteArray image(ASize, '\0');
    for (int i = 0; i < ASize; ++i)
        image[i] = char(i);
    fwp.SetAPI_Name(QStringLiteral("DUR207"));
    fwp.API().SetIntelhex(TIntelHex::MakeIntelhex(0, image));
    fwp.SetAPI_CRC32(0xCAFE);
    return fwp;
}

// Status text the procedure shows after a timeout; the failing rows compare the final status
// against it.
const QString kTimeout = MBErrorText(cbeTimeout);

} // namespace

class TestFWUpdate : public QObject
{
    Q_OBJECT
private slots:
    void successPath()
    {
        TFakeLink link;
        TFWUpdateProcess p(link);
        QSignalSpy finished(&p, &TFWUpdateProcess::Finished);
        QSignalSpy refresh(&p, &TFWUpdateProcess::RefreshDisabledChanged);
        QSignalSpy phases(&p, &TFWUpdateProcess::PhaseChanged);
        // 256 bytes give four 128-byte records per pass; records 2 and 3 lie past the image.
        p.Start(Package(256));
        QCOMPARE(p.StatusText(), QStringLiteral("Kopírování aktualizace do elektroměru..."));
        // Eight good answers: four for the copy pass, then four for the verification pass, each
        // answer sending the next record.
        for (int i = 0; i < 8; ++i)
            p.OnRecordAnswer(true, cbeNoError, QString());
        QCOMPARE(p.StatusText(), QStringLiteral("Probíhá ověření aktualizace..."));
        // After the last verification answer the activation goes out with the image size and the
        // announced CRC-32.
        QCOMPARE(link.FCalls, (QStringList{"c0", "c1", "c2", "c3", "v0", "v1", "v2", "v3", "act 256 cafe"}));
        QCOMPARE(link.FBufs[1].size(), 128);
        QCOMPARE(int(uint8_t(link.FBufs[1][5])), 133);  // image byte 128 + 5
        QCOMPARE(int(uint8_t(link.FBufs[3][0])), 0xFF); // past the image: fill byte
        // Progress reaches 100 once the last verification record is answered, before activation.
        QCOMPARE(p.Progress(), 100);
        // A good activation answer leads straight to the restart request.
        p.OnActivationAnswer(true, cbeNoError, QString());
        QCOMPARE(link.FCalls.last(), QStringLiteral("restart"));
        QCOMPARE(p.StatusText(), QStringLiteral("Probíhá restart..."));
        // The restart reaches the meter as two writes, so two answers are fed for one Restart()
        // call; one good answer is already enough to start the wait, as meterVerdicts shows.
        p.OnRestartAnswer(true, cbeNoError, QString());
        p.OnRestartAnswer(true, cbeNoError, QString());
        QCOMPARE(p.Phase(), fwpWaiting);
        QVERIFY(p.WaitTimerActive());
        QCOMPARE(p.StatusText(), QStringLiteral("Čekání na dokončení aktualizace..."));
        // Update-information status 1 means the meter is still applying the update; status 2 ends
        // it with success and stops the wait timer.
        p.WaitTick();
        p.OnUpdateInfo(1); // still in progress
        QVERIFY(finished.isEmpty());
        p.OnUpdateInfo(2);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        QCOMPARE(finished[0][1].toString(), QStringLiteral("Aktualizace byla dokončena!"));
        QCOMPARE(p.StatusText(), QStringLiteral("Aktualizace byla dokončena!"));
        QVERIFY(!p.InProgress());
        QVERIFY(!p.WaitTimerActive());
        // Refreshing is disabled when the update starts and enabled again when it ends.
        QCOMPARE(refresh.first()[0].toBool(), true);
        QCOMPARE(refresh.last()[0].toBool(), false);
        // Consecutive equal phase values are merged, so the check holds whether or not a phase is
        // announced more than once in a row; 1 to 5 follow copying, verifying, activating,
        // restarting and waiting, and 0 is idle again.
        QList<int> seen;
        for (const auto &args : phases)
            if (seen.isEmpty() || seen.last() != args[0].toInt())
                seen << args[0].toInt();
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5, 0}));
        // Answers after the end are ignored.
        p.OnRecordAnswer(true, cbeNoError, QString());
        p.OnUpdateInfo(4);
        QCOMPARE(finished.size(), 1);
        // Nine calls before the restart plus the restart itself: nothing was sent after the end.
        QCOMPARE(link.FCalls.size(), 10);
    }

    void failures_data()
    {
        QTest::addColumn<QList<int>>("errors"); // codes of the answers to record 0
        QTest::addColumn<int>("sends");         // times record 0 went out
        QTest::addColumn<QString>("status");    // empty: still running
        // Two transmission errors in a row on record 0 are retried, so it goes out three times and
        // the update keeps running.
        QTest::newRow("two timeouts retried") << QList<int>{cbeTimeout, cbeCRC} << 3 << QString();
        // The third consecutive transmission error is not retried; the update ends with that
        // error's text as its status.
        QTest::newRow("third transmission error ends")
            << QList<int>{cbeTimeout, cbeIncomplete, cbeTimeout} << 3 << kTimeout;
        // A Modbus exception from the meter is not retried: record 0 went out once and the
        // exception text becomes the status.
        QTest::newRow("meter exception ends at once")
            << QList<int>{cbe_ILLEGAL_DATA_ADDRESS} << 1 << MBErrorText(cbe_ILLEGAL_DATA_ADDRESS);
    }
    void failures()
    {
        QFETCH(QList<int>, errors);
        QFETCH(int, sends);
        QFETCH(QString, status);
        TFakeLink link;
        TFWUpdateProcess p(link);
        QSignalSpy finished(&p, &TFWUpdateProcess::Finished);
        p.Start(Package(256));
        // Every answer here is an error for record 0, and each retry resends it.
        for (int e : errors)
            p.OnRecordAnswer(false, TMBCBError(e), MBErrorText(TMBCBError(e)));
        QCOMPARE(link.FCalls.count(QStringLiteral("c0")), sends);
        if (status.isEmpty()) {
            QVERIFY(p.InProgress());
            QVERIFY(finished.isEmpty());
            // A good answer clears the count: two more errors are retried again.
            p.OnRecordAnswer(true, cbeNoError, QString());
            p.OnRecordAnswer(false, cbeTimeout, kTimeout);
            p.OnRecordAnswer(false, cbeTimeout, kTimeout);
            QVERIFY(p.InProgress());
        } else {
            QVERIFY(!p.InProgress());
            QCOMPARE(p.StatusText(), status);
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished[0][1].toString(), status);
            // The next update starts with fresh retries.
            p.Start(Package(256));
            // In the row that ended on its third timeout, a carried-over count would make this
            // single timeout end the update.
            p.OnRecordAnswer(false, cbeTimeout, kTimeout);
            QVERIFY(p.InProgress());
        }
    }

    // The records, the size and the CRC-32 of the activation all describe
    // the image from its start address, wherever it lies in the buffer.
    void imageNotAtZero_data()
    {
        QTest::addColumn<uint>("start");
        QTest::newRow("at 0") << 0u;
        QTest::newRow("at 0x1000") << 0x1000u;
        QTest::newRow("odd start") << 0x35u;
        // 0x1FF40 + 0xA0 still lies inside the 0x20000-byte buffer, but three records reach
        // 0x1FF40 + 384 = 0x200C0, so record 1 crosses the buffer end and record 2 lies wholly
        // past it.
        QTest::newRow("last record leaves the buffer") << 0x1FF40u;
    }
    void imageNotAtZero()
    {
        QFETCH(uint, start);
        QByteArray image(0xA0, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(0x40 + i);
        TFWPData fwp;
        fwp.SetAPI_Name(QStringLiteral("DUR207"));
        fwp.API().SetIntelhex(TIntelHex::MakeIntelhex(start, image));
        // Here the announced CRC-32 is computed from the image itself.
        fwp.SetAPI_CRC32(fwp.API().CRC32());
        TFakeLink link;
        TFWUpdateProcess p(link);
        p.Start(fwp);
        // 160 bytes make three records per pass; the third answer sends the first verification
        // record.
        for (int i = 0; i < 3; ++i)
            p.OnRecordAnswer(true, cbeNoError, QString());
        // Size 0x9F: records 0..2, then the verification pass begins.
        QCOMPARE(link.FCalls, (QStringList{"c0", "c1", "c2", "v0"}));
        // Records 0 and 1 together hold the 160 image bytes from the start address on, followed by
        // 0xFF up to 256 bytes; nothing from below the start address appears.
        QByteArray sent = link.FBufs[0] + link.FBufs[1];
        QCOMPARE(sent.left(image.size()), image);
        QVERIFY(sent.mid(image.size()).count(char(0xFF)) == sent.size() - image.size());
        // Record 2 lies wholly past the image and is all fill.
        QCOMPARE(link.FBufs[2], QByteArray(128, char(0xFF)));
    }

    void activationAndRestartRetry()
    {
        TFakeLink link;
        TFWUpdateProcess p(link);
        // 100 bytes need two records per pass, so the fourth answer sends the activation.
        p.Start(Package(100));
        for (int i = 0; i < 4; ++i) // records 0, 1 twice
            p.OnRecordAnswer(true, cbeNoError, QString());
        QCOMPARE(p.Phase(), fwpActivating);
        // A failed activation answer is retried with the same size and CRC-32.
        p.OnActivationAnswer(false, cbeTimeout, kTimeout);
        QCOMPARE(link.FCalls.count(QStringLiteral("act 100 cafe")), 2);
        p.OnActivationAnswer(true, cbeNoError, QString());
        // A failed restart answer calls Restart() again, and the procedure stays in the restart
        // phase.
        p.OnRestartAnswer(false, cbeResponseMismatch, QStringLiteral("x"));
        QCOMPARE(link.FCalls.count(QStringLiteral("restart")), 2);
        QCOMPARE(p.Phase(), fwpRestarting);
    }

    // The meter may restart without answering the write that restarted it:
    // unanswered restarts end in the wait for its verdict, never in a
    // failure while it applies the update. A refusal still ends at once.
    void restartUnanswered_data()
    {
        QTest::addColumn<QList<int>>("answers"); // codes of the restart answers in order
        QTest::addColumn<int>("restarts");       // Restart() calls
        QTest::addColumn<int>("phase");          // afterwards
        // Restart() is answered in pairs: the timeout of the first write retries, and the
        // exception answering its pair-mate is not taken as a refusal.
        QTest::newRow("pair-mate of a failed write ignored")
            << QList<int>{cbeTimeout, cbe_ILLEGAL_DATA_VALUE} << 2 << int(fwpRestarting);
        // Six timeouts are three pairs of answers to three Restart() calls; with the retries used
        // up, the procedure waits for the meter's verdict instead of failing.
        QTest::newRow("retries used up: wait for the verdict")
            << QList<int>{cbeTimeout, cbeTimeout, cbeTimeout, cbeTimeout, cbeTimeout, cbeTimeout} << 3
            << int(fwpWaiting);
        // The CRC error retries, the good answer confirms the restart, and the two timeouts that
        // follow are ignored.
        QTest::newRow("queued repeats after a confirmed restart ignored")
            << QList<int>{cbeCRC, cbeNoError, cbeTimeout, cbeTimeout} << 2 << int(fwpWaiting);
        // A refusal on its own ends the update at once, back in idle, without a retry.
        QTest::newRow("refused restart ends") << QList<int>{cbe_ILLEGAL_DATA_VALUE} << 1 << int(fwpIdle);
    }
    void restartUnanswered()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, restarts);
        QFETCH(int, phase);
        TFakeLink link;
        TFWUpdateProcess p(link);
        QSignalSpy finished(&p, &TFWUpdateProcess::Finished);
        p.Start(Package(128));
        // Answers every record of both passes, however many the package needs, until the
        // activation is sent.
        while (p.Phase() == fwpCopying || p.Phase() == fwpVerifying)
            p.OnRecordAnswer(true, cbeNoError, QString());
        p.OnActivationAnswer(true, cbeNoError, QString());
        for (int a : answers)
            p.OnRestartAnswer(a == cbeNoError, TMBCBError(a), MBErrorText(TMBCBError(a)));
        QCOMPARE(link.FCalls.count(QStringLiteral("restart")), restarts);
        QCOMPARE(int(p.Phase()), phase);
        // A wait reached through unanswered restarts still ends in success when the meter reports
        // status 2.
        if (phase == fwpWaiting) {
            QVERIFY(finished.isEmpty());
            p.OnUpdateInfo(2);
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished[0][0].toBool(), true);
        }
    }

    void stuckAtStatusOne()
    {
        TFakeLink link;
        TFWUpdateProcess p(link);
        QSignalSpy finished(&p, &TFWUpdateProcess::Finished);
        p.Start(Package(128));
        while (p.Phase() == fwpCopying || p.Phase() == fwpVerifying)
            p.OnRecordAnswer(true, cbeNoError, QString());
        p.OnActivationAnswer(true, cbeNoError, QString());
        p.OnRestartAnswer(true, cbeNoError, QString());
        // Status 1 on each of 30 ticks neither ends nor extends the wait, and progress stays at
        // 100.
        for (int tick = 1; tick <= 30; ++tick) {
            p.OnUpdateInfo(1);
            p.WaitTick();
            QVERIFY2(p.InProgress(), qPrintable(QString::number(tick)));
        }
        QCOMPARE(p.Progress(), 100);
        // The 31st tick exceeds the wait and ends the update as a failure with the timed-out text.
        p.WaitTick();
        QVERIFY(!p.InProgress());
        QCOMPARE(p.StatusText(), QStringLiteral("Aktualizace se nezdařila - čas vypršel!"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), false);
    }

    void meterVerdicts_data()
    {
        // Statuses 3, 4, 5 and 0 each end the update as a failure with their own text.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("3") << 3 << QStringLiteral("Aktualizace se nezdařila - chyba dataflash!");
        QTest::newRow("4") << 4 << QStringLiteral("Aktualizace se nezdařila - chyba CRC!");
        QTest::newRow("5") << 5 << QStringLiteral("Aktualizace se nezdařila - chybná velikost API!");
        QTest::newRow("0") << 0 << QStringLiteral("Aktualizace se nezdařila - nespecifikovaná chyba!");
    }
    void meterVerdicts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        TFakeLink link;
        TFWUpdateProcess p(link);
        QSignalSpy finished(&p, &TFWUpdateProcess::Finished);
        p.Start(Package(128));
        p.OnUpdateInfo(uint16_t(status)); // while copying: a stale record, ignored
        QVERIFY(p.InProgress());
        while (p.Phase() == fwpCopying || p.Phase() == fwpVerifying)
            p.OnRecordAnswer(true, cbeNoError, QString());
        p.OnActivationAnswer(true, cbeNoError, QString());
        p.OnRestartAnswer(true, cbeNoError, QString());
        // Only now, during the wait, is the status taken as the verdict.
        p.OnUpdateInfo(uint16_t(status));
        QCOMPARE(p.StatusText(), text);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].toString(), text);
    }

    void cancel()
    {
        TFakeLink link;
        TFWUpdateProcess p(link);
        QSignalSpy finished(&p, &TFWUpdateProcess::Finished);
        p.Start(Package(1000));
        // Cancel ends the update at once with an empty status but still emits Finished once.
        p.Cancel();
        QVERIFY(!p.InProgress());
        QCOMPARE(p.StatusText(), QString());
        QCOMPARE(finished.size(), 1);
        // A late answer to record 0 sends nothing more: only the first record went out.
        p.OnRecordAnswer(true, cbeNoError, QString());
        QCOMPARE(link.FCalls, QStringList{"c0"});
    }

    void startChecks_data()
    {
        QTest::addColumn<int>("bldr");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("refusal");
        // Bootloader version 0 is refused; a zero-initialised update-information record, as before
        // any read, gives the same refusal.
        QTest::newRow("no bootloader (also: info never read)")
            << 0 << "DUR207" << 256 << QStringLiteral("Nelze aktualizovat - v elektroměru chybí bootloader!");
        // Version 2 is refused as unsupported; 1 is the only version these rows accept.
        QTest::newRow("bootloader 2") << 2 << "DUR207" << 256
                                      << QStringLiteral("Nelze aktualizovat - nepodporovaná verze bootloaderu!");
        // A package for another device name, or one with an empty image, gets the same
        // invalid-file refusal.
        QTest::newRow("other device") << 1 << "DUR208" << 256
                                      << QStringLiteral("Nelze aktualizovat - chybí platný soubor pro aktualizaci!");
        QTest::newRow("empty image") << 1 << "DUR207" << 0
                                     << QStringLiteral("Nelze aktualizovat - chybí platný soubor pro aktualizaci!");
        // An empty refusal means the update may start.
        QTest::newRow("fine") << 1 << "DUR207" << 256 << QString();
    }
    void startChecks()
    {
        QFETCH(int, bldr);
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, refusal);
        TFWPData fwp = Package(size);
        fwp.SetAPI_Name(name);
        QCOMPARE(TFWUpdateProcess::StartRefusal(uint16_t(bldr), fwp), refusal);
    }

    // A question is returned when the second version is not higher than the first: lower gives the
    // older-file question, equal the same-version one, and higher none.
    void versionQuestions()
    {
        QCOMPARE(TFWUpdateProcess::VersionQuestion(1240315, 1240314),
                 QStringLiteral("Soubor obsahuje starší FW než má elektroměr! Přesto pokračovat?"));
        QCOMPARE(TFWUpdateProcess::VersionQuestion(1240315, 1240315),
                 QStringLiteral("Soubor obsahuje FW stejné verze jakou má elektroměr! Přesto pokračovat?"));
        QCOMPARE(TFWUpdateProcess::VersionQuestion(1240315, 1240316), QString());
    }

    void progressRounding_data()
    {
        QTest::addColumn<uint>("index");
        QTest::addColumn<uint>("size");
        QTest::addColumn<int>("progress");
        QTest::newRow("half rounds to even, down") << 1u << 25600u << 0;  // 0.5
        QTest::newRow("half rounds to even, up") << 3u << 25600u << 2;    // 1.5
        QTest::newRow("2.5 to 2") << 5u << 25600u << 2;
        QTest::newRow("above half") << 1u << 1000u << 13;                 // 12.8
        QTest::newRow("capped at 100") << 3u << 256u << 100;
    }
    void progressRounding()
    {
        QFETCH(uint, index);
        QFETCH(uint, size);
        QFETCH(int, progress);
        // The rows fit index × 128 × 100 / size, rounded half to even and capped at 100: 12800 /
        // 25600 = 0.5 gives 0, 1.5 gives 2, 2.5 gives 2, 12800 / 1000 = 12.8 gives 13, and 3 ×
        // 12800 / 256 = 150 gives 100.
        QCOMPARE(TFWUpdateProcess::CopyProgress(index, size), progress);
    }
};

// Creates a QCoreApplication, which is enough for the signals and timers used here.
QTEST_GUILESS_MAIN(TestFWUpdate)
#include "tst_fwupdate.moc"
