#include "wrapperlib/src/Params/ParameterUndoableChange.h"

#include "basictools/stlutils/CheckedNumbers.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include "public.sdk/source/vst/vstparameters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Norvane::WrapperLib {

namespace {

// The host's texts hold at most 127 UTF-16 units before the terminator.
constexpr size_t kMaxHostTextUnits = 127;

} // namespace

ParameterUndoableChange::ParameterUndoableChange(uint32_t paramId, ParamValue before, ParamValue after,
                                                 IParamManager& params, JuceNorvaneLib::IPresetManager* presetManager)
    : mParamId(paramId)
    , mBefore(std::move(before))
    , mAfter(std::move(after))
    , mParams(params)
    , mPresetManager(presetManager)
{
    UpdateName();
}

bool ParameterUndoableChange::Redo()
{
    Apply(mAfter);
    return true;
}

bool ParameterUndoableChange::Undo()
{
    Apply(mBefore);
    return true;
}

void ParameterUndoableChange::Apply(const ParamValue& value)
{
    mParams.BeginEdit(kOriginBookkeeping, mParamId);
    mParams.SetParamValue(kOriginBookkeeping, mParamId, value);
    mParams.EndEdit(kOriginBookkeeping, mParamId);
    if (mPresetManager != nullptr)
        mPresetManager->SelectPreset(-1, 0, -1);
}

bool ParameterUndoableChange::MergeWith(const UndoableChange& other)
{
    const auto* parameterChange = dynamic_cast<const ParameterUndoableChange*>(&other);
    if (parameterChange == nullptr || parameterChange->mParamId != mParamId)
        return false;
    mAfter = parameterChange->mAfter;
    UpdateName();
    return true;
}

bool ParameterUndoableChange::HasNoEffect() const
{
    return mBefore == mAfter;
}

void ParameterUndoableChange::UpdateName()
{
    std::string paramName;
    try
    {
        paramName = mParams.GetParamInterface(mParamId).GetName();
    }
    catch (const std::out_of_range&)
    {
        // The parameter's slot was rebuilt since: the descriptor still names it.
        paramName = mParams.GetDescriptor(mParamId).mDisplayName;
    }
    if (!mBefore.IsFloat())
    {
        mName = paramName + " modified";
        return;
    }
    mName = paramName + " : " + ValueText(mBefore) + " > " + ValueText(mAfter);
}

std::string ParameterUndoableChange::ValueText(const ParamValue& value) const
{
    const float normalised = value.IsFloat() ? value.GetFloat() : 0.0f;
    const ParamDescriptor& descriptor = mParams.GetDescriptor(mParamId);
    const size_t nameCount = descriptor.GetItemCount();
    if (nameCount > 0)
    {
        const double scaled = std::trunc(static_cast<double>(nameCount) * normalised);
        const auto index = static_cast<size_t>(std::clamp(scaled, 0.0, static_cast<double>(nameCount - 1)));
        return descriptor.mItemList->mNames[index];
    }

    const ParamInterface* param = nullptr;
    try
    {
        param = &mParams.GetParamInterface(mParamId);
    }
    catch (const std::out_of_range&)
    {
    }
    const auto* hostParam = dynamic_cast<const Steinberg::Vst::Parameter*>(param);
    if (IsInternalParamId(mParamId) || hostParam == nullptr)
    {
        // Printed like "%f" (six decimals, C locale), then cut to three decimals.
        std::string text = Norvane::stlutils::FixedText(normalised);
        text.resize(text.size() >= 3 ? text.size() - 3 : 0);
        return text;
    }

    Steinberg::Vst::String128 hostText{};
    hostParam->toString(normalised, hostText);
    std::string text;
    for (size_t i = 0; i < kMaxHostTextUnits && hostText[i] != 0; ++i)
        text += static_cast<char>(hostText[i] & 0xFF);
    if (const auto* base = dynamic_cast<const BaseParameter*>(param); base != nullptr && !base->GetUnit().empty())
        text += " " + base->GetUnit();
    return text;
}

} // namespace Norvane::WrapperLib
