// ProcessDataManager: the frame of a slot's set-up and tear-down around an engine block (audio or
// slot thread).
#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace Norvane::WrapperLib {

bool ProcessDataManager::SetUpNorvaneProcessData(const Steinberg::Vst::ProcessData& host, ProcessDataWithBuffers& data,
                                                 uint32_t slot, PlugInHandler& handler, bool current)
{
    if (!mIsSetUp.load())
        NORVANE_LOG_LOC("message", CLog::Error, "you need to call setup first");
    if (slot >= kSlotCount)
    {
        NORVANE_LOG_LOC("process", CLog::Error,
                        "This function be called from the audio thread, OR the audio thread ID is wrong which means "
                        "another functions has been called from the wrong thread");
        // The queues have no entry for it; nothing below may index them.
        return false;
    }
    data.mNumMidiPackets = 0;
    data.mNumValuePackets = 0;
    data.mNumDataPackets = 0;
    data.mNumOutputParameterPackets = 0;
    data.mNumOutputDataPackets = 0;
    data.mNumMidiOutputPackets = 0;
    SetUpAudio(host, data, handler.GetInfo(), handler.GetFeedbackBufferPointers().data());
    const bool result = current ? SetUpParams(host.inputParameterChanges, data, slot, handler) : true;
    data.ResetMidiOutputSlots();
    return result;
}

bool ProcessDataManager::SetUpParams(Steinberg::Vst::IParameterChanges* hostChanges, ProcessDataWithBuffers& data,
                                     uint32_t slot, PlugInHandler& handler)
{
    (void)hostChanges;
    if (slot >= kSlotCount)
        return false;
    TakeDataMessages(slot, data);
    TakeEditorValues(slot, data, handler);
    TakeForwardedValues(slot, data, handler);
    return true;
}

void ProcessDataManager::AppendValuePacket(ProcessDataWithBuffers& data, const ParamDescriptor& descriptor,
                                           const Processor::ParameterValuePacket& packet, int32_t sampleOffset)
{
    Processor::ParameterValuePacket* list = data.Parameters();
    const auto append = [&](uint32_t index) {
        if (data.mNumValuePackets >= ProcessDataWithBuffers::kParameterCapacity)
            return;
        list[data.mNumValuePackets] = {index, static_cast<uint32_t>(sampleOffset), packet.mValue};
        ++data.mNumValuePackets;
    };
    append(packet.mIndex);
    if (descriptor.mHasPreProcessorParamId)
        append(descriptor.mPreProcessorParamId);
}

const ParamDescriptor* ProcessDataManager::FindDescriptor(uint32_t paramId, int32_t instrumentId)
{
    const InstrumentParamDesc* set = InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId);
    if (set == nullptr)
        return nullptr;
    const uint32_t index = InternalParamIds::GetParamIndex(GetLocalIndexOfParamId(paramId));
    const auto& table = IsInternalParamId(paramId) ? set->mInternalParamDescriptors : set->mVstParamDescriptors;
    return index < table.size() ? &table[index] : nullptr;
}

void ProcessDataManager::TakeEditorValues(uint32_t slot, ProcessDataWithBuffers& data, PlugInHandler& handler)
{
    auto& queue = mQueues->Slot(slot).mParamInputQueue;
    const uint32_t slotInstrument = mModifier != nullptr ? mModifier->GetSlotInstrumentId(slot) : 0;
    ParamInputEntry entry;
    // Two free entries: a value and its pre-processor twin.
    while (data.FreeParameterSpace() >= 2 && queue.pop(entry))
    {
        if (entry.mInstrumentId != slotInstrument)
        {
            NORVANE_LOG_LOC("message", CLog::Error, " GUI pushed an internal parameter for the wrong instrument");
            continue;
        }
        const uint32_t ownSlot = GetSlotOfParamId(entry.mParamId);
        const ParamDescriptor* descriptor =
            FindDescriptor(entry.mParamId, static_cast<int32_t>(mModifier->GetSlotInstrumentId(ownSlot)));
        Processor::ParameterValuePacket packet;
        if (descriptor != nullptr && handler.CreateParameterPacket(*descriptor, entry.mValue, packet))
            AppendValuePacket(data, *descriptor, packet, 0);
    }
}

