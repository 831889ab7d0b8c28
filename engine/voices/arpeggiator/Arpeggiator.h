// Arpeggiator: turns incoming MIDI note-ons and note-offs into a rhythmic stream of note events.
//
// It is a generator: the IGenerator base supplies the clock (one step per block at control rate,
// tempo-synced or free), and the arpeggiator plays one note of its current note sequence at every
// cycle start. It keeps three note stacks (keys physically down, notes taking part in the arpeggio,
// note-offs still owed), builds the sequence through the ArpNoteSequence base (order, octave copies,
// melodic pattern) and shapes each played note: start offset, note repeat, transpose, random octave,
// scale quantisation, velocity shaping, random velocity, gate length, rests from a rhythmic pattern,
// retrigger by bar, step count or new note, hold and latch. With "OffOn" at 0 it passes the notes
// straight through.
//
// Input: the MIDI events of the context's input list (read in UpdateParameters). Output: note events
// appended at sample offset 0 to the context's output list (with note-off priority, see
// NoteEventList.h). Modulation inputs: 0 rate, 1 gate, 2 transpose, 3 spread, 4 velocity amount,
// 5 random amount, 6 start offset, 7 pattern repeat (each read once per block). No audio outputs.
//
// The owner may set a note helper (counts the voices playing a note), a tempo override for each
// block, a bar-retrigger table, a pattern table and a rhythmic pattern (set-up operations, except
// SetRhythmPattern and SetTempoOverride, which are allocation-free).
//
// Threading and real time: as IGenerator. Construction and the table set-ups allocate; every block
// operation runs on the audio thread without allocation for chords of ordinary size (the lists
// reserve 512 entries), without locks and without throwing.
#pragma once

#include "engine/dsp/generators/IGenerator.h"
#include "engine/tables/NoteOrderRegistry.h"
#include "engine/voices/arpeggiator/ArpNoteSequence.h"
#include "engine/voices/arpeggiator/BarReseter.h"
#include "engine/voices/arpeggiator/NoteStack.h"
#include "engine/voices/arpeggiator/ScaleQuantiser.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Norvane::engine {

/// One entry of a pattern table: the pattern id with the progress, octave and order modes it sets.
using PatternTableEntry = ArpPatternRecord;

class Arpeggiator : public dsp::IGenerator, public ArpNoteSequence
{
public:
    /// Tells the arpeggiator how many voices play a note number now.
    class INoteHelper
    {
    public:
        virtual uint8_t CountPlaying(uint8_t note) = 0;

    protected:
        ~INoteHelper() = default;
    };

    /// Own parameters, after the generator's 14.
    enum Param : uint32_t
    {
        kOffOn = kNumBaseParams,
        kSpread,
        kHold,
        kHoldMode,
        kAllowDuplicatedNotes,
        kRepeatNote,
        kGate,
        kRetrigMode,
        kBarRetrigRates,
        kStepRetrigRates,
        kTranspose,
        kVelocityAmount,
        kRandomAmount,
        kStartOffset,
        kProgressMode,
        kMelodicPattern,
        kOctaveMode,
        kPatternRepeat,
        kPitchScale,
        kUserScale,
        kScaleRootNote,
        kCurrentStepPhaseInRhythmicPattern,
        kCurrentMIDINote,
        kNumArpParams
    };
    static constexpr uint32_t kNumParams = kNumArpParams;

    /// Modulation inputs.
    enum Input : uint32_t
    {
        kInputRate = 0,
        kInputGate,
        kInputTranspose,
        kInputSpread,
        kInputVelocity,
        kInputRandom,
        kInputStartOffset,
        kInputPatternRepeat,
        kNumInputs
    };

    /// "RetrigMode" values.
    static constexpr int32_t kRetrigFree = 0;
    static constexpr int32_t kRetrigByBar = 1;
    static constexpr int32_t kRetrigBySteps = 2;
    static constexpr int32_t kRetrigByNewNote = 3;

    /// "CurrentMIDINote" when no note sounds.
    static constexpr float kNoMidiNote = 128.0f;
    /// "CurrentStepPhaseInRhythmicPattern" without a rhythm.
    static constexpr float kNoRhythmPhase = 16.0f;

    /// The note the arpeggiator sounds.
    struct PlayingNote
    {
        uint8_t mSequenceNote = 0;
        uint8_t mSequenceVelocity = 0;
        uint8_t mChannel = 0;
        uint8_t mOutputNote = 0;
    };

    explicit Arpeggiator(std::string name);
    ~Arpeggiator() override;

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(dsp::ProcessContext& context) override;
    /// The generator's restart, then Restart and the one-block restart pulse.
    void ResetState(bool full) override;
    bool Render(dsp::ProcessContext& context) override;

    /// Starts the walk over: step counter, rhythm and sequence position, pass count, direction.
    void Restart() noexcept;

