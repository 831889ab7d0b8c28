#include "engine/voices/IVoiceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvane::engine {
namespace {

using Norvane::Processor::EngineEvent;

/// Stands in for the product processor: records the voice operations and models a voice that is
/// finished once stopped, or once the test lets its release tail end.
class FakeProduct : public VoiceManager
{
public:
    struct Call
    {
        char mKind;  // S start, R release, K stop, E ended
        uint32_t mVoice;
        uint8_t mNote;
        bool mLegato;
        bool operator==(const Call&) const = default;
    };

    void StartVoice(uint32_t voice, const NoteInfo& note, bool legato) override
    {
        mCalls.push_back({'S', voice, note.mNote, legato});
        mSilent[voice] = false;
        mLastRetry = note.mRetry;
    }
    bool IsVoiceFinished(uint32_t voice) override { return mStopped[voice] || mSilent[voice]; }
    void ReleaseVoice(uint32_t voice) override { mCalls.push_back({'R', voice, mVoices[voice].mInfo.mNote, false}); }
    void StopVoice(uint32_t voice) override
    {
        mStopped[voice] = true;
        mCalls.push_back({'K', voice, mVoices[voice].mInfo.mNote, false});
    }
    void OnVoiceEnded(uint32_t voice) override
    {
        mStopped[voice] = false;
        mCalls.push_back({'E', voice, mVoices[voice].mInfo.mNote, false});
    }
    uint32_t GetFadingVoiceCount() const override { return 0; }
    TuningClient* GetNoteFilter() override { return mFilter; }

    void Event(uint8_t status, uint8_t data1, uint8_t data2)
    {
        EngineEvent event;
        event.mKind = Norvane::Processor::kEngineEventMidi;
        event.mStatus = status;
        event.mData1 = data1;
        event.mData2 = data2;
        HandleNoteEvent(event);
    }
    void On(uint8_t note, uint8_t channel = 0) { Event(static_cast<uint8_t>(0x90 | channel), note, 100); }
    void Off(uint8_t note, uint8_t velocity = 64) { Event(0x80, note, velocity); }
    void BeginBlock()
    {
        AdvanceStamp();
        ReturnProbationVoices();
    }
    /// Lets the release tail of a voice end, so that the next Update finds it finished.
    void Silence(uint32_t voice) { mSilent[voice] = true; }

    /// Voices whose record plays the note and is active.
    std::vector<uint32_t> VoicesPlaying(uint8_t note) const
    {
        std::vector<uint32_t> voices;
        for (uint32_t v = 0; v < 8; ++v)
            if (mVoices[v].mActive && mVoices[v].mInfo.mNote == note)
                voices.push_back(v);
        return voices;
    }
    std::vector<Call> Starts() const
    {
        std::vector<Call> starts;
        for (const Call& call : mCalls)
            if (call.mKind == 'S')
                starts.push_back(call);
        return starts;
    }

    std::vector<Call> mCalls;
    bool mStopped[8] = {};
    bool mSilent[8] = {};
    uint8_t mLastRetry = 0;
    TuningClient* mFilter = nullptr;
};

TEST(VoiceManager, NotesOnAnIdleInstrumentTakeVoicesInTurnAndWrap)
{
    FakeProduct voices;
    std::vector<uint32_t> taken;
    for (uint8_t k = 0; k < 10; ++k)
    {
        voices.BeginBlock();
        const uint8_t note = static_cast<uint8_t>(40 + k);
        voices.On(note);
        taken.push_back(voices.VoicesPlaying(note).at(0));
        voices.Off(note);
        voices.Silence(taken.back());
        voices.Update();
        EXPECT_TRUE(voices.GetActiveVoices().empty());
    }
    EXPECT_EQ(taken, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1}));
}

