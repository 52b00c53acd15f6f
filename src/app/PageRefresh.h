#pragma once
// The reads a sink of the meter session (a page) can ask for on a polling
// pass, and the rule that turns the sinks' wishes into the reads actually
// sent. Plain values; used where the session runs.

#include <cstdint>
#include <initializer_list>
#include <vector>

// The ordinal is the bit number in TPageZurRefreshDataSet and the order in
// which the reads are sent.
enum TPageZurRefreshData : uint8_t {
    refresh_disable = 0,
    refresh_config_factory,
    refresh_config_user,
    refresh_rtc,
    refresh_measurement_values,
    refresh_status,
    refresh_energy,
    refresh_statistics,
    refresh_statistics_dt,
    refresh_statistics_MB,
    refresh_storage_info,
    refresh_fw_update_info,
    refresh_dft_hr_i,
    refresh_dft_hr_u,
};
constexpr int kPageZurRefreshDataCount = 14;

// A 16-bit set of TPageZurRefreshData.
class TPageZurRefreshDataSet
{
public:
    constexpr TPageZurRefreshDataSet() = default;
    constexpr TPageZurRefreshDataSet(std::initializer_list<TPageZurRefreshData> AMembers)
    {
        for (auto m : AMembers)
            Include(m);
    }
    static constexpr TPageZurRefreshDataSet FromBits(uint16_t ABits)
    {
        TPageZurRefreshDataSet s;
        s.FBits = ABits;
        return s;
    }

    constexpr void Include(TPageZurRefreshData AMember) { FBits |= Bit(AMember); }
    constexpr void Exclude(TPageZurRefreshData AMember) { FBits &= static_cast<uint16_t>(~Bit(AMember)); }
    constexpr bool Contains(TPageZurRefreshData AMember) const { return (FBits & Bit(AMember)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Clear() { FBits = 0; }
    constexpr uint16_t Bits() const { return FBits; }

    TPageZurRefreshDataSet &operator<<(TPageZurRefreshData AMember)
    {
        Include(AMember);
        return *this;
    }
    constexpr bool operator==(const TPageZurRefreshDataSet &) const = default;

private:
    static constexpr uint16_t Bit(TPageZurRefreshData AMember)
    {
        return AMember < 16 ? static_cast<uint16_t>(1u << AMember) : 0;
    }
    uint16_t FBits = 0;
};
static_assert(sizeof(TPageZurRefreshDataSet) == 2);

// The reads one refresh pass sends for the set the pages built: nothing when
// refresh_disable is in it, the two configuration reads when it is empty,
// otherwise its read members in ordinal order.
std::vector<TPageZurRefreshData> RefreshPassReads(TPageZurRefreshDataSet ASet);
