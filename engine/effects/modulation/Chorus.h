// Chorus: up to three modulated delay voices per channel (effect type 5, and the core of the flanger).
//
// The module keeps the parameters; ChorusCore renders. Each voice has its own LFO (phases spread
// evenly over a cycle, the right channel's a quarter cycle ahead in stereo) and reads its line 5 ms
// further back than the previous voice; one-pole filters sit in the feedback loop; dry and wet are
// mixed at equal power. The voice count is held to 1 .. 3 whatever range an owner declares.
//
// Parameters: 0 "DryWet", 1 "Delay" (ms), 2 "Depth" (ms), 3 "Freq" (Hz), 4 "Feedback", 5 "FBPolarity",
// 6 "StereoMode", 7 "Voices" (1 .. 3), 8 "LFOShape", 9 "MidiSync", 10 "RateSyncedType",
// 11 "RateSynced" (one step per entry of GeneratorSyncRates), 12 "LPFfc", 13 "HPFfc", 14 "LPFOn",
// 15 "HPFOn".
// Inputs: 0, 1 audio; 2 modulation of "DryWet"; 3 gate of the voice LFOs; 4 modulation of
// "Feedback". Outputs: 0, 1.
//
// The delay ranges, the "Freq" range and the cut-off ranges are taken in Init: an owner that declares
// them again (the flanger, the effect slot) does so before Prepare.
// Threading and real time: as UnitModule; construction needs the engine tables (the voice LFOs).
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/effects/modulation/ChorusCore.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Chorus : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 16;
    enum Param : uint32_t { kDryWet = 0, kDelay, kDepth, kFreq, kFeedback, kFBPolarity, kStereoMode, kVoices, kLFOShape, kMidiSync, kRateSyncedType, kRateSynced, kLPFfc, kHPFfc, kLPFOn, kHPFOn };

    explicit Chorus(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

    ChorusCore& GetCore() noexcept { return mCore; }

private:
    ChorusControls ReadControls() noexcept;
    uint32_t ChangedMask() const noexcept;

    ChorusCore mCore;
};

} // namespace Norvane::dsp
