// Fakes for the engine manager's tests.
//
// BindingProcessor: an in-process processor of interface version 9 with named parameters that
// records what reaches it: every SetParameterValue and SetParameterData in order, each ProcessV1
// record, the cache notifications, and on destruction the name of the destroying thread.
// BindingFactory makes them and keeps a pointer to each one made.
//
// FakeEngineHost: the plug-in object's side, IParametersModifier and IEngineHostController in one:
// values per (slot, local index), modified flags, loading markers, controller state and the
// read-back flag, all set directly by a test.
//
// Test support only.
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"
#include "wrapperlib/src/NorvaneProcessor/IEngineHostController.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::WrapperLib::testing {

struct BindingParameter
{
    std::string mName;
    uint32_t mValueCount = 0;
    uint32_t mDataSize = 0;  ///< not 0: a data parameter
};

/// What one ProcessV1 call was given.
struct WarmUpCall
{
    uint32_t mOffline = 0;
    float mTempo = 0.0f;
    uint8_t mPlaying = 0;
    uint32_t mNumFrames = 0;
    uint32_t mNumOutputs = 0;
    float mSampleRate = 0.0f;
};

/// Written by a processor's destructor; shared so that it outlives the processor.
struct DestructionRecord
{
    std::mutex mMutex;
    std::vector<std::string> mThreadNames;

    std::vector<std::string> Names()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThreadNames;
    }
};

class BindingProcessor final : public Processor::IProcessor_V9
{
public:
    BindingProcessor(std::vector<BindingParameter> parameters, uint32_t version,
                     std::shared_ptr<DestructionRecord> destructions)
        : IProcessor_V9(new Processor::Info_V6(version))
        , mParameters(std::move(parameters))
        , mDestructions(std::move(destructions))
    {
        Object().mParameterNumber = static_cast<uint32_t>(mParameters.size());
        Object().mBlockSize = 44;
        mValues.assign(mParameters.size(), 0.25f);
    }
    ~BindingProcessor() override
    {
        if (!mDestructions)
            return;
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        std::lock_guard<std::mutex> lock(mDestructions->mMutex);
        mDestructions->mThreadNames.emplace_back(name);
    }

    Processor::Info_V6& Object() { return *static_cast<Processor::Info_V6*>(mInfoObject); }

    // ----- Script -----
    std::vector<BindingParameter> mParameters;
    std::vector<float> mValues;     ///< what GetParameterValue answers
    bool mInitAnswer = true;
    bool mSampleRateAnswer = true;

    // ----- What happened -----
    std::vector<std::pair<uint32_t, float>> mValueCalls;
    std::vector<std::pair<uint32_t, std::string>> mDataCalls;
    std::vector<WarmUpCall> mWarmUps;
    int mEnterCache = 0;
    int mLeaveCache = 0;
    int mSampleRateCalls = 0;

    /// The values set for one engine id, in order.
    std::vector<float> ValuesOf(uint32_t id) const
    {
        std::vector<float> values;
        for (const auto& [index, value] : mValueCalls)
            if (index == id)
                values.push_back(value);
        return values;
    }
    bool WasDataSent(uint32_t id) const
    {
        for (const auto& call : mDataCalls)
            if (call.first == id)
                return true;
        return false;
    }

