#include "wrapperlib/src/NorvaneProcessor/MultiPlugInHandler.h"

#include "basictools/log/CLog.h"

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

void MultiPlugInHandler::ResetBuffers()
{
    mRebufferizer.Reset();
    if (mPreActive && mPreHandler != nullptr)
        mPreHandler->ResetBuffers();
}

bool MultiPlugInHandler::Initialize(bool forceKind1)
{
    bool result = false;
    if (mProcessor)
    {
        result = Init(mProcessor.get(), mRebufferizer, 0, forceKind1, mParamInfoById, mParamIdByName);
    }
    else
    {
        CLog::Log("process", CLog::Error, "Processor has not been initialized");
    }

    if (mPreActive && mPreHandler != nullptr)
    {
        mPreHandler->SetIdOffset(MainParameterCount());
        result = mPreHandler->Initialize(forceKind1) && result;
    }

    if (mPreHandler != nullptr)
    {
        const size_t preParameterCount = mPreHandler->GetParamInfoMap(0).size();
        mPendingValues.reserve(preParameterCount);
        mPendingData.reserve(preParameterCount);
    }
    return result;
}

const ProcessorParamInfoMap& MultiPlugInHandler::GetParamInfoMap(uint32_t processorSelector) const
{
    if (processorSelector == static_cast<uint32_t>(ParamTransmission::PreProcessor))
        return mPreHandler != nullptr ? mPreHandler->GetParamInfoMap(processorSelector) : mEmptyParamInfo;
    return mParamInfoById;
}

bool MultiPlugInHandler::ProcessPreProcessor(ProcessDataWithBuffers& data)
{
    if (!mPreActive || mPreHandler == nullptr)
        return false;
    return mPreHandler->PlugInHandler::Process(data);
}

bool MultiPlugInHandler::SetSampleRate(const float& sampleRate)
{
    if (mPreActive && mPreHandler != nullptr)
        mPreHandler->SetSampleRate(sampleRate);
    return PlugInHandler::SetSampleRate(sampleRate);
}

bool MultiPlugInHandler::SetHostBlockSize(std::optional<uint32_t> hostBlockSize)
{
    if (mPreActive && mPreHandler != nullptr)
        mPreHandler->SetHostBlockSize(hostBlockSize);
    return PlugInHandler::SetHostBlockSize(hostBlockSize);
}

bool MultiPlugInHandler::Terminate()
{
    // The main processor's termination stands even when the answer is false.
    if (!PlugInHandler::Terminate())
        return false;
    return mPreActive && mPreHandler != nullptr && mPreHandler->Terminate();
}

bool MultiPlugInHandler::SendParameterValue(const ParamDescriptor& desc, float value)
{
    bool result = true;
    if (desc.mTransmission != ParamTransmission::PreProcessor)
    {
        result = CanReachMainProcessor() &&
                 mProcessor->SetParameterValue(static_cast<uint32_t>(desc.mProcessorParamId), value);
        if (desc.mTransmission != ParamTransmission::SharedByPreAndProcessor)
            return result;
    }

    if (!mPreActive)
    {
        const uint32_t key = desc.mHasPreProcessorParamId ? desc.mPreProcessorParamId
                                                          : static_cast<uint32_t>(desc.mProcessorParamId);
        if (mPreHandler == nullptr || !desc.mSendToPreproDuringTransition)
        {
            mPendingValues[key] = value;
            return result;
        }
        mPendingValues.erase(key);
    }
    if (mPreHandler == nullptr)
        return false;

    auto id = static_cast<uint32_t>(desc.mProcessorParamId);
    if (id < mPreHandler->GetIdOffset())
    {
        if (!desc.mHasPreProcessorParamId)
            return false;
        id = desc.mPreProcessorParamId;
    }
    return mPreHandler->SendToPreProcessor(id, value) && result;
}

bool MultiPlugInHandler::GetParameterValue(uint32_t id, float& value)
{
    if (id < MainParameterCount())
        return CanReachMainProcessor() && mProcessor->GetParameterValue(id, &value);
    if (mPreHandler == nullptr || id < mPreHandler->GetParamInfoMap(0).size() || id < mPreHandler->GetIdOffset() ||
        mPreHandler->GetProcessor() == nullptr)
        return false;
    return mPreHandler->GetProcessor()->GetParameterValue(id - mPreHandler->GetIdOffset(), &value);
}

