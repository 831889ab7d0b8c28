// PlugInHandler initialisation: parameters into the maps by global id, the Info by interface kind,
// feedback buffers, and the failures of each step.

#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/PrePlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/HostRecord.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/TableHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;
using testing::MakeTableHandler;
using testing::TableParameter;
using testing::TableProcessor;
using testing::TableProcessorFactory;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(PlugInHandlerInit, LearnsParametersAndHandsItselfToTheProcessor)
{
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, {{"Cutoff", 0, 0}, {"Wave", 1, 4}, {"Text", 2, 0, 256}});
    ASSERT_TRUE(handler->Initialize(false));

    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_EQ(processor->mInitHandler, handler.get());
    EXPECT_EQ(handler->FindParamId("Wave"), 1u);
    EXPECT_EQ(handler->FindParamId("Nothing"), std::nullopt);
    const ProcessorParamInfoMap& infos = handler->GetParamInfoMap(0);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos.at(1).mFlag, 4u);
    EXPECT_EQ(infos.at(2).mKind, kDataParameter);
    EXPECT_EQ(infos.at(2).mDataSize, 256u);
    EXPECT_FALSE(handler->AreAllParamsContinuous());
}

TEST(PlugInHandlerInit, RepeatedNameThrowsAfterEveryParameterWasRead)
{
    Norvane::testing::LogCapture log({"process"});
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, {{"A", 0}, {"B", 1}, {"A", 2}, {"C", 3}});
    try
    {
        handler->Initialize(false);
        FAIL() << "no exception";
    }
    catch (const CException& exception)
    {
        EXPECT_TRUE(std::regex_match(exception.what(),
                                     std::regex(R"(\[PluginHandler\] Duplicate param name found in processor during )"
                                                R"(initialisation\(Norvane::WrapperLib::PlugInHandler::Init:\d+\))")))
            << exception.what();
    }
    EXPECT_THAT(processor->mInfoRequests, ElementsAre(0u, 1u, 2u, 3u));
    EXPECT_TRUE(log.Contains("Duplicate param name: A, idx: 2, paramId:2"));
    EXPECT_FALSE(handler->IsInitialized());
    EXPECT_EQ(handler->GetParamIdMap().at("A"), 0u);  // the first entry stays
}

TEST(PlugInHandlerInit, RepeatedIdIsOnlyLoggedAndTheLaterRecordWins)
{
    Norvane::testing::LogCapture log({"process"});
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, {{"A", 5}, {"B", 5}});
    ASSERT_TRUE(handler->Initialize(false));
    EXPECT_TRUE(log.Contains("Duplicate param id: 5 for param: B, idx: 1"));
    EXPECT_EQ(handler->FindParamId("A"), 5u);
    EXPECT_EQ(handler->FindParamId("B"), 5u);
    EXPECT_STREQ(handler->GetParamInfoMap(0).at(5).mName, "B");
}

TEST(PlugInHandlerInit, IdOffsetIsAddedToTheProcessorsIds)
{
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler<PrePlugInHandler>(processor, 9, TableProcessor::Numbered(10));
    handler->SetIdOffset(100);
    ASSERT_TRUE(handler->Initialize(false));
    std::vector<uint32_t> ids;
    for (const auto& [id, info] : handler->GetParamInfoMap(0))
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(handler->FindParamId("P9"), 109u);
    EXPECT_EQ(handler->GetRebufferizer().GetParameterIdBase(), 100u);
}

TEST(PlugInHandlerInit, ReadsTheInfoRecordOfEachKind)
{
    struct Case
    {
        uint32_t mKind;
        bool mForce;
        uint32_t mExpectedVersion;
        uint32_t mExpectedFeedback;
        uint32_t mExpectedSideInputs;
        bool mExpectedFlag;
        uint32_t mExpectedSlots;
        float mExpectedMaxRate;
    };
    // Each record carries its own values: feedback 2 (kind-2 record), 3 (kind 4), 4 (kind 5), 5
    // (object); side inputs 6, 7, 8; slots 9 in the object only; the object's maximum rate 96000.
    const Case cases[] = {
        {2, false, 2, 2, 0, false, 0, 384000.0f}, {3, false, 3, 2, 0, false, 0, 384000.0f},
        {4, false, 4, 3, 6, false, 0, 384000.0f}, {5, false, 5, 4, 7, true, 0, 384000.0f},
        {6, false, 6, 5, 8, true, 9, 384000.0f},  {8, false, 8, 5, 8, true, 9, 384000.0f},
        {9, false, 9, 5, 8, true, 9, 96000.0f},   {9, true, 0, 0, 0, false, 0, 384000.0f},
        {12, false, 0, 0, 0, false, 0, 384000.0f}, {0, false, 0, 0, 0, false, 0, 384000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.mKind << (c.mForce ? " forced" : ""));
        TableProcessor* processor = nullptr;
        auto handler = MakeTableHandler(processor, c.mKind, TableProcessor::Numbered(3));
        processor->mRecordV2.mFeedbackBuffers = 2;
        processor->mRecordV2.mOutputChannels = 1;
        processor->mRecordV3.mFeedbackBuffers = 3;
        processor->mRecordV3.mExtraBuffers = 6;
        processor->mRecordV3.mOutputChannels = 1;
        processor->mRecordV4.mFeedbackBuffers = 4;
        processor->mRecordV4.mExtraBuffers = 7;
        processor->mRecordV4.mFlag = true;
        processor->mRecordV4.mOutputChannels = 1;
        processor->Object().mFeedbackBuffers = 5;
        processor->Object().mExtraBuffers = 8;
        processor->Object().mFlag = true;
        processor->Object().mMidiOutputSlots = 9;
        processor->Object().mOutputChannels = 1;
        processor->Object().mMaxSampleRate = 96000.0f;
        ASSERT_TRUE(handler->Initialize(c.mForce));

        const Info_V6& info = handler->GetInfo();
        EXPECT_EQ(info.mParameterNumber, 3u);
        EXPECT_EQ(info.mOutputChannels, 1u);
        EXPECT_EQ(info.mVersion, c.mExpectedVersion);
        EXPECT_EQ(info.mFeedbackBuffers, c.mExpectedFeedback);
        EXPECT_EQ(info.mExtraBuffers, c.mExpectedSideInputs);
        EXPECT_EQ(info.mFlag, c.mExpectedFlag);
        EXPECT_EQ(info.mMidiOutputSlots, c.mExpectedSlots);
        EXPECT_EQ(info.mMaxSampleRate, c.mExpectedMaxRate);
        EXPECT_EQ(info.mMinSampleRate, 44100.0f);
    }
}

