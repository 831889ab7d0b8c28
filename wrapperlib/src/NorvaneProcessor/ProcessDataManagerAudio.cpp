// ProcessDataManager: the audio part of a slot's set-up (host buses onto the engine record).
#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/log/CLog.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <algorithm>

namespace Norvane::WrapperLib {
namespace {

/// Points `table` at the first `count` (1 or 2) channels of `bus`; 0 with the table cleared when
/// the bus has no usable first channel. Answers the count handed over.
uint32_t TakeChannels(const Steinberg::Vst::AudioBusBuffers* bus, uint32_t count, float* (&table)[2])
{
    table[0] = nullptr;
    table[1] = nullptr;
    if (count == 0 || bus == nullptr || bus->numChannels <= 0 || bus->channelBuffers32 == nullptr ||
        bus->channelBuffers32[0] == nullptr)
        return 0;
    const uint32_t available = static_cast<uint32_t>(bus->numChannels);
    const uint32_t taken = std::min({count, available, 2u});
    for (uint32_t channel = 0; channel < taken; ++channel)
        table[channel] = bus->channelBuffers32[channel];
    // A null second pointer leaves the engine mono rather than reading through null.
    return taken == 2 && table[1] == nullptr ? 1 : taken;
}

uint32_t BusChannels(const Steinberg::Vst::AudioBusBuffers* buses, int32_t busCount, int32_t bus)
{
    if (buses == nullptr || bus >= busCount || buses[bus].numChannels <= 0)
        return 0;
    return static_cast<uint32_t>(buses[bus].numChannels);
}

} // namespace

void ProcessDataManager::SetUpAudio(const Steinberg::Vst::ProcessData& host, ProcessDataWithBuffers& data,
                                    const Processor::Info_V6& info, float* const* feedbackBuffers)
{
    const bool sideOnly = data.mNumExtraBuffers > 0 && data.mNumInputs == 0;
    data.mNumFrames = host.numSamples > 0 ? static_cast<uint32_t>(host.numSamples) : 0;
    const bool hasOutputBus = host.numOutputs > 0 && host.outputs != nullptr;
    const uint32_t outputCount = hasOutputBus ? BusChannels(host.outputs, host.numOutputs, 0) : 0;

    uint32_t mainCount = 0;
    uint32_t sideCount = 0;
    const bool hasInputBus = host.numInputs > 0 && host.inputs != nullptr;
    if (hasInputBus)
    {
        if (sideOnly)
        {
            sideCount = BusChannels(host.inputs, host.numInputs, 0);
        }
        else if (info.mVersion != 0)
        {
            mainCount = BusChannels(host.inputs, host.numInputs, 0);
            sideCount = BusChannels(host.inputs, host.numInputs, 1);
        }
    }

    data.mInputs = data.mInputTable;
    data.mOutputs = data.mOutputTable;
    data.mExtraBuffers = data.mSideInputTable;
    if (!hasOutputBus)
    {
        NORVANE_LOG_LOC("process", CLog::Info, "no output bus ...");
        data.mNumInputs = 0;
        data.mNumOutputs = 0;
        data.mNumExtraBuffers = 0;
        TakeChannels(nullptr, 0, data.mInputTable);
        TakeChannels(nullptr, 0, data.mOutputTable);
        TakeChannels(nullptr, 0, data.mSideInputTable);
    }
    else
    {
        if (mainCount > 2)
            NORVANE_LOG_LOC("process", CLog::Info, "nb of channels not supported: ", mainCount);
        data.mNumInputs = TakeChannels(mainCount > 0 ? &host.inputs[0] : nullptr, mainCount, data.mInputTable);

        if (outputCount == 0 || outputCount > 2)
            NORVANE_LOG_LOC("process", CLog::Info, "nb of channels not supported: ", outputCount);
        data.mNumOutputs = TakeChannels(&host.outputs[0], outputCount, data.mOutputTable);

        if (sideCount > 2)
            NORVANE_LOG_LOC("process", CLog::Info, "nb of aux channels not supported: ", sideCount);
        const Steinberg::Vst::AudioBusBuffers* sideBus =
            sideCount == 0 ? nullptr : (sideOnly ? &host.inputs[0] : &host.inputs[1]);
        data.mNumExtraBuffers = TakeChannels(sideBus, sideCount, data.mSideInputTable);
    }

    data.mNumFeedbackBuffers = info.mFeedbackBuffers;
    if (info.mFeedbackBuffers != 0)
        data.mFeedbackBuffers = const_cast<float**>(feedbackBuffers);
}

} // namespace Norvane::WrapperLib
