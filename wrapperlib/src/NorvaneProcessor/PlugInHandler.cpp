#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"

#include <utility>

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

namespace {

constexpr const char* kCategory = "process";

template <typename Record>
void CopyVersion2Fields(const Record& from, Info_V6& to)
{
    to.mParameterNumber = from.mParameterNumber;
    to.mOutputChannels = from.mOutputChannels;
    to.mInputChannels = from.mInputChannels;
    to.mFeedbackBuffers = from.mFeedbackBuffers;
    to.mBlockSize = from.mBlockSize;
    to.mVersion = from.mVersion;
}

void CopyObjectFields(const Info_V5& from, Info_V6& to)
{
    CopyVersion2Fields(from, to);
    to.mExtraBuffers = from.mExtraBuffers;
    to.mFlag = from.mFlag;
    to.mMidiOutputSlots = from.mMidiOutputSlots;
}

/// The processor's Info by interface kind: which record it keeps depends on its version, and the
/// fields a record lacks stay as MakeEmptyHandlerInfo has them. Kinds 0 and 1 have no version
/// field, so their creator forces kind 1.
Info_V6 ReadProcessorInfo(IProcessor& processor, bool forceKind1)
{
    Info_V6 info = MakeEmptyHandlerInfo();
    const Info* record = processor.GetInfo();
    const uint32_t kind = forceKind1 ? 1 : reinterpret_cast<const Info_V2*>(record)->mVersion;
    switch (kind)
    {
    case 2:
    case 3:
        CopyVersion2Fields(*reinterpret_cast<const Info_V2*>(record), info);
        break;
    case 4:
    {
        const auto& fields = *reinterpret_cast<const Info_V3*>(record);
        CopyVersion2Fields(fields, info);
        info.mExtraBuffers = fields.mExtraBuffers;
        break;
    }
    case 5:
    {
        const auto& fields = *reinterpret_cast<const Info_V4*>(record);
        CopyVersion2Fields(fields, info);
        info.mExtraBuffers = fields.mExtraBuffers;
        info.mFlag = fields.mFlag;
        break;
    }
    case 6:
    case 7:
    case 8:
        CopyObjectFields(*static_cast<IProcessor_V6&>(processor).GetInfoObject(), info);
        break;
    case 9:
    {
        const Info_V6& object = *static_cast<IProcessor_V9&>(processor).GetInfoObjectV6();
        CopyObjectFields(object, info);
        info.mMinSampleRate = object.mMinSampleRate;
        info.mMaxSampleRate = object.mMaxSampleRate;
        break;
    }
    default:
        // Kinds 0 and 1, and any unknown kind: the three fields every record has. mVersion
        // stays 0, so the processor is driven through ProcessV1.
        info.mParameterNumber = record->mParameterNumber;
        info.mOutputChannels = record->mOutputChannels;
        info.mInputChannels = record->mInputChannels;
        break;
    }
    return info;
}

} // namespace

Info_V6 MakeEmptyHandlerInfo()
{
    Info_V6 info(0);
    info.mParameterNumber = 0;
    info.mOutputChannels = 0;
    info.mInputChannels = 0;
    info.mFeedbackBuffers = 0;
    info.mBlockSize = 0;
    info.mVersion = 0;
    info.mExtraBuffers = 0;
    info.mFlag = false;
    info.mMidiOutputSlots = 0;
    info.mMinSampleRate = 44100.0f;
    info.mMaxSampleRate = 384000.0f;
    return info;
}

PlugInHandler::PlugInHandler(std::string processorName, int32_t instrumentIndex, IProcessorFactory* factory,
                             JuceNorvaneLib::Performance::IPerformanceManager* performanceManager)
    : mProcessor(factory != nullptr ? factory->CreateProcessor() : nullptr)
    , mProcessorName(std::move(processorName))
    , mInstrumentIndex(instrumentIndex)
    , mInfo(MakeEmptyHandlerInfo())
    , mPerformanceManager(performanceManager)
{
}

PlugInHandler::~PlugInHandler()
{
    if (mInitialized)
    {
        PlugInHandler::Terminate();
        CLog::Log(kCategory, CLog::Info, "Dtor (call terminate) for plugins ", mProcessorName, "...");
    }
    // The members go in reverse order of declaration: the processor last.
}

