// MultiModeFilterPresetVelmoraFX: the filter effect (effect type 12): a MultiModeFilter child "MultiModeFilter" with five
// modes, a slope and a wet mix.
//
// Parameters: 0 .. 11 the filter's, then 12 "Wet", 13 "Mode" (0 low-pass, 1 high-pass, 2 band-pass,
// 3 feedback comb, 4 feed-forward comb), 14 "Freq", 15 "Q", 16 "Slope" (12, 24, 36), 17 "CombFreq";
// "Freq", "Q" and "CombFreq" are linked to the filter's parameters of the same name.
// Inputs: 0, 1 audio; 2 modulation of "Wet"; 3 of the cutoff; 4 of "Q". Outputs: 0, 1.
//
// The filter offers the modes {1, 2, 3, 5, 6, 7, 9, 10, 11, 19, 20}; "Mode" and "Slope" pick one
// (low-pass, high-pass, band-pass at 12/24/36 dB per octave, then the feedback and feed-forward
// combs, which ignore the slope) and set the filter's "Mode" to its position in that list. The
// filter runs without an FM signal; the output is (1 - w) dry + w filtered with w the wet amount,
// smoothed per sample (0.01 s, each new target reached along a one-block ramp).
// Threading and real time: as Module; Init allocates the work buffers.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/SmootherInterpLPF.h"
#include "engine/effects/filter/MultiModeFilter.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class MultiModeFilterPresetVelmoraFX : public ModuleContainer<MultiModeFilter>
{
public:
    static constexpr uint32_t kNumOwnParams = 6;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kWet = 0, kMode, kFreq, kQ, kSlope, kCombFreq };

    explicit MultiModeFilterPresetVelmoraFX(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    /// The filter mode number for an effect "Mode" (0 .. 4) and "Slope" in dB per octave.
    static int32_t ModeNumber(int32_t mode, float slopeDb) noexcept;

private:
    SmootherInterpLPF mWetSmoother;
    BlockBufferArray mBuffers;
    float* mWet = nullptr;
    float* mDry[2] = {nullptr, nullptr};
};

} // namespace Norvane::dsp
