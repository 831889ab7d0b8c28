#include "engine/dsp/oscillators/NoiseGenerator.h"

#include "engine/dsp/oscillators/OscillatorTestSupport.h"
#include "engine/dsp/testsupport/Fft.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::ModuleRunner;

constexpr uint32_t kBlock = 64;

class NoiseGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine::BuildEngineTables()); }

    /// A generator at 48 kHz with the given type (normalised on the 6-step scale) and seed.
    static std::unique_ptr<NoiseGenerator> Make(int type, uint32_t seed, float sampleRate = 48000.0f)
    {
        auto noise = std::make_unique<NoiseGenerator>("NoiseGen");
        noise->Prepare(sampleRate, kBlock);
        noise->SetPlainValue(NoiseGenerator::kNoiseType, static_cast<float>(type));
        noise->SetRandomSeed(seed);
        return noise;
    }
};

TEST_F(NoiseGeneratorTest, WhiteIsUniformInMinusOneToOne)
{
    auto noise = Make(NoiseGenerator::kWhite, 99);
    ModuleRunner runner(1, 1, kBlock);
    const std::vector<float> samples = runner.Render(*noise, 1 << 16);
    std::array<int, 10> histogram{};
    double sum = 0.0;
    double squares = 0.0;
    for (float x : samples)
    {
        ASSERT_GE(x, -1.0f);
        ASSERT_LT(x, 1.0f);
        ++histogram[static_cast<std::size_t>((x + 1.0f) * 5.0f)];
        sum += x;
        squares += static_cast<double>(x) * x;
    }
    const double n = static_cast<double>(samples.size());
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(squares / n, 1.0 / 3.0, 0.01);
    for (int count : histogram)
        EXPECT_NEAR(count, n / 10.0, n / 100.0);
}

TEST_F(NoiseGeneratorTest, ContinuousColourMatchesTheFixedTypesAtItsAnchors)
{
    struct Case
    {
        float color;
        int type;
    };
    for (const Case c : {Case{0.5f, NoiseGenerator::kWhite}, Case{0.25f, NoiseGenerator::kPink},
                         Case{1.0f, NoiseGenerator::kBlue}, Case{0.0f, NoiseGenerator::kBrown}})
    {
        auto continuous = Make(NoiseGenerator::kContinuous, 1234);
        continuous->SetNormalizedValue(NoiseGenerator::kNoiseColor, c.color);
        auto fixed = Make(c.type, 1234);
        ModuleRunner a(1, 1, kBlock);
        ModuleRunner b(1, 1, kBlock);
        const std::vector<float> x = a.Render(*continuous, 4096);
        const std::vector<float> y = b.Render(*fixed, 4096);
        for (std::size_t k = 0; k < x.size(); ++k)
            ASSERT_EQ(x[k], y[k]) << "colour " << c.color << " sample " << k;
    }
}

TEST_F(NoiseGeneratorTest, PinkSectionCountFollowsTheSampleRate)
{
    struct Case
    {
        float sampleRate;
        uint32_t sections;
    };
    for (const Case c : {Case{44100.0f, 7}, Case{48000.0f, 7}, Case{96000.0f, 7}, Case{192000.0f, 8}})
        EXPECT_EQ(Make(NoiseGenerator::kPink, 1, c.sampleRate)->GetNumPinkSections(), c.sections) << c.sampleRate;
    auto noise = Make(NoiseGenerator::kPink, 1);
    const float corners[] = {1.7f, 6.8f, 27.2f, 108.8f, 435.2f, 1740.8f, 6963.2f};
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_FLOAT_EQ(noise->GetPinkCoeffs()[k], static_cast<float>(2.0 * std::numbers::pi * corners[k] / 48000.0));
}

