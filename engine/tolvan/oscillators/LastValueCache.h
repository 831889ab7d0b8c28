// LastValueCache: a pure float function's result for the last argument it was asked about.
//
// The oscillators turn per-block values (a level in dB, a pitch in semitones) into factors with
// library calls (pow, exp2) every block, although the value mostly stays put. Get compares the
// argument with the previous one bit for bit and calls the function only when it differs, so the
// result is exactly the one a call would give (a NaN argument is compared by its bits as well).
//
// Real time: no allocation, never throws (as long as the function does not). One owner, one thread.
#pragma once

#include <bit>
#include <cstdint>

namespace Norvane::Processor {

class LastValueCache
{
public:
    /// function(argument), recomputed only when the argument's bits differ from the last call's.
    template <typename Function>
    float Get(float argument, Function&& function) noexcept
    {
        const uint32_t bits = std::bit_cast<uint32_t>(argument);
        if (!mValid || bits != mArgumentBits)
        {
            mResult = function(argument);
            mArgumentBits = bits;
            mValid = true;
        }
        return mResult;
    }

private:
    uint32_t mArgumentBits = 0;
    float mResult = 0.0f;
    bool mValid = false;
};

} // namespace Norvane::Processor
