#include "engine/voices/arpeggiator/NoteEventList.h"

#include <gtest/gtest.h>

namespace Norvane::engine {
namespace {

dsp::EventList FullOfNoteOns()
{
    dsp::EventList list;
    for (uint32_t i = 0; i < dsp::EventList::kCapacity; ++i)
        list.PushMidi(0x90, static_cast<uint8_t>(i & 0x7F), 100);
    return list;
}

TEST(NoteEventListTest, NoteOffReplacesTheLatestNoteOnOfAFullList)
{
    dsp::EventList list = FullOfNoteOns();
    EXPECT_TRUE(AppendNoteEvent(list, 0x83, 60, 0));
    ASSERT_EQ(list.mCount, dsp::EventList::kCapacity);
    EXPECT_EQ(list.mEvents[254].mData1, 254 & 0x7F);  // the earlier note-ons keep their order
    EXPECT_EQ(list.mEvents[255].mStatus, 0x83);
    EXPECT_EQ(list.mEvents[255].mData1, 60);

    EXPECT_FALSE(AppendNoteEvent(list, 0x90, 61, 100));  // a note-on is simply dropped
    EXPECT_EQ(list.mEvents[255].mData1, 60);
}

TEST(NoteEventListTest, ZeroVelocityNoteOnCountsAsNoteOff)
{
    dsp::EventList list = FullOfNoteOns();
    EXPECT_TRUE(AppendNoteEvent(list, 0x90, 60, 0));
    EXPECT_EQ(list.mEvents[255].mData2, 0);
}

TEST(NoteEventListTest, MergeKeepsEveryNoteOffOfTheSource)
{
    dsp::EventList destination;
    for (uint32_t i = 0; i < 250; ++i)
        destination.PushMidi(0x90, static_cast<uint8_t>(i & 0x7F), 100);
    dsp::EventList source;
    for (uint8_t n = 0; n < 5; ++n)
        source.PushMidi(0x90, 100 + n, 90);
    for (uint8_t n = 0; n < 5; ++n)
        source.PushMidi(0x80, 100 + n, 0);

    MergeNoteEvents(destination, source);

    ASSERT_EQ(destination.mCount, dsp::EventList::kCapacity);
    int noteOffs = 0;
    for (const dsp::EngineEvent& event : destination)
        noteOffs += IsNoteOffEvent(event) ? 1 : 0;
    EXPECT_EQ(noteOffs, 5);
    EXPECT_EQ(destination.mEvents[255].mStatus, 0x80);
    EXPECT_EQ(destination.mEvents[255].mData1, 104);
}

TEST(NoteEventListTest, ListOfOnlyNoteOffsDropsFurtherOnes)
{
    dsp::EventList list;
    for (uint32_t i = 0; i < dsp::EventList::kCapacity; ++i)
        list.PushMidi(0x80, static_cast<uint8_t>(i & 0x7F), 0);
    EXPECT_FALSE(AppendNoteEvent(list, 0x80, 1, 0));
    EXPECT_EQ(list.mCount, dsp::EventList::kCapacity);
}

} // namespace
} // namespace Norvane::engine
