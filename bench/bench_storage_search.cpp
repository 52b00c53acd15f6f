// SearchFor on a large P1 profile file, with and without its index file,
// against a plain linear scan of the record headers of the same file.
//
//   bench_storage_search [RECORDS [SEARCHES [DIR]]]   defaults 1000000, 200, a temporary folder
//
// The file is a wrapped ring (newest record in the middle) of one record per
// second. Times and bytes read are averaged over searches for times spread
// evenly over the file; the linear scan walks the ring from the oldest record.

#include "meter/DUR207DateTime.h"
#include "storage/DUR207Storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Each P1 record is 242 bytes, with its packed time at byte offset 2. The data file begins with a
// 6-byte header of three uint16 values, so slot i starts at 6 + i * 242.
constexpr int kRecSize = 242;

uint32_t PackedAt(const QDateTime &ABase, qint64 ASecs)
{
    const QDateTime t = ABase.addSecs(ASecs);
    return PackDateTimeParts(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                             t.time().minute(), t.time().second());
}

// Slot (ALast + 1 + k) % AN gets the time base + k seconds, so the oldest record sits right after
// ALast and the newest at ALast. For AN = 5 and ALast = 2, slots 3, 4, 0, 1, 2 get seconds 0 to 4.
// The index file holds the packed times as 4 bytes per slot, in slot order. Only writes to the
// data file are checked.
bool WriteCard(const QString &ADir, uint32_t AN, uint32_t ALast, std::vector<uint32_t> &ATimes)
{
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    ATimes.assign(AN, 0);
    for (uint32_t k = 0; k < AN; ++k)
        ATimes[(ALast + 1 + k) % AN] = PackedAt(base, k);
    QFile data(ADir + "/file1.qld");
    QFile index(ADir + "/file1.qli");
    if (!data.open(QIODevice::WriteOnly) || !index.open(QIODevice::WriteOnly)) return false;
    const uint16_t header[3] = {1, 1, kRecSize};
    data.write(reinterpret_cast<const char *>(header), sizeof(header));
    QByteArray rec(kRecSize, '\0');
    for (uint32_t i = 0; i < AN; ++i) {
        std::memcpy(rec.data() + 2, &ATimes[i], 4);
        if (data.write(rec) != kRecSize) return false;
    }
    index.write(reinterpret_cast<const char *>(ATimes.data()), qint64(ATimes.size()) * 4);
    return true;
}

// The first record at or after ATarget, walking the ring from the oldest one.
bool LinearScan(const QString &AFile, uint32_t AN, uint32_t ALast, uint32_t ATarget, uint32_t &AIndex,
                uint64_t &ABytes)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly)) return false;
    char buf[kRecSize];
    for (uint32_t k = 0; k < AN; ++k) {
        const uint32_t i = (ALast + 1 + k) % AN;
        // A seek is needed only at the start and when the walk wraps to slot 0; otherwise the
        // reads just continue.
        if (k == 0 || i == 0) f.seek(6 + qint64(i) * kRecSize);
        if (f.read(buf, kRecSize) != kRecSize) return false;
        // ABytes is never reset here, so it adds up over every search.
        ABytes += kRecSize;
        uint32_t t = 0;
        std::memcpy(&t, buf + 2, 4);
        // Only a time at or after ATarget ends the scan. Reading 242 bytes per record, a target k
        // seconds after the oldest costs (k + 1) * 242 bytes, about half the file on average.
        if (t >= ATarget) {
            AIndex = i;
            return true;
        }
    }
    return false;
}

struct TResult
{
    double usPerSearch = 0;
    double bytesPerSearch = 0;
    int mismatches = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A non-numeric count becomes 0 and ends in the usage message below.
    const uint32_t n = args.size() > 1 ? args[1].toUInt() : 1000000;
    const int searches = args.size() > 2 ? args[2].toInt() : 200;
    QTemporaryDir tmp;
    const QString dir = args.size() > 3 ? args[3] : tmp.path();
    QTextStream out(stdout);
    if (n < 3 || searches < 1) {
        out << "usage: bench_storage_search [RECORDS>=3 [SEARCHES>=1 [DIR]]]\n";
        return 2;
    }

