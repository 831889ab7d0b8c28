// The engine manager's parameter binding: each descriptor's engine name resolved with the slot's
// handler, the ids stored in the descriptors, the current values pushed, the feedback lists of
// the engine-listener parameters built and read back, and one warm-up process call.
#include "wrapperlib/src/NorvaneProcessor/PlugInsManager.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ReservedParams.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <utility>

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

namespace {

constexpr uint32_t kLoadingKindInternalTable = 1;

/// The internal parameters that the content loader adds to every instrument; an engine that
/// lacks one of them is no fault.
bool IsReservedInternalName(std::string_view name)
{
    for (std::string_view reserved : kReservedInternalParamNames)
        if (name == reserved)
            return true;
    for (std::string_view prefix : {std::string_view("__Mapped__"), std::string_view("__HW_Mapped__")})
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    return false;
}

bool IsSaved(const ParamDescriptor& descriptor)
{
    return descriptor.mFlags.Has(ParamFlag::SavedInState) || descriptor.mFlags.Has(ParamFlag::SavedInPreset) ||
           descriptor.mFlags.Has(ParamFlag::SavedInPrefFile);
}

/// Takes every feedback lock with `value`, yielding between attempts.
void LockAll(std::array<std::atomic<uint32_t>, PlugInsManager::kMaxSlots>& locks, uint32_t value)
{
    for (std::atomic<uint32_t>& lock : locks)
    {
        uint32_t expected = PlugInsManager::kLockFree;
        while (!lock.compare_exchange_weak(expected, value))
        {
            expected = PlugInsManager::kLockFree;
            std::this_thread::yield();
        }
    }
}

void UnlockAll(std::array<std::atomic<uint32_t>, PlugInsManager::kMaxSlots>& locks)
{
    for (std::atomic<uint32_t>& lock : locks)
        lock.store(PlugInsManager::kLockFree);
}

/// A descriptor that binding marked not transmitted, or left unbound, has no engine id to send to
/// (the send lists are filled before binding).
bool IsSendable(const ParamDescriptor& descriptor)
{
    return descriptor.mTransmission != ParamTransmission::NotTransmitted && descriptor.mProcessorParamId >= 0;
}

} // namespace

uint32_t PlugInsManager::OwnValueCount(const PlugInHandler& handler, uint32_t engineId)
{
    if (handler.AreAllParamsContinuous())
        return 0;
    const ProcessorParamInfoMap& infos = handler.GetParamInfoMap(0);
    const auto found = infos.find(engineId);
    return found != infos.end() ? found->second.mFlag : 0;
}

uint32_t PlugInsManager::ValueCountFor(const PlugInHandler& handler, const ParamDescriptor& descriptor) const
{
    const auto engineId = static_cast<uint32_t>(descriptor.mProcessorParamId);
    if (descriptor.mTransmission == ParamTransmission::PreProcessor)
        return handler.GetProcessorValueCount(engineId);
    return OwnValueCount(handler, engineId);
}

std::optional<float> PlugInsManager::ScaledCurrentValue(const SlotContext& context, uint32_t localIndex,
                                                        const ParamDescriptor& descriptor,
                                                        const PlugInHandler& handler) const
{
    if (mHostController == nullptr)
        return std::nullopt;
    const ParamValue* value = mHostController->GetSlotParamValue(context, localIndex);
    if (value == nullptr)
        return std::nullopt;
    float current = value->GetFloat();
    if (descriptor.mHasItemList)
    {
        float scaled = current;
        if (PlugInHandler::ScaleParamValueToIProcessor(descriptor, current, ValueCountFor(handler, descriptor), scaled))
            current = scaled;
    }
    return current;
}

