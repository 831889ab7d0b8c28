#include "engine/effects/modulation/BucketBrigadeFlangerCore.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr float kInputGain = 1.07f;
constexpr float kReadOutOffset = 7.36f;  // bias plus the 0.12 the read-out adds to a silent memory

/// First-order high-pass by the bilinear transform without pre-warping, K = k x sr = sr / (pi fc).
void HighPass(double k, float& b0, float& b1, float& a1)
{
    b0 = static_cast<float>(k / (1.0 + k));
    b1 = static_cast<float>(-k / (1.0 + k));
    a1 = static_cast<float>((1.0 - k) / (1.0 + k));
}

/// Third-order low-pass g / (1 + p1 s + p2 s^2 + p3 s^3) by the bilinear transform with constant K;
/// gain3 is 3 g as the model states it.
void ThirdOrderLowPass(double k, double gain, double gain3, double p1, double p2, double p3, float* b, float* a)
{
    const double o = p1 * k;
    const double t = p2 * k * k;
    const double m = p3 * k * k * k;
    const double a0 = 1.0 + o + t + m;
    b[0] = b[3] = static_cast<float>(gain / a0);
    b[1] = b[2] = static_cast<float>(gain3 / a0);
    a[0] = 1.0f;
    a[1] = static_cast<float>((3.0 + o - t - 3.0 * m) / a0);
    a[2] = static_cast<float>((3.0 - o - t + 3.0 * m) / a0);
    a[3] = static_cast<float>((1.0 - o + t - m) / a0);
}

/// Running integral, less 1/2, of the four-point cubic Lagrange kernel.
inline float KernelIntegral(float x) noexcept
{
    if (x < 1.0f)
        return (((x * 0.125f - 0.33333334f) * x - 0.25f) * x + 1.0f) * x - 0.5f;
    if (x < 2.0f)
        return (((0.33333334f - x * 0.041666668f) * x - 0.9166667f) * x + 1.0f) * x - 0.33333334f;
    return 0.0f;
}

} // namespace

void BucketBrigadeFlangerCore::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mInvSampleRate = 1.0f / sampleRate;
    AllocateBlockBuffers(blockSize, mBufferArray, mScaled, mWet, mFiltered, mLfo, mVoltage, mClock, mInputMixRamp,
                         mMixed, mDryGain, mWetGain);
    ComputeCoefficients();

    // Stepped once per sample: at most 1 / (sr x 0.01) per sample, 100 units per second.
    for (SmootherSRL* slew : {&mVoltageSlew[0], &mVoltageSlew[1], &mInputMixSlew})
    {
        slew->mTime = 0.01f;
        slew->mSpan = 1.0f;
        slew->mSampleRate = sampleRate;
        slew->mStepLength = 1;
        slew->UpdateCoefficients();
    }
    mWetSmoother.mTime = 0.01;
    mWetSmoother.mSampleRate = sampleRate;
    mWetSmoother.mStepLength = 1;
    mWetSmoother.SetRampLength(static_cast<uint32_t>(blockSize));
    mWetSmoother.UpdateCoefficients();
}

void BucketBrigadeFlangerCore::ComputeCoefficients()
{
    const double sr = mSampleRate;

    // Input low-pass: double real pole at 22575 Hz, warping matched at 12 kHz.
    {
        const double w2 = 20119712681.584007;
        const double damping = 283687.9460363729;
        const double k = 75398.22578430176 / std::tan(0.5 * 75398.22578430176 / sr);
        const double a0 = k * k + damping * k + w2;
        mInputLowPass.mB[0] = mInputLowPass.mB[2] = static_cast<float>(w2 / a0);
        mInputLowPass.mB[1] = static_cast<float>(2.0 * w2 / a0);
        mInputLowPass.mA[1] = static_cast<float>((40239425363.168015 - 2.0 * k * k) / a0);
        mInputLowPass.mA[2] = static_cast<float>((k * k - damping * k + w2) / a0);
    }

    HighPass(0.04390481114387512 * sr, mDcBlocker.mB0, mDcBlocker.mB1, mDcBlocker.mA1);  // 7.25 Hz

    const double k14k = 87964.59674835205 / std::tan(0.5 * 87964.59674835205 / sr);
    ThirdOrderLowPass(k14k, -1.000431052565412, -3.001293157696235, 9.462594457946725e-6, 9.471978209345218e-11,
                      2.818488562251638e-16, mOutputLowPass1.mB, mOutputLowPass1.mA);
    const double k12k = 75398.22578430176 / std::tan(0.5 * 75398.22578430176 / sr);
    ThirdOrderLowPass(k12k, -1.000269465427823, -3.000808396283469, 2.147780311111264e-5, 2.866020602968163e-10,
                      1.349645547014801e-15, mOutputLowPass2.mB, mOutputLowPass2.mA);

    HighPass(0.6366197466850281 * sr, mHighPassHalfHz.mB0, mHighPassHalfHz.mB1, mHighPassHalfHz.mA1);
    HighPass(0.0008376575424335897 * sr, mHighPass380.mB0, mHighPass380.mB1, mHighPass380.mA1);
    HighPass(0.028937259688973427 * sr, mHighPass11.mB0, mHighPass11.mB1, mHighPass11.mA1);

    const double k7600 = 4.188287857687101e-5 * sr;
    mLowPass7600.mB0 = mLowPass7600.mB1 = static_cast<float>(1.0 / (1.0 + k7600));
    mLowPass7600.mA1 = static_cast<float>((1.0 - k7600) / (1.0 + k7600));
}