TEST(VoiceManager, SameNoteRetriggersItsOwnVoiceAfterTheStop)
{
    FakeProduct voices;
    voices.BeginBlock();
    voices.On(60);
    voices.On(62);
    voices.mCalls.clear();
    voices.On(60);
    // The voice playing 60 is stopped and the note queued on it; no other voice starts.
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'K', 0, 60, false}}));
    EXPECT_TRUE(voices.GetPending(0).mUsed);
    voices.Update();
    EXPECT_EQ(voices.Starts(), (std::vector<FakeProduct::Call>{{'S', 0, 60, false}}));
    EXPECT_EQ(voices.GetActiveVoices(), (std::vector<uint32_t>{0, 1}));
}

TEST(VoiceManager, WithoutReuseTheSameNoteTakesANewVoice)
{
    FakeProduct voices;
    voices.SetReuseSameNote(0);
    voices.BeginBlock();
    voices.On(60);
    voices.On(60);
    EXPECT_EQ(voices.VoicesPlaying(60), (std::vector<uint32_t>{0, 1}));
}

TEST(VoiceManager, FreeVoiceThatLastPlayedTheNoteIsPreferredWithoutAdvancingTheRotation)
{
    FakeProduct voices;
    voices.BeginBlock();
    voices.On(60);  // voice 0
    voices.On(62);  // voice 1
    voices.Off(60);
    voices.Silence(0);
    voices.Update();
    const uint32_t rotation = voices.GetRoundRobin();
    voices.On(60);
    EXPECT_EQ(voices.VoicesPlaying(60), (std::vector<uint32_t>{0}));
    EXPECT_EQ(voices.GetRoundRobin(), rotation);
    voices.On(64);
    EXPECT_EQ(voices.VoicesPlaying(64), (std::vector<uint32_t>{2}));
}

TEST(VoiceManager, NinthNoteInOneBlockStealsVoiceZero)
{
    FakeProduct voices;
    voices.BeginBlock();
    for (uint8_t k = 0; k < 8; ++k)
        voices.On(static_cast<uint8_t>(60 + k));
    voices.mCalls.clear();
    voices.On(80);
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'K', 0, 60, false}}));
    EXPECT_EQ(voices.GetPending(0).mNote.mNote, 80);
    voices.Update();
    EXPECT_EQ(voices.VoicesPlaying(80), (std::vector<uint32_t>{0}));
}

TEST(VoiceManager, ReleasedVoicesAreStolenFirstLowestIndexOnEqualStamps)
{
    FakeProduct voices;
    voices.BeginBlock();
    for (uint8_t k = 0; k < 8; ++k)
        voices.On(static_cast<uint8_t>(60 + k));
    voices.Off(65);  // voice 5
    voices.Off(63);  // voice 3
    voices.mCalls.clear();
    voices.On(80);
    EXPECT_EQ(voices.mCalls.at(0), (FakeProduct::Call{'K', 3, 63, false}));
    voices.On(81);
    EXPECT_EQ(voices.mCalls.at(1), (FakeProduct::Call{'K', 5, 65, false}));
}

TEST(VoiceManager, OldestHeldVoiceIsStolenAcrossBlocks)
{
    FakeProduct voices;
    for (uint8_t k = 0; k < 8; ++k)
    {
        voices.BeginBlock();
        voices.On(static_cast<uint8_t>(60 + k));
    }
    // Voice 0 ends and is taken by a new note, so voice 1 becomes the oldest.
    voices.Off(60);
    voices.Silence(0);
    voices.Update();
    voices.BeginBlock();
    voices.On(70);
    voices.mCalls.clear();
    voices.On(71);
    EXPECT_EQ(voices.mCalls.at(0), (FakeProduct::Call{'K', 1, 61, false}));
}

