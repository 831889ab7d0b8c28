#include "engine/voices/arpeggiator/ArpNoteSequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace Norvane::engine {
namespace {

std::vector<int> NotesOf(const std::vector<SequenceEntry>& sequence)
{
    std::vector<int> notes;
    for (const SequenceEntry& entry : sequence)
        notes.push_back(entry.mNote);
    return notes;
}

class ArpNoteSequenceTest : public ::testing::Test
{
protected:
    void Hold(std::initializer_list<int> notes)
    {
        for (const int note : notes)
            mSequence.mHeldNotes.Push(ArpNote{static_cast<uint8_t>(note), 100, 0}, true);
    }
    std::vector<int> Rebuild()
    {
        mSequence.RebuildKeepPosition(false);
        return NotesOf(mSequence.mSequence);
    }
    std::vector<uint32_t> Walk(int steps)
    {
        std::vector<uint32_t> indices;
        for (int i = 0; i < steps; ++i)
            indices.push_back(mSequence.NextIndex());
        return indices;
    }

    ArpNoteSequence mSequence;
};

TEST_F(ArpNoteSequenceTest, OrderModesSortKeepOrReverseThePlayedOrder)
{
    mSequence.SetPatterns({15});
    Hold({64, 60, 67});
    mSequence.mOrderMode = ArpNoteSequence::kOrderByNote;
    EXPECT_EQ(Rebuild(), (std::vector<int>{60, 64, 67}));
    mSequence.mOrderMode = ArpNoteSequence::kOrderAsPlayed;
    EXPECT_EQ(Rebuild(), (std::vector<int>{64, 60, 67}));
    mSequence.mOrderMode = ArpNoteSequence::kOrderReversed;
    EXPECT_EQ(Rebuild(), (std::vector<int>{67, 60, 64}));
}

TEST_F(ArpNoteSequenceTest, OctaveModesPlaceTheCopiesBeforeOrAfterOrderingOrAfterThePattern)
{
    mSequence.SetPatterns({15});
    Hold({60, 64});
    mSequence.mSpread = 2.0f;
    for (const int32_t mode : {0, 1, 2})
    {
        mSequence.mOctaveMode = mode;
        EXPECT_EQ(Rebuild(), (std::vector<int>{60, 64, 72, 76})) << "octave mode " << mode;
    }
    ASSERT_EQ(mSequence.mSequence[2].mOctaveIndex, 1);

    // Reversed order tells the modes apart: copies reversed with the notes, or appended after them.
    mSequence.mHeldNotes.Clear();
    Hold({67, 60});
    mSequence.mOrderMode = ArpNoteSequence::kOrderReversed;
    mSequence.mOctaveMode = ArpNoteSequence::kOctavesBeforeOrdering;
    EXPECT_EQ(Rebuild(), (std::vector<int>{72, 79, 60, 67}));
    mSequence.mOctaveMode = ArpNoteSequence::kOctavesAfterOrdering;
    EXPECT_EQ(Rebuild(), (std::vector<int>{60, 67, 72, 79}));

    // Whole-pattern copies repeat the pattern (alternation with the lowest note) an octave up.
    mSequence.SetPatterns({1});
    mSequence.mHeldNotes.Clear();
    Hold({60, 64, 67});
    mSequence.mOrderMode = ArpNoteSequence::kOrderByNote;
    mSequence.mOctaveMode = ArpNoteSequence::kOctavesOfWholePattern;
    EXPECT_EQ(Rebuild(), (std::vector<int>{60, 64, 60, 67, 72, 76, 72, 79}));
}

TEST_F(ArpNoteSequenceTest, FractionalSpreadAddsPartOfAnOctaveAndCopiesStopAt127)
{
    mSequence.SetPatterns({15});
    Hold({60, 62, 64, 65});
    mSequence.mSpread = 1.5f;
    EXPECT_EQ(Rebuild(), (std::vector<int>{60, 62, 64, 65, 72, 74}));

    mSequence.mHeldNotes.Clear();
    Hold({120});
    mSequence.mSpread = 3.0f;
    EXPECT_EQ(Rebuild(), (std::vector<int>{120, 127, 127}));
}

TEST_F(ArpNoteSequenceTest, PatternKeysOrderSixNotes)
{
    mSequence.SetPatterns({4, 12});
    Hold({60, 61, 62, 63, 64, 65});
    EXPECT_EQ(Rebuild(), (std::vector<int>{60, 65, 61, 64, 62, 63}));  // key 4: 0 5 1 4 2 3
    mSequence.SelectPattern(1);
    EXPECT_EQ(mSequence.mCurrentPatternId, 12);
    EXPECT_EQ(Rebuild(), (std::vector<int>{60, 61, 64, 63, 62, 64, 61, 62, 65, 64, 63, 65}));
}

TEST_F(ArpNoteSequenceTest, ProgressModesWalkAndCountPasses)
{
    mSequence.SetPatterns({15});
    mSequence.mProgressMode = SequenceStepGenerator::kProgressUpDown;
    mSequence.Reset();
    Hold({60, 64, 67});
    mSequence.RebuildKeepPosition(false);
    std::vector<uint32_t> indices;
    std::vector<uint32_t> passes;
    for (int i = 0; i < 9; ++i)
    {
        indices.push_back(mSequence.NextIndex());
        passes.push_back(mSequence.mCycleCount);
    }
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 1, 0, 1, 2, 1, 0}));
    EXPECT_EQ(passes, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1, 1, 1, 2}));

    mSequence.mProgressMode = SequenceStepGenerator::kProgressDown;
    mSequence.Reset();
    Hold({60, 64, 67});
    mSequence.RebuildKeepPosition(false);
    EXPECT_EQ(Walk(6), (std::vector<uint32_t>{2, 1, 0, 2, 1, 0}));
    EXPECT_EQ(mSequence.mCycleCount, 2u);
}

