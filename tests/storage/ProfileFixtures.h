#pragma once
// Small builders of profile records for the storage view tests.

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"
#include "storage/ProfileView.h"

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

// QFETCH as an expression, for table columns used only once.
#define FETCHED(TYPE, NAME) (*static_cast<TYPE *>(QTest::qData(#NAME, ::qMetaTypeId<TYPE>())))

namespace fixtures {

inline uint32_t Packed(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0)
{
    return PackDateTimeParts(AYear, AMonth, ADay, AHour, AMinute, ASecond);
}

inline TDUR207_filerec_aggregated Agg(uint32_t APacked, float AUrms = 230.0f)
{
    TDUR207_filerec_aggregated r{};
    r.header.datetime = APacked;
    r.avg.Urms = AUrms;
    r.max.Urms = AUrms + 5;
    r.min.Urms = AUrms - 5;
    return r;
}

// A P1 record from (id, value) pairs; ids 36 and 37 take the value as u32.
struct TItem
{
    uint8_t Id;
    double Value;
};

inline TDUR207_filerec_mstream Stream(uint32_t APacked, std::initializer_list<TItem> AItems)
{
    TDUR207_filerec_mstream r{};
    r.header.datetime = APacked;
    for (const TItem &it : AItems) {
        TDUR207_mstream_item &dst = r.items[r.count++];
        dst.id = it.Id;
        if (it.Id >= TDUR207_mstream_item::kIdEvents) {
            const uint32_t u = static_cast<uint32_t>(it.Value);
            std::memcpy(dst.value, &u, 4);
        } else {
            const float f = static_cast<float>(it.Value);
            std::memcpy(dst.value, &f, 4);
        }
    }
    return r;
}

} // namespace fixtures
