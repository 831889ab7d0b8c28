// Flanger: the chorus used as a flanger (effect type 7): one Chorus child named "Chorus" whose delay
// controls are reshaped into a minimum delay and a sweep width, both filters on, feedback -1 .. 1.
//
// Parameters: 0 .. 15 the chorus's ("Flanger_Chorus_DryWet" ...), 16 "MinDelay", 17 "DepthFlanger".
// Inputs and outputs: the chorus's (5 inputs, 2 outputs).
//
// Its Reset and a change of "MinDelay" or "DepthFlanger" set the chorus's "Depth" to "DepthFlanger"
// and its "Delay" to "MinDelay" + "DepthFlanger", so the delay sweeps from "MinDelay" to "MinDelay" +
// 2 x "DepthFlanger" (plus the chorus's 5 ms per further voice). All signal processing is the
// chorus's; its voice count is held to 3 although "Voices" is declared 1 .. 8.
// Threading and real time: as Module.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/effects/modulation/Chorus.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Flanger : public ModuleContainer<Chorus>
{
public:
    static constexpr uint32_t kNumOwnParams = 2;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kMinDelay = 0, kDepthFlanger };

    explicit Flanger(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    Chorus& GetChorus() noexcept { return GetChild<0>(); }

private:
    void ApplyDelayMapping() noexcept;
};

} // namespace Norvane::dsp
