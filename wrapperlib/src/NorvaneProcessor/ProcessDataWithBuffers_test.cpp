// The process-data record with its own list storage: a new record, the MIDI output slot lists
// and the restoring of lists the engine redirected.

#include "wrapperlib/src/NorvaneProcessor/ProcessDataWithBuffers.h"

#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;

TEST(ProcessDataWithBuffers, ANewRecordHasEmptyListsInItsOwnStorageAndTheDefaultTransport)
{
    ProcessDataWithBuffers record;

    EXPECT_FLOAT_EQ(record.mSampleRate, 44100.0f);
    EXPECT_FLOAT_EQ(record.mTempo, 120.0f);
    EXPECT_EQ(record.mNumOutputs, 0u);
    EXPECT_EQ(record.mOutputs, nullptr);
    EXPECT_EQ(record.mInputs, nullptr);
    EXPECT_EQ(record.mValuePackets, record.Parameters());
    EXPECT_EQ(record.mMidiPackets, record.MidiInput());
    EXPECT_EQ(record.mDataPackets, record.DataParameters());
    EXPECT_EQ(record.mMidiOutputPackets, record.WritableMidiOutput());
    EXPECT_EQ(record.mNumValuePackets + record.mNumMidiPackets + record.mNumDataPackets +
                  record.mNumMidiOutputPackets + record.mNumOutputParameterPackets,
              0u);
    EXPECT_EQ(record.DataParameters()[4095].mIndex, kNoParameterIndex);
    EXPECT_EQ(record.Parameters()[16383].mIndex, kNoParameterIndex);
    EXPECT_EQ(record.FreeParameterSpace(), 16384u);
    record.mNumValuePackets = 16384;
    EXPECT_EQ(record.FreeParameterSpace(), 0u);
}

TEST(ProcessDataWithBuffers, RestoringPointsListsTheEngineRedirectedBackAtTheRecordsStorage)
{
    ProcessDataWithBuffers record;
    record.mNumMidiOutputSlots = 2;
    NorvaneMIDIPacket enginePackets[3];
    record.mMidiOutputPackets = enginePackets;
    record.mNumMidiOutputPackets = 3;
    record.mMidiOutputSlots[1]->mPackets = enginePackets;
    record.mMidiOutputSlots[1]->mPacketCount = 3;
    EXPECT_EQ(record.WritableMidiOutput(), nullptr);

    record.RestoreOutputLists();

    EXPECT_NE(record.WritableMidiOutput(), nullptr);
    EXPECT_EQ(record.mNumMidiOutputPackets, 0u);
    const ProcessDataWithBuffers::MidiOutputSlotList slot = record.GetMidiOutputSlot(1);
    ASSERT_TRUE(slot.mValid);
    EXPECT_EQ(slot.mSlot->mPackets, slot.mPackets);
    EXPECT_EQ(slot.mSlot->mPacketCount, 0u);
    EXPECT_EQ(slot.mCapacity, 1024u);
}

TEST(ProcessDataWithBuffers, SlotCountsBeyondTheFourListsAndUnknownSlotsAreReported)
{
    Norvane::testing::LogCapture log;
    ProcessDataWithBuffers record;
    record.mNumMidiOutputSlots = 5;
    record.mMidiOutputSlots[3]->mPacketCount = 7;

    record.ResetMidiOutputSlots();

    EXPECT_TRUE(log.Contains("The engine requires 5 slot midi outputs, but ProcessDataWithBuffers supports a maximum "
                             "of 4"));
    EXPECT_EQ(record.mMidiOutputSlots[3]->mPacketCount, 0u);
    EXPECT_TRUE(record.GetMidiOutputSlot(3).mValid);
    EXPECT_FALSE(record.GetMidiOutputSlot(4).mValid);
    record.mNumMidiOutputSlots = 1;
    EXPECT_FALSE(record.GetMidiOutputSlot(1).mValid);
    EXPECT_TRUE(log.Contains("Trying to access a midi output buffer for an unknown slot"));
}

} // namespace
} // namespace Norvane::WrapperLib