void BucketBrigadeFlangerCore::Clear(float stereoInputMix, float mixWet)
{
    for (Channel& channel : mChannels)
    {
        channel.mMemory.fill(kBias);
        channel.mPreviousInput = channel.mOut1 = channel.mOut2 = channel.mOut3 = kBias;
        channel.mPhase = 0.0f;
        channel.mIndex = 0;
        channel.mRegenSignal = 0.0f;
        std::fill(std::begin(channel.mInputLowPass), std::end(channel.mInputLowPass), 0.0f);
        std::fill(std::begin(channel.mOutputLowPass1), std::end(channel.mOutputLowPass1), 0.0f);
        std::fill(std::begin(channel.mOutputLowPass2), std::end(channel.mOutputLowPass2), 0.0f);
        channel.mHighPass380 = channel.mHighPass11 = channel.mLowPass7600 = 0.0f;
        channel.mHighPassHalfHz = 8.9e-6f;
        // Cancels the constant +0.12 the read-out gives for a memory at the bias.
        channel.mDcBlocker = -0.12f;
    }
    mInputMixSlew.Reset(stereoInputMix);
    mWetSmoother.Reset(mixWet);
}

void BucketBrigadeFlangerCore::UpdateMixGains(float mixWet, uint32_t numSamples, bool firstBlock)
{
    mWetSmoother.SetTarget(mixWet);
    if (mWetSmoother.IsSettled() && !firstBlock)
        return;
    mWetSmoother.RenderBlock(mWetGain, numSamples);
    const uint32_t n4 = numSamples & ~3u;
    for (uint32_t k = 0; k < n4; ++k)
        mDryGain[k] = std::sqrt(1.0f - mWetGain[k] * mWetGain[k]);
}

float BucketBrigadeFlangerCore::ClockForVoltage(float voltage) noexcept
{
    const float x = 0.47320857644081116f * std::min(std::max(voltage, -0.625f), 8.0f) - 1.519974708557129f;
    const float shaped = std::min(std::max(x * (27.0f + x * x) / (27.0f + 9.0f * x * x), -1.0f), 1.0f);
    return 0.5f * std::exp(1.8222219944000244f * shaped + 12.497730255126953f);
}

