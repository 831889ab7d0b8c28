// ProcessDataManager: the engine's output values and data records on their way to the message
// thread (the producer side of the output queues, run by a slot's tear-down).
#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamIds.h"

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

} // namespace Norvane::WrapperLib
