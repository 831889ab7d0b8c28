#include "engine/tables/IIRDesign.h"

#include <utility>

namespace Norvane::dsp {

IIRDesign::IIRDesign(float gain, std::vector<float> numeratorB1, std::vector<float> denominatorA, int32_t latency,
                     int32_t sectionCount)
    : mGain(gain), mNumeratorB1(std::move(numeratorB1)), mDenominatorA(std::move(denominatorA)), mLatency(latency),
      mSectionCount(sectionCount)
{
}

} // namespace Norvane::dsp
