#include "engine/voices/arpeggiator/MultiArp.h"

#include "engine/dsp/ParamNameBuffer.h"
#include "engine/tables/EngineTables.h"
#include "engine/voices/arpeggiator/ArpTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Norvane::engine {
namespace {

using testing::ArpTestHost;
using testing::EmittedNote;
using Multi = MultiArp<0>;

constexpr uint32_t kOwn = Multi::kNumChildParams;
// Eighth-note steps of the arpeggiators ("RateSynced" index 12).
constexpr float kEighthIndex = 12.0f;

uint32_t ArpIndex(uint32_t k, uint32_t local)
{
    return MasterGenerator::kNumParams + k * Arpeggiator::kNumParams + local;
}

class CountingListener : public MultiArpListener
{
public:
    void OnArpeggiatorRestart() override { ++mRestarts; }
    void OnArpeggiatorStop() override { ++mStops; }
    int mRestarts = 0;
    int mStops = 0;
};

class MultiArpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildEngineTables());
        mMulti = std::make_unique<Multi>("MultiArp");
        mMulti->Prepare(testing::kTestSampleRate, testing::kTestBlock);
        // A fast master clock (10 Hz free = 2400 BPM for the arpeggiators): an eighth-note step
        // lasts about 12.5 blocks.
        mMulti->SetNormalizedValue(dsp::IGenerator::kRateUnSynced, 1.0f);
        for (uint32_t k = 0; k < Multi::kNumArps; ++k)
            mMulti->SetPlainValue(ArpIndex(k, dsp::IGenerator::kRateSynced), kEighthIndex);
        mMulti->SetVoiceView(mVoices, 8);
        mHost = std::make_unique<ArpTestHost>(*mMulti);
    }

    void SetOwn(uint32_t own, float plain) { mMulti->SetPlainValue(kOwn + own, plain); }

    std::string Name(uint32_t index)
    {
        char text[256];
        dsp::ParamNameBuffer buffer(text, sizeof(text), 1);
        mMulti->GetParameterName(index, buffer);
        return std::string(text, buffer.mLength);
    }

    VoiceInfoT<NoteInfo> mVoices[8];
    std::unique_ptr<Multi> mMulti;
    std::unique_ptr<ArpTestHost> mHost;
};

TEST_F(MultiArpTest, FlatRangeHas225ParametersAndSoloIsNotCounted)
{
    EXPECT_EQ(Multi::kNumChildParams, 199u);
    EXPECT_EQ(Multi::kNumParams, 225u);  // 120 to 344 in the product's numbering
    EXPECT_EQ(mMulti->GetNumOwnParams(), 27u);
    EXPECT_EQ(Name(0), "MultiArp_Master_Mode");
    EXPECT_EQ(Name(14), "MultiArp_Arpeggiator1_Mode");
    EXPECT_EQ(Name(34), "MultiArp_Arpeggiator1_Gate");
    EXPECT_EQ(Name(162), "MultiArp_InternalNotesForwarder_Mode");
    EXPECT_EQ(Name(198), "MultiArp_InternalNotesForwarder_CurrentMIDINote");
    EXPECT_EQ(Name(199), "MultiArp_Enable");
    EXPECT_EQ(Name(219), "MultiArp_MasterGate");
    EXPECT_EQ(Name(223), "MultiArp_Arpeggiator4_GateMultiplier");
    EXPECT_EQ(Name(Multi::kNumParams - 1), "MultiArp_Feedback");
    EXPECT_EQ(mMulti->GetOwnParam(Multi::kSolo).mName, "Solo");
}

