#include "engine/voices/modslots/ModulatorSlotLayout.h"

#include "engine/tables/TempoSyncTables.h"

#include <string>

namespace Norvane::engine {

namespace {

using dsp::ModuleParam;

constexpr int32_t kLinearKind = 1;
constexpr int32_t kPolynomialKind = 2;
constexpr int32_t kExponentialKind = 4;
constexpr float kSecondShape = 0.5f;


// Re-declares parameter index as mapped, on every copy and on the cloner's own record.
template <typename Cloner>
void ConfigureEverywhere(Cloner& cloner, uint32_t index, int32_t kind, float min, float max, float order)
{
    for (uint32_t c = 0; c < Cloner::kNumCopies; ++c)
        cloner.GetCopy(c).ConfigureParam(index, kind, min, max, order, kSecondShape, false);
    cloner.GetOwnParam(index).Configure(kind, min, max, order, kSecondShape, false);
}

// The cloner's records of the synced-rate parameters follow copy 0's new tables.
template <typename Cloner>
void CopySyncedRateRecords(Cloner& cloner)
{
    for (uint32_t index : {dsp::IGenerator::kRateSynced, dsp::IGenerator::kAllRateSynced})
        cloner.GetOwnParam(index) = cloner.GetCopy(0).GetParam(index);
}

} // namespace

std::vector<ModuleParam> ModulatorSlotLayout::MakeSlotParams()
{
    std::vector<ModuleParam> params;
    params.reserve(kNumSlotParams);
    params.push_back(ModuleParam::InitStepped("Off/On", 2, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Type", 4, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("ModFunction_PlayMode", 3, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("ModFunction_Master_FeedbackNextPoint"));
    params.push_back(ModuleParam::InitNamed("ModFunction_Master_FeedbackPositionInSegment"));
    params.push_back(ModuleParam::InitStepped("DADSR_Master_FeedbackNextPoint", 6, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitNamed("DADSR_Master_FeedbackPositionInSegment"));
    params.push_back(ModuleParam::InitStepped("RandomAndHold_RateType", 6, 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("ModFunction_ResetSource", kFunctionResetCodes.size(), 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("RandomAndHold_ResetSource", kRandomResetCodes.size(), 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("Sequencer_ResetSource", kSequencerResetCodes.size(), 0.0f, 1.0f));
    params.push_back(ModuleParam::InitStepped("DADSR_ResetSource", kDadsrResetCodes.size(), 0.0f, 1.0f));
    return params;
}

void ModulatorSlotLayout::ConfigureFunctions(SlotFunctionCloner& cloner)
{
    using Function = ModFunction<72, 1>;
    cloner.SetNormalizedValue(Function::kControlRate, 1.0f);
    cloner.SetNormalizedValue(Function::kEnvMode, 0.0f);
    for (uint32_t c = 0; c < SlotFunctionCloner::kNumCopies; ++c)
        cloner.GetCopy(c).SetSyncTable(ModulatorSyncRates);
    CopySyncedRateRecords(cloner);
    cloner.SetAllChanged(true);
}

void ModulatorSlotLayout::ConfigureRandoms(SlotRandomCloner& cloner)
{
    using dsp::RandomAndHold;
    cloner.SetNormalizedValue(RandomAndHold::kControlRate, 1.0f);
    ConfigureEverywhere(cloner, RandomAndHold::kRateUnSynced, kExponentialKind, 0.05f, 200.0f, 7.0f);
    const ModuleParam rateTypes = ModuleParam::InitStepped("RateSyncedType", 5, 0.0f, 1.0f);
    for (uint32_t c = 0; c < SlotRandomCloner::kNumCopies; ++c)
    {
        RandomAndHold& copy = cloner.GetCopy(c);
        copy.GetParam(RandomAndHold::kRateSyncedType) = rateTypes;
        copy.MarkParamChanged(RandomAndHold::kRateSyncedType);
        copy.UseFiveRateTypes();
        copy.SetSyncTable(ModulatorSyncRates);
    }
    cloner.GetOwnParam(RandomAndHold::kRateSyncedType) = rateTypes;
    CopySyncedRateRecords(cloner);
    cloner.SetAllChanged(true);
}

void ModulatorSlotLayout::ConfigureEnvelopes(SlotDadsrCloner& cloner)
{
    using dsp::DADSR;
    ConfigureEverywhere(cloner, DADSR::kDelayTime, kExponentialKind, 0.0f, 4.0f, 4.0f);
    ConfigureEverywhere(cloner, DADSR::kAttack, kPolynomialKind, 0.0f, 20.0f, 4.0f);
    ConfigureEverywhere(cloner, DADSR::kDecay, kPolynomialKind, 0.001f, 20.0f, 4.0f);
    ConfigureEverywhere(cloner, DADSR::kRelease, kPolynomialKind, 0.001f, 20.0f, 4.0f);
    cloner.SetNormalizedValue(DADSR::kKeyboardOn, 1.0f);
    cloner.SetNormalizedValue(DADSR::kVelocityOn, 1.0f);
    cloner.SetPlainValue(DADSR::kAttackCurve, 0.0f);
    cloner.SetPlainValue(DADSR::kDecayCurve, -0.2f);
    cloner.SetPlainValue(DADSR::kReleaseCurve, -0.2f);
    ConfigureEverywhere(cloner, DADSR::kVelocityScaleAmount, kLinearKind, 0.0f, 1.0f, 1.0f);
    ConfigureEverywhere(cloner, DADSR::kVelocityTimeAmount, kLinearKind, -0.25f, 0.25f, 1.0f);
    ConfigureEverywhere(cloner, DADSR::kKeyboardTimeAmount, kLinearKind, -0.35f, 0.35f, 1.0f);
    cloner.SetAllChanged(true);
}

} // namespace Norvane::engine
