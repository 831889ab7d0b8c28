// ProcessDataManager: the engine's output values and data records on their way to the message
// thread (the producer side of the output queues, run by a slot's tear-down).
#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Norvane::WrapperLib {

std::optional<uint32_t> ProcessDataManager::FindParamIdOfEngineParam(int32_t instrumentId, uint32_t slot,
                                                                     uint32_t engineId)
{
    const InstrumentParamDesc* set = InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId);
    const std::optional<uint32_t> localIndex =
        set != nullptr ? set->FindIndexOfEngineIndex(engineId) : std::optional<uint32_t>();
    if (!localIndex)
    {
        NORVANE_LOG_LOC("parameters", CLog::Error, "Audio Engine parameter not found on processor (ProcessorParamId =",
                        engineId, ")");
        return std::nullopt;
    }
    // A local index keeps bit 31 for an internal parameter; the slot offset goes below it.
    return *localIndex + slot * kParamIdSlotStride;
}

void ProcessDataManager::QueueOutputData(uint32_t slot, ProcessDataWithBuffers& data, int32_t instrumentId)
{
    MessageOutputQueue& queue = mQueues->Slot(slot).mMessageOutputQueue;
    const uint32_t count = data.mOutputDataPackets != nullptr ? data.mNumOutputDataPackets : 0;
    const auto taken = static_cast<uint32_t>(std::min<size_t>(count, queue.WriteAvailable()));
    if (taken < count)
        NORVANE_LOG_LOC("process", CLog::Error, "overflow too many output messages");
    for (uint32_t index = 0; index < taken; ++index)
    {
        const Processor::ParameterDataPacket& source = data.mOutputDataPackets[index];
        const std::optional<uint32_t> paramId = FindParamIdOfEngineParam(instrumentId, slot, source.mIndex);
        if (!paramId)
            continue;
        const ParamDescriptor* descriptor = FindDescriptor(*paramId, instrumentId);
        const size_t size = source.mData != nullptr ? static_cast<size_t>(source.mSize) : 0;
        uint8_t* block = size <= MessageOutputQueue::kMaxPooledSize ? queue.AllocateInPool(size) : nullptr;
        const bool pooled = block != nullptr;
        if (!pooled)
        {
            if (descriptor != nullptr && descriptor->mCanLoseMessageFromProcessor)
                continue;
            // Only a record larger than the pool's blocks (or one the pool cannot take now) gets
            // here: the message thread frees it after delivery.
            block = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
            if (block == nullptr)
                continue;
        }
        if (size > 0)
            std::memcpy(block, source.mData, size);
        MessageOutputQueue::Record record;
        record.mPacket = {*paramId, size, block};
        record.mPooled = pooled;
        // Cannot fail: no more records are taken than the queue had free entries.
        queue.Push(record);
    }
}

void ProcessDataManager::QueueOutputParameters(uint32_t slot, ProcessDataWithBuffers& data, PlugInHandler& handler)
{
    const int32_t instrumentId = handler.GetInstrumentIndex();
    const Processor::ParameterValuePacket* packets = data.OutputParameters();
    for (uint32_t index = 0; index < data.mNumOutputParameterPackets; ++index)
    {
        const Processor::ParameterValuePacket& packet = packets[index];
        const std::optional<uint32_t> paramId = FindParamIdOfEngineParam(instrumentId, slot, packet.mIndex);
        if (!paramId)
            continue;
        const ParamDescriptor* descriptor = FindDescriptor(*paramId, instrumentId);
        if (descriptor == nullptr)
            continue;
        uint32_t valueCount = 0;
        if (descriptor->mTransmission == ParamTransmission::PreProcessor)
            valueCount = handler.GetProcessorValueCount(packet.mIndex);
        else if (!handler.AreAllParamsContinuous())
        {
            const ProcessorParamInfoMap& infos = handler.GetParamInfoMap(0);
            const auto found = infos.find(packet.mIndex);
            valueCount = found != infos.end() ? found->second.mFlag : 0;
        }
        Processor::ParameterValuePacket queued;
        queued.mIndex = *paramId;
        queued.mReserved = packet.mReserved;
        queued.mValue = PlugInHandler::ScaleIProcessorValueToParam(*descriptor, packet.mValue, valueCount);
        if (!AddParameterPacketOnOutputQueue(queued, slot))
        {
            // The rest of the block's values are lost; the timer clears the flag after its drain.
            mParamOutputOverflow[slot].exchange(true);
            break;
        }
    }
    data.mNumOutputParameterPackets = 0;
}

