#include "engine/effects/modulation/EnsembleChorusCore.h"

#include "engine/dsp/oscillators/XorshiftRandom.h"
#include "engine/dsp/units/CephesSinCos.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr float kHalfPi = 1.57079633f;
constexpr float kFixedMixGain = 0.70795f;  // -3 dB on each of dry and wet
constexpr float kReadOutGain = 1.15f;
constexpr float kManualCentreMs = 3.2930934f;

/// Running integral, less 1/2, of the four-point cubic Lagrange kernel.
inline float KernelIntegral(float x) noexcept
{
    if (x < 1.0f)
        return (((x * 0.125f - 0.33333334f) * x - 0.25f) * x + 1.0f) * x - 0.5f;
    if (x < 2.0f)
        return (((0.33333334f - x * 0.041666668f) * x - 0.9166667f) * x + 1.0f) * x - 0.33333334f;
    return 0.0f;
}

struct PresetRange
{
    float mWaveform;
    float mRateHz;
    float mSpreadDegrees;
    float mLow;   ///< L: the clock constant at LFO -1
    float mHigh;  ///< H: the clock constant at LFO +1
};

constexpr PresetRange kPresets[3] = {
    {1.0f, 0.40896f, 180.0f, 119030.0f, 23227.0f},
    {1.0f, 0.74727f, 180.0f, 119030.0f, 23227.0f},
    {0.0f, 8.016f, 0.0f, 42446.0f, 36846.0f},
};

} // namespace

EnsembleChorusCore::EnsembleChorusCore(uint32_t cells) : mCells(cells < 4 ? 4 : cells)
{
    for (Channel& channel : mChannels)
        channel.mMemory.assign(mCells, kBias);
    mNoiseState = ForceNonZeroSeed(MakeXorshiftSeed());
    ApplyPresetMode(0);
}

void EnsembleChorusCore::SetNoiseSeed(uint32_t seed) noexcept
{
    mNoiseState = ForceNonZeroSeed(seed);
}

uint32_t EnsembleChorusCore::NextRandom() noexcept
{
    return XorshiftNext(mNoiseState);
}

void EnsembleChorusCore::Init(float sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mInvSampleRate = 1.0f / sampleRate;
    mBlockSize = static_cast<uint32_t>(blockSize);
    AllocateBlockBuffers(blockSize, mBufferArray, mLfo, mWet, mMix, mDry);
    ComputeCoefficients();
    mNoiseScale = 2.0f * std::sqrt(sampleRate) * 1.9047619e-6f;
    mMixSmoother.mTime = 0.01;
    mMixSmoother.mSampleRate = sampleRate;
    mMixSmoother.mStepLength = 1;
    mMixSmoother.SetRampLength(mBlockSize);
    mMixSmoother.UpdateCoefficients();
}

