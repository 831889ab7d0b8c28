// TableProcessor: an in-process fake processor with a parameter table, for the handlers' tests.
//
// It implements every operation up to interface version 9 and presents itself as the interface
// kind given to the constructor: GetInfo points at the record of that kind (the kind-2/3, kind-4
// or kind-5 field records, or the Info object for kinds 6 to 9; kinds 0, 1 and unknown kinds get
// the kind-2 record, whose version field holds the kind). SetParameters fills the table and the
// parameter count of every record; a test may then make the records differ to see which one the
// host read. Every call is recorded (with mRecording false nothing is, so it allocates nothing
// while processing). TableProcessorFactory makes them through a callable.
// Test support only; single-threaded.
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::WrapperLib::testing {

struct TableParameter
{
    std::string mName;
    uint32_t mId = 0;
    uint32_t mValueCount = 0;
    uint32_t mDataSize = 0;  ///< not 0: a data parameter
};

class TableProcessor final : public Processor::IProcessor_V9
{
public:
    explicit TableProcessor(uint32_t kind, std::vector<TableParameter> parameters = {})
        : IProcessor_V9(new Processor::Info_V6(kind))
        , mKind(kind)
    {
        mRecordV2.mVersion = kind;
        mRecordV3.mVersion = kind;
        mRecordV4.mVersion = kind;
        SetParameters(std::move(parameters));
    }
    ~TableProcessor() override
    {
        if (mDestroyed != nullptr)
            *mDestroyed = true;
    }

    void SetParameters(std::vector<TableParameter> parameters)
    {
        mParameters = std::move(parameters);
        const auto count = static_cast<uint32_t>(mParameters.size());
        mRecordV2.mParameterNumber = count;
        mRecordV3.mParameterNumber = count;
        mRecordV4.mParameterNumber = count;
        Object().mParameterNumber = count;
    }
    /// Names "P0", "P1", ... with ids 0, 1, ...
    static std::vector<TableParameter> Numbered(uint32_t count, const std::string& prefix = "P")
    {
        std::vector<TableParameter> parameters;
        for (uint32_t index = 0; index < count; ++index)
            parameters.push_back({prefix + std::to_string(index), index});
        return parameters;
    }

    Processor::Info_V6& Object() { return *static_cast<Processor::Info_V6*>(mInfoObject); }

    // ----- Script -----
    std::vector<TableParameter> mParameters;
    Processor::Info_V2 mRecordV2;
    Processor::Info_V3 mRecordV3;
    Processor::Info_V4 mRecordV4;
    bool mRecording = true;
    bool mInitAnswer = true;
    bool mTerminateAnswer = true;
    bool mLoading = false;
    uint32_t mBlockSizeAnswer = 44;
    int32_t mUnreadableIndex = -1;  ///< GetParameterInfo refuses this index
    bool* mDestroyed = nullptr;

    // ----- What happened -----
    std::vector<std::string> mCalls;
    std::vector<std::pair<uint32_t, float>> mValueCalls;
    std::vector<std::pair<uint32_t, std::string>> mDataCalls;
    std::vector<uint32_t> mInfoRequests;
    Processor::IProcessorHandler* mInitHandler = nullptr;
    float mSampleRate = 0.0f;
    int mIsLoadingCalls = 0;

    // ----- IProcessor -----
    const Processor::Info* GetInfo() override
    {
        switch (mKind)
        {
        case 2:
        case 3:
            return reinterpret_cast<const Processor::Info*>(&mRecordV2);
        case 4:
            return reinterpret_cast<const Processor::Info*>(&mRecordV3);
        case 5:
            return reinterpret_cast<const Processor::Info*>(&mRecordV4);
        case 6:
        case 7:
        case 8:
        case 9:
            return mInfoObject->Fields();
        default:
            return reinterpret_cast<const Processor::Info*>(&mRecordV2);
        }
    }
    bool ProcessV1(Processor::NorvaneProcessData*) override { return Record("ProcessV1"); }
    bool SetSampleRate(const float* rate) override
    {
        mSampleRate = *rate;
        return Record("SetSampleRate");
    }
    bool Init(Processor::IProcessorHandler* handler, void*, uint32_t) override
    {
        mInitHandler = handler;
        Record("Init");
        return mInitAnswer;
    }
    bool Terminate() override
    {
        Record("Terminate");
        return mTerminateAnswer;
    }
    bool GetParameterValue(uint32_t index, float* value) override
    {
        if (index >= mParameters.size())
            return false;
        *value = 0.5f;
        return true;
    }
    bool SetParameterValue(uint32_t index, float value) override
    {
        if (mRecording)
        {
            mCalls.push_back("SetParameterValue " + std::to_string(index));
            mValueCalls.emplace_back(index, value);
        }
        return index < mParameters.size();
    }
    bool GetParameterData(uint32_t index, void*, uint32_t*) override { return index < mParameters.size(); }
    bool SetParameterData(uint32_t index, const void* data, uint32_t* size) override
    {
        if (mRecording)
        {
            mCalls.push_back("SetParameterData " + std::to_string(index));
            mDataCalls.emplace_back(index, std::string(static_cast<const char*>(data), *size));
        }
        return index < mParameters.size();
    }
    bool GetParameterName(uint32_t index, Processor::ParameterInfo* info) override
    {
        uint32_t id = 0;
        return GetParameterInfo(index, &id, info);
    }
    bool GetParameterInfo(uint32_t index, uint32_t* id, Processor::ParameterInfo* info) override
    {
        if (mRecording)
            mInfoRequests.push_back(index);
        if (static_cast<int32_t>(index) == mUnreadableIndex || index >= mParameters.size())
            return false;
        const TableParameter& parameter = mParameters[index];
        std::snprintf(info->mName, sizeof(info->mName), "%s", parameter.mName.c_str());
        info->mFlag = parameter.mValueCount;
        if (parameter.mDataSize != 0)
        {
            info->mKind = Processor::kDataParameter;
            info->mDataSize = parameter.mDataSize;
        }
        *id = parameter.mId;
        return true;
    }

    // ----- Later versions -----
    uint32_t GetParameterCount() override { return static_cast<uint32_t>(mParameters.size()); }
    bool ProcessV2(Processor::NorvaneProcessData*) override { return Record("ProcessV2"); }
    uint32_t GetBlockSizeForSampleRate(float) override
    {
        Record("GetBlockSizeForSampleRate");
        return mBlockSizeAnswer;
    }
    bool ProcessV3(Processor::NorvaneProcessData*) override { return Record("ProcessV3"); }
    bool ProcessV4(Processor::NorvaneProcessData*) override { return Record("ProcessV4"); }
    bool ProcessV6(Processor::NorvaneProcessData*) override { return Record("ProcessV6"); }
    bool IsLoading() override
    {
        ++mIsLoadingCalls;
        return mLoading;
    }
    bool Process(Processor::NorvaneProcessData*) override { return Record("Process"); }
    Processor::Info_V6* GetInfoObjectV6() override { return &Object(); }

    bool WasCalled(const std::string& call) const
    {
        for (const std::string& recorded : mCalls)
            if (recorded == call)
                return true;
        return false;
    }

private:
    bool Record(const char* call)
    {
        if (mRecording)
            mCalls.emplace_back(call);
        return true;
    }

    uint32_t mKind;
};

class TableProcessorFactory final : public Processor::IProcessorFactory
{
public:
    explicit TableProcessorFactory(std::function<Processor::IProcessor*()> make, const char* name = "Table")
        : mMake(std::move(make))
    {
        std::snprintf(mName, sizeof(mName), "%s", name);
    }
    uint32_t GetInterfaceVersion() override { return 9; }
    Processor::IProcessor* CreateProcessor() override { return mMake ? mMake() : nullptr; }

private:
    std::function<Processor::IProcessor*()> mMake;
};

} // namespace Norvane::WrapperLib::testing
