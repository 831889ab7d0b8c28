#include "engine/voices/modslots/SeqPhaseHelper.h"

#include <utility>

namespace Norvane::engine {

SeqPhaseHelper::SeqPhaseHelper(std::string name) : dsp::IGenerator(std::move(name), 1, 0, kNumParams)
{
}

bool SeqPhaseHelper::Render(dsp::ProcessContext&)
{
    return true;
}

void SeqPhaseHelper::UseFiveRateTypes()
{
    mRateTypeStyle = 1;
    std::string typeName = std::move(mParams[kRateSyncedType].mName);
    mParams[kRateSyncedType] = dsp::ModuleParam::InitStepped(std::move(typeName), 5, 0.0f, 1.0f);
    MarkParamChanged(kRateSyncedType);
}

void SeqPhaseHelper::SetRateModulationInput(uint32_t input) noexcept
{
    mRateModMode = 2;
    mRateModInput = input;
}

bool SeqPhaseHelper::StartedCycle() const noexcept
{
    const float* triggers = GetTriggerBuffer();
    return triggers != nullptr && triggers[0] > 0.5f;
}

float SeqPhaseHelper::GetCycleCount() const noexcept
{
    const float* cycles = GetCycleBuffer();
    return cycles != nullptr ? cycles[0] : 0.0f;
}

float SeqPhaseHelper::GetPhase() const noexcept
{
    const float* phases = GetPhaseBuffer();
    return phases != nullptr ? phases[0] : 0.0f;
}

} // namespace Norvane::engine
