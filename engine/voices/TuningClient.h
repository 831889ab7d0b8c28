// TuningClient: the engine's view of a microtuning source (an MTS-ESP style tuning master).
//
// The voice manager asks it at every note-on whether the note is filtered out (dropped), and the
// glider asks it for the retuning of a note in semitones. This base class is the engine's own
// client layer and answers as if no tuning master were connected: nothing is filtered and nothing
// is retuned. A client bound to a run-time loaded tuning library derives from it.
//
// Threading and real time: both queries are called on the audio thread; implementations must not
// allocate, lock or throw.
#pragma once

#include <cstdint>

namespace Norvane::engine {

class TuningClient
{
public:
    virtual ~TuningClient() = default;

    /// True when the tuning master says the note on that channel must not sound.
    virtual bool ShouldFilterNote(uint8_t note, uint8_t channel) const noexcept;
    /// The note's deviation from equal temperament (A4 = 440 Hz) in semitones.
    virtual float GetRetuningSemitones(uint8_t note, uint8_t channel) const noexcept;
};

} // namespace Norvane::engine