TEST_F(MultiArpTest, ArpeggiatorsAreConfiguredAndTheForwarderKeepsItsDefaults)
{
    for (uint32_t k = 0; k < Multi::kNumArps; ++k)
    {
        Arpeggiator& arp = mMulti->GetArp(k);
        EXPECT_EQ(arp.GetParam(Arpeggiator::kSpread).mMin, 1.0f);
        EXPECT_EQ(arp.GetParam(Arpeggiator::kSpread).mMax, 5.0f);
        EXPECT_EQ(arp.GetPlainValue(Arpeggiator::kSpread), 1.0f);
        EXPECT_FLOAT_EQ(arp.GetPlainValue(Arpeggiator::kGate), 0.01f);
        EXPECT_EQ(arp.GetPlainValue(dsp::IGenerator::kMode), 2.0f);
        EXPECT_EQ(arp.GetPlainValue(dsp::IGenerator::kMidiSync), 1.0f);
        EXPECT_EQ(arp.GetPlainValue(Arpeggiator::kAllowDuplicatedNotes), 1.0f);
        EXPECT_EQ(arp.GetSyncTable().size(), 13u);
        EXPECT_EQ(arp.GetParam(Arpeggiator::kBarRetrigRates).mNumSteps, 9.0f);
        EXPECT_EQ(arp.GetParam(Arpeggiator::kMelodicPattern).mNumSteps, 30.0f);
    }
    Arpeggiator& forwarder = mMulti->GetForwarder();
    EXPECT_EQ(forwarder.GetPlainValue(Arpeggiator::kOffOn), 0.0f);
    EXPECT_EQ(forwarder.GetParam(Arpeggiator::kMelodicPattern).mNumSteps, 16.0f);
    EXPECT_EQ(forwarder.GetSyncTable().size(), 9u);
}

TEST_F(MultiArpTest, ScaleAndPatternParametersAreForwarded)
{
    mMulti->SetNormalizedValue(kOwn + Multi::kPitchScale, 0.25f);
    mMulti->SetNormalizedValue(kOwn + Multi::kArpPattern + 1, 0.5f);
    for (uint32_t k = 0; k < Multi::kNumArps; ++k)
    {
        EXPECT_EQ(mMulti->GetArp(k).GetNormalizedValue(Arpeggiator::kPitchScale), 0.25f);
        EXPECT_EQ(mMulti->GetArp(k).GetPlainValue(Arpeggiator::kMelodicPattern), k == 1 ? 15.0f : 0.0f);
    }
    EXPECT_EQ(mMulti->GetForwarder().GetNormalizedValue(Arpeggiator::kPitchScale), 0.0f);
}

TEST_F(MultiArpTest, DisabledPassesNotesThroughAtOffsetZero)
{
    mHost->Block();
    mHost->NoteOn(60, 99, 2, 17);
    dsp::EventList output;
    dsp::ProcessContext context;
    context.mNumSamples = testing::kTestBlock;
    context.mInputEvents = &mHost->mInput;
    context.mOutputEvents = &output;
    dsp::RunModule(*mMulti, context);
    ASSERT_EQ(output.mCount, 1u);
    EXPECT_EQ(output.mEvents[0].mStatus, 0x92);
    EXPECT_EQ(output.mEvents[0].mData1, 60);
    EXPECT_EQ(output.mEvents[0].mData2, 99);
    EXPECT_EQ(output.mEvents[0].mSampleOffset, 0u);
    EXPECT_FALSE(mMulti->IsActive());
}

TEST_F(MultiArpTest, RetrigChoicesMapToRetrigModeAndBarRate)
{
    struct Case
    {
        float retrig;
        float mode;
        float barRate;
    };
    const Case cases[] = {{2.0f, 1.0f, 0.0f}, {10.0f, 1.0f, 8.0f}, {0.0f, 0.0f, 8.0f}, {1.0f, 3.0f, 8.0f}};
    Arpeggiator& arp = mMulti->GetArp(0);
    for (const Case& c : cases)
    {
        SetOwn(Multi::kArpRetrig, c.retrig);
        mHost->Block();
        EXPECT_EQ(arp.GetPlainValue(Arpeggiator::kRetrigMode), c.mode) << "retrig " << c.retrig;
        EXPECT_EQ(arp.GetPlainValue(Arpeggiator::kBarRetrigRates), c.barRate) << "retrig " << c.retrig;
    }
}

TEST_F(MultiArpTest, MasterGateTimesMultiplierGivesTheArpeggiatorGate)
{
    mMulti->SetNormalizedValue(kOwn + Multi::kMasterGate, 0.4f);
    SetOwn(Multi::kArpGateMultiplier, 2.0f);
    SetOwn(Multi::kArpGateMultiplier + 1, 0.5f);
    mHost->Block();
    EXPECT_FLOAT_EQ(mMulti->GetArp(0).GetNormalizedValue(Arpeggiator::kGate), 0.8f);
    EXPECT_FLOAT_EQ(mMulti->GetArp(1).GetNormalizedValue(Arpeggiator::kGate), 0.2f);
}

