#include "engine/dsp/resampler/Resampler.h"

#include "engine/dsp/resampler/DbToLinearBlock.h"
#include "engine/dsp/resampler/MarkedUnitChannel.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::MeasureTone;
using testing::ToDb;

class ResamplerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(engine::BuildEngineTables()); }
};

std::vector<float> Sine(double frequency, double rate, std::size_t n, double amplitude = 1.0)
{
    std::vector<float> x(n);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * k / rate));
    return x;
}

/// Up then down through one resampler, block by block.
std::vector<float> RoundTrip(Resampler& resampler, const std::vector<float>& in, uint32_t block)
{
    const uint32_t L = resampler.GetFactor();
    std::vector<float> up(static_cast<std::size_t>(block) * L);
    std::vector<float> out(in.size());
    for (std::size_t start = 0; start + block <= in.size(); start += block)
    {
        resampler.Upsample(in.data() + start, up.data(), block);
        resampler.Downsample(up.data(), out.data() + start, block);
    }
    return out;
}

TEST_F(ResamplerTest, FactorAboveThirtyTwoIsBuiltAsThirtyTwo)
{
    Resampler resampler(40, Resampler::kKindIIR, 8);
    EXPECT_EQ(resampler.GetFactor(), 32u);
    EXPECT_EQ(resampler.GetLatency(), 5);
    // One base-rate sample becomes 32 oversampled ones.
    std::vector<float> out(40, -7.0f);
    const float in = 1.0f;
    resampler.Upsample(&in, out.data(), 1);
    EXPECT_NE(out[31], -7.0f);
    EXPECT_EQ(out[32], -7.0f);
    EXPECT_EQ(Resampler(40, Resampler::kKindFIR, 8).GetFactor(), 32u);
}

TEST_F(ResamplerTest, IirFactorTwoHasLatencyFourAndUnityGainAtDc)
{
    Resampler resampler(2, Resampler::kKindIIR, 44);
    EXPECT_EQ(resampler.GetLatency(), 4);
    EXPECT_EQ(resampler.GetSectionCount(), 8u);
    const std::vector<float> dc(44 * 40, 1.0f);
    const std::vector<float> out = RoundTrip(resampler, dc, 44);
    for (std::size_t k = out.size() - 44; k < out.size(); ++k)
        EXPECT_NEAR(out[k], 1.0f, 1e-4f) << k;
}

TEST_F(ResamplerTest, IirRoundTripKeepsALowSineWithAFixedDelay)
{
    constexpr double rate = 44100.0;
    constexpr double frequency = 441.0;  // 100 samples per period
    const std::vector<float> in = Sine(frequency, rate, 44 * 200);
    Resampler resampler(2, Resampler::kKindIIR, 44);
    const std::vector<float> out = RoundTrip(resampler, in, 44);
    const std::size_t window = 4400;
    const auto input = MeasureTone(in.data() + in.size() - window, window, frequency, rate);
    const auto output = MeasureTone(out.data() + out.size() - window, window, frequency, rate);
    EXPECT_NEAR(ToDb(output.mAmplitude / input.mAmplitude), 0.0, 0.01);
    // Phase delay at a low frequency: close to the stated latency.
    double lag = std::remainder(input.mPhase - output.mPhase, 2.0 * std::numbers::pi);
    const double delaySamples = lag / (2.0 * std::numbers::pi * frequency / rate);
    EXPECT_NEAR(delaySamples, resampler.GetLatency(), 1.0);
}

TEST_F(ResamplerTest, IirUpsamplingRejectsTheImage)
{
    // 15 kHz at 44.1 kHz zero-stuffed to 88.2 kHz leaves an image at 44.1 - 15 = 29.1 kHz.
    constexpr double rate = 44100.0;
    const std::vector<float> in = Sine(15000.0, rate, 44 * 100);  // 50 periods in 147 samples
    Resampler resampler(2, Resampler::kKindIIR, 44);
    std::vector<float> up(in.size() * 2);
    for (std::size_t start = 0; start < in.size(); start += 44)
        resampler.Upsample(in.data() + start, up.data() + start * 2, 44);
    const std::size_t window = 2940 * 2;
    const float* tail = up.data() + up.size() - window;
    const double wanted = MeasureTone(tail, window, 15000.0, 2 * rate).mAmplitude;
    const double image = MeasureTone(tail, window, rate - 15000.0, 2 * rate).mAmplitude;
    EXPECT_NEAR(ToDb(wanted), 0.0, 0.01);
    EXPECT_LT(ToDb(image), -90.0);
}

