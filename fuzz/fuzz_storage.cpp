// The card folder: data file headers, ring detection, record access, the
// searches over index and data files, and the snapshot files. The input is a
// list of files, each as one byte naming it (modulo the list below), a
// little-endian 16-bit length and the content; the folder is written to a
// fresh directory and opened as the data page does.
#include "storage/DUR207Storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

const char *const kNames[] = {
    "file1.qld", "file2.qld", "file3.qld", "file4.qld", "file1.qli", "file2.qli",  "file3.qli",
    "file4.qli", "QCFGF.BIN", "QCFGU.BIN", "QKWH.BIN",  "QSTAT.BIN", "QSTATDT.BIN",
};
constexpr size_t kNameCount = std::size(kNames);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    static QTemporaryDir root; // one directory per process, emptied per input
    const QString dir = root.path();
    for (const char *n : kNames) QFile::remove(dir + QLatin1Char('/') + QLatin1String(n));

    size_t pos = 0;
    while (pos + 3 <= ASize) {
        const char *name = kNames[AData[pos] % kNameCount];
        const size_t len = std::min<size_t>(AData[pos + 1] | (AData[pos + 2] << 8), ASize - pos - 3);
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) __builtin_trap();
        f.write(reinterpret_cast<const char *>(AData + pos + 3), qint64(len));
        pos += 3 + len;
    }

    TDUR207Storage storage;
    storage.SetDataDir(dir);
    try {
        storage.OpenStorage(1);
    } catch (const EDUR207StorageError &) {
        return 0;
    }
    for (uint32_t id = 1; id <= 4; ++id) {
        try {
            storage.OpenProfileFile(id);
        } catch (const EDUR207StorageError &) {
            continue;
        }
        const uint32_t count = storage.DataCount();
        for (uint32_t i : {0u, 1u, count / 2, count ? count - 1 : 0u, count, storage.DataIndexLast()}) {
            (void)storage.GetDataDT(i);
            (void)storage.GetDataAgg(i);
            (void)storage.GetDataStream(i);
        }
        const TDateTime first = storage.DataDTfirst(), last = storage.DataDTlast();
        for (TDateTime when : {first - 1, first, (first + last) / 2, last, last + 1, 0.0, 1e6}) {
            TDateTime dt = when;
            uint32_t index = 0;
            if (storage.SearchFor(dt, index) && index >= count) __builtin_trap();
        }
    }
    return 0;
}
