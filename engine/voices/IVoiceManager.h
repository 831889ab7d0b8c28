// IVoiceManager: allocates the engine's voices to the notes of the MIDI input.
//
// The product processor derives from it and implements the voice operations (StartVoice,
// IsVoiceFinished, ReleaseVoice, StopVoice, OnVoiceEnded, and the limiter's GetFadingVoiceCount);
// the manager decides which voice plays a note, steals voices when all are busy, retriggers the
// voice already playing a note, queues a note on a voice that must first finish stopping, plays
// monophonically (with last-note priority, optionally legato, optionally as a stacked unison
// group) and follows the CPU usage limiter, which may start a note on probation, postpone it or
// force a steal.
//
// Voices form groups of mUnisonSize consecutive indices; a note always takes a whole group.
//
// Calling order per block (the product processor's job):
//     AdvanceStamp(); ReturnProbationVoices();
//     HandleNoteEvent(e) for each note message of the block, in order;
//     Update(); render mActiveVoices / mVoiceIndices; KillVoices(n) with the limiter's count.
// All-notes-off: ClearHeldNotes() then Reset().
//
// Threading: audio thread only, no locks. Real time: every container has its capacity reserved at
// construction, so no operation allocates; nothing throws. MIDI data bytes that are not valid
// (128 or above) are dropped where they enter, in HandleNoteEvent.
#pragma once

#include "engine/voices/CpuUsageLimiter.h"
#include "engine/voices/NoteInfo.h"
#include "engine/voices/TuningClient.h"
#include "processorsdk/include/EngineEvent.h"

#include <cstdint>
#include <vector>

namespace Norvane::engine {

/// First base of every voice manager; no operations of its own.
class IVoiceManagerBase
{
public:
    virtual ~IVoiceManagerBase() = default;
};

template <uint32_t NumVoices, typename VoiceInfo, uint32_t Version>
class IVoiceManager : public IVoiceManagerBase, public CpuUsageLimiter::Target
{
public:
    static constexpr uint32_t kNumVoices = NumVoices;
    static constexpr uint32_t kNumNotes = 128;
    using Note = typename VoiceInfo::NoteType;
    using Voice = VoiceInfo;

    /// A note waiting for its voice to finish stopping.
    struct PendingNote
    {
        Note mNote{};
        bool mUsed = false;
    };

    IVoiceManager();
    ~IVoiceManager() override = default;

    // --- operations in slot order ---
    /// Stops the voice quickly and marks it stopping.
    virtual void KillVoice(uint32_t voice);
    /// The voice to steal: the oldest released voice, else the oldest voice, else voice 0.
    virtual uint32_t FindStealCandidate();
    uint32_t GetActiveVoiceCount() const override;
    uint32_t GetRunningVoiceCount() const override;
    uint32_t GetWaitingNoteCount() const override;
    /// Makes the voice sound the note; legato takes over without restarting envelopes.
    virtual void StartVoice(uint32_t voice, const Note& note, bool legato) = 0;
    /// True when the voice is silent or has been stopped.
    virtual bool IsVoiceFinished(uint32_t voice) = 0;
    /// Note-off to the voice (the release velocity is in its record).
    virtual void ReleaseVoice(uint32_t voice) = 0;
    /// The tuning client asked about every note-on; none by default.
    virtual TuningClient* GetNoteFilter();
    /// Stops the voice quickly.
    virtual void StopVoice(uint32_t voice) = 0;
    /// The voice has been found finished.
    virtual void OnVoiceEnded(uint32_t voice) = 0;
    /// Forgets all voices and pending notes.
    virtual void Reset();
    virtual void NoteOn(const Note& note);
    virtual void PolyNoteOn(const Note& note);
    virtual void MonoNoteOn(const Note& note);
    virtual void StealVoiceForNote(const Note& note);
    virtual void NoteOff(const Note& note);
    virtual void PolyNoteOff(const Note& note);
    virtual void MonoNoteOff(const Note& note);
    /// Fills the voice's record and starts it.
    virtual void AssignVoice(uint32_t voice, const Note& note, bool legato);
    /// AssignVoice on every voice of the group, advancing the rotation once per voice.
    virtual void AssignGroup(uint32_t voice, const Note& note, bool legato);
    virtual void ReleaseAssignedVoice(uint32_t voice);
    /// Per-block bookkeeping after the block's note messages.
    virtual void Update();
    /// Stops count voices chosen by FindStealCandidate.
    virtual void KillVoices(uint32_t count);

