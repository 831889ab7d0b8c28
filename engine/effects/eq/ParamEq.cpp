#include "engine/effects/eq/ParamEq.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

template <uint32_t Bands>
std::vector<ModuleParam> MakeParams()
{
    using namespace Norvane::effects;
    std::vector<ModuleParam> params{SwitchParam("Stereo", 1.0f), PlainParam("Scale"), PlainParam("SmoothOn")};
    const auto band = [](const char* word, uint32_t k) { return std::string(word) + std::to_string(k + 1); };
    for (uint32_t k = 0; k < Bands; ++k)
        params.push_back(SwitchParam(band("On", k)));
    for (uint32_t k = 0; k < Bands; ++k)
        params.push_back(SteppedParam(band("Mode", k), 6));
    for (uint32_t k = 0; k < Bands; ++k)
        params.push_back(LinearParam(band("Gain", k), -20.0f, 20.0f, -20.0f));
    for (uint32_t k = 0; k < Bands; ++k)
        params.push_back(LinearParam(band("Cutoff", k), 20.0f, 20000.0f, 20.0f));
    for (uint32_t k = 0; k < Bands; ++k)
        params.push_back(LinearParam(band("Q", k), 0.1f, 20.0f, 0.1f));
    return params;
}

} // namespace

template <uint32_t Bands>
ParamEq<Bands>::ParamEq(std::string name) : UnitModule(std::move(name), kNumInputs, 2, MakeParams<Bands>())
{
    SetNormalizedValue(kStereo, 1.0f);
}

template <uint32_t Bands>
void ParamEq<Bands>::Init(float, int)
{
}

template <uint32_t Bands>
void ParamEq<Bands>::Reset(bool)
{
}

template <uint32_t Bands>
bool ParamEq<Bands>::UpdateParameters(ProcessContext&)
{
    return true;
}

template <uint32_t Bands>
bool ParamEq<Bands>::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

template class ParamEq<5>;

} // namespace Norvane::dsp