bool MultiPlugInHandler::SetParameterData(uint32_t id, const void* bytes, uint32_t& size)
{
    if (id < MainParameterCount())
        return CanReachMainProcessor() && mProcessor->SetParameterData(id, bytes, &size);

    if (!mPreActive)
    {
        if (mPreHandler == nullptr || mSendDuringTransitionParams.count(id) == 0)
        {
            PendingData& pending = mPendingData[id];
            const auto* first = static_cast<const uint8_t*>(bytes);
            pending.mBytes.assign(first, bytes != nullptr ? first + size : first);
            pending.mSize = bytes != nullptr ? size : 0;
            return true;
        }
        mPendingData.erase(id);
    }
    if (mPreHandler == nullptr || id < mPreHandler->GetParamInfoMap(0).size())
        return false;
    return mPreHandler->SendDataToPreProcessor(id, bytes, size);
}

bool MultiPlugInHandler::GetParameterData(uint32_t id, void* buffer, uint32_t& size)
{
    if (id < MainParameterCount())
        return CanReachMainProcessor() && mProcessor->GetParameterData(id, buffer, &size);
    if (mPreHandler == nullptr || id < mPreHandler->GetParamInfoMap(0).size() || id < mPreHandler->GetIdOffset() ||
        mPreHandler->GetProcessor() == nullptr)
        return false;
    return mPreHandler->GetProcessor()->GetParameterData(id - mPreHandler->GetIdOffset(), buffer, &size);
}

bool MultiPlugInHandler::IsPreProcessorParam(uint32_t id) const
{
    return id >= MainParameterCount();
}

bool MultiPlugInHandler::ApplyParameterPacket(const ParameterValuePacket& packet)
{
    const uint32_t id = packet.mIndex;
    if (id < MainParameterCount())
    {
        if (!CanReachMainProcessor())
            return false;
        mProcessor->SetParameterValue(id, packet.mValue);
        return IsTriggerTransitionParam(id);
    }

    if (!mPreActive)
    {
        if (mPreHandler == nullptr || mSendDuringTransitionParams.count(id) == 0)
        {
            mPendingValues[id] = packet.mValue;
            return false;
        }
        mPendingValues.erase(id);
    }
    if (mPreHandler == nullptr)
        return false;
    if (id >= mPreHandler->GetIdOffset())
        mPreHandler->SendToPreProcessor(id, packet.mValue);
    return mPreHandler->IsTriggerTransitionParam(id);
}

std::optional<uint32_t> MultiPlugInHandler::FindPreProcessorParamId(const std::string& name) const
{
    if (!mPreActive || mPreHandler == nullptr)
        return std::nullopt;
    return mPreHandler->FindPreProcessorParamId(name);
}

void MultiPlugInHandler::LinkSharedParam(uint32_t preProcessorId, uint32_t mainId)
{
    if (mPreActive && mPreHandler != nullptr)
        mPreHandler->LinkSharedParam(preProcessorId, mainId);
    else
        PlugInHandler::LinkSharedParam(preProcessorId, mainId);
}

bool MultiPlugInHandler::IsPreProcessorActive() const
{
    return mPreActive;
}

uint32_t MultiPlugInHandler::GetProcessorValueCount(uint32_t id) const
{
    return mPreHandler != nullptr ? mPreHandler->GetProcessorValueCount(id) : 0;
}

void MultiPlugInHandler::SetPreProcessorHandler(PrePlugInHandler* preHandler)
{
    mPreHandler = preHandler;
}

void MultiPlugInHandler::SetPreProcessorActive(bool active)
{
    if (!active || mPreHandler == nullptr)
    {
        mPreActive = false;
        return;
    }
    mPreActive = true;

    // SendToPreProcessor sends nothing when the pre-processor handler has no processor.
    const std::optional<uint32_t> presetLoading = mPreHandler->GetPresetLoadingParamId();
    if (presetLoading)
        mPreHandler->SendToPreProcessor(*presetLoading, 1.0f);
    for (const auto& [id, value] : mPendingValues)
        mPreHandler->SendToPreProcessor(id, value);
    mPendingValues.clear();
    for (auto& [id, pending] : mPendingData)
    {
        uint32_t size = pending.mSize;
        mPreHandler->SendDataToPreProcessor(id, pending.mBytes.data(), size);
    }
    mPendingData.clear();
    if (presetLoading)
        mPreHandler->SendToPreProcessor(*presetLoading, 0.0f);
}

void MultiPlugInHandler::AddSendDuringTransitionParam(uint32_t id)
{
    mSendDuringTransitionParams.insert(id);
}

void MultiPlugInHandler::AddTriggerTransitionParam(uint32_t id)
{
    if (id < MainParameterCount())
        PlugInHandler::AddTriggerTransitionParam(id);
    else if (mPreHandler != nullptr)
        mPreHandler->AddTriggerTransitionParam(id);
}

const SharedParamLinkMap& MultiPlugInHandler::GetSharedParamLinks() const
{
    if (mPreActive && mPreHandler != nullptr)
        return mPreHandler->GetSharedParamLinks();
    return PlugInHandler::GetSharedParamLinks();
}

} // namespace Norvane::WrapperLib
