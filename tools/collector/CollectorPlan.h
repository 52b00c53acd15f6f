#pragma once
// What the collector reads over which connection, and when it tries again.
//
// A link is one connection: a serial port, or one TCP/UDP host and port.
// Meters behind one link (unit ids on one RS-485 line, or behind one TCP
// gateway) take turns on it; different links run in parallel. Plain values,
// no threads.

#include "devices/ZurList.h"

#include <QString>

#include <cstdint>
#include <vector>

// "Serial /dev/ttyUSB0", "TCP host:port", "UDP host:port": equal keys share
// one connection. Host names compare without case.
QString CollectorLinkKey(const TQALObj &AEntry);

struct TCollectorLinkPlan
{
    QString Key;
    std::vector<TQALObj> Meters; // in list order; one entry per unit id
};

// The links of a device list in the order of their first entry. Two entries
// with the same link and unit id reach the same meter: the first is kept.
std::vector<TCollectorLinkPlan> CollectorPlanLinks(const TQALList &AList);

// Growing waits after failures: AFirstMs, doubled after every further
// failure up to AMaxMs; a success starts over.
class TCollectorBackoff
{
public:
    TCollectorBackoff(int64_t AFirstMs, int64_t AMaxMs) : FFirst(AFirstMs), FMax(AMaxMs) {}
    // Notes a failure at ANowMs; returns the wait before the next try.
    int64_t Failed(int64_t ANowMs);
    void Succeeded() { FFailures = 0; FNextTry = 0; }
    bool Due(int64_t ANowMs) const { return ANowMs >= FNextTry; }
    int64_t NextTry() const { return FNextTry; }
    int Failures() const { return FFailures; }

private:
    int64_t FFirst, FMax;
    int FFailures = 0;
    int64_t FNextTry = 0;
};