TEST_F(ArpNoteSequenceTest, StartOffsetShiftsTheWalk)
{
    mSequence.SetPatterns({15});
    mSequence.mRepeatCount = 2;
    mSequence.SetStartOffset(3);  // 3 played steps = 1 position with each position played twice
    EXPECT_EQ(mSequence.mOffset, 1u);
    mSequence.Reset();
    EXPECT_EQ(mSequence.mRepeatIndex, 1u);
    Hold({60, 64, 67});
    mSequence.RebuildKeepPosition(false);
    EXPECT_EQ(Walk(4), (std::vector<uint32_t>{1, 2, 0, 1}));
}

TEST_F(ArpNoteSequenceTest, RemovingTheCurrentNoteWhileAscendingPlaysTheNoteThatFollowedIt)
{
    mSequence.SetPatterns({15});
    mSequence.Reset();
    Hold({60, 64, 67});
    mSequence.RebuildKeepPosition(false);
    Walk(2);  // plays 60, then 64
    mSequence.mCurrentEntry = mSequence.mSequence[1];
    mSequence.mHasCurrent = true;

    mSequence.mHeldNotes.RemoveAt(static_cast<uint32_t>(mSequence.mHeldNotes.FindNote(64)));
    mSequence.RebuildKeepPosition(true);

    EXPECT_EQ(mSequence.mSequence[mSequence.NextIndex()].mNote, 67);
}

TEST_F(ArpNoteSequenceTest, AddingANoteKeepsTheWalkOnTheCurrentNote)
{
    mSequence.SetPatterns({15});
    mSequence.Reset();
    Hold({60, 67});
    mSequence.RebuildKeepPosition(false);
    Walk(2);  // 60, 67
    mSequence.mCurrentEntry = mSequence.mSequence[1];
    mSequence.mHasCurrent = true;

    Hold({64});
    mSequence.RebuildKeepPosition(true);

    EXPECT_EQ(mSequence.mPosition, 2);
    EXPECT_EQ(mSequence.mSequence[mSequence.NextIndex()].mNote, 60);
}

} // namespace
} // namespace Norvane::engine
