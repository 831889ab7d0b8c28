#include "engine/dsp/generators/LFO.h"

#include "engine/dsp/FastMath.h"
#include "engine/tables/ParamNameLists.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr int32_t kLinearKind = 1;
constexpr float kTwoPi = 6.2831855f;
constexpr float kFadeScale = 14.42695f; // 10 × log2(e): the fade curve is e^(10 t)

inline float Frac(float y) noexcept
{
    return y - std::trunc(y);
}

std::vector<ModuleParam> MakeLFOParams()
{
    const std::vector<std::string>& names = LFOParamNames;
    std::vector<ModuleParam> params;
    params.push_back(ModuleParam::InitStepped(names[0], 6, 0.0f, 1.0f)); // "Waveform"
    params.push_back(ModuleParam::InitNamed(names[1]));                  // "Amp"
    params.push_back(ModuleParam::InitNamed(names[2]));                  // "Smooth"
    params.push_back(ModuleParam::InitStepped(names[3], 2, 0.0f, 1.0f)); // "SmoothRateLinked"
    params.push_back(ModuleParam::InitNamed(names[4]));                  // "Fade"
    params.push_back(ModuleParam::InitNamed(names[5]));                  // "Stereo"
    params.emplace_back(names[6], kLinearKind, 0.0f, 360.0f, 0.0f);      // "StereoSpread"
    params.push_back(ModuleParam::InitStepped(names[7], 2, 0.0f, 1.0f)); // "SnHStereoMode"
    params.push_back(ModuleParam::InitNamed(names[8]));                  // "Unipolar"
    params.push_back(ModuleParam::InitNamed(names[9]));                  // "CurrentPhaseFeedback"
    params.emplace_back(names[10], kLinearKind, -1.0f, 1.0f, 0.0f);      // "CurrentValueLFeedback"
    params[1].mPlain = params[1].mNormalized = 1.0f;                     // "Amp" 1
    return params;
}

} // namespace

LFO::LFO(std::string name) : IGenerator(std::move(name), 3, 2, MakeLFOParams())
{
    mRateModMode = 2;
    mRateModInput = 0;
    SetPlainValue(kMode, static_cast<float>(kModeFree));
    for (SmootherLPF& smoother : mSmoothers)
        smoother.mTime = 1.0;
    mRandom.Seed(MakeXorshiftSeed());
}

void LFO::SetRandomSeed(uint32_t seed) noexcept
{
    mRandom.Seed(seed);
}

float LFO::NextRandom() noexcept
{
    return static_cast<float>(mRandom.Next()) * 2.3283064e-10f * 2.0f - 1.0f;
}

void LFO::Init(float sampleRate, int blockSize)
{
    IGenerator::Init(sampleRate, blockSize);
    mLfoSampleRate = sampleRate;
    mDecimation = mParams[kControlRate].GetNormalized() > 0.5f ? static_cast<float>(blockSize) : 1.0f;
    for (SmootherLPF& smoother : mSmoothers)
    {
        smoother.mStepLength = static_cast<uint32_t>(mDecimation);
        smoother.mSampleRate = sampleRate;
        smoother.UpdateCoefficients();
    }
}

void LFO::Reset(bool full)
{
    mLastPlaying = false;
    ResetState(full);
    for (SmootherLPF& smoother : mSmoothers)
        smoother.Reset(0.0f);
    const float v = NextRandom();
    mHeld[0] = mHeld[1] = v;
    mStereoHoldDone = false;
}

void LFO::ResetState(bool full)
{
    IGenerator::ResetState(full);
    const float v = NextRandom();
    mHeld[0] = mHeld[1] = v;
    // Every restart begins a new fade-in.
    mFadePosition = mParams[kFade].GetPlain() <= 0.0f ? 1.0f : 0.0f;
}

void LFO::SetSmoothing(float seconds) noexcept
{
    mSmoothing = seconds > 0.0f;
    for (SmootherLPF& smoother : mSmoothers)
    {
        smoother.mTime = seconds > 1e-12f ? seconds : 1e-12f;
        smoother.UpdateCoefficients();
    }
}

bool LFO::UpdateParameters(ProcessContext& context)
{
    IGenerator::UpdateParameters(context);
    if (IsParamChanged(kStereo))
        mChannels = mParams[kStereo].GetPlain() <= 0.5f ? 1 : 2;
    if (IsParamChanged(kWaveform))
        mWaveform = static_cast<uint32_t>(mParams[kWaveform].GetPlain());
    if (IsParamChanged(kSnHStereoMode))
        mSnhStereoMode = static_cast<uint32_t>(mParams[kSnHStereoMode].GetPlain());
    if (IsParamChanged(kSmooth) || IsParamChanged(kSmoothRateLinked))
    {
        mSmoothRateLinked = mParams[kSmoothRateLinked].GetNormalized() > 0.5f;
        if (!mSmoothRateLinked)
            SetSmoothing(mParams[kSmooth].GetPlain());
    }
    if (IsParamChanged(kFade))
    {
        const float seconds = mParams[kFade].GetPlain();
        if (seconds > 0.0f)
            mFadeIncrement = mDecimation / (seconds * mLfoSampleRate);
        else
            mFadePosition = 1.0f;
    }
    if (IsParamChanged(kUnipolar))
        mUnipolar = mParams[kUnipolar].GetNormalized() > 0.5f;
    return true;
}