    // ----- IProcessor -----
    const Processor::Info* GetInfo() override { return mInfoObject->Fields(); }
    bool ProcessV1(Processor::NorvaneProcessData* data) override
    {
        mWarmUps.push_back({data->mOffline, data->mTempo, data->mPlaying, data->mNumFrames, data->mNumOutputs,
                            data->mSampleRate});
        return false;
    }
    bool SetSampleRate(const float*) override
    {
        ++mSampleRateCalls;
        return mSampleRateAnswer;
    }
    bool Init(Processor::IProcessorHandler*, void*, uint32_t) override { return mInitAnswer; }
    bool Terminate() override { return true; }
    bool GetParameterValue(uint32_t index, float* value) override
    {
        if (index >= mValues.size())
            return false;
        *value = mValues[index];
        return true;
    }
    bool SetParameterValue(uint32_t index, float value) override
    {
        mValueCalls.emplace_back(index, value);
        return index < mParameters.size();
    }
    bool GetParameterData(uint32_t index, void* buffer, uint32_t* size) override
    {
        if (index >= mParameters.size() || *size < 3)
            return false;
        std::snprintf(static_cast<char*>(buffer), *size, "%s", "abc");
        *size = 3;
        return true;
    }
    bool SetParameterData(uint32_t index, const void* data, uint32_t* size) override
    {
        mDataCalls.emplace_back(index, std::string(static_cast<const char*>(data), *size));
        return index < mParameters.size();
    }
    bool GetParameterName(uint32_t index, Processor::ParameterInfo* info) override
    {
        uint32_t id = 0;
        return GetParameterInfo(index, &id, info);
    }
    bool GetParameterInfo(uint32_t index, uint32_t* id, Processor::ParameterInfo* info) override
    {
        if (index >= mParameters.size())
            return false;
        std::snprintf(info->mName, sizeof(info->mName), "%s", mParameters[index].mName.c_str());
        info->mFlag = mParameters[index].mValueCount;
        if (mParameters[index].mDataSize != 0)
        {
            info->mKind = Processor::kDataParameter;
            info->mDataSize = mParameters[index].mDataSize;
        }
        *id = index;
        return true;
    }
    uint32_t GetParameterCount() override { return static_cast<uint32_t>(mParameters.size()); }
    uint32_t GetBlockSizeForSampleRate(float) override { return 44; }
    bool ProcessV6(Processor::NorvaneProcessData*) override { return true; }
    void Reserved32() override { ++mEnterCache; }
    void Reserved33() override { ++mLeaveCache; }
    bool Process(Processor::NorvaneProcessData*) override { return true; }
    Processor::Info_V6* GetInfoObjectV6() override { return &Object(); }

private:
    std::shared_ptr<DestructionRecord> mDestructions;
};

/// Makes BindingProcessors of one parameter table; remembers every processor made (not owned).
class BindingFactory final : public Processor::IProcessorFactory
{
public:
    BindingFactory(std::vector<BindingParameter> parameters, std::shared_ptr<DestructionRecord> destructions,
                   uint32_t version = 9, const char* name = "Binding")
        : mParameters(std::move(parameters))
        , mDestructions(std::move(destructions))
        , mVersion(version)
    {
        std::snprintf(mName, sizeof(mName), "%s", name);
    }
    uint32_t GetInterfaceVersion() override { return mVersion; }
    Processor::IProcessor* CreateProcessor() override
    {
        auto* processor = new BindingProcessor(mParameters, mVersion, mDestructions);
        std::lock_guard<std::mutex> lock(mMutex);
        mMade.push_back(processor);
        return processor;
    }
    size_t MadeCount()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMade.size();
    }
    /// The processor made at position `index` (it may be destroyed by now).
    BindingProcessor* Made(size_t index)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMade.at(index);
    }

private:
    std::vector<BindingParameter> mParameters;
    std::shared_ptr<DestructionRecord> mDestructions;
    uint32_t mVersion;
    std::mutex mMutex;
    std::vector<BindingProcessor*> mMade;
};

class FakeEngineHost final : public IParametersModifier, public IEngineHostController
{
public:
    /// Every parameter of the instrument in `slot` at its default value.
    void FillDefaults(uint32_t slot, const InstrumentParamDesc& set)
    {
        for (uint32_t index = 0; index < set.mVstParamDescriptors.size(); ++index)
            mValues[{slot, index}] = set.mVstParamDescriptors[index].mDefaultValue;
        for (uint32_t index = 0; index < set.mInternalParamDescriptors.size(); ++index)
            mValues[{slot, index | kInternalParamIdBit}] = set.mInternalParamDescriptors[index].mDefaultValue;
    }
    void SetValue(uint32_t slot, uint32_t localIndex, ParamValue value) { mValues[{slot, localIndex}] = value; }
    void SetModified(uint32_t slot, uint32_t localIndex, bool modified = true)
    {
        if (modified)
            mModified.insert({slot, localIndex});
        else
            mModified.erase({slot, localIndex});
    }

