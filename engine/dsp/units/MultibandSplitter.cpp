#include "engine/dsp/units/MultibandSplitter.h"

#include "engine/tables/ParamNameLists.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Norvane::dsp {

MultibandSplitter::MultibandSplitter(std::string name)
    : UnitModule(std::move(name), 2, 6, MultibandSplitterParamNames.Get())
{
    ConfigureParam(kLowMidCrossover, 1, 30.0f, 3000.0f, 0.0f, 0.0f, false);
    ConfigureParam(kMidHighCrossover, 1, 300.0f, 15000.0f, 0.0f, 0.0f, false);
    mParams[kLowOnOff] = ModuleParam::InitStepped(mParams[kLowOnOff].mName, 2, 0.0f, 1.0f);
    mParams[kHighOnOff] = ModuleParam::InitStepped(mParams[kHighOnOff].mName, 2, 0.0f, 1.0f);
    mParams[kStereo] = ModuleParam::InitStepped(mParams[kStereo].mName, 2, 0.0f, 1.0f);
    SetNormalizedValue(kStereo, 1.0f);
    MarkAllChanged();
}

void MultibandSplitter::Init(float sampleRate, int)
{
    mSampleRate = sampleRate;
}

void MultibandSplitter::Reset(bool)
{
    mLowMid.Clear();
    mMidHigh.Clear();
}

// Bilinear transform of the analogue second-order Butterworth prototype, pre-warped so that the
// digital response is exactly -3 dB per section (-6 dB for two) at the crossover frequency.
void MultibandSplitter::Crossover::Design(float frequencyHz, float sampleRate) noexcept
{
    const double f = frequencyHz;
    const double w = 2.0 * 3.14159265358979323846 * f;
    const double k = w / std::tan(3.14159265358979323846 * f / sampleRate);
    const double a = f * f * 39.47842;  // w^2
    const double b = k * k;
    const double d = 1.4142135623730951 * w * k;
    const double e = 1.0 / (a + b + d);
    const float a1 = static_cast<float>(2.0 * (a - b) * e);
    const float a2 = static_cast<float>((a + b - d) * e);
    mLowPass = BiquadCoefficients{static_cast<float>(a * e), static_cast<float>(2.0 * a * e), static_cast<float>(a * e),
                                  a1, a2};
    mHighPass = BiquadCoefficients{static_cast<float>(b * e), static_cast<float>(-2.0 * b * e),
                                   static_cast<float>(b * e), a1, a2};
}

void MultibandSplitter::Crossover::Clear() noexcept
{
    for (auto& channel : mLowPassState)
        for (BiquadState& state : channel)
            state.Clear();
    for (auto& channel : mHighPassState)
        for (BiquadState& state : channel)
            state.Clear();
}

bool MultibandSplitter::UpdateParameters(ProcessContext&)
{
    if (IsParamChanged(kStereo))
        mChannels = mParams[kStereo].GetPlain() <= 0.5f ? 1u : 2u;
    if (IsParamChanged(kLowOnOff))
    {
        mLowOn = mParams[kLowOnOff].GetPlain() > 0.5f;
        mLowMid.Clear();
    }
    if (IsParamChanged(kHighOnOff))
    {
        mHighOn = mParams[kHighOnOff].GetPlain() > 0.5f;
        mMidHigh.Clear();
    }
    if (IsParamChanged(kLowMidCrossover))
        mLowMid.Design(mParams[kLowMidCrossover].GetPlain(), mSampleRate);
    if (IsParamChanged(kMidHighCrossover))
        mMidHigh.Design(mParams[kMidHighCrossover].GetPlain(), mSampleRate);
    return true;
}

bool MultibandSplitter::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    for (uint32_t channel = 0; channel < mChannels; ++channel)
    {
        const float* input = context.mInputs[channel];
        float* low = context.mOutputs[channel];
        float* mid = context.mOutputs[2 + channel];
        float* high = context.mOutputs[4 + channel];
        for (uint32_t i = 0; i < n; ++i)
        {
            const float x = input[i];
            float lowBand = 0.0f;
            float midBand = x;
            float highBand = 0.0f;
            if (mLowOn)
            {
                lowBand = mLowMid.LowPass(channel, x);
                midBand = mLowMid.HighPass(channel, x);
            }
            if (mHighOn)
            {
                highBand = mMidHigh.HighPass(channel, x);
                midBand = mMidHigh.LowPass(channel, midBand);
            }
            low[i] = lowBand;
            mid[i] = midBand;
            high[i] = highBand;
        }
    }
    return true;
}

} // namespace Norvane::dsp
