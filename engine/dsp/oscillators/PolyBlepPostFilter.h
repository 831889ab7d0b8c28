// PolyBlepPostFilter: the fixed 9-tap linear-phase filter after the PolyBLEP cores.
//
// The residual correction rounds off the highest harmonics; this symmetric FIR (4 samples of delay,
// gain 1 at DC rising to about 4.5 at the Nyquist frequency) lifts them back. The coefficients do
// not depend on the sample rate. "On" off passes the input through; switching it on clears the
// history. It may run in place (input and output the same buffer).
//
// Audio thread: UpdateParameters and Process allocate nothing and never throw.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <array>
#include <cstdint>
#include <string>

namespace Norvane::dsp {

class PolyBlepPostFilter : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 1;
    static constexpr uint32_t kOn = 0;

    explicit PolyBlepPostFilter(std::string name);

    void Init(float sampleRate, int blockSize) override;
    /// Clears the history.
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    std::array<float, 8> ring{};  ///< the last 8 inputs; ring[writeIndex] is the oldest
    uint32_t writeIndex = 0;
    bool isOn = false;
};

} // namespace Norvane::dsp
