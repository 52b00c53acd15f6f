// The meter client's operations against the embedded simulator over TCP:
// a profile download as the Data page walks it, the PIN check, the
// restart with its two completions, and the live ring as the live page
// reads it.

#include "DUR207Simulator.h"
#include "meter/DUR207Client.h"
#include "meter/DUR207DateTime.h"

#include <QtTest>

class TstSimMeterClient : public QObject
{
    Q_OBJECT
private:
    // Recreated before each test by init and released by cleanup.
    std::unique_ptr<TDUR207Simulator> FSim;
    std::unique_ptr<TDUR207Client> FClient;

private slots:
    void init()
    {
        TSimOptions o;
        // Port 0 lets the simulator pick the TCP port. Pin 1111 is the one pinThenProtectedWrite
        // has to send.
        o.TcpPort = 0;
        o.Meter.Seed = 4;
        o.Meter.Pin = 1111;
        ParseSimDateTime(QStringLiteral("2024-05-10 12:05:00"), o.Meter.Start);
        o.Meter.HistoryDays = 2;
        o.Meter.Capacity = {50, 300, 10, 5};
        FSim = std::make_unique<TDUR207Simulator>(o);
        FSim->Start();
        FClient = std::make_unique<TDUR207Client>();
        bool opened = false;
        FClient->OpenPortTCP(QStringLiteral("127.0.0.1"), FSim->TcpPort(),
                             [&](bool AOpened, const QString &) { opened = AOpened; });
        QTRY_VERIFY(opened);
    }
    void cleanup()
    {
        // The client is released before the simulator it is connected to.
        FClient.reset();
        FSim.reset();
    }

    void downloadOneHour()
    {
        TDateTime from = 0;
        QVERIFY(TryEncodeDate(2024, 5, 9, from));
        // TDateTime counts in days, so 10/24 is 10:00 and the 1/24 below is one hour.
        from += 10.0 / 24.0; // 10:00 the day before
        const TDateTime to = from + 1.0 / 24.0;
        uint32_t recNo = 0;
        bool found = false;
        // The search in file 2 must land on the record stamped exactly at from. Its number seeds
        // the chained reads below.
        const TBinding search_file_recordBinding = FClient->Bind(FClient->on_zur_search_file_record, [&](uint8_t, TMBCBError ACode, const QString &,
                                                 const TDUR207_filerec_search_info &AInfo, uint16_t AFid,
                                                 uint32_t ARecNo) {
            QCOMPARE(int(ACode), int(cbeNoError));
            QCOMPARE(AFid, uint16_t(2));
            QCOMPARE(AInfo.result_code, uint16_t(0));
            QCOMPARE(AInfo.result_dt, PackDateTime(from));
            recNo = ARecNo;
            found = true;
        });
        FClient->zur_search_file_record(1, 2, from);
        QTRY_VERIFY(found);
        QList<uint32_t> stamps;
        bool done = false;
        // Each answer requests the next record, wrapping at 300 to match the second Capacity
        // entry. The chain ends at the first record stamped after to; the 1e-9 absorbs rounding in
        // day fractions.
        const TBinding filerec_aggregatedBinding = FClient->Bind(FClient->on_zur_read_filerec_aggregated, [&](uint8_t, TMBCBError ACode, const QString &,
                                                      const TDUR207_filerec_aggregated &ARec) {
            QCOMPARE(int(ACode), int(cbeNoError));
            QCOMPARE(ARec.header.status, uint16_t(0));
            if (UnpackDateTime(ARec.header.datetime) > to + 1e-9) {
                done = true;
                return;
            }
            stamps << ARec.header.datetime;
            recNo = (recNo + 1) % 300;
            FClient->zur_read_filerec_aggregated(1, 2, recNo);
        });
        FClient->zur_read_filerec_aggregated(1, 2, recNo);
        QTRY_VERIFY(done);
        QCOMPARE(stamps.size(), 5); // 10:00, 10:15, 10:30, 10:45, 11:00
        QCOMPARE(FormatPackedDateTime(stamps.last(), QStringLiteral("hh:mm")), QStringLiteral("11:00"));
        // The 11:15 record ends the chain but was still read, so five kept records cost six
        // file-record reads, plus the single search.
        QCOMPARE(FSim->RequestCount(20), 6);
        QCOMPARE(FSim->RequestCount(23), 1);
    }

    // The requests go out back to back, and the codes are expected in the same order. The clear
    // before any PIN is refused, 2222 is wrong, 1111 unlocks, and the second clear then passes.
    void pinThenProtectedWrite()
    {
        QList<int> codes;
        auto note = [&](uint8_t, TMBCBError ACode, const QString &, uint16_t, uint16_t) { codes << int(ACode); };
        FClient->zur_clear_statistics_MB(1, note);
        FClient->zur_write_pin(1, 2222, note);
        FClient->zur_write_pin(1, 1111, note);
        FClient->zur_clear_statistics_MB(1, note);
        QTRY_COMPARE(codes.size(), 4);
        QCOMPARE(codes, (QList<int>{cbe_ILLEGAL_DATA_VALUE, cbe_ILLEGAL_DATA_VALUE, cbeNoError, cbeNoError}));
    }

    void restartAndRing()
    {
        const uint16_t restarts = FSim->Meter().Statistics().restart_count;
        QList<int> codes;
        // The restart callback is expected to fire twice, both times without error.
        FClient->zur_restart(1, [&](uint8_t, TMBCBError ACode, const QString &, uint16_t, uint16_t) {
            codes << int(ACode);
        });
        QTRY_COMPARE(codes, (QList<int>{cbeNoError, cbeNoError}));
        // The meter is down for a moment; then its uptime starts again.
        QTRY_VERIFY(FSim->Meter().Statistics().restart_count == restarts + 1 && !FSim->Meter().IsBooting());
        TDUR207_status status{};
        bool got = false;
        const TBinding statusBinding = FClient->Bind(FClient->on_zur_read_status, [&](uint8_t, TMBCBError ACode, const QString &, const TDUR207_status &AS) {
            // A read may still catch the meter just before it goes down.
            if (ACode == cbeNoError && AS.system_time_ms < 10000) {
                status = AS;
                got = true;
            }
        });
        // A new status read goes out only when nothing is queued. Only an answer with an uptime
        // under 10 s, that is one from after the restart, is kept.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (!got && FClient->RequestQueueIsEmpty())
                    FClient->zur_read_status(1);
                return got;
            }(),
            15000);
        QCOMPARE(status.mfile_rec_count, uint16_t(8));
        // The newest ring record is the meter's latest cycle.
        TDUR207_measurement_values m{};
        got = false;
        const TBinding filerec_mfileBinding = FClient->Bind(FClient->on_zur_read_filerec_mfile, [&](uint8_t, TMBCBError ACode, const QString &,
                                                 const TDUR207_measurement_values &AM) {
            QCOMPARE(int(ACode), int(cbeNoError));
            m = AM;
            got = true;
        });
        // Reads the ring record at the newest index the fresh status reported.
        FClient->zur_read_filerec_mfile(1, status.mfile_last_index);
        QTRY_VERIFY(got);
        // The record may not be newer than the status and must be less than 320 ms older.
        QVERIFY(m.system_time_ms <= status.system_time_ms);
        QVERIFY(status.system_time_ms - m.system_time_ms < 320);
        QVERIFY(m.UrmsB > 200.0f);
    }
};

QTEST_GUILESS_MAIN(TstSimMeterClient)
#include "tst_sim_meterclient.moc"
