// PlugInHandler: the engine's log and dump, sample rate and host block size, process dispatch,
// parameter traffic, termination and the watch on asynchronous loading.
#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessRebufferized.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

namespace {

constexpr const char* kCategory = "process";
constexpr const char* kEngineCategory = "external";

/// The local time as the C library's 24-character time text ("Mon Mar  4 13:05:22 2024") without
/// blanks and line breaks, + ".dumplog".
std::string DumpFileName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    asctime_r(&local, text);
    std::string name;
    for (const char* c = text; *c != '\0'; ++c)
        if (*c != ' ' && *c != '\n' && *c != '\r')
            name += *c;
    return name + ".dumplog";
}

int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void PlugInHandler::Log(const char* text, int32_t severity)
{
    const int level = severity == 1 ? CLog::Warning : severity == 2 ? CLog::Error : CLog::Notice;
    CLog::Log(kEngineCategory, level, text != nullptr ? text : "");
}

void PlugInHandler::Dump(const void* data, uint64_t length)
{
    const std::string fileName = DumpFileName();
    CLog::Log(kEngineCategory, CLog::Notice, "Dump data in file ", fileName);
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        CLog::Log(kEngineCategory, CLog::Error, "File failed to open", fileName);
        return;
    }
    if (data != nullptr)
    {
        const char* bytes = static_cast<const char*>(data);
        const void* terminator = std::memchr(bytes, '\0', length);
        const uint64_t count = terminator != nullptr ? static_cast<const char*>(terminator) - bytes : length;
        file.write(bytes, static_cast<std::streamsize>(count));
    }
}

void PlugInHandler::ResetBuffers()
{
    mRebufferizer.Reset();
}

const ProcessorParamInfoMap& PlugInHandler::GetParamInfoMap(uint32_t /*processorSelector*/) const
{
    return mParamInfoById;
}

bool PlugInHandler::Process(ProcessDataWithBuffers& data)
{
    if (!mInitialized || !mProcessor)
        return false;
    switch (mInfo.mVersion)
    {
    case 0:
    case 1:
        return mProcessor->ProcessV1(&data);
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return ProcessRebufferized(mRebufferizer, data, mProcessor.get(), mRebufferizer.GetParameterIdBase());
    default:
        return false;
    }
}

bool PlugInHandler::ProcessPreProcessor(ProcessDataWithBuffers& /*data*/)
{
    return false;
}

bool PlugInHandler::SetSampleRate(const float& sampleRate)
{
    if (!mInitialized || !mProcessor)
    {
        CLog::Log("init", CLog::Error, "PlugInHandler : audio engine not yet initialized");
        return false;
    }

    const uint32_t kind = mInfo.mVersion;
    if (kind >= 2)
    {
        auto& processor = static_cast<IProcessor_V2&>(*mProcessor);
        const uint32_t blockSize = processor.GetBlockSizeForSampleRate(sampleRate);

        // The processor reads its block size from its own Info record: write the handler's copy
        // back into the record of the processor's kind.
        const Info* record = mProcessor->GetInfo();
        if (kind == 9)
        {
            mInfo.mBlockSize = blockSize;
            Info_V6& object = *static_cast<IProcessor_V9&>(processor).GetInfoObjectV6();
            static_cast<Info_V5&>(object) = static_cast<const Info_V5&>(mInfo);
            object.mMinSampleRate = mInfo.mMinSampleRate;
            object.mMaxSampleRate = mInfo.mMaxSampleRate;
        }
        else if (kind >= 6 && kind <= 8)
        {
            mInfo.mBlockSize = blockSize;
            *static_cast<IProcessor_V6&>(processor).GetInfoObject() = static_cast<const Info_V5&>(mInfo);
        }
        else if (kind == 5)
        {
            mInfo.mBlockSize = blockSize;
            auto& fields = *const_cast<Info_V4*>(reinterpret_cast<const Info_V4*>(record));
            fields = {mInfo.mParameterNumber, mInfo.mOutputChannels, mInfo.mInputChannels, mInfo.mFeedbackBuffers,
                      mInfo.mBlockSize,       mInfo.mVersion,        mInfo.mExtraBuffers,  mInfo.mFlag};
        }
        else if (kind == 4)
        {
            mInfo.mBlockSize = blockSize;
            auto& fields = *const_cast<Info_V3*>(reinterpret_cast<const Info_V3*>(record));
            fields = {mInfo.mParameterNumber, mInfo.mOutputChannels, mInfo.mInputChannels, mInfo.mFeedbackBuffers,
                      mInfo.mBlockSize,       mInfo.mVersion,        mInfo.mExtraBuffers};
        }
        // Kinds 2 and 3 keep their records as they are; only the rebufferizer learns the size.

        if (blockSize >= kMaxBufferSize)
        {
            CLog::Log(kCategory, CLog::Error, "New buffer size (", blockSize, ") is bigger than max allowed (",
                      kMaxBufferSize, ")");
            return false;
        }
        if (!mRebufferizer.SetBlockSize(blockSize))
        {
            // Only an engine block of 0 samples gets here: it would never complete a block.
            CLog::Log(kCategory, CLog::Error, "New buffer size (", blockSize, ") is not allowed");
            return false;
        }
        CLog::Log(kCategory, CLog::Notice, "Changed rebufferized buffer size to ", blockSize, " samples");
    }

    CLog::Log(kCategory, CLog::Notice, "SetUpProcessing to audio engine, samplerate=", sampleRate);
    return mProcessor->SetSampleRate(&sampleRate);
}