    /// "BarRetrigRates" becomes one step per entry (bars); the table drives the bar clock. Set-up.
    void SetBarRetrigTable(const std::vector<float>& rates);
    /// Installs a pattern table: "MelodicPattern" selects an entry, which also decides progress,
    /// octave and order mode ("ProgressMode" and "OctaveMode" are then ignored). Set-up.
    void SetPatternTable(std::span<const PatternTableEntry> entries);
    /// Rhythm data: size 0 clears it (every step plays); otherwise byte 0 is the step count L
    /// (L < size) and bytes 1..L the steps (1 plays, anything else rests). False when refused.
    bool SetRhythmPattern(uint32_t size, const uint8_t* bytes) noexcept;

    void SetNoteHelper(INoteHelper* helper) noexcept { mNoteHelper = helper; }
    /// The tempo the clock follows in the next block instead of the host's.
    void SetTempoOverride(float tempo) noexcept
    {
        mTempoOverride = tempo;
        mUseTempoOverride = true;
    }

    /// A note-on went out and its note-off is still owed.
    bool IsNoteSounding() const noexcept { return mSounding && !mNoteOffSent; }
    const PlayingNote& GetPlayingNote() const noexcept { return mPlayingNote; }
    /// True for exactly one block after a restart of the clock (ResetState).
    bool HasRestarted() const noexcept { return mRestarted; }
    /// Number of notes taking part in the arpeggio (held or latched).
    uint32_t GetHeldNoteCount() const noexcept { return mHeldNotes.Size(); }
    bool IsActive() const noexcept { return mActive != 0; }
    const std::vector<uint8_t>& GetRhythm() const noexcept { return mRhythm; }

private:
    static std::vector<dsp::ModuleParam> MakeOwnParams();

    bool CanPlay() const noexcept;
    bool PassLimitReached() const noexcept;
    void ApplyProgressMode(int32_t mode) noexcept;
    float InputValue(const dsp::ProcessContext& context, uint32_t input) const noexcept;
    uint32_t NextRandom() noexcept;
    void ApplyStartOffset(const dsp::ProcessContext& context) noexcept;

    void Emit(dsp::EventList* out, uint8_t status, uint8_t channel, uint8_t note, uint8_t velocity) noexcept;
    /// The note-off of the sounding note, once (a released note is not released again).
    void EmitSoundingNoteOff(dsp::EventList* out, uint8_t velocity) noexcept;
    void EmitSoundingNoteOff(dsp::EventList* out) noexcept { EmitSoundingNoteOff(out, mPlayingNote.mSequenceVelocity); }
    void SetNoMidiNote() noexcept;
    void SetOutput(uint32_t index, float plain) noexcept;

    void NoteOn(dsp::EventList* out, const dsp::ProcessContext& context, uint8_t note, uint8_t velocity, uint8_t channel);
    void NoteOff(const dsp::EngineEvent& event, dsp::EventList* out, bool fromStep);
    void RebuildFromPressedKeys();
    void ReleaseLatchedNotes(dsp::EventList* out);
    void PlayNextNote(dsp::EventList* out, const dsp::ProcessContext& context);

    NoteStack mPressedKeys;
    NoteStack mPendingNoteOffs;
    uint32_t mRandomState = 0;
    uint8_t mOctaveCount = 1;
    int32_t mActive = 1;
    uint32_t mStepCounter = 0;
    uint8_t mRepeatNote = 0;
    float mGateLength = 0.0f;
    bool mNoteOffSent = false;
    float mLastCycleCount = 0.0f;
    PlayingNote mPlayingNote;
    bool mSounding = false;
    bool mHoldOn = false;
    INoteHelper* mNoteHelper = nullptr;
    bool mRestarted = false;
    bool mRestartFresh = false;
    bool mForceRelease = false;
    bool mDeferredNoteOff = false;
    dsp::EngineEvent mDeferredEvent;
    bool mHoldAddMode = false;
    bool mHoldModeChanged = false;
    std::vector<uint8_t> mRhythm;
    uint64_t mRhythmPosition = 0;
    bool mRestReleased = false;
    dsp::BarReseter mBarReseter;
    bool mNoteOnThisBlock = false;
    bool mRetrigOnNextStep = false;
    std::vector<int32_t> mStepRetrigTable;
    float mRandomAmount = 0.0f;
    float mGateRandom = 0.0f;
    float mGateRandomThreshold = 0.0f;
    float mTempoOverride = 0.0f;
    bool mUseTempoOverride = false;
    float mLastSpreadMod = 0.0f;
    bool mRebuildPending = false;
    ScaleQuantiser mScale;
    std::vector<int32_t> mScaleMasks;
    std::vector<PatternTableEntry> mPatternTable;
};

} // namespace Norvane::engine
