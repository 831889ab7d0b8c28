#include "engine/dsp/units/EnvFollower.h"

#include "engine/tables/ParamNameLists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr float kEnvelopeFloor = 1e-6f;
constexpr double kRmsSumFloor = 1e-10;

float ClampUnit(float x) noexcept
{
    return std::min(std::max(x, 0.0f), 1.0f);
}

} // namespace

EnvFollower::EnvFollower(std::string name)
    : UnitModule(std::move(name), 3, 1, EnvFollowerParamNames.Get())
{
    ConfigureParam(kAttack, 1, 0.001f, 5.0f, 0.0f, 0.0f, false);
    ConfigureParam(kRelease, 1, 0.001f, 5.0f, 0.0f, 0.0f, false);
    ConfigureParam(kRmsWindowDurationMs, 1, 0.0f, 100.0f, 0.0f, 0.0f, false);
    ConfigureParam(kFixedLinearGain, 1, 0.0f, 100.0f, 0.0f, 0.0f, false);
    ConfigureParam(kGain, 1, -24.0f, 24.0f, 0.0f, 0.0f, false);
    ConfigureParam(kThreshold, 1, -120.0f, 0.0f, 0.0f, 0.0f, false);
    SetPlainValue(kAttack, 0.005f);
    SetPlainValue(kRelease, 0.01f);
    SetPlainValue(kRmsWindowDurationMs, 10.0f);
    SetPlainValue(kFixedLinearGain, 1.4142135f);
    SetPlainValue(kGain, 0.0f);
    SetPlainValue(kThreshold, -120.0f);
    mGainSmoother.mTime = 0.01;
}

void EnvFollower::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    std::array<float*, kNumBuffers> slices{};
    AllocateBlockBuffers(blockSize, mScratch, slices);
    mSliceLength = static_cast<std::size_t>(BlockSliceLength(blockSize));
    mGainSmoother.mSampleRate = sampleRate;
    mGainSmoother.mStepLength = 1;
    mGainSmoother.UpdateCoefficients();
    // Room for the longest window (100 ms) plus a margin.
    mRmsRing.Resize(5 + static_cast<std::size_t>(0.1f * sampleRate));
}

void EnvFollower::Reset(bool)
{
    mEnvelope = 0.0f;
    mRmsRing.mWrite = 0;
    std::fill(mRmsRing.mValues.begin(), mRmsRing.mValues.end(), 0.0);
    mRmsSum = 0.0;
}

bool EnvFollower::UpdateParameters(ProcessContext& context)
{
    const float gain = std::pow(10.0f, mParams[kGain].GetModulatedValue(context, 2) * 0.05f);
    if (mFirstBlock)
        mGainSmoother.Reset(gain);
    else
        mGainSmoother.SetTarget(gain);

    // One-pole coefficients that cover the distance to e^-5 within the given time.
    if (IsParamChanged(kAttack))
        mAttackCoef = 1.0f - std::exp(-5.0f / (mParams[kAttack].GetPlain() * mSampleRate));
    if (IsParamChanged(kRelease))
        mReleaseCoef = 1.0f - std::exp(-5.0f / (mParams[kRelease].GetPlain() * mSampleRate));
    if (IsParamChanged(kStereoInput))
        mStereo = mParams[kStereoInput].GetNormalized() > 0.5f;
    if (IsParamChanged(kRmsWindowDurationMs))
    {
        const int32_t windowSamples =
            static_cast<int32_t>(mParams[kRmsWindowDurationMs].GetPlain() * mSampleRate * 0.001f);
        mRmsLength = std::max(windowSamples, 1);
        mRmsOn = windowSamples > 1;
        mRmsInverseLength = 1.0 / mRmsLength;
        Reset(false);
        mFirstBlock = true;
    }
    if (IsParamChanged(kFixedLinearGain))
        mFixedGain = mParams[kFixedLinearGain].GetPlain();
    if (IsParamChanged(kThreshold) || IsParamChanged(kThresholdActive))
    {
        mGateLevel = std::pow(10.0f, mParams[kThreshold].GetPlain() * 0.05f);
        // At its minimum (-120 dB) the threshold counts as off.
        mGateOn = mParams[kThresholdActive].GetNormalized() > 0.5f && mParams[kThreshold].GetNormalized() > 0.0f;
    }
    if (IsParamChanged(kConfCntrlRateOutput))
        mControlRateOutput = mParams[kConfCntrlRateOutput].GetNormalized() > 0.5f;
    return true;
}