TEST(PlugInHandlerInit, UnknownKindRunsThroughProcessV1)
{
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 12, TableProcessor::Numbered(2));
    ASSERT_TRUE(handler->Initialize(false));
    EXPECT_EQ(handler->GetInfo().mVersion, 0u);

    testing::HostRecord host(0, 2);
    host.StartBlock(64);
    EXPECT_TRUE(handler->Process(host.Record()));
    EXPECT_THAT(processor->mCalls, ElementsAre("Init", "ProcessV1"));
}

TEST(PlugInHandlerInit, FeedbackChannelsGetZeroedBuffers)
{
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 4, TableProcessor::Numbered(2));
    processor->mRecordV3.mFeedbackBuffers = 2;
    ASSERT_TRUE(handler->Initialize(false));

    const std::vector<float*>& buffers = handler->GetFeedbackBufferPointers();
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_NE(buffers[0], buffers[1]);
    for (float* buffer : buffers)
        EXPECT_TRUE(std::all_of(buffer, buffer + PlugInHandler::kFeedbackBufferSize, [](float v) { return v == 0.0f; }));
}

TEST(PlugInHandlerInit, NoParametersIsReportedAndStillSucceeds)
{
    Norvane::testing::LogCapture log({"process"});
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, {});
    EXPECT_TRUE(handler->Initialize(false));
    EXPECT_TRUE(handler->GetParamInfoMap(0).empty());
    EXPECT_TRUE(std::regex_search(log.Text(),
                                  std::regex(R"(Condition failed  => inProcessor\.GetInfo\(\)\.mParameterNumber != 0\n)"
                                             R"(in file : PlugInHandler\.cpp:\d+\n)"
                                             R"(ERROR : inProcessor\.GetInfo\(\)\.mParameterNumber empty !)")))
        << log.Text();
}

TEST(PlugInHandlerInit, FailuresLeaveTheHandlerUninitialised)
{
    Norvane::testing::LogCapture log({"process"});
    {
        PlugInHandler withoutFactory("None", 0, nullptr, nullptr);
        EXPECT_FALSE(withoutFactory.Initialize(false));
        EXPECT_TRUE(log.Contains("Processor has not been initialized"));
    }
    {
        TableProcessorFactory nullFactory([] { return nullptr; });
        PlugInHandler withoutProcessor("None", 0, &nullFactory, nullptr);
        EXPECT_EQ(withoutProcessor.GetProcessor(), nullptr);
        EXPECT_FALSE(withoutProcessor.Initialize(false));
    }
    {
        TableProcessor* processor = nullptr;
        auto handler = MakeTableHandler(processor, 9, TableProcessor::Numbered(3));
        processor->mInitAnswer = false;
        EXPECT_FALSE(handler->Initialize(false));
        EXPECT_TRUE(log.Contains("Processor init failed"));
        EXPECT_TRUE(processor->mInfoRequests.empty());
        EXPECT_FALSE(handler->IsInitialized());
    }
    {
        TableProcessor* processor = nullptr;
        auto handler = MakeTableHandler(processor, 9, TableProcessor::Numbered(5));
        processor->mUnreadableIndex = 3;
        EXPECT_FALSE(handler->Initialize(false));
        EXPECT_TRUE(log.Contains("ERROR : Processor Parameters info can not be accessed for idx 3"));
        EXPECT_FALSE(handler->IsInitialized());
        EXPECT_EQ(handler->GetParamInfoMap(0).size(), 3u);  // what was read stays
    }
}

TEST(PlugInHandlerInit, DestructionTerminatesThenDestroysTheProcessor)
{
    Norvane::testing::LogCapture log({"process"});
    bool destroyed = false;
    TableProcessor* processor = nullptr;
    auto handler = MakeTableHandler(processor, 9, TableProcessor::Numbered(2), nullptr, "Kestrel3");
    processor->mDestroyed = &destroyed;
    ASSERT_TRUE(handler->Initialize(false));
    handler.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(log.Contains("Dtor (call terminate) for plugins Kestrel3..."));
}

} // namespace
} // namespace Norvane::WrapperLib
