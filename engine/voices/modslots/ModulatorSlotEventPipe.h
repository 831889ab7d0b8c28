// ModulatorSlotEventPipe<N, V, Matrix>: the interface through which the modulator slots reach each
// other (and the product processor reaches them for gate events).
//
// A slot can take its restarts from the gates of another slot (reset sources 5 and 6) and then
// also follows that slot's voice mode: per voice (polyphonic) or one shared instance. The slots
// manager keeps, per slot, the list of slots listening to it and calls these operations on them.
//
// All operations run on the engine's processing thread and never allocate or throw. A notice may
// re-enter the notified slot while it is itself updating its voice mode; implementations guard
// against that.
#pragma once

#include <cstdint>

namespace Norvane::engine {

template <uint32_t N, uint32_t V, typename Matrix>
class ModulatorSlotEventPipe
{
public:
    virtual ~ModulatorSlotEventPipe() = default;

    /// Writes the gate of the current modulator's shared instance (normalised value).
    virtual void OnGate(float value) noexcept = 0;
    /// Writes the gate of the current modulator's instance of one voice (the sequencer has only its
    /// shared one). A voice beyond the voices is ignored.
    virtual void OnVoiceGate(uint32_t voice, float value) noexcept = 0;
    /// The slot's current voice mode.
    virtual bool IsPolyphonic() const noexcept = 0;
    /// Slot `slot` (one this slot may listen to) reports its voice mode.
    virtual void OnSourcePolyphonyChanged(uint32_t slot, bool polyphonic) noexcept = 0;
};

} // namespace Norvane::engine
