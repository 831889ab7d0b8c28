// `SemiToneToFreqMapping`: n equal-tempered semitone steps starting at the frequency f0, spread over
// the normalised range: x = 0 gives f0, x = 1 gives f0 * 2^((n - 1) / 12) (for example f0 = 8.1758
// and n = 128 cover the MIDI notes 0 to 127 in hertz).
//
// The curve value is the plain frequency (`IsAbsolute`), the holder's range is not used.
// f0 = 0 or n = 1 are not rejected (they give infinities or NaNs). Immutable; real-time safe.
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Norvane::MappingTools {

class SemiToneToFreqMapping : public IPotardMapping
{
public:
    SemiToneToFreqMapping(float baseFrequency, float stepCount);

    float Map(float x) const override;
    float Unmap(float v) const override;
    float GetCurve() const override { return mBaseFrequency; }
    // The number of semitone steps n.
    float GetSecondParam() const override { return mSpan + 1.0f; }
    bool IsAbsolute() const override { return true; }

private:
    float mBaseFrequency;
    float mSpan;          // n - 1 semitones from the first to the last step
    float mOneTwelfth;
    float mInvBaseFrequency;
    float mInvSpan;
};

} // namespace Norvane::MappingTools