bool PlugInHandler::SetHostBlockSize(std::optional<uint32_t> hostBlockSize)
{
    return mRebufferizer.SetFixedHostBlockSize(hostBlockSize);
}

bool PlugInHandler::Terminate()
{
    if (!mInitialized)
    {
        CLog::Log(kCategory, CLog::Error, "ERROR : Handler is not initialized, always call initialize first");
        return false;
    }
    if (mProcessor && !mProcessor->Terminate())
        return false;
    mParamIdByName.clear();
    mParamInfoById.clear();
    mInitialized = false;
    return true;
}

bool PlugInHandler::SendParameterValue(const ParamDescriptor& desc, float value)
{
    if (!mInitialized || !mProcessor)
        return false;
    return mProcessor->SetParameterValue(static_cast<uint32_t>(desc.mProcessorParamId), value);
}

bool PlugInHandler::GetParameterValue(uint32_t id, float& value)
{
    if (!mInitialized || !mProcessor)
        return false;
    return mProcessor->GetParameterValue(id, &value);
}

bool PlugInHandler::SetParameterData(uint32_t id, const void* bytes, uint32_t& size)
{
    if (!mInitialized || !mProcessor)
        return false;
    return mProcessor->SetParameterData(id, bytes, &size);
}

bool PlugInHandler::GetParameterData(uint32_t id, void* buffer, uint32_t& size)
{
    if (!mInitialized || !mProcessor)
        return false;
    return mProcessor->GetParameterData(id, buffer, &size);
}

const Info_V6& PlugInHandler::GetInfo() const
{
    return mInfo;
}

bool PlugInHandler::IsPreProcessorParam(uint32_t /*id*/) const
{
    return false;
}

bool PlugInHandler::ApplyParameterPacket(const ParameterValuePacket& packet)
{
    if (!mInitialized || !mProcessor)
        return false;
    mProcessor->SetParameterValue(packet.mIndex, packet.mValue);
    return IsTriggerTransitionParam(packet.mIndex);
}

std::optional<uint32_t> PlugInHandler::FindPreProcessorParamId(const std::string& /*name*/) const
{
    return std::nullopt;
}

void PlugInHandler::LinkSharedParam(uint32_t preProcessorId, uint32_t mainId)
{
    mSharedParamLinks[preProcessorId] = mainId;
}

bool PlugInHandler::IsPreProcessorActive() const
{
    return false;
}

uint32_t PlugInHandler::GetProcessorValueCount(uint32_t /*id*/) const
{
    return 0;
}

void PlugInHandler::SetPreProcessorHandler(PrePlugInHandler* /*preHandler*/) {}

void PlugInHandler::SetPreProcessorActive(bool /*active*/) {}

void PlugInHandler::AddSendDuringTransitionParam(uint32_t /*id*/) {}

void PlugInHandler::AddTriggerTransitionParam(uint32_t id)
{
    mTriggerTransitionParams.insert(id);
}

const SharedParamLinkMap& PlugInHandler::GetSharedParamLinks() const
{
    return mSharedParamLinks;
}

bool PlugInHandler::CheckAsyncLoading()
{
    if (mInfo.mVersion < 7 || !mProcessor)
        return false;
    const bool loading = static_cast<IProcessor_V7&>(*mProcessor).IsLoading();
    if (loading != mAsyncLoading)
    {
        const int64_t now = SteadyNanoseconds();
        if (loading)
        {
            mAsyncLoadStart = now;
        }
        else
        {
            const int64_t durationMs = (now - mAsyncLoadStart) / 1000000;
            CLog::Log("timing", CLog::Notice, mProcessorName, ": async load duration: ", durationMs, " ms.");
            if (mPerformanceManager != nullptr)
                mPerformanceManager->AddNamedDataPoint((mProcessorName + ": async load duration").c_str(), "ms",
                                                       static_cast<float>(durationMs));
        }
    }
    mAsyncLoading = loading;
    return loading;
}

} // namespace Norvane::WrapperLib
