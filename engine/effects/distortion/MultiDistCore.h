// MultiDistCore: the signal path of the multi-distortion without its parameters.
//
// Per channel: the driven signal (drive in dB turned into gains four at a time, optional feedback
// input added) is up-sampled by two with the channel's IIR resampler (or copied when oversampling is
// off), shaped in place by the current curve (MultiDistCurves), optionally with first-order
// antiderivative anti-aliasing, down-sampled back, copied to the feedback output when one is given,
// and scaled by the output gain and the compensation gain.
//
// The anti-aliasing keeps, per channel, the previous curve input p and the antiderivative at p,
// F(p); whenever the curve changes or anti-aliasing is switched on the owner calls RefreshMemories
// so that the quotient always pairs p with F(p) of the curve in use.
//
// Init allocates (buffers, resamplers); everything else is audio-thread code without allocation.
// The resamplers read their designs from the engine tables (BuildEngineTables must have run).
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/resampler/Resampler.h"

#include <cstdint>

namespace Norvane::dsp {

class MultiDistCore
{
public:
    static constexpr float kAntiAliasThreshold = 0.0001f;

    MultiDistCore();

    /// Sizes the work buffers for blocks of up to blockSize samples.
    void Init(int blockSize);
    /// Resampler histories and anti-aliasing memories to zero.
    void Clear() noexcept;
    /// Recomputes F(p) of both channels for the current curve.
    void RefreshMemories() noexcept;

    /// Selects the curve (0 .. 15); with anti-aliasing on, F(p) follows.
    void SetCurve(int curve) noexcept;
    int GetCurve() const noexcept { return mCurve; }
    /// Switches anti-aliasing; switching it on refreshes F(p).
    void SetAntiAliasing(bool on) noexcept;

    /// Shapes values[0 .. count) in place with the channel's memories.
    void ShapeInPlace(int channel, float* values, uint32_t count) noexcept;

    /// One channel: out = shape(drive x + feedbackIn) outGain comp; feedbackOut gets the shaped
    /// signal before the gains. driveDb holds n values in dB; outGain and comp may be null (unity).
    void ProcessChannel(int channel, const float* in, const float* feedbackIn, float* out, float* feedbackOut,
                        uint32_t n, const float* driveDb, const float* outGain, const float* comp) noexcept;

    bool mOversampling = true;

private:
    int mCurve = 1;
    bool mAntiAliasing = false;
    float mPrevious[2] = {0.0f, 0.0f};
    double mPreviousF[2] = {0.0, 0.0};
    Resampler mResampler[2];
    BlockBufferArray mBlockBuffers;
    float* mDriveGain = nullptr;
    float* mDriven = nullptr;
    BlockBufferArray mShapeBuffers;
    float* mShape = nullptr;
};

} // namespace Norvane::dsp
