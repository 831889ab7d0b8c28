#include "engine/dsp/oscillators/PolyBlepPostFilter.h"

#include <algorithm>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Norvane::dsp {

namespace {

// Symmetric taps: h0 = h8, h1 = h7, h2 = h6, h3 = h5, centre h4.
constexpr float kTap0 = 0.014249048f;
constexpr float kTap1 = -0.059806786f;
constexpr float kTap2 = 0.25977209f;
constexpr float kTap3 = -0.8253973f;
constexpr float kTap4 = 2.2223659f;

} // namespace

PolyBlepPostFilter::PolyBlepPostFilter(std::string name)
    : UnitModule(std::move(name), 1, 1, std::vector<std::string>{"On"})
{
}

void PolyBlepPostFilter::Init(float, int)
{
}

void PolyBlepPostFilter::Reset(bool)
{
    ring.fill(0.0f);
    writeIndex = 0;
}

bool PolyBlepPostFilter::UpdateParameters(ProcessContext&)
{
    if (IsParamChanged(kOn))
    {
        isOn = mParams[kOn].GetPlain() >= 0.5f;
        if (isOn)
            Reset(false);
    }
    return true;
}

bool PolyBlepPostFilter::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    if (context.mNumOutputs == 0 || context.mOutputs == nullptr || context.mNumInputs == 0 ||
        context.mInputs == nullptr || context.mInputs[0] == nullptr)
        return true;
    const float* const in = context.mInputs[0];
    float* const out = context.mOutputs[0];
    if (!isOn)
    {
        if (in != out)
            std::copy_n(in, n, out);
        return true;
    }
    // The history and a chunk of input are laid out in one line, oldest first, so every tap is a
    // plain load (four outputs at a time with SSE2) instead of a ring-buffer store and reload per
    // sample. Each output is the same expression, in the same order, as the per-sample form.
    constexpr uint32_t kChunk = 64;
    float line[8 + kChunk];
    for (uint32_t j = 0; j < 8; ++j)
        line[j] = ring[(writeIndex + j) & 7];
    for (uint32_t done = 0; done < n;)
    {
        const uint32_t count = std::min(kChunk, n - done);
        // Copied before any output is written, so the filter may run in place.
        std::copy_n(in + done, count, line + 8);
        float* const o = out + done;
        uint32_t i = 0;
#if defined(__SSE2__)
        const __m128 tap0 = _mm_set1_ps(kTap0);
        const __m128 tap1 = _mm_set1_ps(kTap1);
        const __m128 tap2 = _mm_set1_ps(kTap2);
        const __m128 tap3 = _mm_set1_ps(kTap3);
        const __m128 tap4 = _mm_set1_ps(kTap4);
        for (; i + 4 <= count; i += 4)
        {
            const float* const x = line + i;  // x[8 - k] is the input k samples before output i
            const __m128 sum0 = _mm_mul_ps(tap0, _mm_add_ps(_mm_loadu_ps(x + 8), _mm_loadu_ps(x)));
            const __m128 sum1 = _mm_mul_ps(tap1, _mm_add_ps(_mm_loadu_ps(x + 7), _mm_loadu_ps(x + 1)));
            const __m128 sum2 = _mm_mul_ps(tap2, _mm_add_ps(_mm_loadu_ps(x + 6), _mm_loadu_ps(x + 2)));
            const __m128 sum3 = _mm_mul_ps(tap3, _mm_add_ps(_mm_loadu_ps(x + 5), _mm_loadu_ps(x + 3)));
            const __m128 sum4 = _mm_mul_ps(tap4, _mm_loadu_ps(x + 4));
            _mm_storeu_ps(o + i, _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(sum0, sum1), sum2), sum3), sum4));
        }
#endif
        for (; i < count; ++i)
        {
            const float* const x = line + i;
            o[i] = kTap0 * (x[8] + x[0]) + kTap1 * (x[7] + x[1]) + kTap2 * (x[6] + x[2]) + kTap3 * (x[5] + x[3]) +
                   kTap4 * x[4];
        }
        std::copy_n(line + count, 8, line);
        done += count;
    }
    std::copy_n(line, 8, ring.begin());
    writeIndex = 0;
    return true;
}

} // namespace Norvane::dsp
