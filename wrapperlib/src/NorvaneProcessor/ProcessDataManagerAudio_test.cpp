#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/testsupport/HostProcessData.h"

#include <gtest/gtest.h>

#include <memory>

namespace Norvane::WrapperLib {
namespace {

using Norvane::testing::HostProcessData;

Processor::Info_V6 InfoOfVersion(uint32_t version, uint32_t feedbackBuffers = 0)
{
    Processor::Info_V6 info(version);
    info.mFeedbackBuffers = feedbackBuffers;
    return info;
}

class SetUpAudioTest : public ::testing::Test
{
protected:
    Norvane::testing::LogCapture mLog{"process"};
    std::unique_ptr<ProcessDataWithBuffers> mData = std::make_unique<ProcessDataWithBuffers>();
};

TEST_F(SetUpAudioTest, StereoBusesReachTheEngineOfAVersionedProcessor)
{
    HostProcessData host({2, 1}, {2}, 64);
    ProcessDataManager::SetUpAudio(host.Data(), *mData, InfoOfVersion(6), nullptr);
    EXPECT_EQ(mData->mNumFrames, 64u);
    ASSERT_EQ(mData->mNumInputs, 2u);
    EXPECT_EQ(mData->mInputs[0], host.Input(0, 0));
    EXPECT_EQ(mData->mInputs[1], host.Input(0, 1));
    ASSERT_EQ(mData->mNumOutputs, 2u);
    EXPECT_EQ(mData->mOutputs[1], host.Output(0, 1));
    ASSERT_EQ(mData->mNumExtraBuffers, 1u);
    EXPECT_EQ(mData->mExtraBuffers[0], host.Input(1, 0));
    EXPECT_EQ(mData->mExtraBuffers[1], nullptr);
}

TEST_F(SetUpAudioTest, VersionZeroProcessorGetsNoInput)
{
    HostProcessData host({2}, {2}, 32);
    ProcessDataManager::SetUpAudio(host.Data(), *mData, InfoOfVersion(0), nullptr);
    EXPECT_EQ(mData->mNumInputs, 0u);
    EXPECT_EQ(mData->mInputs[0], nullptr);
    EXPECT_EQ(mData->mNumOutputs, 2u);
}

TEST_F(SetUpAudioTest, NullFirstInputPointerGivesNoInputAndDropsTheLastBlocksPointers)
{
    HostProcessData host({2}, {2}, 32);
    ProcessDataManager::SetUpAudio(host.Data(), *mData, InfoOfVersion(6), nullptr);
    ASSERT_EQ(mData->mNumInputs, 2u);
    host.Data().inputs[0].channelBuffers32[0] = nullptr;
    ProcessDataManager::SetUpAudio(host.Data(), *mData, InfoOfVersion(6), nullptr);
    EXPECT_EQ(mData->mNumInputs, 0u);
    EXPECT_EQ(mData->mInputs[0], nullptr);
    EXPECT_EQ(mData->mInputs[1], nullptr);
}

TEST_F(SetUpAudioTest, SideInputWithoutMainInputIsFedFromBusZero)
{
    HostProcessData host({2}, {2}, 32);
    mData->mNumExtraBuffers = 2;
    mData->mNumInputs = 0;
    ProcessDataManager::SetUpAudio(host.Data(), *mData, InfoOfVersion(6), nullptr);
    EXPECT_EQ(mData->mNumInputs, 0u);
    ASSERT_EQ(mData->mNumExtraBuffers, 2u);
    EXPECT_EQ(mData->mExtraBuffers[0], host.Input(0, 0));
    EXPECT_EQ(mData->mExtraBuffers[1], host.Input(0, 1));
}

TEST_F(SetUpAudioTest, MoreThanTwoChannelsAreLoggedAndTheFirstTwoHandedOver)
{
    HostProcessData host({3, 4}, {8}, 32);
    ProcessDataManager::SetUpAudio(host.Data(), *mData, InfoOfVersion(6), nullptr);
    EXPECT_TRUE(mLog.Contains("[SetUpAudio] nb of channels not supported: 8"));
    EXPECT_TRUE(mLog.Contains("[SetUpAudio] nb of channels not supported: 3"));
    EXPECT_TRUE(mLog.Contains("[SetUpAudio] nb of aux channels not supported: 4"));
    ASSERT_EQ(mData->mNumOutputs, 2u);
    EXPECT_EQ(mData->mOutputs[0], host.Output(0, 0));
    EXPECT_EQ(mData->mOutputs[1], host.Output(0, 1));
    EXPECT_EQ(mData->mNumInputs, 2u);
    ASSERT_EQ(mData->mNumExtraBuffers, 2u);
    EXPECT_EQ(mData->mExtraBuffers[1], host.Input(1, 1));
}

TEST_F(SetUpAudioTest, NoOutputBusIsLoggedAndLeavesNoChannels)
{
    HostProcessData host({2}, {}, 32);
    ProcessDataManager::SetUpAudio(host.Data(), *mData, InfoOfVersion(6), nullptr);
    EXPECT_TRUE(mLog.Contains("[SetUpAudio] no output bus ..."));
    EXPECT_EQ(mData->mNumOutputs, 0u);
    EXPECT_EQ(mData->mNumInputs, 0u);
    EXPECT_EQ(mData->mNumFrames, 32u);
}

TEST_F(SetUpAudioTest, FeedbackBuffersComeFromTheHandler)
{
    HostProcessData host({}, {2}, 32);
    float first[4] = {};
    float second[4] = {};
    float* feedback[2] = {first, second};
    ProcessDataManager::SetUpAudio(host.Data(), *mData, InfoOfVersion(6, 2), feedback);
    EXPECT_EQ(mData->mNumFeedbackBuffers, 2u);
    EXPECT_EQ(mData->mFeedbackBuffers, feedback);
    EXPECT_EQ(mData->mNumInputs, 0u);
}

} // namespace
} // namespace Norvane::WrapperLib
