#include "engine/dsp/oscillators/PolyBlepSquareBase.h"

#include "engine/dsp/oscillators/PolyBlepResidual.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<std::string> SquareParamNames()
{
    return {"on", "HSSlave", "HSPhase0", "AAOn", "PulseWidth", "PWMOn", "FMOn"};
}

/// K = WrapPhase(H - w), written out so that it is exact for H and w in [0, 1].
inline float EdgeOffset(float restart, float width) noexcept
{
    return restart < width ? restart + 1.0f - width : restart - width;
}

} // namespace

template <int NumLanes>
PolyBlepSquareBase<NumLanes>::PolyBlepSquareBase(std::string name)
    : PolyBlepJumpCore(std::move(name), kNumInputs, kNumOutputs, SquareParamNames(), kFMOn)
{
}

template <int NumLanes>
bool PolyBlepSquareBase<NumLanes>::UpdateParameters(ProcessContext&)
{
    if (!mAnyParamChanged)
        return true;
    UpdateSwitches();
    if (IsParamChanged(kPWMOn))
        pwmOn = mParams[kPWMOn].GetPlain() >= 0.5f;
    if (IsParamChanged(kHSPhase0) || IsParamChanged(kPulseWidth))
    {
        restartPhase = mParams[kHSPhase0].GetPlain();
        pulseWidth = ClampUnitRange(mParams[kPulseWidth].GetPlain());
        restartComplement = 1.0f - restartPhase;
        widthComplement = 1.0f - pulseWidth;
        edgeOffset = EdgeOffset(restartPhase, pulseWidth);
        edgeOffsetComplement = 1.0f - edgeOffset;
        restartBelowWidth = restartPhase < pulseWidth;
    }
    return true;
}

template <int NumLanes>
void PolyBlepSquareBase<NumLanes>::ProcessFree(const float* phaseIn, const float* incrementIn, const float* widthIn,
                                               float* out, uint32_t n) const noexcept
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const float phi = phaseIn[i];
        const float width = WidthAt(widthIn, i);
        const float delta = fmOn ? incrementIn[i] : incrementIn[0];
        float value = phi < width ? 1.0f : -1.0f;
        if (delta != 0.0f)
        {
            // Rising edge at the wrap, falling edge where the phase crosses the width; psi is the
            // phase measured from the falling edge. The same sum holds for either direction.
            const float speed = std::fabs(delta);
            const float reach = 2.0f * speed;
            const float psi = WrapPhase(phi - width);
            float h = 0.0f;
            if (1.0f - phi < reach)
                h += PolyBlepResidual((1.0f - phi) / speed);
            if (phi < reach)
                h -= PolyBlepResidual(phi / speed);
            if (psi < reach)
                h += PolyBlepResidual(psi / speed);
            if (1.0f - psi < reach)
                h -= PolyBlepResidual((1.0f - psi) / speed);
            value -= h;
        }
        out[i] = value;
    }
}

