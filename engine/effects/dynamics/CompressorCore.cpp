#include "engine/effects/dynamics/CompressorCore.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {
constexpr float kSilenceDb = -140.0f;
constexpr float kDbPerNeper = 8.685889f;      // 20 / ln 10
constexpr float kNeperPerDb = 0.115129255f;  // ln 10 / 20

float DbToGain(float db) noexcept
{
    return std::exp(db * kNeperPerDb);
}
} // namespace

CompressorCore::CompressorCore(DynamicsTools::SmootherAR& levelSmoother,
                               DynamicsTools::SmootherAR& gainReductionSmoother)
    : mLevelSmoother(levelSmoother), mGainReductionSmoother(gainReductionSmoother)
{
    for (SmootherLPF* smoother : {&mInputGainSmoother, &mOutputGainSmoother, &mRatioSmoother, &mThresholdSmoother})
        smoother->mTime = 0.05;
    mWetSmoother.mTime = 0.01;
}

void CompressorCore::Init(float sampleRate, uint32_t blockSize)
{
    mSampleRate = sampleRate;
    AllocateBlockBuffers(static_cast<int>(blockSize), mBuffers, mWet);

    mWetSmoother.mSampleRate = sampleRate;
    mWetSmoother.mStepLength = 1;
    mWetSmoother.UpdateCoefficients();
    mWetSmoother.SetRampLength(blockSize);
    for (SmootherLPF* smoother : {&mInputGainSmoother, &mOutputGainSmoother, &mRatioSmoother, &mThresholdSmoother})
    {
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = blockSize;
        smoother->UpdateCoefficients();
    }

    // Room for the longest look-ahead (10 ms) plus a few samples.
    const int32_t length = 5 + static_cast<int32_t>(sampleRate * 0.0100000007f);
    for (auto& line : mInputLines)
        line.Resize(length);
    for (auto& line : mGainLines)
        line.Resize(length);
}

void CompressorCore::Clear(float inputGain, float outputGain, float ratio, float thresholdDb, float wet)
{
    mInputGainSmoother.Reset(inputGain);
    mOutputGainSmoother.Reset(outputGain);
    mRatioSmoother.Reset(ratio);
    mThresholdSmoother.Reset(thresholdDb);
    mWetSmoother.Reset(wet);
    mInputGain = inputGain;
    mOutputGain = outputGain;
    ClearDelayLines();
}

void CompressorCore::ClearDelayLines() noexcept
{
    for (auto& line : mInputLines)
        line.Clear();
    for (auto& line : mGainLines)
        line.Clear();
}

void CompressorCore::SetLookahead(bool enabled, float timeMs) noexcept
{
    if (!enabled)
    {
        mLookahead = 0;
        return;
    }
    // The lines hold 10 ms + 5 samples; keep the read inside them whatever the caller passes.
    const int32_t longest = mInputLines[0].GetLength() - 1;
    mLookahead = std::clamp(static_cast<int32_t>(timeMs * mSampleRate * 0.001f), 0, std::max(longest, 0));
}

void CompressorCore::StepGains() noexcept
{
    mInputGain = mInputGainSmoother.Next();
    mOutputGain = mOutputGainSmoother.Next();
}

float CompressorCore::GainReductionMeter(float e) noexcept
{
    return std::clamp(((3.465e-6f * e - 5.11e-4f) * e + 0.03486f) * e, 0.0f, 1.0f);
}

float CompressorCore::GainReduction(float level, float threshold, float slope) const noexcept
{
    const float overshootFactor = 1.0f - slope;
    const float delta = level - threshold;
    if (mHardKnee)
        return delta > 0.0f ? delta * overshootFactor : 0.0f;
    const float width = mKneeWidth;
    if (std::fabs(2.0f * delta) <= width)
    {
        const float into = delta + 0.5f * width;
        return overshootFactor * into * into / (2.0f * width);
    }
    return 2.0f * delta > width ? overshootFactor * delta : 0.0f;
}

float CompressorCore::ApplyLookahead(uint32_t pass, float gain) noexcept
{
    if (mLookahead <= 0)
        return gain;
    LookaheadGainLine& line = mGainLines[pass];
    const float applied = line.SampleAt(mLookahead);
    line.Write(gain);
    line.RampQueuedGains(mLookahead, gain, applied);
    return applied;
}

