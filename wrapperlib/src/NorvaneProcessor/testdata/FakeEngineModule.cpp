// A fake engine module for the engine module loader's and the handlers' tests. CMake builds it
// several times as a MODULE library (no "lib" prefix, hidden visibility), each variant chosen by
// compile definitions:
//   FAKE_ENGINE_MAIN_FACTORY   0: no "GetProcessorFactory"; 1: exported; 2: exported, returns null
//   FAKE_ENGINE_PRE_FACTORY    0: no "GetPreProcessorFactory"; 1: exported
//   FAKE_ENGINE_NULL_PROCESSOR 1: the factories' CreateProcessor returns null
//   FAKE_ENGINE_VERSION        the processors' interface version (6 to 9)
//   FAKE_ENGINE_PARAMETERS     the main processor's parameter count ("Param0", "Param1", ...)
// The pre-processor has 10 parameters "PreParam0" ... with "PresetLoading" at index 7.
//
// Two more exports let a test look inside: FakeEngineEntryCalls (how often a factory entry point
// was called) and FakeEngineLiveFactories (factories made and not yet destroyed).
#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <cstdio>
#include <cstring>
#include <string>

#ifndef FAKE_ENGINE_MAIN_FACTORY
#define FAKE_ENGINE_MAIN_FACTORY 1
#endif
#ifndef FAKE_ENGINE_PRE_FACTORY
#define FAKE_ENGINE_PRE_FACTORY 0
#endif
#ifndef FAKE_ENGINE_NULL_PROCESSOR
#define FAKE_ENGINE_NULL_PROCESSOR 0
#endif
#ifndef FAKE_ENGINE_VERSION
#define FAKE_ENGINE_VERSION 9
#endif
#ifndef FAKE_ENGINE_PARAMETERS
#define FAKE_ENGINE_PARAMETERS 10
#endif

#define FAKE_ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace Norvane::Processor;

namespace {

int gEntryCalls = 0;
int gLiveFactories = 0;

class FakeProcessor final : public IProcessor_V9
{
public:
    FakeProcessor(uint32_t parameterCount, bool isPreProcessor)
        : IProcessor_V9(new Info_V6(FAKE_ENGINE_VERSION))
        , mParameterCount(parameterCount)
        , mIsPreProcessor(isPreProcessor)
    {
        mInfoObject->mBlockSize = 32;
    }

    bool SetSampleRate(const float*) override { return true; }
    bool GetParameterValue(uint32_t index, float* value) override
    {
        if (index >= mParameterCount)
            return false;
        *value = 0.5f;
        return true;
    }
    bool SetParameterValue(uint32_t index, float) override { return index < mParameterCount; }
    bool GetParameterName(uint32_t index, ParameterInfo* info) override
    {
        if (index >= mParameterCount)
            return false;
        std::string name = mIsPreProcessor ? "PreParam" + std::to_string(index) : "Param" + std::to_string(index);
        if (mIsPreProcessor && index == 7)
            name = "PresetLoading";
        std::snprintf(info->mName, sizeof(info->mName), "%s", name.c_str());
        return true;
    }
    uint32_t GetParameterCount() override { return mParameterCount; }
    uint32_t GetBlockSizeForSampleRate(float rate) override { return static_cast<uint32_t>(rate / 1000.0f); }
    bool ProcessV6(NorvaneProcessData*) override { return true; }
    bool Process(NorvaneProcessData* data) override
    {
        for (uint32_t channel = 0; channel < data->mNumOutputs; ++channel)
            for (uint32_t frame = 0; frame < data->mNumFrames; ++frame)
                data->mOutputs[channel][frame] = 0.25f;
        return true;
    }
    Info_V6* GetInfoObjectV6() override { return static_cast<Info_V6*>(mInfoObject); }

private:
    uint32_t mParameterCount;
    bool mIsPreProcessor;
};

class FakeFactory final : public IProcessorFactory
{
public:
    FakeFactory(uint32_t parameterCount, bool isPreProcessor)
        : mParameterCount(parameterCount)
        , mIsPreProcessor(isPreProcessor)
    {
        ++gLiveFactories;
        std::snprintf(mVersion, sizeof(mVersion), "1.2.3");
        std::snprintf(mVendor, sizeof(mVendor), "Fake Vendor");
        std::snprintf(mName, sizeof(mName), "%s", isPreProcessor ? "FakePre" : "FakeEngine");
    }
    ~FakeFactory() override { --gLiveFactories; }

    uint32_t GetInterfaceVersion() override { return FAKE_ENGINE_VERSION; }
    IProcessor* CreateProcessor() override
    {
        if (FAKE_ENGINE_NULL_PROCESSOR)
            return nullptr;
        return new FakeProcessor(mParameterCount, mIsPreProcessor);
    }

private:
    uint32_t mParameterCount;
    bool mIsPreProcessor;
};

} // namespace

#if FAKE_ENGINE_MAIN_FACTORY
FAKE_ENGINE_EXPORT IProcessorFactory* GetProcessorFactory()
{
    ++gEntryCalls;
    if (FAKE_ENGINE_MAIN_FACTORY == 2)
        return nullptr;
    return new FakeFactory(FAKE_ENGINE_PARAMETERS, false);
}
#endif

#if FAKE_ENGINE_PRE_FACTORY
FAKE_ENGINE_EXPORT IProcessorFactory* GetPreProcessorFactory()
{
    ++gEntryCalls;
    return new FakeFactory(10, true);
}
#endif

FAKE_ENGINE_EXPORT int FakeEngineEntryCalls()
{
    return gEntryCalls;
}

FAKE_ENGINE_EXPORT int FakeEngineLiveFactories()
{
    return gLiveFactories;
}