bool PlugInsManager::BindPluginSlot(PluginSlot& record, bool presetScope, const SlotContext& context,
                                    const BindingCallback& callback)
{
    if (!record.mHandler)
        return true;
    PlugInHandler& handler = *record.mHandler;
    const uint32_t slot = context.mSlotIndex;
    InstrumentParamDesc* set = InstrumentParamDescArray::GetInstance()->FindOrNull(context.mInstrumentId);
    bool result = true;

    // Loading marker: held at 1.0 while the slot's values are pushed.
    std::optional<ParamDescriptor> marker;
    if (mHostController != nullptr && set != nullptr && slot < IEngineHostController::kMarkerSlotCount)
    {
        const bool internalTable = mHostController->GetLoadingKind() == kLoadingKindInternalTable;
        const int32_t markerId = mHostController->GetLoadingMarkerParamId(internalTable, slot);
        if (markerId != -1)
        {
            const ParamDescriptor& descriptor =
                set->GetDescriptor(GetLocalIndexOfParamId(static_cast<uint32_t>(markerId)));
            const std::optional<uint32_t> own = handler.FindParamId(descriptor.mProcessorParamName);
            const std::optional<uint32_t> pre = handler.FindPreProcessorParamId(descriptor.mProcessorParamName);
            if (own || pre)
            {
                marker = descriptor;
                if (own)
                {
                    marker->mProcessorParamId = static_cast<int32_t>(*own);
                    marker->mHasPreProcessorParamId = pre.has_value();
                    marker->mPreProcessorParamId = pre.value_or(0);
                    marker->mTransmission =
                        pre ? ParamTransmission::SharedByPreAndProcessor : ParamTransmission::Processor;
                }
                else
                {
                    marker->mProcessorParamId = static_cast<int32_t>(*pre);
                    marker->mHasPreProcessorParamId = false;
                    marker->mTransmission = ParamTransmission::PreProcessor;
                }
                handler.SendParameterValue(*marker, 1.0f);
            }
        }
    }

    // All sounds off, before anything else reaches the processor.
    if (set != nullptr)
    {
        if (const std::optional<uint32_t> index = set->FindIndexByName(kAllSoundsOffName))
        {
            const ParamDescriptor& descriptor = set->GetDescriptor(*index);
            if (const std::optional<uint32_t> engineId = handler.FindParamId(descriptor.mProcessorParamName))
            {
                if (descriptor.mProcessorParamId < 0 || !descriptor.mHasPreProcessorParamId)
                    result = set->SetDescriptorPlugInsBinding(
                        *index, handler.FindPreProcessorParamId(descriptor.mProcessorParamName), *engineId);
                handler.SendParameterValue(descriptor, 1.0f);
                handler.SendParameterValue(descriptor, 0.0f);
            }
        }
    }

    result = BindSlotParameters(record, context) && result;
    if (slot < mSharedFeedbackLists.size() && mSharedFeedbackLists[slot].mProcessorId != record.mProcessorId)
        BuildFeedbackLists(context, record.mProcessorId, handler);
    SendAllParameters(context, handler, presetScope, callback);
    if (marker)
        handler.SendParameterValue(*marker, 0.0f);
    handler.ResetBuffers();

    if (result)
        CLog::Log("parameters", CLog::Notice, "[XML] Binding between vst3 and engine parameters OK");
    else
        CLog::Log("parameters", CLog::Error, "[XML] Binding between vst3 and engine parameters FAILED for slot ", slot);

    if (handler.IsInitialized())
        WarmUp(handler);
    return result;
}

void PlugInsManager::ResizeBufferSet(BufferSet& set, uint32_t count, uint32_t samples)
{
    set.mBuffers.resize(count);
    set.mPointers.resize(count);
    for (uint32_t channel = 0; channel < count; ++channel)
    {
        set.mBuffers[channel].resize(samples);
        set.mPointers[channel] = set.mBuffers[channel].data();
    }
}

void PlugInsManager::WarmUp(PlugInHandler& handler)
{
    IProcessor* processor = handler.GetProcessor();
    if (processor == nullptr)
        return;
    const Info_V6& info = handler.GetInfo();
    ResizeBufferSet(mWarmUpInputs, info.mInputChannels, info.mBlockSize);
    ResizeBufferSet(mWarmUpOutputs, info.mOutputChannels, info.mBlockSize);
    ResizeBufferSet(mWarmUpFeedback, info.mFeedbackBuffers, info.mBlockSize);

    NorvaneProcessData data;
    data.mOffline = 1;
    data.mSampleRate = mSampleRate;
    data.mTempo = 120.0f;
    data.mPlaying = 0;
    data.mInputs = mWarmUpInputs.mPointers.data();
    data.mNumInputs = info.mInputChannels;
    data.mOutputs = mWarmUpOutputs.mPointers.data();
    data.mNumOutputs = info.mOutputChannels;
    data.mFeedbackBuffers = mWarmUpFeedback.mPointers.data();
    data.mNumFeedbackBuffers = info.mFeedbackBuffers;
    data.mNumFrames = info.mBlockSize;
    processor->ProcessV1(&data);
}