bool PlugInHandler::Initialize(bool forceKind1)
{
    if (!mProcessor)
    {
        CLog::Log(kCategory, CLog::Error, "Processor has not been initialized");
        return false;
    }
    return Init(mProcessor.get(), mRebufferizer, 0, forceKind1, mParamInfoById, mParamIdByName);
}

bool PlugInHandler::Init(IProcessor* processor, Rebufferizer& rebufferizer, uint32_t idOffset, bool forceKind1,
                         ProcessorParamInfoMap& infoById, ProcessorParamIdMap& idByName)
{
    if (processor == nullptr)
    {
        CLog::Log(kCategory, CLog::Error, "Processor has not been initialized");
        return false;
    }
    if (!processor->Init(this, nullptr, 0))
    {
        CLog::Log(kCategory, CLog::Error, "Processor init failed");
        return false;
    }

    idByName.clear();
    infoById.clear();
    const uint32_t parameterCount = processor->GetInfo()->mParameterNumber;
    idByName.reserve(parameterCount);
    infoById.reserve(parameterCount);

    mAllParamsContinuous = true;
    bool duplicateName = false;
    for (uint32_t index = 0; index < parameterCount; ++index)
    {
        ParameterInfo info;
        uint32_t id = 0xFFFFFFFFu;
        if (!processor->GetParameterInfo(index, &id, &info))
        {
            CLog::Log(kCategory, CLog::Error, "ERROR : Processor Parameters info can not be accessed for idx ", index);
            return false;
        }
        // The processor's texts are trusted to be terminated, but never read past the field.
        info.mName[sizeof(info.mName) - 1] = '\0';
        if (info.mFlag != 0)
            mAllParamsContinuous = false;
        const uint32_t globalId = idOffset + id;
        const std::string name(info.mName);

        if (!idByName.emplace(name, globalId).second)
        {
            CLog::Log(kCategory, CLog::Error, "Duplicate param name: ", name, ", idx: ", index, ", paramId:", globalId);
            duplicateName = true;
        }
        if (!infoById.insert_or_assign(globalId, info).second)
            CLog::Log(kCategory, CLog::Error, "Duplicate param id: ", globalId, " for param: ", name, ", idx: ", index);
    }
    if (duplicateName)
        throw CException("[PluginHandler] Duplicate param name found in processor during initialisation",
                         "Norvane::WrapperLib::PlugInHandler::Init", __LINE__);

    if (parameterCount == 0)
        CLog::Log(kCategory, CLog::Error, "Condition failed  => inProcessor.GetInfo().mParameterNumber != 0\nin file : ",
                  CLogDetail::BaseName(__FILE__), ":", __LINE__,
                  "\nERROR : inProcessor.GetInfo().mParameterNumber empty !");

    Info_V6 info = MakeEmptyHandlerInfo();
    if (mProcessor)
        info = ReadProcessorInfo(*processor, forceKind1);
    mInfo = info;

    mFeedbackBuffers.resize(mInfo.mFeedbackBuffers, std::vector<float>(kFeedbackBufferSize, 0.0f));
    mFeedbackBufferPointers.clear();
    for (std::vector<float>& buffer : mFeedbackBuffers)
        mFeedbackBufferPointers.push_back(buffer.data());

    if (mInfo.mVersion >= 2 && !rebufferizer.SetUp(mInfo, idOffset))
        CLog::Log(kCategory, CLog::Error, "Engine block size (", mInfo.mBlockSize,
                  ") refused by the rebufferizer: the processor will not be processed");

    mInitialized = true;
    return true;
}

std::optional<uint32_t> PlugInHandler::FindParamId(const std::string& name) const
{
    const auto found = mParamIdByName.find(name);
    if (found == mParamIdByName.end())
        return std::nullopt;
    return found->second;
}

bool PlugInHandler::IsTriggerTransitionParam(uint32_t id) const
{
    return mTriggerTransitionParams.count(id) != 0;
}

} // namespace Norvane::WrapperLib
