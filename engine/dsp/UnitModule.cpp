#include "engine/dsp/UnitModule.h"

#include <algorithm>
#include <utility>

namespace Norvane::dsp {

UnitModule::UnitModule(std::string name, uint32_t numInputs, uint32_t numOutputs,
                       const std::vector<std::string>& paramNames)
    : Module(std::move(name), numInputs, numOutputs)
{
    mParams.reserve(paramNames.size());
    for (const std::string& paramName : paramNames)
        mParams.push_back(ModuleParam::InitNamed(paramName));
    mParamChanged.assign(mParams.size(), 0);
}

UnitModule::UnitModule(std::string name, uint32_t numInputs, uint32_t numOutputs, std::vector<ModuleParam>&& params)
    : Module(std::move(name), numInputs, numOutputs), mParams(std::move(params))
{
    mParamChanged.assign(mParams.size(), 0);
}

UnitModule::UnitModule(std::string name, uint32_t numInputs, uint32_t numOutputs, uint32_t paramCount)
    : Module(std::move(name), numInputs, numOutputs)
{
    mParams.reserve(paramCount);
    mParamChanged.assign(paramCount, 0);
}

void UnitModule::Prepare(float sampleRate, int blockSize)
{
    Init(sampleRate, blockSize);
    Reset(true);
    mFirstBlock = true;
    MarkAllChanged();
}

void UnitModule::ResetModule(bool full)
{
    Reset(full);
    mFirstBlock = true;
    if (full)
        MarkAllChanged();
}

bool UnitModule::SetNormalizedValue(uint32_t index, float value)
{
    if (mParams[index].WriteNormalized(value, mParamChanged[index] != 0))
        MarkParamChanged(index);
    return true;
}

float UnitModule::GetNormalizedValue(uint32_t index)
{
    return mParams[index].GetNormalized();
}

void UnitModule::GetParameterName(uint32_t index, ParamNameBuffer& buffer)
{
    buffer.AppendPath(mName, mParams[index].mName);
}

void UnitModule::SetAllChanged(bool changed)
{
    if (mAnyParamChanged || changed)
        std::fill(mParamChanged.begin(), mParamChanged.end(), static_cast<uint8_t>(changed ? 1 : 0));
    mAnyParamChanged = changed;
}

bool UnitModule::SetPlainValue(uint32_t index, float value)
{
    if (mParams[index].WritePlain(value, mParamChanged[index] != 0))
        MarkParamChanged(index);
    return true;
}

void UnitModule::ConfigureParam(uint32_t index, int32_t kind, float min, float max, float a, float b, bool inverted)
{
    mParams[index].Configure(kind, min, max, a, b, inverted);
    MarkParamChanged(index);
}

void UnitModule::AppendParams(const std::vector<ModuleParam>& params)
{
    mParams.insert(mParams.end(), params.begin(), params.end());
    mParamChanged.resize(mParams.size(), 0);
}

void UnitModule::ApplyFreeRateMapping(const Norvane::MappingTools::PotardMappingHolder& range)
{
    constexpr uint32_t kRateUnSynced = 2;
    ModuleParam& param = mParams[kRateUnSynced];
    param.mKind = ModuleParam::kKindCopiedMapping;
    param.mMin = range.GetMin();
    param.mMax = range.GetMax();
    param.mPlain = param.mMin;
    param.mNormalized = 0.0f;
    param.mDirty = ModuleParam::kBothValid;
    if (&range != &param.mRange)
        param.mRange = range;
    param.mRange.SetFlipped(false);
    MarkParamChanged(kRateUnSynced);
}

float UnitModule::GetPlainValue(uint32_t index) noexcept
{
    return index < mParams.size() ? mParams[index].GetPlain() : 0.0f;
}

void UnitModule::MarkParamChanged(uint32_t index) noexcept
{
    mParamChanged[index] = 1;
    mAnyParamChanged = true;
}

void UnitModule::MarkAllChanged() noexcept
{
    std::fill(mParamChanged.begin(), mParamChanged.end(), static_cast<uint8_t>(1));
    mAnyParamChanged = true;
}

} // namespace Norvane::dsp
