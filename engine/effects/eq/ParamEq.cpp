#include "engine/effects/eq/ParamEq.h"

#include "engine/effects/common/EffectParams.h"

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
void ParamEq<Bands>::Init(float sampleRate, int blockSize)
{
    mCore.Init(sampleRate, static_cast<uint32_t>(blockSize));
}

template <uint32_t Bands>
void ParamEq<Bands>::Reset(bool)
{
    mCore.Clear();
}

template <uint32_t Bands>
bool ParamEq<Bands>::UpdateParameters(ProcessContext& context)
{
    if (IsParamChanged(kStereo))
        mCore.SetStereo(mParams[kStereo].GetNormalized() > 0.5f);
    const float scale = mParams[kScale].GetModulatedValue(context, 2);
    std::array<typename ParamEqCore<Bands>::BandControls, Bands> bands;
    for (uint32_t j = 0; j < Bands; ++j)
    {
        auto& band = bands[j];
        band.mOnChanged = IsParamChanged(kFirstOn + j);
        band.mOn = mParams[kFirstOn + j].GetNormalized() > 0.5f;
        band.mModeChanged = IsParamChanged(kFirstMode + j);
        band.mMode = static_cast<int32_t>(GetPlainValue(kFirstMode + j));
        band.mCutoffHz = mParams[kFirstCutoff + j].GetModulatedValue(context, 3 + j);
        band.mGainDb = mParams[kFirstGain + j].GetModulatedValue(context, 3 + Bands + j);
        band.mQ = mParams[kFirstQ + j].GetModulatedValue(context, 3 + 2 * Bands + j);
    }
    mCore.Update(scale, GetPlainValue(kSmoothOn) > 0.5f, IsFirstBlock(), bands);
    return true;
}

template <uint32_t Bands>
bool ParamEq<Bands>::Process(ProcessContext& context)
{
    mCore.Process(context);
    return true;
}

template class ParamEq<5>;

} // namespace Norvane::dsp
