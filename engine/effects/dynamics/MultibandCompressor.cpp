#include "engine/effects/dynamics/MultibandCompressor.h"

#include "engine/effects/common/EffectParams.h"
#include "engine/effects/common/PassThrough.h"
#include "engine/tables/ParamNameLists.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

using namespace Norvane::effects;

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    const std::vector<std::string>& names = MultibandCompressorParamNames;
    return {SwitchParam(names[0]),
            SwitchParam(names[1]),
            SwitchParam(names[2]),
            LinearParam(names[3], 0.0f, 30.0f, 20.0f),
            SwitchParam(names[4]),
            LinearParam(names[5], -24.0f, 24.0f, 0.0f),
            ExpParam(names[6], 10.0f, 1000.0f, 4.6f, 100.0f),
            LinearParam(names[7], 0.0f, 100.0f, 100.0f),
            SwitchParam(names[8], 1.0f),
            ExpParam(names[9], 0.2f, 50.0f, 8.23f, 0.2f),
            ExpParam(names[10], 0.1f, 20.0f, 6.1f, 0.1f),
            LinearParam(names[11], -24.0f, 24.0f, -24.0f),
            SwitchParam(names[12]),
            LinearParam(names[13], -36.0f, 36.0f, 0.0f)};
}

} // namespace

MultibandCompressor::MultibandCompressor(std::string name) : ModuleContainer(std::move(name), 10, 2, {"MultibandSplitter", "CompressorLow", "CompressorMid", "CompressorHigh"}, MakeOwnParams())
{
    GetChild<0>().SetNormalizedValue(MultibandSplitter::kStereo, 1.0f);
    const float envelopeAttackMs[3] = {50.0f, 22.0f, 14.0f};
    const float envelopeReleaseMs[3] = {280.0f, 280.0f, 130.0f};
    CompressorUpDown* bands[3] = {&GetChild<1>(), &GetChild<2>(), &GetChild<3>()};
    for (int band = 0; band < 3; ++band)
    {
        bands[band]->SetPlainValue(CompressorUpDown::kInputGain, 0.0f);
        bands[band]->SetPlainValue(CompressorUpDown::kEnvFollowerAttack, envelopeAttackMs[band]);
        bands[band]->SetPlainValue(CompressorUpDown::kEnvFollowerRelease, envelopeReleaseMs[band]);
        bands[band]->SetLowerThresholdPolynomial(-36.2f, -29.1f, -76.2f);
    }
}

void MultibandCompressor::Init(float, int)
{
}

void MultibandCompressor::Reset(bool)
{
}

bool MultibandCompressor::UpdateParameters(ProcessContext&)
{
    return true;
}

bool MultibandCompressor::Process(ProcessContext& context)
{
    Norvane::effects::PassThroughStereo(context);
    return true;
}

} // namespace Norvane::dsp
