// Rebufferizer::ProcessEngineBlock: the processor calls of one engine block, by interface version.

#include "wrapperlib/src/NorvaneProcessor/Rebufferizer.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/ScopedFlushDenormals.h"

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

namespace {

// The version's process operation. The processor is of the version the rebufferizer was set up
// with, so it derives from the interface that declares the operation.
bool CallProcessOperation(uint32_t version, IProcessor& processor, NorvaneProcessData* record)
{
    switch (ProcessSlotForVersion(version))
    {
    case ProcessSlot::V2:
        return static_cast<IProcessor_V2&>(processor).ProcessV2(record);
    case ProcessSlot::V3:
        return static_cast<IProcessor_V3&>(processor).ProcessV3(record);
    case ProcessSlot::V4:
        return static_cast<IProcessor_V4&>(processor).ProcessV4(record);
    case ProcessSlot::V6:
        return static_cast<IProcessor_V6&>(processor).ProcessV6(record);
    case ProcessSlot::V8:
        return static_cast<IProcessor_V8&>(processor).Process(record);
    case ProcessSlot::V1:
        break;  // versions 0 and 1 get whole host blocks and never reach the rebufferizer
    }
    return false;
}

} // namespace

bool Rebufferizer::ProcessEngineBlock(uint32_t parameterIdBase, IProcessor& processor,
                                      ProcessDataWithBuffers& engineRecord) const
{
    platform::ScopedFlushDenormals flushDenormals;
    auto& engine = static_cast<IProcessor_V2&>(processor);

    engine.ClearMidiQueue();
    for (uint32_t i = 0; i < engineRecord.mNumValuePackets; ++i)
    {
        const ParameterValuePacket& packet = engineRecord.mValuePackets[i];
        if (packet.mIndex == kNoParameterIndex)
        {
            CLog::Log("process", CLog::Error, "Trying to send param id -1 to engine");
            continue;
        }
        if (packet.mIndex < parameterIdBase)
            continue;  // another processor's parameter
        engine.SetParameterValue(packet.mIndex - parameterIdBase, packet.mValue);
    }
    engine.BeforeMidiHook();
    for (uint32_t i = 0; i < engineRecord.mNumMidiPackets; ++i)
        engine.PushMidiEvent(&engineRecord.mMidiPackets[i]);

    const bool result = CallProcessOperation(mInfo.mVersion, processor, &engineRecord);

    const ParameterValuePacket* packets = nullptr;
    int32_t count = 0;
    engineRecord.mNumOutputParameterPackets = 0;
    if (engine.PopOutputValuePackets(&packets, &count) && packets != nullptr && count > 0)
    {
        ParameterValuePacket* list = engineRecord.OutputParameters();
        for (int32_t i = 0; i < count; ++i)
        {
            if (engineRecord.mNumOutputParameterPackets >= ProcessDataWithBuffers::kOutputParameterCapacity)
            {
                CLog::Log("", CLog::Error, "Failed to push parameters from engine, queue is full. ", count - i,
                          " packets lost.");
                break;
            }
            ParameterValuePacket& copy = list[engineRecord.mNumOutputParameterPackets++];
            copy = packets[i];
            copy.mIndex += parameterIdBase;
        }
    }
    return result;
}

} // namespace Norvane::WrapperLib