void EnsembleChorusCore::ComputeCoefficients()
{
    const double sr = mSampleRate;
    const auto highPass = [](Filter<1>& filter, double k) {
        filter.mB[0] = static_cast<float>(k / (1.0 + k));
        filter.mB[1] = -filter.mB[0];
        filter.mA[0] = 1.0f;
        filter.mA[1] = static_cast<float>((1.0 - k) / (1.0 + k));
    };
    highPass(mInputHighPass, 0.022259430959820747 * sr);  // 14.3 Hz
    highPass(mDcBlocker, 0.04390481114387512 * sr);       // 7.25 Hz

    // Fourth-order input low-pass, warping matched at 9.5 kHz.
    {
        const double g = 0.9992352916103167;
        const double k = 59690.26207923889 / std::tan(0.5 * 59690.26207923889 / sr);
        const double p1 = 4.309848713808456e-5 * k;
        const double p2 = 8.699535371444339e-10 * k * k;
        const double p3 = 1.053822803240835e-14 * k * k * k;
        const double p4 = 5.875199526718142e-20 * k * k * k * k;
        const double a0 = 1.0 + p1 + p2 + p3 + p4;
        float* b = mInputLowPass4.mB;
        float* a = mInputLowPass4.mA;
        b[0] = b[4] = static_cast<float>(g / a0);
        b[1] = b[3] = static_cast<float>(4.0 * g / a0);
        b[2] = static_cast<float>(6.0 * g / a0);
        a[0] = 1.0f;
        a[1] = static_cast<float>((4.0 + 2.0 * p1 - 2.0 * p3 - 4.0 * p4) / a0);
        a[2] = static_cast<float>((6.0 - 2.0 * p2 + 6.0 * p4) / a0);
        a[3] = static_cast<float>((4.0 - 2.0 * p1 + 2.0 * p3 - 4.0 * p4) / a0);
        a[4] = static_cast<float>((1.0 - p1 + p2 - p3 + p4) / a0);
    }

    // Tangent one-poles, in single precision.
    const auto lowPass = [](Filter<1>& filter, float k) {
        filter.mB[0] = filter.mB[1] = k / (1.0f + k);
        filter.mA[0] = 1.0f;
        filter.mA[1] = (k - 1.0f) / (k + 1.0f);
    };
    lowPass(mInputLowPass1, std::tan(22726.281f / mSampleRate));   // 7234 Hz
    lowPass(mOutputLowPass1, std::tan(12566.371f / mSampleRate));  // 4000 Hz

    // Noise band-pass at 10.8 kHz, Q 1.55, in single precision.
    {
        const float w = 67858.41f / mSampleRate;
        const float alpha = 0.32258067f * std::sin(w);
        const float norm = 1.0f / (1.0f + alpha);
        mNoiseBandPass.mB[0] = alpha * norm;
        mNoiseBandPass.mB[1] = 0.0f;
        mNoiseBandPass.mB[2] = -alpha * norm;
        mNoiseBandPass.mA[0] = 1.0f;
        mNoiseBandPass.mA[1] = -2.0f * std::cos(w) * norm;
        mNoiseBandPass.mA[2] = (1.0f - alpha) * norm;
    }

    // Fifth-order output low-pass, warping matched at 10 kHz.
    {
        const double g = 0.8862673237310055;
        const double k = 62831.854820251465 / std::tan(0.5 * 62831.854820251465 / sr);
        const double q1 = 5.029699235399508e-5 * k;
        const double q2 = 1.192873811356072e-9 * k * k;
        const double q3 = 1.624648773043822e-14 * k * k * k;
        const double q4 = 1.306339604984537e-19 * k * k * k * k;
        const double q5 = 3.189219180616161e-25 * k * k * k * k * k;
        const double a0 = 1.0 + q1 + q2 + q3 + q4 + q5;
        float* b = mOutputLowPass5.mB;
        float* a = mOutputLowPass5.mA;
        b[0] = b[5] = static_cast<float>(g / a0);
        b[1] = b[4] = static_cast<float>(5.0 * g / a0);
        b[2] = b[3] = static_cast<float>(10.0 * g / a0);
        a[0] = 1.0f;
        a[1] = static_cast<float>((5.0 + 3.0 * q1 + q2 - q3 - 3.0 * q4 - 5.0 * q5) / a0);
        a[2] = static_cast<float>((10.0 + 2.0 * q1 - 2.0 * q2 - 2.0 * q3 + 2.0 * q4 + 10.0 * q5) / a0);
        a[3] = static_cast<float>((10.0 - 2.0 * q1 - 2.0 * q2 + 2.0 * q3 + 2.0 * q4 - 10.0 * q5) / a0);
        a[4] = static_cast<float>((5.0 - 3.0 * q1 + q2 + q3 - 3.0 * q4 + 5.0 * q5) / a0);
        a[5] = static_cast<float>((1.0 - q1 + q2 - q3 + q4 - q5) / a0);
    }
}

