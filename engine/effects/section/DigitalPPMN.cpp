#include "engine/effects/section/DigitalPPMN.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<std::string> LevelNames(uint32_t channels)
{
    std::vector<std::string> names;
    for (uint32_t c = 1; c <= channels; ++c)
        names.push_back("Level" + std::to_string(c));
    return names;
}

} // namespace

template <uint32_t Channels>
DigitalPPMN<Channels>::DigitalPPMN(std::string name) : UnitModule(std::move(name), Channels, 0, LevelNames(Channels))
{
}

template <uint32_t Channels>
void DigitalPPMN<Channels>::Init(float sampleRate, int)
{
    mInput = kReleasePerSecond / sampleRate;
    mRelease = std::exp(-mInput);
}

template <uint32_t Channels>
void DigitalPPMN<Channels>::Reset(bool)
{
    mState.fill(0.0f);
}

template <uint32_t Channels>
bool DigitalPPMN<Channels>::UpdateParameters(ProcessContext&)
{
    return true;
}

template <uint32_t Channels>
bool DigitalPPMN<Channels>::Process(ProcessContext& context)
{
    const uint32_t n = context.mNumSamples;
    for (uint32_t c = 0; c < Channels && c < context.mNumInputs; ++c)
    {
        const float* in = context.mInputs[c];
        if (in == nullptr)
            continue;
        float state = mState[c];
        for (uint32_t i = 0; i < n; ++i)
        {
            const float x = std::fabs(in[i]);
            state = state < x ? x : x * mInput + state * mRelease;
        }
        mState[c] = state;
    }
    for (uint32_t c = 0; c < Channels; ++c)
        SetNormalizedValue(c, std::clamp(mState[c], 0.0f, 1.0f));
    return true;
}

template class DigitalPPMN<2>;

} // namespace Norvane::dsp
