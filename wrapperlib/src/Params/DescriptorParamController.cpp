#include "wrapperlib/src/Params/DescriptorParamController.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParamValueText.h"
#include "wrapperlib/src/Params/ReservedParams.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Norvane::WrapperLib {

DescriptorParamController::DescriptorParamController(IParamManager& manager, uint32_t paramId, void* data)
    : GuiParamController(manager, paramId, data)
{
}

const ParamDescriptor& DescriptorParamController::GetDescriptor() const
{
    return mManager.GetDescriptor(mParamId);
}

const ParamInterface& DescriptorParamController::GetParam() const
{
    return static_cast<const IParamManager&>(mManager).GetParamInterface(mParamId);
}

float DescriptorParamController::GetNormalizedValue() const
{
    return GetParam().GetValue().GetFloat();
}

std::span<const uint8_t> DescriptorParamController::GetData() const
{
    const ParamValue& value = GetParam().GetValue();
    return {value.GetData(), static_cast<size_t>(value.GetSize())};
}

std::string DescriptorParamController::GetDataAsString() const
{
    const ParamValue& value = GetParam().GetValue();
    if (value.IsFloat())
        return {};
    const auto* bytes = reinterpret_cast<const char*>(value.GetData());
    const auto size = static_cast<size_t>(value.GetSize());
    const void* zero = std::memchr(bytes, 0, size);
    return std::string(bytes, zero != nullptr ? static_cast<const char*>(zero) - bytes : size);
}

bool DescriptorParamController::HasName() const
{
    return !GetDescriptor().mName.empty();
}

bool DescriptorParamController::IsDiscrete() const
{
    return GetDescriptor().mHasItemList;
}

size_t DescriptorParamController::GetNbDiscreteValues() const
{
    return GetDescriptor().GetItemCount();
}

