// StereoPan: static pan and LFO auto-pan with two pan laws and an optional mono low end (effect type 14).
//
//
// Parameters: 0 .. 24 the LFO child "LFO"'s, 25 .. 29 the splitter child "MultibandSplitter"'s, then
// 30 "Amount", 31 "LoMono", 32 "LoMonoCutoff" (Hz), 33 "Pan", 34 "PanMode", 35 "Invert".
// Inputs: 0, 1 audio; 2 LFO gate; 3 modulation of "Amount"; 4 modulation of "Pan". Outputs: 0, 1.
//
// The signal processing is not written yet: Process passes the input through unchanged.
// Threading and real time: as Module. Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/generators/LFO.h"
#include "engine/dsp/units/MultibandSplitter.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class StereoPan : public ModuleContainer<LFO, MultibandSplitter>
{
public:
    static constexpr uint32_t kNumOwnParams = 6;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kAmount = 0, kLoMono, kLoMonoCutoff, kPan, kPanMode, kInvert };

    explicit StereoPan(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;
};

} // namespace Norvane::dsp