template <int NumLanes>
void PolyBlepSquareBase<NumLanes>::ProcessSynced(const ProcessContext& context, const float* widthIn, float* out,
                                                 uint32_t n) noexcept
{
    const float* const phaseIn = context.mInputs[0];
    const float* const incrementIn = context.mInputs[1];
    const float* const timeToNextIn = InputOrNull(context, 3);
    const float* const timeSinceIn = InputOrNull(context, 4);
    const float restart = restartPhase;

    // Pass 1: the jump phases S and O per sample.
    TrackJumpPhases(context, n);

    // Pass 2: h collects the residuals of every edge near the sample, with the signs of a sum that
    // is subtracted from the naive pulse.
    for (uint32_t i = 0; i < n; ++i)
    {
        const float phi = phaseIn[i];
        const float width = WidthAt(widthIn, i);
        const float delta = fmOn ? incrementIn[i] : incrementIn[0];
        const float advanceRate = incrementIn[i];
        const float timeToNext = timeToNextIn != nullptr ? timeToNextIn[i] : kNoDiscontinuity;
        const float timeSince = timeSinceIn != nullptr ? timeSinceIn[i] : kNoDiscontinuity;
        const float jumpBehind = lastJumpPerSample[i];  // S
        const float jumpAhead = nextJumpPerSample[i];   // O
        const bool nearNext = timeToNext < 2.0f;
        const bool nearLast = timeSince < 2.0f;
        const float c = advanceRate * timeToNext;
        const float psi = WrapPhase(phi - width);
        const float k = widthIn != nullptr ? EdgeOffset(restart, width) : edgeOffset;
        auto level = [width](float x) { return x < width ? 1.0f : -1.0f; };
        const float restartLevel = level(restart);

        float h = 0.0f;
        if (nearNext)
            h += 0.5f * (restartLevel - level(jumpAhead)) * PolyBlepResidual(timeToNext);
        if (nearLast)
            h -= 0.5f * (restartLevel - level(jumpBehind)) * PolyBlepResidual(timeSince);

        if (delta > 0.0f)
        {
            if (!nearNext || 1.0f - phi < c)
                h += BlepIfNear((1.0f - phi) / delta);
            if (!nearNext || 1.0f - psi < c)
                h -= BlepIfNear((1.0f - psi) / delta);
            if (nearNext)
            {
                h += BlepIfNear((c + 1.0f - restart) / delta);
                h -= BlepIfNear((c + 1.0f - k) / delta);
            }
            if (!nearLast || phi <= restart)
                h -= BlepIfNear(phi / delta);
            if (!nearLast || psi <= k)
                h += BlepIfNear(psi / delta);
            if (nearLast)
            {
                float g = jumpBehind + phi - restart;
                if (phi <= restart)
                    g += 1.0f;
                const float gEdge = width <= jumpBehind ? g - width : g + 1.0f - width;
                h -= BlepIfNear(g / delta);
                h += BlepIfNear(gEdge / delta);
            }
        }
        else if (delta < 0.0f)
        {
            const float speed = -delta;
            if (!nearNext || phi + c < 0.0f)
                h -= BlepIfNear(phi / speed);
            if (!nearNext || c < -psi)
                h += BlepIfNear(psi / speed);
            if (nearNext)
            {
                h -= BlepIfNear((restart - c) / speed);
                h += BlepIfNear((k - c) / speed);
            }
            if (!nearLast || phi >= restart)
                h += BlepIfNear((1.0f - phi) / speed);
            if (!nearLast || k <= psi)
                h -= BlepIfNear((1.0f - psi) / speed);
            if (nearLast)
            {
                float f = (1.0f - phi) - (jumpBehind - restart);
                if (phi >= restart)
                    f += 1.0f;
                const float fEdge = width <= jumpBehind ? f + width : f - (1.0f - width);
                h += BlepIfNear(f / speed);
                h -= BlepIfNear(fEdge / speed);
            }
        }
        out[i] = ClampSigned(level(phi) - h);
    }
}

template <int NumLanes>
bool PolyBlepSquareBase<NumLanes>::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    if (context.mNumOutputs == 0 || context.mOutputs == nullptr)
        return true;
    float* const out = context.mOutputs[0];
    const float* const phaseIn = InputOrNull(context, 0);
    const float* const incrementIn = InputOrNull(context, 1);
    const float* const widthIn = pwmOn ? InputOrNull(context, 5) : nullptr;
    if (!isOn || phaseIn == nullptr)
    {
        std::fill_n(out, n, 0.0f);
        return true;
    }
    if (!aaOn || incrementIn == nullptr)
    {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = phaseIn[i] < WidthAt(widthIn, i) ? 1.0f : -1.0f;
        return true;
    }
    if (hsSlave)
        ProcessSynced(context, widthIn, out, n);
    else
        ProcessFree(phaseIn, incrementIn, widthIn, out, n);
    return true;
}

template class PolyBlepSquareBase<1>;

} // namespace Norvane::dsp
