#include "engine/effects/modulation/PhaserCore.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr float kTwoPi = 6.28318531f;

} // namespace

const float PhaserCore::kFeedbackGainCurve[kCurvePoints] = {
    1.05925f, 1.05844f, 1.05763f, 1.05682f, 1.05601f, 1.0552f,  1.05439f, 1.05358f, 1.05277f, 1.05196f, 1.05115f,
    1.05035f, 1.04954f, 1.04874f, 1.04793f, 1.04713f, 1.04633f, 1.04552f, 1.04472f, 1.04392f, 1.04312f, 1.04232f,
    1.04152f, 1.04072f, 1.03992f, 1.03912f, 1.03648f, 1.03384f, 1.03121f, 1.02858f, 1.02597f, 1.02336f, 1.02075f,
    1.01815f, 1.01556f, 1.01298f, 1.0104f,  1.00783f, 1.00526f, 1.00271f, 1.00015f, 0.99761f, 0.99507f, 0.99254f,
    0.99001f, 0.98749f, 0.98498f, 0.98247f, 0.97997f, 0.97748f, 0.97499f, 0.96924f, 0.96353f, 0.95786f, 0.95221f,
    0.9466f,  0.94102f, 0.93548f, 0.92997f, 0.92449f, 0.91904f, 0.91271f, 0.90643f, 0.90019f, 0.89399f, 0.88784f,
    0.88173f, 0.87566f, 0.86963f, 0.86364f, 0.8577f,  0.84853f, 0.83946f, 0.83049f, 0.82161f, 0.81283f, 0.80291f,
    0.79311f, 0.78343f, 0.77387f, 0.76442f, 0.75278f, 0.74131f, 0.72778f, 0.71231f, 0.69716f, 0.68444f, 0.67194f,
    0.65564f, 0.63582f, 0.6166f,  0.59452f, 0.57324f, 0.54639f, 0.52079f, 0.49166f, 0.45709f, 0.41687f, 0.36308f,
    0.2873f,  0.2873f};

void PhaserCore::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mTwiceSampleRate = 2.0f * sampleRate;
    AllocateBlockBuffers(blockSize, mBufferArray, mFeedback, mChainGain, mGain, mNormalizer, mCoefficients);
    for (SmootherSRL& slew : mCoefficientSlew)
    {
        slew.mTime = 0.01f;
        slew.mSpan = 1.0f;
        slew.mSampleRate = sampleRate;
        slew.mStepLength = 1;
        slew.UpdateCoefficients();
    }
    for (SmootherInterpLPF* smoother : {&mFeedbackSmoother, &mGainSmoother})
    {
        smoother->mTime = 0.01;
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = 1;
        smoother->SetRampLength(static_cast<uint32_t>(blockSize));
        smoother->UpdateCoefficients();
    }
}

void PhaserCore::Clear(float feedback, float gain, float freqHz)
{
    mFeedbackSmoother.Reset(feedback);
    mGainSmoother.Reset(gain);
    SetStaticFrequency(freqHz);
    for (SmootherSRL& slew : mCoefficientSlew)
        slew.Reset(mStaticCoefficient);
    ClearChains();
}

void PhaserCore::ClearChains() noexcept
{
    for (Chain& chain : mChains)
        chain = Chain{};
}

float PhaserCore::CoefficientFor(float freqHz) const noexcept
{
    const float w = kTwoPi * freqHz;
    return (mTwiceSampleRate - w) / (mTwiceSampleRate + w);
}

void PhaserCore::SetStaticFrequency(float freqHz) noexcept
{
    mStaticCoefficient = CoefficientFor(freqHz);
}

void PhaserCore::SetPoles(uint32_t poles) noexcept
{
    mPoles = std::min(std::max(poles, 1u), kMaxPoles);
    ClearChains();
}

float PhaserCore::FeedbackGain(float feedback) noexcept
{
    const float x = 100.0f * feedback;
    // The last interval ends at point 100; feedback never exceeds 0.99, the clamp only guards it.
    const float whole = std::min(std::max(std::trunc(x), 0.0f), static_cast<float>(kCurvePoints - 2));
    const auto i = static_cast<uint32_t>(whole);
    return kFeedbackGainCurve[i] + (kFeedbackGainCurve[i + 1] - kFeedbackGainCurve[i]) * (x - whole);
}

void PhaserCore::Process(const ProcessContext& context, float gain, float feedback, float coefficientLeft,
                         float coefficientRight)
{
    const uint32_t n = context.mNumSamples;
    mGainSmoother.SetTarget(gain);
    mGainSmoother.RenderBlock(mGain, n);
    const uint32_t n4 = n & ~3u;
    for (uint32_t k = 0; k < n4; ++k)
        mNormalizer[k] = 1.0f / (1.0f + mGain[k]);
    mFeedbackSmoother.SetTarget(feedback);
    mFeedbackSmoother.RenderBlock(mFeedback, n);
    for (uint32_t k = 0; k < n; ++k)
        mChainGain[k] = FeedbackGain(mFeedback[k]);

    const float targets[2] = {coefficientLeft, coefficientRight};
    for (uint32_t c = 0; c < 2; ++c)
    {
        mCoefficientSlew[c].SetTarget(targets[c]);
        mCoefficientSlew[c].RenderBlock(mCoefficients[c], n);
    }

    const uint32_t last = mPoles - 1;
    for (uint32_t c = 0; c < 2; ++c)
    {
        const float* in = context.mInputs[c];
        float* out = context.mOutputs[c];
        const float* coefficient = mCoefficients[c];
        Chain& chain = mChains[c];
        for (uint32_t k = 0; k < n; ++k)
        {
            const float a = coefficient[k];
            const float x = in[k];
            const float u = x + mFeedback[k] * chain.mPreviousOutput[last];
            // Section j's previous input is section j-1's previous output (the first's is kept apart).
            float stageIn = u;
            float previousIn = chain.mPreviousInput;
            for (uint32_t j = 0; j <= last; ++j)
            {
                const float y = previousIn - a * (stageIn - chain.mPreviousOutput[j]);
                previousIn = chain.mPreviousOutput[j];
                chain.mPreviousOutput[j] = y;
                stageIn = y;
            }
            chain.mPreviousInput = u;
            out[k] = (x + mGain[k] * mChainGain[k] * stageIn) * mNormalizer[k];
        }
    }
}

} // namespace Norvane::dsp
