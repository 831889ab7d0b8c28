// MasterGenerator: the clock of the multi-arpeggiator ("Master", its first child).
//
// A generator with only the 14 base parameters, one input (rate modulation, read once per block)
// and no outputs; it renders nothing of its own. The multi-arpeggiator reads its phase, rate and
// cycle buffers after running it and derives from them the tempo and song position its four
// arpeggiators follow. Its rate is chosen through "RateSyncedType" (0 free, 1 all rates,
// 2 straight, 3 triplet, 4 dotted); the free rate runs exponentially from 0.11666667 to 10 Hz.
//
// Threading and real time: as IGenerator.
#pragma once

#include "engine/dsp/generators/IGenerator.h"

#include <string>

namespace Norvane::engine {

class MasterGenerator : public dsp::IGenerator
{
public:
    static constexpr uint32_t kNumParams = kNumBaseParams;
    static constexpr float kMinFreeRateHz = 0.11666667f;
    static constexpr float kMaxFreeRateHz = 10.0f;

    explicit MasterGenerator(std::string name);
    ~MasterGenerator() override;

    bool Render(dsp::ProcessContext& context) override;
};

} // namespace Norvane::engine
