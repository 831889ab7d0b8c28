// NoteInfo and VoiceInfoT: the note record and the per-voice record of the voice manager.
//
// NoteInfo is what a note message becomes inside the engine (a four-byte value, passed by
// reference). VoiceInfoT<Info> is one voice's record in the manager; the product processor reads
// the records directly when it renders and the arpeggiator's note helpers count playing notes in
// them. Plain data, real-time safe.
#pragma once

#include <cstdint>

namespace Norvane::engine {

struct NoteInfo
{
    uint8_t mNote = 0;      ///< MIDI note number 0-127
    uint8_t mVelocity = 0;  ///< note-on velocity; in a voice record the release velocity after note-off
    uint8_t mChannel = 0;   ///< MIDI channel 0-15
    uint8_t mRetry = 0;     ///< 1 when a postponed note is offered again
};
static_assert(sizeof(NoteInfo) == 4, "NoteInfo is a four-byte record");

template <typename Info>
struct VoiceInfoT
{
    using NoteType = Info;
    static constexpr uint8_t kNoLastNote = 0xFF;

    Info mInfo{};                        ///< the note the voice plays
    bool mActive = false;                ///< started and not yet found finished
    uint64_t mStartStamp = ~uint64_t{0}; ///< stamp counter at the start; smaller = started earlier
    bool mReleased = false;              ///< received its note-off
    bool mStopping = false;              ///< told to stop (steal, retrigger, limiter) and finishing
    uint8_t mLastNote = kNoLastNote;     ///< last note assigned; survives the voice's end
};

} // namespace Norvane::engine
