#include "engine/effects/modulation/FlangerBelLite.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/ParamNameLists.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    const std::vector<std::string>& names = FlangerBelLiteParamNames;
    return {ExpParam(names[0], 0.0f, 1.0f, -1.87f, 0.0f),
            ExpParam(names[1], 0.0f, 1.0f, 2.0f, 0.0f),
            ExpParam(names[2], 0.016835f, 5.0f, 6.0f, 0.016835f),
            SteppedParam(names[3], static_cast<uint32_t>(ModulationEffectSyncRates->size())),
            PlainParam(names[4]),
            LinearParam(names[5], 0.0f, 5.45f, 0.0f),
            LinearParam(names[6], 0.0f, 5.264f, 0.0f),
            SwitchParam(names[7]),
            SwitchParam(names[8])};
}

} // namespace

FlangerBelLite::FlangerBelLite(std::string name) : ModuleContainer(std::move(name), 4, 2, {"LFO"}, MakeOwnParams())
{
    LFO& lfo = GetChild<0>();
    lfo.SetSyncTable(ModulationEffectSyncRates);
    lfo.ConfigureParam(LFO::kRateUnSynced, kLinearMapping, 0.0f, 10.0f, 0.0f, 0.0f, false);
    lfo.SetPlainValue(LFO::kRateUnSynced, 0.5f);
    lfo.SetPlainValue(LFO::kStereoSpread, 0.0f);
    lfo.SetPlainValue(LFO::kWaveform, static_cast<float>(LFO::kTriangle));
    lfo.SetPlainValue(LFO::kStereo, 1.0f);
}

void FlangerBelLite::Init(float sampleRate, int blockSize)
{
    mCore.Init(sampleRate, blockSize);
}

void FlangerBelLite::Reset(bool)
{
    mCore.Clear(mParams[kStereoInputMix].GetPlain(), mParams[kMixWet].GetPlain());
}

bool FlangerBelLite::UpdateParameters(ProcessContext& context)
{
    if (IsOwnParamChanged(kAutoRateUnSync) || IsOwnParamChanged(kAutoRateSync) || IsOwnParamChanged(kAutoSync) ||
        IsOwnParamChanged(kAutoDepth))
    {
        LFO& lfo = GetChild<0>();
        if (mParams[kAutoSync].GetNormalized() >= 0.5f)
        {
            lfo.SetNormalizedValue(LFO::kMidiSync, 1.0f);
            lfo.SetPlainValue(LFO::kRateSynced, mParams[kAutoRateSync].GetPlain());
        }
        else
        {
            lfo.SetNormalizedValue(LFO::kMidiSync, 0.0f);
            lfo.SetPlainValue(LFO::kRateUnSynced, mParams[kAutoRateUnSync].GetPlain());
        }
        mCore.SetAutoDepth(mParams[kAutoDepth].GetPlain());
    }
    mCore.SetManual(mParams[kManualRange].GetModulatedValue(context, 3));
    mCore.UpdateMixGains(mParams[kMixWet].GetModulatedValue(context, 2), context.mNumSamples, IsFirstBlock());
    if (IsOwnParamChanged(kRegen))
        mCore.SetRegen(mParams[kRegen].GetPlain());
    if (IsOwnParamChanged(kStereoInputMix))
        mCore.SetStereoInputMix(mParams[kStereoInputMix].GetPlain());
    return true;
}

bool FlangerBelLite::Process(ProcessContext& context)
{
    float* lfoInputs[2] = {nullptr, nullptr};
    float* lfoOutputs[2] = {mCore.LfoOutput(0), mCore.LfoOutput(1)};
    ProcessContext lfoContext = context;
    lfoContext.mInputs = lfoInputs;
    lfoContext.mOutputs = lfoOutputs;
    lfoContext.mNumInputs = 2;
    lfoContext.mNumOutputs = 2;
    RunModule(GetChild<0>(), lfoContext);
    mCore.Process(context, mParams[kReverseMod].GetNormalized() > 0.5f, IsFirstBlock());
    return true;
}

} // namespace Norvane::dsp
