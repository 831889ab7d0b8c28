#include "tools/kestrel-render/EngineHost.h"

#include "basictools/platform/ScopedFlushDenormals.h"

#include <algorithm>

#include <cstdio>
#include <stdexcept>

namespace Norvane::render {

using namespace Norvane::Processor;

void StderrHandler::Log(const char* text, int32_t severity)
{
    const char* level = severity == 1 ? "warning" : severity == 2 ? "error" : "notice";
    std::fprintf(stderr, "engine %s: %s\n", level, text != nullptr ? text : "");
}

void StderrHandler::Dump(const void*, uint64_t size)
{
    std::fprintf(stderr, "engine dump of %llu bytes ignored\n", static_cast<unsigned long long>(size));
}

void EngineHost::Open(IProcessorFactory& factory)
{
    Close();
    IProcessor* created = factory.CreateProcessor();
    if (created == nullptr)
        throw std::runtime_error("the engine could not create a processor");
    mProcessor.reset(created);

    if (!mProcessor->Init(&mHandler, nullptr, 0))
        throw std::runtime_error("the engine processor refused Init");
    const Info* info = mProcessor->GetInfo();
    if (info == nullptr || info->mParameterNumber == 0)
        throw std::runtime_error("the engine processor has no parameters");
    mVersion = reinterpret_cast<const Info_V2*>(info)->mVersion;
    if (mVersion < 8)
        throw std::runtime_error("the engine processor has interface version " + std::to_string(mVersion) +
                                 "; this tool drives versions 8 and 9");
    mOutputChannels = info->mOutputChannels;
    if (mOutputChannels == 0)
        throw std::runtime_error("the engine processor has no outputs");

    auto* processor = static_cast<IProcessor_V8*>(mProcessor.get());
    if (mVersion >= 9)
    {
        const Info_V6* infoV6 = static_cast<IProcessor_V9*>(processor)->GetInfoObjectV6();
        mMinSampleRate = infoV6->mMinSampleRate;
        mMaxSampleRate = infoV6->mMaxSampleRate;
    }

    mParameters.clear();
    mIndexByName.clear();
    mRefusedValues.clear();
    for (uint32_t index = 0; index < info->mParameterNumber; ++index)
    {
        ParameterInfo parameter;
        uint32_t id = 0;
        if (!mProcessor->GetParameterInfo(index, &id, &parameter))
            throw std::runtime_error("the engine has no information for parameter " + std::to_string(index));
        parameter.mName[sizeof(parameter.mName) - 1] = '\0';
        ParameterEntry entry{id, parameter.mName, parameter.mKind == kDataParameter};
        if (!mIndexByName.emplace(entry.mName, index).second)
            throw std::runtime_error("the engine has two parameters named \"" + entry.mName + "\"");
        mParameters.push_back(std::move(entry));
    }
}

void EngineHost::Close()
{
    if (mProcessor)
    {
        mProcessor->Terminate();
        mProcessor.reset();
    }
}

uint32_t EngineHost::FindParameter(const std::string& name) const
{
    const uint32_t index = FindParameterIndex(name);
    if (index == kNoParameterIndex)
        throw std::runtime_error("the engine has no parameter named \"" + name + "\"");
    return index;
}

uint32_t EngineHost::FindParameterIndex(const std::string& name) const
{
    const auto found = mIndexByName.find(name);
    return found == mIndexByName.end() ? kNoParameterIndex : found->second;
}

bool EngineHost::GetParameterValue(uint32_t index, float& value) const
{
    if (!mProcessor || index >= mParameters.size() || mParameters[index].mIsData)
        return false;
    float read = -1.0f;
    if (!mProcessor->GetParameterValue(index, &read))
        return false;
    value = read;
    return true;
}

uint32_t EngineHost::Prepare(float sampleRate)
{
    if (!mProcessor)
        throw std::runtime_error("no engine processor");
    if (!(sampleRate >= mMinSampleRate && sampleRate <= mMaxSampleRate))
        throw std::runtime_error("the engine accepts sample rates from " + std::to_string(int(mMinSampleRate)) +
                                 " to " + std::to_string(int(mMaxSampleRate)) + " Hz");
    auto* processor = static_cast<IProcessor_V8*>(mProcessor.get());
    const uint32_t blockSize = processor->GetBlockSizeForSampleRate(sampleRate);
    if (blockSize == 0 || blockSize > kMaxBlockSize)
        throw std::runtime_error("the engine asks for an unusable block size of " + std::to_string(blockSize));

    // Write the Info back with the block size in force, as the plug-in's host does.
    if (mVersion >= 9)
    {
        Info_V6* target = static_cast<IProcessor_V9*>(processor)->GetInfoObjectV6();
        Info_V6 copy = *target;
        copy.mBlockSize = blockSize;
        *target = copy;
    }
    else
    {
        Info_V5* target = processor->GetInfoObject();
        Info_V5 copy = *target;
        copy.mBlockSize = blockSize;
        *target = copy;
    }
    if (!processor->SetSampleRate(&sampleRate))
        throw std::runtime_error("the engine refused the sample rate");
    mBlockSize = blockSize;
    mSampleRate = sampleRate;
    return blockSize;
}

void EngineHost::RenderBlock(float** outputs, const std::vector<ParameterValuePacket>& values,
                             const std::vector<NorvaneMIDIPacket>& midi)
{
    auto* processor = static_cast<IProcessor_V8*>(mProcessor.get());
    NorvaneProcessData data;
    data.mHostBlockIndex = mBlockIndex++;
    data.mOutputs = outputs;
    data.mNumOutputs = mOutputChannels;
    data.mNumFrames = mBlockSize;
    data.mOffline = 1;
    data.mSampleRate = mSampleRate;
    data.mTempo = 120.0f;

    mRefusedValues.clear();
    const auto start = std::chrono::steady_clock::now();
    {
        platform::ScopedFlushDenormals flushDenormals;
        processor->ClearMidiQueue();
        for (size_t i = 0; i < values.size(); ++i)
        {
            const ParameterValuePacket& packet = values[i];
            if (packet.mIndex != kNoParameterIndex && !processor->SetParameterValue(packet.mIndex, packet.mValue))
                mRefusedValues.push_back(i);
        }
        processor->BeforeMidiHook();
        for (const NorvaneMIDIPacket& packet : midi)
            processor->PushMidiEvent(&packet);
        processor->Process(&data);

        const ParameterValuePacket* valuePackets = nullptr;
        const ParameterDataPacket* dataPackets = nullptr;
        const NorvaneMIDIPacket* midiPackets = nullptr;
        int32_t count = 0;
        if (processor->PopOutputValuePackets(&valuePackets, &count) && count > 0)
            mValuePacketsReceived += std::min(count, kMaxValuePacketsPerBlock);
        count = 0;
        if (processor->PopOutputDataPackets(&dataPackets, &count) && count > 0)
            mDataPacketsReceived += count;
        count = 0;
        if (processor->PopOutputMidiPackets(&midiPackets, &count) && count > 0)
            mMidiPacketsReceived += std::min(count, kMaxMidiPacketsPerBlock);
        mMidiPacketsReceived += data.mNumMidiOutputPackets;
    }
    mEngineTime += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace Norvane::render
