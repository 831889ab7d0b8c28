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

namespace Norvane::dsp {
namespace {

// The filter against its direct form, one sample at a time, bit for bit: blocks of several lengths
// (over the internal chunk, not multiples of four), in place and into a separate buffer.
TEST(PostFilterBlocks, MatchesTheDirectFormExactlyForAnyBlockLength)
{
    constexpr float kTaps[5] = {0.014249048f, -0.059806786f, 0.25977209f, -0.8253973f, 2.2223659f};
    std::vector<float> input(3000);
    uint32_t seed = 12345;
    for (float& x : input)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    std::vector<float> expected(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        auto at = [&](std::size_t k) { return i >= k ? input[i - k] : 0.0f; };
        expected[i] = kTaps[0] * (at(0) + at(8)) + kTaps[1] * (at(1) + at(7)) + kTaps[2] * (at(2) + at(6)) +
                      kTaps[3] * (at(3) + at(5)) + kTaps[4] * at(4);
    }
    const uint32_t blockLengths[] = {1, 3, 7, 16, 61, 64, 65, 130, 200};
    for (bool inPlace : {true, false})
    {
        PolyBlepPostFilter filter("PolyBlepPostFilter");
        filter.Prepare(48000.0f, 256);
        filter.SetNormalizedValue(PolyBlepPostFilter::kOn, 1.0f);
        std::vector<float> buffer = input;
        std::vector<float> output(input.size());
        std::size_t start = 0;
        for (std::size_t b = 0; start < input.size(); ++b)
        {
            const auto length = static_cast<uint32_t>(
                std::min<std::size_t>(blockLengths[b % std::size(blockLengths)], input.size() - start));
            float* in[1] = {buffer.data() + start};
            float* out[1] = {inPlace ? buffer.data() + start : output.data() + start};
            ProcessContext context;
            context.mInputs = in;
            context.mOutputs = out;
            context.mNumInputs = 1;
            context.mNumOutputs = 1;
            context.mNumSamples = length;
            RunModule(filter, context);
            start += length;
        }
        const std::vector<float>& result = inPlace ? buffer : output;
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(result[i], expected[i]) << "sample " << i << (inPlace ? " in place" : " separate");
    }
}

} // namespace
} // namespace Norvane::dsp