TEST_F(NoiseGeneratorTest, ColoursHaveTheirSpectralSlopesAndStayWithinRange)
{
    // Average power density at 200 Hz and at 6400 Hz (five octaves apart), relative to white.
    struct Case
    {
        int type;
        double slopeDb;  // change over the five octaves
        double toleranceDb;
    };
    auto bandDb = [](const std::vector<float>& x) {
        constexpr std::size_t kSize = 4096;
        std::vector<double> sum(kSize / 2 + 1, 0.0);
        for (std::size_t start = 0; start + kSize <= x.size(); start += kSize)
        {
            const std::vector<double> power = testing::PowerSpectrum(x.data() + start, kSize, testing::WindowKind::Hann);
            for (std::size_t k = 0; k < sum.size(); ++k)
                sum[k] += power[k];
        }
        auto band = [&](double hz) {
            const auto centre = static_cast<std::size_t>(hz / 48000.0 * kSize);
            double total = 0.0;
            for (std::size_t k = centre - centre / 6; k <= centre + centre / 6; ++k)
                total += sum[k];
            return total / static_cast<double>(2 * (centre / 6) + 1);
        };
        return 10.0 * std::log10(band(6400.0) / band(200.0));
    };
    for (const Case c : {Case{NoiseGenerator::kWhite, 0.0, 1.5}, Case{NoiseGenerator::kPink, -15.0, 2.5},
                         Case{NoiseGenerator::kBrown, -30.0, 3.0}, Case{NoiseGenerator::kBlue, 29.0, 3.0},
                         Case{NoiseGenerator::kPinkBrown, -45.0, 4.0}})
    {
        auto noise = Make(c.type, 4321);
        ModuleRunner runner(1, 1, kBlock);
        const std::vector<float> x = runner.Render(*noise, 1 << 18);
        for (float sample : x)
            ASSERT_LE(std::fabs(sample), 1.0f);
        EXPECT_NEAR(bandDb(x), c.slopeDb, c.toleranceDb) << "type " << c.type;
    }
}

TEST_F(NoiseGeneratorTest, ChangingTheTypeClearsTheFilterMemories)
{
    auto used = Make(NoiseGenerator::kBrown, 5);
    ModuleRunner runner(1, 1, kBlock);
    runner.Render(*used, 48000);
    used->SetPlainValue(NoiseGenerator::kNoiseType, NoiseGenerator::kWhite);
    runner.Run(*used);
    used->SetPlainValue(NoiseGenerator::kNoiseType, NoiseGenerator::kBrown);
    used->SetRandomSeed(77);
    auto fresh = Make(NoiseGenerator::kBrown, 77);
    ModuleRunner freshRunner(1, 1, kBlock);
    const std::vector<float> a = runner.Render(*used, 1024);
    const std::vector<float> b = freshRunner.Render(*fresh, 1024);
    EXPECT_EQ(a, b);
}

TEST_F(NoiseGeneratorTest, DiscardedBlocksLeaveTheGeneratorWhereRenderedOnesWould)
{
    // One generator renders every block, its twin discards a pattern of them (odd lengths too);
    // their states and every block the twin renders agree bit for bit, for each type, also with
    // the type changed between blocks.
    for (int type = NoiseGenerator::kBlue; type <= NoiseGenerator::kContinuous; ++type)
    {
        auto rendered = Make(type, 2468);
        auto twin = Make(type, 2468);
        rendered->SetNormalizedValue(NoiseGenerator::kNoiseColor, 0.4f);
        twin->SetNormalizedValue(NoiseGenerator::kNoiseColor, 0.4f);
        ModuleRunner a(1, 1, kBlock);
        ModuleRunner b(1, 1, kBlock);
        for (uint32_t block = 0; block < 60; ++block)
        {
            const uint32_t n = block % 7 == 3 ? 4 * (block % 5) + 1 : kBlock;
            if (block == 40)
                for (NoiseGenerator* noise : {rendered.get(), twin.get()})
                    noise->SetPlainValue(NoiseGenerator::kNoiseType, static_cast<float>(NoiseGenerator::kWhite));
            const bool discard = block % 3 != 0 || block % 8 == 1;
            if (discard)
                twin->DiscardNextBlock();
            a.Run(*rendered, n);
            b.Run(*twin, n);
            ASSERT_EQ(rendered->GetRandomState(), twin->GetRandomState()) << "type " << type << " block " << block;
            if (discard)
                continue;
            for (uint32_t k = 0; k < n; ++k)
                ASSERT_EQ(std::bit_cast<uint32_t>(a.Output(0)[k]), std::bit_cast<uint32_t>(b.Output(0)[k]))
                    << "type " << type << " block " << block << " sample " << k;
        }
    }
}

TEST_F(NoiseGeneratorTest, InstancesBuiltTogetherGetDistinctNonZeroSeeds)
{
    std::set<uint32_t> seeds;
    for (int k = 0; k < 8; ++k)
    {
        NoiseGenerator noise("NoiseGen");
        EXPECT_NE(noise.GetRandomState(), 0u);
        seeds.insert(noise.GetRandomState());
    }
    EXPECT_EQ(seeds.size(), 8u);
    NoiseGenerator noise("NoiseGen");
    noise.SetRandomSeed(0);
    EXPECT_NE(noise.GetRandomState(), 0u);
}

} // namespace
} // namespace Norvane::dsp
