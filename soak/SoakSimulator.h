#pragma once
// TSoakSimulator: dur207-sim as a separate process on 127.0.0.1 (a free TCP
// port, optionally also on a serial device), so its memory and any crash of
// it stay apart from the viewer's. Stopped by its process id when the
// object ends. User-interface thread only.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>

class TSoakSimulator
{
public:
    TSoakSimulator() = default;
    ~TSoakSimulator() { Stop(); }
    TSoakSimulator(const TSoakSimulator &) = delete;
    TSoakSimulator &operator=(const TSoakSimulator &) = delete;

    // Starts AProgram with AArgs plus "--tcp 127.0.0.1:0" and waits for the
    // port it announces; false with Error() set when it does not come up.
    // Its output goes to files in ALogDir, so nothing it writes is buffered
    // in this process (and counted in its memory).
    bool Start(const QString &AProgram, const QStringList &AArgs, const QString &ALogDir);
    void Stop();

    uint16_t TcpPort() const { return FTcpPort; }
    qint64 Pid() const { return FProcess.processId(); }
    bool Running() const { return FProcess.state() == QProcess::Running; }
    QString Error() const { return FError; }
    // Resident size of the simulator process in kB, -1 when it is gone.
    long RssKb() const;
    // The last lines the simulator wrote on stderr.
    QString ErrorOutput() const;

private:
    QProcess FProcess;
    QString FErrFile;
    uint16_t FTcpPort = 0;
    QString FError;
};

// A socat pseudo-terminal pair: the simulator's serial line on one end, the
// viewer's on the other. Its process id is known, so a watchdog can stop it.
class TSoakPtyPair
{
public:
    TSoakPtyPair() = default;
    ~TSoakPtyPair() { Stop(); }
    TSoakPtyPair(const TSoakPtyPair &) = delete;
    TSoakPtyPair &operator=(const TSoakPtyPair &) = delete;

    // False when socat is missing or announced no pair within 5 s.
    bool Start();
    void Stop();
    qint64 Pid() const { return FProcess.processId(); }
    QStringList Paths;

private:
    QProcess FProcess;
};