TEST(VoiceManager, NoteOffWhileItsNoteIsPendingDropsIt)
{
    FakeProduct voices;
    voices.BeginBlock();
    for (uint8_t k = 0; k < 9; ++k)
        voices.On(static_cast<uint8_t>(60 + k));
    voices.Off(68);
    EXPECT_FALSE(voices.GetPending(0).mUsed);
    voices.mCalls.clear();
    voices.Update();
    EXPECT_TRUE(voices.Starts().empty());
    EXPECT_EQ(voices.GetActiveVoices(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(VoiceManager, MonoReturnsToTheEarlierHeldNote)
{
    FakeProduct voices;
    voices.SetMono(1);
    voices.BeginBlock();
    voices.On(57);  // A
    voices.On(59);  // B takes over
    voices.Update();
    EXPECT_EQ(voices.VoicesPlaying(59), (std::vector<uint32_t>{0}));
    voices.Off(59);
    voices.Update();
    EXPECT_EQ(voices.VoicesPlaying(57), (std::vector<uint32_t>{0}));
    EXPECT_EQ(voices.Starts(), (std::vector<FakeProduct::Call>{{'S', 0, 57, false}, {'S', 0, 59, false}, {'S', 0, 57, false}}));
    voices.mCalls.clear();
    voices.Off(57);
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'R', 0, 57, false}}));
    EXPECT_TRUE(voices.GetVoice(0).mReleased);
}

TEST(VoiceManager, MonoLegatoTakesOverWithoutAStop)
{
    FakeProduct voices;
    voices.SetMono(1);
    voices.SetMonoLegato(1);
    voices.BeginBlock();
    voices.On(57);
    voices.On(59);
    voices.Off(59);
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'S', 0, 57, false}, {'S', 0, 59, true}, {'S', 0, 57, true}}));
    EXPECT_EQ(voices.GetActiveVoices(), (std::vector<uint32_t>{0}));
}

TEST(VoiceManager, MonoShortTapWhileTheVoiceStopsStillSoundsWithItsRelease)
{
    FakeProduct voices;
    voices.SetMono(1);
    voices.BeginBlock();
    voices.On(57);
    voices.Off(57);  // released, still ringing
    voices.On(59);   // must wait for the voice to stop
    voices.Off(59);  // key up before the voice is free
    voices.mCalls.clear();
    voices.Update();
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'E', 0, 57, false}, {'S', 0, 59, false}, {'R', 0, 59, false}}));
}

TEST(VoiceManager, UnisonGroupTakesConsecutiveVoices)
{
    FakeProduct voices;
    voices.SetMono(1);
    voices.SetVoiceCount(4);
    voices.SetUnisonSize(4);
    voices.BeginBlock();
    voices.On(60);
    EXPECT_EQ(voices.VoicesPlaying(60), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(voices.GetVoiceIndices(), (std::vector<uint32_t>{0, 1, 2, 3}));
    // Back to single voices: the other members of the group stop.
    voices.mCalls.clear();
    voices.SetUnisonSize(1);
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'K', 1, 60, false}, {'K', 2, 60, false}, {'K', 3, 60, false}}));
}

TEST(VoiceManager, StealingInAUnisonGroupStopsTheWholeGroup)
{
    FakeProduct voices;
    voices.SetUnisonSize(4);
    NoteInfo note{72, 90, 0, 0};
    voices.StopAndQueue(6, note);
    for (uint32_t v = 0; v < 8; ++v)
    {
        EXPECT_EQ(voices.mStopped[v], v >= 4) << v;
        EXPECT_EQ(voices.GetPending(v).mUsed, v >= 4) << v;
    }
    EXPECT_EQ(voices.GetPending(5).mNote.mNote, 72);
}

TEST(VoiceManager, LoweringTheVoiceCountStopsVoicesAboveIt)
{
    FakeProduct voices;
    voices.BeginBlock();
    for (uint8_t k = 0; k < 6; ++k)
        voices.On(static_cast<uint8_t>(60 + k));
    voices.mCalls.clear();
    voices.SetVoiceCount(4);
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'K', 4, 64, false}, {'K', 5, 65, false}}));
    voices.mCalls.clear();
    voices.SetVoiceCount(8);
    EXPECT_TRUE(voices.mCalls.empty());
    voices.SetVoiceCount(0);  // refused as 0: one voice remains usable
    EXPECT_EQ(voices.GetVoiceCount(), 1u);
}