bool PlugInsManager::BindSlotParameters(PluginSlot& record, const SlotContext& context)
{
    if (!record.mNeedsBinding)
        return true;
    record.mNeedsBinding = false;

    InstrumentParamDesc* set = InstrumentParamDescArray::GetInstance()->FindOrNull(context.mInstrumentId);
    if (set == nullptr)
        return true;
    const uint32_t slot = context.mSlotIndex;
    const uint32_t base = slot * kSlotIdStride;
    bool result = true;
    for (uint32_t index = 0; index < set->mInternalParamDescriptors.size(); ++index)
    {
        const uint32_t localIndex = index | kInternalParamIdBit;
        result = InitBindingParamId(record, (base + index) | kInternalParamIdBit, slot, localIndex,
                                    set->mInternalParamDescriptors[index], *set, context) &&
                 result;
    }
    for (uint32_t index = 0; index < set->mVstParamDescriptors.size(); ++index)
        result =
            InitBindingParamId(record, base + index, slot, index, set->mVstParamDescriptors[index], *set, context) &&
            result;
    return result;
}

bool PlugInsManager::InitBindingParamId(PluginSlot& record, uint32_t globalId, uint32_t slot, uint32_t localIndex,
                                        const ParamDescriptor& descriptor, InstrumentParamDesc& set,
                                        const SlotContext& context)
{
    (void)context;
    if (slot >= GetSlotCount())
    {
        CLog::Log("parameters", CLog::Error, "InitBindingParamId: slot id out of range: ", slot);
        return false;
    }
    if (!record.mHandler || record.mProcessorId != descriptor.mProcessorId ||
        descriptor.mTransmission == ParamTransmission::NotTransmitted)
        return true;
    PlugInHandler& handler = *record.mHandler;
    if (descriptor.mProcessorParamName.empty())
    {
        CLog::Log("parameters", CLog::Error, "the parameter ", descriptor.mName,
                  " did not provide processor_paramname informations and can't be connected");
        return true;
    }
    if (descriptor.mProcessorParamName == kPresetLoadingName)
    {
        set.SetShouldBeSentToEngine(localIndex);
        return true;
    }

    std::optional<uint32_t> engineId;
    std::optional<uint32_t> preId;
    bool stored = true;
    if (descriptor.mTransmission == ParamTransmission::PreProcessor)
    {
        if (mPreHandler == nullptr)
            stored = false;
        else
        {
            engineId = mPreHandler->FindPreProcessorParamId(descriptor.mProcessorParamName);
            if (!engineId)
                return ReportUnboundParameter(set, localIndex, descriptor, *mPreHandler);
        }
    }
    else
    {
        engineId = handler.FindParamId(descriptor.mProcessorParamName);
        if (!engineId)
            return ReportUnboundParameter(set, localIndex, descriptor, handler);
        if (descriptor.mTransmission == ParamTransmission::SharedByPreAndProcessor && mPreHandler != nullptr)
        {
            preId = mPreHandler->FindPreProcessorParamId(descriptor.mProcessorParamName);
            if (!preId)
                return ReportUnboundParameter(set, localIndex, descriptor, *mPreHandler);
            mPreHandler->LinkSharedParam(*preId, *engineId);
        }
    }
    if (stored)
        stored = set.SetDescriptorPlugInsBinding(localIndex, preId, *engineId);
    if (!stored)
    {
        CLog::Log("internal", CLog::Error, "could not set bindinginfo of the descriptor ");
        return false;
    }

    if (descriptor.mSendToPreproDuringTransition)
        handler.AddSendDuringTransitionParam(preId.value_or(*engineId));
    if (descriptor.mTriggerTransition)
    {
        handler.AddTriggerTransitionParam(*engineId);
        if (preId)
            handler.AddTriggerTransitionParam(*preId);
    }

    if (descriptor.mFlags.Has(ParamFlag::IgnoreOnLoad))
        return true;
    if (descriptor.mDefaultValue.IsFloat())
    {
        std::optional<float> value;
        if (mParametersModifier != nullptr)
            value = mParametersModifier->FindParamFloatValue(globalId);
        else
            value = descriptor.mDefaultValue.GetFloat();
        if (!value)
            return false;
        PlugInHandler& packetMaker =
            descriptor.mTransmission == ParamTransmission::PreProcessor && mPreHandler ? *mPreHandler : handler;
        ParameterValuePacket packet;
        if (packetMaker.CreateParameterPacket(descriptor, *value, packet) &&
            handler.SendParameterValue(descriptor, packet.mValue))
            return true;
        CLog::Log("parameters", CLog::Warning, "set parameter failed for param ", descriptor.mName, " param id ",
                  globalId);
        return false;
    }

    uint64_t size = descriptor.mDefaultValue.GetSize();
    const uint8_t* bytes = descriptor.mDefaultValue.GetData();
    if (mParametersModifier != nullptr)
        mParametersModifier->GetParamDataPointer(globalId, size, bytes);
    if (descriptor.mTransmission == ParamTransmission::PreProcessor)
        return true;
    auto byteCount = static_cast<uint32_t>(size);
    bool sent = handler.SetParameterData(*engineId, bytes, byteCount);
    if (sent && preId)
    {
        byteCount = static_cast<uint32_t>(size);
        sent = handler.SetParameterData(*preId, bytes, byteCount);
    }
    if (sent)
        return true;
    CLog::Log("parameters", CLog::Warning, "set parameter data failed for param ", descriptor.mName, " param id ",
              globalId);
    return false;
}

