#include "engine/effects/dynamics/UpDownCompressorCore.h"

#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {
constexpr float kLevelFloor = 1e-10f;      // keeps silence finite before the logarithm
constexpr float kLowestThresholdDb = -100.0f;
constexpr float kGateRangeDb = 20.0f;      // detection this far under the lower threshold closes the gate
} // namespace

UpDownCompressorCore::UpDownCompressorCore(const Smoothers& smoothers) : mSmoothers(smoothers)
{
    mSmoothers.mLevel.mTimeSeconds = 0.01f;
    mSmoothers.mDetector.mTimeSeconds = 0.001f;
    for (SmootherLPF* smoother : {&mInputGain, &mOutputGain, &mRatioBelow, &mRatioAbove, &mThresholdBelow,
                                  &mThresholdAbove})
        smoother->mTime = 0.05;
    mAmount.mTime = 0.05;
}

void UpDownCompressorCore::Init(float sampleRate, uint32_t blockSize)
{
    mSampleRate = sampleRate;
    mBlockSize = blockSize;
    AllocateBlockBuffers(static_cast<int>(blockSize), mBuffers, mAmountBuffer, mEnvelope, mLowerThreshold,
                         mDetection, mGainDb, mOutputGainBuffer, mLevel, mBand, mScaledDetection);

    for (SmootherLPF* smoother : {&mInputGain, &mRatioBelow, &mRatioAbove, &mThresholdBelow, &mThresholdAbove})
    {
        smoother->mSampleRate = sampleRate;
        smoother->mStepLength = blockSize;
        smoother->UpdateCoefficients();
    }
    mOutputGain.mSampleRate = sampleRate;
    mOutputGain.mStepLength = 1;
    mOutputGain.UpdateCoefficients();
    mAmount.mSampleRate = sampleRate;
    mAmount.mStepLength = 1;
    mAmount.UpdateCoefficients();
    mAmount.SetRampLength(blockSize);

    // 30 ms and 10 ms under the module's 0.10811 time factor.
    mSmoothers.mGate.mAttack = 1.0f - std::exp(-308.3279f / sampleRate);
    mSmoothers.mGate.mRelease = 1.0f - std::exp(-924.98376f / sampleRate);
}

void UpDownCompressorCore::Clear(float inputGainDb, float ratioBelow, float ratioAbove, float thresholdBelowDb,
                                 float thresholdAboveDb, float amountPercent)
{
    mInputGain.Reset(FastDbToGain(inputGainDb));
    mRatioBelow.Reset(ratioBelow);
    mRatioAbove.Reset(ratioAbove);
    mThresholdBelow.Reset(thresholdBelowDb);
    mThresholdAbove.Reset(thresholdAboveDb);
    mAmount.Reset(amountPercent);
}

float UpDownCompressorCore::ScaledTimeCoefficient(float timePercent, float baseMs, float factor,
                                                  float sampleRate) noexcept
{
    const float t = std::clamp(timePercent * baseMs * factor * 0.01f, 0.1f, 5000.0f) * 0.10811f;
    return 1.0f - std::exp(-1.0f / (t * 0.001f * sampleRate));
}

void UpDownCompressorCore::SetInputGainTargetDb(float db) noexcept
{
    mInputGain.SetTarget(FastDbToGain(db));
}

void UpDownCompressorCore::SetOutputGainTargetDb(float db) noexcept
{
    mOutputGain.SetTarget(FastDbToGain(db));
}

void UpDownCompressorCore::SetRms(bool rms) noexcept
{
    mRms = rms;
    mSmoothers.mEnvelope.ClearStates();
}

float UpDownCompressorCore::BelowGain(float e, float threshold, float fb) const noexcept
{
    const float delta = e - threshold;
    if (mHardKnee)
        return delta < 0.0f ? (fb - 1.0f) * delta : 0.0f;
    const float width = mKneeWidth;
    if (std::fabs(2.0f * delta) <= width)
    {
        const float into = delta - 0.5f * width;
        return -(fb - 1.0f) * into * into / (2.0f * width);
    }
    return 2.0f * delta < -width ? (fb - 1.0f) * delta : 0.0f;
}

float UpDownCompressorCore::AboveGain(float e, float threshold, float fa) const noexcept
{
    const float delta = e - threshold;
    if (mHardKnee)
        return delta > 0.0f ? (fa - 1.0f) * delta : 0.0f;
    const float width = mKneeWidth;
    if (std::fabs(2.0f * delta) <= width)
    {
        const float into = delta + 0.5f * width;
        return (fa - 1.0f) * into * into / (2.0f * width);
    }
    return 2.0f * delta > width ? (fa - 1.0f) * delta : 0.0f;
}