void BucketBrigadeFlangerCore::RunMemory(Channel& channel, const float* filtered, const float* clock, float* wet,
                                         uint32_t n) noexcept
{
    float* const memory = channel.mMemory.data();
    constexpr uint32_t kMask = kCells - 1;
    for (uint32_t k = 0; k < n; ++k)
    {
        const float u = std::min(std::max(24505.58f / clock[k] - 0.030765990f, 0.0f), 1.0f);
        const float x = (0.85f + 0.22000003f * u) * 0.74397755f * mRegen * channel.mRegenSignal -
                        0.35427505f * filtered[k];
        const float ticks = clock[k] * mInvSampleRate;
        const float h = 1.0f / ticks;
        float e = channel.mPhase + ticks;
        const float v = (1.0f - 0.12f * x) * x + kBias;
        const float previous = channel.mPreviousInput;
        uint32_t i = channel.mIndex;
        while (e >= 1.0f)
        {
            channel.mOut3 = channel.mOut2;
            channel.mOut2 = channel.mOut1;
            channel.mOut1 = memory[i];
            // The input at the tick's time, between the previous and this sample.
            memory[i] = previous + (v - previous) * ((1.0f - e) * h + 1.0f);
            i = (i + 1) & kMask;
            e -= 1.0f;
        }
        channel.mIndex = i;
        channel.mPhase = e;

        const float m0 = memory[i];
        const float m1 = memory[(i + 1) & kMask];
        const float m2 = memory[(i + 2) & kMask];
        const float m3 = memory[(i + 3) & kMask];
        const float l = e * h;
        const float r = (1.0f - e) * h;
        float y = m0 -
                  ((channel.mOut3 - channel.mOut2) * KernelIntegral(l + 2.0f * h) +
                   (channel.mOut2 - channel.mOut1) * KernelIntegral(l + h) + (channel.mOut1 - m0) * KernelIntegral(l) +
                   (m3 - m2) * KernelIntegral(r + 2.0f * h) + (m2 - m1) * KernelIntegral(r + h) +
                   (m1 - m0) * KernelIntegral(r)) +
                  kReadOutOffset;
        channel.mPreviousInput = v;
        y = std::min(std::max(y, -2.3f), 1.8f);

        y = mDcBlocker.Run(y, channel.mDcBlocker) * 2.465f;
        const float y1 = mOutputLowPass1.Run(y, channel.mOutputLowPass1);
        const float y2 = mOutputLowPass2.Run(y1, channel.mOutputLowPass2);
        const float out = mHighPassHalfHz.Run(y2, channel.mHighPassHalfHz);
        wet[k] = 0.6896551f * out;
        const float regen = mHighPass11.Run(mHighPass380.Run(out, channel.mHighPass380), channel.mHighPass11);
        channel.mRegenSignal = 0.52723f * mLowPass7600.Run(regen, channel.mLowPass7600);
    }
}

void BucketBrigadeFlangerCore::Process(const ProcessContext& context, bool reverseMod, bool firstBlock)
{
    const uint32_t n = context.mNumSamples;
    const float* in[2] = {context.mInputs[0], context.mInputs[1]};

    // Input mix: stereo, mid on both channels, or a 10 ms fade between them.
    if (mInputMixSlew.IsSettled())
    {
        const bool mid = mInputMixSlew.GetTarget() > 0.0f;
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t k = 0; k < n; ++k)
                mMixed[c][k] = mid ? (in[0][k] + in[1][k]) * 0.5f : in[c][k];
    }
    else
    {
        mInputMixSlew.RenderBlock(mInputMixRamp, n);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t k = 0; k < n; ++k)
                mMixed[c][k] = in[c][k] + mInputMixRamp[k] * ((in[c][k] + in[1 - c][k]) * 0.5f - in[c][k]);
    }

    for (uint32_t c = 0; c < 2; ++c)
    {
        Channel& channel = mChannels[c];
        for (uint32_t k = 0; k < n; ++k)
        {
            mScaled[c][k] = kInputGain * mMixed[c][k];
            mFiltered[c][k] = mInputLowPass.Run(mScaled[c][k], channel.mInputLowPass);
        }
    }

    const float top = kTopVoltage - mManual;
    const float halfDepth = mDepth * 0.5f;
    for (uint32_t c = 0; c < 2; ++c)
    {
        float* voltage = mVoltage[c];
        for (uint32_t k = 0; k < n; ++k)
            voltage[k] = top - (1.0f + mLfo[c][k]) * halfDepth;
        if (firstBlock)
            mVoltageSlew[c].Reset(voltage[0]);
        for (uint32_t k = 0; k < n; ++k)
        {
            mVoltageSlew[c].SetTarget(voltage[k]);
            voltage[k] = mVoltageSlew[c].Next();
        }
    }
    if (reverseMod)
        for (uint32_t k = 0; k < n; ++k)
            mVoltage[1][k] = kTopVoltage - mVoltage[0][k];

    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < n; ++k)
            mClock[c][k] = ClockForVoltage(mVoltage[c][k]);

    for (uint32_t c = 0; c < 2; ++c)
        RunMemory(mChannels[c], mFiltered[c], mClock[c], mWet[c], n);

    for (uint32_t c = 0; c < 2; ++c)
    {
        float* out = context.mOutputs[c];
        for (uint32_t k = 0; k < n; ++k)
        {
            const float y = -1.4579438f * (0.869f * mWetGain[k] * mWet[c][k] - 0.64f * mDryGain[k] * mScaled[c][k]);
            out[k] = std::min(std::max(y, -10.0f), 10.0f);
        }
    }
}

} // namespace Norvane::dsp