bool EnvFollower::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    const float* left = context.mInputs[0];
    const float* right = context.mNumInputs >= 2 && context.mInputs[1] != nullptr ? context.mInputs[1] : left;
    if (mParams[kSource].GetPlain() == 1.0f && context.mNumExtraBuffers > 0 && context.mExtraBuffers != nullptr)
    {
        left = context.mExtraBuffers[0];
        right = context.mNumExtraBuffers >= 2 ? context.mExtraBuffers[1] : left;
    }

    float* gainBuffer = Scratch(kGainBuffer);
    float* gainedLeft = Scratch(kGainedLeft);
    float* gainedRight = Scratch(kGainedRight);
    mGainSmoother.RenderBlock(gainBuffer, n);
    for (uint32_t k = 0; k < n; ++k)
        gainedLeft[k] = gainBuffer[k] * left[k];
    if (mStereo)
        for (uint32_t k = 0; k < n; ++k)
            gainedRight[k] = gainBuffer[k] * right[k];

    float* destination = mControlRateOutput ? Scratch(kControlRateEnvelope) : context.mOutputs[0];
    const std::size_t ringLength = mRmsRing.mLength;
    double* ring = mRmsRing.mValues.data();
    for (uint32_t k = 0; k < n; ++k)
    {
        const float x = mStereo ? (std::fabs(gainedLeft[k]) + std::fabs(gainedRight[k])) * 0.5f : std::fabs(gainedLeft[k]);
        float level;
        if (mRmsOn)
        {
            // Sliding sum of the last N values of x^2 / N.
            const double v = static_cast<double>(x) * x * mRmsInverseLength;
            std::size_t oldest = mRmsRing.mWrite + ringLength - static_cast<std::size_t>(mRmsLength);
            if (oldest >= ringLength)
                oldest -= ringLength;
            mRmsSum = mRmsSum - ring[oldest] + v;
            if (mRmsSum < kRmsSumFloor)
                mRmsSum = 0.0;
            ring[mRmsRing.mWrite] = v;
            if (++mRmsRing.mWrite >= ringLength)
                mRmsRing.mWrite = 0;
            level = static_cast<float>(std::sqrt(mRmsSum));
            // The RMS path gates before the fixed gain, the peak path after it.
            level = mGateOn && !(level > mGateLevel) ? 0.0f : level * mFixedGain;
        }
        else
        {
            level = x * mFixedGain;
            if (mGateOn && !(level > mGateLevel))
                level = 0.0f;
        }
        mEnvelope += (level - mEnvelope) * (level >= mEnvelope ? mAttackCoef : mReleaseCoef);
        if (mEnvelope < kEnvelopeFloor)
            mEnvelope = 0.0f;
        destination[k] = mEnvelope;
    }

    const bool clip = mParams[kConfClipOutput].GetPlain() > 0.5f;
    float* output = context.mOutputs[0];
    if (mControlRateOutput)
    {
        output[0] = clip ? ClampUnit(destination[0]) : destination[0];
    }
    else if (clip)
    {
        for (uint32_t k = 0; k < n; ++k)
            output[k] = ClampUnit(output[k]);
    }

    if (mParams[kEnableFeedbacks].GetPlain() > 0.5f && context.mFeedbackBuffers != nullptr &&
        mFeedbackOutput + 1 < context.mNumFeedbackBuffers)
    {
        float* feedbackSignal = context.mFeedbackBuffers[mFeedbackOutput];
        float* feedbackEnvelope = context.mFeedbackBuffers[mFeedbackOutput + 1];
        std::copy(gainedLeft, gainedLeft + n, feedbackSignal);
        if (mControlRateOutput)
            std::fill(feedbackEnvelope, feedbackEnvelope + n, output[0]);
        else
            std::copy(output, output + n, feedbackEnvelope);
    }
    return true;
}

} // namespace Norvane::dsp
