#include "engine/effects/modulation/Phaser.h"

#include "engine/effects/common/EffectParams.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    return {LinearParam("Gain", 0.0f, 1.0f, 0.0f),
            ExpParam("Freq", 30.0f, 15000.0f, 6.0f, 30.0f),
            SteppedParam("NPoles", 6, 2.0f, 2.0f),
            LinearParam("Feedback", 0.0f, 0.99f, 0.0f),
            ExpParam("LFOAmount", 0.0f, 1.0f, 2.6f, 0.0f),
            LinearParam("Stereo", 0.0f, 180.0f, 0.0f),
            SteppedParam("LFOWaveform", 6)};
}

} // namespace

Phaser::Phaser(std::string name) : ModuleContainer(std::move(name), 6, 2, {"LFO"}, MakeOwnParams())
{
    LFO& lfo = GetChild<0>();
    lfo.SetNormalizedValue(LFO::kStereo, 1.0f);
    lfo.SetNormalizedValue(LFO::kControlRate, 1.0f);
    lfo.SetPlainValue(LFO::kPhaseInit, 0.0f);
    lfo.ConfigureParam(LFO::kRateUnSynced, kExponentialMapping, 0.1f, 10.0f, 6.0f, 0.0f, false);
}

void Phaser::Init(float sampleRate, int blockSize)
{
    GetChild<0>().Prepare(sampleRate, blockSize);
    mCore.Init(sampleRate, blockSize);
    AllocateBlockBuffers(blockSize, mLfoBufferArray, mLfoOutputs);
}

void Phaser::Reset(bool)
{
    mCore.Clear(mParams[kFeedback].GetPlain(), mParams[kGain].GetPlain(), mParams[kFreq].GetPlain());
}

bool Phaser::UpdateParameters(ProcessContext&)
{
    if (!IsAnyOwnParamChanged())
        return true;
    LFO& lfo = GetChild<0>();
    if (IsOwnParamChanged(kFreq))
        mCore.SetStaticFrequency(mParams[kFreq].GetPlain());
    if (IsOwnParamChanged(kNPoles))
        mCore.SetPoles(static_cast<uint32_t>(mParams[kNPoles].GetPlain()));
    if (IsOwnParamChanged(kLFOAmount))
    {
        mLfoDepth = mParams[kLFOAmount].GetPlain() * 0.5f;
        mLfoInUse = mLfoDepth != 0.0f;
    }
    if (IsOwnParamChanged(kStereo))
        lfo.SetPlainValue(LFO::kStereoSpread, mParams[kStereo].GetPlain());
    if (IsOwnParamChanged(kLFOWaveform))
    {
        const float waveform = std::trunc(mParams[kLFOWaveform].GetPlain());
        if (waveform >= 0.0f && waveform <= 5.0f)
            mWaveform = static_cast<uint32_t>(waveform);
        lfo.SetPlainValue(LFO::kWaveform, static_cast<float>(mWaveform));
    }
    return true;
}

bool Phaser::Process(ProcessContext& context)
{
    const float gain = mParams[kGain].GetModulatedValue(context, 2);
    const float feedback = mParams[kFeedback].GetModulatedValue(context, 4);
    const bool frequencyModulated = ModuleParam::IsInputModulated(context, 5);

    float targets[2] = {mCore.StaticCoefficient(), mCore.StaticCoefficient()};
    if (mLfoInUse || frequencyModulated)
    {
        float sweep[2] = {0.0f, 0.0f};
        if (mLfoInUse)
        {
            float* lfoInputs[1] = {context.mNumInputs > 3 ? context.mInputs[3] : nullptr};
            ProcessContext lfoContext = context;
            lfoContext.mInputs = lfoInputs;
            lfoContext.mOutputs = mLfoOutputs;
            lfoContext.mNumInputs = 1;
            lfoContext.mNumOutputs = 2;
            RunModule(GetChild<0>(), lfoContext);
            sweep[0] = mLfoDepth * mLfoOutputs[0][0];
            sweep[1] = mLfoDepth * mLfoOutputs[1][0];
        }
        if (frequencyModulated)
        {
            sweep[0] += context.mInputs[5][0];
            sweep[1] += context.mInputs[5][0];
        }
        ModuleParam& freq = mParams[kFreq];
        const float normalized = freq.GetNormalized();
        for (uint32_t c = 0; c < 2; ++c)
        {
            const float swept = std::min(std::max(normalized + sweep[c], 0.0f), 1.0f);
            targets[c] = mCore.CoefficientFor(freq.NormalizedToPlain(swept));
        }
    }
    mCore.Process(context, gain, feedback, targets[0], targets[1]);
    return true;
}

} // namespace Norvane::dsp
