#include "wrapperlib/src/NorvaneProcessor/ProcessDataManager.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFakes.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/TableHandler.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/testsupport/HostProcessData.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include "pluginterfaces/vst/ivstevents.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

using Steinberg::Vst::Event;
using testing::FakeEngineHost;
using testing::TestInstrument;
using testing::TestParamManager;

Processor::NorvaneMIDIPacket Packet(uint8_t status, uint8_t data1, uint8_t data2, uint32_t sampleOffset = 0)
{
    Processor::NorvaneMIDIPacket packet;
    packet.mStatus = status;
    packet.mData1 = data1;
    packet.mData2 = data2;
    packet.mSampleOffset = sampleOffset;
    return packet;
}

std::vector<uint8_t> Statuses(const ProcessDataWithBuffers& data)
{
    std::vector<uint8_t> statuses;
    for (uint32_t i = 0; i < data.mNumMidiPackets; ++i)
        statuses.push_back(data.mMidiPackets[i].mStatus);
    return statuses;
}

class ProcessDataManagerMidiTest : public ::testing::Test
{
protected:
    // The "midi" lines are written at notice and info levels: the tests that read them enable them.
    explicit ProcessDataManagerMidiTest(std::initializer_list<std::string> debugCategories = {"midi"})
        : mLog(debugCategories)
    {
        mInstrument.AddVstFloat("Cutoff", 0.5f);
        mMidiChannel = mInstrument.AddInternalFloat("MIDI Channel", 0.0f);
        mParams.SetSlotInstrument(0, mInstrument.GetId());
        mManager.SetUp(&mHost, &mParams, &mHost, nullptr);
        mHandler = testing::MakeTableHandler(mProcessor, 9, {{"Drive", 0, 0}});
        mData = std::make_unique<ProcessDataWithBuffers>();
    }

