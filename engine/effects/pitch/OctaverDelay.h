// OctaverDelay: two pitch-shift delay voices in octave modes (effect type 4).
//
//
// Parameters: 0 .. 15 voice "PitchShiftDelay1"'s, 16 .. 31 voice "PitchShiftDelay2"'s, then (names
// from OctaverDelayParamNames) 32 "Mode", 33 "Stereo", 34 "DryWet", 35 "DelayTimeMs",
// 36 "DelayTimeSynced", 37 "Feedback", 38 "PitchShift", 39 "Window", 40 "Spray", 41 "HPFreq",
// 42 "LPFreq", 43 "MidiSync", 44 "RateSyncedType", 45 "DelayOffset", 46 "Detune". "Stereo",
// "MidiSync" and "RateSyncedType" are linked to both voices' parameters of the same name.
// Inputs: 0, 1 audio; 2 .. 10 modulation of "DryWet", the delay time, "Feedback", "HPFreq", "LPFreq",
// "PitchShift", "Spray", "DelayOffset", "Detune". Outputs: 0, 1.
//
// Each block UpdateParameters pushes the own values (modulated by their inputs) to the voices'
// parameters: the pitches and detunes that OctaverCore::PlanVoices gives for the mode, the shared
// delay, spray, offset and filter settings, and the "Mod...Connected" flags from the connected
// inputs. Process feeds voice 1 with the input plus voice 2's previous output, runs voice 1, then
// (modes 1 and 2) feeds and runs voice 2, and mixes both with the dry signal. A change of "Mode"
// resets the voices and the feedback path in the same block.
//
// Threading and real time: as Module; Init allocates the work buffers (the voices allocate their
// lines in their own Prepare). Construction needs the engine tables.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/effects/pitch/OctaverCore.h"
#include "engine/effects/pitch/PitchShiftDelay.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class OctaverDelay : public ModuleContainer<PitchShiftDelay, PitchShiftDelay>
{
public:
    static constexpr uint32_t kNumOwnParams = 15;
    static constexpr uint32_t kNumParams = kNumChildParams + kNumOwnParams;
    enum OwnParam : uint32_t { kMode = 0, kStereo, kDryWet, kDelayTimeMs, kDelayTimeSynced, kFeedback, kPitchShift, kWindow, kSpray, kHPFreq, kLPFreq, kMidiSync, kRateSyncedType, kDelayOffset, kDetune };
    enum Input : uint32_t { kInLeft = 0, kInRight, kModDryWet, kModDelayTime, kModFeedback, kModHPFreq, kModLPFreq, kModPitchShift, kModSpray, kModDelayOffset, kModDetune };

    explicit OctaverDelay(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    PitchShiftDelay& GetVoice1() noexcept { return GetChild<0>(); }
    PitchShiftDelay& GetVoice2() noexcept { return GetChild<1>(); }
    int32_t GetMode() const noexcept { return mMode; }

private:
    /// Writes a plain value to the parameter `param` of both voices.
    void SetBothVoices(uint32_t param, float value);
    /// Runs a voice on the given input and output buffers with the block's other context fields.
    static void RunVoice(PitchShiftDelay& voice, const ProcessContext& context, float* const* inputs,
                         float* const* outputs);

    OctaverCore mCore;
    int32_t mMode = OctaverCore::kModeSingle;
    BlockBufferArray mSpareBuffer;
    float* mSpareRight = nullptr;  ///< stands in for a missing right output
};

} // namespace Norvane::dsp