int32_t DescriptorParamController::GetDiscreteIndex() const
{
    const size_t count = GetNbDiscreteValues();
    if (count < 1)
        return 0;
    const double product = static_cast<double>(count) * static_cast<double>(GetNormalizedValue());
    // NaN and products outside the int range give 0.
    if (!(product >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          product <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        return 0;
    const auto index = static_cast<int64_t>(product);
    if (index < 0)
        return 0;
    return static_cast<int32_t>(std::min<int64_t>(index, static_cast<int64_t>(count) - 1));
}

float DescriptorParamController::GetPlainValue() const
{
    if (IsDiscrete())
        return static_cast<float>(GetDiscreteIndex());
    return GetDescriptor().mMapping.MapForward(GetNormalizedValue());
}

bool DescriptorParamController::IsResetable() const
{
    return GetDescriptor().mResetable;
}

float DescriptorParamController::GetDefaultNormalizedValue() const
{
    return GetParam().GetDefaultNormalizedValue();
}

int32_t DescriptorParamController::GetEngineIndex() const
{
    return GetDescriptor().mProcessorParamId;
}

std::string DescriptorParamController::GetName() const
{
    return GetDescriptor().mName;
}

std::string DescriptorParamController::GetParamName() const
{
    return GetParam().GetName();
}

std::string DescriptorParamController::GetMidiPrefixName() const
{
    return GetDescriptor().mMidiPrefixName;
}

std::string DescriptorParamController::GetValueText() const
{
    return FormatParamValueText(GetDescriptor(), GetParam().GetValue(), true);
}

std::string DescriptorParamController::GetTextDescription() const
{
    return GetDescriptor().mTextDesc;
}

std::string DescriptorParamController::GetUnit() const
{
    return GetDescriptor().mUnit;
}

std::vector<std::string> DescriptorParamController::GetDiscreteValueNames() const
{
    const ParamDescriptor& descriptor = GetDescriptor();
    return descriptor.mItemList != nullptr ? descriptor.mItemList->mNames : std::vector<std::string>();
}

MappingTools::MappedRange DescriptorParamController::GetMappedRange() const
{
    return GetDescriptor().mMapping;
}

bool DescriptorParamController::IsMidiAssignable() const
{
    return GetDescriptor().mFlags.Has(ParamFlag::MidiAssignable);
}

bool DescriptorParamController::IsMappable() const
{
    return (GetDescriptor().mMappingFlags & kMappingFlagMappable) != 0;
}

bool DescriptorParamController::IsAutomatableSingle() const
{
    const ParamDescriptor& descriptor = GetDescriptor();
    return (descriptor.mHostFlags & kHostFlagCanAutomate) != 0 && descriptor.mNbMapping < 2;
}

bool DescriptorParamController::IsParamTransferTarget() const
{
    return GetDescriptor().mFlags.Has(ParamFlag::ParamTransferTarget);
}

uint32_t DescriptorParamController::GetPropertyMask() const
{
    const uint32_t flags = GetDescriptor().mFlags.GetBits();
    const bool notSetModifiedOnly = (flags & 0x8u) != 0 && (flags & 0x3u) == 0;
    return ((flags >> 11) << 8) + (notSetModifiedOnly ? 0u : 1u);
}

bool DescriptorParamController::IsBypass() const
{
    return (GetDescriptor().mHostFlags & kHostFlagBypass) != 0;
}

bool DescriptorParamController::IsDataParam() const
{
    return !GetDescriptor().mDefaultValue.IsFloat();
}

uint64_t DescriptorParamController::GetDataSize() const
{
    return GetDescriptor().mDefaultValue.GetSize();
}

bool DescriptorParamController::IsAudioSamplePath() const
{
    return GetDescriptor().mFlags.Has(ParamFlag::AudioSamplePath);
}

bool DescriptorParamController::IsAudioSampleObject() const
{
    return GetDescriptor().mFlags.Has(ParamFlag::AudioSampleObject);
}

bool DescriptorParamController::BeginEdit()
{
    mManager.BeginEdit(mOrigin, mParamId);
    mManager.NotifyEditorGestureBegan(mParamId, mData);
    return true;
}

bool DescriptorParamController::EndEdit()
{
    mManager.EndEdit(mOrigin, mParamId);
    mManager.NotifyEditorGestureEnded(mParamId, mData);
    return true;
}

bool DescriptorParamController::Select(bool clearAssignment, bool syncAssignMode)
{
    const ParamInterface* mapAssignMode =
        mManager.GetOptionalReservedParamInterface(OptionalReservedParam::kMapAssignModeOn, 0);
    const bool mapAssignModeOn = mapAssignMode != nullptr && mapAssignMode->GetValue().GetFloat() > 0.0f;

    const std::optional<uint32_t> substitute = GetSubstituteParamId();
    if (substitute && mapAssignModeOn)
        return false;
    mManager.SetLastSelectedParameterId(substitute.value_or(mParamId), clearAssignment, syncAssignMode);

    const JuceNorvaneLib::IMidiAssignmentManager* midi = mManager.GetMidiAssignmentManager();
    if (midi != nullptr && midi->IsMidiAssignMode())
        return mManager.GetReservedInternalParamId(ReservedInternalParam::kMIDIAssign, 0) != mParamId;
    return IsAutomatableSingle() && mapAssignModeOn;
}

void DescriptorParamController::SetNormalizedValue(float value, bool notifyEditor)
{
    CLog::Log("gui", CLog::Info, "Gui change to ", value, " - update value for parameter ", GetParamName(),
              " id:", mParamId);
    mManager.SetParamValue(mOrigin, mParamId, ParamValue(value));
    if (notifyEditor)
    {
        mManager.NotifyEditorValueEdited(mParamId, mData);
        OnEditorValueSet();
    }
}

void DescriptorParamController::SetData(const void* bytes, uint64_t length, bool notifyEditor)
{
    mManager.SetParamValue(mOrigin, mParamId, ParamValue(bytes, length));
    if (notifyEditor)
    {
        mManager.NotifyEditorValueEdited(mParamId, mData);
        OnEditorValueSet();
    }
}

bool DescriptorParamController::IsSelectedForMidiLearn() const
{
    const JuceNorvaneLib::IMidiAssignmentManager* midi = mManager.GetMidiAssignmentManager();
    return midi != nullptr && midi->IsMidiAssignMode() && mManager.MIDICCAssignmentParamChanged() == mParamId;
}

void DescriptorParamController::ClearSelection()
{
    mManager.ClearLastSelectedParameterId();
}

bool DescriptorParamController::IsLoading() const
{
    return mManager.IsLoading();
}

bool DescriptorParamController::ForwardToPresetManager(int32_t first, int32_t second, int32_t third)
{
    return mManager.ForwardToPresetManager(first, second, third);
}

} // namespace Norvane::WrapperLib