    // The newest record goes in the middle: for 1,000,000 records, last is 500000 and the oldest
    // is at slot 500001.
    const uint32_t last = n / 2;
    std::vector<uint32_t> times;
    out << "writing " << n << " P1 records (" << (qint64(n) * kRecSize / (1024 * 1024)) << " MiB) to " << dir
        << "\n";
    out.flush();
    if (!WriteCard(dir, n, last, times)) {
        out << "cannot write the card files\n";
        return 1;
    }

    // Targets spread at random over the whole time range.
    std::vector<uint32_t> keys;
    // A fixed seed gives the same targets on every run. Each key k is a second offset whose
    // expected slot is (last + 1 + k) % n.
    std::mt19937 rng(207);
    // This base must match the one used in WriteCard, or every answer would be wrong.
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int s = 0; s < searches; ++s)
        keys.push_back(uint32_t(std::uniform_int_distribution<uint32_t>(0, n - 1)(rng)));

    // Without the index, the .qli file is renamed away so the storage sees only the data file,
    // then renamed back. This keeps the runs in order: index first, data only second.
    auto runStorage = [&](bool AWithIndex) {
        if (!AWithIndex) QFile::rename(dir + "/file1.qli", dir + "/file1.qli.off");
        TResult r;
        TDUR207Storage storage;
        storage.SetDataDir(dir);
        storage.OpenStorage(1);
        const uint64_t bytes0 = storage.BytesRead();
        QElapsedTimer timer;
        timer.start();
        for (uint32_t k : keys) {
            TDateTime dt = UnpackDateTime(PackedAt(base, k));
            uint32_t index = 0;
            // Every second has a record, so any correct search must return exactly the expected
            // slot.
            if (!storage.SearchFor(dt, index) || index != (last + 1 + k) % n) ++r.mismatches;
        }
        r.usPerSearch = double(timer.nsecsElapsed()) / 1000.0 / double(keys.size());
        // Bytes are counted from the storage's own counter, as the difference around the searches.
        r.bytesPerSearch = double(storage.BytesRead() - bytes0) / double(keys.size());
        if (!AWithIndex) QFile::rename(dir + "/file1.qli.off", dir + "/file1.qli");
        return r;
    };
    const TResult withIndex = runStorage(true);
    const TResult withoutIndex = runStorage(false);

    TResult linear;
    uint64_t linearBytes = 0;
    QElapsedTimer timer;
    timer.start();
    // Runs after both storage runs, against the same data file.
    for (uint32_t k : keys) {
        uint32_t index = 0;
        if (!LinearScan(dir + "/file1.qld", n, last, PackedAt(base, k), index, linearBytes) ||
            index != (last + 1 + k) % n)
            ++linear.mismatches;
    }
    linear.usPerSearch = double(timer.nsecsElapsed()) / 1000.0 / double(keys.size());
    linear.bytesPerSearch = double(linearBytes) / double(keys.size());

    auto row = [&](const char *AName, const TResult &AR) {
        // The ratios are taken against the linear scan, so the scan's own row shows x1.
        out << QStringLiteral(
                   "%1 %2 us/search %3 bytes/search  x%4 faster, x%5 fewer bytes than the scan%6\n")
                   .arg(QString::fromLatin1(AName), -22)
                   .arg(AR.usPerSearch, 12, 'f', 1)
                   .arg(AR.bytesPerSearch, 14, 'f', 0)
                   .arg(linear.usPerSearch / AR.usPerSearch, 0, 'f', 0)
                   .arg(linear.bytesPerSearch / AR.bytesPerSearch, 0, 'f', 0)
                   .arg(AR.mismatches ? QStringLiteral("  (%1 WRONG ANSWERS)").arg(AR.mismatches)
                                      : QString());
    };
    out << searches << " searches over " << n << " records\n";
    row("SearchFor, index file", withIndex);
    row("SearchFor, data only", withoutIndex);
    row("linear scan", linear);
    // Any wrong answer, from any of the three methods, makes the exit code 1.
    return withIndex.mismatches || withoutIndex.mismatches || linear.mismatches ? 1 : 0;
}
