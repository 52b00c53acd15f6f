/*
 * Dumps a simulated meter's state to a card folder. For each profile 1..4 it writes a data file, a
 * 6-byte header followed by the raw records, and an index file holding one 4-byte timestamp per
 * record. It then writes the configuration and snapshot structures byte for byte. SimWriteCards
 * builds a fresh meter from the options for each meter index and chooses its folder.
 */
#include "SimCard.h"

#include "SimMeter.h"
#include "SimOptions.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace {

void WriteFile(const QDir &ADir, const QString &AName, const QByteArray &AData)
{
    QSaveFile file(ADir.filePath(AName));
    // QSaveFile writes to a temporary file and commit replaces the target, so a failed open, short
    // write or commit throws and leaves any earlier file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(AData) != AData.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(ADir.filePath(AName), file.errorString())
                                     .toStdString());
}

template <class T>
QByteArray Bytes(const T &ARec)
{
    // The struct's in-memory bytes, in host layout and byte order.
    return QByteArray(reinterpret_cast<const char *>(&ARec), sizeof(T));
}

void PutU16(QByteArray &AOut, uint16_t AValue)
{
    // Little-endian: 0x1234 becomes the bytes 34 12.
    AOut.append(static_cast<char>(AValue & 0xFF));
    AOut.append(static_cast<char>(AValue >> 8));
}

} // namespace

void SimWriteCard(const TSimMeter &AMeter, const QString &ADir)
{
    QDir dir(ADir);
    if (!dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error(QStringLiteral("Cannot create folder %1").arg(ADir).toStdString());
    for (int fid = 1; fid <= 4; ++fid) {
        const TSimProfile &p = AMeter.Profile(fid);
        QByteArray data;
        // Header fields: the profile id, the constant 1, then the record size.
        PutU16(data, p.Fid());
        PutU16(data, 1);
        PutU16(data, p.RecSize());
        QByteArray index;
        for (uint32_t i = 0; i < p.Count(); ++i) {
            data.append(reinterpret_cast<const char *>(p.Record(i)), p.RecSize());
            const uint32_t dt = p.DateTime(i);
            // Entry i of the index belongs to record i of the data file, in host byte order.
            index.append(reinterpret_cast<const char *>(&dt), 4);
        }
        WriteFile(dir, QStringLiteral("file%1.qld").arg(fid), data);
        WriteFile(dir, QStringLiteral("file%1.qli").arg(fid), index);
    }
    // The factory block in memory already holds its characters in reading
    // order, which is what the card keeps.
    WriteFile(dir, QStringLiteral("QCFGF.BIN"), Bytes(AMeter.ConfigFactory()));
    WriteFile(dir, QStringLiteral("QCFGU.BIN"), Bytes(AMeter.ConfigUser()));
    WriteFile(dir, QStringLiteral("QKWH.BIN"), Bytes(AMeter.Energy()));
    WriteFile(dir, QStringLiteral("QSTAT.BIN"), Bytes(AMeter.Statistics()));
    WriteFile(dir, QStringLiteral("QSTATDT.BIN"), Bytes(AMeter.StatisticsDT()));
}

QStringList SimWriteCards(const TSimOptions &AOptions)
{
    QStringList dirs;
    // Meters of 0 or fewer writes nothing and returns an empty list.
    for (int i = 0; i < AOptions.Meters; ++i) {
        const TSimMeter meter(SimMeterOptionsOf(AOptions, i));
        // Each meter is built fresh from the options, so the folder shows its starting state. With
        // several meters, each subfolder is named by the decimal serial number.
        const QString dir = AOptions.Meters == 1 ? AOptions.CardDir
                                                 : QDir(AOptions.CardDir).filePath(QString::number(
                                                       meter.ConfigFactory().serial_number));
        SimWriteCard(meter, dir);
        dirs << dir;
    }
    return dirs;
}
