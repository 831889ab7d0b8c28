#include "engine/effects/distortion/BitCrusher.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;

TEST(BitCrusherModule, FrequencyTwelveKilohertzAtFortyEightHoldsFourSamples)
{
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    BitCrusher crusher("BitCrusher");
    crusher.SeedRandom(99);
    crusher.SetPlainValue(BitCrusher::kWet, 1.0f);
    crusher.SetPlainValue(BitCrusher::kBitdepth, 16.0f);
    crusher.SetPlainValue(BitCrusher::kConfDownSample, 1.0f);
    crusher.SetPlainValue(BitCrusher::kFrequency, 12000.0f);
    crusher.SetPlainValue(BitCrusher::kMode, 1.0f);  // hold
    ASSERT_NEAR(crusher.GetPlainValue(BitCrusher::kFrequency), 12000.0f, 0.05f);
    crusher.Prepare(48000.0f, 64);
    BlockRunner runner(2, 2, 64);
    std::vector<std::vector<float>> out;
    runner.RunBlocks(crusher, 30, {0, 1},
                     [](uint32_t, std::size_t k) { return 0.8f * static_cast<float>(std::sin(0.13 * double(k))); }, out);
    std::set<std::size_t> holds;
    std::size_t last = 0;
    for (std::size_t k = 16; k < out[0].size(); ++k)
        if (out[0][k] != out[0][k - 1])
        {
            if (last != 0)
                holds.insert(k - last);
            last = k;
        }
    EXPECT_EQ(holds, (std::set<std::size_t>{4}));
}

TEST(BitCrusherModule, InitialWetZeroPassesTheInput)
{
    ASSERT_TRUE(Norvane::engine::BuildEngineTables());
    BitCrusher crusher("BitCrusher");
    crusher.Prepare(48000.0f, 64);
    BlockRunner runner(2, 2, 64);
    std::vector<std::vector<float>> out;
    auto source = [](uint32_t, std::size_t k) { return 0.5f * static_cast<float>(std::sin(0.01 * double(k))); };
    runner.RunBlocks(crusher, 4, {0, 1}, source, out);
    for (std::size_t k = 0; k < out[0].size(); ++k)
        ASSERT_EQ(out[0][k], source(0, k));
}

} // namespace
} // namespace Norvane::dsp