TEST_F(MultiArpTest, HalfMasterGateWithMultiplierTwoPlaysLegato)
{
    SetOwn(Multi::kEnable, 1.0f);
    SetOwn(Multi::kArpEnable + 1, 1.0f);
    mMulti->SetNormalizedValue(kOwn + Multi::kMasterGate, 0.5f);
    SetOwn(Multi::kArpGateMultiplier + 1, 2.0f);
    mHost->Block();
    EXPECT_EQ(mMulti->GetArp(1).GetNormalizedValue(Arpeggiator::kGate), 1.0f);

    mHost->NoteOn(60);
    mHost->NoteOn(64);
    mHost->UntilNoteOns(3, 200);
    const std::vector<EmittedNote>& e = mHost->mEmitted;
    ASSERT_EQ(mHost->NoteOns(), (std::vector<int>{60, 64, 60}));
    // Each note-off comes in the block of the next note-on, just before it.
    for (std::size_t i = 0; i + 1 < e.size(); ++i)
        if (!e[i].on)
        {
            EXPECT_TRUE(e[i + 1].on);
            EXPECT_EQ(e[i].block, e[i + 1].block);
        }
}

TEST_F(MultiArpTest, EnablingAnArpeggiatorSilencesDirectVoicesThenArpeggiatesTheHeldKeys)
{
    mHost->NoteOn(60);
    mHost->NoteOn(67);
    mHost->Block();
    ASSERT_EQ(mHost->NoteOns(), (std::vector<int>{60, 67}));  // passed through
    mVoices[0].mInfo = NoteInfo{60, 100, 0, 0};
    mVoices[0].mActive = true;
    mVoices[1].mInfo = NoteInfo{67, 100, 0, 0};
    mVoices[1].mActive = true;
    mHost->mEmitted.clear();

    SetOwn(Multi::kEnable, 1.0f);
    SetOwn(Multi::kArpEnable + 1, 1.0f);
    mHost->Blocks(40);

    // The multi-arpeggiator releases the sounding voices, and so does arpeggiator 2 when it takes
    // the held keys over (the second note-off of a note finds no voice); then the arpeggio starts.
    const std::vector<EmittedNote>& e = mHost->mEmitted;
    ASSERT_GE(e.size(), 5u);
    EXPECT_FALSE(e[0].on);
    EXPECT_EQ(e[0].note, 60);
    EXPECT_FALSE(e[1].on);
    EXPECT_EQ(e[1].note, 67);
    std::size_t firstOn = 0;
    while (firstOn < e.size() && !e[firstOn].on)
        ++firstOn;
    ASSERT_LT(firstOn, e.size());
    EXPECT_EQ(e[firstOn].note, 60);
    EXPECT_EQ(e[firstOn].block, e[0].block);
    const std::vector<int> ons = mHost->NoteOns();
    ASSERT_GE(ons.size(), 3u);
    EXPECT_EQ(std::vector<int>(ons.begin(), ons.begin() + 3), (std::vector<int>{60, 67, 60}));
    EXPECT_TRUE(mMulti->IsActive());
}

TEST_F(MultiArpTest, SoloLetsOnlyTheSoloedArpeggiatorThroughAndReleasesTheOthers)
{
    SetOwn(Multi::kEnable, 1.0f);
    for (uint32_t k = 0; k < Multi::kNumArps; ++k)
    {
        SetOwn(Multi::kArpEnable + k, 1.0f);
        SetOwn(Multi::kArpGateMultiplier + k, 2.0f);
        mMulti->GetArp(k).SetPlainValue(Arpeggiator::kTranspose, static_cast<float>(k));  // tells them apart
    }
    mMulti->SetNormalizedValue(kOwn + Multi::kMasterGate, 1.0f);
    mHost->NoteOn(60);
    mHost->Blocks(5);
    ASSERT_EQ(mHost->NoteOns(), (std::vector<int>{60, 61, 62, 63}));
    mHost->mEmitted.clear();

    SetOwn(Multi::kArpSolo + 2, 1.0f);
    mHost->Blocks(60);

    std::vector<int> offs;
    for (const EmittedNote& e : mHost->mEmitted)
    {
        if (e.on)
            EXPECT_EQ(e.note, 62);
        else if (e.block == mHost->mEmitted.front().block)
            offs.push_back(e.note);
    }
    EXPECT_EQ(offs, (std::vector<int>{60, 61, 63}));
    EXPECT_GE(mHost->NoteOns().size(), 2u);
}

