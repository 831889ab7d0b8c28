#include "engine/dsp/generators/DADSR.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Norvane::dsp {

namespace {

constexpr int32_t kLinearKind = 1;
constexpr uint32_t kDecayTimeInput = 2;
constexpr uint32_t kReleaseTimeInput = 5;
constexpr uint32_t kAdsrInputs = 7;
constexpr uint32_t kChannelStart = 4; // index of the value; the marker sits just before it

std::vector<ModuleParam> MakeDADSRParams()
{
    std::vector<ModuleParam> params;
    params.push_back(ModuleParam::InitNamed("DADSRGate"));
    params.push_back(ModuleParam::InitNamed("DelayTime"));
    params.push_back(ModuleParam::InitNamed("Scale"));
    params.back().mPlain = params.back().mNormalized = 1.0f;
    params.push_back(ModuleParam::InitNamed("KeyboardOn"));
    params.emplace_back("KeyboardNote", kLinearKind, 0.0f, 127.0f, 0.0f);
    params.emplace_back("KeyboardTimeAmount", kLinearKind, -1.0f, 1.0f, 0.0f);
    params.push_back(ModuleParam::InitNamed("VelocityOn"));
    params.push_back(ModuleParam::InitStepped("VelocityValue", 128, 0.0f, 1.0f));
    params.emplace_back("VelocityTimeAmount", kLinearKind, -1.0f, 1.0f, 0.0f);
    params.emplace_back("VelocityScaleAmount", kLinearKind, -1.0f, 1.0f, 0.0f);
    params.push_back(ModuleParam::InitStepped("ConfRetrigBehavior", 2, 0.0f, 1.0f));
    return params;
}

} // namespace

DADSR::DADSR(std::string name) : ADSR(std::move(name), 12, MakeDADSRParams())
{
    SetNormalizedValue(kControlRate, 1.0f);
    SetPlainValue(kConfRetrigBehavior, 0.0f);
    mDecayTimeChannel[kChannelStart - 1] = ModuleParam::kModulationMarker;
    mReleaseTimeChannel[kChannelStart - 1] = ModuleParam::kModulationMarker;
    mScaleSmoother.mTime = 0.01;
}

DADSR::DADSR(const DADSR& other) : ADSR(other)
{
    *this = other;
}

DADSR& DADSR::operator=(const DADSR& other)
{
    if (this == &other)
        return *this;
    ADSR::operator=(other);
    mDelayState = other.mDelayState;
    mDelayProgress = other.mDelayProgress;
    mDelayIncrement = other.mDelayIncrement;
    mStartPending = other.mStartPending;
    mRetrigThroughDelay = other.mRetrigThroughDelay;
    mKeyFactor = other.mKeyFactor;
    mVelocityFactor = other.mVelocityFactor;
    mKeyboardOn = other.mKeyboardOn;
    mVelocityOn = other.mVelocityOn;
    mLevelFactor = other.mLevelFactor;
    mTimeTracking = other.mTimeTracking;
    std::copy(std::begin(other.mDecayTimeChannel), std::end(other.mDecayTimeChannel), mDecayTimeChannel);
    std::copy(std::begin(other.mReleaseTimeChannel), std::end(other.mReleaseTimeChannel), mReleaseTimeChannel);
    std::copy(std::begin(other.mInnerInputs), std::end(other.mInnerInputs), mInnerInputs);
    mInnerInputCount = other.mInnerInputCount;
    PointTrackingChannels(); // the copied pointers must refer to this object's channels
    mScaleSmoother = other.mScaleSmoother;
    mScaleRampSmoother = other.mScaleRampSmoother;
    mRampBuffer = other.mRampBuffer;
    return *this;
}

void DADSR::PointTrackingChannels() noexcept
{
    if (mInnerInputCount > kDecayTimeInput)
        mInnerInputs[kDecayTimeInput] = mDecayTimeChannel + kChannelStart;
    if (mInnerInputCount > kReleaseTimeInput)
        mInnerInputs[kReleaseTimeInput] = mReleaseTimeChannel + kChannelStart;
}

void DADSR::Init(float sampleRate, int blockSize)
{
    ADSR::Init(sampleRate, blockSize);
    mScaleSmoother.mStepLength = static_cast<uint32_t>(blockSize);
    mScaleSmoother.mSampleRate = sampleRate;
    mScaleSmoother.UpdateCoefficients();
    mScaleRampSmoother.mStepLength = 1;
    mScaleRampSmoother.mSampleRate = sampleRate;
    mScaleRampSmoother.UpdateCoefficients();
    mScaleRampSmoother.SetRampLength(static_cast<uint32_t>(blockSize));
    mRampBuffer.Allocate(blockSize);
}

void DADSR::Reset(bool full)
{
    ADSR::Reset(full);
    mDelayState = kDelayIdle;
    mDelayProgress = 0.0f;
}

float DADSR::DelayIncrement(float seconds, uint32_t blockSize) const noexcept
{
    return seconds > 0.0f ? static_cast<float>(blockSize) / (seconds * mSampleRate) : 1.0f;
}

void DADSR::PulseInnerGate() noexcept
{
    SetNormalizedValue(kGateIn, 0.0f);
    SetNormalizedValue(kGateIn, 1.0f);
}

ProcessContext DADSR::InnerContext(const ProcessContext& context) noexcept
{
    ProcessContext inner = context;
    if (mTimeTracking)
    {
        inner.mInputs = mInnerInputs;
        inner.mNumInputs = kAdsrInputs;
    }
    return inner;
}

