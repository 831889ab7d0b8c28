#include "engine/dsp/oscillators/PolyBlepPostFilter.h"

#include <algorithm>
#include <utility>
#include <vector>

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
    uint32_t index = writeIndex;
    for (uint32_t i = 0; i < n; ++i)
    {
        // ring[(index + 8 - k) & 7] is the input k samples ago.
        const float x0 = in[i];
        const float x1 = ring[(index + 7) & 7];
        const float x2 = ring[(index + 6) & 7];
        const float x3 = ring[(index + 5) & 7];
        const float x4 = ring[(index + 4) & 7];
        const float x5 = ring[(index + 3) & 7];
        const float x6 = ring[(index + 2) & 7];
        const float x7 = ring[(index + 1) & 7];
        const float x8 = ring[index];
        out[i] = kTap0 * (x0 + x8) + kTap1 * (x1 + x7) + kTap2 * (x2 + x6) + kTap3 * (x3 + x5) + kTap4 * x4;
        ring[index] = x0;
        index = (index + 1) & 7;
    }
    writeIndex = index;
    return true;
}

} // namespace Norvane::dsp
