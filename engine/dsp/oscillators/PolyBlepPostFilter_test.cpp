#include "engine/dsp/oscillators/PolyBlepPostFilter.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::ModuleRunner;
using testing::SignalBuffer;

constexpr uint32_t kBlock = 16;

// Runs the filter in place over x, block by block.
std::vector<float> Filter(PolyBlepPostFilter& filter, std::vector<float> x)
{
    for (std::size_t start = 0; start < x.size(); start += kBlock)
    {
        float* channel[1] = {x.data() + start};
        ProcessContext context;
        context.mInputs = channel;
        context.mOutputs = channel;
        context.mNumInputs = 1;
        context.mNumOutputs = 1;
        context.mNumSamples = kBlock;
        RunModule(filter, context);
    }
    return x;
}

class PostFilterTest : public ::testing::Test
{
protected:
    PostFilterTest()
    {
        mFilter.Prepare(48000.0f, kBlock);
        mFilter.SetNormalizedValue(PolyBlepPostFilter::kOn, 1.0f);
    }
    PolyBlepPostFilter mFilter{"PolyBlepPostFilter"};
};

TEST_F(PostFilterTest, ImpulseResponseIsTheSymmetricKernelDelayedByFour)
{
    std::vector<float> impulse(32, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> response = Filter(mFilter, impulse);
    const float kernel[9] = {0.014249048f, -0.059806786f, 0.25977209f, -0.8253973f, 2.2223659f,
                             -0.8253973f,  0.25977209f,   -0.059806786f, 0.014249048f};
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_FLOAT_EQ(response[k], kernel[k]) << k;
    for (std::size_t k = 9; k < response.size(); ++k)
        EXPECT_EQ(response[k], 0.0f);
}

TEST_F(PostFilterTest, GainRisesFromOneAtDcToAboutFourAndAHalfAtNyquist)
{
    struct Case
    {
        double fractionOfNyquist;
        double gain;
    };
    for (const Case c : {Case{0.0, 1.0}, Case{0.25, 1.11}, Case{0.5, 1.73}, Case{1.0, 4.54}})
    {
        PolyBlepPostFilter filter("PolyBlepPostFilter");
        filter.Prepare(48000.0f, kBlock);
        filter.SetNormalizedValue(PolyBlepPostFilter::kOn, 1.0f);
        std::vector<float> x(1024);
        for (std::size_t k = 0; k < x.size(); ++k)
            x[k] = static_cast<float>(std::cos(std::numbers::pi * c.fractionOfNyquist * static_cast<double>(k)));
        const std::vector<float> y = Filter(filter, x);
        EXPECT_NEAR(testing::PeakLevel(y.data() + 512, 512), c.gain, 0.01) << c.fractionOfNyquist;
    }
}

TEST_F(PostFilterTest, OffPassesThroughAndSwitchingOnClearsTheHistory)
{
    std::vector<float> ones(32, 1.0f);
    Filter(mFilter, ones);
    mFilter.SetNormalizedValue(PolyBlepPostFilter::kOn, 0.0f);
    EXPECT_EQ(Filter(mFilter, ones), ones);
    mFilter.SetNormalizedValue(PolyBlepPostFilter::kOn, 1.0f);
    const std::vector<float> restarted = Filter(mFilter, ones);
    EXPECT_FLOAT_EQ(restarted[0], 0.014249048f);  // the missing history reads as zeros
    EXPECT_NEAR(restarted[8], 1.0f, 1e-6f);       // settled after 8 samples
}

} // namespace
} // namespace Norvane::dsp
