// TolvanLFO: the LFO of the emulated voice module (one per voice).
//
// A generator (dsp::IGenerator, rate-type style 1) with a single waveform whose symmetry follows
// the rate: the output starts at its positive peak at phase 0, falls to its negative peak at the
// turning point s and rises back, s going from 0.4 of the cycle at the slowest hardware rate
// (0.061 Hz) to 0.511 at 15.2 Hz and above (synced rates use their frequency at the current tempo).
// Rate types ("RateType"): 0 free, hardware range; 1 free, advanced range (0.01 to 3000 Hz); 2 synced,
// all durations; 3 straight; 4 triplet; 5 dotted. "Reset" on restarts the LFO with every gate
// (mode 1), off it runs free (mode 2). With "MWSideChain" on the output is scaled by "MWAmount".
// The rate is modulated once per block from input 0.
//
// It renders whole groups of four samples at audio rate; blocks must be multiples of 4 and
// "ControlRate" must stay off. Threading and real time: as IGenerator. Needs the engine tables.
#pragma once

#include "engine/dsp/generators/IGenerator.h"

#include <cstdint>
#include <string>

namespace Norvane::Processor {

class TolvanLFO : public dsp::IGenerator
{
public:
    enum Param : uint32_t
    {
        kMWSideChain = kNumBaseParams,
        kMWAmount,
        kReset,
        kRateType,
        kUnSyncedHardware,
        kUnSyncedAdvanced,
    };
    static constexpr uint32_t kNumParams = kUnSyncedAdvanced + 1;

    explicit TolvanLFO(std::string name);

    bool UpdateParameters(dsp::ProcessContext& context) override;
    bool Render(dsp::ProcessContext& context) override;

    /// Applies "RateType" and the free-rate knob of its range to the base's rate parameters.
    void ApplyRateType();

    /// The waveform at phase p for turning point s, amplitude 1 (scalar form of the block loop).
    static float Waveform(float phase, float skew) noexcept;

private:
    bool mMWSideChain = false;
};

} // namespace Norvane::Processor
