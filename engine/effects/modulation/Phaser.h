// Phaser: all-pass phaser of 2 to 12 sections per channel swept by a stereo LFO (effect type 8).
//
//
// Parameters: 0 .. 24 the LFO child "LFO"'s, then 25 "Gain", 26 "Freq", 27 "NPoles", 28 "Feedback",
// 29 "LFOAmount", 30 "Stereo" (degrees), 31 "LFOWaveform".
// Inputs: 0, 1 audio; 2 modulation of "Gain"; 3 LFO gate; 4 modulation of "Feedback"; 5 frequency
// modulation. Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as Module. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/generators/LFO.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Phaser : public ModuleContainer<LFO>
{
public:
    static constexpr uint32_t kNumOwnParams = 7;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kGain = 0, kFreq, kNPoles, kFeedback, kLFOAmount, kStereo, kLFOWaveform };

    explicit Phaser(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;
};

} // namespace Norvane::dsp