    // --- non-virtual operations ---
    /// Entry point for every MIDI message of a block; only note messages are handled.
    void HandleNoteEvent(const Norvane::Processor::EngineEvent& event);
    void SetVoiceCount(uint32_t count);
    void SetMono(uint32_t mono);
    void SetUnisonSize(uint32_t size);
    void SetMonoLegato(uint32_t legato) noexcept { mMonoLegato = legato; }
    void SetReuseSameNote(uint32_t reuse) noexcept { mReuseSameNote = reuse; }
    /// Stops every voice of the voice's group and queues the note on each.
    void StopAndQueue(uint32_t voice, const Note& note);
    /// Sorted, duplicate-free insert into mActiveVoices.
    void InsertActive(uint32_t voice);
    /// Starts, puts on probation or postpones according to the limiter's decision.
    void StartWithDecision(uint32_t decision, uint32_t voice, const Note& note);
    /// Block start: every probation voice whose key is still down becomes active again.
    void ReturnProbationVoices();
    /// Block start: one more block for the start stamps.
    void AdvanceStamp() noexcept { ++mStampCounter; }
    /// All-notes-off: forget the held keys (call Reset afterwards).
    void ClearHeldNotes() noexcept;

    const Voice& GetVoice(uint32_t voice) const noexcept { return mVoices[voice]; }
    const Voice* GetVoices() const noexcept { return mVoices; }
    const std::vector<uint32_t>& GetActiveVoices() const noexcept { return mActiveVoices; }
    const std::vector<uint32_t>& GetVoiceIndices() const noexcept { return mVoiceIndices; }
    const std::vector<uint32_t>& GetOverBudgetVoices() const noexcept { return mOverBudgetVoices; }
    const std::vector<Note>& GetDeferredNotes() const noexcept { return mDeferredNotes; }
    const PendingNote& GetPending(uint32_t voice) const noexcept { return mPending[voice]; }
    uint64_t GetHeldCount() const noexcept { return mHeldCount; }
    const Note& GetHeldNote(uint64_t position) const noexcept { return mHeldNotes[position]; }
    uint8_t GetPressCount(uint8_t note) const noexcept { return mPressCount[note]; }
    uint32_t GetVoiceCount() const noexcept { return mVoiceCount; }
    uint32_t GetUnisonSize() const noexcept { return mUnisonSize; }
    uint32_t IsMono() const noexcept { return mMono; }
    uint32_t GetRoundRobin() const noexcept { return mRoundRobin; }
    CpuUsageLimiter& GetCpuLimiter() noexcept { return mCpuLimiter; }

protected:
    uint32_t GroupStart(uint32_t voice) const noexcept { return voice - voice % mUnisonSize; }
    /// The group starting at groupStart fits inside the eight voices.
    bool GroupFits(uint32_t groupStart) const noexcept { return groupStart + mUnisonSize - 1 < kNumVoices; }
    void StopVoiceAndMark(uint32_t voice);
    void RemoveActive(uint32_t voice) noexcept;
    void InsertOverBudget(uint32_t voice);
    void PushDeferred(const Note& note);
    bool AnyKeyDown() const noexcept;

    Note mHeldNotes[kNumNotes] = {};
    uint64_t mHeldCount = 0;
    uint8_t mPressCount[kNumNotes] = {};
    Voice mVoices[kNumVoices] = {};
    std::vector<uint32_t> mActiveVoices;
    std::vector<uint32_t> mVoiceIndices;
    PendingNote mPending[kNumVoices] = {};
    CpuUsageLimiter mCpuLimiter;
    std::vector<Note> mDeferredNotes;
    std::vector<uint32_t> mOverBudgetVoices;
    uint32_t mRoundRobin = 0;
    uint32_t mVoiceCount = kNumVoices;
    uint8_t mUnisonSize = 1;
    uint64_t mStampCounter = 1;
    uint32_t mMono = 0;
    uint32_t mMonoLegato = 0;
    uint32_t mReuseSameNote = 1;
};

/// The engine's voice manager.
using VoiceManager = IVoiceManager<8, VoiceInfoT<NoteInfo>, 1>;
extern template class IVoiceManager<8, VoiceInfoT<NoteInfo>, 1>;

} // namespace Norvane::engine
