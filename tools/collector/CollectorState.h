#pragma once
// TCollectorState: what the collector last learnt about each meter (the
// live snapshot, whether it answered, read errors by kind, how far the
// archive lags behind it, gaps found) and collector-wide counters. The
// links write into it as they go; the metrics endpoint and the MQTT
// publisher read it. Nothing here talks to a meter: a scrape costs no
// request.
//
// Threading: lives on the collector's thread; read and written there only.

#include "archive/Archive.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <limits>
#include <map>

struct TCollectorMeterState
{
    QString Serial;
    QString Caption;
    QString Product;
    QString Firmware;
    bool Up = false;          // the last attempt to read it succeeded
    bool HaveLive = false;    // Live holds a snapshot
    TArchiveLive Live;
    qint64 LastReadUtcMs = 0; // last successful read (ms since the epoch), 0: none yet
    std::map<QString, uint64_t> Errors; // read errors by kind
    double ArchiveLagSeconds = std::numeric_limits<double>::quiet_NaN(); // NaN: not known yet
    uint64_t Gaps = 0;        // gap rows written in this run
};

struct TCollectorCounters
{
    int Links = 0;
    int Queue = 0;            // meters waiting in the passes in flight
    uint64_t Batches = 0;     // transactions committed
    uint64_t DatabaseErrors = 0;
};

class TCollectorState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The meter, created on first mention. Serials are the meters'
    // identities; the map also holds meters never identified (by entry key,
    // with an empty Serial).
    TCollectorMeterState &Meter(const QString &ASerial);
    const std::map<QString, TCollectorMeterState> &Meters() const { return FMeters; }
    TCollectorCounters &Counters() { return FCounters; }
    const TCollectorCounters &Counters() const { return FCounters; }

    // Reports from the links.
    void Identified(const QString &ASerial, const QString &ACaption, const TArchiveMeter &AMeter);
    void LiveTaken(const QString &ASerial, const TArchiveLive &ALive);
    void ReadOk(const QString &ASerial);
    void ReadFailed(const QString &ASerial, const QString &AKind);
    // A meter that failed before it told its serial: kept under AEntryKey
    // (its link and unit) with an empty serial, so it shows as down, until
    // Identified names its entry.
    void EntryFailed(const QString &AEntryKey, const QString &ACaption, const QString &AKind);
    void Identified(const QString &ASerial, const QString &ACaption, const TArchiveMeter &AMeter,
                    const QString &AEntryKey);

signals:
    // A new snapshot of ASerial is in the state.
    void SnapshotChanged(const QString &ASerial);
    // ASerial started or stopped answering.
    void AvailabilityChanged(const QString &ASerial, bool AUp);

private:
    std::map<QString, TCollectorMeterState> FMeters;
    TCollectorCounters FCounters;
};
