#pragma once
// CSV recording of the live measurement history: one semicolon-separated
// line per record, the numbers scaled and formatted as the page shows them,
// 7-bit text with CR LF. Each row is handed to the operating system as soon
// as it is written, so a crash of the program loses at most that row.
//
// Not thread-safe; owned by the page (or rovav-cli) on one thread.

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <stdexcept>

class TMeasurementHistory;
class TVAWScale;

// Failure to create or write the recording; the message is for the user.
class EMeasurementLogError : public std::runtime_error
{
public:
    explicit EMeasurementLogError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

class TMeasurementLog
{
public:
    static constexpr int kFieldCount = 38;

    TMeasurementLog() = default;
    ~TMeasurementLog();
    TMeasurementLog(const TMeasurementLog &) = delete;
    TMeasurementLog &operator=(const TMeasurementLog &) = delete;

    // The first line of a new file, without CR LF.
    static QByteArray HeaderLine();
    // One row with CR LF.
    static QByteArray FormatRow(const TVAWScale &AScale, const TDUR207_measurement_values &AData, TDateTime ADT);

    // Stops any running recording, creates (replaces) the file and writes
    // one row for every history entry, oldest first. Throws
    // EMeasurementLogError when the file cannot be created or written; no
    // recording runs afterwards then.
    void StartLog(const QString &AFileName, const TMeasurementHistory &AHistory, const TVAWScale &AScale);
    // Nothing without a recording; the header goes first into an empty
    // file. Throws EMeasurementLogError on a write error and leaves the
    // recording running: the caller stops it.
    void WriteLogRow(const TDUR207_measurement_values &AData, TDateTime ADT, const TVAWScale &AScale);
    void StopLog();

    bool IsActive() const { return FLogStream != nullptr; }
    QString FileName() const { return FLogStream ? FLogStream->fileName() : QString(); }

private:
    void WriteChunk(const QByteArray &AChunk);

    std::unique_ptr<QFile> FLogStream;
};