void ProcessDataManager::TakeForwardedValues(uint32_t slot, ProcessDataWithBuffers& data, PlugInHandler& handler)
{
    auto& queue = mQueues->Slot(slot).mForwardQueue;
    ForwardedParamEntry entry;
    while (data.FreeParameterSpace() >= 2 && queue.pop(entry))
    {
        const ParamDescriptor* descriptor = FindDescriptor(entry.mParamId, handler.GetInstrumentIndex());
        Processor::ParameterValuePacket packet;
        if (descriptor != nullptr && handler.CreateParameterPacket(*descriptor, entry.mValue, packet))
            AppendValuePacket(data, *descriptor, packet, entry.mSampleOffset);
    }
}

bool ProcessDataManager::AddParameterPacketOnAudioEngineQueue(ProcessDataWithBuffers& data, uint32_t paramId, float value,
                                                             int32_t sampleOffset, uint32_t slot, PlugInHandler& handler)
{
    if (!mIsSetUp.load() || slot >= kSlotCount)
        return false;
    const uint32_t targetSlot = GetSlotOfParamId(paramId);
    if (targetSlot >= kSlotCount)
        return false;
    const int32_t instrumentId = targetSlot == slot ? handler.GetInstrumentIndex()
                                                    : static_cast<int32_t>(mModifier != nullptr
                                                                               ? mModifier->GetSlotInstrumentId(targetSlot)
                                                                               : 0);
    const ParamDescriptor* descriptor = FindDescriptor(paramId, instrumentId);
    if (descriptor == nullptr)
        return false;

    if (descriptor->mTransmission == ParamTransmission::NotTransmitted)
    {
        if (descriptor->mInverseParamId >= 0)
        {
            AddParameterPacketOnAudioEngineQueue(data, static_cast<uint32_t>(descriptor->mInverseParamId), 1.0f - value,
                                                 sampleOffset, slot, handler);
            return true;
        }
        if ((descriptor->mHostFlags & kHostFlagProgramChange) == 0)
            return false;
        // A program change also goes back to the editor side, then on to the engine.
        mQueues->Slot(slot).mParamOutputQueue.push(Processor::ParameterValuePacket{paramId, 0, value});
    }

    if (targetSlot != slot)
    {
        mQueues->Slot(targetSlot).mForwardQueue.push(ForwardedParamEntry{paramId, value, sampleOffset});
        return true;
    }
    Processor::ParameterValuePacket packet;
    if (!handler.CreateParameterPacket(*descriptor, value, packet))
    {
        CLog::Log("parameters", CLog::Error, "Failed to CreateParameterPacket for param : ", descriptor->mName);
        return false;
    }
    const uint32_t needed = descriptor->mHasPreProcessorParamId ? 2u : 1u;
    if (data.FreeParameterSpace() < needed)
    {
        CLog::Log("process", CLog::Error, ::CLogDetail::BaseName(__FILE__), ":", __LINE__, " [operator ()] ",
                  "too many param messages in input, overflow, param ", descriptor->mName, " ignored");
    }
    AppendValuePacket(data, *descriptor, packet, sampleOffset);
    return true;
}

bool ProcessDataManager::TearDownNorvaneProcessData(ProcessDataWithBuffers& data, const Steinberg::Vst::ProcessData& host,
                                                    uint32_t slot, PlugInHandler& handler, bool current)
{
    if (slot >= kSlotCount)
    {
        NORVANE_LOG_LOC("process", CLog::Error, "Wrong slot id in TearDownNorvaneProcessData: ", slot);
        return false;
    }
    const int32_t instrumentId = handler.GetInstrumentIndex();
    if (!InstrumentParamDescArray::GetInstance()->Contains(instrumentId))
    {
        NORVANE_LOG_LOC("process", CLog::Error, "Wrong InstrumentId in TearDownNorvaneProcessData: ", instrumentId);
        return false;
    }
    if (current)
        QueueOutputData(slot, data, instrumentId);
    data.mNumOutputDataPackets = 0;
    data.mOutputDataPackets = nullptr;
    if (!current)
        data.mNumOutputParameterPackets = 0;
    else if (!mParamOutputOverflow[slot].load())
        QueueOutputParameters(slot, data, handler);
    ReleaseDataMessages(slot, data);
    if (current)
        WriteFeedbackStreams(slot, data, handler.GetInfo().mFeedbackBuffers);
    SendMidiToHost(slot, data, host);
    if (current || slot == 0)
        QueueKeyboardNotes(slot, data);
    return true;
}

} // namespace Norvane::WrapperLib
