// DistoVariant: the distortion's module variant over its four shapers.
//
// Types ("ModuleType"): 0 Waveshaper "Waveshaper", 1 TubeScreamer808 "TS808", 2 Wavefolder
// "Wavefolder", 3 MultiDist "MultiDist" (behind IgnoreInputs, which hides the dry/wet modulation).
// Every shaper sees the variant's first 4 (waveshaper) or 6 inputs and writes its 2 outputs.
//
// Parameters: 0 .. 34 the shapers' (6 + 7 + 12 + 10), 35 .. 39 the variant's, then 40
// "InternalDistoType" (0 .. 15), 41 "Drive" (linked to every shaper's drive), 42 "AutoGain" (linked
// to the automatic compensation switches) and 43 "OutputGain" (-24 .. 3 dB, linked to every output
// gain). "InternalDistoType" chooses the shaper and, for the multi-distortion, its curve.
//
// Threading and real time: as ModuleVariant.
#pragma once

#include "engine/dsp/ModuleVariant.h"
#include "engine/effects/distortion/IgnoreInputs.h"
#include "engine/effects/distortion/MultiDist.h"
#include "engine/effects/distortion/TubeScreamer808.h"
#include "engine/effects/distortion/Wavefolder.h"
#include "engine/effects/distortion/Waveshaper.h"
#include "engine/effects/section/IOSubset.h"

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::Processor {

using DistoVariantBase =
    Norvane::engine::ModuleVariant<8, 2, Norvane::dsp::Waveshaper, Norvane::dsp::TubeScreamer808,
                                   Norvane::engine::IOSubset<Norvane::dsp::Wavefolder, 6, 2>,
                                   Norvane::engine::IOSubset<Norvane::engine::IgnoreInputs<Norvane::dsp::MultiDist, 2>, 6, 2>>;

class DistoVariant : public DistoVariantBase
{
public:
    enum DistoParam : uint32_t { kInternalDistoType = kNumVariantParams, kDrive, kAutoGain, kOutputGain };
    static constexpr uint32_t kNumParams = kNumChildParams + kOutputGain + 1;
    enum Shaper : uint32_t { kWaveshaper = 0, kTubeScreamer, kWavefolder, kMultiDist };
    /// -12 dB: the tube screamer's level correction when "AutoGain" is on.
    static constexpr float kTubeScreamerAutoGain = 0.251189f;

    explicit DistoVariant(std::string name);

    bool UpdateParameters(Norvane::dsp::ProcessContext& context) override;
    bool Process(Norvane::dsp::ProcessContext& context) override;

    /// Shaper of a distortion type (0 .. 15) and, for the multi-distortion, its curve (-1 otherwise).
    static Shaper ShaperOfType(uint32_t type) noexcept;
    static int32_t CurveOfType(uint32_t type) noexcept;
};

} // namespace Norvane::Processor
