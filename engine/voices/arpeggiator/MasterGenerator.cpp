#include "engine/voices/arpeggiator/MasterGenerator.h"

#include <vector>

namespace Norvane::engine {

namespace {
// Exponential mapping kind and its curve for the free rate.
constexpr int32_t kExponentialKind = 4;
constexpr float kFreeRateCurve = 3.0f;
} // namespace

MasterGenerator::MasterGenerator(std::string name)
    : IGenerator(std::move(name), 1, 0, kNumParams)
{
    mRateModMode = 2;
    mRateModInput = 0;
    SetNormalizedValue(kSppHardFollow, 0.0f);
    SetPlainValue(kMode, static_cast<float>(kModeRetrigger));
    SetNormalizedValue(kGateIn, 1.0f);
    SetNormalizedValue(kControlRate, 1.0f);
    ConfigureParam(kRateUnSynced, kExponentialKind, kMinFreeRateHz, kMaxFreeRateHz, kFreeRateCurve, 0.5f, false);
    mRateTypeStyle = 1;
    mParams[kRateSyncedType] = dsp::ModuleParam::InitStepped("RateSyncedType", 5, 0.0f, 1.0f);
    MarkAllChanged();
    SetSyncTable({4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f});
}

MasterGenerator::~MasterGenerator() = default;

bool MasterGenerator::Render(dsp::ProcessContext&)
{
    return true;
}

} // namespace Norvane::engine