TEST(VoiceManager, AllNotesOffLeavesNothingHeldOrActive)
{
    FakeProduct voices;
    voices.BeginBlock();
    for (uint8_t k = 0; k < 9; ++k)
        voices.On(static_cast<uint8_t>(60 + k));
    voices.ClearHeldNotes();
    voices.Reset();
    EXPECT_EQ(voices.GetHeldCount(), 0u);
    EXPECT_EQ(voices.GetPressCount(60), 0);
    EXPECT_TRUE(voices.GetActiveVoices().empty());
    EXPECT_FALSE(voices.GetPending(0).mUsed);
    EXPECT_EQ(voices.GetVoice(3).mLastNote, VoiceInfoT<NoteInfo>::kNoLastNote);
}

TEST(VoiceManager, HeldNoteStackKeepsPressOrderWithoutDuplicates)
{
    FakeProduct voices;
    voices.SetReuseSameNote(0);
    voices.BeginBlock();
    voices.On(60);
    voices.On(64);
    voices.On(60);
    voices.On(67);
    ASSERT_EQ(voices.GetHeldCount(), 3u);
    EXPECT_EQ(voices.GetPressCount(60), 2);
    voices.Off(64);
    ASSERT_EQ(voices.GetHeldCount(), 2u);
    EXPECT_EQ(voices.GetHeldNote(0).mNote, 60);
    EXPECT_EQ(voices.GetHeldNote(1).mNote, 67);
}

TEST(VoiceManager, CorruptDataBytesAndOtherMessagesAreIgnored)
{
    FakeProduct voices;
    voices.BeginBlock();
    voices.Event(0x90, 200, 100);  // note number beyond 127
    voices.Event(0x90, 60, 130);   // velocity beyond 127
    voices.Event(0x80, 255, 0);
    voices.Event(0xB0, 64, 127);   // controller
    voices.Event(0xE0, 0, 64);     // pitch bend
    EXPECT_TRUE(voices.mCalls.empty());
    EXPECT_EQ(voices.GetHeldCount(), 0u);
    // A note-on with velocity 0 is a note-off.
    voices.On(60);
    voices.Event(0x90, 60, 0);
    EXPECT_TRUE(voices.GetVoice(0).mReleased);
    EXPECT_EQ(voices.GetVoice(0).mInfo.mVelocity, 0);
}

TEST(VoiceManager, ReleaseVelocityAndChannelReachTheRecord)
{
    FakeProduct voices;
    voices.BeginBlock();
    voices.On(60, 5);
    EXPECT_EQ(voices.GetVoice(0).mInfo.mChannel, 5);
    EXPECT_EQ(voices.GetVoice(0).mInfo.mVelocity, 100);
    voices.Off(60, 33);
    EXPECT_EQ(voices.GetVoice(0).mInfo.mVelocity, 33);
}

class FilterOneNote : public TuningClient
{
public:
    bool ShouldFilterNote(uint8_t note, uint8_t) const noexcept override { return note == 61; }
};

TEST(VoiceManager, NotesTheTuningClientFiltersAreDropped)
{
    FakeProduct voices;
    TuningClient equalTemperament;
    voices.mFilter = &equalTemperament;
    voices.BeginBlock();
    voices.On(61);
    EXPECT_EQ(voices.VoicesPlaying(61).size(), 1u);

    FakeProduct filtered;
    FilterOneNote filter;
    filtered.mFilter = &filter;
    filtered.On(61);
    filtered.On(62);
    EXPECT_TRUE(filtered.VoicesPlaying(61).empty());
    EXPECT_EQ(filtered.GetHeldCount(), 1u);
}

TEST(VoiceManager, ActiveListStaysSortedAndUnique)
{
    FakeProduct voices;
    voices.InsertActive(4);
    voices.InsertActive(1);
    voices.InsertActive(2);
    voices.InsertActive(2);
    EXPECT_EQ(voices.GetActiveVoices(), (std::vector<uint32_t>{1, 2, 4}));
}

