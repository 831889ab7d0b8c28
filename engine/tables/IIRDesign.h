// Norvane::dsp::IIRDesign: one cascade of second-order sections, as the resampler's IIR kind
// consumes it.
//
// Every section has the numerator 1 + b1·z⁻¹ + z⁻² (zeros on the unit circle) and the denominator
// 1 + a1·z⁻¹ + a2·z⁻². The record is a plain value: a resampler copies what it needs when it is
// built. Designs owned by the engine tables are built once at module load and only read afterwards.
#pragma once

#include <cstdint>
#include <vector>

namespace Norvane::dsp {

struct IIRDesign
{
    IIRDesign() = default;
    // Takes the two lists by value and keeps copies of them.
    IIRDesign(float gain, std::vector<float> numeratorB1, std::vector<float> denominatorA, int32_t latency,
              int32_t sectionCount);

    // Overall gain of the cascade.
    float mGain = 0.0f;
    // b1 of each section.
    std::vector<float> mNumeratorB1;
    // a1 and a2 of each section, section after section.
    std::vector<float> mDenominatorA;
    // Delay of an upsampling followed by a downsampling through this cascade, in base-rate samples.
    int32_t mLatency = 0;
    int32_t mSectionCount = 0;
};

} // namespace Norvane::dsp
