// Bit sets of the modulation matrix: DestinationSetOf<D> (D destinations in 64-bit words) and
// SourceSet (a plain mask over at most 32 sources).
//
// Destination d is bit d % 64 of word d / 64; bits at or above D are never set, so a whole-set
// operation may work word by word. Iteration (ForEach) walks the set bits in ascending order.
//
// Plain data; every operation is real-time safe.
#pragma once

#include <bit>
#include <cstdint>

namespace Norvane::dsp {

using SourceSet = uint32_t;

template <uint32_t D>
struct DestinationSetOf
{
    static constexpr uint32_t kNumWords = (D + 63) / 64;
    static constexpr uint64_t kLastWordMask = (D % 64) == 0 ? ~uint64_t{0} : (uint64_t{1} << (D % 64)) - 1;

    uint64_t mWords[kNumWords] = {};

    static constexpr DestinationSetOf All() noexcept
    {
        DestinationSetOf set;
        for (uint32_t w = 0; w < kNumWords; ++w)
            set.mWords[w] = ~uint64_t{0};
        set.mWords[kNumWords - 1] = kLastWordMask;
        return set;
    }

    constexpr bool Contains(uint32_t d) const noexcept { return ((mWords[d >> 6] >> (d & 63)) & 1u) != 0; }
    constexpr void Add(uint32_t d) noexcept { mWords[d >> 6] |= uint64_t{1} << (d & 63); }
    constexpr void Remove(uint32_t d) noexcept { mWords[d >> 6] &= ~(uint64_t{1} << (d & 63)); }
    constexpr void Assign(uint32_t d, bool on) noexcept { on ? Add(d) : Remove(d); }

    constexpr bool IsEmpty() const noexcept
    {
        for (uint32_t w = 0; w < kNumWords; ++w)
            if (mWords[w] != 0)
                return false;
        return true;
    }
    constexpr void Clear() noexcept
    {
        for (uint32_t w = 0; w < kNumWords; ++w)
            mWords[w] = 0;
    }
    constexpr uint32_t Count() const noexcept
    {
        uint32_t count = 0;
        for (uint32_t w = 0; w < kNumWords; ++w)
            count += static_cast<uint32_t>(std::popcount(mWords[w]));
        return count;
    }

    constexpr DestinationSetOf& operator|=(const DestinationSetOf& other) noexcept
    {
        for (uint32_t w = 0; w < kNumWords; ++w)
            mWords[w] |= other.mWords[w];
        return *this;
    }
    constexpr DestinationSetOf operator|(const DestinationSetOf& other) const noexcept
    {
        DestinationSetOf result = *this;
        result |= other;
        return result;
    }
    constexpr DestinationSetOf operator&(const DestinationSetOf& other) const noexcept
    {
        DestinationSetOf result;
        for (uint32_t w = 0; w < kNumWords; ++w)
            result.mWords[w] = mWords[w] & other.mWords[w];
        return result;
    }
    /// The members of this set that are not in other.
    constexpr DestinationSetOf Without(const DestinationSetOf& other) const noexcept
    {
        DestinationSetOf result;
        for (uint32_t w = 0; w < kNumWords; ++w)
            result.mWords[w] = mWords[w] & ~other.mWords[w];
        return result;
    }
    constexpr bool operator==(const DestinationSetOf& other) const noexcept
    {
        for (uint32_t w = 0; w < kNumWords; ++w)
            if (mWords[w] != other.mWords[w])
                return false;
        return true;
    }

    /// Calls function(d) for every member, ascending; empty words cost one test each.
    template <typename Function>
    void ForEach(Function&& function) const
    {
        for (uint32_t w = 0; w < kNumWords; ++w)
        {
            uint64_t bits = mWords[w];
            while (bits != 0)
            {
                const auto bit = static_cast<uint32_t>(std::countr_zero(bits));
                function(w * 64 + bit);
                bits &= bits - 1;
            }
        }
    }
};

} // namespace Norvane::dsp
