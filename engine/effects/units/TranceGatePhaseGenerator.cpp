#include "engine/effects/units/TranceGatePhaseGenerator.h"

#include "engine/tables/TempoSyncTables.h"

#include <utility>
#include <vector>

namespace Norvane::dsp {

namespace {

std::vector<ModuleParam> MakeOwnParams()
{
    return {ModuleParam::InitStepped("ResetPeriod", 6, 0.0f, 1.0f),
            ModuleParam::InitStepped("ResetOnFirstKeyPressed", 2, 0.0f, 1.0f), ModuleParam::InitNamed("NoteOn")};
}

} // namespace

TranceGatePhaseGenerator::TranceGatePhaseGenerator(std::string name)
    : IGenerator(std::move(name), 1, 0, MakeOwnParams()), mBarReseter(true, TranceGateResetPeriods.Get())
{
    mRateTypeStyle = 1;
    mRateModMode = 2;
    mRateModInput = 0;
    SetPlainValue(kMode, static_cast<float>(kModeFree));
    SetNormalizedValue(kSppHardFollow, 1.0f);
    SetNormalizedValue(kGateIn, 1.0f);
    SetNormalizedValue(kControlRate, 0.0f);
    SetSyncTable(TranceGateSyncRates.Get());
    SetPlainValue(kRateSynced, 0.0f);
    // Style 1 rate types: free, all rates, straight, triplet, dotted.
    mParams[kRateSyncedType] = ModuleParam::InitStepped("RateSyncedType", 5, 0.0f, 1.0f);
    MarkParamChanged(kRateSyncedType);
}

void TranceGatePhaseGenerator::Init(float sampleRate, int blockSize)
{
    IGenerator::Init(sampleRate, blockSize);
    mBarReseter.Prepare(sampleRate, blockSize);
}

void TranceGatePhaseGenerator::Reset(bool full)
{
    IGenerator::Reset(full);
    mBarReseter.ResetModule(full);
}

void TranceGatePhaseGenerator::SetOnBoth(uint32_t index, float normalized)
{
    SetNormalizedValue(index, normalized);
    mBarReseter.SetNormalizedValue(index, normalized);
}

bool TranceGatePhaseGenerator::UpdateParameters(ProcessContext& context)
{
    if (IsParamChanged(kResetOnFirstKeyPressed))
    {
        // Key-retriggered loop, or a clock locked to the song.
        const bool keyRetriggered = mParams[kResetOnFirstKeyPressed].GetNormalized() >= 0.5f;
        const float mode = static_cast<float>(keyRetriggered ? kModeRetrigger : kModeFree);
        SetPlainValue(kMode, mode);
        mBarReseter.SetPlainValue(kMode, mode);
        SetOnBoth(kSppHardFollow, keyRetriggered ? 0.0f : 1.0f);
    }
    if (IsParamChanged(kNoteOn) && mParams[kNoteOn].GetPlain() > 0.5f)
    {
        // A gate pulse restarts both clocks.
        SetOnBoth(kGateIn, 0.0f);
        SetOnBoth(kGateIn, 1.0f);
    }

    IGenerator::UpdateParameters(context);

    ProcessContext reseterContext = context;
    reseterContext.mInputs = nullptr;
    reseterContext.mNumInputs = 0;
    reseterContext.mOutputs = nullptr;
    reseterContext.mNumOutputs = 0;
    RunModule(mBarReseter, reseterContext);

    if (IsParamChanged(kResetPeriod))
        mBarReseter.SetPlainValue(kRateSynced, static_cast<float>(static_cast<int32_t>(mParams[kResetPeriod].GetPlain())));
    return true;
}

bool TranceGatePhaseGenerator::Render(ProcessContext&)
{
    return true;
}

} // namespace Norvane::dsp
