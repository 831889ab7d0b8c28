#include "engine/effects/distortion/DistoVariant.h"

#include "engine/effects/common/EffectParams.h"

#include <utility>
#include <vector>

namespace Norvane::Processor {

using namespace Norvane::effects;
using Norvane::dsp::MultiDist;
using Norvane::dsp::TubeScreamer808;
using Norvane::dsp::Wavefolder;
using Norvane::dsp::Waveshaper;

namespace {

constexpr uint32_t kNumDistortionTypes = 16;
// Curve of the multi-distortion per distortion type; -1 for the types of the other three shapers.
constexpr int32_t kCurveOfType[kNumDistortionTypes] = {-1, 0, 1, -1, 2, 3, 4, 5, 6, -1, 7, 8, 9, 10, 11, 12};

constexpr uint32_t kWaveshaperFirst = DistoVariantBase::kChildOffsets[0];
constexpr uint32_t kTubeScreamerFirst = DistoVariantBase::kChildOffsets[1];
constexpr uint32_t kWavefolderFirst = DistoVariantBase::kChildOffsets[2];
constexpr uint32_t kMultiDistFirst = DistoVariantBase::kChildOffsets[3];

std::vector<ModuleParam> MakeDistoParams()
{
    return {SteppedParam("InternalDistoType", kNumDistortionTypes), PlainParam("Drive"), PlainParam("AutoGain"),
            LinearParam("OutputGain", -24.0f, 3.0f, -24.0f)};
}

} // namespace

DistoVariant::DistoVariant(std::string name)
    : DistoVariantBase(std::move(name), 8, {"Waveshaper", "TS808", "Wavefolder", "MultiDist"}, MakeDistoParams())
{
    for (const uint32_t target : {kWavefolderFirst + Wavefolder::kDrive, kWaveshaperFirst + Waveshaper::kDrive,
                                  kTubeScreamerFirst + TubeScreamer808::kDrive, kMultiDistFirst + MultiDist::kDrive})
        LinkParam(kDrive, target);
    for (const uint32_t target : {kWaveshaperFirst + Waveshaper::kAutoComp, kWavefolderFirst + Wavefolder::kAutoComp,
                                  kMultiDistFirst + MultiDist::kAutoComp})
        LinkParam(kAutoGain, target);
    for (const uint32_t target :
         {kWaveshaperFirst + Waveshaper::kOutGain, kWavefolderFirst + Wavefolder::kOutputGain,
          kTubeScreamerFirst + TubeScreamer808::kLevel, kMultiDistFirst + MultiDist::kOutputGain})
        LinkParam(kOutputGain, target);

    TubeScreamer808& tubeScreamer = GetChild<kTubeScreamer>();
    tubeScreamer.SetPlainValue(TubeScreamer808::kInGainCompensated, -10.0f);
    tubeScreamer.SetNormalizedValue(TubeScreamer808::kDryWet, 1.0f);

    Waveshaper& waveshaper = GetChild<kWaveshaper>();
    waveshaper.ConfigureParam(Waveshaper::kDrive, kLinearMapping, 0.0f, 48.0f, 0.0f, 0.0f, false);
    waveshaper.ConfigureParam(Waveshaper::kOutGain, kLinearMapping, -24.0f, 3.0f, 0.0f, 0.0f, false);
    waveshaper.SetNormalizedValue(Waveshaper::kStereo, 1.0f);
    waveshaper.SetNormalizedValue(Waveshaper::kWet, 1.0f);

    Wavefolder& wavefolder = GetChild<kWavefolder>();
    wavefolder.ConfigureParam(Wavefolder::kDrive, kLinearMapping, 0.0f, 48.0f, 0.0f, 0.0f, false);
    wavefolder.ConfigureParam(Wavefolder::kOutputGain, kLinearMapping, -24.0f, 3.0f, 0.0f, 0.0f, false);
    wavefolder.SetNormalizedValue(Wavefolder::kStereo, 1.0f);
    wavefolder.SetNormalizedValue(Wavefolder::kWet, 1.0f);

    MultiDist& multiDist = GetChild<kMultiDist>();
    multiDist.SetNormalizedValue(MultiDist::kStereo, 1.0f);
    multiDist.ConfigureParam(MultiDist::kDrive, kLinearMapping, 0.0f, 48.0f, 0.0f, 0.0f, false);
    multiDist.SetTypes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

DistoVariant::Shaper DistoVariant::ShaperOfType(uint32_t type) noexcept
{
    switch (type)
    {
    case 0: return kTubeScreamer;
    case 3: return kWaveshaper;
    case 9: return kWavefolder;
    default: return kMultiDist;
    }
}

int32_t DistoVariant::CurveOfType(uint32_t type) noexcept
{
    return type < kNumDistortionTypes ? kCurveOfType[type] : -1;
}

bool DistoVariant::UpdateParameters(Norvane::dsp::ProcessContext& context)
{
    if (IsOwnParamChanged(kInternalDistoType))
    {
        // A plain value set from outside may lie beyond the sixteen types: it then keeps the shaper.
        const float plain = OwnPlain(kInternalDistoType);
        const uint32_t type = plain >= 0.0f && plain < static_cast<float>(kNumDistortionTypes)
                                  ? static_cast<uint32_t>(plain)
                                  : kNumDistortionTypes;
        if (type < kNumDistortionTypes)
        {
            const Shaper shaper = ShaperOfType(type);
            SetPlainValue(kNumChildParams + kModuleType, static_cast<float>(shaper));
            if (shaper == kMultiDist)
                SetPlainValue(kMultiDistFirst + MultiDist::kDistType, static_cast<float>(kCurveOfType[type]));
        }
    }
    return DistoVariantBase::UpdateParameters(context);
}

bool DistoVariant::Process(Norvane::dsp::ProcessContext& context)
{
    const bool result = DistoVariantBase::Process(context);
    if (context.mNumInputs >= GetRequiredInputs() && UpdateSelectedType() == kTubeScreamer &&
        GetNormalizedValue(kNumChildParams + kAutoGain) > 0.5f)
        for (uint32_t c = 0; c < 2 && c < context.mNumOutputs; ++c)
            if (float* out = context.mOutputs[c])
                for (uint32_t i = 0; i < context.mNumSamples; ++i)
                    out[i] *= kTubeScreamerAutoGain;
    return result;
}

} // namespace Norvane::Processor
