#include "wrapperlib/src/NorvaneProcessor/ProcessRebufferized.h"

#include "basictools/log/CLog.h"

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

namespace {

class HandlerBlockRunner final : public EngineBlockRunner
{
public:
    HandlerBlockRunner(Rebufferizer& rebufferizer, IProcessor& processor, uint32_t parameterIdBase)
        : mRebufferizer(rebufferizer), mProcessor(processor), mParameterIdBase(parameterIdBase)
    {
    }

    float CurrentValue(uint32_t globalId) override
    {
        // Ids that are not this processor's would wrap to huge indices: ask nothing.
        if (globalId == kNoParameterIndex || globalId < mParameterIdBase)
            return 0.0f;
        float value = 0.0f;
        return mProcessor.GetParameterValue(globalId - mParameterIdBase, &value) ? value : 0.0f;
    }

    void ProcessBlock(ProcessDataWithBuffers& engineRecord) override
    {
        mRebufferizer.ProcessEngineBlock(mParameterIdBase, mProcessor, engineRecord);
    }

private:
    Rebufferizer& mRebufferizer;
    IProcessor& mProcessor;
    uint32_t mParameterIdBase;
};

} // namespace

bool ProcessRebufferized(Rebufferizer& rebufferizer, ProcessDataWithBuffers& host, IProcessor* processor,
                         uint32_t parameterIdBase)
{
    const uint32_t version = rebufferizer.GetInfo().mVersion;
    if (processor == nullptr || version < 2 || version > 9)
        return false;

    if (const std::optional<uint32_t> fixedSize = rebufferizer.GetFixedHostBlockSize();
        fixedSize && host.mNumFrames != *fixedSize)
    {
        CLog::Log("process", CLog::Error, "Standalone error: called setUpProcessing with a buffer size of ", *fixedSize,
                  ", but called process with a buffer size of ", host.mNumFrames, ".");
        return false;
    }

    for (uint32_t i = 0; i < host.mNumDataPackets; ++i)
    {
        const ParameterDataPacket& packet = host.mDataPackets[i];
        if (packet.mIndex == kNoParameterIndex || packet.mIndex < parameterIdBase)
            continue;
        uint32_t size = static_cast<uint32_t>(packet.mSize);
        processor->SetParameterData(packet.mIndex - parameterIdBase, packet.mData, &size);
    }

    HandlerBlockRunner runner(rebufferizer, *processor, parameterIdBase);
    const bool result = rebufferizer.Process(host, runner);

    auto& engine = static_cast<IProcessor_V2&>(*processor);
    const ParameterDataPacket* dataPackets = nullptr;
    int32_t dataCount = 0;
    if (engine.PopOutputDataPackets(&dataPackets, &dataCount))
    {
        // The list stays the engine's (valid until its next block); the host side reads it with
        // global ids, so the ids are rewritten in place, once, as the list is taken over.
        host.mOutputDataPackets = const_cast<ParameterDataPacket*>(dataPackets);
        host.mNumOutputDataPackets = dataPackets != nullptr && dataCount > 0 ? static_cast<uint32_t>(dataCount) : 0;
        if (parameterIdBase != 0)
            for (uint32_t i = 0; i < host.mNumOutputDataPackets; ++i)
                host.mOutputDataPackets[i].mIndex += parameterIdBase;
    }

    // Processors that return MIDI inside the process data have had it copied by the rebufferizer.
    if (rebufferizer.GetInfo().mFlag)
        return result;

    const NorvaneMIDIPacket* midiPackets = nullptr;
    int32_t midiCount = 0;
    const bool popped = engine.PopOutputMidiPackets(&midiPackets, &midiCount);
    host.mNumMidiOutputPackets = 0;
    NorvaneMIDIPacket* list = host.WritableMidiOutput();
    if (popped && list != nullptr && midiPackets != nullptr && midiCount > 0)
    {
        for (int32_t i = 0; i < midiCount; ++i)
        {
            if (host.mNumMidiOutputPackets >= ProcessDataWithBuffers::kMidiOutputCapacity)
            {
                CLog::Log("", CLog::Error, "Failed to push Midi Output from engine, queue is full. ", midiCount - i,
                          " packets lost.");
                break;
            }
            list[host.mNumMidiOutputPackets++] = midiPackets[i];
        }
    }
    return result;
}

} // namespace Norvane::WrapperLib