bool PlugInsManager::ReportUnboundParameter(InstrumentParamDesc& set, uint32_t localIndex,
                                            const ParamDescriptor& descriptor, const PlugInHandler& handler)
{
    if (descriptor.mTransmission == ParamTransmission::SharedByPreAndProcessor &&
        (!descriptor.mHasPreProcessorParamId || descriptor.mProcessorParamId == -1))
    {
        CLog::Log("parameters", CLog::Error, "param `", descriptor.mProcessorParamName,
                  "` with flag `SharedByPreAndProcessor` not found in the engine `", handler.GetProcessorName(),
                  "`. PreProcessorParamId is: `",
                  descriptor.mHasPreProcessorParamId ? std::to_string(descriptor.mPreProcessorParamId)
                                                     : std::string("nullop"),
                  "`. ProcessorParamId is: `", descriptor.mProcessorParamId, "`");
        return false;
    }

    bool reserved = false;
    if ((localIndex & kInternalParamIdBit) != 0)
        reserved = IsReservedInternalName(descriptor.mName);
    else
    {
        const auto vstCount = static_cast<uint32_t>(set.mVstParamDescriptors.size());
        const uint32_t end = set.mFirstMIDIHelper != InstrumentParamDesc::kUnsetIndex ? set.mFirstMIDIHelper : vstCount;
        reserved = end < kReservedVstParamsBeforeMidiHelpers || localIndex >= end - kReservedVstParamsBeforeMidiHelpers;
    }
    if (reserved)
    {
        set.SetShouldBeSentToEngine(localIndex);
        return true;
    }
    CLog::Log("parameters", CLog::Error, "param `", descriptor.mProcessorParamName, "` not found in the engine `",
              handler.GetProcessorName(), "`. Meaning VST not recognized");
    return false;
}

void PlugInsManager::BuildFeedbackLists(const SlotContext& context, int32_t processorId, const PlugInHandler& handler)
{
    const uint32_t slot = context.mSlotIndex;
    if (slot >= mFeedbackLists.size())
        return;
    LockAll(mFeedbackLocks, kLockAudio);
    FeedbackList& lists = mFeedbackLists[slot];
    lists = FeedbackList();
    mSharedFeedbackLists[slot] = FeedbackList();
    lists.mProcessorId = processorId;

    const InstrumentParamDesc* set = InstrumentParamDescArray::GetInstance()->FindOrNull(context.mInstrumentId);
    if (set != nullptr && mHostController != nullptr)
    {
        const ProcessorParamInfoMap& infos = handler.GetParamInfoMap(0);
        for (const auto& [localIndex, descriptor] : set->GetEngineListenerParams())
        {
            // Every bound parameter, engine id 0 included; unbound ones (-1) have nothing to read.
            if (descriptor->mProcessorParamName.empty() || descriptor->mProcessorParamId < 0)
                continue;
            const uint32_t index = localIndex;  // bit 31 kept for internal parameters
            const ParamValue* value = mHostController->GetSlotParamValue(context, index);
            if (value == nullptr)
                continue;
            FeedbackEntry entry;
            entry.mLocalIndex = index;
            entry.mEngineId = static_cast<uint32_t>(descriptor->mProcessorParamId);
            entry.mValueCount = static_cast<int32_t>(ValueCountFor(handler, *descriptor));
            if (value->IsFloat())
                entry.mValue = *value;
            else
            {
                entry.mIsData = true;
                uint64_t capacity = value->GetSize();
                const auto info = infos.find(entry.mEngineId);
                if (info != infos.end())
                    capacity = std::max<uint64_t>(capacity, info->second.mDataSize);
                entry.mData.assign(value->GetData(), value->GetData() + value->GetSize());
                entry.mData.resize(capacity);
                entry.mDataSize = static_cast<uint32_t>(value->GetSize());
            }
            (IsSaved(*descriptor) ? lists.mSaved : lists.mOthers).push_back(std::move(entry));
        }
    }
    mSharedFeedbackLists[slot] = lists;
    UnlockAll(mFeedbackLocks);
}

