// BitCrusher: bit-depth and sample-rate reduction (effect type 11, wrapped as IOSubset<BitCrusher,10,2>).
//
//
// Parameters (names from BitCrusherParamNames): 0 "Wet", 1 "Bitdepth" (reverse 1.5 .. 16 bits),
// 2 "Downsample" (exponential 1 .. 80), 3 "Frequency" (exponential 200 .. 44100 Hz), 4 "StereoBC",
// 5 "Aliasing", 6 "Jitter", 7 "JitterRate", 8 "JitterMode", 9 "Mode", 10 "Scale", 11 "ConfDownSample",
// 12 "ConfAliasing", 13 "ConfScale", 14 "ConfFeedbackOn", 15 "InGainCompensated" (-40 .. 40 dB).
// Inputs: 0, 1 audio; 2 .. 7 modulation of "Wet", "Bitdepth", the target rate, "Jitter", "Aliasing",
// "Scale"; 8, 9 feedback returns. Outputs: 0, 1 mixed; 2, 3 the crushed signal (feedback send).
//
// The signal path is BitCrusherCore. The feedback return and send are used only where the context
// carries their buffers (the effect slot's subset wrapper leaves outputs 2 and 3 out).
// Threading and real time: as UnitModule; Prepare allocates, the rest is real-time safe.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/effects/distortion/BitCrusherCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class BitCrusher : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 16;
    enum Param : uint32_t { kWet = 0, kBitdepth, kDownsample, kFrequency, kStereoBC, kAliasing, kJitter, kJitterRate, kJitterMode, kMode, kScale, kConfDownSample, kConfAliasing, kConfScale, kConfFeedbackOn, kInGainCompensated };

    explicit BitCrusher(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    /// Tests replace the clock seed of the jitter's random source.
    void SeedRandom(uint32_t seed) noexcept { mCore.Seed(seed); }

private:
    BitCrusherCore mCore;
};

} // namespace Norvane::dsp
