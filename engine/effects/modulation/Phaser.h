// Phaser: all-pass phaser of 2 to 12 sections per channel swept by a stereo LFO (effect type 8).
//
// The container keeps the parameters and the LFO child (one value per block, right output ahead by
// "Stereo" degrees); PhaserCore renders. The swing "LFOAmount" / 2 and the frequency modulation
// (input 5) are added to the normalised "Freq" before it is mapped to hertz; the LFO runs only while
// "LFOAmount" is not 0. Output = (input + "Gain" x T("Feedback") x chain) / (1 + "Gain").
//
// Parameters: 0 .. 24 the LFO child "LFO"'s, then 25 "Gain", 26 "Freq", 27 "NPoles", 28 "Feedback",
// 29 "LFOAmount", 30 "Stereo" (degrees), 31 "LFOWaveform".
// Inputs: 0, 1 audio; 2 modulation of "Gain"; 3 LFO gate; 4 modulation of "Feedback"; 5 frequency
// modulation. Outputs: 0, 1.
//
// Both inputs 0 and 1 and both outputs are required (the effect slot supplies them).
// Threading and real time: as Module. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/generators/LFO.h"
#include "engine/effects/modulation/PhaserCore.h"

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

    PhaserCore& GetCore() noexcept { return mCore; }

private:
    PhaserCore mCore;
    float mLfoDepth = 0.0f;     ///< "LFOAmount" / 2
    bool mLfoInUse = false;
    uint32_t mWaveform = 0;
    // The LFO writes one value per block, but its "ControlRate" is a public parameter: with it off the
    // LFO would write a whole block, so its outputs get whole blocks.
    BlockBufferArray mLfoBufferArray;
    float* mLfoOutputs[2] = {};
};

} // namespace Norvane::dsp
