// MultiModeFilterPresetVelmoraFX: the filter effect (effect type 12): a MultiModeFilter child "MultiModeFilter" with five
//
// modes, a slope and a wet mix.
//
// Parameters: 0 .. 11 the filter's, then 12 "Wet", 13 "Mode" (0 low-pass, 1 high-pass, 2 band-pass,
// 3 feedback comb, 4 feed-forward comb), 14 "Freq", 15 "Q", 16 "Slope" (12, 24, 36), 17 "CombFreq";
// "Freq", "Q" and "CombFreq" are linked to the filter's parameters of the same name.
// Inputs: 0, 1 audio; 2 modulation of "Wet"; 3 of the cutoff; 4 of "Q". Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as Module. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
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
};

} // namespace Norvane::dsp
