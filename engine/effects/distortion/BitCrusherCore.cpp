#include "engine/effects/distortion/BitCrusherCore.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/oscillators/XorshiftRandom.h"
#include "engine/tables/DspConstants.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {
constexpr double kTwoPow32 = 4294967296.0;
constexpr float kPiTimesTenHz = 31.415928f;  // half the angular corner frequency of 10 Hz
} // namespace

BitCrusherCore::BitCrusherCore()
{
    mWetSmoother.mTime = 0.005;
    Seed(MakeXorshiftSeed());
}

void BitCrusherCore::Seed(uint32_t seed) noexcept
{
    mRandom = ForceNonZeroSeed(seed);
}

void BitCrusherCore::Init(float sampleRate, uint32_t blockSize)
{
    mSampleRate = sampleRate;
    mBlockSize = blockSize;
    AllocateBlockBuffers(static_cast<int>(blockSize), mBuffers, mWet);
    mWetSmoother.mSampleRate = sampleRate;
    mWetSmoother.mStepLength = 1;
    mWetSmoother.UpdateCoefficients();
    mWetSmoother.SetRampLength(blockSize);
    // First-order high-pass at 10 Hz (bilinear transform).
    mDcB0 = sampleRate / (sampleRate + kPiTimesTenHz);
    mDcA1 = (kPiTimesTenHz - sampleRate) / (sampleRate + kPiTimesTenHz);
    UpdateAntiAliasCoefficients();
}

void BitCrusherCore::Clear() noexcept
{
    for (ChannelState& state : mChannel)
    {
        state.mDc = state.mPhase = state.mHeld = state.mGlideStep = 0.0f;
        state.mStage[0][0] = state.mStage[0][1] = state.mStage[1][0] = state.mStage[1][1] = 0.0f;
    }
    mJitterCounter = 0;
}

void BitCrusherCore::SetBitDepth(float bits) noexcept
{
    if (bits == mLastBitDepth)
        return;
    mDeadZone = bits > 8.0f ? std::exp2(-bits) : std::exp2(-8.0f);
    const float levels = std::exp2(bits);
    mHalfLevels = 0.5f * levels;
    mTwoOverLevels = 2.0f / levels;
    mOneOverLevels = 1.0f / levels;
    mLastBitDepth = bits;
}

void BitCrusherCore::SetInGainCompensatedDb(float db) noexcept
{
    mInputGain = std::pow(10.0f, db / 20.0f);
    mOutputGain = std::pow(10.0f, -db / 20.0f);
}

void BitCrusherCore::UpdateAntiAliasCoefficients() noexcept
{
    // Two identical trapezoidal state-variable low-pass stages (Q = 1/√2) between the reduced
    // rate and 44.1 kHz, as "Aliasing" opens them.
    const float cutoff = mTargetRate + (44100.0f - mTargetRate) * mAliasAmount;
    const float g = std::tan(1.5671835f * cutoff / mSampleRate);
    mAaA1 = 1.0f / ((g + 1.4142071f) * g + 1.0f);
    mAaA2 = mAaA1 * g;
    mAaA3 = mAaA2 * g;
}

float BitCrusherCore::DrawUnit() noexcept
{
    return static_cast<float>(static_cast<double>(XorshiftNext(mRandom)) / kTwoPow32);
}

void BitCrusherCore::UpdatePeriods() noexcept
{
    const float period = mSampleRate / mTargetRate;
    if (mJitterAmount <= 0.0f)
    {
        mChannel[0].mPeriod = mChannel[1].mPeriod = std::max(period, 1.0f);
        mChannel[1].mPhase = mChannel[0].mPhase;
    }
    else if (mJitterMode == 1)
    {
        mJitterOffset = 0.0f;
        for (uint32_t c = 0; c < mChannels; ++c)
        {
            float stretched = period;
            if (static_cast<float>(static_cast<double>(XorshiftNext(mRandom)) * 100.0 / kTwoPow32) <
                0.9f * mJitterAmount)
            {
                const float r1 = DrawUnit();
                const float r2 = DrawUnit();
                stretched = (1.7f + (0.6f * r1 - 0.3f) - (0.6f * r2 - 0.3f)) * period;
            }
            mChannel[c].mPeriod = std::max(stretched, 1.0f);
        }
    }
    else
    {
        if (static_cast<float>(mJitterCounter) > mJitterPeriod)
        {
            const double r1 = XorshiftNext(mRandom);
            const double r2 = XorshiftNext(mRandom);
            mJitterCounter = 0;
            mJitterOffset = static_cast<float>(0.005 * (r1 - r2) / kTwoPow32 * mTargetRate * mJitterAmount);
        }
        mChannel[0].mPeriod = mChannel[1].mPeriod = std::max(mSampleRate / (mTargetRate + mJitterOffset), 1.0f);
    }
    for (ChannelState& state : mChannel)
        state.mInversePeriod = 1.0f / state.mPeriod;
}