    void SetUpMidi(int32_t& status) { mManager.SetUpMidi(mProcess.Data(), *mData, 0, *mHandler, status); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Norvane::testing::LogCapture mLog;
    FakeEngineHost mHost;
    TestInstrument mInstrument;
    TestParamManager mParams;
    ProcessDataManager mManager;
    testing::TableProcessor* mProcessor = nullptr;
    std::unique_ptr<PlugInHandler> mHandler;
    std::unique_ptr<ProcessDataWithBuffers> mData;
    Norvane::testing::HostProcessData mProcess{{}, {2}, 128};
    uint32_t mMidiChannel = 0;
};

TEST_F(ProcessDataManagerMidiTest, HostNotesBecomePacketsWithTheirOffsetAndTruncatedVelocity)
{
    mProcess.InputEvents().AddNoteOn(17, 2, 60, 0.5f);
    mProcess.InputEvents().AddNoteOff(40, 2, 60, 1.0f);
    int32_t status = 0;
    SetUpMidi(status);
    ASSERT_EQ(mData->mNumMidiPackets, 2u);
    const Processor::NorvaneMIDIPacket& on = mData->mMidiPackets[0];
    EXPECT_EQ(on.mStatus, 0x92);
    EXPECT_EQ(on.mData1, 60);
    EXPECT_EQ(on.mData2, 63);  // (int)(0.5 * 127) truncates
    EXPECT_EQ(on.mSampleOffset, 17u);
    EXPECT_EQ(on.mByteCount, 3u);
    EXPECT_EQ(mData->mMidiPackets[1].mStatus, 0x82);
    EXPECT_EQ(mData->mMidiPackets[1].mData2, 127);
    EXPECT_EQ(mData->mMidiPackets[1].mSampleOffset, 40u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mManager.GetHeldNoteCount(0), 0);
}

TEST_F(ProcessDataManagerMidiTest, EventsWithoutAnEnginePacketAreLoggedAndDropped)
{
    struct Case
    {
        uint16_t mType;
        uint32_t mDataType;
        uint8_t mFirstByte;
        const char* mLine;
    };
    const Case cases[] = {
        {Event::kDataEvent, 1, 0xB3, "Receive CC event : ignored"},
        {Event::kDataEvent, 1, 0xC0, "Receive Program change event : already processed in processor"},
        {Event::kDataEvent, 1, 0xE1, "Receive Pitchbend event : ignored"},
        {Event::kDataEvent, 0, 0x90, "Receive Sysex Data : ignored"},
        {Event::kDataEvent, 1, 0x40, "SteinbergToNorvaneMIDIPacket"},
        {Event::kNoteExpressionValueEvent, 0, 0, "This case is not handled here, steinberg event type is 4"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mLine);
        uint8_t bytes[3] = {test.mFirstByte, 1, 2};
        Event event{};
        event.type = test.mType;
        event.data.type = test.mDataType;
        event.data.size = 3;
        event.data.bytes = bytes;
        Processor::NorvaneMIDIPacket packet;
        EXPECT_FALSE(ProcessDataManager::SteinbergToNorvaneMIDIPacket(event, packet));
        EXPECT_TRUE(mLog.Contains(test.mLine));
    }
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.sampleOffset = 5;
    pressure.polyPressure.channel = 1;
    pressure.polyPressure.pitch = 64;
    pressure.polyPressure.pressure = 1.0f;
    Processor::NorvaneMIDIPacket packet;
    ASSERT_TRUE(ProcessDataManager::SteinbergToNorvaneMIDIPacket(pressure, packet));
    EXPECT_EQ(packet.mStatus, 0xA1);
    EXPECT_EQ(packet.mData1, 64);
    EXPECT_EQ(packet.mData2, 127);
    EXPECT_EQ(packet.mSampleOffset, 5u);
}

TEST_F(ProcessDataManagerMidiTest, MidiChannelParameterSelectsOneChannel)
{
    mHost.SetValue(0, mMidiChannel, ParamValue(0.25f));  // (int)(0.25 * 16) = 4: channel index 3
    for (Steinberg::int16 channel = 0; channel < 16; ++channel)
        mProcess.InputEvents().AddNoteOn(0, channel, 60, 1.0f);
    int32_t status = 0;
    SetUpMidi(status);
    EXPECT_EQ(Statuses(*mData), std::vector<uint8_t>{0x93});
    EXPECT_TRUE(mLog.Contains("Note on channel 3 - selected channel = 4"));

    mHost.SetValue(0, mMidiChannel, ParamValue(0.0f));
    mData->mNumMidiPackets = 0;
    SetUpMidi(status);
    EXPECT_EQ(mData->mNumMidiPackets, 16u);
}

TEST_F(ProcessDataManagerMidiTest, FirstNoteWaitsForTheSwitchAndIsReplayedFirst)
{
    ASSERT_TRUE(mManager.GetSlotQueues(0).mGuiMidiQueue.push(Packet(0xB0, 7, 100)));
    mProcess.InputEvents().AddNoteOn(30, 0, 60, 1.0f);
    int32_t status = ProcessDataManager::kMidiStatusWaitForNote;
    SetUpMidi(status);
    EXPECT_EQ(Statuses(*mData), std::vector<uint8_t>{0xB0});
    EXPECT_EQ(status, ProcessDataManager::kMidiStatusSwitchRequested);
    EXPECT_EQ(mManager.GetSlotQueues(0).mPendingMidiQueue.read_available(), 1u);

    // While the switch is requested everything waits, the GUI queue is left alone.
    ASSERT_TRUE(mManager.GetSlotQueues(0).mGuiMidiQueue.push(Packet(0xB0, 1, 5)));
    mProcess.InputEvents().Clear();
    mProcess.InputEvents().AddNoteOff(12, 0, 60, 0.0f);
    mData->mNumMidiPackets = 0;
    SetUpMidi(status);
    EXPECT_EQ(mData->mNumMidiPackets, 0u);
    EXPECT_EQ(mManager.GetSlotQueues(0).mPendingMidiQueue.read_available(), 2u);
    EXPECT_EQ(mManager.GetSlotQueues(0).mGuiMidiQueue.read_available(), 1u);

    // The mixer switched processors: pending first (offsets 0), then GUI, then host.
    status = 0;
    mProcess.InputEvents().Clear();
    mProcess.InputEvents().AddNoteOn(3, 0, 64, 1.0f);
    SetUpMidi(status);
    EXPECT_EQ(Statuses(*mData), (std::vector<uint8_t>{0x90, 0x80, 0xB0, 0x90}));
    EXPECT_EQ(mData->mMidiPackets[0].mData1, 60);
    EXPECT_EQ(mData->mMidiPackets[0].mSampleOffset, 0u);
    EXPECT_EQ(mData->mMidiPackets[1].mSampleOffset, 0u);
    EXPECT_EQ(mData->mMidiPackets[3].mSampleOffset, 3u);
    EXPECT_TRUE(mManager.IsNoteHeld(0, 64));
    EXPECT_FALSE(mManager.IsNoteHeld(0, 60));
    EXPECT_EQ(mManager.GetHeldNoteCount(0), 1);
}

TEST_F(ProcessDataManagerMidiTest, ReleasesOnlyStatusPassesNoteOffsButKeepsTheHeldNotes)
{
    int32_t status = ProcessDataManager::kMidiStatusReleasesOnly;
    EXPECT_TRUE(mManager.AddMidiPacket(0, *mHandler, *mData, Packet(0x90, 60, 100), status, false));
    EXPECT_FALSE(mManager.AddMidiPacket(0, *mHandler, *mData, Packet(0xB0, 1, 2), status, false));
    EXPECT_FALSE(mManager.AddMidiPacket(0, *mHandler, *mData, Packet(0x90, 61, 0), status, false));
    EXPECT_EQ(Statuses(*mData), std::vector<uint8_t>{0x90});
    EXPECT_EQ(mData->mMidiPackets[0].mData1, 61);
    EXPECT_EQ(mManager.GetHeldNoteCount(0), 1);
    EXPECT_TRUE(mManager.IsNoteHeld(0, 60));
    EXPECT_EQ(status, ProcessDataManager::kMidiStatusReleasesOnly);
}

TEST_F(ProcessDataManagerMidiTest, OverfullHostEventListTakesOnlyTheRoomLeft)
{
    mData->mNumMidiPackets = ProcessDataWithBuffers::kMidiInputCapacity - 2;
    for (int i = 0; i < 5; ++i)
        mProcess.InputEvents().AddNoteOn(i, 0, static_cast<Steinberg::int16>(40 + i), 1.0f);
    int32_t status = 0;
    SetUpMidi(status);
    EXPECT_TRUE(mLog.Contains(" [SetUpMidi] too many midi messages in input, overflow, some message are ignored"));
    EXPECT_EQ(mData->mNumMidiPackets, ProcessDataWithBuffers::kMidiInputCapacity);
    EXPECT_EQ(mManager.GetHeldNoteCount(0), 2);
}

// With the "midi" lines off, as a release configuration has them.
class ProcessDataManagerMidiQuietTest : public ProcessDataManagerMidiTest
{
protected:
    ProcessDataManagerMidiQuietTest()
        : ProcessDataManagerMidiTest({})
    {
    }
};

TEST_F(ProcessDataManagerMidiQuietTest, MidiSetUpAndOutputValuesAllocateNothing)
{
    mHost.SetValue(0, mMidiChannel, ParamValue(0.0f));
    for (int i = 0; i < 64; ++i)
        mProcess.InputEvents().AddNoteOn(i, 0, static_cast<Steinberg::int16>(i), 1.0f);
    Processor::ParameterValuePacket value;
    value.mIndex = 0;
    int32_t status = 0;
    SetUpMidi(status);  // the log learns its categories on first use
    status = ProcessDataManager::kMidiStatusWaitForNote;
    {
        Norvane::testing::AllocationCounter allocations;
        for (int block = 0; block < 4; ++block)
        {
            mData->mNumMidiPackets = 0;
            SetUpMidi(status);
            status = 0;
            mManager.AddParameterPacketOnOutputQueue(value, 1);
        }
        EXPECT_EQ(allocations.Count(), 0);
    }
    EXPECT_EQ(mManager.GetHeldNoteCount(0), 64);
    EXPECT_EQ(mManager.GetSlotQueues(1).mParamOutputQueue.read_available(), 4u);
}

TEST(ProcessDataManagerMidiOutput, EnginePacketsBecomeHostEvents)
{
    Event event{};
    ASSERT_TRUE(ProcessDataManager::MIDIPacketToSteinbergEvent(Packet(0xE3, 0x00, 0x40, 9), event, 0));
    EXPECT_EQ(event.type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(event.sampleOffset, 9);
    EXPECT_EQ(event.busIndex, 0);
    EXPECT_EQ(event.midiCCOut.controlNumber, 129);
    EXPECT_EQ(event.midiCCOut.channel, 3);
    EXPECT_EQ(event.midiCCOut.value, 0);
    EXPECT_EQ(event.midiCCOut.value2, 64);

    event = {};
    ASSERT_TRUE(ProcessDataManager::MIDIPacketToSteinbergEvent(Packet(0x91, 60, 0), event, 0));
    EXPECT_EQ(event.type, Event::kNoteOffEvent);
    EXPECT_EQ(event.noteOff.channel, 1);
    EXPECT_EQ(event.noteOff.pitch, 60);
    EXPECT_EQ(event.noteOff.velocity, 0.0f);

    event = {};
    ASSERT_TRUE(ProcessDataManager::MIDIPacketToSteinbergEvent(Packet(0x90, 60, 127), event, 0x105));
    EXPECT_EQ(event.type, Event::kNoteOnEvent);
    EXPECT_EQ(event.noteOn.channel, 5);  // the override byte of the channel word is set
    EXPECT_FLOAT_EQ(event.noteOn.velocity, 1.0f);

    struct Case
    {
        Processor::NorvaneMIDIPacket mPacket;
        uint8_t mControl;
        int8_t mValue;
        int8_t mValue2;
    };
    const Case controllers[] = {
        {Packet(0xA0, 64, 90), 131, 64, 90},
        {Packet(0xB2, 7, 100), 7, 100, 0},
        {Packet(0xD0, 33, 0), 128, 33, 0},
    };
    for (const Case& test : controllers)
    {
        event = {};
        ASSERT_TRUE(ProcessDataManager::MIDIPacketToSteinbergEvent(test.mPacket, event, 0));
        EXPECT_EQ(event.midiCCOut.controlNumber, test.mControl);
        EXPECT_EQ(event.midiCCOut.value, test.mValue);
        EXPECT_EQ(event.midiCCOut.value2, test.mValue2);
    }

    for (uint8_t status : {uint8_t{0xC0}, uint8_t{0xF0}, uint8_t{0x40}})
    {
        event = {};
        EXPECT_FALSE(ProcessDataManager::MIDIPacketToSteinbergEvent(Packet(status, 5, 0), event, 0));
    }
}

} // namespace
} // namespace Norvane::WrapperLib
