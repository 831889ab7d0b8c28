// StereoEnhancer: mid/side width of a stereo pair.
//
// The side signal (L - R) is scaled against the mid signal (L + R) / 2 by a smoothed width c:
// 0 is mono, 0.5 leaves the pair unchanged, 1 doubles the side. With gain compensation on, both
// outputs are scaled by sqrt(1 / (c + 0.5)), which is 1 at c = 0.5.
//
// Inputs: 0 left, 1 right, 2 modulation of "MidSideMix" (read once per block). Outputs: 0 left,
// 1 right. An output may be the same buffer as the input of its channel (processed in place).
// The super unison runs one as its child "MidSideMixer" on the summed taps.
//
// Threading and real time: as Module; Init allocates, every other call is real-time safe.
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/SmootherLPF.h"
#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class StereoEnhancer : public UnitModule
{
public:
    static constexpr uint32_t kNumParams = 2;
    enum Param : uint32_t { kMidSideMix = 0, kConfGainComp = 1 };

    explicit StereoEnhancer(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(ProcessContext& context) override;
    bool Process(ProcessContext& context) override;

private:
    SmootherLPF mWidthSmoother;
    BlockBufferArray mWidthBuffer;
    bool mGainCompensation = true;
};

} // namespace Norvane::dsp
