#include "engine/dsp/oscillators/NoiseGenerator.h"

#include "engine/dsp/oscillators/XorshiftRandom.h"
#include "engine/tables/ParamNameLists.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr double kPi = std::numbers::pi;

// Clamps to [0, 1]; NaN becomes 0.
inline float ClampColor(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

} // namespace

NoiseGenerator::NoiseGenerator(std::string name)
    : UnitModule(std::move(name), 1, 1, NoiseGeneratorParamNames.Get()),
      mRandomState(MakeXorshiftSeed())
{
    mParams[kNoiseType] = ModuleParam::InitStepped(mParams[kNoiseType].mName, 6, 0.0f, 1.0f);
    MarkParamChanged(kNoiseType);
}

void NoiseGenerator::SetRandomSeed(uint32_t seed) noexcept
{
    mRandomState = ForceNonZeroSeed(seed);
}

void NoiseGenerator::Init(float sampleRate, int blockSize)
{
    const double rate = sampleRate;
    const double relativeRate = rate / 44100.0;

    // Pink: one-pole sections from 1.7 Hz upwards, a factor of 4 apart, below r / (2 pi) - 1; each
    // section weighted 6 dB below the previous one.
    mPinkCoeffs.clear();
    mPinkWeights.clear();
    double weightSum = 0.0;
    uint32_t section = 0;
    for (double f = 1.7; f < rate / (2.0 * kPi) - 1.0; f *= 4.0, ++section)
    {
        mPinkCoeffs.push_back(static_cast<float>(2.0 * kPi * f / rate));
        const double weight = std::pow(10.0, -6.0 * section / 20.0);
        mPinkWeights.push_back(static_cast<float>(weight));
        weightSum += weight;
    }
    mNumPinkSections = static_cast<uint32_t>(mPinkCoeffs.size());
    mPinkStates.assign(mNumPinkSections, 0.0f);
    const double pinkTrimDb = rate <= 88200.0 ? 3.5 * std::log2(relativeRate) : std::log2(rate / 88200.0) + 3.5;
    // 14.125375 is +23 dB.
    mPinkGain = static_cast<float>(14.125375 * std::pow(10.0, pinkTrimDb / 20.0) / (weightSum > 0.0 ? weightSum : 1.0));

    mBrownGain = static_cast<float>(0.029853828 / std::sqrt(relativeRate));
    mPinkBrownGain = static_cast<float>(0.2238721 / std::sqrt(relativeRate));

    if (rate <= 44100.0)
        mBlueGain = 0.4216965f;
    else if (rate < 48000.0)
        mBlueGain = static_cast<float>(0.4216965 * std::pow(10.0, (rate - 44100.0) / 60000.0));
    else
        mBlueGain = static_cast<float>(0.4216965 * std::pow(10.0, 0.325 * std::log2(relativeRate) + 0.065));

    // First-order high-pass at 20 Hz (bilinear transform).
    const double g = rate / (20.0 * kPi);
    mHpB0 = static_cast<float>(g / (g + 1.0));
    mHpA1 = static_cast<float>((1.0 - g) / (g + 1.0));

    // Second-order low-pass at 20 kHz, Q = 0.7071 (audio-EQ cookbook).
    const double w = 2.0 * kPi * 20000.0 / rate;
    const double alpha = std::sin(w) * 0.70710677;
    const double t = 1.0 / (1.0 + alpha);
    const double cosW = std::cos(w);
    mLpB0 = static_cast<float>((1.0 - cosW) / 2.0 * t);
    mLpB2 = mLpB0;
    mLpB1 = static_cast<float>((1.0 - cosW) * t);
    mLpA1 = static_cast<float>(-2.0 * cosW * t);
    mLpA2 = static_cast<float>((1.0 - alpha) * t);

    mScratch.assign(static_cast<size_t>(std::max(blockSize, 0)), 0.0f);
}

void NoiseGenerator::ClearFilterMemories() noexcept
{
    std::fill(mPinkStates.begin(), mPinkStates.end(), 0.0f);
    mBrownSum = 0.0f;
    mBluePrev = 0.0f;
    mHpState = 0.0f;
    mLpS1 = 0.0f;
    mLpS2 = 0.0f;
}

