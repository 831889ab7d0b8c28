#include "wrapperlib/src/NorvaneProcessor/PrePlugInHandler.h"

#include "basictools/log/CLog.h"

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

bool PrePlugInHandler::Initialize(bool forceKind1)
{
    if (!mProcessor)
    {
        CLog::Log("process", CLog::Error, "Processor has not been initialized");
        return false;
    }
    const bool result = Init(mProcessor.get(), mRebufferizer, mIdOffset, forceKind1, mParamInfoById, mParamIdByName);
    mPresetLoadingParamId = FindParamId(kPresetLoadingParamName);
    return result;
}

bool PrePlugInHandler::ProcessPreProcessor(ProcessDataWithBuffers& data)
{
    return PlugInHandler::Process(data);
}

bool PrePlugInHandler::SendParameterValue(const ParamDescriptor& desc, float value)
{
    auto id = static_cast<uint32_t>(desc.mProcessorParamId);
    if (id < mIdOffset)
    {
        if (!desc.mHasPreProcessorParamId)
            return false;
        id = desc.mPreProcessorParamId;
    }
    return SendToPreProcessor(id, value);
}

bool PrePlugInHandler::SendToPreProcessor(uint32_t globalId, float value)
{
    if (!mProcessor || globalId < mIdOffset)
        return false;
    return mProcessor->SetParameterValue(globalId - mIdOffset, value);
}

bool PrePlugInHandler::SendDataToPreProcessor(uint32_t globalId, const void* bytes, uint32_t& size)
{
    if (!mProcessor || globalId < mIdOffset)
        return false;
    return mProcessor->SetParameterData(globalId - mIdOffset, bytes, &size);
}

bool PrePlugInHandler::IsForwardableId(uint32_t id) const
{
    return mProcessor && id >= mParamInfoById.size() && id >= mIdOffset;
}

bool PrePlugInHandler::GetParameterValue(uint32_t id, float& value)
{
    return IsForwardableId(id) && mProcessor->GetParameterValue(id - mIdOffset, &value);
}

bool PrePlugInHandler::SetParameterData(uint32_t id, const void* bytes, uint32_t& size)
{
    return IsForwardableId(id) && mProcessor->SetParameterData(id - mIdOffset, bytes, &size);
}

bool PrePlugInHandler::GetParameterData(uint32_t id, void* buffer, uint32_t& size)
{
    return IsForwardableId(id) && mProcessor->GetParameterData(id - mIdOffset, buffer, &size);
}

bool PrePlugInHandler::IsPreProcessorParam(uint32_t id) const
{
    return id >= mIdOffset;
}

bool PrePlugInHandler::ApplyParameterPacket(const ParameterValuePacket& packet)
{
    if (packet.mIndex >= mIdOffset && mProcessor)
        mProcessor->SetParameterValue(packet.mIndex - mIdOffset, packet.mValue);
    return IsTriggerTransitionParam(packet.mIndex);
}

std::optional<uint32_t> PrePlugInHandler::FindPreProcessorParamId(const std::string& name) const
{
    return FindParamId(name);
}

uint32_t PrePlugInHandler::GetProcessorValueCount(uint32_t id) const
{
    if (mAllParamsContinuous)
        return 0;
    const auto found = mParamInfoById.find(id);
    return found != mParamInfoById.end() ? found->second.mFlag : 0;
}

} // namespace Norvane::WrapperLib
