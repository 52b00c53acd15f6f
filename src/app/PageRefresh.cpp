/*
 * Turns the set of reads the pages asked for into the ordered list that one polling pass sends.
 */
#include "app/PageRefresh.h"

std::vector<TPageZurRefreshData> RefreshPassReads(TPageZurRefreshDataSet ASet)
{
    std::vector<TPageZurRefreshData> reads;
    if (ASet.Contains(refresh_disable))
        return reads;
    if (ASet.IsEmpty())
        ASet = {refresh_config_factory, refresh_config_user};
    // Starting after refresh_disable keeps that flag out of the list.
    for (int i = refresh_config_factory; i < kPageZurRefreshDataCount; ++i) {
        const auto m = static_cast<TPageZurRefreshData>(i);
        if (ASet.Contains(m))
            reads.push_back(m);
    }
    return reads;
}