TEST_F(ResamplerTest, FirRoundTripIsTheSignalDelayedByItsLatency)
{
    Resampler resampler(2, Resampler::kKindFIR, 32);
    EXPECT_EQ(resampler.GetLatency(), 48);  // (97 - 1) / 2
    const std::vector<float> in = Sine(1000.0, 44100.0, 32 * 50, 0.5);
    const std::vector<float> out = RoundTrip(resampler, in, 32);
    for (std::size_t k = 200; k < out.size(); ++k)
        ASSERT_NEAR(out[k], in[k - 48], 2e-3f) << k;
}

TEST_F(ResamplerTest, FirWithoutAKernelCopiesAtFactorOne)
{
    Resampler resampler(1, Resampler::kKindFIR, 16);
    EXPECT_EQ(resampler.GetLatency(), 0);
    const std::vector<float> in = Sine(3000.0, 44100.0, 64);
    std::vector<float> up(64), down(64);
    for (std::size_t start = 0; start < 64; start += 16)
    {
        resampler.Upsample(in.data() + start, up.data() + start, 16);
        resampler.Downsample(up.data() + start, down.data() + start, 16);
    }
    EXPECT_EQ(up, in);
    EXPECT_EQ(down, in);
}

TEST_F(ResamplerTest, CallsLongerThanTheCapacityAreSplit)
{
    const std::vector<float> in = Sine(2500.0, 44100.0, 96);
    for (const int32_t kind : {Resampler::kKindIIR, Resampler::kKindFIR})
    {
        Resampler small(4, kind, 8);
        Resampler large(4, kind, 96);
        std::vector<float> upSmall(96 * 4), upLarge(96 * 4), downSmall(96), downLarge(96);
        small.Upsample(in.data(), upSmall.data(), 96);
        large.Upsample(in.data(), upLarge.data(), 96);
        small.Downsample(upSmall.data(), downSmall.data(), 96);
        large.Downsample(upLarge.data(), downLarge.data(), 96);
        EXPECT_EQ(upSmall, upLarge) << kind;
        EXPECT_EQ(downSmall, downLarge) << kind;
    }
}

TEST_F(ResamplerTest, ResetForgetsThePast)
{
    for (const int32_t kind : {Resampler::kKindIIR, Resampler::kKindFIR})
    {
        Resampler resampler(2, kind, 16);
        const std::vector<float> loud(16, 1.0f);
        std::vector<float> up(32), down(16);
        resampler.Upsample(loud.data(), up.data(), 16);
        resampler.Downsample(up.data(), down.data(), 16);
        resampler.Reset();
        const std::vector<float> silence(16, 0.0f);
        resampler.Upsample(silence.data(), up.data(), 16);
        resampler.Downsample(up.data(), down.data(), 16);
        for (float v : up)
            EXPECT_EQ(v, 0.0f) << kind;
        for (float v : down)
            EXPECT_EQ(v, 0.0f) << kind;
    }
}

TEST_F(ResamplerTest, CopiesKeepTheirOwnState)
{
    Resampler original(2, Resampler::kKindFIR, 16);
    const std::vector<float> in = Sine(1000.0, 44100.0, 16);
    std::vector<float> up(32);
    original.Upsample(in.data(), up.data(), 16);
    Resampler copy(original);
    std::vector<float> a(32), b(32);
    original.Upsample(in.data(), a.data(), 16);
    copy.Upsample(in.data(), b.data(), 16);
    EXPECT_EQ(a, b);
}

TEST(DbToLinearBlock, ConvertsDecibelsAndSaturates)
{
    alignas(16) float in[8] = {0.0f, -6.0206f, 20.0f, -40.0f, 1000.0f, -1000.0f, 6.0206f, 3.0f};
    alignas(16) float out[8];
    DbToLinearBlock(2, out, in);
    EXPECT_NEAR(out[0], 1.0f, 1e-7f);
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);
    EXPECT_NEAR(out[2], 10.0f, 1e-5f);
    EXPECT_NEAR(out[3], 0.01f, 1e-8f);
    EXPECT_FLOAT_EQ(out[4], std::exp(88.37626f));
    EXPECT_TRUE(std::isfinite(out[4]));
    EXPECT_NEAR(out[5] / std::exp(-88.37626), 1.0, 1e-5);
    EXPECT_NEAR(out[6], 2.0f, 1e-5f);
    // In place.
    DbToLinearBlock(2, in, in);
    EXPECT_NEAR(in[7], std::pow(10.0, 3.0 / 20.0), 1e-6);
}

TEST(MarkedUnitChannel, IsOneSilentSampleMarkedAsConnected)
{
    BlockBufferArray storage;
    const float* channel = MakeMarkedUnitChannel(storage);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(channel) % 16, 0u);
    EXPECT_EQ(channel[0], 0.0f);
    EXPECT_EQ(channel[-1], 1.23456f);
    EXPECT_EQ(storage.size(), 5u);
}

} // namespace
} // namespace Norvane::dsp
