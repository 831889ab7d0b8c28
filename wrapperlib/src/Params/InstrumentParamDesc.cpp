#include "wrapperlib/src/Params/InstrumentParamDesc.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <cassert>

namespace Norvane::WrapperLib {

void InstrumentParamDesc::Reserve(size_t vstCount, size_t internalCount)
{
    mIndexByName.reserve(vstCount + internalCount);
}

void InstrumentParamDesc::AddDescriptor(ParamDescriptorTable& table, const ParamDescriptor& descriptor,
                                        uint32_t localIndex)
{
    AddDescriptorImpl(table, descriptor, localIndex);
}

void InstrumentParamDesc::AddDescriptor(ParamDescriptorTable& table, ParamDescriptor&& descriptor, uint32_t localIndex)
{
    AddDescriptorImpl(table, std::move(descriptor), localIndex);
}

template <typename Descriptor>
void InstrumentParamDesc::AddDescriptorImpl(ParamDescriptorTable& table, Descriptor&& descriptor, uint32_t localIndex)
{
    assert((&table == &mVstParamDescriptors && !IsInternalParamId(localIndex)) ||
           (&table == &mInternalParamDescriptors && IsInternalParamId(localIndex)));
    assert(InternalParamIds::GetParamIndex(localIndex) == table.size());

    AddParamName(descriptor.mName, localIndex);
    try
    {
        table.push_back(std::forward<Descriptor>(descriptor));
    }
    catch (...)
    {
        // push_back has no effect when it throws (the descriptor's move never throws), so the
        // name is still there to take back.
        mIndexByName.erase(descriptor.mName);
        throw;
    }
    FileInPropertyLists(table.back(), localIndex);
}

void InstrumentParamDesc::FileInPropertyLists(const ParamDescriptor& descriptor, uint32_t localIndex)
{
    const ParamFlags& flags = descriptor.mFlags;
    if (descriptor.mMappingFlags != 0)
        mMappingParams.emplace_back(localIndex, &descriptor);
    if (flags.Has(ParamFlag::SavedInPrefFile))
        mPrefFileParams.emplace_back(localIndex, &descriptor);
    if (!flags.Has(ParamFlag::SavedInPreset))
    {
        if (flags.Has(ParamFlag::SavedInState))
            mStateOnlyParams.push_back(localIndex);
        else if (!flags.Has(ParamFlag::ResetOnLoad))
            mUnsavedParams.push_back(localIndex);
    }
    if (flags.Has(ParamFlag::OptimizeLoad))
        mOptimizedLoadParams.push_back(localIndex);
    if (!descriptor.mVersionedValues.empty())
        mVersionedParams.push_back(&descriptor);

    if (descriptor.mTransmission != ParamTransmission::NotTransmitted)
    {
        if (descriptor.mEngineListener)
            mEngineListenerParams.emplace_back(localIndex, &descriptor);

        ParamGroup group = ParamGroup::Vst;
        if (IsInternalParamId(localIndex))
            group = descriptor.mDefaultValue.IsFloat() ? ParamGroup::InternalFloat : ParamGroup::InternalData;
        GroupLists& lists = mGroupLists[static_cast<size_t>(group)];
        const IndexedDescriptor entry(InternalParamIds::GetParamIndex(localIndex), &descriptor);

        // An audio sample path is always restored; otherwise "ignoreonload" keeps a descriptor out.
        const bool samplePath = flags.Has(ParamFlag::AudioSamplePath);
        const bool loaded = !flags.Has(ParamFlag::IgnoreOnLoad);
        if (samplePath || (loaded && flags.Has(ParamFlag::SavedInState)))
            lists.mState.push_back(entry);
        if (samplePath || (loaded && flags.Has(ParamFlag::SavedInPreset)))
            lists.mPreset.push_back(entry);
    }

    if (descriptor.mIsStream)
        mStreamParams.insert(localIndex);
}

void InstrumentParamDesc::AddParamName(const std::string& name, uint32_t localIndex)
{
    if (!mIndexByName.emplace(name, localIndex).second)
        NORVANE_THROW(name + ": duplicate parameter name.");
}

ItemList& InstrumentParamDesc::AddValueList()
{
    return mValueLists.emplace_back();
}

ItemList& InstrumentParamDesc::AttachNewValueList(ParamDescriptor& descriptor)
{
    ItemList& list = AddValueList();
    descriptor.mItemList = &list;
    descriptor.mHasItemList = true;
    return list;
}

void InstrumentParamDesc::RegisterMidiChannelParam(const std::string& name, uint32_t controller)
{
    const std::optional<uint32_t> index = FindIndexByName(name);
    if (!index)
        return;

    std::vector<std::optional<uint32_t>>& entries = mMidiChannelParams[controller];
    entries.reserve(kMidiChannelEntryCount);
    entries.emplace_back(*index);
    for (int channel = 1; channel <= 16; ++channel)
    {
        const std::string variant = "Channel" + std::to_string(channel) + "_" + name;
        const std::optional<uint32_t> variantIndex = FindIndexByName(variant);
        if (!variantIndex)
        {
            // An instrument without any channel variant is normal; a list that stops midway is not.
            if (channel > 1)
                CLog::Log("parameters", CLog::Error, "A MIDI channel VST3 param is missing: ", variant);
            break;
        }
        entries.emplace_back(*variantIndex);
        MakeMidiChannelParam(*variantIndex);
    }
    MakeMidiChannelParam(*index);
}

void InstrumentParamDesc::MakeMidiChannelParam(uint32_t localIndex)
{
    if (ParamDescriptor* descriptor = FindForUpdate(localIndex))
    {
        descriptor->mHostFlags = kHostFlagNone;
        descriptor->mFlags.Clear(ParamFlag::MidiAssignable);
        descriptor->mIsMidiControllerParam = true;
    }
}

void InstrumentParamDesc::RegisterMidiControllerAssignment(const std::string& name, int32_t channel,
                                                           int32_t controller)
{
    if (const std::optional<uint32_t> index = FindIndexByName(name))
        mMidiControllerAssignments[{channel, controller}] = *index;
}

bool InstrumentParamDesc::SetDescriptorPlugInsBinding(uint32_t localIndex, std::optional<uint32_t> secondEngineIndex,
                                                      uint32_t engineIndex)
{
    ParamDescriptor* descriptor = FindForUpdate(localIndex);
    if (descriptor == nullptr)
        return false;
    descriptor->mProcessorParamId = static_cast<int32_t>(engineIndex);
    mEngineBinding[engineIndex] = localIndex;
    if (secondEngineIndex)
    {
        descriptor->mPreProcessorParamId = *secondEngineIndex;
        descriptor->mHasPreProcessorParamId = true;
        mEngineBinding[*secondEngineIndex] = localIndex;
    }
    return true;
}

bool InstrumentParamDesc::SetShouldBeSentToEngine(uint32_t localIndex)
{
    ParamDescriptor* descriptor = FindForUpdate(localIndex);
    if (descriptor == nullptr)
        return false;
    descriptor->mTransmission = ParamTransmission::NotTransmitted;
    return true;
}

ParamDescriptor* InstrumentParamDesc::FindForUpdate(uint32_t localIndex)
{
    if (IsInternalParamId(localIndex))
    {
        const uint32_t param_index = InternalParamIds::GetParamIndex(localIndex);
        if (param_index < mInternalParamDescriptors.size())
            return &mInternalParamDescriptors[param_index];
        NORVANE_LOG_LOC("parameters", CLog::Error, "out of range internal param index ",
                        "\n[LOG] ## param_index = ", param_index);
        return nullptr;
    }
    if (localIndex < mVstParamDescriptors.size())
        return &mVstParamDescriptors[localIndex];
    NORVANE_LOG_LOC("parameters", CLog::Error, "out of range vst param index ", "\n[LOG] ## inParamId = ", localIndex);
    return nullptr;
}

const ParamDescriptor& InstrumentParamDesc::GetDescriptor(uint32_t localIndex) const
{
    if (IsInternalParamId(localIndex))
    {
        const uint32_t param_idx = InternalParamIds::GetParamIndex(localIndex);
        if (param_idx < mInternalParamDescriptors.size())
            return mInternalParamDescriptors[param_idx];
        NORVANE_LOG_LOC("internal", CLog::Error, "out of range internal param idx ",
                        "\n[LOG] ## param_idx = ", param_idx,
                        "\n[LOG] ## mInternalParamDescriptors.size() = ", mInternalParamDescriptors.size());
        return mDefaultDescriptor;
    }
    if (localIndex < mVstParamDescriptors.size())
        return mVstParamDescriptors[localIndex];
    NORVANE_LOG_LOC("internal", CLog::Error, "out of range vst param id ", "\n[LOG] ## inId = ", localIndex,
                    "\n[LOG] ## mVstParamDescriptors.size() = ", mVstParamDescriptors.size());
    return mDefaultDescriptor;
}

ParamDescriptor& InstrumentParamDesc::GetDescriptorForNorvaneMandatoryParameter(uint32_t localIndex)
{
    if (!IsIndexInRange(localIndex))
        NORVANE_THROW("GetDescriptorForNorvaneMandatoryParameter");
    if (IsInternalParamId(localIndex))
        return mInternalParamDescriptors[InternalParamIds::GetParamIndex(localIndex)];
    return mVstParamDescriptors[localIndex];
}

bool InstrumentParamDesc::IsIndexInRange(uint32_t localIndex) const
{
    if (IsInternalParamId(localIndex))
        return InternalParamIds::GetParamIndex(localIndex) < mInternalParamDescriptors.size();
    return localIndex < mVstParamDescriptors.size();
}

std::optional<uint32_t> InstrumentParamDesc::FindIndexByName(std::string_view name) const
{
    const auto found = mIndexByName.find(name);
    if (found == mIndexByName.end())
        return std::nullopt;
    return found->second;
}

uint32_t InstrumentParamDesc::GetFirstMIDICCHelperVstIndex() const
{
    if (mFirstMIDIHelper == kUnsetIndex)
        CLog::Log("internal", CLog::Error, "assert fail  => mFirstMIDIHelper != static_cast<uint32_t>(~0)\nat file : ",
                  CLogDetail::BaseName(__FILE__), ":", __LINE__, "\nFirst midi helper index is not initialized ");
    return mFirstMIDIHelper;
}

bool InstrumentParamDesc::IsMIDICCHelperIndex(uint32_t index) const
{
    if (mFirstMIDIHelper == kUnsetIndex)
        return false;
    return index >= mFirstMIDIHelper && uint64_t{index} < uint64_t{mFirstMIDIHelper} + kMidiCCHelperCount;
}

std::optional<uint32_t> InstrumentParamDesc::GetMidiChannelParam(uint32_t controller, int32_t channel) const
{
    const auto found = mMidiChannelParams.find(controller);
    if (found == mMidiChannelParams.end() || found->second.empty())
        return std::nullopt;
    const std::vector<std::optional<uint32_t>>& entries = found->second;
    // Channel 17 means "no channel": the parameter itself.
    if (channel != 17 && channel >= 0 && static_cast<size_t>(channel) + 1 < entries.size())
        return entries[static_cast<size_t>(channel) + 1];
    return entries[0];
}

std::optional<uint32_t> InstrumentParamDesc::GetMidiControllerAssignment(int32_t channel, int32_t controller) const
{
    const auto found = mMidiControllerAssignments.find({channel, controller});
    if (found == mMidiControllerAssignments.end())
        return std::nullopt;
    return found->second;
}

std::optional<uint32_t> InstrumentParamDesc::FindIndexOfEngineIndex(uint32_t engineIndex) const
{
    const auto found = mEngineBinding.find(engineIndex);
    if (found == mEngineBinding.end())
        return std::nullopt;
    return found->second;
}

const IndexedDescriptorList& InstrumentParamDesc::GetStateParams(ParamGroup group) const
{
    return mGroupLists[static_cast<size_t>(group)].mState;
}

const IndexedDescriptorList& InstrumentParamDesc::GetPresetParams(ParamGroup group) const
{
    return mGroupLists[static_cast<size_t>(group)].mPreset;
}

} // namespace Norvane::WrapperLib
