// HostProcessData: a ready ProcessData for tests that call a plug-in's process directly: owned
// 32-bit buffers for the given input and output buses, input and output parameter changes and
// event lists, and an optional process context.
//
// Test support only; never linked into a module.
#pragma once

#include "wrapperlib/src/testsupport/HostEventList.h"
#include "wrapperlib/src/testsupport/HostParameterChanges.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <vector>

namespace Norvane::testing {

class HostProcessData
{
public:
    // `inputChannels` / `outputChannels`: the channel count of each bus, in bus order.
    HostProcessData(const std::vector<Steinberg::int32>& inputChannels,
                    const std::vector<Steinberg::int32>& outputChannels, Steinberg::int32 blockSize)
        : mBlockSize(blockSize)
    {
        Setup(mInputs, mInputBusBuffers, inputChannels);
        Setup(mOutputs, mOutputBusBuffers, outputChannels);
        mData.processMode = Steinberg::Vst::kRealtime;
        mData.symbolicSampleSize = Steinberg::Vst::kSample32;
        mData.numSamples = blockSize;
        mData.numInputs = static_cast<Steinberg::int32>(mInputBusBuffers.size());
        mData.numOutputs = static_cast<Steinberg::int32>(mOutputBusBuffers.size());
        mData.inputs = mInputBusBuffers.empty() ? nullptr : mInputBusBuffers.data();
        mData.outputs = mOutputBusBuffers.empty() ? nullptr : mOutputBusBuffers.data();
        mData.inputParameterChanges = &mInputParameterChanges;
        mData.outputParameterChanges = &mOutputParameterChanges;
        mData.inputEvents = &mInputEvents;
        mData.outputEvents = &mOutputEvents;
        mData.processContext = nullptr;
    }
    HostProcessData(const HostProcessData&) = delete;
    HostProcessData& operator=(const HostProcessData&) = delete;

    Steinberg::Vst::ProcessData& Data() { return mData; }
    HostParameterChanges& InputParameterChanges() { return mInputParameterChanges; }
    HostParameterChanges& OutputParameterChanges() { return mOutputParameterChanges; }
    HostEventList& InputEvents() { return mInputEvents; }
    HostEventList& OutputEvents() { return mOutputEvents; }

    // Hands the plug-in a process context (tempo, position) with each call.
    Steinberg::Vst::ProcessContext& UseProcessContext()
    {
        mData.processContext = &mContext;
        return mContext;
    }

    float* Output(size_t bus, size_t channel) { return mOutputs[bus][channel].data(); }
    float* Input(size_t bus, size_t channel) { return mInputs[bus][channel].data(); }

    // Clears the buffers, the changes and the events for the next block.
    void NextBlock()
    {
        for (auto* side : {&mInputs, &mOutputs})
            for (auto& bus : *side)
                for (auto& channel : bus)
                    std::fill(channel.begin(), channel.end(), 0.0f);
        mInputParameterChanges.Clear();
        mOutputParameterChanges.Clear();
        mInputEvents.Clear();
        mOutputEvents.Clear();
    }

private:
    using Bus = std::vector<std::vector<float>>;

    void Setup(std::vector<Bus>& buses, std::vector<Steinberg::Vst::AudioBusBuffers>& busBuffers,
               const std::vector<Steinberg::int32>& channels)
    {
        buses.resize(channels.size());
        for (size_t bus = 0; bus < channels.size(); ++bus)
            buses[bus].assign(static_cast<size_t>(channels[bus]), std::vector<float>(static_cast<size_t>(mBlockSize)));
        busBuffers.resize(channels.size());
        for (size_t bus = 0; bus < channels.size(); ++bus)
        {
            auto& pointers = mChannelPointers.emplace_back();
            for (auto& channel : buses[bus])
                pointers.push_back(channel.data());
            busBuffers[bus] = Steinberg::Vst::AudioBusBuffers{};
            busBuffers[bus].numChannels = channels[bus];
            busBuffers[bus].silenceFlags = 0;
            busBuffers[bus].channelBuffers32 = pointers.empty() ? nullptr : pointers.data();
        }
    }

    Steinberg::int32 mBlockSize;
    std::vector<Bus> mInputs;
    std::vector<Bus> mOutputs;
    // One vector of channel pointers per bus (growing the outer vector keeps each inner buffer).
    std::vector<std::vector<float*>> mChannelPointers;
    std::vector<Steinberg::Vst::AudioBusBuffers> mInputBusBuffers;
    std::vector<Steinberg::Vst::AudioBusBuffers> mOutputBusBuffers;
    HostParameterChanges mInputParameterChanges;
    HostParameterChanges mOutputParameterChanges;
    HostEventList mInputEvents;
    HostEventList mOutputEvents;
    Steinberg::Vst::ProcessContext mContext{};
    Steinberg::Vst::ProcessData mData{};
};

} // namespace Norvane::testing