void EnsembleChorusCore::Clear(float distA)
{
    ComputeCoefficients();
    const float bias = distA + kBias;
    for (Channel& channel : mChannels)
    {
        std::fill(channel.mMemory.begin(), channel.mMemory.end(), bias);
        channel.mPreviousInput = channel.mOut1 = channel.mOut2 = channel.mOut3 = bias;
        channel.mPhase = 0.0f;
        channel.mIndex = 0;
        channel.mInputHighPass[0] = channel.mInputLowPass1[0] = channel.mDcBlocker[0] = 0.0f;
        channel.mOutputLowPass1[0] = 0.0f;
        std::fill(std::begin(channel.mInputLowPass4), std::end(channel.mInputLowPass4), 0.0f);
        std::fill(std::begin(channel.mNoiseBandPass), std::end(channel.mNoiseBandPass), 0.0f);
        std::fill(std::begin(channel.mOutputLowPass5), std::end(channel.mOutputLowPass5), 0.0f);
    }
    mDistA = distA;
}

EnsembleChorusCore::LfoPreset EnsembleChorusCore::ApplyPresetMode(uint32_t mode) noexcept
{
    const PresetRange& preset = kPresets[mode < 3 ? mode : 0];
    const float cellsPer128 = static_cast<float>(mCells) * 0.0078125f;
    mCellTimeMin = 1.0f / (cellsPer128 * preset.mLow);
    mCellTimeSpan = 1.0f / (cellsPer128 * preset.mHigh) - mCellTimeMin;
    return LfoPreset{preset.mWaveform, preset.mRateHz, preset.mSpreadDegrees};
}

void EnsembleChorusCore::SetManualDepth(float depthMs) noexcept
{
    const float half = 0.5f * depthMs;
    const float low = kManualCentreMs - half;
    const float lift = std::min(std::max(0.1f - low, 0.0f), 100.0f);
    const float lowMs = std::min(std::max(low + lift, 0.1f), 100.0f);
    const float highMs = std::min(std::max(half + kManualCentreMs + lift, 0.1f), 100.0f);
    const auto cells = static_cast<float>(mCells);
    mCellTimeMin = 1.0f / ((999.99994f / lowMs) * cells);
    mCellTimeSpan = 1.0f / ((999.99994f / highMs) * cells) - mCellTimeMin;
}

void EnsembleChorusCore::SetDistortion(float distA, float distB) noexcept
{
    mDistA = distA;
    mDistB = distB;
    mDistortion = std::fabs(distA) > 1e-6f || std::fabs(distB) > 1e-6f;
}

float EnsembleChorusCore::GetShortestDelayMs() const noexcept
{
    return static_cast<float>(mCells) * mCellTimeMin * 1000.0f;
}

float EnsembleChorusCore::GetLongestDelayMs() const noexcept
{
    return static_cast<float>(mCells) * (mCellTimeMin + mCellTimeSpan) * 1000.0f;
}

