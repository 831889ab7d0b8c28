// Tests of the engine module through the loaded library, as the plug-in module sees it.
#include "tools/kestrel-render/EngineLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kestrel-render/EngineHost.h"

using namespace Norvane::render;
using namespace Norvane::Processor;

namespace {

const char* const kEnginePath = KESTREL_ENGINE_PATH;

struct RecordingHandler : IProcessorHandler
{
    void Log(const char* text, int32_t) override { mCalls.emplace_back(text); }
    void Dump(const void*, uint64_t) override { mCalls.emplace_back("dump"); }
    std::vector<std::string> mCalls;
};

class LoadedEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLibrary.Load(kEnginePath);
        mFactory = mLibrary.CreateFactory();
    }
    IProcessor_V9* Create()
    {
        IProcessor* processor = mFactory->CreateProcessor();
        EXPECT_NE(processor, nullptr);
        mProcessors.emplace_back(processor);
        return static_cast<IProcessor_V9*>(processor);
    }
    void TearDown() override
    {
        mProcessors.clear();
        mFactory.reset();
    }

    EngineLibrary mLibrary;
    FactoryPtr mFactory;
    std::vector<ProcessorPtr> mProcessors;
};

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (size_t read = fread(buffer, 1, sizeof(buffer), pipe))
        output.append(buffer, read);
    pclose(pipe);
    return output;
}

}  // namespace

TEST(EngineLibraryExports, OnlyGetProcessorFactoryIsExported)
{
    const std::string listing = RunCommand(std::string("nm -D --defined-only '") + kEnginePath + "'");
    std::set<std::string> symbols;
    std::istringstream lines(listing);
    std::string address, type, name;
    while (lines >> address >> type >> name)
        symbols.insert(name);
    EXPECT_EQ(symbols, std::set<std::string>{"GetProcessorFactory"}) << listing;

    EngineLibrary library;
    library.Load(kEnginePath);
    EXPECT_NE(library.FindSymbol("GetProcessorFactory"), nullptr);
    EXPECT_EQ(library.FindSymbol("GetPreProcessorFactory"), nullptr);
    EXPECT_EQ(library.FindSymbol("_ZN7Norvane9Processor23KestrelProcessorFactory19GetInterfaceVersionEv"), nullptr);
}

TEST(EngineLibraryExports, ClosingTheLibraryUnloadsIt)
{
    {
        EngineLibrary library;
        library.Load(kEnginePath);
        FactoryPtr factory = library.CreateFactory();
        ProcessorPtr processor(factory->CreateProcessor());
    }
    void* stillLoaded = dlopen(kEnginePath, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(stillLoaded, nullptr) << "the engine library stayed in memory after its last close";
    if (stillLoaded != nullptr)
        dlclose(stillLoaded);
}

TEST(EngineLibraryExports, LoadingAMissingLibraryOrOneWithoutTheExportFails)
{
    EngineLibrary missing;
    EXPECT_THROW(missing.Load("/nonexistent/kestrelProcessor.so"), std::runtime_error);
    EngineLibrary notAnEngine;
    EXPECT_THROW(notAnEngine.Load("libsndfile.so.1"), std::runtime_error);
}

TEST_F(LoadedEngine, TwoFactoriesAreDistinctWithIdenticalTexts)
{
    FactoryPtr second = mLibrary.CreateFactory();
    EXPECT_NE(second.get(), mFactory.get());
    for (IProcessorFactory* factory : {mFactory.get(), second.get()})
    {
        EXPECT_STREQ(factory->mVersion, "3.0.1.6366");
        EXPECT_STREQ(factory->mVendor, "Norvane");
        EXPECT_STREQ(factory->mName, "Kestrel3");
        EXPECT_EQ(factory->GetInterfaceVersion(), 9u);
    }
}

TEST_F(LoadedEngine, ProcessorsAreSixteenByteAlignedAndFreeEverythingWithoutInit)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Create()) % 16, 0u);
    mProcessors.clear();

    // Creating and destroying processors that never saw Init leaves the heap as it was and
    // never reaches a handler. The allocator's per-thread caches count freed blocks as in use, so
    // the heap is only compared with them switched off (CTest runs this program that way).
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables == nullptr || std::string(tunables).find("glibc.malloc.tcache_count=0") == std::string::npos)
        GTEST_SKIP() << "run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0 to compare heap totals";
    RecordingHandler handler;
    const auto createAndDestroy = [this](int count) {
        for (int i = 0; i < count; ++i)
        {
            ProcessorPtr processor(mFactory->CreateProcessor());
            ASSERT_NE(processor, nullptr);
        }
    };
    createAndDestroy(8);
    const size_t before = mallinfo2().uordblks;
    createAndDestroy(16);
    EXPECT_EQ(mallinfo2().uordblks, before);
    EXPECT_TRUE(handler.mCalls.empty());
}

TEST_F(LoadedEngine, ProcessBeforeSetSampleRateClearsTheOutputsAndSucceeds)
{
    IProcessor_V9* processor = Create();
    RecordingHandler handler;
    ASSERT_TRUE(processor->Init(&handler, nullptr, 0));
    std::vector<float> left(48, 3.0f), right(48, -3.0f);
    float* outputs[] = {left.data(), right.data()};
    NorvaneProcessData data;
    data.mOutputs = outputs;
    data.mNumOutputs = 2;
    data.mNumFrames = 48;
    EXPECT_TRUE(processor->Process(&data));
    EXPECT_EQ(left, std::vector<float>(48, 0.0f));
    EXPECT_EQ(right, std::vector<float>(48, 0.0f));
    EXPECT_EQ(data.mNumMidiOutputPackets, 0u);
}

