// The collector's threads: the writer storing what another thread pushes
// (whole batches, a failing archive refusing the rest and saying so once),
// and a whole catch-up in one process, the link's client answering on its
// worker and the writer storing beside it, against the embedded simulator.
// The ThreadSanitizer stage runs this test.

#include "Collector.h"
#include "CollectorWriter.h"
#include "DUR207Simulator.h"

#include "archive/Archive.h"
#include "meter/DUR207DateTime.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

const QString kSerial = QStringLiteral("2070001");

TDUR207_filerec_aggregated Record(int AIndex)
{
    TDUR207_filerec_aggregated r{};
    auto *bytes = reinterpret_cast<uint8_t *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        bytes[i] = uint8_t(AIndex * 13 + i);
    r.header.status = 0;
    r.header.datetime = PackDateTimeParts(2024, 1, 1 + AIndex / 96, (AIndex / 4) % 24, (AIndex % 4) * 15, 0);
    return r;
}

// What a stream's Done reported (on the writer's thread).
struct TReport
{
    std::mutex Mutex;
    bool Done = false;
    TCollectorWriteResult Result;
    int Calls = 0;

    TCollectorWriter::TDone Handler()
    {
        return [this](const TCollectorWriteResult &AResult) {
            std::lock_guard lock(Mutex);
            Done = true;
            Result = AResult;
            ++Calls;
        };
    }
    bool IsDone()
    {
        std::lock_guard lock(Mutex);
        return Done;
    }
};

} // namespace

class TstCollectorWriter : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    // More records than the queue holds, pushed from another thread: every
    // one stored, no transaction larger than a batch.
    void storesEveryRecordInBatches()
    {
        const QString url = QStringLiteral("sqlite:") + FDir.filePath(QStringLiteral("writer.sqlite"));
        const int count = 2500;
        TReport report;
        {
            TCollectorWriter writer(url);
            auto stream = writer.Begin(kSerial, 2, 0, report.Handler());
            std::thread producer([&] {
                for (int i = 0; i < count; ++i)
                    QVERIFY(writer.Push(*stream, Record(i)));
                writer.End(*stream);
            });
            QTRY_VERIFY_WITH_TIMEOUT(report.IsDone(), 30000);
            producer.join();
        }
        QCOMPARE(report.Calls, 1);
        QVERIFY2(report.Result.Ok, qPrintable(report.Result.Error));
        QCOMPARE(report.Result.Added, uint64_t(count));
        QVERIFY(report.Result.Batches >= uint64_t(count) / TCollectorWriter::kBatch);
        QString error;
        auto archive = TArchive::Open(url, &error);
        QVERIFY2(archive, qPrintable(error));
        const auto stored = archive->LoadAggregated(kSerial, 2, 0, 0xFFFFFFFFu);
        QVERIFY(stored);
        QCOMPARE(int(stored->size()), count);
        for (int i = 0; i < count; ++i) {
            const TDUR207_filerec_aggregated expected = Record(i);
            QVERIFY2(std::memcmp(&(*stored)[size_t(i)], &expected, sizeof expected) == 0, qPrintable(QString::number(i)));
        }
    }

    // An archive that cannot be written: the records after the failure are
    // refused (the link stops loading), the end reports the error once.
    void failingArchiveRefusesTheRest()
    {
        QFile blocker(FDir.filePath(QStringLiteral("a-file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TReport report;
        // A folder that cannot be made: a file is in the way.
        TCollectorWriter writer(QStringLiteral("sqlite:") + FDir.filePath(QStringLiteral("a-file/a.sqlite")));
        auto stream = writer.Begin(kSerial, 2, 0, report.Handler());
        bool refused = false;
        QElapsedTimer t;
        t.start();
        for (int i = 0; !refused && t.elapsed() < 10000; ++i)
            refused = !writer.Push(*stream, Record(i));
        QVERIFY(refused);
        writer.End(*stream);
        QTRY_VERIFY_WITH_TIMEOUT(report.IsDone(), 10000);
        QCOMPARE(report.Calls, 1);
        QVERIFY(!report.Result.Ok);
        QVERIFY2(!report.Result.Error.isEmpty(), "the archive's message");
        QCOMPARE(report.Result.Added, uint64_t(0));
    }

    // A whole P2 ring over TCP into a fresh archive, then a second pass
    // that finds nothing new.
    void catchUpInOneProcess()
    {
        TSimOptions o;
        o.TcpPort = 0;
        o.Meter.Seed = 7;
        ParseSimDateTime(QStringLiteral("2024-04-05 00:40:00"), o.Meter.Start);
        o.Meter.HistoryDays = 7; // more than the ring holds
        o.Meter.Capacity = {50, 500, 10, 4};
        TDUR207Simulator sim(o);
        sim.Start();
        TQALList list;
        TQALObj *e = list.Insert();
        e->Caption = QStringLiteral("in process");
        e->PortType = qptTCP;
        e->Host = QStringLiteral("127.0.0.1");
        e->Port = sim.TcpPort();
        const QString listPath = FDir.filePath(QStringLiteral("one.zur"));
        list.SaveToFile(listPath);
        TCollectorOptions options;
        options.ListFile = listPath;
        options.DbUrl = QStringLiteral("sqlite:") + FDir.filePath(QStringLiteral("catchup.sqlite"));
        options.Profiles = {2};
        options.LiveInterval = 0;
        options.Once = true;
        for (uint64_t expected : {uint64_t(500), uint64_t(0)}) {
            QStringList errors;
            uint64_t added = 0;
            TCollector collector(options, [](const QString &) {}, [&](const QString &A) { errors << A; });
            collector.SetCaughtUp([&](uint16_t, uint64_t ARecords, qint64) { added = ARecords; });
            QSignalSpy finished(&collector, &TCollector::Finished);
            QVERIFY(collector.Start());
            QVERIFY(finished.wait(30000));
            QCOMPARE(finished.first().first().toInt(), 0);
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
            QCOMPARE(added, expected);
        }
        QString error;
        auto archive = TArchive::Open(options.DbUrl, &error);
        QVERIFY2(archive, qPrintable(error));
        QCOMPARE(int(archive->LoadAggregated(QString::number(sim.Meter().ConfigFactory().serial_number), 2, 0, 0xFFFFFFFFu)
                         ->size()),
                 500);
    }
};

QTEST_GUILESS_MAIN(TstCollectorWriter)
#include "tst_collectorwriter.moc"