void EnsembleChorusCore::RunChannel(uint32_t c, const float* x, float* wet, uint32_t n) noexcept
{
    Channel& channel = mChannels[c];
    float* const memory = channel.mMemory.data();
    const uint32_t cells = mCells;
    const float* lfo = mLfo[c];
    const float noiseAmount = mNoiseScale * mNoiseGain;
    const float bandGain = 50.0f * lfo[0] + 50.0f;
    const float halfSpan = mCellTimeSpan * 0.5f;
    const float readOutBias = mDistA + kBias;

    for (uint32_t k = 0; k < n; ++k)
    {
        float m = mInputLowPass1.Run(mInputLowPass4.Run(mInputHighPass.Run(x[k], channel.mInputHighPass),
                                                        channel.mInputLowPass4),
                                     channel.mInputLowPass1);
        if (mDistortion)
            m = mDistA + m - mDistA * m * m - mDistB * m * m * m;

        const float white = (2.0f * static_cast<float>(XorshiftNext(mNoiseState)) * 0x1p-32f - 1.0f) * noiseAmount;
        const float v = (2.0f * static_cast<float>(XorshiftNext(mNoiseState)) * 0x1p-32f - 1.0f) * noiseAmount;
        const float noise = white + bandGain * mNoiseBandPass.Run(v, channel.mNoiseBandPass);
        const float u = m + noise + kBias;

        const float clock = 1.0f / ((lfo[k] + 1.0f) * halfSpan + mCellTimeMin);
        const float ticks = clock * mInvSampleRate;
        const float h = 1.0f / ticks;
        float e = channel.mPhase + ticks;
        const float previous = channel.mPreviousInput;
        uint32_t i = channel.mIndex;
        while (e >= 1.0f)
        {
            channel.mOut3 = channel.mOut2;
            channel.mOut2 = channel.mOut1;
            channel.mOut1 = memory[i];
            // The input at the tick's time, between the previous and this sample.
            memory[i] = previous + (u - previous) * ((1.0f - e) * h + 1.0f);
            if (++i == cells)
                i = 0;
            e -= 1.0f;
        }
        channel.mIndex = i;
        channel.mPhase = e;

        const uint32_t i1 = i + 1 < cells ? i + 1 : i + 1 - cells;
        const uint32_t i2 = i1 + 1 < cells ? i1 + 1 : i1 + 1 - cells;
        const uint32_t i3 = i2 + 1 < cells ? i2 + 1 : i2 + 1 - cells;
        const float m0 = memory[i];
        const float m1 = memory[i1];
        const float m2 = memory[i2];
        const float m3 = memory[i3];
        const float l = e * h;
        const float r = (1.0f - e) * h;
        float y = m0 - ((channel.mOut3 - channel.mOut2) * KernelIntegral(l + 2.0f * h) +
                        (channel.mOut2 - channel.mOut1) * KernelIntegral(l + h) +
                        (channel.mOut1 - m0) * KernelIntegral(l) + (m3 - m2) * KernelIntegral(r + 2.0f * h) +
                        (m2 - m1) * KernelIntegral(r + h) + (m1 - m0) * KernelIntegral(r));
        channel.mPreviousInput = u;
        y = (y - readOutBias) * kReadOutGain;
        wet[k] = mOutputLowPass1.Run(mOutputLowPass5.Run(mDcBlocker.Run(y, channel.mDcBlocker),
                                                         channel.mOutputLowPass5),
                                     channel.mOutputLowPass1);
    }
}

void EnsembleChorusCore::Process(const ProcessContext& context, float wetMix, bool knobOn, bool firstBlock)
{
    const uint32_t n = context.mNumSamples;

    if (firstBlock)
    {
        mMixSmoother.Reset(wetMix);
        mGainsSteady = false;
    }
    if (knobOn)
    {
        mMixSmoother.SetTarget(wetMix);
        // The gains are computed while the mix moves and once more when it has come to rest.
        const bool settled = mMixSmoother.IsSettled();
        if (firstBlock || !settled || !mGainsSteady)
        {
            // A whole prepared block, of which this block uses the first n values.
            const uint32_t length = (mBlockSize + 3) & ~3u;
            mMixSmoother.RenderBlock(mMix, length);
            for (uint32_t k = 0; k < length; ++k)
                CephesSinCos(kHalfPi * mMix[k], mMix[k], mDry[k]);
            mGainsSteady = settled;
        }
    }

    const float* in[2] = {context.mInputs[0], context.mInputs[0]};
    if (context.mNumInputs > 1 && context.mInputs[1] != nullptr)
        in[1] = context.mInputs[1];
    for (uint32_t c = 0; c < 2; ++c)
        RunChannel(c, in[c], mWet[c], n);

    const bool stereoOut = context.mNumOutputs > 1 && context.mOutputs[1] != nullptr;
    if (!stereoOut)
        for (uint32_t k = 0; k < n; ++k)
            mWet[0][k] = (mWet[0][k] + mWet[1][k]) * 0.5f;

    // Right first: with a mono input both channels read input 0, which output 0 may overwrite.
    for (uint32_t c = stereoOut ? 2u : 1u; c-- > 0;)
    {
        const float* x = in[c];
        float* out = context.mOutputs[c];
        if (knobOn)
        {
            for (uint32_t k = 0; k < n; ++k)
                out[k] = (x[k] * mDry[k] + mMix[k] * mWet[c][k]) * mOutputGain;
        }
        else
        {
            for (uint32_t k = 0; k < n; ++k)
                out[k] = (mWet[c][k] + x[k]) * kFixedMixGain * mOutputGain;
        }
    }
}

} // namespace Norvane::dsp
