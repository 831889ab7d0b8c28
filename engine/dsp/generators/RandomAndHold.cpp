#include "engine/dsp/generators/RandomAndHold.h"

#include "engine/tables/TableMappings.h"

#include <algorithm>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr int32_t kLinearKind = 1;
constexpr int32_t kExponentialKind = 4;

std::vector<ModuleParam> MakeRandomAndHoldParams()
{
    std::vector<ModuleParam> params;
    params.push_back(ModuleParam::InitNamed("Scale"));
    params.back().mPlain = params.back().mNormalized = 1.0f;
    params.push_back(ModuleParam::InitNamed("Smooth"));
    params.push_back(ModuleParam::InitStepped("Unipolar", 2, 0.0f, 1.0f));
    params.emplace_back("Jitter", kLinearKind, 0.0f, 0.99f, 0.0f);

    // "Distance" follows the engine's distance table (0 .. 2, 1 at the middle of the knob).
    ModuleParam distance = ModuleParam::InitNamed("Distance");
    distance.mRange = MappingTools::PotardMappingHolder(RandomAndHoldDistanceTable.Get());
    distance.mKind = ModuleParam::kKindCopiedMapping;
    distance.mMin = distance.mRange.GetMin();
    distance.mMax = distance.mRange.GetMax();
    distance.mPlain = 1.0f;
    distance.mDirty = ModuleParam::kNormalizedStale;
    params.push_back(std::move(distance));

    params.push_back(ModuleParam::InitNamed("GateOut"));
    return params;
}

// cos(pi p) by a rational fit in x = (pi p)^2, good over the glide's 0..1.
inline float CosPi(float p) noexcept
{
    const float x = 9.869605f * p * p;
    return (39251520.0f - ((14615.0f * x - 1075032.0f) * x + 18471600.0f) * x) /
           (((127.0f * x + 16632.0f) * x + 1154160.0f) * x + 39251520.0f);
}

} // namespace

RandomAndHold::RandomAndHold(std::string name) : IGenerator(std::move(name), 5, 1, MakeRandomAndHoldParams())
{
    mRateModMode = 2;
    mRateModInput = 0;
    SetPlainValue(kMode, static_cast<float>(kModeRetrigger));
    ConfigureParam(kRateUnSynced, kExponentialKind, 0.0f, 50.0f, 4.0f, 0.5f, false);
    SetPlainValue(kRateUnSynced, 1.0f);
    SetPlainValue(kRateSynced, 6.0f);
    mRandom.Seed(MakeXorshiftSeed());
}

void RandomAndHold::Init(float sampleRate, int blockSize)
{
    IGenerator::Init(sampleRate, blockSize);
    mHoldSampleRate = sampleRate;
    mInverseSampleRate = 1.0f / sampleRate;
    mDecimation = mParams[kControlRate].GetNormalized() > 0.5f ? static_cast<float>(blockSize) : 1.0f;
    mStepRate = mHoldSampleRate / mDecimation;
    mStepTime = 1.0f / mStepRate;
}

void RandomAndHold::Reset(bool full)
{
    mLastPlaying = false;
    ResetState(full);
    mCurrent = 0.0f;
    mStartValue = 0.0f;
}

void RandomAndHold::ResetState(bool full)
{
    IGenerator::ResetState(full);
    mFirstAfterRestart = true;
    mSkipGlide = false;
    mJitterRandom = 0.0f; // the first value after a restart is never delayed
}

bool RandomAndHold::UpdateParameters(ProcessContext& context)
{
    IGenerator::UpdateParameters(context);
    mScale = mParams[kScale].GetModulatedValue(context, 1);
    const float smooth = mParams[kSmooth].GetModulatedValue(context, 2);
    if (smooth != mSmooth)
    {
        mSmooth = smooth;
        mInverseSmooth = smooth != 0.0f ? 1.0f / smooth : 0.0f;
    }
    if (IsParamChanged(kUnipolar))
        mUnipolar = mParams[kUnipolar].GetNormalized() > 0.5f;
    const float jitter = mParams[kJitter].GetModulatedValue(context, 3);
    if (jitter != mJitter)
    {
        mJitter = jitter;
        mInverseJitter = jitter != 0.0f ? 1.0f / jitter : 0.0f;
    }
    mDistance = mParams[kDistance].GetModulatedValue(context, 4);
    return true;
}

