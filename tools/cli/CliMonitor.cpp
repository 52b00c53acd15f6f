#include "CliMonitor.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207FrameNames.h"
#include "modbus/ModbusMonitor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace cli {

namespace {

// Lives on the client's thread; drains the ring every 100 ms, so the file
// grows while a long verb runs and nothing is lost as long as fewer than
// the ring's capacity of frames pass in that time.
class TMonitorFileWriter : public QObject
{
public:
    TMonitorFileWriter(TDUR207Client &AClient, std::unique_ptr<QFile> AFile)
        : QObject(&AClient), FFile(std::move(AFile)), FOut(FFile.get())
    {
        FMonitor->SetDecoder(DUR207MonitorDecoder());
        AClient.SetMonitor(FMonitor);
        FTimer.setInterval(100);
        connect(&FTimer, &QTimer::timeout, this, [this] { Drain(); });
        FTimer.start();
    }
    // The client's worker has stopped when its QObject part deletes us.
    ~TMonitorFileWriter() override
    {
        Drain();
        for (const QString &line : FMonitor->StatsLines())
            FOut << "# " << line << "\n";
        FOut.flush();
        if (FFile->error() != QFile::NoError)
            QTextStream(stderr) << "rovav-cli: "
                                << QCoreApplication::translate("CliMonitor", "soubor komunikace %1: %2")
                                       .arg(FFile->fileName(), FFile->errorString())
                                << "\n";
    }

private:
    void Drain()
    {
        for (const TModbusFrame &f : FMonitor->Frames({}, FLastSeq)) {
            // A request is written once its outcome is known, next to its answer.
            if (f.Dir == mfdTx && !f.Done)
                break;
            FOut << FMonitor->TextLine(f) << "\n";
            FLastSeq = f.Seq;
        }
        FOut.flush();
    }

    std::shared_ptr<TModbusMonitor> FMonitor = std::make_shared<TModbusMonitor>(TModbusMonitor::kDefaultCapacity);
    std::unique_ptr<QFile> FFile;
    QTextStream FOut;
    QTimer FTimer;
    uint64_t FLastSeq = 0;
};

} // namespace

QString AttachMonitorFile(TDUR207Client &AClient, const QString &AFile)
{
    auto file = std::make_unique<QFile>(AFile);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return QCoreApplication::translate("CliMonitor", "soubor komunikace %1 nelze zapsat: %2")
            .arg(AFile, file->errorString());
    new TMonitorFileWriter(AClient, std::move(file)); // owned by the client
    return {};
}

} // namespace cli