float LFO::Shape(uint32_t channel, uint32_t j, float phase, float offset) noexcept
{
    switch (mWaveform)
    {
    case kSine:
        return std::sin(kTwoPi * phase);
    case kTriangle:
        return phase < 0.25f ? 4.0f * phase : (phase < 0.75f ? 2.0f - 4.0f * phase : 4.0f * phase - 4.0f);
    case kFallingSaw:
        return 1.0f - 2.0f * phase;
    case kRisingSaw:
        return 2.0f * phase - 1.0f;
    case kSquare:
        return phase < 0.5f ? 1.0f : -1.0f;
    default:
        break;
    }

    // Sample and hold: channel 0 draws at each cycle start; channel 1 either holds the negated value
    // (stereo mode 1) or takes over the value channel 0 held before its latest draw at its spread
    // point within the cycle.
    const float q = PhaseBuffer()[j];
    const bool trigger = TriggerBuffer()[j] > 0.5f;
    if (channel == 0)
    {
        mHeldPrevious = mHeld[0];
        if (trigger)
        {
            const float v = NextRandom();
            mHeld[0] = v;
            if (mSnhStereoMode == 1)
                mHeld[1] = -v;
            mStereoHoldDone = false;
        }
    }
    else if (mSnhStereoMode == 0)
    {
        const float spreadPoint = 2.0f * offset;
        const float advance = std::fmod(q + 1.0f - mLastPhase, 1.0f);
        if (spreadPoint <= advance || spreadPoint >= 1.0f)
        {
            if (trigger)
            {
                mHeld[1] = spreadPoint >= 1.0f ? mHeldPrevious : mHeld[0];
                mStereoHoldDone = false;
            }
        }
        else if (std::clamp(1.0f - spreadPoint, 0.0f, 1.0f) + q >= 1.0f && !mStereoHoldDone)
        {
            mHeld[1] = mHeldPrevious;
            mStereoHoldDone = true;
        }
        mLastPhase = q;
    }
    return mHeld[channel];
}

bool LFO::Render(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    const float amp = mParams[kAmp].GetModulatedValue(context, 1);
    if (mSmoothRateLinked)
        SetSmoothing(mParams[kSmooth].GetPlain() / GetCurrentFrequency());

    float phaseModulation = 0.0f;
    if (context.mNumInputs >= 3 && ModuleParam::IsInputModulated(context, 2))
    {
        const float plain = mParams[kPhaseInit].GetPlain();
        phaseModulation = (mParams[kPhaseInit].GetModulatedValue(context, 2) - plain) * (1.0f / 360.0f) + 1.0f;
    }

    const float* phases = PhaseBuffer();
    const uint32_t channels = std::min(mChannels, context.mNumOutputs);
    const float spread = mParams[kStereoSpread].GetPlain() * (1.0f / 360.0f);
    // Sample by sample, both channels together, so that the second channel's sample and hold
    // follows the first at the very sample where it draws a new value.
    for (uint32_t j = 0; j < n; ++j)
    {
        for (uint32_t c = 0; c < channels; ++c)
        {
            const float offset = c == 0 ? 0.0f : spread;
            const float phase = Frac(phases[j] + offset + phaseModulation);
            float value = Shape(c, j, phase, offset);
            if (mUnipolar)
                value = (value + 1.0f) * 0.5f;
            value *= amp;
            if (mSmoothing)
            {
                mSmoothers[c].SetTarget(value);
                value = mSmoothers[c].Next();
            }
            if (mFadePosition < 1.0f)
            {
                // The fade ends at full level even when it completes inside the block.
                const float t = std::min(static_cast<float>(j) * mFadeIncrement + mFadePosition, 1.0f);
                value *= (FastPow2(kFadeScale * t) - 1.0f) / mFadeNorm;
            }
            context.mOutputs[c][j] = value;
        }
    }
    if (mFadePosition < 1.0f)
        mFadePosition += static_cast<float>(n) * mFadeIncrement;

    mParams[kCurrentPhaseFeedback].WritePlain(Frac(phaseModulation + phases[0]), false);
    if (context.mNumOutputs > 0)
        mParams[kCurrentValueLFeedback].WritePlain(context.mOutputs[0][0], false);
    return true;
}

} // namespace Norvane::dsp
