// Reverb: the plate reverb effect (effect type 1): input filters, the DattorroCore tank (mono in,
// stereo out, built with an empty name so its parameters read "Reverb_Decay"), wet/dry with a
// mid/side width and an output gain.
//
// Parameters: 0 .. 12 the core's, then 13 "LPBandWith", 14 "HPBandWith", 15 "Wet", 16 "OutputGain",
// 17 "MSMix". Inputs: 0, 1 audio; 2 .. 4 modulation of "Wet", "LPBandWith", "HPBandWith"; 5 .. 9 the
// core's inputs 1 .. 5; 10 modulation of "MSMix". Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as Module.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/effects/reverb/DattorroCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Reverb : public ModuleContainer<DattorroCore>
{
public:
    static constexpr uint32_t kNumOwnParams = 5;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kLPBandWith = 0, kHPBandWith, kWet, kOutputGain, kMSMix };

    explicit Reverb(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    DattorroCore& GetCore() noexcept { return GetChild<0>(); }
};

} // namespace Norvane::dsp
