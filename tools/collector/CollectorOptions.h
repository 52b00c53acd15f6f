#pragma once
// Command line of rovav-collector, parsed into plain settings so tests can
// build the same settings without a command line.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class ECollectorUsage : public std::invalid_argument
{
public:
    explicit ECollectorUsage(const QString &AMessage) : std::invalid_argument(AMessage.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct TCollectorOptions
{
    QString ListFile;
    QString DbUrl;                          // empty: the default archive
    std::vector<uint16_t> Profiles{1, 2, 3, 4};
    int LiveInterval = 60;                  // seconds; 0: no live snapshots
    int Jobs = 16;                          // links served in parallel
    QString MetricsHost = QStringLiteral("127.0.0.1"); // --metrics [HOST:]PORT
    int MetricsPort = -1;                   // -1: no endpoint; 0: any free port (named on stdout)
    QString MqttUrl;                        // mqtt://HOST:PORT or mqtts://HOST:PORT; empty: none
    QString MqttCaFile;                     // mqtts: the CA certificates to trust
    QString MqttCredentials;                // file with "user" and "password" lines, mode 0600
    bool Once = false;
    bool Verbose = false;
    bool Help = false;
};

// Exit codes: every meter read / some meters failed / usage error.
constexpr int kCollectorExitOk = 0;
constexpr int kCollectorExitFatal = 1; // the list or the archive could not be opened at all
constexpr int kCollectorExitUsage = 2;
constexpr int kCollectorExitSomeFailed = 3;

// Throws ECollectorUsage with a message naming the bad option.
TCollectorOptions ParseCollectorOptions(const QStringList &AArgs);
QString CollectorUsage();
