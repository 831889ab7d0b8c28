#include "engine/dsp/oscillators/PolyBlepPhaseGenBase.h"

#include "engine/dsp/oscillators/PolyBlepResidual.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakePhaseGenParams()
{
    std::vector<ModuleParam> params;
    params.reserve(7);
    params.push_back(ModuleParam::InitNamed("on"));
    params.emplace_back("frequency", 1, 0.01f, 40000.0f, 0.0f);
    params.push_back(ModuleParam::InitNamed("Phase0"));
    params.push_back(ModuleParam::InitNamed("HSMaster"));
    params.push_back(ModuleParam::InitNamed("HSSlave"));
    params.push_back(ModuleParam::InitNamed("HSPhase0"));
    params.push_back(ModuleParam::InitNamed("FMOn"));
    return params;
}

} // namespace

template <int NumLanes>
PolyBlepPhaseGenBase<NumLanes>::PolyBlepPhaseGenBase(std::string name)
    : UnitModule(std::move(name), kNumInputs, kNumOutputs, MakePhaseGenParams())
{
}

template <int NumLanes>
void PolyBlepPhaseGenBase<NumLanes>::Init(float rate, int)
{
    // The increment follows on the next update: Prepare marks every parameter changed after Init.
    sampleRate = rate;
    invSampleRate = 1.0f / rate;
}

template <int NumLanes>
void PolyBlepPhaseGenBase<NumLanes>::Reset(bool)
{
    phase = mParams[kPhase0].GetNormalized();
}

template <int NumLanes>
bool PolyBlepPhaseGenBase<NumLanes>::UpdateParameters(ProcessContext&)
{
    if (!mAnyParamChanged)
        return true;
    if (IsParamChanged(kOn))
    {
        isOn = mParams[kOn].GetPlain() >= 0.5f;
        phase = mParams[kPhase0].GetNormalized();
    }
    if (IsParamChanged(kFrequency))
    {
        frequencyHz = mParams[kFrequency].GetPlain();
        baseIncrement = frequencyHz * invSampleRate;
        if (frequencyHz != 0.0f)
            period = 1.0f / std::fabs(baseIncrement);
    }
    if (IsParamChanged(kFMOn))
        fmOn = mParams[kFMOn].GetPlain() >= 0.5f;
    if (IsParamChanged(kHSMaster))
        hsMaster = mParams[kHSMaster].GetPlain() >= 0.5f;
    if (IsParamChanged(kHSSlave))
        hsSlave = mParams[kHSSlave].GetPlain() >= 0.5f;
    if (IsParamChanged(kHSPhase0))
        restartPhase = mParams[kHSPhase0].GetPlain();
    return true;
}

template <int NumLanes>
void PolyBlepPhaseGenBase<NumLanes>::ProcessConstantIncrement(float* outPhase, uint32_t n) noexcept
{
    // Four lanes, each a quarter of the way ahead of the next and advancing by 4 increments.
    const float delta = baseIncrement;
    const float delta4 = 4.0f * delta;
    float lanes[4];
    for (int k = 0; k < 4; ++k)
        lanes[k] = WrapPhase(phase + static_cast<float>(k + 1) * delta);
    for (uint32_t i = 0; i + 4 <= n; i += 4)
    {
        for (int k = 0; k < 4; ++k)
        {
            outPhase[i + k] = lanes[k];
            lanes[k] = WrapPhase(lanes[k] + delta4);
        }
    }
    if (n >= 4)
        phase = outPhase[(n & ~3u) - 1];
}

template <int NumLanes>
void PolyBlepPhaseGenBase<NumLanes>::ProcessFreeRunning(ProcessContext& context, const float* frequencyIn) noexcept
{
    // Same arithmetic as the general loop below, split into passes: the increments first, then the
    // phase (the only serial dependency: while the sum stays inside (0, 1) the fold is the sum
    // itself, so the chain is one addition per sample), then the discontinuity channels.
    const uint32_t n = context.mNumSamples;
    float* const outPhase = context.mOutputs[0];
    float* const outIncrement = context.mOutputs[1];
    float* const outReset = context.mOutputs[2];
    float* const outTimeToNext = context.mOutputs[3];
    float* const outTimeSince = context.mOutputs[4];

    if (frequencyIn != nullptr)
    {
        const float scale = invSampleRate;
        const float base = baseIncrement;
        for (uint32_t i = 0; i < n; ++i)
            outIncrement[i] = frequencyIn[i] * scale + base;
    }
    else
    {
        std::fill_n(outIncrement, n, baseIncrement);
    }

    float phi = phase;
    if (!hsMaster)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            float next = phi + outIncrement[i];
            if (!(next > 0.0f && next < 1.0f)) [[unlikely]]
                next = WrapPhase(next);
            phi = next;
            outPhase[i] = phi;
        }
        phase = phi;
        std::fill_n(outReset, n, 0.0f);
        std::fill_n(outTimeToNext, n, kNoDiscontinuity);
        std::fill_n(outTimeSince, n, kNoDiscontinuity);
        return;
    }

    for (uint32_t i = 0; i < n; ++i)
    {
        const float unwrapped = phi + outIncrement[i];
        float next = unwrapped;
        float reset = 0.0f;
        if (!(next > 0.0f && next < 1.0f)) [[unlikely]]
        {
            next = WrapPhase(unwrapped);
            reset = unwrapped != next ? 1.0f : 0.0f;
        }
        phi = next;
        outPhase[i] = phi;
        outReset[i] = reset;
    }
    phase = phi;

    const float periodSamples = period;
    const bool fixedRate = !fmOn;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float delta = outIncrement[i];
        const float p = outPhase[i];
        float timeToNext;
        float timeSince;
        if (delta == 0.0f)
        {
            outReset[i] = 0.0f;
            timeToNext = kNoDiscontinuity;
            timeSince = kNoDiscontinuity;
        }
        else if (fixedRate)
        {
            timeToNext = (delta > 0.0f ? 1.0f - p : p) * periodSamples;
            timeSince = (delta > 0.0f ? p : 1.0f - p) * periodSamples;
        }
        else if (delta > 0.0f)
        {
            timeToNext = (1.0f - p) / delta;
            timeSince = p / delta;
        }
        else
        {
            const float speed = -delta;
            timeToNext = p / speed;
            timeSince = (1.0f - p) / speed;
        }
        outTimeToNext[i] = timeToNext;
        outTimeSince[i] = timeSince;
    }
}

