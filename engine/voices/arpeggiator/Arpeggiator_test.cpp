#include "engine/voices/arpeggiator/Arpeggiator.h"

#include "engine/tables/EngineTables.h"
#include "engine/voices/arpeggiator/ArpTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Norvane::engine {
namespace {

using testing::ArpTestHost;
using testing::EmittedNote;

// One step is a sixteenth note: 0.125 s at 120 BPM, about 125 blocks.
constexpr float kSixteenthIndex = 7.0f;
constexpr int kStepBlocks = 126;

// The arpeggiator reads the tempo tables when it is constructed, so they are built before it.
struct TablesBuilt
{
    TablesBuilt() { BuildEngineTables(); }
};

class ArpeggiatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EngineTablesReady());
        mArp.Prepare(testing::kTestSampleRate, testing::kTestBlock);
        mArp.SetNormalizedValue(dsp::IGenerator::kMidiSync, 1.0f);
        mArp.SetPlainValue(dsp::IGenerator::kRateSynced, kSixteenthIndex);
        mArp.SetPlainValue(Arpeggiator::kOffOn, 1.0f);
    }

    TablesBuilt mTablesBuilt;
    Arpeggiator mArp{"Arp"};
    ArpTestHost mHost{mArp};
};

TEST_F(ArpeggiatorTest, WithoutNotesNothingIsEmittedAndNoNoteIsShown)
{
    mHost.Blocks(3 * kStepBlocks);
    EXPECT_TRUE(mHost.mEmitted.empty());
    EXPECT_EQ(mArp.GetPlainValue(Arpeggiator::kCurrentMIDINote), 128.0f);
}

TEST_F(ArpeggiatorTest, HeldChordIsPlayedUpwardsOneNotePerStep)
{
    mHost.NoteOn(64);
    mHost.NoteOn(60);
    mHost.NoteOn(67);
    mHost.UntilNoteOns(5);
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{60, 64, 67, 60, 64}));
    const std::vector<int> blocks = mHost.NoteOnBlocks();
    EXPECT_EQ(blocks[0], 0);  // a new phrase plays at once
    for (std::size_t i = 1; i < blocks.size(); ++i)
        EXPECT_NEAR(blocks[i] - blocks[i - 1], 125.3, 1.0);
}

TEST_F(ArpeggiatorTest, RepeatNotePlaysEachPositionThreeTimes)
{
    mArp.SetPlainValue(Arpeggiator::kRepeatNote, 3.0f);
    mHost.NoteOn(60);
    mHost.NoteOn(64);
    mHost.UntilNoteOns(7);
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{60, 60, 60, 64, 64, 64, 60}));
}

TEST_F(ArpeggiatorTest, ReleasingTheSoundingKeyDuringItsRepeatsWaitsForTheNextStep)
{
    mArp.SetPlainValue(Arpeggiator::kRepeatNote, 3.0f);
    mHost.NoteOn(60);
    mHost.NoteOn(64);
    mHost.UntilNoteOns(1);
    mHost.NoteOff(60);  // 60 has two repeats left
    mHost.UntilNoteOns(7);
    // The repeats of 60 finish, then the release takes effect and the walk goes on with 64 only.
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{60, 60, 60, 64, 64, 64, 64}));
}

TEST_F(ArpeggiatorTest, PatternRepeatOneStopsAfterOnePass)
{
    mArp.SetPlainValue(Arpeggiator::kPatternRepeat, 1.0f);
    mHost.NoteOn(60);
    mHost.NoteOn(64);
    mHost.NoteOn(67);
    mHost.Blocks(12 * kStepBlocks);
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{60, 64, 67}));

    // A new phrase starts again.
    mHost.NoteOff(60);
    mHost.NoteOff(64);
    mHost.NoteOff(67);
    mHost.Block();
    mHost.NoteOn(72);
    mHost.Block();
    EXPECT_EQ(mHost.NoteOns().back(), 72);
}

TEST_F(ArpeggiatorTest, RhythmPlaysRestsAndRepeatsEveryThreeSteps)
{
    const uint8_t rhythm[] = {3, 1, 0, 1};
    ASSERT_TRUE(mArp.SetRhythmPattern(4, rhythm));
    mHost.NoteOn(60);
    mHost.Blocks(6 * kStepBlocks - 60);
    std::vector<int> steps;
    for (const int block : mHost.NoteOnBlocks())
        steps.push_back(static_cast<int>(block / 125.3 + 0.5));
    EXPECT_EQ(steps, (std::vector<int>{0, 2, 3, 5}));
}

