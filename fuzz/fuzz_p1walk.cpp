// The P1 item walk: records of any content (counts above the item array,
// ticks in any order, unknown ids) walk and turn into texts.
#include "storage/ProfileSeries.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    std::vector<TDUR207_filerec_mstream> records(ASize / sizeof(TDUR207_filerec_mstream) +
                                                 (ASize % sizeof(TDUR207_filerec_mstream) ? 1 : 0));
    if (!records.empty()) std::memcpy(records.data(), AData, ASize);
    const auto items = PSWalkStream(records);
    size_t itemCount = 0;
    for (const auto &r : records) itemCount += std::min<size_t>(r.count, TDUR207_filerec_mstream::kItemCount);
    if (items.size() > itemCount) __builtin_trap();
    (void)PSStreamTexts(items);
    return 0;
}
