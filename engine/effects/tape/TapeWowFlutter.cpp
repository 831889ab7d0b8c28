#include "engine/effects/tape/TapeWowFlutter.h"

#include "engine/dsp/oscillators/XorshiftRandom.h"

#include <algorithm>
#include <cmath>

namespace Norvane::dsp {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kInvTwoPi = 0.15915494f;

/// Amplitude of bank A's harmonic k >= 2: 19 dB falling 53 dB per decade.
float BankAAmplitude(int k)
{
    const float db = static_cast<float>(19.0 - 53.0 * std::log10(static_cast<double>(k)));
    return std::pow(10.0f, db * 0.05f);
}

/// Amplitude of bank B's even harmonic m: 17 dB falling 19 dB per decade.
float BankBAmplitude(int m)
{
    const float db = static_cast<float>(17.0 - 19.0 * std::log10(static_cast<double>(m)));
    return std::pow(10.0f, db * 0.05f);
}

/// Parabolic sine of a phase in [0, 2 pi) with one refinement step.
float PolySine(float phase) noexcept
{
    const float p = phase > 3.1415927f ? phase - kTwoPi : phase;
    float y = (1.2732395f - 0.40528473f * std::abs(p)) * p;
    y = (std::abs(y) * y - y) * 0.225f + y;
    return y;
}

} // namespace

TapeWowFlutter::TapeWowFlutter() : mRandomState(MakeXorshiftSeed())
{
}

void TapeWowFlutter::SetSampleRate(float sampleRate) noexcept
{
    mInvSampleRate = 1.0f / sampleRate;
    const float w = 16.461945f / sampleRate;
    const float alpha = 0.70710355f * std::sin(w);
    const float cosine = std::cos(w);
    const float a0 = 1.0f + alpha;
    mNoiseLowPass.mB1 = (1.0f - cosine) / a0;
    mNoiseLowPass.mB0 = mNoiseLowPass.mB1 * 0.5f;
    mNoiseLowPass.mB2 = mNoiseLowPass.mB0;
    mNoiseLowPass.mA1 = -2.0f * cosine / a0;
    mNoiseLowPass.mA2 = (1.0f - alpha) / a0;
}

void TapeWowFlutter::ResetWowFlutter(uint32_t blockSize) noexcept
{
    // state x 2 pi / 2^32; the product can round up to 2 pi itself, which stands for phase 0.
    const auto randomPhase = [this]() noexcept {
        const float phase = static_cast<float>(XorshiftNext(mRandomState)) * 1.4629181e-9f;
        return phase >= kTwoPi ? 0.0f : phase;
    };
    for (Component& component : mBankA)
        component.mPhase = randomPhase();
    for (Component& component : mBankB)
        component.mPhase = randomPhase();

    mBankA[0].mAmplitude = 50.0f;
    for (int k = 2; k <= kBankASize; ++k)
        mBankA[k - 1].mAmplitude = BankAAmplitude(k);
    mBankB[0].mAmplitude = 8.3725f;
    for (int m = 2; m <= kBankBSize; ++m)
        mBankB[m - 1].mAmplitude = (m % 2 == 0) ? BankBAmplitude(m) : 0.0f;
    for (Component& component : mBankA)
        component.mOutput = 0.0f;
    for (Component& component : mBankB)
        component.mOutput = 0.0f;

    mFrequencyA = 0.0f;
    mFrequencyB = 0.0f;
    mPrevious = WowFlutterValue(blockSize);
}

void TapeWowFlutter::SetWowFrequency(float ms) noexcept
{
    // Two straight segments through measured wobble rates, meeting near 174 ms.
    float frequency;
    if (ms > 174.0f)
        frequency = std::max(1.0108747f - 0.001010775f * ms, 0.001f);
    else
        frequency = std::max(11.22f - 0.05973f * ms, 0.0001f);
    mFrequencyA = std::min(frequency, 100.0f);
    mFrequencyB = mFrequencyA * 0.14285715f;
}

float TapeWowFlutter::Advance(Component& component, float frequency, float invSampleRate, uint32_t n) noexcept
{
    const float u = frequency * invSampleRate * static_cast<float>(n) + component.mPhase * kInvTwoPi;
    component.mPhase = (u - std::trunc(u)) * kTwoPi;
    component.mOutput = PolySine(component.mPhase) * component.mAmplitude;
    return component.mOutput;
}

float TapeWowFlutter::WowFlutterValue(uint32_t n) noexcept
{
    float sum = 0.0f;
    for (int k = 1; k <= kBankASize; ++k)
        sum += Advance(mBankA[k - 1], static_cast<float>(k) * mFrequencyA, mInvSampleRate, n);
    for (int m = 1; m <= kBankBSize; ++m)
        sum += Advance(mBankB[m - 1], static_cast<float>(m) * mFrequencyB, mInvSampleRate, n);
    return sum;
}

void TapeWowFlutter::FillRamp(float* ramp, uint32_t n) noexcept
{
    if (n == 0)
        return;
    const float value = WowFlutterValue(n);
    const float step = (value - mPrevious) / static_cast<float>(n);
    float current = mPrevious;
    for (uint32_t k = 0; k < n; ++k)
    {
        current += step;
        ramp[k] = current;
    }
    mPrevious = ramp[n - 1];
}

float TapeWowFlutter::NextNoise() noexcept
{
    const float r = static_cast<float>(XorshiftNext(mRandomState)) * 2.3283064e-10f;
    const float x = (r + r) + (r + r) - 2.0f;
    return mNoiseState.Process(mNoiseLowPass, x);
}

float TapeWowFlutter::WowDepth(float ms, float ms0) noexcept
{
    if (ms0 <= 134.0f)
        return 0.000616f * ms - 0.020960001f;
    if (ms0 <= 174.0f)
        return 0.0014640001f * ms - 0.1344f;
    if (ms0 <= 200.0f)
        return 0.00092f * ms - 0.040640004f;
    return 0.00022f * ms + 0.1f;
}

} // namespace Norvane::dsp
