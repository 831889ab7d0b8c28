// SeqPhaseHelper: the bare phase generator inside the step sequencer.
//
// A generator (IGenerator) with only the 14 base parameters, one input (rate modulation) and no
// output: its owner, the Sequencer, runs it once per block and reads the per-step buffers
// afterwards (did a cycle start, the cycle count, the phase). The sequencer keeps two of them: the
// step clock and the bar counter.
//
// Threading and real time: as IGenerator; the configuration operations below are for
// construction (they may allocate).
#pragma once

#include "engine/dsp/generators/IGenerator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::engine {

class SeqPhaseHelper : public dsp::IGenerator
{
public:
    static constexpr uint32_t kNumParams = kNumBaseParams;

    explicit SeqPhaseHelper(std::string name);

    /// Nothing of its own to render: the owner reads the phase buffers.
    bool Render(dsp::ProcessContext& context) override;

    /// Switches to the five rate types ("RateSyncedType" 0 free, 1 all rates, 2 straight,
    /// 3 triplet, 4 dotted). Construction time.
    void UseFiveRateTypes();
    /// Lets input `input` modulate the rate, read once per block.
    void SetRateModulationInput(uint32_t input) noexcept;

    /// After a block: a cycle started at its first step.
    bool StartedCycle() const noexcept;
    /// After a block: the cycle count at its first step.
    float GetCycleCount() const noexcept;
    /// After a block: the phase at its first step, in [0, 1).
    float GetPhase() const noexcept;
};

} // namespace Norvane::engine
