// The handler's services: the engine's log and dump, sample rate and host block size, process
// dispatch by interface kind, parameter traffic, termination and the asynchronous-load watch.

#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Performance/PerformanceManagerImpl.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/HostRecord.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/TableHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;
using testing::MakeTableHandler;
using testing::TableProcessor;
using ::testing::ElementsAre;

/// The dump file written into an empty current folder.
class ScopedCurrentFolder
{
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder) : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(mPrevious); }

private:
    std::filesystem::path mPrevious;
};

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

TEST(PlugInHandlerServices, EngineLogSeveritiesBecomeLevels)
{
    PlugInHandler handler("Table", 0, nullptr, nullptr);
    const struct
    {
        int32_t mSeverity;
        const char* mLevelName;
    } cases[] = {{1, "warning"}, {2, "error"}, {0, "notice"}, {3, "notice"}, {-1, "notice"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mSeverity);
        Norvane::testing::LogCapture log({"external"});
        const std::string text = "engine says " + std::to_string(c.mSeverity);
        handler.Log(text.c_str(), c.mSeverity);
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string line = log.Lines()[0];
        EXPECT_NE(line.find("external"), std::string::npos) << line;
        EXPECT_NE(line.find(c.mLevelName), std::string::npos) << line;
        EXPECT_NE(line.find(text), std::string::npos) << line;
    }
}

TEST(PlugInHandlerServices, DumpWritesTheTextUpToItsEndIntoATimeNamedFile)
{
    Norvane::testing::LogCapture log({"external"});
    Norvane::testing::TempFolder folder;
    ScopedCurrentFolder inFolder(folder.Path());
    PlugInHandler handler("Table", 0, nullptr, nullptr);

    handler.Dump("ab\0cd", 5);
    std::vector<std::filesystem::path> files = FilesIn(folder.Path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"([A-Z][a-z]{2}[A-Z][a-z]{2}\d{1,2}\d\d:\d\d:\d\d\d{4}\.dumplog)")))
        << name;
    EXPECT_EQ(Norvane::testing::ReadWholeFile(files[0].string()), "ab");
    EXPECT_TRUE(log.Contains("Dump data in file " + name));

    std::filesystem::remove(files[0]);
    handler.Dump("xyz", 3);
    files = FilesIn(folder.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Norvane::testing::ReadWholeFile(files[0].string()), "xyz");
}

class PlugInHandlerSampleRate : public ::testing::Test
{
protected:
    std::unique_ptr<PlugInHandler> Make(uint32_t kind, bool force = false)
    {
        auto handler = MakeTableHandler(mProcessor, kind, TableProcessor::Numbered(4));
        mProcessor->Object().mBlockSize = 32;
        mProcessor->mRecordV2.mBlockSize = 32;
        mProcessor->mRecordV3.mBlockSize = 32;
        mProcessor->mRecordV4.mBlockSize = 32;
        EXPECT_TRUE(handler->Initialize(force));
        return handler;
    }

    Norvane::testing::LogCapture mLog{"process", "init"};
    TableProcessor* mProcessor = nullptr;
};

TEST_F(PlugInHandlerSampleRate, NewEngineBlockReachesTheInfoRecordsAndTheRebufferizer)
{
    auto handler = Make(9);
    mProcessor->mBlockSizeAnswer = 44;
    EXPECT_TRUE(handler->SetSampleRate(44100.0f));
    EXPECT_EQ(handler->GetInfo().mBlockSize, 44u);
    EXPECT_EQ(mProcessor->Object().mBlockSize, 44u);
    EXPECT_EQ(mProcessor->Object().mParameterNumber, 4u);
    EXPECT_EQ(handler->GetRebufferizer().GetInfo().mBlockSize, 44u);
    EXPECT_EQ(mProcessor->mSampleRate, 44100.0f);
    EXPECT_THAT(mProcessor->mCalls, ElementsAre("Init", "GetBlockSizeForSampleRate", "SetSampleRate"));
    EXPECT_TRUE(mLog.Contains("Changed rebufferized buffer size to 44 samples"));
    EXPECT_TRUE(mLog.Contains("SetUpProcessing to audio engine, samplerate=44100"));
}

TEST_F(PlugInHandlerSampleRate, EachKindWritesItsOwnRecord)
{
    for (uint32_t kind : {3u, 4u, 5u, 7u})
    {
        SCOPED_TRACE(kind);
        auto handler = Make(kind);
        mProcessor->mBlockSizeAnswer = 48;
        EXPECT_TRUE(handler->SetSampleRate(48000.0f));
        EXPECT_EQ(handler->GetRebufferizer().GetInfo().mBlockSize, 48u);
        EXPECT_EQ(handler->GetInfo().mBlockSize, kind == 3 ? 32u : 48u);
        EXPECT_EQ(mProcessor->mRecordV2.mBlockSize, 32u);
        EXPECT_EQ(mProcessor->mRecordV3.mBlockSize, kind == 4 ? 48u : 32u);
        EXPECT_EQ(mProcessor->mRecordV4.mBlockSize, kind == 5 ? 48u : 32u);
        EXPECT_EQ(mProcessor->Object().mBlockSize, kind == 7 ? 48u : 32u);
    }
}

