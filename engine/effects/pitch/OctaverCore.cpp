#include "engine/effects/pitch/OctaverCore.h"

#include <algorithm>
#include <cstring>

namespace Norvane::dsp {

OctaverCore::OctaverCore()
{
    mDryWet.mTime = 0.01;
    mFeedback.mTime = 0.05;
}

OctaverVoicePlan OctaverCore::PlanVoices(int32_t mode, float pitchShift, float detune, float feedback) noexcept
{
    OctaverVoicePlan plan;
    plan.mPitch1 = pitchShift;
    // Modes 1 and 2: the two pitches always add up to +12 or -12 semitones.
    if (mode == kModeOctaveUp)
        plan.mPitch2 = 12.0f - pitchShift;
    else if (mode == kModeOctaveDown)
        plan.mPitch2 = -pitchShift - 12.0f;
    else
        plan.mPitch2 = pitchShift;
    plan.mDetune1 = detune;
    plan.mDetune2 = -detune;
    plan.mFeedback1 = mode == kModeSingle ? feedback : 0.0f;
    return plan;
}

void OctaverCore::Init(float sampleRate, int blockSize)
{
    mBlockSize = static_cast<uint32_t>(std::max(blockSize, 1));
    for (SmootherInterpLPF* smoother : {&mDryWet, &mFeedback})
    {
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->UpdateCoefficients();
        smoother->SetRampLength(mBlockSize);
    }
    AllocateBlockBuffers(blockSize, mBufferArray, mWet, mDry, mFeedbackGain, mVoice1In, mVoice1Out, mVoice2In,
                         mVoice2Out);
}

void OctaverCore::ClearState() noexcept
{
    for (int c = 0; c < 2; ++c)
        for (float* buffer : {mVoice1In[c], mVoice1Out[c], mVoice2In[c], mVoice2Out[c]})
            std::fill(buffer, buffer + mBlockSize, 0.0f);
}

void OctaverCore::UpdateGains(int32_t mode, float dryWet, float feedback, bool reset) noexcept
{
    // The smoothers render whole padded slices (multiples of 4); only the first n values are used.
    const auto count = static_cast<uint32_t>(BlockSliceLength(static_cast<int>(mBlockSize)));
    mFeedback.SetTarget(mode == kModeSingle ? 0.0f : feedback);
    mFeedback.RenderBlock(mFeedbackGain, count);
    if (reset)
    {
        mDryWet.Reset(2.0f * dryWet);
        mFeedback.Reset(feedback);
    }
    mDryWet.SetTarget(2.0f * dryWet);
    mDryWet.RenderBlock(mWet, count);
    for (uint32_t k = 0; k < count; ++k)
    {
        const float w = mWet[k];
        mDry[k] = std::min(std::max(2.0f - w, 0.0f), 1.0f);
        mWet[k] = std::min(std::max(w, 0.0f), 1.0f);
    }
}

void OctaverCore::FeedVoice1(const float* inLeft, const float* inRight, uint32_t n) noexcept
{
    const float* input[2] = {inLeft, inRight != nullptr ? inRight : inLeft};
    for (int c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < n; ++k)
            mVoice1In[c][k] = input[c][k] + mFeedbackGain[k] * mVoice2Out[c][k];
}

void OctaverCore::FeedVoice2(uint32_t n) noexcept
{
    for (int c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < n; ++k)
            mVoice2In[c][k] = mVoice1Out[c][k] * mFeedbackGain[k];
}

void OctaverCore::SilenceVoice2() noexcept
{
    for (int c = 0; c < 2; ++c)
        std::fill(mVoice2Out[c], mVoice2Out[c] + mBlockSize, 0.0f);
}

void OctaverCore::Mix(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                      uint32_t n) noexcept
{
    const float* input[2] = {inLeft, inRight != nullptr ? inRight : inLeft};
    float* output[2] = {outLeft, outRight};
    for (uint32_t k = 0; k < n; ++k)
    {
        const float dry[2] = {input[0][k], input[1][k]};
        for (int c = 0; c < 2; ++c)
            output[c][k] = (mVoice1Out[c][k] + mVoice2Out[c][k]) * mWet[k] + dry[c] * mDry[k];
    }
}

} // namespace Norvane::dsp
