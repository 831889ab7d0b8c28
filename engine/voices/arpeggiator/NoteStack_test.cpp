#include "engine/voices/arpeggiator/NoteStack.h"

#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

namespace Norvane::engine {
namespace {

NoteStack FullStack()
{
    NoteStack stack;
    for (uint32_t i = 0; i < NoteStack::kCapacity; ++i)
        stack.Push(ArpNote{static_cast<uint8_t>(i), 100, 0}, false);
    return stack;
}

TEST(NoteStackTest, FullStackWithDiscardDropsOldestQuarterAndLogsNotice)
{
    Norvane::testing::LogCapture capture({"audio_engine"});
    NoteStack stack = FullStack();
    ASSERT_EQ(stack.Size(), 128u);

    EXPECT_TRUE(stack.Push(ArpNote{200, 7, 3}, true));

    ASSERT_EQ(stack.Size(), 97u);
    EXPECT_EQ(stack[0].mNote, 32);  // the 32 oldest are gone
    EXPECT_EQ(stack[95].mNote, 127);
    EXPECT_EQ(stack[96].mNote, 200);  // the new one is last
    EXPECT_EQ(stack[96].mChannel, 3);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("NoteStack is full, discarding 25% of the queue"), std::string::npos);
    EXPECT_NE(capture.Lines()[0].find("notice"), std::string::npos);
}

TEST(NoteStackTest, FullStackWithoutDiscardRefusesAndLogsError)
{
    Norvane::testing::LogCapture capture({"audio_engine"});
    NoteStack stack = FullStack();

    EXPECT_FALSE(stack.Push(ArpNote{200, 7, 3}, false));

    EXPECT_EQ(stack.Size(), 128u);
    EXPECT_EQ(stack[127].mNote, 127);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("NoteStack is full, note could not be push"), std::string::npos);
    EXPECT_NE(capture.Lines()[0].find("error"), std::string::npos);
}

TEST(NoteStackTest, RemoveMovesLaterEntriesDownAndZeroesTheFreedEntry)
{
    NoteStack stack;
    stack.Push(ArpNote{60, 1, 0}, false);
    stack.Push(ArpNote{64, 2, 1}, false);
    stack.Push(ArpNote{67, 3, 0}, false);

    stack.RemoveAt(0);

    ASSERT_EQ(stack.Size(), 2u);
    EXPECT_EQ(stack[0].mNote, 64);
    EXPECT_EQ(stack[1].mNote, 67);
    EXPECT_EQ(stack[2].mNote, 0);
    EXPECT_EQ(stack.FindKey(64, 1), 0);
    EXPECT_EQ(stack.FindKey(64, 0), NoteStack::kNotFound);  // same note, other channel: another key
    EXPECT_EQ(stack.FindNote(67), 1);
    stack.RemoveAt(5);  // beyond the count: ignored
    EXPECT_EQ(stack.Size(), 2u);
}

} // namespace
} // namespace Norvane::engine
