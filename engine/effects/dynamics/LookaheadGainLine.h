// LookaheadGainLine: the delay line of a look-ahead compressor's gains.
//
// A DelayLineBase<float> that can also rewrite gains it already holds: when the newest gain drops
// below the queued ones, the compressor replaces the queued gains by a straight line from the
// applied gain to the new one, so the drop starts early instead of arriving as a step. Entries that
// were never written since the last Clear are left alone (they read as 0, below any gain).
//
// Real time: Overwrite and RampQueuedGains never allocate and never throw.
#pragma once

#include "engine/dsp/units/DelayLineBase.h"

#include <cstdint>

namespace Norvane::dsp {

class LookaheadGainLine : public DelayLineBase<float>
{
public:
    /// Writes `gain` into the sample written `delay` writes ago; false when that one is unwritten.
    bool Overwrite(int32_t delay, float gain) noexcept
    {
        if (mLength <= 0)
            return false;
        const int32_t index = Wrap(mWrite - delay);
        if (index >= mUnwrittenBegin && index < mUnwrittenEnd)
            return false;
        mData[index] = gain;
        return true;
    }

    /// Call right after writing `newest`, with `applied` the gain leaving the line this sample
    /// (written `length` samples before `newest`). Walks back from the gain written just before
    /// `newest` and lowers each queued gain above the line from `newest` to `applied`; the first
    /// gain that is not above the line stops the walk.
    void RampQueuedGains(int32_t length, float newest, float applied) noexcept
    {
        if (length <= 1 || !(SampleAt(2) > newest))
            return;
        const float span = newest - applied;
        const float invLength = 1.0f / static_cast<float>(length);
        for (int32_t l = 2; l <= length; ++l)
        {
            const float line = (1.0f - static_cast<float>(l - 1) * invLength) * span + applied;
            // The gain written l - 1 samples before `newest` sits at delay l.
            if (!(SampleAt(l) > line))
                break;
            Overwrite(l, line);
        }
    }
};

} // namespace Norvane::dsp
