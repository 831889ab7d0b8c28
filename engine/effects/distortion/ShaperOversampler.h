// ShaperOversampler: runs a static curve at twice the sample rate between two fixed fourth-order
// low-pass filters, for one channel (the waveshaper and the wavefolder own one per channel).
//
// Every input sample makes two passes at the doubled rate: pass 0 carries the sample, pass 1 a zero
// (zero stuffing). Each pass goes through the up-sampling filter, the curve and the down-sampling
// filter; the output of pass 0 is the result and pass 1 only advances the filters. Both filters
// share the denominator 1 - 1.151526 z^-1 + 1.3424125 z^-2 - 0.762187 z^-3 + 0.26461843 z^-4 (a
// fourth-order low-pass whose pass band ends near 0.24 of the doubled rate, just below the base
// rate's Nyquist frequency); the numerators are 0.086664736 (1 + z^-1)^4 (gain 2 at DC, making up
// for the stuffed zeros) and 0.043332368 (1 + z^-1)^4 (gain 1). Transposed direct form II.
//
// The curve is any callable float(float); it sees the up-sampled values in order, so a curve with
// memory (antiderivative anti-aliasing) works unchanged.
// Real time: plain state, no allocation, never throws.
#pragma once

namespace Norvane::dsp {

class ShaperOversampler
{
public:
    void Clear() noexcept
    {
        for (int k = 0; k < 4; ++k)
            mUp[k] = mDown[k] = 0.0f;
    }

    template <typename Curve>
    float Process(float input, Curve&& curve) noexcept
    {
        const float kept = Pass(input, curve);
        Pass(0.0f, curve);
        return kept;
    }

private:
    template <typename Curve>
    float Pass(float v, Curve& curve) noexcept
    {
        const float y = 0.086664736f * v + mUp[0];
        mUp[0] = 1.151526f * y + 0.34665895f * v + mUp[1];
        mUp[1] = 0.5199884f * v - 1.3424125f * y + mUp[2];
        mUp[2] = 0.762187f * y + 0.34665895f * v + mUp[3];
        mUp[3] = 0.086664736f * v - 0.26461843f * y;

        const float z = curve(y);

        const float r = 0.043332368f * z + mDown[0];
        mDown[0] = 1.151526f * r + 0.17332947f * z + mDown[1];
        mDown[1] = 0.2599942f * z - 1.3424125f * r + mDown[2];
        mDown[2] = 0.762187f * r + 0.17332947f * z + mDown[3];
        mDown[3] = 0.043332368f * z - 0.26461843f * r;
        return r;
    }

    float mUp[4] = {};
    float mDown[4] = {};
};

} // namespace Norvane::dsp