float BitCrusherCore::Crush(ChannelState& state, float x) noexcept
{
    float y = mDcB0 * x + state.mDc;
    state.mDc = -(mDcA1 * y + mDcB0 * x);
    if (mAntiAlias)
    {
        for (auto& stage : state.mStage)
        {
            float& ic1 = stage[0];
            float& ic2 = stage[1];
            const float dd = y - ic2;
            const float bp = mAaA1 * ic1 + mAaA2 * dd;
            const float lp = ic2 + mAaA2 * ic1 + mAaA3 * dd;
            ic1 = 2.0f * bp - ic1;
            ic2 = 2.0f * lp - ic2;
            y = lp;
        }
    }

    state.mPhase += 1.0f;
    if (state.mPhase > state.mPeriod)
    {
        while (state.mPhase > state.mPeriod)
            state.mPhase -= state.mPeriod;
        if (mHold)
            state.mHeld = y;
        else
            state.mGlideStep = (y - state.mHeld) * state.mInversePeriod;
    }
    float v = mHold ? state.mHeld : state.mHeld + state.mGlideStep;
    v = std::clamp(v, -1.0f, 1.0f);
    state.mHeld = v;

    const bool companding = mCompanding && mMu > mMuMinimum;
    if (companding)
    {
        const float magnitude = FastLog2(1.0f + mMu * std::fabs(v)) / FastLog2(1.0f + mMu);
        v = v >= 0.0f ? magnitude : -magnitude;
    }

    float q = 0.0f;
    if (!(v > -mDeadZone && v < mDeadZone))
    {
        const float step = std::trunc(v * mHalfLevels) * mTwoOverLevels;
        q = v > 0.0f ? step + mOneOverLevels : step - mOneOverLevels;
    }

    if (companding)
    {
        const float expanded = (detail::FastExp2(std::fabs(q) * detail::FastLog2(1.0f + mMu)) - 1.0f) / mMu;
        q = q >= 0.0f ? expanded : -expanded;
    }
    return std::clamp(q, -1.0f, 1.0f);
}

void BitCrusherCore::Process(const ProcessContext& context) noexcept
{
    const uint32_t n = context.mNumSamples;
    UpdatePeriods();
    mWetSmoother.RenderBlock(mWet, n);

    for (uint32_t c = 0; c < mChannels; ++c)
    {
        const float* in = context.mNumInputs > c ? context.mInputs[c] : nullptr;
        float* out = context.mNumOutputs > c ? context.mOutputs[c] : nullptr;
        if (in == nullptr || out == nullptr)
            continue;
        // The feedback return and send exist only where the context carries their buffers.
        const float* feedbackIn = mFeedback && context.mNumInputs > 8 + c ? context.mInputs[8 + c] : nullptr;
        float* feedbackOut = mFeedback && context.mNumOutputs > 2 + c ? context.mOutputs[2 + c] : nullptr;
        ChannelState& state = mChannel[c];
        for (uint32_t k = 0; k < n; ++k)
        {
            const float dry = in[k];
            float x = dry * mInputGain;
            if (feedbackIn != nullptr)
                x += feedbackIn[k];
            const float crushed = Crush(state, x);
            if (feedbackOut != nullptr)
                feedbackOut[k] = crushed;
            const float wet = mWet[k];
            out[k] = (1.0f - wet) * dry + wet * mOutputGain * crushed;
        }
    }
    mJitterCounter += n;
}

} // namespace Norvane::dsp
