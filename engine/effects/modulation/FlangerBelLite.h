// FlangerBelLite: bucket-brigade flanger model (effect type 16): a 256-cell delay clocked by an LFO-swept
//
// voltage-controlled oscillator.
//
// Parameters: 0 .. 24 the LFO child "LFO"'s, then (names from FlangerBelLiteParamNames) 25 "MixWet",
// 26 "Regen", 27 "AutoRateUnSync", 28 "AutoRateSync" (one step per entry of the LFO's sync table),
// 29 "AutoSync", 30 "AutoDepth", 31 "ManualRange", 32 "ReverseMod", 33 "Stereo Input Mix".
// Inputs: 0, 1 audio; 2 modulation of "MixWet"; 3 modulation of "ManualRange". Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as Module. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/generators/LFO.h"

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
};

} // namespace Norvane::dsp