int32_t UpDownCompressorCore::Process(const ProcessContext& context, Meters& meters) noexcept
{
    const uint32_t n = context.mNumSamples;
    auto input = [&context](uint32_t index) -> const float* {
        return context.mNumInputs > index ? context.mInputs[index] : nullptr;
    };
    const float* bandIn[2] = {input(0), input(1)};
    const float* detectionIn[2] = {input(2) != nullptr ? input(2) : bandIn[0],
                                   input(3) != nullptr ? input(3) : bandIn[1]};
    const bool mono = bandIn[1] == nullptr;
    const uint32_t channels = mono ? 1u : 2u;

    const float inputGain = mInputGain.Next();
    mOutputGain.RenderBlock(mOutputGainBuffer, n);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t k = 0; k < n; ++k)
        {
            mBand[c][k] = inputGain * bandIn[c][k];
            mScaledDetection[c][k] = inputGain * detectionIn[c][k];
        }

    const float ratioBelow = mRatioBelow.Next();
    const float ratioAbove = mRatioAbove.Next();
    const float thresholdBelow = mThresholdBelow.Next();
    const float thresholdAbove = mThresholdAbove.Next();
    mAmount.RenderBlock(mAmountBuffer, n);
    const float inverseBelow = ratioBelow > kInfiniteRatio ? 0.0f : 1.0f / ratioBelow;
    const float inverseAbove = ratioAbove > kInfiniteRatio ? 0.0f : 1.0f / ratioAbove;
    const bool gated = mRms && ratioBelow > 1.0f;

    const bool linked = !mono && mLinked;
    const uint32_t passes = mono || linked ? 1u : 2u;
    float levelDb[2] = {0.0f, 0.0f};

    for (uint32_t p = 0; p < passes; ++p)
    {
        // Block preparation: squared detection and the band level (squared in RMS mode).
        for (uint32_t k = 0; k < n; ++k)
        {
            if (linked)
            {
                const float l = mBand[0][k];
                const float r = mBand[1][k];
                mDetection[k] = std::max(mScaledDetection[0][k] * mScaledDetection[0][k],
                                         mScaledDetection[1][k] * mScaledDetection[1][k]);
                mLevel[k] = mRms ? std::max(l * l, r * r) : std::max(std::fabs(l), std::fabs(r));
            }
            else
            {
                const float x = mBand[p][k];
                mDetection[k] = mScaledDetection[p][k] * mScaledDetection[p][k];
                mLevel[k] = mRms ? x * x : std::fabs(x);
            }
        }
        for (uint32_t k = 0; k < n; ++k)
        {
            mSmoothers.mLevel.Step(p, mLevel[k]);
            mEnvelope[k] = mSmoothers.mEnvelope.StepByValue(p, mLevel[k]);
            mDetection[k] = mSmoothers.mDetector.Step(p, mDetection[k]);
        }

        for (uint32_t k = 0; k < n; ++k)
        {
            const float amount = mAmountBuffer[k] * 0.01f;
            const float belowAmount = amount * mBelowEnable;
            const float belowFactor = inverseBelow * belowAmount + (1.0f - belowAmount);
            const float envelope = mRms ? std::sqrt(mEnvelope[k]) : mEnvelope[k];
            const float lowerThreshold =
                std::max(kLowestThresholdDb, thresholdBelow + (mC2 * belowFactor + mC1) * belowFactor + mC0);
            const float e = std::max(DynamicsTools::FastLinearToDb(envelope + kLevelFloor), lowerThreshold);
            const float d = DynamicsTools::FastLinearToDb(std::sqrt(mDetection[k]) + kLevelFloor);
            const float gateTarget = d < lowerThreshold - kGateRangeDb ? 0.0f : 1.0f;
            const float gate = mSmoothers.mGate.StepByValue(p, gateTarget);

            const float aboveFactor = 1.0f - amount + amount * inverseAbove;
            float below = BelowGain(e, thresholdBelow, belowFactor);
            const float above = AboveGain(e, thresholdAbove, aboveFactor);
            if (gated)
                below *= gate;
            mGainDb[k] = mSmoothers.mGain.StepByMagnitude(p, below + above);
        }

        float* outputs[2] = {context.mOutputs[0], context.mNumOutputs > 1 ? context.mOutputs[1] : nullptr};
        for (uint32_t k = 0; k < n; ++k)
        {
            const float gain = DynamicsTools::FastPow2Rounded(0.05f * mGainDb[k] * 3.321928f) * mOutputGainBuffer[k] *
                               inputGain;
            if (linked)
            {
                outputs[0][k] = gain;
                if (outputs[1] != nullptr)
                    outputs[1][k] = gain;
            }
            else if (outputs[p] != nullptr)
                outputs[p][k] = gain;
        }

        const float level = mSmoothers.mLevel.mState[p];
        levelDb[p] = DynamicsTools::FastLinearToDb((mRms ? std::sqrt(level) : level) + kLevelFloor);
    }

    meters.mInputL = std::clamp(levelDb[0], -80.0f, 0.0f);
    meters.mInputR = std::clamp(levelDb[1], -80.0f, 0.0f);
    meters.mOutputL = std::clamp(levelDb[0] + mSmoothers.mGain.mState[0], -80.0f, 0.0f);
    meters.mOutputR = std::clamp(levelDb[1] + mSmoothers.mGain.mState[1], -80.0f, 0.0f);
    return static_cast<int32_t>(channels);
}

} // namespace Norvane::dsp
