#include "engine/effects/modulation/Juno6Chorus.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/tables/TempoSyncTables.h"
#include "engine/tables/ParamNameLists.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    const std::vector<std::string>& names = Juno6ChorusParamNames;
    return {SteppedParam(names[0], 4),
            LinearParam(names[1], 0.0f, 1.0f, 0.0f),
            ExpParam(names[2], 0.05f, 15.0f, 4.0f, 0.4038f),
            SwitchParam(names[3]),
            SteppedParam(names[4], static_cast<uint32_t>(ModulationEffectSyncRates->size())),
            ExpParam(names[5], 0.0f, 10.0f, 3.0f, 4.435f),
            ExpParam(names[6], 0.0f, 180.0f, 2.2f, 0.0f),
            LinearParam(names[7], -60.0f, 60.0f, -60.0f),
            SwitchParam(names[8]),
            LinearParam(names[9], 0.0f, 1.0f, 0.0f),
            LinearParam(names[10], 0.0f, 1.0f, 0.0f),
            LinearParam(names[11], 1.0f, 10.0f, 1.0f)};
}

} // namespace

Juno6Chorus::Juno6Chorus(std::string name, bool randomPhase, uint32_t cells)
    : ModuleContainer(std::move(name), 4, 2, {"LFO"}, MakeOwnParams()), mCore(cells)
{
    LFO& lfo = GetChild<0>();
    lfo.ConfigureParam(LFO::kRateUnSynced, kLinearMapping, 0.0f, 100.0f, 0.0f, 0.0f, false);
    lfo.SetPlainValue(LFO::kRateUnSynced, 0.5f);
    lfo.SetPlainValue(LFO::kStereoSpread, 180.0f);
    lfo.SetPlainValue(LFO::kWaveform, static_cast<float>(LFO::kTriangle));
    lfo.SetPlainValue(LFO::kStereo, 1.0f);
    lfo.SetPlainValue(LFO::kPhaseInit, 0.0f);
    if (randomPhase)
    {
        // Two draws; the second one stays.
        for (int draw = 0; draw < 2; ++draw)
            lfo.SetPlainValue(LFO::kPhaseInit, static_cast<float>(mCore.NextRandom()) * (360.0f * 0x1p-32f));
    }
    lfo.SetSyncTable(ModulationEffectSyncRates);
}

void Juno6Chorus::Init(float sampleRate, int blockSize)
{
    mCore.Init(sampleRate, blockSize);
}

void Juno6Chorus::Reset(bool)
{
    mCore.Clear(mParams[kDistA].GetPlain());
    mJustCleared = true;
}

bool Juno6Chorus::UpdateParameters(ProcessContext& context)
{
    const bool depthModulated = ModuleParam::IsInputModulated(context, 3);
    const bool modeChanged = IsOwnParamChanged(kModeSelector);
    const bool rateChanged = IsOwnParamChanged(kRateHz) || IsOwnParamChanged(kMidiSync) || IsOwnParamChanged(kRateSync);
    const bool depthChanged = IsOwnParamChanged(kDepthMs);
    if (modeChanged || rateChanged || depthChanged || IsOwnParamChanged(kManLFOPhase) || depthModulated ||
        mJustCleared)
    {
        LFO& lfo = GetChild<0>();
        const auto mode = static_cast<uint32_t>(mParams[kModeSelector].GetPlain());
        if (mode < EnsembleChorusCore::kManualMode)
        {
            lfo.SetNormalizedValue(LFO::kMidiSync, 0.0f);
            const EnsembleChorusCore::LfoPreset preset = mCore.ApplyPresetMode(mode);
            lfo.SetPlainValue(LFO::kWaveform, preset.mWaveform);
            lfo.SetPlainValue(LFO::kStereoSpread, preset.mSpreadDegrees);
            lfo.SetPlainValue(LFO::kRateUnSynced, preset.mRateHz);
        }
        else
        {
            lfo.SetPlainValue(LFO::kStereoSpread, mParams[kManLFOPhase].GetPlain());
            lfo.SetPlainValue(LFO::kWaveform, static_cast<float>(LFO::kTriangle));
            if (modeChanged || rateChanged)
            {
                if (mParams[kMidiSync].GetNormalized() >= 0.5f)
                {
                    lfo.SetNormalizedValue(LFO::kMidiSync, 1.0f);
                    lfo.SetPlainValue(LFO::kRateSynced, mParams[kRateSync].GetPlain());
                }
                else
                {
                    lfo.SetNormalizedValue(LFO::kMidiSync, 0.0f);
                    lfo.SetPlainValue(LFO::kRateUnSynced, mParams[kRateHz].GetPlain());
                }
            }
            if (modeChanged || depthChanged || depthModulated || mJustCleared)
                mCore.SetManualDepth(mParams[kDepthMs].GetModulatedValue(context, 3));
        }
    }
    mJustCleared = depthModulated;

    if (IsOwnParamChanged(kNoiseGaindB))
    {
        // The lowest setting means no noise at all rather than -60 dB of it.
        ModuleParam& noise = mParams[kNoiseGaindB];
        mCore.SetNoiseGain(noise.GetNormalized() > 0.0f ? std::pow(10.0f, 0.05f * noise.GetPlain()) : 0.0f);
    }
    if (IsOwnParamChanged(kOutputGainLin))
        mCore.SetOutputGain(mParams[kOutputGainLin].GetPlain());
    if (IsOwnParamChanged(kDistA) || IsOwnParamChanged(kDistB))
        mCore.SetDistortion(mParams[kDistA].GetPlain(), mParams[kDistB].GetPlain());
    return true;
}

bool Juno6Chorus::Process(ProcessContext& context)
{
    float* lfoInputs[3] = {nullptr, nullptr, nullptr};
    float* lfoOutputs[2] = {mCore.LfoOutput(0), mCore.LfoOutput(1)};
    ProcessContext lfoContext = context;
    lfoContext.mInputs = lfoInputs;
    lfoContext.mOutputs = lfoOutputs;
    lfoContext.mNumInputs = 3;
    lfoContext.mNumOutputs = 2;
    RunModule(GetChild<0>(), lfoContext);

    const bool knobOn = mParams[kWetMixKnobOn].GetNormalized() > 0.5f;
    mCore.Process(context, mParams[kWetMix].GetModulatedValue(context, 2), knobOn, IsFirstBlock());
    return true;
}

} // namespace Norvane::dsp