void NoiseGenerator::Reset(bool)
{
    ClearFilterMemories();
}

bool NoiseGenerator::UpdateParameters(ProcessContext&)
{
    if (IsParamChanged(kNoiseType))
    {
        mType = static_cast<int32_t>(mParams[kNoiseType].GetPlain());
        ClearFilterMemories();
    }
    if (IsParamChanged(kNoiseColor))
        mColor = mParams[kNoiseColor].GetNormalized();
    return true;
}

void NoiseGenerator::PinkFilter(float* samples, uint32_t n) noexcept
{
    const uint32_t sections = mNumPinkSections;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = samples[i];
        float sum = 0.0f;
        for (uint32_t k = 0; k < sections; ++k)
        {
            const float c = mPinkCoeffs[k];
            mPinkStates[k] = (1.0f - c) * mPinkStates[k] + c * x;
            sum += mPinkWeights[k] * mPinkStates[k];
        }
        samples[i] = mPinkGain * sum;
    }
}

void NoiseGenerator::BrownFilter(float* samples, uint32_t n) noexcept
{
    for (uint32_t i = 0; i < n; ++i)
    {
        mBrownSum += samples[i];
        const float u = mBrownSum * mBrownGain;
        const float v = mHpB0 * u;
        const float y = v + mHpState;
        mHpState = -v - mHpA1 * y;
        samples[i] = y;
    }
}

void NoiseGenerator::BlueFilter(float* samples, uint32_t n) noexcept
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = samples[i];
        const float d = x - mBluePrev;
        mBluePrev = x;
        const float y = mLpB0 * d + mLpS1;
        mLpS1 = mLpB1 * d - mLpA1 * y + mLpS2;
        mLpS2 = mLpB2 * d - mLpA2 * y;
        samples[i] = mBlueGain * y;
    }
}

bool NoiseGenerator::Process(ProcessContext& context)
{
    const bool discard = mDiscardNextBlock;
    mDiscardNextBlock = false;
    if (context.mNumOutputs == 0 || context.mOutputs == nullptr || context.mOutputs[0] == nullptr)
        return true;
    const uint32_t n = context.mNumSamples;
    float* const out = context.mOutputs[0];
    if (discard && mType == kWhite)
    {
        if (n != mJumpSteps)
        {
            mJump = XorshiftJump::Steps(n);
            mJumpSteps = n;
        }
        mRandomState = mJump.Apply(mRandomState);
        return true;
    }

    uint32_t state = mRandomState;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = XorshiftUnit(state) * 2.0f - 1.0f;
    mRandomState = state;

    // Crossfades between two colours: out = e x scratch + (1 - e) x out.
    auto blend = [&](float e) {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = e * mScratch[i] + (1.0f - e) * out[i];
    };

    switch (mType)
    {
    case kBlue:
        BlueFilter(out, n);
        break;
    case kWhite:
        break;
    case kPink:
        PinkFilter(out, n);
        break;
    case kBrown:
        BrownFilter(out, n);
        break;
    case kPinkBrown:
        PinkFilter(out, n);
        BrownFilter(out, n);
        for (uint32_t i = 0; i < n; ++i)
            out[i] *= mPinkBrownGain;
        break;
    case kContinuous:
    {
        float color = mColor;
        if (context.mNumInputs >= 1 && context.mInputs != nullptr && context.mInputs[0] != nullptr)
            color = ClampColor(color + context.mInputs[0][0]);
        std::copy_n(out, n, mScratch.data());
        if (color < 0.25f)
        {
            BrownFilter(out, n);
            PinkFilter(mScratch.data(), n);
            blend(4.0f * color);
        }
        else if (color < 0.5f)
        {
            PinkFilter(out, n);
            blend(4.0f * (color - 0.25f));
        }
        else
        {
            BlueFilter(mScratch.data(), n);
            blend(2.0f * (color - 0.5f));
        }
        break;
    }
    default:
        break;
    }

    for (uint32_t i = 0; i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    return true;
}

} // namespace Norvane::dsp