void PlugInsManager::SendAllParameters(const SlotContext& context, PlugInHandler& handler, bool presetScope,
                                       const BindingCallback& callback)
{
    callback();
    std::vector<std::pair<const ParamDescriptor*, float>> values;
    struct DataValue
    {
        const uint8_t* mBytes;
        uint64_t mSize;
        uint32_t mEngineId;
    };
    std::vector<DataValue> dataValues;

    const InstrumentParamDesc* set = InstrumentParamDescArray::GetInstance()->FindOrNull(context.mInstrumentId);
    if (set != nullptr && mHostController != nullptr)
    {
        const auto lists = [&](ParamGroup group) -> const IndexedDescriptorList& {
            return presetScope ? set->GetPresetParams(group) : set->GetStateParams(group);
        };
        const auto collectFloats = [&](ParamGroup group, uint32_t indexBits) {
            for (const auto& [index, descriptor] : lists(group))
            {
                const uint32_t localIndex = index | indexBits;
                if (!IsSendable(*descriptor))
                    continue;
                if (descriptor->mFlags.Has(ParamFlag::OptimizeLoad) && mTransitionKind == 0 &&
                    !mHostController->IsSlotParamModified(context, localIndex))
                    continue;
                if (const std::optional<float> value = ScaledCurrentValue(context, localIndex, *descriptor, handler))
                    values.emplace_back(descriptor, *value);
            }
        };
        collectFloats(ParamGroup::InternalFloat, kInternalParamIdBit);
        for (const auto& [index, descriptor] : lists(ParamGroup::InternalData))
        {
            const ParamValue* value = mHostController->GetSlotParamValue(context, index | kInternalParamIdBit);
            if (value != nullptr && IsSendable(*descriptor))
                dataValues.push_back(
                    {value->GetData(), value->GetSize(), static_cast<uint32_t>(descriptor->mProcessorParamId)});
        }
        collectFloats(ParamGroup::Vst, 0);

        const SlotControllerState controllers = mHostController->GetSlotControllerState(context.mSlotIndex);
        for (const std::optional<SlotControllerState::Entry>& controller : controllers.mEntries)
        {
            if (!controller)
                continue;
            const ParamDescriptor& descriptor = set->GetDescriptor(GetLocalIndexOfParamId(controller->mParamId));
            if (descriptor.mTransmission == ParamTransmission::NotTransmitted)
                continue;
            float value = controller->mValue;
            if (descriptor.mHasItemList)
            {
                float scaled = value;
                if (PlugInHandler::ScaleParamValueToIProcessor(descriptor, value, ValueCountFor(handler, descriptor),
                                                               scaled))
                    value = scaled;
            }
            values.emplace_back(&descriptor, value);
        }
    }
    callback();

    for (const DataValue& data : dataValues)
    {
        auto size = static_cast<uint32_t>(data.mSize);
        handler.SetParameterData(data.mEngineId, data.mBytes, size);
    }
    for (const auto& [descriptor, value] : values)
        handler.SendParameterValue(*descriptor, value);
    callback();
}

bool PlugInsManager::FetchEngineFeedback(uint32_t slot)
{
    if (slot >= mCurrentSlots.size() || !mCurrentSlots[slot].mHandler)
        return false;
    uint32_t expected = kLockFree;
    if (!mFeedbackLocks[slot].compare_exchange_strong(expected, kLockAudio))
        return false;
    PlugInHandler& handler = *mCurrentSlots[slot].mHandler;
    const auto readBack = [&handler](std::vector<FeedbackEntry>& entries) {
        for (FeedbackEntry& entry : entries)
        {
            if (entry.mIsData)
            {
                auto size = static_cast<uint32_t>(entry.mData.size());
                if (handler.GetParameterData(entry.mEngineId, entry.mData.data(), size))
                    entry.mDataSize = size;
            }
            else
            {
                float value = 0.0f;
                if (handler.GetParameterValue(entry.mEngineId, value))
                    entry.mValue.SetFloat(value);
            }
        }
    };
    FeedbackList& lists = mFeedbackLists[slot];
    readBack(lists.mSaved);
    if (mHostController != nullptr && mHostController->IsEngineReadBackRequested(slot))
        readBack(lists.mOthers);
    mFeedbackFetched.store(true);
    mFeedbackLocks[slot].store(kLockFree);
    return true;
}

} // namespace Norvane::WrapperLib
