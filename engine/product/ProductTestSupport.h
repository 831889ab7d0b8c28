// Test support of the product processor's tests: the built engine library loaded as a host loads
// it, and the fake MTS-ESP tuning library that the tests build (testdata/FakeMtsEsp.cpp).
// Both paths come from the build (ProductTests.cmake). Test support only.
#pragma once

#include "basictools/platform/Platform.h"
#include "basictools/testsupport/TempFolder.h"
#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Norvane::testing {

inline const std::string kFakeTuningFolder = KESTREL_FAKE_MTS_ESP_FOLDER;

/// The fake tuning library, opened by the test (the engine opening the same file shares its state).
class FakeTuningLibrary
{
public:
    FakeTuningLibrary()
    {
        std::string error;
        mHandle = platform::OpenLibrary(kFakeTuningFolder + "/LIBMTS.so", error);
        EXPECT_NE(mHandle, nullptr) << error;
        Reset = Find<void (*)()>("FakeMts_Reset");
        SetHasMaster = Find<void (*)(bool)>("FakeMts_SetHasMaster");
        RegisteredClients = Find<int (*)()>("FakeMts_GetRegisteredClients");
        SetFilteredNote = Find<void (*)(int)>("FakeMts_SetFilteredNote");
        SetFrequency = Find<void (*)(int, double, bool)>("FakeMts_SetFrequency");
        SetMultiChannel = Find<void (*)(int)>("FakeMts_SetMultiChannel");
        Reset();
    }
    ~FakeTuningLibrary()
    {
        Reset();
        platform::CloseLibrary(mHandle);
    }
    FakeTuningLibrary(const FakeTuningLibrary&) = delete;
    FakeTuningLibrary& operator=(const FakeTuningLibrary&) = delete;

    void (*Reset)() = nullptr;
    void (*SetHasMaster)(bool) = nullptr;
    int (*RegisteredClients)() = nullptr;
    void (*SetFilteredNote)(int) = nullptr;
    void (*SetFrequency)(int, double, bool) = nullptr;
    void (*SetMultiChannel)(int) = nullptr;

private:
    template <typename Function>
    Function Find(const char* name)
    {
        auto* symbol = reinterpret_cast<Function>(platform::FindSymbol(mHandle, name));
        EXPECT_NE(symbol, nullptr) << name;
        return symbol;
    }

    platform::LibraryHandle mHandle = nullptr;
};

/// The engine library with its factory, as the plug-in module uses them.
class LoadedEngineLibrary
{
public:
    struct ProcessorDeleter
    {
        void operator()(Processor::IProcessor* processor) const { delete processor; }
    };
    using ProcessorPtr = std::unique_ptr<Processor::IProcessor_V9, ProcessorDeleter>;

    LoadedEngineLibrary()
    {
        std::string error;
        mHandle = platform::OpenLibrary(KESTREL_ENGINE_PATH, error);
        EXPECT_NE(mHandle, nullptr) << error;
        using GetFactory = Processor::IProcessorFactory* (*)();
        auto getFactory = reinterpret_cast<GetFactory>(platform::FindSymbol(mHandle, "GetProcessorFactory"));
        EXPECT_NE(getFactory, nullptr);
        if (getFactory != nullptr)
            mFactory = getFactory();
        EXPECT_NE(mFactory, nullptr);
    }
    ~LoadedEngineLibrary()
    {
        delete mFactory;
        platform::CloseLibrary(mHandle);
    }
    LoadedEngineLibrary(const LoadedEngineLibrary&) = delete;
    LoadedEngineLibrary& operator=(const LoadedEngineLibrary&) = delete;

    ProcessorPtr Create()
    {
        Processor::IProcessor* processor = mFactory->CreateProcessor();
        EXPECT_NE(processor, nullptr);
        return ProcessorPtr(static_cast<Processor::IProcessor_V9*>(processor));
    }

private:
    platform::LibraryHandle mHandle = nullptr;
    Processor::IProcessorFactory* mFactory = nullptr;
};

/// Points the engine's program-data root at a temporary folder and, when `tuningFolder` is given,
/// its tuning-library folder there; otherwise the tuning library is looked for in an empty folder.
class EngineEnvironment
{
public:
    explicit EngineEnvironment(const std::string& tuningFolder = {})
        : mProgramData("KESTREL_PROGRAMDATA", mFolder.Path().string()),
          mTuning("KESTREL_MTS_ESP_FOLDER", tuningFolder.empty() ? mFolder / "no-tuning" : tuningFolder)
    {
    }

private:
    TempFolder mFolder;
    ScopedEnv mProgramData;
    ScopedEnv mTuning;
};

} // namespace Norvane::testing