TEST_F(MultiArpTest, DisablingAnArpeggiatorReleasesItsNoteOnce)
{
    SetOwn(Multi::kEnable, 1.0f);
    SetOwn(Multi::kArpEnable, 1.0f);
    SetOwn(Multi::kArpEnable + 1, 1.0f);
    mMulti->SetNormalizedValue(kOwn + Multi::kMasterGate, 1.0f);
    SetOwn(Multi::kArpGateMultiplier, 1.0f);
    mHost->NoteOn(60);
    mHost->Blocks(3);
    ASSERT_TRUE(mMulti->GetArp(0).IsNoteSounding());
    mHost->mEmitted.clear();

    SetOwn(Multi::kArpEnable, 0.0f);
    mHost->Block();
    EXPECT_EQ(mMulti->GetPassThroughIndex(), 0);
    EXPECT_FALSE(mMulti->IsPendingOff(0));
    int offs = 0;
    for (const EmittedNote& e : mHost->mEmitted)
        offs += (!e.on && e.note == 60) ? 1 : 0;
    EXPECT_EQ(offs, 1);
    mHost->mEmitted.clear();
    mHost->Block();
    EXPECT_TRUE(mHost->mEmitted.empty());
}

TEST_F(MultiArpTest, SwitchingEnableOnFocusesTheLowestEnabledArpeggiator)
{
    SetOwn(Multi::kArpEnable + 1, 1.0f);
    SetOwn(Multi::kArpEnable + 3, 1.0f);
    mHost->Block();
    SetOwn(Multi::kEnable, 1.0f);
    mHost->Block();
    EXPECT_EQ(mMulti->GetPassThroughIndex(), 1);
    EXPECT_FALSE(mMulti->IsFlushPending());
    EXPECT_TRUE(mMulti->IsActive());
}

TEST_F(MultiArpTest, CollectKeepsNoteOffsWhenTheOutputIsAlmostFull)
{
    dsp::EventList& out = mMulti->GetOutEvents();
    for (uint32_t i = 0; i < 250; ++i)
        out.PushMidi(0x90, static_cast<uint8_t>(i & 0x7F), 100);
    dsp::EventList& list = mMulti->GetArpEvents(0);
    for (uint8_t n = 0; n < 8; ++n)
        list.PushMidi(0x90, 100 + n, 90);
    list.PushMidi(0x80, 90, 0);
    list.PushMidi(0x80, 91, 0);
    mMulti->SetNormalizedValue(kOwn + Multi::kArpEnable, 1.0f);

    mMulti->CollectArpEvents(0, mMulti->GetArp(0));

    EXPECT_EQ(out.mCount, 256u);
    EXPECT_EQ(list.mCount, 0u);
    EXPECT_EQ(out.mEvents[254].mData1, 90);
    EXPECT_EQ(out.mEvents[255].mData1, 91);
    EXPECT_EQ(out.mEvents[255].mStatus, 0x80);
}

TEST_F(MultiArpTest, ListenerHearsOneStopWhenTheLastKeyIsReleased)
{
    CountingListener listener;
    mMulti->SetListener(&listener);
    SetOwn(Multi::kEnable, 1.0f);
    SetOwn(Multi::kArpEnable + 1, 1.0f);
    SetOwn(Multi::kArpEnable + 3, 1.0f);
    mHost->NoteOn(60);
    mHost->NoteOn(64);
    mHost->Blocks(30);
    EXPECT_GE(listener.mRestarts, 1);
    mHost->NoteOff(60);
    mHost->Block();
    EXPECT_EQ(listener.mStops, 0);
    mHost->NoteOff(64);
    mHost->Blocks(10);
    EXPECT_EQ(listener.mStops, 1);

    SetOwn(Multi::kEnable, 0.0f);
    mHost->Block();
    EXPECT_EQ(listener.mStops, 2);  // becoming inactive also stops the arpeggio
}

} // namespace
} // namespace Norvane::engine