TEST_F(ArpeggiatorTest, RhythmDataIsValidated)
{
    const uint8_t one[] = {1};
    const uint8_t tooLong[] = {3, 1, 1};
    EXPECT_FALSE(mArp.SetRhythmPattern(1, one));
    EXPECT_FALSE(mArp.SetRhythmPattern(3, tooLong));
    EXPECT_TRUE(mArp.GetRhythm().empty());
    EXPECT_TRUE(mArp.SetRhythmPattern(0, nullptr));
}

TEST_F(ArpeggiatorTest, TransposeIsClampedToTheMidiRange)
{
    mArp.SetPlainValue(Arpeggiator::kTranspose, 36.0f);
    mHost.NoteOn(120);
    mHost.Block();
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{127}));
    EXPECT_EQ(mArp.GetPlainValue(Arpeggiator::kCurrentMIDINote), 127.0f);
}

TEST_F(ArpeggiatorTest, ScaleQuantisesAroundTheRoot)
{
    mArp.SetPlainValue(Arpeggiator::kPitchScale, 1.0f);   // Major
    mArp.SetPlainValue(Arpeggiator::kScaleRootNote, 2.0f);  // D major: C# (61) is not in it
    mHost.NoteOn(63);  // D# -> D
    mHost.Block();
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{62}));
}

TEST_F(ArpeggiatorTest, VelocityAmountForcesLoudOrSoftNotes)
{
    mArp.SetPlainValue(Arpeggiator::kVelocityAmount, 1.0f);
    mHost.NoteOn(60, 40);
    mHost.Block();
    ASSERT_EQ(mHost.mEmitted.size(), 1u);
    EXPECT_EQ(mHost.mEmitted[0].velocity, 127);
}

TEST_F(ArpeggiatorTest, FullGateReleasesEachNoteJustBeforeTheNextInTheSameBlock)
{
    mArp.SetNormalizedValue(Arpeggiator::kGate, 1.0f);
    mHost.NoteOn(60);
    mHost.NoteOn(64);
    mHost.UntilNoteOns(3);
    const std::vector<EmittedNote>& e = mHost.mEmitted;
    ASSERT_EQ(e.size(), 5u);
    EXPECT_TRUE(e[0].on);
    EXPECT_FALSE(e[1].on);
    EXPECT_EQ(e[1].note, 60);
    EXPECT_TRUE(e[2].on);
    EXPECT_EQ(e[2].note, 64);
    EXPECT_EQ(e[1].block, e[2].block);
}

TEST_F(ArpeggiatorTest, ZeroGateLastsOneBlock)
{
    mArp.SetNormalizedValue(Arpeggiator::kGate, 0.0f);
    mHost.NoteOn(60);
    mHost.Blocks(3);
    const std::vector<EmittedNote>& e = mHost.mEmitted;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(e[0].on);
    EXPECT_FALSE(e[1].on);
    EXPECT_EQ(e[1].block, e[0].block + 1);
}

TEST_F(ArpeggiatorTest, HalfGateReleasesHalfwayThroughTheStep)
{
    mArp.SetNormalizedValue(Arpeggiator::kGate, 0.5f);
    mHost.NoteOn(60);
    mHost.Blocks(kStepBlocks - 10);
    const std::vector<EmittedNote>& e = mHost.mEmitted;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NEAR(e[1].block - e[0].block, 63, 2);
}

TEST_F(ArpeggiatorTest, StartOffsetSkipsTheFirstNote)
{
    mArp.SetPlainValue(Arpeggiator::kStartOffset, 1.0f);
    mHost.NoteOn(60);
    mHost.NoteOn(64);
    mHost.NoteOn(67);
    mHost.UntilNoteOns(3);
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{64, 67, 60}));
}

TEST_F(ArpeggiatorTest, SwitchingOffWhileKeysAreHeldReleasesTheArpNoteAndPlaysTheKeysDirectly)
{
    mHost.NoteOn(60);
    mHost.NoteOn(64);
    mHost.UntilNoteOns(2);  // 64 sounds
    mHost.mEmitted.clear();
    mArp.SetPlainValue(Arpeggiator::kOffOn, 0.0f);
    mHost.Block();
    const std::vector<EmittedNote>& e = mHost.mEmitted;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_FALSE(e[0].on);
    EXPECT_EQ(e[0].note, 64);
    EXPECT_TRUE(e[1].on);
    EXPECT_EQ(e[1].note, 60);
    EXPECT_TRUE(e[2].on);
    EXPECT_EQ(e[2].note, 64);
    mHost.Blocks(3 * kStepBlocks);
    EXPECT_EQ(mHost.mEmitted.size(), 3u);  // no more arpeggio
}