template <int NumLanes>
bool PolyBlepPhaseGenBase<NumLanes>::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    float* const outPhase = context.mOutputs[0];
    float* const outIncrement = context.mOutputs[1];
    float* const outReset = context.mOutputs[2];
    float* const outTimeToNext = context.mOutputs[3];
    float* const outTimeSince = context.mOutputs[4];

    if (!isOn)
    {
        std::fill_n(outPhase, n, 0.0f);
        std::fill_n(outIncrement, n, 0.0f);
        std::fill_n(outReset, n, 0.0f);
        std::fill_n(outTimeToNext, n, kNoDiscontinuity);
        std::fill_n(outTimeSince, n, kNoDiscontinuity);
        return true;
    }

    // An absent channel reads as "no restart" and "no discontinuity known", so a slave whose owner
    // wired no master simply runs free.
    const float* const syncIn = hsSlave ? InputOrNull(context, 0) : nullptr;
    const float* const masterTimeToNext = hsSlave ? InputOrNull(context, 1) : nullptr;
    const float* const masterTimeSince = hsSlave ? InputOrNull(context, 2) : nullptr;
    const float* const frequencyIn = fmOn ? InputOrNull(context, 3) : nullptr;

    if (!hsMaster && !hsSlave && !fmOn && baseIncrement != 0.0f)
    {
        ProcessConstantIncrement(outPhase, n);
        std::fill_n(outIncrement, n, baseIncrement);
        std::fill_n(outReset, n, 0.0f);
        std::fill_n(outTimeToNext, n, kNoDiscontinuity);
        std::fill_n(outTimeSince, n, kNoDiscontinuity);
        return true;
    }

    if (!hsSlave)
    {
        ProcessFreeRunning(context, frequencyIn);
        return true;
    }

    const float restart = restartPhase;
    float phi = phase;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float delta = frequencyIn != nullptr ? frequencyIn[i] * invSampleRate + baseIncrement : baseIncrement;
        const float syncValue = syncIn != nullptr ? syncIn[i] : 0.0f;
        const float masterNext = masterTimeToNext != nullptr ? masterTimeToNext[i] : kNoDiscontinuity;
        const float masterSince = masterTimeSince != nullptr ? masterTimeSince[i] : kNoDiscontinuity;

        bool wrapped = false;
        bool restarted = false;
        if (hsSlave && syncValue != 0.0f)
        {
            // The phase the slave has run since the master's sub-sample wrap.
            phi = delta == 0.0f ? restart : WrapPhase(delta * masterSince + restart);
            restarted = true;
        }
        else
        {
            const float unwrapped = phi + delta;
            phi = WrapPhase(unwrapped);
            wrapped = unwrapped != phi;
        }
        outPhase[i] = phi;
        outIncrement[i] = delta;

        if (!hsMaster || delta == 0.0f)
        {
            if (hsSlave)
            {
                outReset[i] = syncValue;
                outTimeToNext[i] = masterNext;
                outTimeSince[i] = masterSince;
            }
            else
            {
                outReset[i] = 0.0f;
                outTimeToNext[i] = kNoDiscontinuity;
                outTimeSince[i] = kNoDiscontinuity;
            }
            continue;
        }

        float timeToNext;
        float timeSince;
        if (!fmOn)
        {
            timeToNext = (delta > 0.0f ? 1.0f - phi : phi) * period;
            timeSince = (delta > 0.0f ? phi : 1.0f - phi) * period;
        }
        else if (delta > 0.0f)
        {
            timeToNext = (1.0f - phi) / delta;
            timeSince = phi / delta;
        }
        else
        {
            const float speed = -delta;
            timeToNext = phi / speed;
            timeSince = (1.0f - phi) / speed;
        }
        if (hsSlave)
        {
            outReset[i] = (wrapped || restarted) ? 1.0f : 0.0f;
            outTimeToNext[i] = std::min(timeToNext, masterNext);
            outTimeSince[i] = std::min(timeSince, masterSince);
        }
        else
        {
            outReset[i] = wrapped ? 1.0f : 0.0f;
            outTimeToNext[i] = timeToNext;
            outTimeSince[i] = timeSince;
        }
    }
    phase = phi;
    return true;
}

template class PolyBlepPhaseGenBase<1>;

} // namespace Norvane::dsp