    uint32_t mLoadingKind = 0;
    int32_t mVstMarkers[3] = {-1, -1, -1};
    int32_t mInternalMarkers[3] = {-1, -1, -1};
    std::atomic<bool> mReadBack{false};
    SlotControllerState mControllers;

    // ----- IParametersModifier -----
    std::optional<float> FindParamFloatValue(uint32_t paramId) const override
    {
        const ParamValue* value = Find(GetSlotOfParamId(paramId), GetLocalIndexOfParamId(paramId));
        if (value == nullptr || !value->IsFloat())
            return std::nullopt;
        return value->GetFloat();
    }
    float GetParamValueAndChanged(uint32_t paramId, bool& changed) const override
    {
        changed = false;
        return FindParamFloatValue(paramId).value_or(-1.0f);
    }
    float GetParamFloatValue(uint32_t paramId) const override { return FindParamFloatValue(paramId).value_or(-1.0f); }
    bool GetParamDataPointer(uint32_t paramId, uint64_t& size, const uint8_t*& data) const override
    {
        const ParamValue* value = Find(GetSlotOfParamId(paramId), GetLocalIndexOfParamId(paramId));
        size = value != nullptr ? value->GetSize() : 0;
        data = value != nullptr ? value->GetData() : nullptr;
        return value != nullptr;
    }
    bool InitDefaultPreset(const std::string&) override { return false; }
    VersionnedPresetConverter& GetPresetConverter() override { throw std::logic_error("not in these tests"); }
    bool IsSlotGuiVisible(uint32_t) const override { return false; }
    bool SlotHasInstrument(uint32_t) const override { return true; }
    uint32_t GetSlotInstrumentId(uint32_t) const override { return 0; }
    void CommitShadowSlot(uint32_t, bool) override {}

    // ----- IEngineHostController -----
    uint32_t GetLoadingKind() const override { return mLoadingKind; }
    int32_t GetLoadingMarkerParamId(bool internalTable, uint32_t slot) const override
    {
        return internalTable ? mInternalMarkers[slot] : mVstMarkers[slot];
    }
    bool IsEngineReadBackRequested(uint32_t) const override { return mReadBack.load(); }
    SlotControllerState GetSlotControllerState(uint32_t) const override { return mControllers; }
    const ParamValue* GetSlotParamValue(const SlotContext& context, uint32_t localIndex) const override
    {
        return Find(context.mSlotIndex, localIndex);
    }
    bool IsSlotParamModified(const SlotContext& context, uint32_t localIndex) const override
    {
        return mModified.count({context.mSlotIndex, localIndex}) != 0;
    }
    void FlushEngineFeedback() override { ++mFeedbackFlushCount; }
    std::optional<int32_t> GetPreviewInstrumentId(uint32_t slot) const override
    {
        const auto found = mPreviewInstruments.find(slot);
        return found != mPreviewInstruments.end() ? std::optional<int32_t>(found->second) : std::nullopt;
    }

    int mFeedbackFlushCount = 0;
    std::map<uint32_t, int32_t> mPreviewInstruments;

private:
    const ParamValue* Find(uint32_t slot, uint32_t localIndex) const
    {
        const auto found = mValues.find({slot, localIndex});
        return found != mValues.end() ? &found->second : nullptr;
    }

    std::map<std::pair<uint32_t, uint32_t>, ParamValue> mValues;
    std::set<std::pair<uint32_t, uint32_t>> mModified;
};

} // namespace Norvane::WrapperLib::testing
