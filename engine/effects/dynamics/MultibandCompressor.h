// MultibandCompressor: three-band upward/downward compressor (effect type 10).
//
//
// Parameters: 0 .. 4 the splitter "MultibandSplitter"'s, 5 .. 28 "CompressorLow"'s, 29 .. 52
// "CompressorMid"'s, 53 .. 76 "CompressorHigh"'s, then (names from MultibandCompressorParamNames)
// 77 "LowOnOff", 78 "HighOnOff", 79 "RMS", 80 "KneeWidth", 81 "StereoLinked", 82 "Output", 83 "Time",
// 84 "Amount", 85 "Stereo", 86 "Attack", 87 "Release", 88 "Input", 89 "Mode", 90 "ConfInGainCompensated".
// Inputs: 0, 1 audio; 2 .. 6 modulation of "Amount", "Attack", "Release", "Input", "Output"; 7 .. 9
// modulation of the low, mid and high band's "OutputGain". Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as Module. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/units/MultibandSplitter.h"
#include "engine/effects/dynamics/CompressorUpDown.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class MultibandCompressor : public ModuleContainer<MultibandSplitter, CompressorUpDown, CompressorUpDown, CompressorUpDown>
{
public:
    static constexpr uint32_t kNumOwnParams = 14;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kLowOnOff = 0, kHighOnOff, kRMS, kKneeWidth, kStereoLinked, kOutput, kTime, kAmount, kStereo, kAttack, kRelease, kInput, kMode, kConfInGainCompensated };

    explicit MultibandCompressor(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;
};

} // namespace Norvane::dsp
