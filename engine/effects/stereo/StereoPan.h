// StereoPan: static pan and LFO auto-pan with two pan laws and an optional mono low end (effect type 14).
//
//
// Parameters: 0 .. 24 the LFO child "LFO"'s, 25 .. 29 the splitter child "MultibandSplitter"'s, then
// 30 "Amount", 31 "LoMono", 32 "LoMonoCutoff" (Hz), 33 "Pan", 34 "PanMode", 35 "Invert".
// Inputs: 0, 1 audio; 2 LFO gate; 3 modulation of "Amount"; 4 modulation of "Pan". Outputs: 0, 1.
//
// Per block Process runs the LFO at control rate (its two outputs half a cycle apart), steps the
// crossover frequency and, with "LoMono" on, runs the splitter at it so that only the band above the
// crossover is panned and the band below is added back in mono; a StereoPanCore then smooths the
// LFO values, "Amount" and "Pan" per sample and applies the linear or sine pan law. The first block
// after Prepare or Reset starts "Amount" and "Pan" at their values instead of gliding.
//
// Threading and real time: as Module; Init allocates the work buffers. Construction needs the
// engine tables.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleContainer.h"
#include "engine/dsp/generators/LFO.h"
#include "engine/dsp/units/MultibandSplitter.h"
#include "engine/effects/stereo/StereoPanCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class StereoPan : public ModuleContainer<LFO, MultibandSplitter>
{
public:
    static constexpr uint32_t kNumOwnParams = 6;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kAmount = 0, kLoMono, kLoMonoCutoff, kPan, kPanMode, kInvert };
    enum Input : uint32_t { kInLeft = 0, kInRight, kInLfoGate, kModAmount, kModPan };

    explicit StereoPan(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    StereoPanCore mCore;
    bool mLoMono = false;
    int32_t mPanLaw = StereoPanCore::kLinearLaw;
    bool mInverted = false;
    float mCrossoverTargetHz = 150.0f;
    BlockBufferArray mBufferArray;
    float* mLfoOutputs[2] = {nullptr, nullptr};
    float* mSplitterOutputs[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    float* mSpareRight = nullptr;  ///< stands in for a missing right output
};

} // namespace Norvane::dsp