TEST_F(PlugInHandlerSampleRate, EngineBlocksFrom4096AreRefused)
{
    auto handler = Make(9);
    mProcessor->mBlockSizeAnswer = 4096;
    EXPECT_FALSE(handler->SetSampleRate(44100.0f));
    EXPECT_TRUE(mLog.Contains("New buffer size (4096) is bigger than max allowed (4096)"));
    EXPECT_EQ(mProcessor->Object().mBlockSize, 4096u);  // the record already carries it
    EXPECT_EQ(handler->GetRebufferizer().GetInfo().mBlockSize, 32u);
    EXPECT_FALSE(mProcessor->WasCalled("SetSampleRate"));

    mProcessor->mBlockSizeAnswer = 4095;
    EXPECT_TRUE(handler->SetSampleRate(44100.0f));
    EXPECT_EQ(handler->GetRebufferizer().GetInfo().mBlockSize, 4095u);
}

TEST_F(PlugInHandlerSampleRate, KindOneOnlyPassesTheRate)
{
    auto handler = Make(9, true);
    EXPECT_TRUE(handler->SetSampleRate(48000.0f));
    EXPECT_THAT(mProcessor->mCalls, ElementsAre("Init", "SetSampleRate"));
    EXPECT_FALSE(mLog.Contains("Changed rebufferized buffer size"));
    EXPECT_TRUE(mLog.Contains("SetUpProcessing to audio engine, samplerate=48000"));
}

TEST_F(PlugInHandlerSampleRate, RefusedBeforeInitialisation)
{
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, TableProcessor::Numbered(4));
    EXPECT_FALSE(handler->SetSampleRate(44100.0f));
    EXPECT_TRUE(mLog.Contains("PlugInHandler : audio engine not yet initialized"));
    EXPECT_TRUE(processor->mCalls.empty());
}

TEST(PlugInHandlerServices, HostBlockSizeIsKeptBelow4096)
{
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, TableProcessor::Numbered(2));
    ASSERT_TRUE(handler->Initialize(false));
    EXPECT_TRUE(handler->SetHostBlockSize(512));
    EXPECT_EQ(handler->GetRebufferizer().GetFixedHostBlockSize(), 512u);
    EXPECT_FALSE(handler->SetHostBlockSize(4096));
    EXPECT_EQ(handler->GetRebufferizer().GetFixedHostBlockSize(), std::nullopt);
    EXPECT_TRUE(handler->SetHostBlockSize(4095));
    EXPECT_TRUE(handler->SetHostBlockSize(std::nullopt));
    EXPECT_EQ(handler->GetRebufferizer().GetFixedHostBlockSize(), std::nullopt);
}

TEST(PlugInHandlerServices, ProcessDispatchesByKind)
{
    const struct
    {
        uint32_t mKind;
        bool mForce;
        const char* mOperation;
    } cases[] = {{1, true, "ProcessV1"}, {2, false, "ProcessV2"}, {3, false, "ProcessV3"}, {4, false, "ProcessV4"},
                 {5, false, "ProcessV4"}, {6, false, "ProcessV6"}, {7, false, "ProcessV6"}, {8, false, "Process"},
                 {9, false, "Process"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mKind);
        TableProcessor* processor = nullptr;
        auto handler = MakeTableHandler(processor, c.mKind, TableProcessor::Numbered(2));
        testing::HostRecord host(0, 2);
        host.StartBlock(64);
        EXPECT_FALSE(handler->Process(host.Record()));  // not initialised
        ASSERT_TRUE(handler->Initialize(c.mForce));
        host.StartBlock(64);  // completes one engine block of 44 samples
        EXPECT_TRUE(handler->Process(host.Record()));
        EXPECT_TRUE(processor->WasCalled(c.mOperation));
        EXPECT_EQ(std::count(processor->mCalls.begin(), processor->mCalls.end(), std::string(c.mOperation)), 1);
    }
}

TEST(PlugInHandlerServices, ProcessAllocatesNothing)
{
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, TableProcessor::Numbered(100));
    ASSERT_TRUE(handler->Initialize(false));
    ASSERT_TRUE(handler->SetSampleRate(48000.0f));
    processor->mRecording = false;
    testing::HostRecord host(0, 2);
    auto runBlock = [&](uint32_t block) {
        host.StartBlock(256);
        for (uint32_t id = 0; id < 100; ++id)
            host.AddValue(id, static_cast<int32_t>((id * 7 + block) % 256), 0.01f * static_cast<float>(id));
        for (int32_t event = 0; event < 16; ++event)
            host.AddMidi(event * 16, 0x90);
        return handler->Process(host.Record());
    };
    for (uint32_t block = 0; block < 4; ++block)
        ASSERT_TRUE(runBlock(block));

    Norvane::testing::AllocationCounter allocations;
    for (uint32_t block = 0; block < 20; ++block)
        runBlock(block);
    EXPECT_EQ(allocations.Count(), 0);
}