TEST(VoiceManager, ProbationStartKeepsTheGroupLeaderOutOfTheActiveList)
{
    FakeProduct voices;
    voices.SetUnisonSize(2);
    voices.BeginBlock();
    voices.Event(0x90, 60, 100);  // held key for the start below
    voices.Reset();
    voices.StartWithDecision(1, 2, NoteInfo{60, 100, 0, 0});
    EXPECT_EQ(voices.GetActiveVoices(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(voices.GetOverBudgetVoices(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(voices.GetRunningVoiceCount(), 2u);
    // Next block: the key is still down, so the voice is tracked as active again.
    voices.BeginBlock();
    EXPECT_EQ(voices.GetActiveVoices(), (std::vector<uint32_t>{2, 3}));
    EXPECT_TRUE(voices.GetOverBudgetVoices().empty());
}

TEST(VoiceManager, PostponedNotesAreOfferedAgainNextUpdateWhileHeld)
{
    FakeProduct voices;
    voices.BeginBlock();
    voices.Event(0x90, 60, 100);
    voices.Event(0x90, 62, 100);
    voices.Reset();
    voices.mCalls.clear();
    for (int k = 0; k < 9; ++k)
        voices.StartWithDecision(2, 0, NoteInfo{60, 100, 0, 0});
    EXPECT_EQ(voices.GetDeferredNotes().size(), 8u);  // the ninth is dropped
    EXPECT_EQ(voices.GetWaitingNoteCount(), 8u);
    EXPECT_TRUE(voices.mCalls.empty());

    FakeProduct single;
    single.BeginBlock();
    single.Event(0x90, 60, 100);
    single.Event(0x90, 62, 100);
    single.Reset();
    single.mCalls.clear();
    single.StartWithDecision(2, 0, NoteInfo{62, 100, 0, 0});
    single.StartWithDecision(2, 0, NoteInfo{64, 100, 0, 0});  // key not down: dropped when offered
    single.Update();
    EXPECT_EQ(single.Starts(), (std::vector<FakeProduct::Call>{{'S', 0, 62, false}}));
    EXPECT_EQ(single.mLastRetry, 1);
    EXPECT_TRUE(single.GetDeferredNotes().empty());
}

TEST(VoiceManager, LimiterOverBudgetMakesANewNoteSteal)
{
    FakeProduct voices;
    CpuUsageLimiter& limiter = voices.GetCpuLimiter();
    limiter.Configure(25.0f);
    limiter.SetTiming(1000.0f, 10);  // 1e5 ns = 1 % of a block
    voices.BeginBlock();
    voices.On(60);
    // One voice costs 20 %, so a second one does not fit any more.
    limiter.RecordMeasure(CpuUsageLimiter::kVoicesProcess, 2000000);
    limiter.RecordMeasure(CpuUsageLimiter::kFullProcess, 2000000);
    voices.mCalls.clear();
    voices.On(62);
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'K', 0, 60, false}}));
    EXPECT_EQ(voices.GetPending(0).mNote.mNote, 62);
}

TEST(VoiceManager, KillVoicesStopsTheStealCandidates)
{
    FakeProduct voices;
    voices.BeginBlock();
    for (uint8_t k = 0; k < 4; ++k)
        voices.On(static_cast<uint8_t>(60 + k));
    voices.Off(62);
    voices.mCalls.clear();
    voices.KillVoices(2);
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'K', 2, 62, false}, {'K', 0, 60, false}}));
    EXPECT_TRUE(voices.GetVoice(2).mStopping);
}

TEST(VoiceManager, SwitchingToMonoStopsEverySoundingVoice)
{
    FakeProduct voices;
    voices.BeginBlock();
    voices.On(60);
    voices.On(64);
    voices.mCalls.clear();
    voices.SetMono(1);
    EXPECT_EQ(voices.mCalls, (std::vector<FakeProduct::Call>{{'K', 0, 60, false}, {'K', 1, 64, false}}));
    voices.Update();
    EXPECT_TRUE(voices.GetActiveVoices().empty());
}

} // namespace
} // namespace Norvane::engine
