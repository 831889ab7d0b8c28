#include "engine/dsp/oscillators/PolyBlepSineBase.h"

#include "engine/dsp/oscillators/PolyBlepResidual.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

std::vector<std::string> SineParamNames()
{
    return {"on", "HSSlave", "HSPhase0", "AAOn", "FMOn"};
}

} // namespace

template <int NumLanes>
PolyBlepSineBase<NumLanes>::PolyBlepSineBase(std::string name)
    : UnitModule(std::move(name), kNumInputs, kNumOutputs, SineParamNames())
{
}

template <int NumLanes>
void PolyBlepSineBase<NumLanes>::Init(float, int size)
{
    blockSize = size;
}

template <int NumLanes>
void PolyBlepSineBase<NumLanes>::Reset(bool)
{
    lastStep = 0.0f;
    lastSlope = 0.0f;
}

template <int NumLanes>
bool PolyBlepSineBase<NumLanes>::UpdateParameters(ProcessContext&)
{
    if (!mAnyParamChanged)
        return true;
    if (IsParamChanged(kOn))
    {
        isOn = mParams[kOn].GetPlain() >= 0.5f;
        lastStep = 0.0f;
        lastSlope = 0.0f;
    }
    if (IsParamChanged(kAAOn) || IsParamChanged(kHSSlave))
    {
        aaOn = mParams[kAAOn].GetPlain() >= 0.5f;
        hsSlave = mParams[kHSSlave].GetPlain() >= 0.5f;
        syncCorrection = aaOn && hsSlave;
        lastStep = 0.0f;
        lastSlope = 0.0f;
    }
    if (IsParamChanged(kFMOn))
        fmOn = mParams[kFMOn].GetPlain() >= 0.5f;
    if (IsParamChanged(kHSPhase0))
    {
        restartPhase = mParams[kHSPhase0].GetPlain();
        std::fill(std::begin(restartPhaseLanes), std::end(restartPhaseLanes), restartPhase);
        restartSin = std::sin(kTwoPi * restartPhase);
        restartCos = std::cos(kTwoPi * restartPhase);
    }
    return true;
}

template <int NumLanes>
bool PolyBlepSineBase<NumLanes>::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    if (context.mNumOutputs == 0 || context.mOutputs == nullptr)
        return true;
    float* const out = context.mOutputs[0];
    const float* const phaseIn = InputOrNull(context, 0);
    if (!isOn || phaseIn == nullptr)
    {
        std::fill_n(out, n, 0.0f);
        return true;
    }
    for (uint32_t i = 0; i < n; ++i)
        out[i] = std::sin(kTwoPi * phaseIn[i]);

    const float* const incrementIn = InputOrNull(context, 1);
    if (!syncCorrection || incrementIn == nullptr)
        return true;
    const float* const resetIn = InputOrNull(context, 2);
    const float* const timeToNextIn = InputOrNull(context, 3);
    const float* const timeSinceIn = InputOrNull(context, 4);
    for (uint32_t i = 0; i < n; ++i)
    {
        const float phi = phaseIn[i];
        const float delta = fmOn ? incrementIn[i] : incrementIn[0];
        // The slope step in samples carries the sign of the increment: running backwards turns
        // the waveform's slope around, and an unsigned increment would add the ramp residual with
        // the wrong sign (measured: backwards sync kept only half of the alias reduction).
        const float slopeScale = delta;
        const float timeToNext = timeToNextIn != nullptr ? timeToNextIn[i] : kNoDiscontinuity;
        const float timeSince = timeSinceIn != nullptr ? timeSinceIn[i] : kNoDiscontinuity;
        if (resetIn != nullptr && resetIn[i] != 0.0f)
        {
            lastStep = pendingStep;
            lastSlope = pendingSlope;
        }
        if (timeToNext < 2.0f)
        {
            // Half the value step and the slope step (per cycle) of the restart ahead.
            const float x = kTwoPi * (delta * timeToNext + phi);
            pendingStep = 0.5f * (std::sin(x) - restartSin);
            pendingSlope = kPi * (std::cos(x) - restartCos);
            out[i] += pendingStep * PolyBlepResidual(timeToNext) - pendingSlope * slopeScale * PolyBlampResidual(timeToNext);
        }
        if (timeSince < 2.0f)
            out[i] -= lastStep * PolyBlepResidual(timeSince) + lastSlope * slopeScale * PolyBlampResidual(timeSince);
    }
    return true;
}

template class PolyBlepSineBase<1>;

} // namespace Norvane::dsp