void ProcessDataManager::SendMidiToHost(uint32_t slot, const ProcessDataWithBuffers& data,
                                        const Steinberg::Vst::ProcessData& host)
{
    // Global modes: 0 and 3 send nothing, 1 only slot 0 (what its engine received), 2 as each
    // slot's route says. Slot modes: 0 what the engine received, 1 what it produced, 2 nothing.
    if (host.outputEvents == nullptr || !mMidiOutputEnabled || mMidiOutputRoute.mMode == 0)
        return;
    OnMidiOutput(slot, data, host);
    const MidiOutRoute& route = mSlotMidiOutputRoutes[slot];
    if (mMidiOutputRoute.mMode == 3 || (mMidiOutputRoute.mMode == 1 && slot != 0) || route.mMode == 2)
        return;
    const bool sendInput = mMidiOutputRoute.mMode == 1 || route.mMode == 0;
    const Processor::NorvaneMIDIPacket* packets = sendInput ? data.mMidiPackets : data.mMidiOutputPackets;
    const uint32_t count = packets != nullptr ? (sendInput ? data.mNumMidiPackets : data.mNumMidiOutputPackets) : 0;
    const MidiOutRoute& channelRoute = slot != 0 && route.mOverrideChannel ? route : mMidiOutputRoute;
    const auto channelWord =
        static_cast<uint16_t>(channelRoute.mChannel | (channelRoute.mOverrideChannel ? 0x100 : 0));
    for (uint32_t index = 0; index < count; ++index)
    {
        Steinberg::Vst::Event event{};
        if (MIDIPacketToSteinbergEvent(packets[index], event, channelWord))
            host.outputEvents->addEvent(event);
    }
}

void ProcessDataManager::MirrorMidiNotes(uint32_t slot, const Processor::NorvaneMIDIPacket* packets, uint32_t count)
{
    const uint32_t base = *mSlotKeyboardNoteBase[slot];
    for (uint32_t index = 0; packets != nullptr && index < count; ++index)
    {
        const Processor::NorvaneMIDIPacket& packet = packets[index];
        if (packet.mStatus < 0x80 || packet.mStatus > 0x9F)
            continue;
        const uint8_t note = packet.mData1 & 0x7F;
        const uint8_t velocity = packet.mData2 & 0x7F;
        const bool noteOff = (packet.mStatus & 0xF0) == 0x80 || velocity == 0;
        NoteParamEntry& entry = mNoteTable[note];
        entry.mParamId = static_cast<int32_t>(base + note);
        entry.mSampleOffset = static_cast<int32_t>(packet.mSampleOffset);
        entry.mValue = noteOff ? 0.0f : velocity * (1.0f / 127.0f);
        entry.mChannel = packet.mStatus & 0x0F;
    }
}

void ProcessDataManager::QueueKeyboardNotes(uint32_t slot, const ProcessDataWithBuffers& data)
{
    if (!mKeyboardNoteBase || !mSlotKeyboardNoteBase[slot])
        return;
    for (NoteParamEntry& entry : mNoteTable)
        entry.mParamId = -1;
    MirrorMidiNotes(slot, data.mMidiOutputPackets, data.mNumMidiOutputPackets);
    MirrorMidiNotes(slot, data.mMidiPackets, data.mNumMidiPackets);
    for (const NoteParamEntry& entry : mNoteTable)
    {
        if (entry.mParamId == -1)
            continue;
        const auto paramId = static_cast<uint32_t>(entry.mParamId);
        AddParameterPacketOnOutputQueue({paramId, static_cast<uint32_t>(entry.mSampleOffset), entry.mValue}, slot);
        // Slot 0's keyboard shows the notes of every slot.
        if (slot != 0)
            AddParameterPacketOnOutputQueue(
                {paramId - *mSlotKeyboardNoteBase[slot] + *mKeyboardNoteBase, 0, entry.mValue}, slot);
    }
}

} // namespace Norvane::WrapperLib
