#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFakes.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

using testing::FakeEngineHost;
using testing::TestInstrument;
using testing::TestParamManager;

class ProcessDataManagerTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
    Norvane::testing::LogCapture mLog;
    FakeEngineHost mHost;
};

TEST_F(ProcessDataManagerTest, NewManagerHasEmptyQueuesAndIsNotSetUp)
{
    ProcessDataManager manager;
    EXPECT_FALSE(manager.IsSetUp());
    EXPECT_TRUE(manager.isTimerRunning());
    EXPECT_EQ(manager.getTimerInterval(), 20);
    for (uint32_t slot = 0; slot < ProcessDataManager::kSlotCount; ++slot)
    {
        EXPECT_EQ(manager.GetSlotQueues(slot).mParamInputQueue.read_available(), 0u);
        EXPECT_EQ(manager.GetSlotQueues(slot).mMessageOutputQueue.ReadAvailable(), 0u);
    }
    manager.timerCallback();  // harmless before SetUp
}

TEST_F(ProcessDataManagerTest, SetUpWithoutControllerDoesNothing)
{
    ProcessDataManager manager;
    TestParamManager params;
    manager.SetUp(nullptr, &params, nullptr, nullptr);
    EXPECT_FALSE(manager.IsSetUp());
    EXPECT_FALSE(mLog.Contains("MIDI Channel"));
}

TEST_F(ProcessDataManagerTest, SetUpFindsSlotZeroReservedIdsAndLogsASecondCall)
{
    TestInstrument instrument;
    instrument.AddVstFloat("Cutoff", 0.5f);
    const uint32_t keyboardNote = instrument.AddVstFloat("KeyboardNote1", 0.0f);
    const uint32_t midiChannel = instrument.AddInternalFloat("MIDI Channel", 0.0f);
    TestParamManager params;
    params.SetSlotInstrument(0, instrument.GetId());

    ProcessDataManager manager;
    manager.SetUp(&mHost, &params, &mHost, nullptr);
    EXPECT_TRUE(manager.IsSetUp());
    EXPECT_EQ(manager.GetMidiChannelParamId(), std::optional<uint32_t>(midiChannel));
    EXPECT_EQ(manager.GetKeyboardNoteBase(), std::optional<uint32_t>(keyboardNote));
    EXPECT_FALSE(mLog.Contains("Couldn't find"));
    EXPECT_FALSE(mLog.Contains("second call"));

    manager.SetUp(&mHost, &params, &mHost, nullptr);
    EXPECT_TRUE(mLog.Contains("ProcessDataManager.cpp:"));
    EXPECT_TRUE(mLog.Contains(" [SetUp] second call to this function processDataManager::SetUp should not happen"));
    EXPECT_TRUE(manager.IsSetUp());
}

TEST_F(ProcessDataManagerTest, SetUpWithoutMidiChannelParameterLogsIt)
{
    TestInstrument instrument;
    instrument.AddVstFloat("Cutoff", 0.5f);
    TestParamManager params;
    params.SetSlotInstrument(0, instrument.GetId());

    ProcessDataManager manager;
    manager.SetUp(&mHost, &params, &mHost, nullptr);
    EXPECT_TRUE(manager.IsSetUp());
    EXPECT_FALSE(manager.GetMidiChannelParamId().has_value());
    EXPECT_TRUE(mLog.Contains("[SetUp] Couldn't find \"MIDI Channel\" reserved param."));
}

TEST_F(ProcessDataManagerTest, ClearQueuesAndFeedbackStreamsIgnoreSlotsPastTheLast)
{
    ProcessDataManager manager;
    ASSERT_TRUE(manager.GetSlotQueues(3).mGuiMidiQueue.push(Processor::NorvaneMIDIPacket{}));
    manager.ClearQueues(4, true);
    manager.ResizeFeedbackStreams(4, 2, 48000.0f);
    EXPECT_EQ(manager.GetSlotQueues(3).mGuiMidiQueue.read_available(), 1u);
    manager.ClearQueues(3, true);
    EXPECT_EQ(manager.GetSlotQueues(3).mGuiMidiQueue.read_available(), 0u);

    manager.ResizeFeedbackStreams(1, 2, 48000.0f);
    EXPECT_EQ(manager.GetSlotQueues(1).mFeedbackStreams.size(), 2u);
}

} // namespace
} // namespace Norvane::WrapperLib
