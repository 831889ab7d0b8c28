// Call-backs from the modulator slots to the product processor, which re-sends parameter values
// that the engine changed by itself, so that the editor shows them.
//
// SequencerListener: a slot's step sequencer rewrote its sixteen step values (shift, apply) or its
// sixteen random offsets (regenerate, reset, amount). ModulatorSlotListener is the slots' listener
// (the sequencer's, extended by nothing so far). VoiceModulatorListener: "Randomize" rewrote the
// eight "Value" parameters of a slot's voice modulator.
//
// Every call names the slot (0, 1, 2). Called on the engine's processing thread from inside a
// block: implementations must not block, allocate or throw.
#pragma once

#include <cstdint>

namespace Norvane::engine {

class SequencerListener
{
public:
    virtual ~SequencerListener() = default;
    /// The sixteen "Step<i>_Val" of the slot's sequencer changed inside the engine.
    virtual void ResendStepValues(uint32_t slot) = 0;
    /// The sixteen "Step<i>_RandomVal" of the slot's sequencer changed inside the engine.
    virtual void ResendRandomValues(uint32_t slot) = 0;
};

class ModulatorSlotListener : public SequencerListener
{
};

class VoiceModulatorListener
{
public:
    virtual ~VoiceModulatorListener() = default;
    /// The eight "Value<i>" of the slot's voice modulator changed inside the engine.
    virtual void ResendVoiceModulatorValues(uint32_t slot) = 0;
};

} // namespace Norvane::engine