TEST_F(LoadedEngine, InfoAndBlockSizesFollowTheHostProtocol)
{
    IProcessor_V9* processor = Create();
    RecordingHandler handler;
    ASSERT_TRUE(processor->Init(&handler, nullptr, 0));
    const Info_V6* info = processor->GetInfoObjectV6();
    EXPECT_EQ(static_cast<const void*>(processor->GetInfo()), static_cast<const void*>(&info->mParameterNumber));
    EXPECT_EQ(info->mVersion, 9u);
    EXPECT_EQ(info->mParameterNumber, processor->GetParameterCount());
    EXPECT_EQ(info->mMinSampleRate, 44100.0f);
    EXPECT_EQ(info->mMaxSampleRate, 384000.0f);
    EXPECT_EQ(processor->GetBlockSizeForSampleRate(44100.0f), 44u);
    EXPECT_EQ(processor->GetBlockSizeForSampleRate(48000.0f), 48u);
    EXPECT_EQ(processor->GetBlockSizeForSampleRate(96000.0f), 96u);
    EXPECT_EQ(processor->GetBlockSizeForSampleRate(22050.0f), 44u);
    EXPECT_EQ(processor->GetBlockSizeForSampleRate(1000000.0f), 384u);
    EXPECT_TRUE(processor->Terminate());
    EXPECT_TRUE(handler.mCalls.empty());
}

TEST_F(LoadedEngine, MidiBeyond256EventsIsAcceptedAndToolTipUpdateYieldsAnEmptyText)
{
    IProcessor_V9* processor = Create();
    RecordingHandler handler;
    ASSERT_TRUE(processor->Init(&handler, nullptr, 0));
    const float rate = 48000.0f;
    ASSERT_TRUE(processor->SetSampleRate(&rate));

    const uint32_t count = processor->GetParameterCount();
    const uint32_t toolTipUpdate = count - 2;
    const uint32_t toolTipText = count - 1;
    ParameterInfo name;
    ASSERT_TRUE(processor->GetParameterName(toolTipUpdate, &name));
    EXPECT_STREQ(name.mName, "ToolTipUpdate");

    ASSERT_TRUE(processor->ClearMidiQueue());
    ASSERT_TRUE(processor->SetParameterValue(toolTipUpdate, 0.0f));
    NorvaneMIDIPacket noteOn;
    noteOn.mStatus = 0x90;
    noteOn.mData1 = 60;
    noteOn.mData2 = 100;
    for (int i = 0; i < 257; ++i)
        EXPECT_TRUE(processor->PushMidiEvent(&noteOn));

    std::vector<float> left(48), right(48);
    float* outputs[] = {left.data(), right.data()};
    NorvaneProcessData data;
    data.mOutputs = outputs;
    data.mNumOutputs = 2;
    data.mNumFrames = 48;
    ASSERT_TRUE(processor->Process(&data));

    const ParameterDataPacket* packets = nullptr;
    int32_t packetCount = 0;
    ASSERT_TRUE(processor->PopOutputDataPackets(&packets, &packetCount));
    ASSERT_EQ(packetCount, 1);
    EXPECT_EQ(packets[0].mIndex, toolTipText);
    EXPECT_EQ(packets[0].mSize, 256u);
    ASSERT_NE(packets[0].mData, nullptr);
    EXPECT_EQ(std::strlen(static_cast<const char*>(packets[0].mData)), 0u);
    EXPECT_FALSE(processor->PopOutputDataPackets(&packets, &packetCount));
}

TEST_F(LoadedEngine, EngineHostOpensPreparesAndRendersTheStandInSilently)
{
    EngineHost host;
    host.Open(*mFactory);
    const auto& parameters = host.GetParameters();
    ASSERT_GE(parameters.size(), 2u);
    EXPECT_EQ(parameters[parameters.size() - 2].mName, "ToolTipUpdate");
    EXPECT_EQ(parameters.back().mName, "ToolTipText");
    EXPECT_TRUE(parameters.back().mIsData);
    EXPECT_EQ(host.FindParameter("ToolTipText"), parameters.size() - 1);
    EXPECT_THROW(host.FindParameter("NoSuchParameter"), std::runtime_error);

    EXPECT_THROW(host.Prepare(22050.0f), std::runtime_error);
    EXPECT_EQ(host.Prepare(96000.0f), 96u);
    EXPECT_EQ(host.Prepare(44100.0f), 44u);

    std::vector<float> left(44, 1.0f), right(44, 1.0f);
    float* outputs[] = {left.data(), right.data()};
    NorvaneMIDIPacket noteOn;
    noteOn.mStatus = 0x90;
    noteOn.mData1 = 60;
    noteOn.mData2 = 100;
    host.RenderBlock(outputs, {{0, 0, 0.5f}}, {noteOn});
    EXPECT_EQ(left, std::vector<float>(44, 0.0f));
    EXPECT_EQ(right, std::vector<float>(44, 0.0f));
}
