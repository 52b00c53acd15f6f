/*
 * Keeps each meter's state in a map keyed by serial, or by entry key for a meter that failed
 * before it was identified. The links' reports update entries, creating them on first mention.
 * Signals go out only for a new snapshot or a real change of availability.
 */
#include "CollectorState.h"

#include <QDateTime>

TCollectorMeterState &TCollectorState::Meter(const QString &ASerial)
{
    auto it = FMeters.find(ASerial);
    if (it == FMeters.end()) {
        // A new entry gets its key as Serial, so key and Serial agree for meters found this way.
        it = FMeters.emplace(ASerial, TCollectorMeterState{}).first;
        it->second.Serial = ASerial;
    }
    return it->second;
}

void TCollectorState::Identified(const QString &ASerial, const QString &ACaption, const TArchiveMeter &AMeter)
{
    TCollectorMeterState &m = Meter(ASerial);
    m.Caption = ACaption;
    m.Product = AMeter.Product;
    m.Firmware = AMeter.Firmware;
}

void TCollectorState::LiveTaken(const QString &ASerial, const TArchiveLive &ALive)
{
    // A snapshot is a successful read: the meter is up before its state
    // goes out, never shown offline beside fresh values.
    ReadOk(ASerial);
    TCollectorMeterState &m = Meter(ASerial);
    m.Live = ALive;
    m.HaveLive = true;
    emit SnapshotChanged(ASerial);
}

// A new meter starts with Up false, so its first success emits true. Further successes emit
// nothing.
void TCollectorState::ReadOk(const QString &ASerial)
{
    TCollectorMeterState &m = Meter(ASerial);
    m.LastReadUtcMs = QDateTime::currentMSecsSinceEpoch();
    if (!m.Up) {
        m.Up = true;
        emit AvailabilityChanged(ASerial, true);
    }
}

void TCollectorState::ReadFailed(const QString &ASerial, const QString &AKind)
{
    // Each kind starts from 0 in the map. A meter that never answered is already down, so its
    // first failure emits no signal.
    TCollectorMeterState &m = Meter(ASerial);
    ++m.Errors[AKind];
    if (m.Up) {
        m.Up = false;
        emit AvailabilityChanged(ASerial, false);
    }
}

void TCollectorState::EntryFailed(const QString &AEntryKey, const QString &ACaption, const QString &AKind)
{
    auto it = FMeters.find(AEntryKey);
    // No signal, and Up stays false, so the entry counts as down.
    if (it == FMeters.end())
        it = FMeters.emplace(AEntryKey, TCollectorMeterState{}).first; // Serial stays empty
    it->second.Caption = ACaption;
    ++it->second.Errors[AKind];
}

void TCollectorState::Identified(const QString &ASerial, const QString &ACaption, const TArchiveMeter &AMeter,
                                 const QString &AEntryKey)
{
    // The placeholder is erased only if its Serial is empty, so a real meter whose serial equals
    // the entry key is kept. Errors counted on the placeholder go with it.
    const auto it = FMeters.find(AEntryKey);
    if (it != FMeters.end() && it->second.Serial.isEmpty())
        FMeters.erase(it);
    Identified(ASerial, ACaption, AMeter);
}
