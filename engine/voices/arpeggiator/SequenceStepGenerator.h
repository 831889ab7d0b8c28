// SequenceStepGenerator: the walk through a sequence of mLength positions that the arpeggiator
// steps through one position per played step: its direction mode (up, down, up then down, down
// then up), the position and step, the pass count, and the position offset that starts the walk
// further in. ArpNoteSequence derives from it and moves the walk (NextIndex).
//
// Plain data; audio thread.
#pragma once

#include <cstdint>

namespace Norvane::engine {

class SequenceStepGenerator
{
public:
    /// Progress modes ("ProgressMode").
    static constexpr int32_t kProgressUp = 0;
    static constexpr int32_t kProgressDown = 1;
    static constexpr int32_t kProgressUpDown = 2;
    static constexpr int32_t kProgressDownUp = 3;

    virtual ~SequenceStepGenerator() = default;

    /// The position offset, in positions.
    virtual void SetStartOffset(uint32_t offset) { mOffset = offset; }

    uint32_t mLength = 1;       ///< length of the sequence
    int32_t mProgressMode = kProgressUp;
    int32_t mPosition = 0;      ///< position in the sequence, -1 before the first step
    int32_t mStep = 1;          ///< +1 or -1
    bool mAscending = true;     ///< direction of the up-and-down modes
    uint32_t mCycleCount = 0;   ///< completed passes
    bool mCycleCompleted = false; ///< the last step completed a pass
    uint32_t mOffset = 0;       ///< position offset
};

} // namespace Norvane::engine