void RandomAndHold::DrawTarget() noexcept
{
    mStartValue = mCurrent;
    const float c = mCurrent;
    const float d = mDistance;
    const float u = mRandom.Uniform();
    if (d <= 1.0f)
    {
        // Anywhere within d of the present value.
        const float lo = std::max(c - d, 0.0f);
        const float hi = std::min(c + d, 1.0f);
        mTarget = lo + (hi - lo) * u;
    }
    else
    {
        // Anywhere at least d - 1 away: the two end stretches [0, lo) and (hi, 1] joined.
        const float lo = std::max(c - (d - 1.0f), 0.0f);
        const float hi = std::min(c + (d - 1.0f), 1.0f);
        const float span = lo + (1.0f - hi);
        if (span == 0.0f)
        {
            mTarget = c <= 0.5f ? 1.0f : 0.0f;
        }
        else
        {
            const float scaled = u * span;
            mTarget = scaled < lo ? scaled : 1.0f - (scaled - lo);
        }
    }
    mGlideProgress = 0.0f;
    mJitterDelta = mJitterRandom - mJitterPreviousRandom;
}

bool RandomAndHold::Render(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    const float* triggers = TriggerBuffer();
    for (uint32_t j = 0; j < n && !mTriggerLatch; ++j)
        mTriggerLatch = triggers[j] > 0.5f;

    if (mTriggerLatch)
    {
        mTriggerLatch = false;
        if (mFirstAfterRestart && !mSkipGlide)
        {
            mFirstAfterRestart = false;
            mSkipGlide = true;
        }
        else if (mSkipGlide)
        {
            mSkipGlide = false;
        }
        mJitterPreviousRandom = mJitterRandom;
        mJitterRandom = mRandom.Uniform();
        if (mJitter == 0.0f || mJitterPreviousRandom == 0.0f)
        {
            mWaitingForJitter = false;
            mNewValuePending = true;
        }
        else
        {
            mJitterProgress = 0.0f;
            mWaitingForJitter = true;
            mInverseJitterPreviousRandom = 1.0f / mJitterPreviousRandom;
        }
    }

    const float frequency = GetCurrentFrequency();
    if (mWaitingForJitter)
    {
        // One step's share of a period divided by jitter × the previous jitter random.
        mJitterProgress += mInverseJitterPreviousRandom * mInverseJitter * mInverseSampleRate * frequency * mDecimation;
        if (mJitterProgress >= 1.0f || mJitter == 0.0f)
        {
            mWaitingForJitter = false;
            mNewValuePending = true;
        }
    }

    if (mNewValuePending)
    {
        mNewValuePending = false;
        DrawTarget();
    }

    float* out = context.mOutputs[0];
    const bool jump = mSmooth == 0.0f || mSkipGlide;
    const float increment = jump ? 1.0f : frequency / (mJitterDelta * mJitter + 1.0f) * mStepTime * mInverseSmooth;
    for (uint32_t j = 0; j < n; ++j)
    {
        mGlideProgress += increment;
        float value = mTarget;
        if (mGlideProgress < 1.0f)
        {
            const float w = (1.0f - CosPi(mGlideProgress)) * 0.5f;
            value = (1.0f - w) * mStartValue + w * mTarget;
        }
        mCurrent = value;
        out[j] = (mUnipolar ? value : 2.0f * value - 1.0f) * mScale;
    }

    mParams[kGateOut].WriteNormalized(PhaseBuffer()[0] < 0.5f ? 1.0f : 0.0f, false);
    return true;
}

} // namespace Norvane::dsp
