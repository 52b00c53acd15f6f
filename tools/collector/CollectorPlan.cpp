/*
 * Splits a device list into links, one per shared connection, and works out growing retry waits.
 * CollectorLinkKey decides which entries share a connection, and CollectorPlanLinks groups the
 * entries under those keys.
 */
#include "CollectorPlan.h"

#include <algorithm>

QString CollectorLinkKey(const TQALObj &AEntry)
{
    switch (AEntry.PortType) {
    case qptSerial: return QStringLiteral("Serial %1").arg(AEntry.COMPort);
    // Host text is trimmed and lowercased, so " GW.local " and "gw.local" on one port give one
    // key.
    case qptTCP: return QStringLiteral("TCP %1:%2").arg(AEntry.Host.trimmed().toLower()).arg(AEntry.Port);
    case qptUDP: return QStringLiteral("UDP %1:%2").arg(AEntry.Host.trimmed().toLower()).arg(AEntry.Port);
    }
    // A port type outside the three cases gives an empty key, so all such entries fall into one
    // link.
    return {};
}

std::vector<TCollectorLinkPlan> CollectorPlanLinks(const TQALList &AList)
{
    std::vector<TCollectorLinkPlan> links;
    for (int i = 0; i < AList.Count(); ++i) {
        const TQALObj &entry = AList.Items(i);
        const QString key = CollectorLinkKey(entry);
        auto link = std::find_if(links.begin(), links.end(), [&](const auto &L) { return L.Key == key; });
        if (link == links.end()) {
            links.push_back({key, {}});
            link = std::prev(links.end());
        }
        const bool known = std::any_of(link->Meters.begin(), link->Meters.end(),
                                       [&](const TQALObj &M) { return M.UnitID == entry.UnitID; });
        if (!known)
            link->Meters.push_back(entry);
    }
    return links;
}

// With first 1000 and max 60000, the waits run 1000, 2000, 4000 and so on up to 32000, then 60000
// from the seventh failure on. Doubling stops once the wait reaches FMax, so a long run of
// failures cannot overflow.
int64_t TCollectorBackoff::Failed(int64_t ANowMs)
{
    int64_t wait = FFirst;
    for (int i = 0; i < FFailures && wait < FMax; ++i)
        wait *= 2;
    wait = std::min(wait, FMax);
    ++FFailures;
    FNextTry = ANowMs + wait;
    return wait;
}
