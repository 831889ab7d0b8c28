// FlangerBelLite: bucket-brigade flanger model (effect type 16): a 256-cell delay clocked by an LFO-swept
// voltage-controlled oscillator.
//
// The container keeps the parameters and the LFO child (triangle, both outputs in phase); the
// BucketBrigadeFlangerCore renders. "AutoRateUnSync"/"AutoRateSync"/"AutoSync" set the LFO's rate,
// "AutoDepth" the sweep in control-voltage units, "ManualRange" (modulated) the offset; "ReverseMod"
// sweeps the right channel against the left; "Stereo Input Mix" fades both channels to the mid signal.
// With "MixWet" 0 the output is 0.9984 x the (mixed) input.
//
// Parameters: 0 .. 24 the LFO child "LFO"'s, then (names from FlangerBelLiteParamNames) 25 "MixWet",
// 26 "Regen", 27 "AutoRateUnSync", 28 "AutoRateSync" (one step per entry of the LFO's sync table),
// 29 "AutoSync", 30 "AutoDepth", 31 "ManualRange", 32 "ReverseMod", 33 "Stereo Input Mix".
// Inputs: 0, 1 audio; 2 modulation of "MixWet"; 3 modulation of "ManualRange". Outputs: 0, 1.
//
// Both inputs 0 and 1 and both outputs are required (the effect slot supplies them).
// Threading and real time: as Module. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/generators/LFO.h"
#include "engine/effects/modulation/BucketBrigadeFlangerCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class FlangerBelLite : public ModuleContainer<LFO>
{
public:
    static constexpr uint32_t kNumOwnParams = 9;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kMixWet = 0, kRegen, kAutoRateUnSync, kAutoRateSync, kAutoSync, kAutoDepth, kManualRange, kReverseMod, kStereoInputMix };

    explicit FlangerBelLite(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    BucketBrigadeFlangerCore& GetCore() noexcept { return mCore; }

private:
    BucketBrigadeFlangerCore mCore;
};

} // namespace Norvane::dsp
