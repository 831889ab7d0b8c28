// ArpNoteSequence: turns the notes an arpeggiator holds into the note sequence it plays, and walks
// that sequence.
//
// Building: the held notes are copied (each as a SequenceEntry with octave index 0), given octave
// copies according to the spread (before ordering, after ordering, or as copies of the whole
// pattern: mOctaveMode), ordered (by note number, as played, or reversed: mOrderMode) and
// re-arranged by the current melodic pattern, a note-order generator of the engine's registry
// chosen by pattern id. Walking: NextIndex advances through the sequence in the progress mode of
// the SequenceStepGenerator base; RebuildKeepPosition rebuilds after a note change and keeps the
// walk on the note it was playing.
//
// The lists reserve 512 entries at construction, the held notes are a fixed NoteStack and the
// ordering is an in-place stable insertion sort, so ordinary chords cause no allocation on the
// audio thread. SetPatterns is a set-up operation (it may allocate).
#pragma once

#include "engine/voices/arpeggiator/NoteStack.h"
#include "engine/voices/arpeggiator/SequenceStepGenerator.h"

#include <cstdint>
#include <vector>

namespace Norvane::engine {

/// One step of a built sequence: a held note, or its copy octaveIndex octaves up.
struct SequenceEntry
{
    uint8_t mNote = 0;
    uint8_t mVelocity = 0;
    uint8_t mChannel = 0;
    uint8_t mOctaveIndex = 0;

    /// The same sequence note: equal note numbers and octave indices.
    bool IsSameNote(const SequenceEntry& other) const noexcept
    {
        return mNote == other.mNote && mOctaveIndex == other.mOctaveIndex;
    }
};

class ArpNoteSequence : public SequenceStepGenerator
{
public:
    /// A melodic pattern: appends, for a count n, the indices 0..n-1 in its order.
    using PatternFunction = void (*)(unsigned short, std::vector<unsigned short>&);

    /// Octave modes ("OctaveMode").
    static constexpr int32_t kOctavesBeforeOrdering = 0;
    static constexpr int32_t kOctavesOfWholePattern = 1;
    static constexpr int32_t kOctavesAfterOrdering = 2;
    /// Order modes.
    static constexpr int32_t kOrderByNote = 0;
    static constexpr int32_t kOrderAsPlayed = 1;
    static constexpr int32_t kOrderReversed = 2;

    static constexpr int32_t kAscendingPatternId = 15;
    /// The random pattern that draws a new order at every pass.
    static constexpr int32_t kReshufflingPatternId = 18;
    static constexpr std::size_t kReservedEntries = 512;

    ArpNoteSequence();

    /// Starts the walk at offset / repeat count positions (offset counted in played steps).
    void SetStartOffset(uint32_t offset) override;

    /// Installs the pattern functions of the ids, in order (ids 0-18 of the note-order registry);
    /// the first becomes the current pattern, mCurrentPatternId is left as it was. Set-up only.
    void SetPatterns(const std::vector<int32_t>& ids);
    /// Makes pattern i of the installed list current (with its id); i must be in the list.
    void SelectPattern(std::size_t index) noexcept;
    std::size_t GetPatternCount() const noexcept { return mPatterns.size(); }

    /// Builds the sequence of count notes into out (emptied by the caller) with the spread s.
    void Build(uint32_t count, const ArpNote* notes, std::vector<SequenceEntry>& out, float spread);
    /// Appends octave copies of the first n entries of list: whole octaves 1..octaves-1, then the
    /// first extra entries at octave `octaves`. Note numbers stop at 127.
    static void ExpandOctaves(uint32_t octaves, uint32_t extra, uint32_t n, std::vector<SequenceEntry>& list);
    /// Advances the walk one step and returns the index of the sequence entry to play (mLength > 0).
    uint32_t NextIndex() noexcept;
    /// Rebuilds mSequence from mHeldNotes; with keep, the walk stays on the note last played (or,
    /// when that note is gone, moves so that the next step plays the note that took its place).
    void RebuildKeepPosition(bool keep);
    /// Empties held notes and sequence and restarts the walk.
    void Reset() noexcept;

    std::vector<PatternFunction> mPatterns;
    std::vector<int32_t> mPatternIds;
    PatternFunction mCurrentPattern = nullptr;
    int32_t mCurrentPatternId = kAscendingPatternId;
    std::vector<unsigned short> mIndexList;
    std::vector<SequenceEntry> mWorkList;
    int32_t mOctaveMode = kOctavesBeforeOrdering;
    int32_t mOrderMode = kOrderByNote;
    NoteStack mHeldNotes;
    std::vector<SequenceEntry> mSequence;
    SequenceEntry mCurrentEntry;
    bool mHasCurrent = false;
    float mSpread = 1.0f;
    uint32_t mPassLimit = 0;
    bool mPassLimitSet = false;
    uint32_t mRepeatCount = 1;
    uint32_t mRepeatIndex = 0;
    uint32_t mStartOffset = 0;
};

} // namespace Norvane::engine