TEST(PlugInHandlerServices, ParameterTrafficNeedsAnInitialisedProcessor)
{
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, TableProcessor::Numbered(4));
    ParamDescriptor desc;
    desc.mProcessorParamId = 2;
    float value = 0.0f;
    uint32_t size = 2;
    char buffer[2] = {'h', 'i'};
    EXPECT_FALSE(handler->SendParameterValue(desc, 0.5f));
    EXPECT_FALSE(handler->GetParameterValue(2, value));
    EXPECT_FALSE(handler->SetParameterData(2, buffer, size));
    EXPECT_FALSE(handler->GetParameterData(2, buffer, size));
    EXPECT_FALSE(handler->ApplyParameterPacket({2, 0, 0.5f}));
    EXPECT_TRUE(processor->mValueCalls.empty());

    ASSERT_TRUE(handler->Initialize(false));
    EXPECT_TRUE(handler->SendParameterValue(desc, 0.5f));
    EXPECT_TRUE(handler->GetParameterValue(2, value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_TRUE(handler->SetParameterData(2, buffer, size));
    ASSERT_EQ(processor->mDataCalls.size(), 1u);
    EXPECT_EQ(processor->mDataCalls[0].second, "hi");

    // A packet answers whether its parameter triggers a transition; the value is set either way.
    handler->AddTriggerTransitionParam(3);
    EXPECT_TRUE(handler->ApplyParameterPacket({3, 0, 0.75f}));
    EXPECT_FALSE(handler->ApplyParameterPacket({1, 0, 0.25f}));
    EXPECT_EQ(processor->mValueCalls.back(), std::make_pair(1u, 0.25f));

    handler->LinkSharedParam(7, 1);
    handler->LinkSharedParam(7, 2);
    EXPECT_EQ(handler->GetSharedParamLinks().at(7), 2u);
    EXPECT_FALSE(handler->IsPreProcessorParam(3));
    EXPECT_EQ(handler->GetProcessorValueCount(3), 0u);
}

TEST(PlugInHandlerServices, TerminateOnlyOnceAndOnlyWhenTheProcessorAgrees)
{
    Norvane::testing::LogCapture log({"process"});
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, TableProcessor::Numbered(4));
    ASSERT_TRUE(handler->Initialize(false));

    processor->mTerminateAnswer = false;
    EXPECT_FALSE(handler->Terminate());
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_EQ(handler->GetParamInfoMap(0).size(), 4u);

    processor->mTerminateAnswer = true;
    EXPECT_TRUE(handler->Terminate());
    EXPECT_FALSE(handler->IsInitialized());
    EXPECT_TRUE(handler->GetParamInfoMap(0).empty());
    EXPECT_EQ(handler->FindParamId("P0"), std::nullopt);

    EXPECT_FALSE(handler->Terminate());
    EXPECT_TRUE(log.Contains("ERROR : Handler is not initialized, always call initialize first"));
}

TEST(PlugInHandlerServices, AsyncLoadingIsWatchedFromKindSeven)
{
    Norvane::testing::LogCapture log({"timing"});
    JuceNorvaneLib::Performance::PerformanceManagerImpl performance;
    {
        TableProcessor* processor = nullptr;
        auto handler = MakeTableHandler(processor, 6, TableProcessor::Numbered(2), &performance);
        ASSERT_TRUE(handler->Initialize(false));
        processor->mLoading = true;
        EXPECT_FALSE(handler->CheckAsyncLoading());
        EXPECT_EQ(processor->mIsLoadingCalls, 0);
    }
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 7, TableProcessor::Numbered(2), &performance, "Kestrel3");
    ASSERT_TRUE(handler->Initialize(false));
    EXPECT_FALSE(handler->CheckAsyncLoading());
    processor->mLoading = true;
    EXPECT_TRUE(handler->CheckAsyncLoading());
    EXPECT_TRUE(handler->CheckAsyncLoading());
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    processor->mLoading = false;
    EXPECT_FALSE(handler->CheckAsyncLoading());
    EXPECT_EQ(processor->mIsLoadingCalls, 4);

    std::smatch match;
    const std::string text = log.Text();
    ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(Kestrel3: async load duration: (\d+) ms\.)"))) << text;
    const char* unit = nullptr;
    float value = -1.0f;
    ASSERT_TRUE(performance.GetNamedDataPoint("Kestrel3: async load duration", &unit, &value));
    EXPECT_STREQ(unit, "ms");
    EXPECT_EQ(value, std::stof(match[1].str()));
    EXPECT_GE(value, 3.0f);
    EXPECT_EQ(performance.GetUpdateCount("Kestrel3: async load duration"), 1u);
}

} // namespace
} // namespace Norvane::WrapperLib