float CompressorCore::Delayed(uint32_t channel, float x) noexcept
{
    if (mLookahead <= 0)
        return x;
    DelayLineBase<float>& line = mInputLines[channel];
    const float delayed = line.SampleAt(mLookahead);
    line.Write(x);
    return delayed;
}

float CompressorCore::Process(const ProcessContext& context, const BlockControls& controls) noexcept
{
    const uint32_t n = context.mNumSamples;
    const float* in0 = context.mInputs[0];
    const float* in1 = context.mNumInputs > 1 ? context.mInputs[1] : nullptr;
    const bool stereo = mStereo && in1 != nullptr;
    // A side-chain switched on without a connected side-chain input counts as off.
    const float* side0 = context.mNumInputs > 6 ? context.mInputs[6] : nullptr;
    const float* side1 = context.mNumInputs > 7 ? context.mInputs[7] : nullptr;
    const bool sideChain = mSideChain && side0 != nullptr;
    const bool stereoSideChain = sideChain && stereo && side1 != nullptr;
    float* out0 = context.mOutputs[0];
    float* out1 = context.mNumOutputs > 1 ? context.mOutputs[1] : nullptr;

    mWetSmoother.SetTarget(controls.mWet);
    mThresholdSmoother.SetTarget(controls.mThresholdDb);
    mRatioSmoother.SetTarget(controls.mRatio);
    mGainReductionSmoother.mRelease = DynamicsTools::TimeToCoefficient(controls.mReleaseMs, mSampleRate);
    mWetSmoother.RenderBlock(mWet, n);

    const float ratio = mRatioSmoother.Next();
    const float slope = mInfiniteRatio ? 0.0f : 1.0f / ratio;
    const float threshold = mThresholdSmoother.Next();

    if (mMakeup)
    {
        // 0.70711 times the reduction a 0 dBFS level would get, in dB.
        const float width = mKneeWidth;
        if (std::fabs(threshold) >= 0.5f * width)
            mMakeupGain = std::pow(10.0f, -0.0353555f * threshold * (1.0f - slope));
        else
        {
            const float into = 0.5f * width - threshold;
            mMakeupGain = std::pow(10.0f, (-0.01767775f / width) * (slope - 1.0f) * into * into);
        }
    }

    const bool linked = mLinked;
    const uint32_t passes = stereo ? (linked ? 1u : 2u) : 1u;
    const float inputGain = mInputGain;
    const float gainProduct = inputGain * mOutputGain * (mMakeup ? mMakeupGain : 1.0f);

    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        for (uint32_t k = 0; k < n; ++k)
        {
            const float left = inputGain * in0[k];
            const float right = stereo ? inputGain * in1[k] : 0.0f;
            float detected;
            if (sideChain)
                detected = stereoSideChain ? inputGain * std::max(std::fabs(side1[k]), std::fabs(side0[k]))
                                           : std::fabs(inputGain * side0[k]);
            else if (stereo && linked)
                detected = std::max(std::fabs(left), std::fabs(right));
            else
                detected = pass == 0 ? std::fabs(left) : std::fabs(right);

            if (mLevelSmoothing)
                detected = mLevelSmoother.StepByValue(pass, detected);
            const float level = detected >= 1e-7f ? kDbPerNeper * std::log(detected) : kSilenceDb;
            const float reduction = GainReduction(level, threshold, slope);
            const float smoothed = mGainReductionSmoother.StepByValue(pass, reduction);
            float gainDb = -smoothed;
            if (mFloorOn)
                gainDb = std::max(mFloorDb, gainDb);
            const float applied = ApplyLookahead(pass, DbToGain(gainDb));
            const float wet = mWet[k];
            const float gain = wet * gainProduct * applied + (1.0f - wet);

            if (stereo && !linked)
            {
                float* out = pass == 0 ? out0 : out1;
                const float* in = pass == 0 ? in0 : in1;
                if (out != nullptr)
                    out[k] = gain * Delayed(pass, in[k]);
                continue;
            }
            out0[k] = gain * Delayed(0, in0[k]);
            if (stereo && out1 != nullptr)
                out1[k] = gain * Delayed(1, in1[k]);
        }
    }

    float largest = 0.0f;
    for (uint32_t pass = 0; pass < passes; ++pass)
        largest = std::max(largest, mGainReductionSmoother.mState[pass]);
    return largest;
}

} // namespace Norvane::dsp
