#include "engine/dsp/oscillators/PolyBlepSawBase.h"

#include "engine/dsp/oscillators/PolyBlepResidual.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<std::string> SawParamNames()
{
    return {"on", "HSSlave", "HSPhase0", "AAOn", "FMOn"};
}

} // namespace

template <int NumLanes>
PolyBlepSawBase<NumLanes>::PolyBlepSawBase(std::string name)
    : PolyBlepJumpCore(std::move(name), kNumInputs, kNumOutputs, SawParamNames(), kFMOn)
{
}

template <int NumLanes>
bool PolyBlepSawBase<NumLanes>::UpdateParameters(ProcessContext&)
{
    if (!mAnyParamChanged)
        return true;
    UpdateSwitches();
    if (IsParamChanged(kHSPhase0))
    {
        restartPhase = mParams[kHSPhase0].GetPlain();
        std::fill(std::begin(restartPhaseLanes), std::end(restartPhaseLanes), restartPhase);
    }
    return true;
}

template <int NumLanes>
void PolyBlepSawBase<NumLanes>::ProcessFree(const float* phaseIn, const float* incrementIn, float* out,
                                            uint32_t n) const noexcept
{
    // The wrap is a step of -2: +P before it, -P after it, for either direction of travel.
    uint32_t i = 0;
#if defined(__SSE2__)
    // Four samples at a time with the same operations as the per-sample form below. Most groups lie
    // away from a wrap and are only the ramp; the residuals are evaluated for a group only when one
    // of its samples needs them, and kept per lane by a select (never by adding a zero).
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 firstDelta = _mm_set1_ps(incrementIn[0]);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 phi = _mm_loadu_ps(phaseIn + i);
        const __m128 delta = fmOn ? _mm_loadu_ps(incrementIn + i) : firstDelta;
        __m128 value = _mm_sub_ps(_mm_mul_ps(two, phi), one);
        const __m128 moving = _mm_cmpneq_ps(delta, zero);
        const __m128 speed = _mm_and_ps(delta, absMask);
        const __m128 reach = _mm_mul_ps(two, speed);
        const __m128 toWrap = _mm_sub_ps(one, phi);
        const __m128 beforeWrap = _mm_and_ps(moving, _mm_cmplt_ps(toWrap, reach));
        const __m128 afterWrap = _mm_and_ps(moving, _mm_cmplt_ps(phi, reach));
        if (_mm_movemask_ps(_mm_or_ps(beforeWrap, afterWrap)) != 0)
        {
            const __m128 raised = _mm_add_ps(value, PolyBlepResidual4(_mm_div_ps(toWrap, speed)));
            value = _mm_or_ps(_mm_and_ps(beforeWrap, raised), _mm_andnot_ps(beforeWrap, value));
            const __m128 lowered = _mm_sub_ps(value, PolyBlepResidual4(_mm_div_ps(phi, speed)));
            value = _mm_or_ps(_mm_and_ps(afterWrap, lowered), _mm_andnot_ps(afterWrap, value));
        }
        _mm_storeu_ps(out + i, value);
    }
#endif
    for (; i < n; ++i)
    {
        const float phi = phaseIn[i];
        const float delta = fmOn ? incrementIn[i] : incrementIn[0];
        float value = 2.0f * phi - 1.0f;
        if (delta != 0.0f)
        {
            const float speed = std::fabs(delta);
            const float reach = 2.0f * speed;
            if (1.0f - phi < reach)
                value += PolyBlepResidual((1.0f - phi) / speed);
            if (phi < reach)
                value -= PolyBlepResidual(phi / speed);
        }
        out[i] = value;
    }
}

template <int NumLanes>
void PolyBlepSawBase<NumLanes>::ProcessSynced(const ProcessContext& context, float* out, uint32_t n) noexcept
{
    const float* const phaseIn = context.mInputs[0];
    const float* const incrementIn = context.mInputs[1];
    const float* const timeToNextIn = InputOrNull(context, 3);
    const float* const timeSinceIn = InputOrNull(context, 4);
    const float restart = restartPhase;

    // Pass 1: the jump phases S and O per sample.
    TrackJumpPhases(context, n);

    // Pass 2: the correction sum h, subtracted from the naive saw. Conversions between phase and
    // samples use the block's increment; the advance c inside the conditions uses the sample's own.
    for (uint32_t i = 0; i < n; ++i)
    {
        const float phi = phaseIn[i];
        const float delta = fmOn ? incrementIn[i] : incrementIn[0];
        const float advanceRate = incrementIn[i];
        const float timeToNext = timeToNextIn != nullptr ? timeToNextIn[i] : kNoDiscontinuity;
        const float timeSince = timeSinceIn != nullptr ? timeSinceIn[i] : kNoDiscontinuity;
        const float jumpBehind = lastJumpPerSample[i];  // S
        const float jumpAhead = nextJumpPerSample[i];   // O
        const bool nearNext = timeToNext < 2.0f;
        const bool nearLast = timeSince < 2.0f;
        const float c = advanceRate * timeToNext;

        float h = 0.0f;
        if (nearNext)
            h -= (jumpAhead - restart) * PolyBlepResidual(timeToNext);
        if (nearLast)
            h += (jumpBehind - restart) * PolyBlepResidual(timeSince);

        if (delta > 0.0f)
        {
            if (!nearNext || c > 1.0f - phi)
                h -= BlepIfNear((1.0f - phi) / delta);
            if (nearNext)
                h -= BlepIfNear((c + 1.0f - restart) / delta);
            if (!nearLast || phi <= restart)
                h += BlepIfNear(phi / delta);
            if (nearLast)
            {
                float r = phi + jumpBehind - restart;
                if (phi <= restart)
                    r += 1.0f;
                h += BlepIfNear(r / delta);
            }
        }
        else if (delta < 0.0f)
        {
            const float speed = -delta;
            if (!nearNext || phi + c < 0.0f)
                h += BlepIfNear(phi / speed);
            if (nearNext)
                h += BlepIfNear((restart - c) / speed);
            if (!nearLast || phi >= restart)
                h -= BlepIfNear((1.0f - phi) / speed);
            if (nearLast)
            {
                float r = (1.0f - phi) - (jumpBehind - restart);
                if (phi >= restart)
                    r += 1.0f;
                h -= BlepIfNear(r / speed);
            }
        }
        out[i] = ClampSigned(2.0f * phi - 1.0f - h);
    }
}

template <int NumLanes>
bool PolyBlepSawBase<NumLanes>::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    if (context.mNumOutputs == 0 || context.mOutputs == nullptr)
        return true;
    float* const out = context.mOutputs[0];
    const float* const phaseIn = InputOrNull(context, 0);
    const float* const incrementIn = InputOrNull(context, 1);
    if (!isOn || phaseIn == nullptr)
    {
        std::fill_n(out, n, 0.0f);
        return true;
    }
    if (!aaOn || incrementIn == nullptr)
    {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = 2.0f * phaseIn[i] - 1.0f;
        return true;
    }
    if (hsSlave)
        ProcessSynced(context, out, n);
    else
        ProcessFree(phaseIn, incrementIn, out, n);
    return true;
}

template class PolyBlepSawBase<1>;

} // namespace Norvane::dsp