bool DADSR::UpdateParameters(ProcessContext& context)
{
    if (IsParamChanged(kConfRetrigBehavior))
        mRetrigThroughDelay = mParams[kConfRetrigBehavior].GetPlain() > 0.5f;
    if (mStartPending)
    {
        PulseInnerGate();
        mStartPending = false;
    }

    const float delaySeconds = mParams[kDelayTime].GetModulatedValue(context, 7);
    mDelayIncrement = DelayIncrement(delaySeconds, context.mNumSamples);

    if (IsParamChanged(kDADSRGate))
    {
        if (mParams[kDADSRGate].GetPlain() > 0.5f)
        {
            if (mRetrigThroughDelay || mParams[kHardRetrig].GetPlain() >= 0.5f || mDelayState != kRunning ||
                mStage == kIdle)
            {
                mDelayProgress = 0.0f;
                if (delaySeconds != 0.0f)
                {
                    mDelayState = kDelaying;
                }
                else
                {
                    PulseInnerGate();
                    mDelayState = kRunning;
                }
            }
            else
            {
                // Running, soft retrigger: a new attack without the delay.
                PulseInnerGate();
                mDelayState = kRunning;
            }
        }
        else if (mDelayState == kDelaying)
        {
            // Released during the delay: the note's envelope is cancelled.
            mDelayState = kDelayIdle;
            mDelayProgress = 0.0f;
        }
        else
        {
            SetNormalizedValue(kGateIn, 0.0f);
        }
    }

    if (IsAnyParamChanged())
    {
        if (IsParamChanged(kKeyboardNote))
            mKeyFactor = std::clamp((mParams[kKeyboardNote].GetPlain() - 60.0f) * 0.027777778f, -1.0f, 1.0f);
        if (IsParamChanged(kVelocityValue))
            mVelocityFactor = mParams[kVelocityValue].GetPlain() * 0.007874016f;
        if (IsParamChanged(kKeyboardOn))
            mKeyboardOn = mParams[kKeyboardOn].GetPlain() > 0.5f;
        if (IsParamChanged(kVelocityOn))
            mVelocityOn = mParams[kVelocityOn].GetPlain() > 0.5f;
    }

    mTimeTracking = mKeyboardOn || mVelocityOn;
    if (mTimeTracking)
    {
        float t = mKeyboardOn ? -mParams[kKeyboardTimeAmount].GetModulatedValue(context, 9) * mKeyFactor : 0.0f;
        if (mVelocityOn)
        {
            const float timeAmount = mParams[kVelocityTimeAmount].GetModulatedValue(context, 10);
            const float scaleAmount = mParams[kVelocityScaleAmount].GetModulatedValue(context, 11);
            mLevelFactor = scaleAmount > 0.0f ? (mVelocityFactor - 1.0f) * scaleAmount + 1.0f
                                              : mVelocityFactor * scaleAmount + 1.0f;
            t += mVelocityFactor * timeAmount;
        }
        // An owner may pass an input count without an input table; read nothing then.
        const uint32_t count = context.mInputs != nullptr ? std::min(context.mNumInputs, kAdsrInputs) : 0u;
        std::fill(std::begin(mInnerInputs), std::end(mInnerInputs), nullptr);
        for (uint32_t k = 0; k < count; ++k)
            mInnerInputs[k] = context.mInputs[k];
        const auto incoming = [&](uint32_t input) {
            return input < context.mNumInputs && context.mInputs != nullptr && context.mInputs[input] != nullptr
                       ? context.mInputs[input][0]
                       : 0.0f;
        };
        mDecayTimeChannel[kChannelStart] = std::clamp(t + incoming(kDecayTimeInput), -1.0f, 1.0f);
        mReleaseTimeChannel[kChannelStart] = std::clamp(t + incoming(kReleaseTimeInput), -1.0f, 1.0f);
        mInnerInputCount = kAdsrInputs;
        PointTrackingChannels();
    }

    ProcessContext inner = InnerContext(context);
    const bool result = ADSR::UpdateParameters(inner);

    float scale = mParams[kScale].GetModulatedValue(context, 8);
    const float level = scale * mLevelFactor;
    if (IsParamChanged(kControlRate) || mFirstBlock)
    {
        mScaleSmoother.Reset(level);
        mScaleRampSmoother.Reset(level);
    }
    if (mControlRate)
        mScaleSmoother.SetTarget(level);
    else if (level != mScaleRampSmoother.GetTarget())
        mScaleRampSmoother.SetTarget(level);
    return result;
}

bool DADSR::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    float* out = context.mOutputs[0];
    std::fill_n(out, mControlRate ? 1u : n, 0.0f);
    ProcessContext inner = InnerContext(context);

    if (mDelayState == kDelaying && mParams[kDADSRGate].GetPlain() > 0.5f)
    {
        mDelayProgress += mDelayIncrement;
        if (mRetrigThroughDelay)
            ADSR::Process(inner); // keeps sounding, unscaled, during the delay
        if (mDelayProgress >= 1.0f)
        {
            mDelayState = kRunning;
            mStartPending = true; // the attack starts with the next block
        }
        return true;
    }
    if (mDelayState == kDelayIdle)
        return true;

    ADSR::Process(inner);
    if (mControlRate)
    {
        out[0] *= mScaleSmoother.Next();
    }
    else
    {
        float* ramp = mRampBuffer.Get(0);
        mScaleRampSmoother.RenderBlock(ramp, n);
        for (uint32_t j = 0; j < n; ++j)
            out[j] *= ramp[j];
    }
    if (mStage == kIdle)
    {
        mDelayState = kDelayIdle;
        mDelayProgress = 0.0f;
    }
    return true;
}

} // namespace Norvane::dsp