TEST_F(ArpeggiatorTest, OffPassesNotesStraightThrough)
{
    mArp.SetPlainValue(Arpeggiator::kOffOn, 0.0f);
    mHost.Block();
    mHost.NoteOn(60, 90, 3, 17);
    mHost.Block();
    mHost.NoteOff(60, 3);
    mHost.Block();
    const std::vector<EmittedNote>& e = mHost.mEmitted;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(e[0].on);
    EXPECT_EQ(e[0].note, 60);
    EXPECT_EQ(e[0].velocity, 90);
    EXPECT_EQ(e[0].channel, 3);
    EXPECT_FALSE(e[1].on);
}

TEST_F(ArpeggiatorTest, DuplicatedKeysOnlyUpdateVelocityUnlessAllowed)
{
    mArp.SetNormalizedValue(Arpeggiator::kHold, 1.0f);  // keys stay latched
    mHost.NoteOn(60);
    mHost.NoteOn(64);
    mHost.Block();
    mHost.NoteOn(60, 50);
    mHost.UntilNoteOns(4);
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{60, 64, 60, 64}));
    EXPECT_EQ(mArp.GetHeldNoteCount(), 2u);
    EXPECT_EQ(mArp.mHeldNotes[0].mVelocity, 50);

    Arpeggiator dup("Dup");
    dup.Prepare(testing::kTestSampleRate, testing::kTestBlock);
    dup.SetNormalizedValue(dsp::IGenerator::kMidiSync, 1.0f);
    dup.SetPlainValue(dsp::IGenerator::kRateSynced, kSixteenthIndex);
    dup.SetPlainValue(Arpeggiator::kOffOn, 1.0f);
    dup.SetPlainValue(Arpeggiator::kAllowDuplicatedNotes, 1.0f);
    ArpTestHost host(dup);
    host.NoteOn(60);
    host.NoteOn(64);
    host.NoteOn(60, 50);
    host.UntilNoteOns(3);
    EXPECT_EQ(host.NoteOns(), (std::vector<int>{60, 60, 64}));
}

TEST_F(ArpeggiatorTest, ReleasingTheLastKeyEndsTheSoundingNote)
{
    mArp.SetNormalizedValue(Arpeggiator::kGate, 1.0f);
    mHost.NoteOn(60);
    mHost.Blocks(5);
    mHost.NoteOff(60);
    mHost.Block();
    mHost.Blocks(3 * kStepBlocks);
    const std::vector<EmittedNote>& e = mHost.mEmitted;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FALSE(e[1].on);
    EXPECT_EQ(e[1].note, 60);
}

TEST_F(ArpeggiatorTest, HoldKeepsTheArpeggioAfterTheKeysAreReleased)
{
    mArp.SetNormalizedValue(Arpeggiator::kHold, 1.0f);
    mHost.NoteOn(60);
    mHost.NoteOn(67);
    mHost.Block();
    mHost.NoteOff(60);
    mHost.NoteOff(67);
    mHost.UntilNoteOns(4);
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{60, 67, 60, 67}));

    // The next chord replaces the latched one.
    mHost.NoteOn(62);
    mHost.UntilNoteOns(6);
    EXPECT_EQ(mHost.NoteOns()[4], 62);
    EXPECT_EQ(mHost.NoteOns()[5], 62);
}

TEST_F(ArpeggiatorTest, StepRetriggerRestartsTheWalkAfterTheChosenNumberOfSteps)
{
    mArp.SetPlainValue(Arpeggiator::kRetrigMode, 2.0f);
    mArp.SetPlainValue(Arpeggiator::kStepRetrigRates, 1.0f);  // every 2 steps
    mHost.NoteOn(60);
    mHost.NoteOn(64);
    mHost.NoteOn(67);
    mHost.UntilNoteOns(6);
    EXPECT_EQ(mHost.NoteOns(), (std::vector<int>{60, 64, 60, 64, 60, 64}));
}

TEST_F(ArpeggiatorTest, NoteOffsReachAFullOutputListAheadOfNoteOns)
{
    mArp.SetNormalizedValue(Arpeggiator::kGate, 0.0f);
    mHost.NoteOn(60);
    mHost.Block();

    // The next block's list is already full of other notes' note-ons.
    dsp::EventList output;
    for (uint32_t i = 0; i < dsp::EventList::kCapacity; ++i)
        output.PushMidi(0x91, static_cast<uint8_t>(i & 0x7F), 100);
    dsp::EventList input;
    dsp::ProcessContext context;
    context.mNumSamples = testing::kTestBlock;
    context.mTempo = 120.0f;
    context.mInputEvents = &input;
    context.mOutputEvents = &output;
    dsp::RunModule(mArp, context);

    ASSERT_EQ(output.mCount, dsp::EventList::kCapacity);
    const dsp::EngineEvent& last = output.mEvents[output.mCount - 1];
    EXPECT_EQ(last.mStatus, 0x80);
    EXPECT_EQ(last.mData1, 60);
}

} // namespace
} // namespace Norvane::engine
